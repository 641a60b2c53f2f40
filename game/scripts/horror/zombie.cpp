// Zombie, its arm and its leg.
#include "game/scripts/horror/zombie.h"

#include "game/audio/objsound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/horror/walkers.h"
#include "game/shell/collect.h"
#include "platform/sys/crt.h"

namespace {

// Contact classes up to this one count as the hero's body and start a strike; higher ones count as
// his attack and cost the zombie a hit.
constexpr int32_t kAttackClassAbove = 5;
constexpr int32_t kGroanPitch = 0, kGroanVolume = 95, kGroanRange = 4000;
constexpr int32_t kStep = 28, kTurn = 256, kSlope = 3547, kStepHeight = 128;
constexpr int16_t kPushed = 2;
constexpr int32_t kArmRaise = 320, kLegRaise = 120, kCrushRaise = 384, kDropRaise = 256;
constexpr int16_t kArmKnock = 20, kLegKnock = 30;
constexpr int16_t kFallKnock[3] = {19, 16, 18};
constexpr int32_t kCrushMode = 5, kCrushAmount = 20;
constexpr int32_t kDropUp = 40, kDropGravity = -6;
constexpr int16_t kFirstDropHit = 4, kLastDropHit = 6;
constexpr char kChandelierScript[] = "chand___";

// Laid over the object's script data. zombieCollide sets the state, the strike and the pushed
// mark, and zombieProcess acts on them in a later call.
struct ZombieData {
    ScriptWords engine; // state: ZombieState; subState: kZombieStriking during a strike
    int16_t hits;
    int16_t knockSpeed;
    int16_t resumeAnim;
    int16_t dropCooldown;
    int16_t pushed;
    int16_t pad;
    uint32_t leash;
    uint32_t groan; // voice handle of the groan, 0 none
};

// Limbs: the arm's sub-state word is its landed flag.
struct LimbData {
    ScriptWords engine;
    int32_t verticalSpeed;
    int32_t gravity;
    int32_t horizontalSpeed;
    int32_t bounces;
};
// From rest the arm falls by 16, 32, 48 and so on, and reaches the limit of 96 units per call on
// the sixth call.
constexpr int32_t kArmGravity = -16, kArmFastest = -96;
constexpr int32_t kArmBounce[2] = {80, 60};
constexpr int32_t kLimbSlowdown = 4, kLegSpeed = 60, kLegTopple = 128, kLegDown = 1024;

int32_t lastFrame(const Object* obj) {
    return animFrameCount(obj) - 1;
}

// Clearing the handle once the voice has ended is what lets stalk start another groan.
void groanUpkeep(Object* obj, ZombieData& z) {
    if (z.groan == 0) return;
    if (!scriptSoundFinished(z.groan))
        soundUpdateAt(obj, z.groan, kGroanPitch, kGroanVolume, kGroanRange);
    else
        z.groan = 0;
}

// Runs one step of the pursuit: groan, animate, walk, turn, then settle a strike. The groan starts
// in about one call of 64, and not while another is still held.
void stalk(Object* obj, ZombieData& z, GameState* gs) {
    if ((crt::rand() & 63) == 1 && z.groan == 0)
        z.groan = gScriptServices.soundPlayAt(obj, kZombieGroan, kGroanPitch, kGroanVolume, kGroanRange);
    const Object* hero = gs->player;
    const int32_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    // The leash is tested on the point one step ahead, not on the present position, so a zombie at
    // the edge can still turn and walk back in.
    const SVector ahead = headingPoint(obj->pos, objectHeading(obj), kStep);
    objectAnimate(obj, -1);
    // The second call doubles the pace of the animation until the leg is lost; the hopping zombie
    // gets one call.
    if (z.hits < 2) objectAnimate(obj, -1);
    if (z.pushed != kPushed && z.engine.subState != kZombieStriking && insideLeash(obj, ahead, z.leash)) {
        TurnSpeed speed{kStep, kStep, kStep};
        objectPlayKeyframes(obj, &speed, kTurn, kSlope, kStepHeight, &hero->pos, PLAY_OPT_STAY_ON_GROUND);
    }
    // The same heading the walk steers by (both leave the placement's yaw out of rot.z).
    turnToward(&obj->rot.z, objectYawFor(obj, ratan2(dy, dx) + 1024), kTurn);
    // The blow lands two frames before the end of the strike, and the hero is hurt only if he is
    // still close by then. With dx = 300 and dy = 200 the sum is 130000, under 147456, and he is
    // hurt; with dy = 240 it is 147600 and he escapes.
    if (z.engine.subState == kZombieStriking && obj->frame == animFrameCount(obj) - 2) {
        z.engine.subState = 0;
        setAnimKeepFrame(obj, z.resumeAnim & 0xFF);
        if (int64_t(dx) * dx + int64_t(dy) * dy < kZombieStrikeReach2) playerHurtByObject(obj, gs);
    }
    // A push holds back the walk for one call only; a contact that lasts has to set the mark
    // again.
    z.pushed = 0;
}

// Both sideways speeds fall between -10 and 9. The cooldown is set to the length of the fall
// animation, so that one replay of the fall does not throw out a collectable on call after call.
void dropCollectable(Object* obj, ZombieData& z) {
    const int32_t vy = crt::rand() % 20 - 10;
    const int32_t vx = crt::rand() % 20 - 10;
    if (Object* drop = spawnCollectibleDrop(obj, vx, vy, kDropUp, 0, 0, kDropGravity))
        drop->pos.z = int16_t(drop->pos.z + kDropRaise);
    z.dropCooldown = int16_t(animFrameCount(obj));
}

// Plays the reaction to its last frame and then picks the next state: after a lost limb the zombie
// stalks on with the matching walk, after a fall it stays down. The last frame is tested before
// animating, so the animation cannot wrap round to its start.
void hitReaction(Object* obj, ZombieData& z) {
    if (obj->frame == lastFrame(obj)) {
        if (obj->anim == ZOMBIE_LOSE_ARM || obj->anim == ZOMBIE_LOSE_LEG) {
            const int32_t next = obj->anim == ZOMBIE_LOSE_ARM ? ZOMBIE_WALK_ONE_ARM : ZOMBIE_HOP;
            setAnimation(obj, next, 0);
            obj->frame = 0;
            z.resumeAnim = int16_t(next);
            z.engine.state = ZOMBIE_STALKING;
        } else {
            z.engine.state = ZOMBIE_DOWN;
            z.knockSpeed = 0;
        }
        return;
    }
    objectAnimate(obj, -1);
    // The slide covers only the first half of the animation: with 21 frames it runs while the
    // frame is below 10.
    if (obj->frame < (animFrameCount(obj) - 1) / 2) knockBackStep(obj, z.knockSpeed, z.leash);
    if (z.hits >= kFirstDropHit && z.hits <= kLastDropHit && z.dropCooldown == 0) dropCollectable(obj, z);
    if (z.hits > 2) obj->flags2 &= ~OBJ2_CASTS_SHADOW;
}

// A limb made at the zombie, raised by `raise`; none when the pool or the table has none.
void spawnLimb(Object* obj, int32_t row, int32_t raise) {
    if (Object* limb = objectSpawnFromTable(obj, row)) limb->pos.z = int16_t(limb->pos.z + raise);
}

// Hits one to three pick the animation, the limb and the slide speed. The frame goes back to 0 for
// later hits too, so the reaction plays from its start.
void takeHit(Object* obj, ZombieData& z) {
    obj->flags2 |= kFlags2Struck;
    z.hits = int16_t(z.hits + 1);
    z.engine.state = ZOMBIE_HIT;
    obj->frame = 0;
    switch (z.hits) {
    case 1:
        setAnimation(obj, ZOMBIE_LOSE_ARM, 0);
        spawnLimb(obj, kZombieArmRow, kArmRaise);
        z.knockSpeed = kArmKnock;
        break;
    case 2:
        setAnimation(obj, ZOMBIE_LOSE_LEG, 0);
        spawnLimb(obj, kZombieLegRow, kLegRaise);
        z.knockSpeed = kLegKnock;
        break;
    case 3: {
        // One draw picks both the fall and its speed, so the two stay matched: r = 1 gives
        // animation 6 and speed 16.
        const int32_t r = crt::rand() % 3;
        z.dropCooldown = 0;
        objectClearFlags(obj, OBJ_NO_BUCKET_1);
        objectClearFlags(obj, OBJ_NO_BUCKET_4);
        setAnimation(obj, ZOMBIE_FALL_A + r, 0);
        z.knockSpeed = kFallKnock[r];
        break;
    }
    // From the fourth hit on, the fall animation already set is replayed. hitReaction zeroed
    // knockSpeed when the zombie went down, so the body no longer slides.
    default:
        break;
    }
}

// The other object may lack a type, and its type may lack a script name, so both are checked
// before the name is read.
bool touchedByChandelier(const CollisionRecord* c) {
    if (c->otherKind != kContactHit || c->other == nullptr || c->other->def == nullptr) return false;
    const Addr32 script = c->other->def->scriptName();
    return script != 0 && objectNameEquals(ptr32<char>(script, 8), kChandelierScript);
}

} // namespace

// Serves both the start and the cleanup. Setting OBJ_CLEANUP_INIT goes with the cleanup branch,
// which marks the placement as spawned only if the zombie has fallen, that is after three hits or
// more.
void zombieInit(Object* obj, GameState*) {
    ZombieData& z = scriptData<ZombieData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (z.hits > 2 && obj->placement != nullptr)
            obj->placement->setFlags(obj->placement->flags() | PLACE_SPAWNED);
    } else {
        z.engine.state = ZOMBIE_STALKING;
        setAnimation(obj, ZOMBIE_WALK, 0);
        // Without its block the zombie has no leash.
        z.leash = paramWord(obj, 0);
        obj->flags |= OBJ_CLEANUP_INIT;
    }
    z.groan = 0;
}

// The groan is kept up in every state, so one begun while stalking plays out during a hit or a
// fall. A zombie that is down does nothing else until another hit puts it back into ZOMBIE_HIT.
void zombieProcess(Object* obj, GameState* gs) {
    ZombieData& z = scriptData<ZombieData>(obj);
    groanUpkeep(obj, z);
    if (z.engine.state == ZOMBIE_STALKING && gs->player != nullptr)
        stalk(obj, z, gs);
    else if (z.engine.state == ZOMBIE_HIT)
        hitReaction(obj, z);
    if (z.dropCooldown >= 1 && z.hits >= kFirstDropHit) z.dropCooldown = int16_t(z.dropCooldown - 1);
}

// Tests the contact in a fixed order: the hero's body, his attack, a chandelier, then a plain
// push. The first three return, so one contact has one effect.
void zombieCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    ZombieData& z = scriptData<ZombieData>(obj);
    const bool fromHero = contactHeroHit(c, gs);
    if (fromHero && contactClass(c) <= kAttackClassAbove && z.engine.state == ZOMBIE_STALKING &&
        contactOwnPart(c) == 0) {
        // A strike under way must not start over, or resumeAnim would take the strike animation
        // and the zombie would never get its walk back.
        if (z.engine.subState == kZombieStriking) return;
        z.engine.subState = kZombieStriking;
        z.resumeAnim = obj->anim;
        setAnimKeepFrame(obj, ZOMBIE_STRIKE + (z.hits < 2 ? z.hits : 2));
        return;
    }
    // A zombie already reacting takes no further hit, so an attack that stays in contact for
    // several frames counts once.
    if (fromHero && contactClass(c) > kAttackClassAbove && z.engine.state != ZOMBIE_HIT && contactOwnPart(c) == 0) {
        takeHit(obj, z);
        return;
    }
    if (touchedByChandelier(c)) {
        obj->pos.z = int16_t(obj->pos.z + kCrushRaise);
        objectKillEx(obj, kCrushMode, kCrushAmount);
        return;
    }
    const int16_t k = c->otherKind;
    // Only a zombie still on its feet is pushed, and not by the hero. Height is left out of the
    // push.
    if ((k == 1 || k == 2 || k == 3 || k == 5) && z.hits <= 2 && (c->other == nullptr || c->other != gs->player)) {
        z.pushed = kPushed;
        applyPush(obj, false);
    }
}

ZombieView zombieView(Object* obj) {
    const ZombieData& z = scriptData<ZombieData>(obj);
    return {z.hits, z.knockSpeed, z.resumeAnim, z.dropCooldown, z.pushed, z.leash, z.groan};
}

void zomarmInit(Object* obj, GameState*) {
    LimbData& l = scriptData<LimbData>(obj);
    l.verticalSpeed = 0;
    l.gravity = kArmGravity;
    l.engine.state = 1;
    // The start speed is 90 to 109. At 90 the arm makes 23 moves, from 90 down to 2, and covers
    // 1058 units in all.
    l.horizontalSpeed = crt::rand() % 20 + 90;
    l.bounces = 0;
}

// Gravity comes first, then the landing that zomarmCollide flagged. The first two landings throw
// the arm up again with 80 and 60; the third ends its fall. The backward slide runs on its own
// count and may outlast the bounces.
void zomarmProcess(Object* obj, GameState*) {
    LimbData& l = scriptData<LimbData>(obj);
    if (l.engine.state == 1) {
        l.verticalSpeed = l.verticalSpeed + l.gravity < kArmFastest ? kArmFastest : l.verticalSpeed + l.gravity;
        obj->pos.z = int16_t(obj->pos.z + l.verticalSpeed);
        if (l.engine.subState != 0 && l.verticalSpeed < 1) {
            l.bounces += 1;
            if (l.bounces <= 2) {
                l.verticalSpeed = kArmBounce[l.bounces - 1];
            } else {
                l.engine.state = 0;
                obj->flags &= ~OBJ_NO_BUCKET_1;
            }
            l.engine.subState = 0;
        }
    }
    if (l.horizontalSpeed >= 1) {
        moveBackward(obj, l.horizontalSpeed);
        l.horizontalSpeed -= kLimbSlowdown;
    }
}

void zomarmCollide(Object* obj, GameState*) {
    const CollisionRecord* c = obj->collision;
    LimbData& l = scriptData<LimbData>(obj);
    // Contacts are ignored while the arm rises, or the ground it has just left would cancel the
    // bounce.
    if (c == nullptr || l.verticalSpeed > 0) return;
    if (c->otherPrim != 0 && (rd16(ptr32<uint8_t>(c->otherPrim, 8) + 6) & 0x1)) return;
    l.engine.subState = 1;
    applyPush(obj, true);
    l.verticalSpeed = 0;
}

void zomlegInit(Object* obj, GameState*) {
    LimbData& l = scriptData<LimbData>(obj);
    l.engine.state = 1;
    l.horizontalSpeed = kLegSpeed;
}

// The leg tips over by 128 per call up to a quarter turn, eight calls from upright. Meanwhile it
// slides backward by 60, 56 and so on down to 4, which makes 480 units in 15 moves.
void zomlegProcess(Object* obj, GameState*) {
    LimbData& l = scriptData<LimbData>(obj);
    if (l.engine.state == 1) {
        if (obj->rot.y < kLegDown)
            obj->rot.y = int16_t(obj->rot.y + kLegTopple);
        else
            l.engine.state = 0;
    }
    if (l.horizontalSpeed >= 1) {
        moveBackward(obj, l.horizontalSpeed);
        l.horizontalSpeed -= kLimbSlowdown;
    }
}

void zomlegCollide(Object*, GameState*) {}

LimbView limbView(Object* obj) {
    const LimbData& l = scriptData<LimbData>(obj);
    return {l.verticalSpeed, l.gravity, l.horizontalSpeed, l.bounces};
}

// The same handlers serve both levels, so a change to one of them affects both. The empty row ends
// the table.
const ObjectScript kZombieRows[] = {
    {"zombie__", "horror__", zombieInit, zombieProcess, zombieCollide},
    {"zombie__", "train___", zombieInit, zombieProcess, zombieCollide},
    {"zomarm__", "horror__", zomarmInit, zomarmProcess, zomarmCollide},
    {"zomarm__", "train___", zomarmInit, zomarmProcess, zomarmCollide},
    {"zomleg__", "horror__", zomlegInit, zomlegProcess, zomlegCollide},
    {"zomleg__", "train___", zomlegInit, zomlegProcess, zomlegCollide},
    {},
};
