// The raptor: a small running enemy that stands, or patrols the path of its placement, until the hero
// comes within its notice range, then runs at the hero and leaps once close and facing the hero.
// Touching it hurts the hero; the hero's attack kills it.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// The type data (signed 16-bit words): the first three are the speed record of the object mover.
struct RaptorParams {
    int16_t step;       // units per frame
    int16_t turnStep;   // angle units per frame
    int16_t notice;     // the hero within it (3D) is chased
    int16_t leapRange;  // 0: one leap animation's distance, written back by the first raptor
    int16_t facingCone; // the leap needs the heading within half of it of the hero's bearing
};
inline constexpr uint32_t kRaptorTypeDataBytes = 10;

enum RaptorState : int32_t { RAPTOR_CHASE = 0, RAPTOR_DYING = 1, RAPTOR_STAND = 2, RAPTOR_LEAP = 3 };
enum RaptorAnim : int32_t { RAPTOR_RUN = 0, RAPTOR_DEATH = 1, RAPTOR_IDLE = 2, RAPTOR_LEAP_ANIM = 3 };
inline constexpr int16_t kRaptorLeapStartFrame = 10, kRaptorLeapLastFrame = 22;
inline constexpr int32_t kRaptorLeapSound = 2320, kRaptorStepSound = 2321, kRaptorDeathSound = 2319;
// The mover's slope bound (4.12) and step height.
inline constexpr int32_t kRaptorSlope = 2896, kRaptorStepHeight = 256;

struct RaptorData {
    ScriptWords engine; // state: RaptorState; keys[0..1]: the patrol cursors
    uint8_t onPath;     // the placement's key set has a position track
};

void raptorInit(Object* obj, GameState* gs);
void raptorProcess(Object* obj, GameState* gs);
void raptorCollide(Object* obj, GameState* gs);

extern const ObjectScript kRaptorRows[];
