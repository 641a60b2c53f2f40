/*
 * Leaves the collision passes and pickup counting empty, margin at zero.
 */
#include "game/objects/objectstubs.h"

void collideObjectsWithPlayer(ObjectList*) {}
void collideObjectsWithTerrain(ObjectList*, GameState*) {}
void countedPickup(Object*) {}

int32_t collisionMargin = 0;
