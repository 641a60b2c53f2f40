// Three object types whose process only clears the state word; their init and collide do nothing.
#pragma once

#include "game/objects/script.h"

struct GameState;

void stateClearA(Object* obj, GameState* gs);
void stateClearB(Object* obj, GameState* gs);
void stateClearC(Object* obj, GameState* gs);

extern const ObjectScript kEmptyTypeRows[];
