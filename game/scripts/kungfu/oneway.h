// The one-way mover: rides its placement keys to one end and waits there; the level's trigger word sends
// it back the other way. The movers of one placement group start one after the other.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Type data (optional): +0 i16 pause at the ends (60), +2 i16 start-delay multiplier (10).
inline constexpr uint32_t kOnewayTypeDataBytes = 4;
inline constexpr int16_t kOnewayTriggerLock = 10;

struct OnewayData {
    ScriptWords engine; // the per-object key cursors
    int16_t direction;  // 1 forward, -1 back
    int16_t startDelay;
    int16_t pause;
    int16_t pauseCounter;
    int32_t triggerLock;
};

// Puts the mover on the last key of its rotation and position tracks.
void onewayApplyKey(Object* obj);

void onewayInit(Object* obj, GameState* gs);
void onewayProcess(Object* obj, GameState* gs);

extern const ObjectScript kOnewayRows[];
