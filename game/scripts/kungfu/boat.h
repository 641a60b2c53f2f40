// The boat on a path: it travels its placement's position track at a steady speed along the path,
// forward from the first key, or backward from the last for a negative speed.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Parameter block (optional): +2 i16 speed along the path, units per frame.
inline constexpr uint32_t kBoatParamBytes = 4;
inline constexpr int16_t kBoatDefaultSpeed = 25;

struct BoatData {
    ScriptWords engine;
    int32_t speed;
};

void boatInit(Object* obj, GameState* gs);
void boatProcess(Object* obj, GameState* gs);
void boatCollide(Object* obj, GameState* gs);

extern const ObjectScript kBoatRows[];
