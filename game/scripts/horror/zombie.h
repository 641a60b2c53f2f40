// The zombie and its two limbs: it shuffles toward the hero inside a leash around its placement,
// strikes when the hero's body touches it, loses an arm to the first attack hit, a leg to the second
// and falls at the third; a chandelier that touches it kills it. The limbs fly off backward.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kZombieRows[];

enum ZombieState : int32_t { ZOMBIE_STALKING = 1, ZOMBIE_HIT = 2, ZOMBIE_DOWN = 3 };
inline constexpr int32_t kZombieStriking = 3; // sub-state while a strike is under way
// Animations of the zombie's model.
enum ZombieAnim : int32_t {
    ZOMBIE_WALK = 0,
    ZOMBIE_WALK_ONE_ARM = 1,
    ZOMBIE_LOSE_ARM = 2,
    ZOMBIE_LOSE_LEG = 3,
    ZOMBIE_HOP = 4,
    ZOMBIE_FALL_A = 5, // three falls, 5..7
    ZOMBIE_STRIKE = 8, // strikes with 0, 1, 2 hits taken: 8..10
};
inline constexpr int32_t kZombieGroan = 2320;
inline constexpr int32_t kZombieArmRow = 40, kZombieLegRow = 41; // SpawnTable rows
inline constexpr int32_t kZombieStrikeReach2 = 384 * 384;      // the hero strictly closer is hurt

void zombieInit(Object* obj, GameState* gs);
void zombieProcess(Object* obj, GameState* gs);
void zombieCollide(Object* obj, GameState* gs);
void zomarmInit(Object* obj, GameState* gs);
void zomarmProcess(Object* obj, GameState* gs);
void zomarmCollide(Object* obj, GameState* gs);
void zomlegInit(Object* obj, GameState* gs);
void zomlegProcess(Object* obj, GameState* gs);
void zomlegCollide(Object* obj, GameState* gs);

// The zombie's fields as tests read them.
struct ZombieView {
    int16_t hits, knockSpeed, resumeAnim, dropCooldown, pushed;
    uint32_t leash, groan;
};
ZombieView zombieView(Object* obj);
// A limb's fields: vertical speed, gravity, horizontal speed, bounce count (the arm's).
struct LimbView {
    int32_t verticalSpeed, gravity, horizontalSpeed, bounces;
};
LimbView limbView(Object* obj);
