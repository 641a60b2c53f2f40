/*
 * Drives a ninja that hides until the hero is near, makes an entry, then fights hand to hand or
 * throws stars. ninjaProcess runs one handler for the current state, which yields a step and a
 * fall, and a shared tail then moves the object and records ground and edge flags. Handlers
 * therefore see the flags of the previous move, plus any push ninjaCollide has added since. Hits
 * arrive in ninjaCollide, which only switches the state; the reaction and the death play out in
 * later process calls.
 */
#include "game/scripts/kungfu/ninja.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "game/scripts/kungfu/samurai.h"
#include "game/scripts/routines/groundwalk.h"
#include "platform/sys/crt.h"

namespace {

constexpr int16_t kFallStep = -75, kReach = 64;
constexpr int32_t kGroundQuery = 256, kStarDrop = 100, kStarSegment = 6, kStarFrame = 6;
constexpr int32_t kNoPushPart = 3;
constexpr int32_t kBodyKind = 5;

NinjaData& data(Object* obj) {
    return scriptData<NinjaData>(obj);
}

// A negative `anim` keeps the current animation running. The ended flag is cleared either way, so
// the new state does not take the old animation's end for its own.
void enter(Object* obj, NinjaData& n, int16_t state, int32_t anim) {
    n.state = state;
    if (anim >= 0) setAnimation(obj, anim, 0);
    obj->flags2 &= ~OBJ2_ANIM_ENDED;
}

void enterChase(Object* obj, NinjaData& n) {
    enter(obj, n, NINJA_CHASE, obj->anim == NINJA_STAND ? -1 : NINJA_STAND);
}

// After an entry: hand to hand, or to the aim of a star thrower.
void enterFight(Object* obj, NinjaData& n) {
    if (n.starMode != 0)
        enter(obj, n, NINJA_AIM, NINJA_STAND);
    else
        enterChase(obj, n);
}

// A running guard animation is left to finish; after that a new pick gives NINJA_GUARD_A 20 times
// in 100 and NINJA_GUARD_B otherwise.
void pickAttackAnim(Object* obj) {
    if ((obj->anim != NINJA_GUARD_A && obj->anim != NINJA_GUARD_B) || (obj->flags2 & OBJ2_ANIM_ENDED)) {
        setAnimation(obj, crt::rand() % 100 < 20 ? NINJA_GUARD_A : NINJA_GUARD_B, 0);
    }
}

// The flag keeps the cleanup call in ninjaInit from running the death list and makes ninjaProcess
// stop before it moves the object.
void die(Object* obj, NinjaData& n) {
    objectKillEx(obj, 5, 3);
    n.flags |= kSoldierKilledSelf;
}

int32_t bearingToHero(const Object* obj, const GameState* gs) {
    return ratan2(gs->player->pos.y - obj->pos.y, gs->player->pos.x - obj->pos.x);
}

void throwStar(Object* obj, NinjaData& n, GameState* gs) {
    Object* star = objectSpawnChild(obj, objectDefFind("ninstar_"));
    if (star == nullptr) return;
    star->placement = nullptr;
    const Object* hero = gs->player;
    // Taking headingBase off turns the model's yaw back into a world bearing, the reverse of what
    // aim and chase do.
    const int32_t a = obj->rot.z - n.headingBase;
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    const int64_t dz = hero->pos.z - obj->pos.z;
    const int32_t d = distanceFromSquare(uint64_t(dx * dx + dy * dy + (dz - kStarDrop) * (dz - kStarDrop)));
    int32_t* v = reinterpret_cast<int32_t*>(&star->script[kStarVelocityWord]);
    // Sine and cosine are scaled by 4096. A speed of 30 with the angle at 0 gives v[0] = 60, twice
    // the speed.
    v[0] = (2 * n.speed * rcos(a)) >> 12;
    v[1] = (2 * n.speed * rsin(a)) >> 12;
    // The flight takes d / speed frames; a speed or a distance of 0 from the data gives a level throw.
    const int64_t frames = n.speed != 0 ? (int64_t(d) << 12) / n.speed : 0;
    // Both operands carry 12 fraction bits, which cancel. With d = 900, speed 30 and dz = -200,
    // frames is 30 << 12 and the result is -300 / 30 = -10 per frame.
    v[2] = frames != 0 ? int32_t(((dz - kStarDrop) << 12) / frames) : 0;
    star->script[kStarRotationWord] = uint16_t(obj->rot.x) | uint32_t(uint16_t(obj->rot.y)) << 16;
    star->script[kStarRotationWord + 1] = uint16_t(obj->rot.z);
    star->script[kStarLifeWord] = kNinjaStarLife;
    // If the segment has no transform, the star keeps the position it was spawned with.
    segmentPoint(obj, kStarSegment, &star->pos);
}

void aim(Object* obj, NinjaData& n, GameState* gs) {
    n.throwCounter += 1;
    const int32_t b = bearingToHero(obj, gs);
    const int32_t diff = wrapAngle(obj->rot.z - (b + n.headingBase));
    bool turning = true;
    // Within one turn step the yaw snaps to the hero, and only then can a throw start: at a turn
    // rate of 64, a difference of 40 snaps and one of 100 keeps turning.
    if (std::abs(diff) < std::abs(n.turnRate)) {
        obj->rot.z = int16_t((b + n.headingBase) & 4095);
        if (n.throwCounter >= n.throwDelay && (obj->flags & OBJ_IN_VIEW) &&
            heroDistance2(obj, gs, false) < int64_t(n.throwRange) * n.throwRange) {
            enter(obj, n, NINJA_THROW, NINJA_THROWING);
            return;
        }
        turning = diff != 0;
    } else {
        turnToward(&obj->rot.z, b + n.headingBase, n.turnRate);
    }
    if (turning) {
        if (obj->anim != NINJA_STAND) setAnimation(obj, NINJA_STAND, 0);
        objectAnimate(obj, -2);
    } else {
        pickAttackAnim(obj);
        objectAnimate(obj, -1);
    }
}

int16_t chase(Object* obj, NinjaData& n, GameState* gs) {
    objectAnimate(obj, -1);
    // Pushed off the ground, the ninja neither steers nor strikes until he has footing again.
    if ((n.flags & kSoldierPushed) && !(n.flags & kSoldierOnGround)) return 0;
    const int32_t b = bearingToHero(obj, gs);
    // Adding 512 makes one unsigned test cover 512 either way, an eighth of a turn. Bearing 100
    // against facing 4000 gives 708, so it passes across the wrap at 4096.
    if (((b + 512 - (obj->rot.z - n.headingBase)) & 4095) <= 1024 &&
        heroDistance2(obj, gs, false) <= int64_t(n.reach) * n.reach) {
        enter(obj, n, NINJA_ATTACK, NINJA_STRIKE);
        return 0;
    }
    turnToward(&obj->rot.z, b + n.headingBase, n.turnRate);
    if (n.flags & kSoldierAtEdge)
        pickAttackAnim(obj);
    else if (obj->anim != NINJA_STAND)
        setAnimation(obj, NINJA_STAND, 0);
    return n.speed;
}

void unhide(Object* obj, NinjaData& n) {
    obj->flags &= ~OBJ_HIDDEN;
    switch (n.entryMode) {
    case 0:
        enter(obj, n, NINJA_GROW, NINJA_STRIKE);
        break;
    case 1:
        enter(obj, n, NINJA_JUMP, NINJA_LEAP);
        break;
    default:
        obj->pos.z = int16_t(obj->pos.z + kNinjaDropHeight);
        // Starting at the terminal speed with no forward speed makes this entry a straight drop at
        // a constant rate.
        n.verticalSpeed = n.terminalSpeed;
        n.forwardSpeed = 0;
        n.flags |= kNinjaDropping;
        enter(obj, n, NINJA_JUMP, NINJA_LEAP);
        break;
    }
}

void grow(Object* obj, NinjaData& n) {
    int32_t s = obj->scale.x + n.growth;
    // From the initial 512 with the default growth of 512, full size is reached on the seventh
    // call. Walking is enabled only then.
    if (s >= 4096) {
        s = 4096;
        n.flags |= kSoldierWalks;
        enterFight(obj, n);
    }
    obj->scale = SVector{int16_t(s), int16_t(s), int16_t(s)};
}

void jump(Object* obj, NinjaData& n, int16_t* step, int16_t* fall, bool* stopAtEdge) {
    if ((n.flags & kSoldierOnGround) && obj->anim == NINJA_LEAP) {
        n.verticalSpeed = 0;
        // Zero gravity also switches off the airborne block below, so the landing animation plays
        // without leap speeds.
        n.gravity = 0;
        n.flags &= uint16_t(~kNinjaDropping);
        setAnimation(obj, NINJA_LAND, 0);
    }
    const bool ended = objectAnimate(obj, -1) != 0;
    if (obj->anim == NINJA_LAND && ended) {
        n.flags |= kSoldierWalks;
        n.forwardSpeed = n.verticalSpeed = 0;
        enterFight(obj, n);
        return;
    }
    if (n.gravity != 0) {
        *step = n.forwardSpeed;
        *fall = n.verticalSpeed;
        // The current speed is used before gravity changes it: 60, 54, 48 and so on with the
        // defaults, never below the terminal speed.
        n.verticalSpeed = int16_t(std::max<int32_t>(n.verticalSpeed + n.gravity, n.terminalSpeed));
        *stopAtEdge = false;
    }
}

int16_t hitReaction(Object* obj, NinjaData& n, int16_t* fall, bool* stopAtEdge) {
    if (objectAnimate(obj, -1) != 0) {
        if (n.hitPoints < 1) {
            obj->flags |= OBJ_KILLED;
            die(obj, n);
        } else if (n.starMode == 0) {
            enter(obj, n, NINJA_ATTACK, NINJA_STRIKE);
        } else {
            // The hit cleared this flag in ninjaCollide; a star thrower gets it back before he
            // throws again.
            objectSetFlags(obj, OBJ_NO_BUCKET_1);
            enter(obj, n, NINJA_THROW, NINJA_THROWING);
        }
        return 0;
    }
    int16_t step = 0;
    // Backing off lasts for the first half of the animation: with 21 frames, during frames 0 to 9.
    if (obj->frame < (animFrameCount(obj) - 1) / 2 && !(n.flags & kNinjaNoBackOff)) step = int16_t(-n.backOff);
    *fall = kFallStep;
    const bool onGround = (n.flags & kSoldierOnGround) != 0;
    if (obj->anim == NINJA_DIE) {
        *stopAtEdge = false;
        if (obj->frame == 26 && !onGround) {
            // Stepping back a frame holds the falling pose until ground is met. fallHold is loaded
            // on the first held frame and counts down, so a ninja who never lands still dies when
            // it reaches 0.
            obj->frame = 25;
            n.fallHold = int16_t(n.fallHold == 0 ? kNinjaFallHold : n.fallHold - 1);
            if (n.fallHold == 0) die(obj, n);
        }
    } else if (obj->frame == 14 && !onGround && !(n.flags & kSoldierAtEdge)) {
        obj->frame = 13;
    }
    return step;
}

} // namespace

void ninjaInit(Object* obj, GameState* gs) {
    NinjaData& n = data(obj);
    // This function is called again at cleanup because of OBJ_CLEANUP_INIT. The branch must come
    // before the reset below, which would wipe the flags it reads.
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (obj->anim == NINJA_DIE && obj->placement != nullptr)
            obj->placement->setFlags(obj->placement->flags() | PLACE_SPAWNED);
        if (!(n.flags & kSoldierKilledSelf)) runDeathListAtRemoval(obj);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_HIDDEN | OBJ_SCRIPT_TEX_FRAME;
    n = NinjaData{};
    n.state = NINJA_HIDDEN;
    setAnimation(obj, NINJA_STAND, 0);
    n.backOff = 94;
    n.speed = 30;
    n.turnRate = 64;
    n.reach = 220;
    n.sight2 = 1280 * 1280;
    n.forwardSpeed = 40;
    n.verticalSpeed = 60;
    n.gravity = -6;
    n.terminalSpeed = -90;
    n.entryMode = 2;
    n.growth = 512;
    n.hitPoints = 2;
    n.hitCooldown = 60;
    n.throwRange = 2048;
    if (const Addr32 t = obj->typeData; t != 0) {
        n.speed = blockI16(t, 0, 0);
        n.turnRate = blockI16(t, 1, 0);
        const int32_t sight = blockI16(t, 2, 0);
        n.sight2 = uint32_t(sight * sight);
        n.throwDelay = blockI16(t, 3, 0);
        // The signs are forced, so the data may give either sign: speeds come out positive or
        // zero, gravity and terminal speed negative or zero.
        n.forwardSpeed = int16_t(std::abs(blockI16(t, 4, 0)));
        n.verticalSpeed = int16_t(std::abs(blockI16(t, 5, 0)));
        n.gravity = int16_t(-std::abs(blockI16(t, 6, 0)));
        n.terminalSpeed = int16_t(-std::abs(blockI16(t, 7, 0)));
        // A divisor of 0 keeps the default growth.
        if (const int16_t divisor = blockI16(t, 8, 0); divisor != 0) n.growth = int16_t(4096 / divisor);
        n.hitCooldown = blockI16(t, 9, 0);
        n.throwRange = blockI16(t, 10, 0);
    }
    if (obj->params != 0) {
        // Index 2 is byte 4 of the block, after the death Signal word.
        n.starMode = blockI16(obj->params, 2, 0);
        n.entryMode = blockI16(obj->params, 3, 2);
    }
    // Adding this to a bearing gives the yaw that faces it: with a placement yaw of 0, a hero at
    // bearing 0 needs yaw 1024.
    n.headingBase = int16_t(1024 - (obj->placement != nullptr ? obj->placement->yaw() : 0));
    if (n.entryMode == 0) {
        SVector from{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kGroundQuery)};
        const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - kGroundQuery)};
        const Addr32 world = levelWorld(gs != nullptr ? gs : gGameState);
        // terrainLineQuery writes the point it meets back into `from`, so a growing ninja starts
        // on the ground.
        if (world != 0 && terrainLineQuery(world, &from, &to, obj) != 0) obj->pos.z = from.z;
        obj->scale = SVector{512, 512, 512};
        objectSetFlags(obj, OBJ_NO_BUCKET_1);
    } else {
        n.flags |= kSoldierWalks;
    }
    if (n.starMode != 0) {
        // A full counter lets the first star go as soon as the ninja faces a hero in view and in
        // range.
        n.throwCounter = n.throwDelay;
        obj->texFrame = 1;
    } else {
        obj->texFrame = 0;
    }
}

void ninjaProcess(Object* obj, GameState* gs) {
    NinjaData& n = data(obj);
    // Saved before any movement, so that ninjaCollide can put a dying ninja back.
    obj->homePos = obj->pos;
    int16_t step = 0, fall = 0;
    bool stopAtEdge = true;
    switch (n.state) {
    case NINJA_HIDDEN:
        if (heroDistance2(obj, gs, true) <= n.sight2) unhide(obj, n);
        break;
    case NINJA_ATTACK:
        if (objectAnimate(obj, -1) != 0) enterChase(obj, n);
        break;
    case NINJA_GROW:
        grow(obj, n);
        break;
    case NINJA_JUMP:
        jump(obj, n, &step, &fall, &stopAtEdge);
        break;
    case NINJA_CHASE:
        step = chase(obj, n, gs);
        break;
    case NINJA_AIM:
        aim(obj, n, gs);
        break;
    case NINJA_THROW: {
        const bool ended = objectAnimate(obj, -1) != 0;
        if (obj->frame == kStarFrame && !ended) throwStar(obj, n, gs);
        if (ended) {
            enter(obj, n, NINJA_AIM, NINJA_STAND);
            n.throwCounter = 0;
        }
        break;
    }
    case NINJA_HIT:
        step = hitReaction(obj, n, &fall, &stopAtEdge);
        break;
    default:
        break;
    }
    if (n.flags & kSoldierKilledSelf) return;
    n.contacts = 0;
    if (n.cooldownTimer > 0) n.cooldownTimer = int16_t(n.cooldownTimer - 1);
    // Cleared after the handler has read them and before walkOnGround reports anew; pushes from
    // later contacts then last until the next call.
    n.flags &= uint16_t(~(kSoldierOnGround | kSoldierPushed | kSoldierAtEdge | 0x10));
    if (n.flags & kSoldierWalks) {
        // A fall of 0 stands for the default kFallStep, so states that set none are still held to
        // the ground.
        const int16_t r = walkOnGround(obj, step, fall != 0 ? fall : kFallStep, kReach, stopAtEdge);
        if (r == WALK_ON_GROUND) n.flags |= kSoldierOnGround;
        if (r == WALK_AT_EDGE) n.flags |= kSoldierAtEdge;
    } else {
        objectMoveForward(obj, step);
    }
    if (obj->placement != nullptr && obj->pos.z < obj->placement->z() - kSoldierFallLimit) die(obj, n);
}

void ninjaCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    NinjaData& n = data(obj);
    n.contacts = int16_t(n.contacts + 1);
    Object* hero = gs->player;
    if (c->other == hero && hero != nullptr) {
        // The strike hurts only in frames 6 to 16 of its animation and only while the hero is in
        // neither guard animation.
        if (c->thisKind == kBodyKind && c->otherKind == kContactHit && contactClass(c) < contactOwnClass(c) &&
            obj->anim == NINJA_STRIKE && hero->anim != kHeroGuardAnimA && hero->anim != kHeroGuardAnimB &&
            obj->frame >= 6 && obj->frame <= 16) {
            playerHurtByObject(obj, gs);
            return;
        }
        if (contactIsPlayerAttack(c, gs) && obj->anim != NINJA_HURT && obj->anim != NINJA_DIE &&
            n.cooldownTimer == 0) {
            // Facing the hero makes the negative step in hitReaction carry the ninja away from
            // him.
            obj->rot.z = int16_t((bearingToHero(obj, gs) + n.headingBase) & 4095);
            n.flags |= kSoldierWalks;
            n.cooldownTimer = n.hitCooldown;
            n.hitPoints = int16_t(n.hitPoints - 1);
            n.state = NINJA_HIT;
            // With the default 2 hit points the first accepted hit hurts and the second kills.
            setAnimation(obj, n.hitPoints < 1 ? NINJA_DIE : NINJA_HURT, 0);
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
            objectClearFlags(obj, OBJ_NO_BUCKET_1);
        }
        return;
    }
    if (c->thisKind == kBodyKind) return;
    const int32_t part = contactOwnPart(c);
    if (part == kNoPushPart) return;
    if (obj->anim == NINJA_DIE && part != 0) {
        n.flags |= kNinjaNoBackOff;
        obj->pos = obj->homePos;
        return;
    }
    const bool solid = c->other != nullptr && c->other->def != nullptr && (c->other->def->flags() & DEF_BUCKET_8);
    const SVector delta{c->push.x, c->push.y, 0};
    const SVector before = obj->pos;
    // A solid object's push is dropped if the ninja was already pushed or stands at an edge; only
    // other pushes set the pushed flag.
    if (solid) {
        if (n.flags & (kSoldierPushed | kSoldierAtEdge)) return;
    } else if (delta.x != 0 || delta.y != 0) {
        n.flags |= kSoldierPushed;
    }
    obj->pos.x = int16_t(obj->pos.x + delta.x);
    obj->pos.y = int16_t(obj->pos.y + delta.y);
    // A solid push that would leave no ground within reach is undone, and the collision faces stay
    // where they are.
    if (solid && !probeGroundBelow(obj, kReach, nullptr)) {
        obj->pos = before;
        return;
    }
    moveCollisionFaces(obj, delta, gs);
}

const ObjectScript kNinjaRows[] = {
    {"ninja___", "kungfu__", ninjaInit, ninjaProcess, ninjaCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
