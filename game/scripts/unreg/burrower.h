// The burrower patrols back and forth within a radius of its placement, bobbing as it goes; at the bottom
// of a bob it dives and runs hidden at four times its speed for a while, then surfaces. A hit from a
// stronger primitive kills it: its death animation, a drop, then particles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

enum BurrowerState : int32_t { BURROW_WALK = 0, BURROW_TURN = 1, BURROW_DYING = 3 };
enum BurrowerSub : int32_t { BURROW_RISE = 0, BURROW_SINK = 1, BURROW_HIDDEN = 2 };
enum BurrowerAnim : uint8_t { BURROW_ANIM_WALK = 0, BURROW_ANIM_DEATH = 1, BURROW_ANIM_DIVE = 2,
                              BURROW_ANIM_UNDER = 3, BURROW_ANIM_SURFACE = 4 };
inline constexpr int32_t kBurrowRadiusSquared = 2560000, kBurrowHideFrames = 160;
inline constexpr int32_t kBurrowSpeed = 16, kBurrowHiddenSpeed = 64, kBurrowBob = 64, kBurrowBobStep = 3;
inline constexpr int32_t kBurrowGravity = -16, kBurrowFallFrame = 23, kBurrowBreakFrame = 40;
inline constexpr int32_t kBurrowBreakWait = 60, kBurrowFallLeft = 160, kBurrowTransitionFrame = 14;

// Parameter block: squared patrol radius, hide time in frames (the defaults without a block).
struct BurrowerData {
    int32_t speed;
    int32_t home; // heading of the current leg
    int32_t counter;
    int32_t deathZ;
    int32_t fallen;
    int32_t vz;
    int32_t gravity;
    int32_t radiusSquared;
    int32_t hideTime;
    int32_t state;    // word 9: BurrowerState
    int32_t subState; // word 10: BurrowerSub
    int32_t base;     // the placement height at init: the middle of the bob
};
static_assert(offsetof(BurrowerData, state) == 9 * 4 && offsetof(BurrowerData, subState) == 10 * 4);

void burrowerInit(Object* obj, GameState* gs);
void burrowerProcess(Object* obj, GameState* gs);
void burrowerCollide(Object* obj, GameState* gs);

extern const ObjectScript kBurrowerRows[];
