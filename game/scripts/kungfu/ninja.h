// The ninja: waits hidden until the hero comes within sight, then grows out of the ground, jumps up or
// drops from above; it fights hand to hand or stands and throws stars, and dies when its hit points run
// out. It walks the terrain and stops at edges unless dying or airborne.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Parameter block (optional): +0 u32 death Signal, +4 i16 star mode (0 hand to hand), +6 i16 entry mode
// (0 grows out of the ground, 1 jumps up, 2 drops from above). Without it: 0 and 2.
inline constexpr uint32_t kNinjaParamBytes = 8;
// Type data (optional, 22 bytes of i16): speed, turn rate, sight radius, throw delay, jump forward speed,
// jump vertical speed, gravity, terminal fall speed, growth divisor, hit cool-down, throw range.
inline constexpr uint32_t kNinjaTypeDataBytes = 22;

enum NinjaState : int16_t {
    NINJA_HIDDEN = 0,
    NINJA_CHASE = 1,
    NINJA_HIT = 2,
    NINJA_ATTACK = 5,
    NINJA_GROW = 7,
    NINJA_JUMP = 8,
    NINJA_AIM = 10,
    NINJA_THROW = 11,
};
enum NinjaAnim : int32_t {
    NINJA_STAND = 0,
    NINJA_STRIKE = 1,
    NINJA_HURT = 2,
    NINJA_DIE = 3,
    NINJA_LEAP = 4,
    NINJA_LAND = 5,
    NINJA_THROWING = 6,
    NINJA_GUARD_A = 7,
    NINJA_GUARD_B = 8,
};
inline constexpr uint16_t kNinjaDropping = 0x400; // record flag: falling in from above
inline constexpr uint16_t kNinjaNoBackOff = 0x80; // record flag: a push while dying stops the backing off
inline constexpr int32_t kNinjaDropHeight = 2560;
inline constexpr int32_t kNinjaStarLife = 200;
inline constexpr int32_t kNinjaFallHold = 90;

// The state sits in the script area's state word (word 9), after the six words a kill takes over.
struct NinjaData {
    DeathMotionWords death;
    uint16_t flags;
    int16_t backOff;
    int16_t speed;
    int16_t turnRate;
    int32_t reach;
    int32_t state;
    int16_t contacts;
    int16_t fallHold;
    uint32_t sight2;
    int16_t forwardSpeed;
    int16_t verticalSpeed;
    int16_t gravity;
    int16_t terminalSpeed;
    int16_t starMode;
    int16_t entryMode;
    int16_t growth;
    int16_t hitPoints;
    int16_t throwDelay;
    int16_t headingBase;
    int16_t hitCooldown;
    int16_t cooldownTimer;
    int32_t throwCounter;
    int16_t throwRange;
    int16_t pad;
};
static_assert(offsetof(NinjaData, state) == 9 * 4);

// What the ninja writes into the star it throws (the star's own script reads it): velocity (three
// i32) in script words 0..2, as the spring block has it; past the spring block, state and key cursors the
// ninja's rotation (x | y << 16, then z) in words 14 and 15 and the life in frames in word 16.
inline constexpr int kStarVelocityWord = 0, kStarRotationWord = 14, kStarLifeWord = 16;

void ninjaInit(Object* obj, GameState* gs);
void ninjaProcess(Object* obj, GameState* gs);
void ninjaCollide(Object* obj, GameState* gs);

extern const ObjectScript kNinjaRows[];
