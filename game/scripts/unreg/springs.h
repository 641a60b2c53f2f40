// Two boards that throw the hero: the springboard dips under a landing hero by a band chosen from how
// near its centre he landed, springs back with a damped swing and throws him toward group member 1; the
// trampoline bounces him straight up and plays its animation once per bounce.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

enum SpringboardState : int32_t { SPRING_IDLE = 0, SPRING_DIP = 1, SPRING_BACK = 2 };
// THROW_FLYING: the throw runs and the thrown hero has left the ground.
enum SpringboardThrow : int32_t { THROW_NONE = 0, THROW_RUNNING = 1, THROW_END = 2, THROW_FLYING = 3 };
inline constexpr uint32_t kObjRiderOn = 0x40000;   // the hero's flag while a board holds him
inline constexpr int32_t kSpringboardBands = 5;
inline constexpr int32_t kSpringboardNoBand = 4;    // the target's band word at rest
inline constexpr int32_t kSpringDipReturn = 16;     // per-frame change of the dip's speed
inline constexpr int32_t kSpringRiderSink = 20;     // the rider sinks this much more than the board
inline constexpr int32_t kSpringHeroSpeed = 256;    // the throw's vertical speed at band 0
inline constexpr int32_t kSpringBandSpeedStep = 20; // less per band

// Private words of the objects the board writes: the target's band, the linked object's timer and word
// (the first words after the engine's).
inline constexpr int kBandWord = 14;
inline constexpr int kLinkedTimerWord = 14;
inline constexpr int kLinkedWord = 15;

struct SpringboardData {
    ScriptWords engine; // state: SpringboardState
    int32_t rider;
    int32_t bandSpeed; // the (negative) dip speed of the last band chosen; 0 before the first
    int32_t speed;     // whole units in the dip, 20.12 in the spring-back
    int32_t height;    // z x 4096
    int32_t throwFlag; // SpringboardThrow, set to 2 from outside
    int32_t throwSpeed;
    int32_t throwHeading;
};

// The board's throw carries the hero (before or after he has left the ground).
inline bool springboardThrowing(const SpringboardData& d) {
    return d.throwFlag == THROW_RUNNING || d.throwFlag == THROW_FLYING;
}

// Parameter block: mode (0: none; 1: the bounce clears the hero's fall height).
struct TrampolineData {
    ScriptWords engine; // state 1 while the animation plays
    int32_t rider;
    int32_t mode;
};
inline constexpr int32_t kTrampolineDiveSpeed = 250, kTrampolineSpeed = 200;

void springboardProcess(Object* obj, GameState* gs);
void springboardCollide(Object* obj, GameState* gs);
void trampolineInit(Object* obj, GameState* gs);
void trampolineProcess(Object* obj, GameState* gs);
void trampolineCollide(Object* obj, GameState* gs);

extern const ObjectScript kSpringRows[];
