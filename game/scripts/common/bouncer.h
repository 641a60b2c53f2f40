// The bouncer: a hopping enemy that slides along a short rail through its placement point to stay
// level with the hero, turns to face him and hops while he jumps. The lunging kind winds up with a
// spin when the hero is near and in front, flies at him and back. A touch hurts the hero; an attack
// kills it (the lunger only while it is not waiting).
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// The parameter block (level image, optional: without it both words are 0).
inline constexpr uint32_t kBouncerParamBytes = 4;
struct BouncerParams {
    int16_t railHalfLength; // how far it may slide from the placement point along the rail
    int16_t kind;
};

enum BouncerKind : int16_t {
    BOUNCER_SLIDER = 0, // slides, never hops
    BOUNCER_HOPPER = 1, // slides and hops
    BOUNCER_LOOPER = 2, // slides, hops, loops animation frames 0..44
    BOUNCER_LUNGER = 3,
};
// The lunger's states (state word).
enum BouncerState : int32_t {
    BOUNCER_WAITING = 1,
    BOUNCER_LUNGING = 2,
    BOUNCER_RETURNING = 3,
    BOUNCER_WINDING_UP = 4,
};

inline constexpr int16_t kBouncerHopCount = 6;           // hero jump frames per hop
inline constexpr int64_t kBouncerLungeRange2 = 25000000; // 5000 units, squared
inline constexpr int64_t kBouncerAimRange2 = 1000000;    // 1000 units, squared
inline constexpr int16_t kBouncerWindUpSteps = 16;
inline constexpr int16_t kBouncerLungeSteps = 10;
inline constexpr int16_t kBouncerLungeRise = 400;
inline constexpr int16_t kBouncerLungeFrame = 18; // the waiting lunger only starts from this frame
inline constexpr int32_t kBouncerSpinSound = 2312;

struct BouncerData {
    ScriptWords engine; // spring block (velocity, acceleration), state and sub-state (1 while hopping)
    int16_t originX, originY, originZ; // where the lunge starts
    int16_t kind;
    int16_t step; // hop countdown while waiting or sliding; the lunge step during a lunge
    int16_t railHalfLength;
    int32_t railX, railY; // rail position; the lunge vector x and y (4.12) during a lunge
    int32_t lungeZ;       // the lunge vector z (4.12)
    int32_t soundCounter;
};

void bouncerInit(Object* obj, GameState* gs);
void bouncerProcess(Object* obj, GameState* gs);
void bouncerCollide(Object* obj, GameState* gs);

extern const ObjectScript kBouncerRows[];
