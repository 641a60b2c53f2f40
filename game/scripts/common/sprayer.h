// The sprayer: a stationary enemy that always turns to face the hero and, after every three seconds
// of rest, sprays him for up to three seconds with a sweeping stream of shots. A shot hurts the hero
// with a knock-back when it passes within 128 units of him. An attack destroys the sprayer.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct FxParticle;
struct FxSystem;
struct GameState;

enum SprayState : int32_t { SPRAY_RESTING = 0, SPRAY_SPRAYING = 1 };

inline constexpr int32_t kSprayPeriod = 90;     // frames of rest, and at most of spraying
inline constexpr int32_t kSprayKnockLimit = 10; // spraying frames with the hero knocked back
inline constexpr int32_t kSprayTurnStep = 512;
inline constexpr int32_t kSpraySweepStep = 8, kSpraySweepLimit = 128;
inline constexpr int32_t kSprayMuzzle = 128;   // units in front of the sprayer a shot starts
inline constexpr int32_t kSprayShotSpeed = 50; // units per frame
inline constexpr int16_t kSprayShotLife = 20;
inline constexpr int32_t kSprayHitReach2 = 16384; // 128 units, squared
inline constexpr int32_t kSprayDeathSound = 2057;

struct SprayData {
    ScriptWords engine; // state word: resting or spraying
    int32_t hitCounter; // spraying frames with the hero knocked back
    int32_t sweepUp;    // 1 while the offset grows
    int32_t offset;     // sweep offset of the stream, -128..128
    int32_t frameCounter;
};

void sprayInit(Object* obj, GameState* gs);
void sprayProcess(Object* obj, GameState* gs);
void sprayCollide(Object* obj, GameState* gs);
// A shot's frame: it spreads, moves, and hurts a hero it passes close to.
void sprayShotCallback(FxParticle* particle, FxSystem* fx);

extern const ObjectScript kSprayerRows[];
