// The event-language services the engine calls, as far as the level load and the game frame need them
// until the interpreter is built: the logic variables and the per-level resets; a stream runs no
// command yet.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct Object;

inline constexpr int kLogicVariables = 36; // 0-31 level logic, 32-35 system logic
inline constexpr int kEventTimers = 16;
inline constexpr int kHeightTriggers = 16;
inline constexpr int kTextSlots = 5;

extern int32_t logicVariables[kLogicVariables];

// Runs the stream that follows a Signal's run word, with `owner` as owner; a null query forces every
// command.
void signalRunStream(Object* owner, Addr32 stream, const void* query);
// Clears the event timers, height triggers, text slots and logic variables 0-31.
void signalResetAll();
// Clears logic variables 32-35.
void signalClearSystemLogic();
// Per frame: text slots, event timers, height triggers.
void signalUpdateFrame();
