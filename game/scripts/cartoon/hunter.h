// The cartoon hunter: walks a loop of waypoints, stops to aim at the hero within range and fires slow
// homing bullets. Three hit points; the hero's attack and his own bullets each cost one.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kHunterRows[];

// Parameter block (HunterParams): i16 aim mode, i16 range, i32 bullet flight frames, i16 waypoint
// count, i16 first waypoint index, u32 table of `count` pointers, each to {i16 x, y, z}.
namespace hunterp {
inline constexpr uint32_t kAimMode = 0, kRange = 2, kFlight = 4, kCount = 8, kFirst = 10, kTable = 12, kBytes = 16;
inline constexpr uint32_t kPointBytes = 6;
} // namespace hunterp
inline constexpr int16_t kHunterDefaultRange = 1800;
inline constexpr int32_t kHunterDefaultFlight = 90;
inline constexpr int16_t kHunterHitPoints = 3;
inline constexpr int32_t kHunterMuzzleSegment = 7;
inline constexpr int32_t kHunterMuzzleReach = 192;
inline constexpr int32_t kHunterWalkSpeed = 22215; // 4.12 units per frame (about 5.4)
inline constexpr int32_t kHunterFlySpeed = 1041;   // 28.4 units per frame (about 65)
inline constexpr int16_t kBulletSpeed = 30;
inline constexpr int32_t kBulletTurn = 64;
inline constexpr int32_t kBulletSound = 2328;

enum HunterState : int16_t {
    HUNTER_IDLE = 0,
    HUNTER_IDLE2 = 1,
    HUNTER_WALK = 2,
    HUNTER_TURN = 3,
    HUNTER_AIM = 4,
    HUNTER_AIM2 = 5,
    HUNTER_AIM3 = 6,
    HUNTER_FIRE = 7,
    HUNTER_SQUASHED = 8,
    HUNTER_DAZED = 9,
    HUNTER_FALL = 10,
    HUNTER_PAUSE = 11,
    HUNTER_KNOCKED = 12,
};
enum HunterAnim : uint8_t {
    HUNTER_ANIM_WALK = 0,
    HUNTER_ANIM_IDLE = 1,
    HUNTER_ANIM_IDLE2 = 2,
    HUNTER_ANIM_FIRE = 3,
    HUNTER_ANIM_AIM = 4,
    HUNTER_ANIM_SQUASHED = 5,
    HUNTER_ANIM_KNOCKED = 6,
    HUNTER_ANIM_DAZED = 7,
    HUNTER_ANIM_FALL = 8,
};
// The walk loops over frames 14..73, the knocked flight over 0..13.
inline constexpr int16_t kHunterWalkFirst = 14, kHunterWalkWrap = 74;

void hunterInit(Object* obj, GameState* gs);
void hunterProcess(Object* obj, GameState* gs);
void hunterCollide(Object* obj, GameState* gs);

enum BulletState : int16_t { BULLET_HOMING = 0, BULLET_FALLING = 1 };
void bulletInit(Object* obj, GameState* gs);
void bulletProcess(Object* obj, GameState* gs);
void bulletCollide(Object* obj, GameState* gs);

// The fields as the tests read them.
struct HunterView {
    int16_t state, entry, timer, hitPoints, waypoint, legFrames, targetYaw;
};
HunterView hunterView(Object* obj);
struct BulletView {
    int32_t flight;
    int16_t state;
    int16_t velocity;
};
BulletView bulletView(Object* obj);
