// The level event language: signal streams (command words of the event-command table followed by
// their argument words, in the level image) and the interpreter that runs them; the logic variables,
// the value list, and the per-frame services: timer slots that resume streams, height triggers that
// start streams when the hero crosses a height, and the on-screen text slots.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct Object;

inline constexpr int kLogicVariables = 36; // 0-31 level logic, 32-35 system logic
inline constexpr int kLevelLogicVariables = 32;
inline constexpr int kEventTimers = 16;
inline constexpr int kHeightTriggers = 16;
inline constexpr int kTextSlots = 5;
inline constexpr uint16_t kNoTaggedTimer = 0xFFFF;
// Nested runs (gosub, callSignal, the conditions, timers resuming inside a run) deeper than this stop
// with a diagnostic instead of exhausting the stack.
inline constexpr int kSignalMaxDepth = 32;
// Commands one top-level run may execute before it is stopped as a loop (goto chains that never reach
// a timer or an end).
inline constexpr uint32_t kSignalMaxSteps = 100000;
inline constexpr uint32_t kSkipMarker = 0x80000000u; // command-word bit: skipped while gameFlags has 0x40
inline constexpr uint32_t kGameFlagSkipMarked = 0x40;

extern int32_t logicVariables[kLogicVariables];

// The level image the streams live in. Every command and argument word read, and every record a
// command writes, must lie inside it; with no image set the whole 32-bit space is the bound.
void signalSetImage(Addr32 image, uint32_t bytes);
// True when [a, a + size) lies in the current image.
bool signalInImage(Addr32 a, uint32_t size);

// Runs the stream at `stream` for `owner`. A null query forces the run (gated commands run for any
// owner); a terrain pass gives the query record that found the signal, and gated commands then run
// only when the owner is the player. A run flag of 0 runs nothing.
void signalInterpret(Object* owner, Addr32 stream, int32_t run, const void* query);
// signalInterpret with run flag 1.
void signalRunStream(Object* owner, Addr32 stream, const void* query);
// Clears the timer slots, height triggers, text slots, logic 0-31 and the tagged-timer index, and
// remembers the player's position for the height triggers.
void signalResetAll();
// Clears logic 32-35.
void signalClearSystemLogic();
// Stores each pair's value at its address, up to the pair with a null address; pairs or addresses
// outside the image, or addresses not on a word boundary, are skipped.
void signalApplyValueList(Addr32 list);

// At a respawn of the player: the level's value list puts the words it names back, the slots and
// level logic are reset, and the level's start signal runs again with the player as owner.
void signalRespawn();

// Timer slots. The callback, when set together with a non-zero argument, is called each frame the
// timer counts.
using SignalTimerCallback = void (*)(Object* owner, uint32_t argument);
struct SignalTimer {
    int32_t frames; // 0 = free
    Object* owner;
    SignalTimerCallback callback;
    uint32_t argument;
    Addr32 stream;
    uint32_t ownerSerial; // the owner's serial when the timer was set: a freed owner no longer owns it
};
struct ZSignal {
    int16_t z;
    Addr32 rising;
    Addr32 falling;
};
struct SignalText {
    int16_t x, y;      // percent of the 512 x 384 screen
    uint32_t variable; // logic variable counting the frames left
    Addr32 text;       // 0 = free
};
extern SignalTimer signalTimers[kEventTimers];
extern ZSignal zSignals[kHeightTriggers];
extern SignalText signalTexts[kTextSlots];
extern uint16_t taggedTimerIndex;
extern uint16_t tagPending;

// Arms the first free timer slot; a full table drops the timer. Always 0, so that a command that
// returns it stops its stream.
int32_t signalAddTimer(Object* owner, int32_t frames, SignalTimerCallback callback, uint32_t argument,
                       Addr32 stream);
// Once per game frame: texts, timers, height triggers, then the remembered player position.
void signalUpdateFrame();
// The tagged timer ends now and its stream runs (a skipped cinematic).
void signalExpireShownTimer();
// The tagged timer loses one extra frame (a hurried cinematic).
void signalShortenShownTimer();

// Diagnostics of streams that broke the format (stopped runs); tests read the count.
extern uint32_t signalFaultCount;
