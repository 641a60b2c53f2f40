// How the hero is hurt and thrown: the tail's hits on other objects, the hurt family (recoil, shield,
// held power, hit points, death at zero), the knock-back of hurting faces, the electric shock with its
// squash, the bounce and the launches, and the invulnerability blink after a hit.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct CollisionRecord;
struct GameState;
struct Object;
struct PadState;
struct PlayerState;

// The states in which a plain hurt is refused (whip, bounce, duck whip, duck jump, knock-back, prize,
// exit, shocked); a forced hurt ignores them.
inline constexpr uint32_t kStatesHurtRefused = 0x52242030;
// The arcs (12-bit) within which a source counts as ahead: a plain hit and a wide one.
inline constexpr int32_t kRecoilArc = 512;
inline constexpr int32_t kRecoilArcWide = 1025;
// The primitive id byte of the tail attack: a higher id on the other party hurts the hero.
inline constexpr uint8_t kTailAttackId = 8;
inline constexpr uint8_t kTailPartKind = 9;
// Frames of the shocked squash after the stun.
inline constexpr int32_t kShockSquashFrames = 23;

// Tail hit: marks the other object of the record as whipped, bounced on or hit by a duck jump, and
// makes the attack's one impact.
void playerAttackHit(Object* player, const CollisionRecord* record);

// The one way damage reaches the hero; returns the hit points left (also when nothing happened).
int32_t playerHurt(Object* source, GameState* gs, int32_t wide, int32_t forced);
int32_t playerHurtDefault(Object* source, GameState* gs);
int32_t playerHurtWide(Object* source, GameState* gs);
int32_t playerHurtForced(Object* source, GameState* gs);
// The recoil: the hurt animation by where the source stands, the knock away from it, state hurt.
void playerHitReaction(Object* source, Object* player, PlayerState* ps, int32_t wide);

// Knock-back along a face's normal (`face` a terrain polygon, 0: straight up) at `speed`.
void playerKnockback(GameState* gs, int32_t speed, Addr32 face);
void playerHurtKnockback(GameState* gs, int32_t speed, Addr32 face);
// The electric shock: a forced hurt, then the hero stands pinned for `stun` frames and squashes.
int32_t playerHurtShock(Object* source, GameState* gs, int32_t stun);
void playerBounce(Object* obj, GameState* gs);
void playerEnterLaunch(GameState* gs);
// The top of the speed steps (and of the jump curve they index), as a launch or knock-back leaves the
// hero at full speed.
void playerTopSpeed(PlayerState* ps);
// The event "launch": velocity from the command's 16-bit words 2, 3 and 4.
int32_t playerLaunch(Object* owner, const int16_t* words);
// Lets go of an object the hero holds as its shield: its mode word becomes 3.
void objectRelease(Object* obj);

// The state handler of the shocked state: pinned in place, the squash table after the stun.
void playerStateShocked(Object* player, GameState* gs, PlayerState* ps, PadState* pad);

// The one-line wrappers of the scripts and events.
int32_t callPlayerBounce(Object* obj, GameState* gs);
int32_t callPlayerLaunch(Object* owner, const int16_t* words);
