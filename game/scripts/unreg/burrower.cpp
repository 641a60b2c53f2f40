/*
 * Runs the burrower in two layers: state picks walking, turning or dying, while subState carries
 * the bob and the hidden phase. Process calls the state's function first and hide after it, so a
 * hidden burrower still walks and turns. Walk starts the dive; hide ends it and restores the
 * walking speed. Collide starts the death, which die plays out until it kills the object.
 */
#include "game/scripts/unreg/burrower.h"

#include <cstdlib>

#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"

namespace {

void animate(Object* obj, uint8_t anim, int16_t frame) {
    obj->anim = anim;
    obj->frame = frame;
}


// While hidden, animation is left to hide, or it would advance twice a frame. From base the bob
// climbs 22 steps of 3 to +66, then sinks 44 steps to -66, the first value below -64, where the
// dive starts.
void walk(Object* obj, BurrowerData& d) {
    const bool hidden = d.subState == BURROW_HIDDEN;
    if (!hidden) objectAnimate(obj, -1);
    const int64_t dx = obj->pos.x - obj->placement->x(), dy = obj->pos.y - obj->placement->y();
    if (dx * dx + dy * dy <= d.radiusSquared) {
        obj->pos.x = fx::trunc16(obj->pos.x + unreg::cosMul(obj->rot.z - 1024, d.speed));
        obj->pos.y = fx::trunc16(obj->pos.y + unreg::sinMul(obj->rot.z - 1024, d.speed));
    } else {
        d.state = BURROW_TURN;
    }
    if (d.subState == BURROW_RISE) {
        obj->pos.z = fx::trunc16(obj->pos.z + kBurrowBobStep);
        if (obj->pos.z > d.base + kBurrowBob) d.subState = BURROW_SINK;
    } else if (d.subState == BURROW_SINK) {
        obj->pos.z = fx::trunc16(obj->pos.z - kBurrowBobStep);
        if (obj->pos.z < d.base - kBurrowBob) {
            d.subState = BURROW_HIDDEN;
            animate(obj, BURROW_ANIM_DIVE, 0);
            d.counter = 0;
            d.speed = kBurrowHiddenSpeed;
        }
    }
}

// Angles run 4096 to a turn, so home - 2048 is the way back, and the masks let a negative target
// match. The double step makes up for the stride that crossed the radius: at speed 16 a straight
// walk out to 1616 resumes at 1584, inside the default 1600.
void turnBack(Object* obj, BurrowerData& d) {
    const bool hidden = d.subState == BURROW_HIDDEN;
    if (!hidden) objectAnimate(obj, -1);
    const int32_t back = d.home - 2048;
    if ((obj->rot.z & 4095) == (back & 4095)) {
        obj->pos.x = fx::trunc16(obj->pos.x + unreg::cosMul(obj->rot.z - 1024, 2 * d.speed));
        obj->pos.y = fx::trunc16(obj->pos.y + unreg::sinMul(obj->rot.z - 1024, 2 * d.speed));
        d.state = BURROW_WALK;
        d.home = obj->rot.z;
    } else {
        turnToward(&obj->rot.z, back, hidden ? 256 : 64);
    }
}

void die(Object* obj, BurrowerData& d) {
    if (obj->frame < kBurrowBreakFrame) {
        objectAnimate(obj, -1);
    } else {
        d.counter += 1;
        if (d.counter >= kBurrowBreakWait) {
            fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
            objectKillUnlessDead(obj);
            return;
        }
    }
    // The drop covers deathZ - 160 in growing steps of 16, 32, 48 and so on: from 400, five steps
    // add up to 240 and leave z at 160. Other heights can overshoot, and a death at 160 or lower
    // does not fall.
    if (obj->frame > kBurrowFallFrame && d.fallen < d.deathZ - kBurrowFallLeft) {
        d.vz += d.gravity;
        obj->pos.z = fx::trunc16(obj->pos.z + d.vz);
        d.fallen += std::abs(d.vz);
    }
}

void hide(Object* obj, BurrowerData& d) {
    switch (obj->anim) {
    case BURROW_ANIM_DIVE:
        objectAnimate(obj, -1);
        if (obj->frame >= kBurrowTransitionFrame) animate(obj, BURROW_ANIM_UNDER, 0);
        break;
    case BURROW_ANIM_UNDER:
        objectAnimate(obj, -1);
        d.counter += 1;
        // Tested for equality after the increment, so a parameter block must give a hide time of
        // at least 1 for the surfacing to start.
        if (d.counter == d.hideTime) animate(obj, BURROW_ANIM_SURFACE, 0);
        break;
    case BURROW_ANIM_SURFACE:
        objectAnimate(obj, -1);
        if (obj->frame >= kBurrowTransitionFrame) {
            d.state = BURROW_WALK;
            animate(obj, BURROW_ANIM_WALK, 0);
            d.speed = kBurrowSpeed;
            d.subState = BURROW_RISE;
        }
        break;
    // The death animation lands here: a hit while hidden leaves the sub-state hidden, and hide
    // must not disturb die's frames.
    default: break;
    }
}

} // namespace

void burrowerInit(Object* obj, GameState*) {
    BurrowerData& d = scriptData<BurrowerData>(obj);
    animate(obj, BURROW_ANIM_WALK, 0);
    d.speed = kBurrowSpeed;
    d.home = obj->rot.z;
    d.base = obj->pos.z;
    d.gravity = kBurrowGravity;
    const bool block = obj->params != 0;
    d.radiusSquared = block ? unreg::word(obj->params, 0) : kBurrowRadiusSquared;
    d.hideTime = block ? unreg::word(obj->params, 1) : kBurrowHideFrames;
}

void burrowerCollide(Object* obj, GameState*) {
    const CollisionRecord* c = obj->collision;
    BurrowerData& d = scriptData<BurrowerData>(obj);
    if (c == nullptr || c->otherKind != unreg::kTouch || d.state == 2) return;
    // Equal classes do nothing; it takes a strictly higher one to kill.
    if (contactClass(c) <= contactOwnClass(c)) return;
    d.state = BURROW_DYING;
    animate(obj, BURROW_ANIM_DEATH, 0);
    d.deathZ = obj->pos.z;
}

void burrowerProcess(Object* obj, GameState*) {
    if (obj->placement == nullptr) return;
    BurrowerData& d = scriptData<BurrowerData>(obj);
    if (d.state == BURROW_WALK) walk(obj, d);
    else if (d.state == BURROW_TURN) turnBack(obj, d);
    else if (d.state == BURROW_DYING) die(obj, d);
    if (obj->flags & OBJ_KILLED) return;
    if (d.subState == BURROW_HIDDEN) hide(obj, d);
}

const ObjectScript kBurrowerRows[] = {
    {"burrower", nullptr, burrowerInit, burrowerProcess, burrowerCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
