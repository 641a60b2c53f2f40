// Spikes: a trap that rises out of the floor and sinks back on a timer. They hurt the hero who
// touches them whenever they are not fully sunk, while they move and while they are out.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// The parameter block (level image, optional).
inline constexpr uint32_t kSpikeParamBytes = 8;
struct SpikeParams {
    int16_t startState; // 1 out, 0 in
    int16_t firstDelay; // frames before the first change (0: the time in the start state)
    int16_t timeStart;  // frames spent in the start state
    int16_t timeOther;  // frames spent in the other state
};
inline constexpr SpikeParams kSpikeDefaults{0, 0, 30, 30};

inline constexpr int32_t kSpikeSound = 2333;

struct SpikeData {
    ScriptWords engine; // state: 1 out, 0 in
    int32_t animating; // 1 while rising or sinking
    SpikeParams params;
    int32_t timer;
};

void spikeInit(Object* obj, GameState* gs);
void spikeProcess(Object* obj, GameState* gs);
void spikeCollide(Object* obj, GameState* gs);

extern const ObjectScript kSpikeRows[];
