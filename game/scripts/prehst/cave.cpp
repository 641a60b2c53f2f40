/*
 * Drives two enemies as state machines: a walker that roams or chases, and a critter spawned
 * partway through the walker's death animation. For the walker, state holds the mode and subState
 * the action; the collision callback changes the action or records a push, and the process
 * callback acts on it, plays sounds and clears the contact flags. Both use the same helpers for
 * bearing, ground queries and falling. Angles have 4096 units to a turn, and a heading points
 * along its angle minus 1024.
 */
#include "game/scripts/prehst/cave.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/groundwalk.h"
#include "platform/sys/crt.h"

namespace {

CavevuzData& cave(Object* obj) {
    return scriptData<CavevuzData>(obj);
}

int64_t sq(int64_t v) {
    return v * v;
}

// The hero's bearing as the object's yaw, relative to its placement's.
int32_t heroBearing(const Object* obj, const GameState* gs) {
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    // The added 1024 matches the 1024 subtracted wherever a heading becomes a direction. With yaw
    // 0 and the hero straight along +x, ratan2 gives 0 and the bearing is 1024, which moves along
    // rcos(0), that is +x.
    return (ratan2(gs->player->pos.y - obj->pos.y, gs->player->pos.x - obj->pos.x) + 1024 - yaw) & 4095;
}

void turnTo(Object* obj, int32_t target, int32_t step) {
    turnToward(&obj->rot.z, target, step);
    obj->rot.z = int16_t(obj->rot.z & 4095);
}

// A vertical line query at (x, y) from z - below to z + above: the face met (0: none) and its point.
Addr32 groundAt(const GameState* gs, int16_t x, int16_t y, int32_t z, int32_t below, int32_t above, SVector* hit,
                Object* owner) {
    const Addr32 world = levelWorld(gs);
    if (world == 0) return 0;
    SVector from{x, y, int16_t(z - below)};
    const SVector to{x, y, int16_t(z + above)};
    const Addr32 face = terrainLineQuery(world, &from, &to, owner);
    if (face != 0 && hit != nullptr) *hit = from;
    return face;
}

// One frame of a fall: the spring step, then the line between the old and the new position; true (the
// object standing on the point met) when it met the ground. The line is asked from the new position back
// to the old one: the terrain's line query meets a floor from below, as the ground probes ask it.
bool fallStep(Object* obj, GameState* gs) {
    const SVector old = obj->pos;
    springStep(obj, gs);
    const Addr32 world = levelWorld(gs);
    SVector from = obj->pos;
    if (world == 0 || terrainLineQuery(world, &from, &old, obj) == 0) return false;
    obj->pos = from;
    return true;
}

void startFall(Object* obj) {
    obj->velocity()[2] = 0;
    obj->acceleration()[2] = -2;
    obj->velocityLimit()[2] = 30;
}

// A negative anim keeps the current animation, as the switch to falling does.
void enterSub(Object* obj, int32_t sub, int32_t anim) {
    obj->subState() = sub;
    if (anim >= 0) setAnimation(obj, anim, 0);
}

// Steps the animation's frame by hand; true when it wrapped.
bool stepFrames(Object* obj, int32_t by) {
    const int32_t n = animFramesOf(obj, obj->anim);
    int32_t f = obj->frame + by;
    // The remainder keeps the overshoot: with 30 frames, frame 28 stepped by 4 becomes 2, not 0.
    // An animation with no frames never counts as wrapped.
    const bool wrapped = n > 0 && f >= n;
    if (wrapped) f %= n;
    obj->frame = int16_t(f);
    return wrapped;
}

// The side that turns a roaming enemy beyond its leash back toward home: the turn whose direction,
// turned from its heading, closes on the way home.
int32_t sideTowardHome(const Object* obj, const CavevuzData& c) {
    const int32_t yaw = (obj->rot.z + (obj->placement != nullptr ? obj->placement->yaw() : 0)) & 4095;
    const int32_t fx = rcos(yaw - 1024), fy = rsin(yaw - 1024);
    const int64_t hx = c.home[0] - obj->pos.x, hy = c.home[1] - obj->pos.y;
    // The sign of the cross product of heading and way home tells the side. Facing +x (4096, 0)
    // with home 500 away along +y gives 4096 * 500, positive, so side 1 raises the angle toward
    // +y. A home dead ahead or behind gives 0 and also takes side 1.
    return fx * hy - fy * hx >= 0 ? 1 : 2;
}

void walkFrame(Object* obj, GameState* gs, CavevuzData& c) {
    const bool chasing = obj->state() == CAVE_CHASE;
    // Chasing doubles both the frame step and the walking speed below, which keeps the steps
    // matched to the ground covered.
    const bool wrapped = stepFrames(obj, chasing ? 4 : 2);
    turnTo(obj, heroBearing(obj, gs), 256);
    const int16_t r = walkOnGround(obj, chasing ? 40 : 20, -32, 64, true);
    // This turn is provisional: the checks below can still replace it in the same frame with a
    // strike, a fall or death.
    if (r == WALK_AT_EDGE || (c.contactFlags & kCavePushed)) enterSub(obj, CAVE_TURN, 1);
    const int64_t hero2 = heroDistance2(obj, gs);
    const int64_t home2 = sq(obj->pos.x - c.home[0]) + sq(obj->pos.y - c.home[1]) + sq(obj->pos.z - c.home[2]);
    if (!chasing) {
        // Roaming decisions wait for the end of a walk cycle. Side 0, picked with a chance of one
        // in eight, plays the turn animation without changing the heading while the mode stays
        // roaming.
        if (wrapped) {
            if (home2 > c.leash2)
                cavevuzFlipSide(obj, gs, sideTowardHome(obj, c));
            else if ((crt::rand() & 7) == 0)
                cavevuzFlipSide(obj, gs, 0);
        }
        if (hero2 <= c.chaseRange2) obj->state() = CAVE_CHASE;
    } else if (hero2 <= sq(kCaveStrikeReach)) {
        enterSub(obj, CAVE_STRIKE, 3);
    } else if (hero2 > c.chaseRange2 || home2 > c.leash2) {
        obj->state() = CAVE_ROAM;
    }
    SVector hit{};
    const Addr32 ground = groundAt(gs, obj->pos.x, obj->pos.y, obj->pos.z, 128, 128, &hit, obj);
    if (ground == 0) {
        enterSub(obj, CAVE_FALLING, -1);
        startFall(obj);
    } else if (testFlags69(ground) != 0) {
        // Ground flagged by testFlags69 sends the enemy back to refPos; if it already stands
        // there, stepping back cannot get it off, so it dies.
        if (obj->pos.x == obj->refPos.x && obj->pos.y == obj->refPos.y && obj->pos.z == obj->refPos.z)
            enterSub(obj, CAVE_DYING, 4);
        else
            obj->pos = obj->refPos;
    }
}

void caveSounds(Object* obj) {
    const int32_t a = obj->anim, f = obj->frame;
    if (a == 0 && (f == 19 || f == 42)) prehstSound(obj, kCaveStepSound);
    if ((a == 2 && f == 16) || (a == 1 && f == 17)) prehstSound(obj, kCaveGruntSound, 0);
    if (a == 4 && f == 13) prehstSound(obj, kCaveGruntSound, -200);
}

bool heroAttack(const CollisionRecord* c, const GameState* gs) {
    // Contact classes from 8 up count as an attack. The critter hurts the hero just for classes
    // below 7, so class 7 does neither there.
    return c->otherKind == kContactHit && c->other != nullptr && c->other == gs->player && contactClass(c) >= 8;
}

} // namespace

void cavevuzFlipSide(Object* obj, GameState*, int32_t side) {
    cave(obj).turnSide = int16_t(side);
    enterSub(obj, CAVE_TURN, 1);
    obj->frame = 0;
}

void cavevuzInit(Object* obj, GameState*) {
    CavevuzData& c = cave(obj);
    // Starts in chase; the first walking frame falls back to roaming if the hero is beyond the
    // chase range.
    obj->state() = CAVE_CHASE;
    c.hitPoints = 2;
    c.home[0] = obj->pos.x, c.home[1] = obj->pos.y, c.home[2] = obj->pos.z;
    int64_t leash = kCaveLeashDefault, chase = kCaveChaseDefault;
    if (obj->params != 0) {
        leash = rdI32(ptr32<uint8_t>(obj->params + cavep::kLeash, 4));
        chase = rdI32(ptr32<uint8_t>(obj->params + cavep::kChase, 4));
    }
    // Squares are compared with squared distances, so no root is needed. The default leash becomes
    // 9000000; distances from 46341 up would exceed a signed 32-bit value and are held at
    // INT32_MAX.
    c.leash2 = int32_t(std::min<int64_t>(sq(leash), INT32_MAX));
    c.chaseRange2 = int32_t(std::min<int64_t>(sq(chase), INT32_MAX));
}

void cavevuzProcess(Object* obj, GameState* gs) {
    CavevuzData& c = cave(obj);
    const int32_t n = animFramesOf(obj, obj->anim);
    switch (obj->subState()) {
    case CAVE_WALK: walkFrame(obj, gs, c); break;
    case CAVE_TURN:
        if (obj->state() == CAVE_ROAM) {
            if (obj->frame < 20) obj->rot.z = int16_t((obj->rot.z + (c.turnSide == 2 ? -100 : c.turnSide == 1 ? 100 : 0)) & 4095);
        } else {
            turnTo(obj, heroBearing(obj, gs), 256);
        }
        if (objectAnimate(obj, -1) != 0 || obj->frame == n - 1) enterSub(obj, CAVE_WALK, 0);
        break;
    case CAVE_HURT:
        stepFrames(obj, 2);
        // A step of 2 can pass over the last frame, so n - 2 already ends it: with 20 frames, 18
        // is caught before the next step wraps to 0. The hurt enemy then strikes back.
        if (obj->frame >= n - 2) {
            enterSub(obj, CAVE_STRIKE, 3);
            prehstSound(obj, kCaveStrikeSound);
        }
        break;
    case CAVE_STRIKE:
        stepFrames(obj, 2);
        if (obj->frame >= n - 2) enterSub(obj, CAVE_WALK, 0);
        break;
    case CAVE_DYING:
        objectAnimate(obj, -1);
        // Held through the death animation and cleared in CAVE_REMOVE, before the object is
        // killed.
        obj->flags |= OBJ_KEEP_ALIVE;
        if (obj->frame == 13) objectSpawnFromTable(obj, kCaveCritterRow);
        if (obj->frame == n - 1) obj->subState() = CAVE_REMOVE;
        break;
    case CAVE_FALLING:
        if (fallStep(obj, gs)) {
            obj->velocity()[2] = 0;
            obj->acceleration()[2] = 0;
            enterSub(obj, CAVE_WALK, 0);
        }
        break;
    case CAVE_REMOVE:
        obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
        objectKillEx(obj, 6, 3);
        return;
    default: break;
    }
    caveSounds(obj);
    // Pushes recorded by cavevuzCollide count for one processed frame; left set, kCavePushed would
    // force a turn on later walking frames too.
    c.contactFlags &= ~uint32_t(0x7);
}

void cavevuzCollide(Object* obj, GameState* gs) {
    CavevuzData& c = cave(obj);
    const CollisionRecord* r = obj->collision;
    if (r == nullptr) return;
    const int32_t sub = obj->subState();
    // While busy the enemy neither loses another hit point nor hurts the hero, so contacts during
    // the hurt animation do not count twice.
    const bool busy = sub == CAVE_HURT || sub == CAVE_DYING || sub == CAVE_REMOVE;
    if (!busy && heroAttack(r, gs) && contactOwnPart(r) == 0) {
        enterSub(obj, CAVE_HURT, 2);
        c.hitPoints -= 1;
        // From 2 points the first hit leaves 1 and stays hurt; the second leaves 0 and replaces
        // hurt with dying.
        if (c.hitPoints < 1) enterSub(obj, CAVE_DYING, 4);
        return;
    }
    if (r->otherKind == kContactHit && r->other != nullptr && r->other == gs->player) {
        if (!busy) playerHurtByObject(obj, gs);
        return;
    }
    if (sub == CAVE_DYING || sub == CAVE_REMOVE || contactOwnPart(r) != 0 || (r->sideBits & 0x4)) return;
    if (r->push.x != 0 || r->push.y != 0) c.contactFlags |= kCavePushed;
    const SVector push{r->push.x, r->push.y, 0};
    obj->pos.x = int16_t(obj->pos.x + push.x);
    obj->pos.y = int16_t(obj->pos.y + push.y);
    moveCollisionFaces(obj, push, gs);
}

void cavetlInit(Object* obj, GameState*) {
    obj->state() = CRITTER_AIRBORNE;
    int32_t* v = obj->velocity();
    // The minus sign throws the critter backward from its heading: at heading 1024 the velocity is
    // (-40, 0, 20). With -2 a frame the rise of 20 is used up after ten frames.
    v[0] = -40 * rcos(obj->rot.z - 1024) / 4096;
    v[1] = -40 * rsin(obj->rot.z - 1024) / 4096;
    v[2] = 20;
    obj->acceleration()[2] = -2;
    int32_t* limit = obj->velocityLimit();
    limit[0] = 40, limit[1] = 40, limit[2] = 30;
}

void cavetlProcess(Object* obj, GameState* gs) {
    const int32_t n = animFramesOf(obj, obj->anim);
    switch (obj->state()) {
    case CRITTER_AIRBORNE:
        if (obj->anim != 0) setAnimation(obj, 0, 0);
        obj->rot.z = int16_t((obj->rot.z + 600) & 4095);
        if (fallStep(obj, gs)) {
            obj->state() = CRITTER_SCUTTLE;
            obj->frame = 0;
        }
        break;
    case CRITTER_SCUTTLE: {
        const int16_t ax = int16_t(obj->pos.x + rcos(obj->rot.z - 1024) * 20 / 4096);
        const int16_t ay = int16_t(obj->pos.y + rsin(obj->rot.z - 1024) * 20 / 4096);
        SVector hit{};
        // Three cases: ground within 30 above or below a point 20 ahead is stepped onto; ground
        // just under the critter makes it stay put and keep turning; no ground at all starts a
        // fall.
        if (const Addr32 ahead = groundAt(gs, ax, ay, obj->pos.z, 30, 30, &hit, obj)) {
            obj->pos = hit;
            if (testFlags69(ahead) != 0) obj->state() = CRITTER_DYING;
        } else if (const Addr32 here = groundAt(gs, obj->pos.x, obj->pos.y, obj->pos.z, 128, 128, nullptr, obj)) {
            if (testFlags69(here) != 0) obj->state() = CRITTER_DYING;
        } else {
            obj->state() = CRITTER_AIRBORNE;
            startFall(obj);
        }
        if (obj->state() == CRITTER_DYING) {
            setAnimation(obj, 2, 0);
            break;
        }
        if (obj->frame == 0) prehstSound(obj, kCritterSound);
        turnTo(obj, heroBearing(obj, gs), 256);
        objectAnimate(obj, -1);
        // The state is tested again because the ground check may have just made the critter
        // airborne. The reach of 22500 is 150 squared.
        if (obj->state() == CRITTER_SCUTTLE && heroDistance2(obj, gs) < kCritterBiteReach2) {
            obj->state() = CRITTER_BITE;
            setAnimation(obj, 1, 0);
            prehstSound(obj, kCritterBiteSound);
        }
        break;
    }
    case CRITTER_BITE:
        objectAnimate(obj, -1);
        if (obj->frame == n - 1) {
            obj->state() = CRITTER_SCUTTLE;
            setAnimation(obj, 0, 0);
        }
        break;
    case CRITTER_DYING:
        if (obj->anim != 2) setAnimation(obj, 2, 0);
        objectAnimate(obj, -1);
        if (obj->frame == 10) prehstSound(obj, kCritterSound, -100);
        // Asks for the length of animation 2 directly, since n was read before setAnimation could
        // change the animation.
        if (obj->frame == animFramesOf(obj, 2) - 1) obj->state() = CRITTER_REMOVE;
        break;
    case CRITTER_REMOVE: objectKillEx(obj, 6, 3); break;
    default: break;
    }
}

void cavetlCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    if (heroAttack(c, gs)) {
        if (obj->state() != CRITTER_DYING) {
            obj->state() = CRITTER_DYING;
            setAnimation(obj, 2, 0);
        }
        return;
    }
    if (c->otherKind == kContactHit && c->other != nullptr && c->other == gs->player) {
        if (contactClass(c) < 7 && obj->state() == CRITTER_BITE) playerHurtByObject(obj, gs);
        return;
    }
    if (obj->state() == CRITTER_SCUTTLE && c->other != nullptr && c->other != gs->player) {
        const SVector push{c->push.x, c->push.y, 0};
        obj->pos.x = int16_t(obj->pos.x + push.x);
        obj->pos.y = int16_t(obj->pos.y + push.y);
        moveCollisionFaces(obj, push, gs);
    }
}

const ObjectScript kCaveRows[] = {
    {"cavevuz_", "prehst__", cavevuzInit, cavevuzProcess, cavevuzCollide},
    {"cavetl__", "prehst__", cavetlInit, cavetlProcess, cavetlCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
