// The samurai: guards its spot, chases the hero inside a leash around it, swings at close range, loses
// its head piece at the first whip (and counter-attacks) and dies at the second. It walks the terrain
// and stops at edges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Parameter block (optional): +0 u32 death Signal, +4 i16 leash radius (0: none), +6 i16 spare.
inline constexpr uint32_t kSamuraiParamBytes = 8;
// Type data (optional): speed, turn rate, sight radius, leash radius (the last always replaced by the
// parameter block's).
inline constexpr uint32_t kSamuraiTypeDataBytes = 8;

enum SamuraiState : int16_t {
    SAMURAI_GUARD = 0,
    SAMURAI_CHASE = 1,
    SAMURAI_HIT = 2,
    SAMURAI_ATTACK = 5,
    SAMURAI_GO_HOME = 7,
};
enum SamuraiAnim : int32_t {
    SAMURAI_WALK = 0,
    SAMURAI_SWING = 1,
    SAMURAI_STAND = 2,
    SAMURAI_LOSE_HEAD = 3,
    SAMURAI_DIE = 4,
    SAMURAI_WALK_BARE = 5,
    SAMURAI_SWING_BARE = 6,
    SAMURAI_COUNTER = 7,
};
// Record flag bits (kSoldier*), shared with the ninja.
inline constexpr uint16_t kSoldierOnGround = 0x2, kSoldierPushed = 0x4, kSoldierWalks = 0x20,
                          kSoldierAtEdge = 0x40, kSoldierKilledSelf = 0x8000;
inline constexpr int32_t kSoldierFallLimit = 2048; // below the placement's z: dead
inline constexpr int32_t kHeroGuardAnimA = 29, kHeroGuardAnimB = 30; // the hero's strikes cannot be hurt

// The state sits in the script area's state word (word 9), after the six words a kill takes over.
struct SamuraiData {
    DeathMotionWords death;
    uint16_t flags;
    int16_t backOff;
    int16_t speed;
    int16_t turnRate;
    int32_t reach;
    int32_t state;
    int32_t homeSub;
    uint32_t leash2;
    int16_t hits;
    int16_t headingBase;
    int32_t homeBearing;
    uint32_t sight2;
    ObjectRef head;
};
static_assert(offsetof(SamuraiData, state) == 9 * 4);

void samuriInit(Object* obj, GameState* gs);
void samuriProcess(Object* obj, GameState* gs);
void samuriCollide(Object* obj, GameState* gs);

extern const ObjectScript kSamuraiRows[];
