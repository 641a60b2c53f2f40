/*
 * Works out velocities and targets from contacts, distances and the hero's movement. The
 * behaviours keep their state in the object's script area, and two of them use the hero's step
 * between two noted positions, so the process has to note these at the right point of each frame.
 * The vector and particle routines keep no state of their own and work on what the caller passes.
 */
#include "game/scripts/unreg/rebound.h"

#include "game/core/gamestate.h"
#include "game/objects/services.h"
#include "game/player/playerdamage.h"
#include "game/render/matrixrecord.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

int32_t lengthOf(const int32_t v[3]) {
    return distanceEstimate(v[0], v[1], v[2]);
}

// Taken in 64 bits because the square of a 16-bit coordinate difference can leave the int32_t
// range: 50000 apart on one axis already gives 2500000000.
int64_t squaredDistance(const SVector& a, const SVector& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y, dz = int64_t(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

int16_t wanderRadius(const Object* obj) {
    return obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params, 2)) : kWanderRadiusDefault;
}

// A random offset of -r..r-1; a radius of 0 or less gives none.
int32_t randomOffset(int32_t r) {
    // The test also keeps the modulus from being 0. With r = 2000, rand() % 4000 gives 0 to 3999,
    // so the offset runs from -2000 to 1999.
    return r > 0 ? crt::rand() % (2 * r) - r : 0;
}

void moveToward(Object* obj, const SVector& target, int16_t speed) {
    TurnSpeed s{speed, 0, 0};
    objectPlayKeyframes(obj, &s, kWanderTurn, kWanderMinNormalZ, kWanderStepHeight, &target,
                        PLAY_OPT_STAY_ON_GROUND);
}

} // namespace

// k is complete before out is written, and each output then needs just its own input, so out may
// be the same array as v. For n = (0, 0, 4096) and v = (100, 0, -200), k is -200 and out is (100,
// 0, 200).
void reflectVector(int32_t out[3], const int32_t v[3], const SVector& n) {
    const int32_t nn[3] = {n.x, n.y, n.z};
    const int32_t k = int32_t((int64_t(v[0]) * nn[0] + int64_t(v[1]) * nn[1] + int64_t(v[2]) * nn[2]) >> 12);
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] - 2 * int32_t((int64_t(nn[i]) * k) >> 12);
}

void reflectOffArenaCentre(Object* obj) {
    const int32_t dx = kArenaCentreX - obj->pos.x, dy = kArenaCentreY - obj->pos.y;
    const int32_t n = octagonalLength(dx, dy, 0);
    // On the centre there is no direction and the divisions below would be by zero, so the
    // velocity stays as it is.
    if (n == 0) return;
    const int32_t ux = int32_t(int64_t(dx) * 16384 / n), uy = int32_t(int64_t(dy) * 16384 / n);
    int32_t* v = obj->velocity();
    // Uses both old components, so it must come before either is overwritten. The shift drops the
    // velocity's fraction and rounds down: 4095 counts as 0, -1 as -1.
    const int32_t k = int32_t((int64_t(ux) * (v[0] >> 12) + int64_t(uy) * (v[1] >> 12)) >> 12);
    v[0] = fx::subWrap(v[0], fx::mulWrap(2 * ux, k));
    v[1] = fx::subWrap(v[1], fx::mulWrap(2 * uy, k));
}

void fxInitFromPolygonAbsolute(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object*,
                               const ModelPolygon* polygon, Addr32 vertices, const SVector*,
                               const SVector* velocity, const SVector* spin, FxSystem*, int16_t) {
    p->position = {int16_t(emitter->matrix.t[0]), int16_t(emitter->matrix.t[1]), int16_t(emitter->matrix.t[2])};
    fxCopyPolygonVertices(p, vertices, polygon);
    fxAttachToSegment(p, polygon, nullptr);
    p->update = update != nullptr ? update : fxUpdateBallistic;
    p->owner = emitter;
    p->velocity = velocity != nullptr ? *velocity : SVector{0, 0, 0};
    p->acceleration = spin != nullptr ? *spin : SVector{0, 0, 0};
    p->life = kPolygonParticleLife;
}

void reboundInit(Object* obj, GameState*) {
    obj->acceleration()[2] = kReboundGravity;
    for (int i = 0; i < 3; ++i)
        obj->velocityLimit()[i] = kReboundLimit;
}

void reboundProcess(Object* obj, GameState* gs) {
    springStep(obj, gs);
}

// Replaces the velocity instead of adjusting it, so the incoming direction is lost and the
// push-out gives the new one. A touch with push (3, 0, -2) leaves (30, 0, -20); kinds other than
// touch and terrain change nothing.
void reboundCollide(Object* obj, GameState*) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    int32_t* v = obj->velocity();
    const int32_t push[3] = {c->push.x, c->push.y, c->push.z};
    const int32_t s = lengthOf(v), p = lengthOf(push);
    if (c->otherKind == unreg::kTouch) {
        for (int i = 0; i < 3; ++i)
            v[i] = push[i] * kReboundHitFactor;
    } else if (c->otherKind == unreg::kTerrain && p != 0) {
        // Scales the push to about the old speed: s = 19, p = 4 and push (0, 0, 4) give 4 * 20 / 4
        // = 20. Because of the + 1, a body at rest can still be moved off.
        for (int i = 0; i < 3; ++i)
            v[i] = int32_t(int64_t(push[i]) * (s + 1) / p);
    }
}

void wandererInit(Object* obj, GameState*) {
    WandererData& d = scriptData<WandererData>(obj);
    d.mode = WANDER_ROAM;
    // Zero makes the first roaming frame count to -1 and draw a goal at once, so none is set here.
    d.retarget = 0;
}

void wandererProcess(Object* obj, GameState* gs) {
    WandererData& d = scriptData<WandererData>(obj);
    const Object* hero = gs->player;
    if (hero == nullptr || obj->placement == nullptr) return;
    const int64_t d2 = squaredDistance(obj->pos, hero->pos);
    if (d.mode == WANDER_ROAM) {
        d.retarget -= 1;
        if (d.retarget < 0) {
            // A draw of 60 to 119 keeps the goal for 61 to 120 roaming frames, since a new one
            // comes only when the count drops below 0.
            d.retarget = 60 + crt::rand() % 60;
            const int32_t r = wanderRadius(obj);
            // The draws for x and y come in that order.
            const int32_t ox = randomOffset(r);
            const int32_t oy = randomOffset(r);
            d.goal[0] = fx::trunc16(obj->placement->x() + ox);
            d.goal[1] = fx::trunc16(obj->placement->y() + oy);
            d.goal[2] = 0;
        }
        moveToward(obj, SVector{d.goal[0], d.goal[1], d.goal[2]}, kWanderRoamSpeed);
        // Noticing needs less than 1024 units and losing more than 2048, so between the two the
        // current mode holds.
        if (d2 < kWanderNotice * kWanderNotice) d.mode = WANDER_NOTICED;
    } else if (d.mode == WANDER_NOTICED) {
        d.mode = WANDER_CHASE;
    } else if (d.mode == WANDER_CHASE) {
        const int32_t m[3] = {hero->pos.x - d.heroBefore[0], hero->pos.y - d.heroBefore[1],
                              hero->pos.z - d.heroBefore[2]};
        const int32_t D = distanceEstimate(hero->pos.x - obj->pos.x, hero->pos.y - obj->pos.y,
                                           hero->pos.z - obj->pos.z);
        const int32_t L = lengthOf(m);
        SVector chase = hero->pos;
        // A hero who has not moved gives no direction and no divisor; the chase then heads for his
        // own position.
        if (L != 0) {
            // The lead is twice the distance along his last step: a hero 600 away who moved 30
            // along x (L = 30) is awaited 30 * 2 * 600 / 30 = 1200 units ahead.
            chase.x = fx::trunc16(int32_t(hero->pos.x + int64_t(m[0]) * 2 * D / L));
            chase.y = fx::trunc16(int32_t(hero->pos.y + int64_t(m[1]) * 2 * D / L));
            chase.z = fx::trunc16(int32_t(hero->pos.z + int64_t(m[2]) * 2 * D / L));
        }
        moveToward(obj, chase, kWanderChaseSpeed);
        if (d2 > kWanderLose * kWanderLose) d.mode = WANDER_ROAM;
    }
    // Comes last, because the chase above needs the position of the frame before.
    unreg::notePosition(d.heroBefore, hero->pos);
}

void deflectorProcess(Object* obj, GameState* gs) {
    DeflectorData& d = scriptData<DeflectorData>(obj);
    if (gs->player == nullptr) return;
    unreg::notePosition(d.heroBefore, gs->player->refPos);
    unreg::notePosition(d.heroNow, gs->player->pos);
}

void deflectorCollide(Object* obj, GameState* gs) {
    if (!unreg::otherIsHero(obj, gs) || objectModel(obj) == nullptr) return;
    const DeflectorData& d = scriptData<DeflectorData>(obj);
    int32_t v[3], r[3];
    // One and a half times his last noted step: (20, 0, -30) becomes (30, 0, -45), which a normal
    // of (0, 0, 4096) turns into (30, 0, 45).
    for (int i = 0; i < 3; ++i)
        v[i] = (d.heroNow[i] - d.heroBefore[i]) * 3 / 2;
    reflectVector(r, v, obj->collision->normal);
    const int16_t words[5] = {0, 0, fx::trunc16(r[0]), fx::trunc16(r[1]), fx::trunc16(r[2])};
    playerLaunch(obj, words);
}

const ObjectScript kReboundRows[] = {
    {"rebound_", nullptr, reboundInit, reboundProcess, reboundCollide},
    {"wanderer", nullptr, wandererInit, wandererProcess, nullptr},
    {"deflectr", nullptr, nullptr, deflectorProcess, deflectorCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
