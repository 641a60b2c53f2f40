/*
 * Turns contacts and hazards into injuries and throws for the hero. Damage goes through
 * playerHurt, which filters by mode, state and invulnerability, starts the recoil, then lets the
 * shield or a hit point pay, and begins the death at zero. The shock and the hurting knock-back
 * call it first and write their own state afterwards, because the recoil sets PS_HURT and would
 * overwrite theirs. Throws go through playerEnterLaunch, which leaves wall mode before it sets the
 * launch state. The shocked handler and the blink then count down, call by call, the timers these
 * routines left in PlayerState.
 */
#include "game/player/playerdamage.h"

#include <algorithm>
#include <cstdlib>

#include "game/audio/voice.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/player/playerhooks.h"
#include "game/player/playermove.h"
#include "game/player/playerpower.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint32_t kStatesShockRefused = 0x46000000; // prize, hurt, shocked
constexpr uint32_t kStatesNoLaunch = 0x76000000;     // prize, hurt, exit, tally, shocked
// Height above groundZ from which a shock no longer reaches the hero.
constexpr int32_t kShockGroundReach = 1280;
constexpr uint16_t kTailSound = 2066;
constexpr int32_t kHurtVoice = 10;
constexpr uint32_t kCheatNoDamage = 0x1;
constexpr uint32_t kOtherFlagBurst = 0x2000; // the other party's primitive bursts on the first impact

// The recoil animations: from ahead, from behind, from the side (two), and the plain one.
constexpr uint8_t kAnimFromAhead = 47, kAnimFromBehind = 48, kAnimSideA = 16, kAnimSideB = 44;
constexpr uint8_t kAnimPlainRecoil = 16;
constexpr uint8_t kAnimKnockBack = 46, kAnimLaunch = 19, kAnimShocked = 0;

// The shocked squash: scale z (4.12) per frame after the stun.
constexpr int16_t kSquashTable[kShockSquashFrames] = {0,    200,  100,  300,  200,  400,  300, 500,
                                                      400,  600,  500,  700,  600,  800,  700, 4400,
                                                      3800, 4300, 3900, 4200, 4000, 4150, 4050};

// A missing primitive reads as kind 0, which differs from kTailPartKind, so playerAttackHit drops
// such a record.
uint8_t primKindByte(Addr32 prim) {
    return prim != 0 ? rd8(ptr32<uint8_t>(prim + coll::kSphereKind, 1)) : 0;
}
uint32_t primFlags(Addr32 prim) {
    return prim != 0 ? rd32(ptr32<uint8_t>(prim + coll::kSphereFlags, 4)) : 0;
}

bool prizeOnShow(const PlayerState* ps) {
    return ps->u32(pst::kPrizeObject) != 0;
}

// False when nothing is held or the held object has no type name; otherwise its 8-character type
// name decides.
bool heldNamed(const PlayerState* ps, const char* name) {
    const Addr32 held = ps->u32(pst::kHeldObject);
    if (held == 0) return false;
    const Object* obj = ptr32<const Object>(held);
    return obj->def != nullptr && obj->def->objectName() != 0 &&
           objectNameEquals(ptr32<const char>(obj->def->objectName(), 8), name);
}


// Wipes what an earlier playerBounce left, damping included, so that a new throw does not inherit
// it.
void clearImpulse(PlayerState* ps) {
    for (uint32_t i = 0; i < 3; ++i) {
        ps->setI16(pst::kImpulse + 2 * i, 0);
        ps->setI16(pst::kImpulseDamping + 2 * i, 0);
    }
}

// The approximate length (30 max + 12 mid + 9 min) / 8 of (|dx|, |dy|, 0).
int32_t knockLength(int32_t dx, int32_t dy) {
    // The result is scaled up: 300 and 400 give (30 * 400 + 12 * 300) / 8 = 1950, nearly four
    // times the true 500. The shift in playerHitReaction is matched to this scale.
    const int32_t a = std::abs(dx), b = std::abs(dy);
    return (30 * std::max(a, b) + 12 * std::min(a, b)) / 8;
}

} // namespace

// The step count is one past the last index, so 8 steps select index 7, read at byte 14 of the
// table. Without a table or with no steps the entry counts as 0 and the step frame becomes -1.
void playerTopSpeed(PlayerState* ps) {
    const int32_t index = ps->i16(pst::kSpeedSteps) - 1;
    ps->setI16(pst::kSpeedIndex, index);
    const Addr32 table = ps->u32(pst::kThresholdTable);
    const int32_t entry =
        table != 0 && index >= 0 ? rdI16(ptr32<uint8_t>(table + 2 * uint32_t(index), 2)) : 0;
    ps->setI16(pst::kSpeedStepFrame, entry - 1);
}

// Tail hits ------------------------------------------------------------------------------------------

void playerAttackHit(Object* player, const CollisionRecord* record) {
    // Contacts of the hero's other body parts end here; the rest of the routine is for the tail
    // alone.
    if (record == nullptr || primKindByte(record->thisPrim) != kTailPartKind) return;
    Object* other = record->other;
    uint32_t& flags = playerFlagsWord(player);
    const uint32_t state = playerStateWord(player);
    if (other != nullptr) {
        // The marks come before the impact check below, so an attack that has already made its
        // impact still marks further objects it touches. The first matching state wins.
        if (state & (PS_TAIL_WHIP | PS_DUCK_WHIP)) {
            other->flags2 |= 0x1;
            // Tested before PF_IMPACT_MADE is set further down, so the sound belongs to the first
            // impact and is not repeated on later contacts.
            if (!(flags & PF_IMPACT_MADE)) gPlayerNeighbours.soundPlayAt(kTailSound, player, 0, 127, 2500);
        } else if (state & (PS_BOUNCE | PS_REBOUND | PS_LAND)) {
            other->flags2 |= 0x2;
        } else if (state & PS_DUCK_JUMP) {
            other->flags2 |= 0x1000000;
        }
    }
    if (flags & PF_IMPACT_MADE) return;
    if ((primFlags(record->otherPrim) & kOtherFlagBurst) && gFxSystem != nullptr)
        fxExplodeObject(player, gFxSystem);
    // Set even when the record names no other object, so hitting plain geometry also uses up the
    // attack's impact.
    flags |= PF_IMPACT_MADE;
    if (other != nullptr) {
        other->flags2 |= 0x200;
        if (other->def != nullptr && other->def->animCount() != 0) flags |= PF_HIT_ANIMATED;
    }
}

// Hurt -----------------------------------------------------------------------------------------------

void playerHitReaction(Object* source, Object* player, PlayerState* ps, int32_t wide) {
    // On a wall there is no recoil: animation, state and velocity stay as they are, and just the
    // invulnerability starts.
    if (playerMovementMode(player) == PLAYER_MODE_WALL) {
        ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
        return;
    }
    const int32_t dx = source->pos.x - player->pos.x, dy = source->pos.y - player->pos.y;
    bool knock = false;
    // The source is the hero himself when playerHurt got no source or playerHurtKnockback called
    // it. There is then no direction to recoil from, so the plain animation plays without a knock.
    if (source == player || (playerFlagsWord(player) & PF_SILENT)) {
        player->anim = kAnimPlainRecoil;
    } else {
        const int32_t a = ratan2Int(dy, dx) - 1024;
        // The source's bearing relative to the heading, wrapped to 0..4095 with 4096 a full turn.
        // Values just below 4096 are therefore also ahead, which is why the test below has two
        // halves.
        const int32_t rel = (a - ps->i16(pst::kHeading)) & 4095;
        const int32_t arc = wide ? kRecoilArcWide : kRecoilArc;
        // For a plain hit (arc 512), 300 or 3900 is ahead and 2000 is behind, since it lies
        // between 1536 and 2560; 1000 falls through to the side case, which keeps the current
        // velocity.
        if (rel < arc || rel > 4096 - arc) {
            player->anim = kAnimFromAhead;
            knock = true;
        } else if (rel > arc + 1024 && rel < arc + 2048) {
            player->anim = kAnimFromBehind;
            knock = true;
        } else {
            player->anim = (crt::rand() & 1) ? kAnimSideB : kAnimSideA;
        }
    }
    if (knock) {
        const int32_t d = knockLength(dx, dy);
        int32_t* v = playerVelocity(player);
        // A source at the hero's own x and y gives length 0; skipping the division leaves the
        // horizontal velocity unchanged.
        if (d != 0) {
            // Negated to push away from the source at roughly the same speed whatever the
            // distance. With dx 300, dy 400 and d 1950 the velocity is -39, -52.
            v[0] = -((dx * 16384 / d) >> 6);
            v[1] = -((dy * 16384 / d) >> 6);
        }
        v[2] = 0;
    }
    playerStateWord(player) = PS_HURT;
    player->frame = 0;
}

// Returns the current hit points for refused hurts too, so a positive result means the hero is
// alive, not that he was hit.
int32_t playerHurt(Object* source, GameState* gs, int32_t wide, int32_t forced) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return gs != nullptr ? gs->hitPoints : 0;
    const int32_t mode = playerMovementMode(player);
    // A hurt in the LOOK view ends the look (the hero takes the hit in normal play); during a warp only
    // the camera's LOOK count is cleared.
    if (mode == PLAYER_MODE_WARP) gPlayerNeighbours.cameraLookCancel(gs);
    if (mode != PLAYER_MODE_NORMAL && mode != PLAYER_MODE_WALL && mode != PLAYER_MODE_WARP)
        return gs->hitPoints;
    const uint32_t state = playerStateWord(player);
    // Forcing bypasses this state mask alone; the hurt, shocked, invulnerable and prize checks
    // below still hold.
    if (!forced && (state & kStatesHurtRefused)) return gs->hitPoints;

    if (ps->i16(pst::kBeepCountdown) == 0 && state != PS_HURT && state != PS_SHOCKED &&
        ps->i16(pst::kInvulnerable) == 0 && !prizeOnShow(ps)) {
        // Comes before the shield is spent, so the hero recoils even when the shield pays for the
        // hit.
        playerHitReaction(source != nullptr ? source : player, player, ps, wide);
        if (!playerSpendShield(player, gs)) {
            if (ps->i16(pst::kPowerTimer) > 0) playerReleaseHeld(player, gs);
            const bool debugPlay = !(gs->stateFlags & STATE_NORMAL_PLAY);
            // Outside normal play the last hit point is kept: 2 drops to 1, and 1 stays 1.
            if (!(gs->cheatFlags & kCheatNoDamage) && !(debugPlay && gs->hitPoints == 1)) gs->hitPoints -= 1;
            if (gs->hitPoints <= 0) {
                // With PF_NO_LIFE_LOST the hero is put back to 1 hit point instead of dying.
                if (playerFlagsWord(player) & PF_NO_LIFE_LOST)
                    gs->hitPoints = 1;
                else
                    playerStartDeath(player, gs);
            }
            hudShowHitPoints(gs);
        }
        // Given whether the shield or a hit point paid, so that a lasting contact does not hurt
        // again on the next call.
        ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
    }
    if (!(playerFlagsWord(player) & PF_SILENT)) voiceQueue(kHurtVoice);
    return gs->hitPoints;
}

int32_t playerHurtDefault(Object* source, GameState* gs) {
    return playerHurt(source, gs, 0, 0);
}
int32_t playerHurtWide(Object* source, GameState* gs) {
    return playerHurt(source, gs, 1, 0);
}
int32_t playerHurtForced(Object* source, GameState* gs) {
    return playerHurt(source, gs, 1, 1);
}

// Knock-back, shock, bounce, launch --------------------------------------------------------------------

void playerKnockback(GameState* gs, int32_t speed, Addr32 face) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr || prizeOnShow(ps)) return;
    // Must precede the state and animation writes below, since it may set the launch state and
    // animation itself.
    playerEnterLaunch(gs);
    clearImpulse(ps);
    // Straight up at length 1 in 4.12, used when there is no face or no normal table: speed 100
    // then gives 0, 0, 100.
    SVector n{0, 0, 4096};
    if (face != 0 && gs->levelHeader != nullptr) {
        const Addr32 world = rd32(reinterpret_cast<const uint8_t*>(gs->levelHeader));
        const Addr32 table = world != 0 ? worldNormalTable(world) : 0;
        if (table != 0) getSignedVector(rdI16(ptr32<uint8_t>(face + coll::kPolyNormal, 2)), table, &n);
    }
    int32_t* v = playerVelocity(player);
    v[0] = (n.x * speed) >> 12;
    v[1] = (n.y * speed) >> 12;
    v[2] = (n.z * speed) >> 12;
    // Takes one step of the vertical velocity at once, on top of the velocity kept for later.
    player->pos.z = int16_t(player->pos.z + v[2]);
    playerStateWord(player) = PS_KNOCK_BACK;
    player->anim = kAnimKnockBack;
    playerTopSpeed(ps);
}

void playerHurtKnockback(GameState* gs, int32_t speed, Addr32 face) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    // Held ice pays for the hit: it is released, no hit point is lost, and the hero is still
    // thrown.
    if (heldNamed(ps, "ice_____")) {
        playerReleaseHeld(player, gs);
        ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
        playerKnockback(gs, speed, face);
        return;
    }
    // The throw follows the hurt so that PS_KNOCK_BACK replaces PS_HURT. At zero hit points the
    // death has begun and must keep its own animation, so no throw is made.
    if (playerHurtForced(player, gs) > 0) playerKnockback(gs, speed, face);
}

int32_t playerHurtShock(Object* source, GameState* gs, int32_t stun) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return gs != nullptr ? gs->hitPoints : 0;
    if ((playerStateWord(player) & kStatesShockRefused) || ps->i16(pst::kInvulnerable) != 0 ||
        prizeOnShow(ps) || player->pos.z - player->groundZ >= kShockGroundReach)
        return gs->hitPoints;
    const int32_t hp = playerHurtForced(source, gs);
    // Overwrites the recoil that the hurt has just set. The pinned position is stored after the
    // drop to groundZ, because playerStateShocked writes it back on each call.
    if (hp > 0) {
        player->anim = kAnimShocked;
        playerStateWord(player) = PS_SHOCKED;
        player->scale.z = 0;
        ps->setI16(pst::kStunFrames, stun);
        ps->setI16(pst::kStateTimer, 0);
        player->pos.z = player->groundZ;
        ps->setI16(pst::kShockXY, player->pos.x);
        ps->setI16(pst::kShockXY + 2, player->pos.y);
        ps->setI16(pst::kShockZ, player->pos.z);
    }
    return hp;
}

void playerBounce(Object*, GameState* gs) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    // The lift comes from the impulse, not from the velocity: vertical speed is cleared, and z
    // gets an impulse of 100 with damping -10. Horizontal velocity is left alone.
    playerVelocity(player)[2] = 0;
    player->pos.z = int16_t(player->pos.z + 50);
    ps->setI16(pst::kImpulse, 0);
    ps->setI16(pst::kImpulse + 2, 0);
    ps->setI16(pst::kImpulse + 4, 100);
    ps->setI16(pst::kImpulseDamping, 0);
    ps->setI16(pst::kImpulseDamping + 2, 0);
    ps->setI16(pst::kImpulseDamping + 4, -10);
    playerEnterLaunch(gs);
    playerTopSpeed(ps);
}

void playerEnterLaunch(GameState* gs) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    if (playerMovementMode(player) == PLAYER_MODE_WALL && !(playerFlagsWord(player) & PF_PRIZE_PENDING) &&
        !prizeOnShow(ps))
        playerLeaveWallMode(player, gs, ps);
    // The mode is read again because leaving the wall may have changed it. In other modes, or in a
    // state of the mask, nothing is set, though callers still write their velocity.
    if (playerMovementMode(player) == PLAYER_MODE_NORMAL && !(playerStateWord(player) & kStatesNoLaunch)) {
        playerStateWord(player) = PS_LAUNCH;
        player->anim = kAnimLaunch;
        player->frame = 0;
        ps->setI16(pst::kStateTimer, 0);
    }
}

int32_t playerLaunch(Object*, const int16_t* words) {
    GameState* gs = gGameState;
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    // Without a hero the event still reports 1, the same result as a launch that was carried out.
    if (ps == nullptr) return 1;
    playerEnterLaunch(gs);
    clearImpulse(ps);
    int32_t* v = playerVelocity(player);
    for (int i = 0; i < 3; ++i)
        v[i] = words != nullptr ? words[2 + i] : 0;
    return 1;
}

void objectRelease(Object* obj) {
    if (obj != nullptr) obj->script[kPlayerModeWord] = 3;
}

int32_t callPlayerBounce(Object* obj, GameState* gs) {
    playerBounce(obj, gs);
    return 0;
}
int32_t callPlayerLaunch(Object* owner, const int16_t* words) {
    return playerLaunch(owner, words);
}

// Shocked --------------------------------------------------------------------------------------------

void playerStateShocked(Object* player, GameState*, PlayerState* ps, PadState*) {
    const int32_t t = ps->i16(pst::kStateTimer), s = ps->i16(pst::kStunFrames);
    // With a stun of 30, calls 0 to 29 keep the zero scale set by the shock and call 30 reads the
    // first entry. Call 52 reads the last one, after which the block below restores 4096 and goes
    // idle.
    if (t >= s && t - s < kShockSquashFrames) player->scale.z = kSquashTable[t - s];
    ps->setI16(pst::kStateTimer, t + 1);
    // The squash ends once the table is used up, also when a stun below 0 starts the timer past it.
    if (t + 1 - s >= kShockSquashFrames) {
        playerStateWord(player) = PS_IDLE;
        player->scale.z = 4096;
        ps->setI16(pst::kSpeedIndex, 0);
        ps->setI16(pst::kSpeedStepFrame, 0);
    }
    // Written last, and also on the final call, so movement made earlier in the frame cannot carry
    // him off the spot.
    player->pos = SVector{ps->i16(pst::kShockXY), ps->i16(pst::kShockXY + 2), ps->i16(pst::kShockZ)};
}

// Invulnerability ------------------------------------------------------------------------------------

void playerBlinkInvulnerable(Object* player, GameState*, PlayerState* ps) {
    const int32_t left = ps->i16(pst::kInvulnerable);
    if (left <= 0) return;
    ps->setI16(pst::kInvulnerable, left - 1);
    // The count still runs during the recoil, but the hidden flag is not touched.
    if (playerStateWord(player) == PS_HURT) return;
    // Bit 1 of the new count gives two calls hidden, two shown. From 8 the counts 7 and 6 hide, 5
    // and 4 show, 3 and 2 hide, and 1 and 0 show, so the blink ends visible.
    if ((left - 1) & 2)
        player->flags |= OBJ_HIDDEN;
    else
        player->flags &= ~uint32_t(OBJ_HIDDEN);
}
