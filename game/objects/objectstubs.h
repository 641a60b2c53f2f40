// Object-system services of the collision passes and the script services that the game frame and
// the lifecycle call, until their real versions exist: they touch nothing.
#pragma once

struct GameState;
struct Object;
struct ObjectList;

void collideObjectsWithPlayer(ObjectList* list);
void collideObjectsWithTerrain(ObjectList* list, GameState* gs);
// A pickup counted toward the level's totals.
void countedPickup(Object* obj);

#include <cstdint>

// The collision margin of the level (its margin word + 8).
extern int32_t collisionMargin;
