// The boat generator and its boats: the generator makes a boat of the named type every period (after
// an optional first delay); each boat rides its placement keys and floats or sinks as the frame marks
// of the shared timeline pass.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// The generator's parameter block, shared with every boat it makes: +0 u32 count of frame marks, +4
// pointer to u32[count] marks, +8 u32 period, +12 u32 first delay, +16 char[8] type name, +24 u16 flags.
inline constexpr uint32_t kBoatGenParamBytes = 26;
inline constexpr uint16_t kBoatGenAtOnce = 0x4; // no first delay; seek the first boat along its keys
inline constexpr uint32_t kBoatGenSeekDef = 0x400; // ObjectDef flag of a generator that seeks

struct BoatGenData {
    ScriptWords engine; // state: 0 counting the period, 1 the first delay
    int32_t counter;
    int32_t seekDone;
};

struct KBoatData {
    ScriptWords engine;
    int32_t floating;
    int32_t wasOffScreen;
    int32_t frameCounter;
    int32_t timelineIndex;
};

void kbgenInit(Object* obj, GameState* gs);
void kbgenProcess(Object* obj, GameState* gs);
void kboatInit(Object* obj, GameState* gs);
void kboatProcess(Object* obj, GameState* gs);

extern const ObjectScript kKBoatRows[];
