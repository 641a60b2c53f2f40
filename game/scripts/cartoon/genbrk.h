// The plain breakable: the hero's attack shatters its model into flying pieces and removes it.
#pragma once

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kGenbrkRows[];

void genbrkInit(Object* obj, GameState* gs);
void genbrkCollide(Object* obj, GameState* gs);
