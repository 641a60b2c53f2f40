/*
 * Gives object scripts their movement step and the pieces it is built from: headings, distances,
 * turning, ground probing, push-out and path following. The full step, objectPlayKeyframes, saves
 * the old position, moves the object by track, home, target or heading, lets contacts push it out,
 * probes the ground and puts it back when blocked. The ground result is stored in the object and
 * reused until its probed flag is cleared, so a caller that moves an object has to mind that flag.
 * Positions are 16-bit and a full turn is 4096, so sums are widened first, then wrapped or
 * clamped.
 */
#include "game/objects/services.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"
#include "platform/sys/crt.h"

namespace {

// Differences of 16-bit values reach 65535, whose square does not fit in 32 signed bits.
int64_t distSqXY(const SVector& a, const SVector& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The heading that makes an object's forward axis (0, -1) point from pos to target.
int32_t headingToward(const Object* obj, const SVector& target) {
    // ratan2 gets the vector from target to object. With no placement, a target along +x gives
    // 2048, and adding 3072 wraps to 1024, the heading at which blendKeyframe moves along +x.
    return objectYawFor(obj, ratan2(int32_t(obj->pos.y) - target.y, int32_t(obj->pos.x) - target.x) + 3072);
}

SVector placementPoint(Addr32 placement) {
    const Placement* p = ptr32<Placement>(placement);
    return SVector{p->x(), p->y(), p->z()};
}

} // namespace

int32_t objectHeading(const Object* obj) {
    return obj->rot.z + (obj->placement != nullptr ? obj->placement->yaw() : 0);
}

// The inverse of objectHeading: world yaw 512 under a placement yaw of 1024 gives 3584.
int32_t objectYawFor(const Object* obj, int32_t worldYaw) {
    return fx::angleWrap(worldYaw - (obj->placement != nullptr ? obj->placement->yaw() : 0));
}

void turnToward(int16_t* angle, int32_t target, int32_t step) {
    // The turn goes the shorter way round: from 4000 to 100 the difference is 196, so a step of 64
    // gives 4064. Once less than a step remains, the angle lands exactly on the target.
    const int32_t diff = angleDiff(*angle, target);
    if (diff == 0 || std::abs(diff) < step) {
        *angle = int16_t(fx::angleWrap(target));
        return;
    }
    *angle = int16_t(fx::angleWrap(*angle + (diff > 0 ? step : -step)));
}

int32_t angleDiff(int32_t a, int32_t b) {
    int32_t d = fx::angleWrap(b - a);
    // The result lies in -2047 to 2048, so half a turn counts as positive and 3072 becomes -1024.
    if (d > 2048) d -= 4096;
    return d;
}

uint32_t isqrt(uint32_t x) {
    return sqrtFixedBits(x, 0);
}

// An odd f loses its last bit, so 5 gives the same result as 4.
uint32_t sqrtFixedFrac(uint32_t x, int32_t f) {
    // 16 + f / 2 steps of two bits: the input gains f / 2 whole pairs of fraction bits.
    return sqrtFixedBits(x, f / 2 * 2);
}

int32_t objectDistance(const Object* a, const Object* b) {
    const int64_t dx = int64_t(a->pos.x) - b->pos.x, dy = int64_t(a->pos.y) - b->pos.y,
                  dz = int64_t(a->pos.z) - b->pos.z;
    return distanceFromSquare(uint64_t(dx * dx + dy * dy + dz * dz));
}

int32_t distanceFromSquare(uint64_t d2) {
    // Small squares are floored: 99 gives 9. Larger ones keep four fraction bits and round to
    // nearest, so 999999 gives 1000.
    if (d2 < 524289) return int32_t(isqrt64(d2 * 4096) >> 6);
    return int32_t((isqrt64(d2 * 256) + 8) >> 4);
}

// The packed words hold x in the low half and y in the high half, and the casts restore their
// signs. The limit is 3r², not r²: with r = 100 a distance of 173 is inside and 174 is outside.
int32_t withinRange(uint32_t xyA, int16_t zA, uint32_t xyB, int16_t zB, int32_t r) {
    const int64_t dx = int64_t(int16_t(xyA)) - int16_t(xyB);
    const int64_t dy = int64_t(int16_t(xyA >> 16)) - int16_t(xyB >> 16);
    const int64_t dz = int64_t(zA) - zB;
    return dx * dx + dy * dy + dz * dz < 3 * int64_t(r) * r;
}

void blendKeyframe(Object* obj, int32_t d) {
    // Because both products are floored, a step of d followed by one of -d can end a unit away
    // from the start.
    const int32_t h = objectHeading(obj);
    // (0, -d) turned by h about z, each product shifted down (flooring) as the geometry engine does.
    obj->pos.x = fx::trunc16(obj->pos.x + int32_t((int64_t(d) * rsin(h)) >> 12));
    obj->pos.y = fx::trunc16(obj->pos.y + int32_t((-int64_t(d) * rcos(h)) >> 12));
}

void objectRotation(const Object* obj, int16_t r[3][3]) {
    const Placement* place = obj->placement;
    // The flag alone is not enough: without a placement that has a key set, the object's own
    // angles are used.
    if ((obj->flags & OBJ_KEY_MATRIX) && place != nullptr && place->keySet() != 0) {
        const KeySet* keys = ptr32<const KeySet>(place->keySet());
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = keys->matrix(i, j);
    } else {
        const int16_t a[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
        rotMatrix(a, r);
    }
    // The placement's turn is combined with either source. r is both an input and the destination
    // here, so matrixMultiply must allow that.
    if (place != nullptr) {
        int16_t p[3][3];
        const int16_t a[3] = {place->rotX(), place->rotY(), place->yaw()};
        rotMatrix(a, p);
        matrixMultiply(r, p, r);
    }
}

void blendKeyframeAlt(Object* obj, int32_t d) {
    int16_t r[3][3];
    const int16_t a[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    rotMatrix(a, r);
    // The step runs along local -y, the negated second column of the matrix. Unlike blendKeyframe
    // it leaves out the placement's yaw.
    obj->pos.x = fx::trunc16(obj->pos.x + int32_t((int64_t(r[0][1]) * -d) >> 12));
    obj->pos.y = fx::trunc16(obj->pos.y + int32_t((int64_t(r[1][1]) * -d) >> 12));
    obj->pos.z = fx::trunc16(obj->pos.z + int32_t((int64_t(r[2][1]) * -d) >> 12));
}

// Takes a point from the object's frame to the world. The three products are summed before the
// shift, so rounding happens once, and results outside 16 bits are clamped instead of wrapping.
void aimSegments(const Object* obj, int32_t x, int32_t y, int32_t z, SVector* out) {
    int16_t r[3][3];
    objectRotation(obj, r);
    const int16_t pos[3] = {obj->pos.x, obj->pos.y, obj->pos.z};
    int16_t* o[3] = {&out->x, &out->y, &out->z};
    for (int i = 0; i < 3; ++i)
        *o[i] =
            clamp16(pos[i] + ((int64_t(r[i][0]) * x + int64_t(r[i][1]) * y + int64_t(r[i][2]) * z) >> 12));
}

// Takes a world point into the object's frame, the reverse of aimSegments apart from rounding, as
// long as the matrix is a pure turn.
void objectLookAt(const Object* obj, const SVector& point, SVector* out) {
    int16_t r[3][3];
    objectRotation(obj, r);
    const int64_t d[3] = {int64_t(point.x) - obj->pos.x, int64_t(point.y) - obj->pos.y,
                          int64_t(point.z) - obj->pos.z};
    int16_t* o[3] = {&out->x, &out->y, &out->z};
    for (int i = 0; i < 3; ++i) // the transpose undoes a rotation
        *o[i] = clamp16((int64_t(r[0][i]) * d[0] + int64_t(r[1][i]) * d[1] + int64_t(r[2][i]) * d[2]) >> 12);
}

void objectReplaceModel(Object* obj, Addr32 model) {
    // The entry replaced below belongs to the type's model table, so other objects of the type
    // with the same model index change too.
    if (model == 0 || obj->def == nullptr || obj->def->modelTable() == 0 || obj->model < 0 ||
        uint32_t(obj->model) >= obj->def->modelCount())
        return;
    wr32(ptr32<uint8_t>(obj->def->modelTable() + 4 * uint32_t(obj->model), 4), model);
}

void springStep(Object* obj, GameState*) {
    int32_t* v = obj->velocity();
    const int32_t* a = obj->acceleration();
    const int32_t* limit = obj->velocityLimit();
    int16_t* pos[3] = {&obj->pos.x, &obj->pos.y, &obj->pos.z};
    for (int k = 0; k < 3; ++k) {
        // The speed is updated first and counts in the same step: from rest with an acceleration
        // of -10 the object moves 10 down, then 20. std::clamp needs ordered bounds, so the sign
        // of a limit is dropped; a limit of 0 stops the axis.
        v[k] = std::clamp(fx::addWrap(v[k], a[k]), -std::abs(limit[k]), std::abs(limit[k]));
        *pos[k] = fx::trunc16(*pos[k] + fx::trunc16(v[k]));
    }
}

// The limit is a squared distance. From 0 toward x = 100 with limit 900 the step is tried at 100,
// 50 and 25, stops at 25 and returns 0; 1 means that the target itself was within reach.
int32_t moveHalfwayToward(SVector* current, const SVector& target, int32_t limit) {
    const SVector start = *current;
    auto within = [&](const SVector& p) {
        const int64_t dx = int64_t(p.x) - start.x, dy = int64_t(p.y) - start.y, dz = int64_t(p.z) - start.z;
        return dx * dx + dy * dy + dz * dz <= limit;
    };
    *current = target;
    if (within(target)) return 1;
    // Halve the step back toward the start (truncating toward it, so that the step always shrinks to
    // nothing) until it is short enough.
    while (!within(*current) && !(current->x == start.x && current->y == start.y && current->z == start.z))
        *current = SVector{clamp16(start.x + (int64_t(current->x) - start.x) / 2),
                           clamp16(start.y + (int64_t(current->y) - start.y) / 2),
                           clamp16(start.z + (int64_t(current->z) - start.z) / 2)};
    return 0;
}

// Moves in shrinking steps as the gap closes. With step 64 a gap of 300 moves 32, 200 moves 16,
// 100 moves 8, 20 moves 4 and 10 moves 1.
void objectEaseZ(int32_t step, int32_t targetZ, Object* obj) {
    const int32_t gap = targetZ - obj->pos.z;
    const int32_t size = std::abs(gap);
    if (size == 0) return;
    int32_t move;
    if (size > 4 * step)
        move = step / 2;
    else if (size > 2 * step)
        move = step / 4;
    else if (size > step)
        move = step / 8;
    else if (size > step / 4)
        move = step / 16;
    else
        move = 1;
    // Small steps divide down to 0, which would stall short of the target; the cap on the next
    // line keeps the move from passing it.
    if (move == 0) move = 1;
    move = std::min(move, size);
    obj->pos.z = fx::trunc16(obj->pos.z + (gap > 0 ? move : -move));
}

int32_t objectTurnToPoint(Object* obj, int32_t step, TurnSpeed* speed, const SVector& target,
                          int32_t options) {
    // Without a speed record the object neither turns nor moves.
    if (speed == nullptr) return TURN_MOVING;
    const int32_t wanted = headingToward(obj, target);
    turnToward(&obj->rot.z, wanted, step);
    // Judged after this call's turn, and within half a step to either side.
    const bool facing = std::abs(angleDiff(obj->rot.z, wanted)) <= step / 2;
    int32_t result = facing ? TURN_MOVING | TURN_FACING : TURN_MOVING;
    const bool faceFirst = options & TURN_OPT_FACE_FIRST;
    // The speed doubles on each call that faces the target: from 10 with a maximum of 60 it goes
    // 20, 40, 60.
    if (faceFirst && facing && (options & TURN_OPT_ACCELERATE))
        speed->speed = int16_t(std::min<int32_t>(speed->speed * 2, speed->maximum));
    const int64_t before = distSqXY(obj->pos, target);
    // When one move would cover the rest, x and y snap to the target so that the object cannot
    // step past it. The height is left to the caller.
    if (int64_t(speed->speed) * speed->speed >= before) {
        obj->rot.z = int16_t(wanted);
        obj->pos.x = target.x;
        obj->pos.y = target.y;
        return result | TURN_ARRIVED;
    }
    blendKeyframe(obj, speed->speed);
    // The move brought the object no closer while it was still turning, so it backs up by half the
    // speed and turns once more. Without this, a fast object with a small turn step could keep
    // circling its target.
    if (faceFirst && !facing && distSqXY(obj->pos, target) >= before) {
        blendKeyframe(obj, -(speed->speed / 2));
        turnToward(&obj->rot.z, wanted, step);
        result += TURN_OVERSHOOT;
        if (options & TURN_OPT_ACCELERATE)
            speed->speed = int16_t(std::max<int32_t>(speed->speed / 2, speed->minimum));
    }
    return result;
}

int32_t objectTurnToHome(Object* obj, int32_t step, TurnSpeed* speed) {
    if (obj->placement == nullptr) return 0;
    const SVector home{obj->placement->x(), obj->placement->y(), obj->placement->z()};
    return objectTurnToPoint(obj, step, speed, home, TURN_OPT_FACE_FIRST);
}

void objectProbeGround(Object* obj, int32_t up, int32_t down) {
    // One probe serves until the flag is cleared, and later calls leave the stored ground as it
    // is. OBJ_PROBE_ALWAYS keeps the flag from being set here.
    if (obj->flags & OBJ_GROUND_PROBED) return;
    if (!(obj->flags & OBJ_PROBE_ALWAYS)) obj->flags |= OBJ_GROUND_PROBED;
    // The probe runs upward, from the low end to the high end; the low end doubles as the height
    // reported when nothing is hit.
    SVector from{obj->pos.x, obj->pos.y, clamp16(int32_t(obj->pos.z) - down)};
    SVector to{obj->pos.x, obj->pos.y, clamp16(int32_t(obj->pos.z) + up)};
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = PROBE_TERRAIN | PROBE_QUERY_BUCKETS | PROBE_SOLID_BUCKETS | PROBE_BY_TABLE;
    probe.owner = obj;
    obj->flags |= OBJ_PROBING; // the probe passes over the object itself
    collisionProbe(&probe, gGameState);
    obj->flags &= ~OBJ_PROBING;
    obj->flags &= ~OBJ_ON_SHADE_POLY;
    // Only a terrain contact fills this in again, so 0 afterwards means that the object is not
    // over a terrain polygon.
    obj->groundPoly = 0;
    switch (probe.state) {
    case CONTACT_TERRAIN:
        obj->groundPoly = probe.hitPrim;
        obj->groundNormal = probe.normal;
        obj->groundZ = probe.contact.z;
        if (rd16(ptr32<uint8_t>(probe.hitPrim, world::kPolygonBytes) + world::kPolyFlags) & TPOLY_SHADE)
            obj->flags |= OBJ_ON_SHADE_POLY;
        break;
    case CONTACT_FACE:
        // A face counts as level ground, with a normal of length 4096 straight up, whatever its
        // real slope.
        obj->groundNormal = SVector{0, 0, 4096};
        obj->groundZ = probe.contact.z;
        break;
    case CONTACT_NONE:
        // The low end of the probe stands in for the ground, which objectPlayKeyframes recognises
        // by a drop equal to its probe depth. The normal keeps its earlier value.
        obj->groundZ = from.z;
        break;
    default:
        obj->groundNormal = probe.normal;
        obj->groundZ = probe.contact.z;
        break;
    }
}

int32_t objectDropToGround(Object* obj, GameState* gameState, int32_t n) {
    objectProbeGround(obj, 256, 1280);
    // An object at or under its ground is not lifted, and 0 is returned.
    if (obj->pos.z <= obj->groundZ) return 0;
    const int32_t fall = gameState->fallSpeed;
    obj->pos.z = int16_t(std::max<int32_t>(obj->pos.z + n * fall, obj->groundZ));
    // The result is the gap left plus 1 + 2 + ... + (n - 1) times the fall speed. With n = 4 and a
    // speed of -10 the object drops by up to 40 and the gap is returned less 60, so it can be
    // negative.
    int32_t expected = obj->pos.z - obj->groundZ;
    for (int32_t i = 1; i < n; ++i)
        expected += i * fall;
    return expected;
}

void objectSetGroundHeight(Object* obj) {
    obj->groundZ = obj->pos.z;
}

void objectPushOut(Object* obj, GameState*) {
    const CollisionRecord* rec = obj->collision;
    if (rec == nullptr || rec->otherKind == CONTACT_NONE || rec->other == obj) return;
    const SVector push = rec->push;
    // Words 0 to 2 add up the pushes, so several contacts accumulate; word 3 holds a flag set
    // below.
    int16_t* target = obj->pushTarget;
    auto addToTarget = [&](bool withZ) {
        if (target == nullptr) return;
        target[0] = fx::trunc16(target[0] + push.x);
        target[1] = fx::trunc16(target[1] + push.y);
        if (withZ) target[2] = fx::trunc16(target[2] + push.z);
    };
    if (rec->otherKind == CONTACT_TERRAIN) {
        const Addr32 world = levelWorld(gGameState);
        if (world == 0 || rec->otherPrim == 0) return;
        CollisionTriangle t;
        terrainPolygonTriangle(world, rec->otherPrim, &t);
        if (t.flags & TPOLY_EXCEPT_ONLY) return;
        // Terrain pushes sideways only when its highest corner is more than 20 above the object's
        // position; a lower edge leaves x and y alone.
        const int32_t top = std::max({t.p[0].z, t.p[1].z, t.p[2].z});
        if (top > obj->pos.z + 20) {
            obj->pos.x = fx::trunc16(obj->pos.x + push.x);
            obj->pos.y = fx::trunc16(obj->pos.y + push.y);
            addToTarget(false);
            // Dividing by the push length leaves a cosine scaled by 4096, so below -2896 the push
            // points into the ground within about 45 degrees of straight down its normal. The
            // ground normal is the one from the last probe.
            const int64_t len = approxLength32(push.x, push.y, push.z) >> 5;
            if (target != nullptr && len != 0) {
                const SVector& g = obj->groundNormal;
                const int64_t dot =
                    (int64_t(push.x) * g.x + int64_t(push.y) * g.y + int64_t(push.z) * g.z) / len;
                if (dot < -2896) target[3] |= 0x1;
            }
        }
        // The lift does not depend on the height test above, but needs one of the 0x69 flags on
        // the polygon.
        if (push.z > 0 && (t.flags & 0x69)) obj->pos.z = fx::trunc16(obj->pos.z + push.z);
        return;
    }
    // Anything other than terrain pushes fully in x and y but only upward in z: a downward push is
    // dropped, both for the object and for the accumulated target.
    obj->pos.x = fx::trunc16(obj->pos.x + push.x);
    obj->pos.y = fx::trunc16(obj->pos.y + push.y);
    if (push.z > 0) obj->pos.z = fx::trunc16(obj->pos.z + push.z);
    addToTarget(push.z > 0);
}

// The output is written only when 1 is returned, so callers must test the result before using it.
int32_t collisionNormal(const CollisionRecord* rec, SVector* out, GameState* gameState) {
    if (rec->otherKind == CONTACT_TERRAIN) {
        const Addr32 world = levelWorld(gameState);
        if (world == 0 || rec->otherPrim == 0) return 0;
        CollisionTriangle t;
        terrainPolygonTriangle(world, rec->otherPrim, &t);
        if (t.flags & TPOLY_EXCEPT_ONLY) return 0;
        *out = t.normal;
        return 1;
    }
    const bool face = rec->otherKind == CONTACT_FACE;
    const bool sphereOnBox = rec->thisKind == CONTACT_SPHERE && rec->otherKind == CONTACT_BOX;
    // Other pairs, such as sphere on sphere, give no normal here.
    if (!face && !sphereOnBox) return 0;
    if (rec->other == nullptr || rec->other->segmentXforms == nullptr) return 0;
    if (face &&
        (rd16(ptr32<uint8_t>(rec->otherPrim, coll::kFaceBytes) + coll::kFaceFlags) & TPOLY_EXCEPT_ONLY))
        return 0;
    // The stored normal is a direction of the frame the segment is drawn in: turned by that frame's
    // rigid turn, never stretched by its scale.
    SegmentFrame x;
    objectSegmentFrame(rec->other, 0, &x);
    *out = frameTurnToWorld(x, rec->normal);
    return 1;
}

void objectBlink(Object* obj, GameState*, int32_t total, int32_t remaining) {
    // With a total of 120 nothing changes down to 60 remaining. From 59 to 30 the object toggles
    // every two frames, below 30 every frame, and at 0 the bit is clear, so it ends visible.
    if (remaining >= total / 2) return;
    const int32_t bit = remaining < total / 4 ? 0x1 : 0x2;
    if (remaining & bit)
        obj->flags |= OBJ_HIDDEN;
    else
        obj->flags &= ~OBJ_HIDDEN;
}

namespace {
void shiftTransforms(MatrixRecord* list, const Object* obj, const SVector& delta) {
    const Model* model = objectModel(obj);
    if (list == nullptr || model == nullptr) return;
    // Only the translations move; the list needs a record for each segment of the object's current
    // model.
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        list[s].t[0] += delta.x;
        list[s].t[1] += delta.y;
        list[s].t[2] += delta.z;
    }
}
} // namespace

// Shifts the current transforms alone; the previous ones have their own call, moveCollisionFaces2.
void moveCollisionFaces(Object* obj, const SVector& delta, GameState*) {
    shiftTransforms(obj->segmentXforms, obj, delta);
}

void moveCollisionFaces2(Object* obj, const SVector& delta) {
    shiftTransforms(obj->prevSegmentXforms, obj, delta);
}

// The path's state lives in the object's script words: the point headed for, the frames of the
// leg, a counter and the leg's start. Each position is worked out from that start and not from the
// last position, so rounding does not build up. From 0 to 100 in 8 frames, the third step is at
// 37.
void pathFollowStep(Object* obj, Addr32 path) {
    int32_t* w = reinterpret_cast<int32_t*>(obj->script);
    const int32_t count = w[PATH_COUNT];
    if (path == 0 || count <= 0) return;
    auto entry = [&](int32_t i) {
        return ptr32<uint8_t>(path + uint32_t(i) * kPathEntryBytes, kPathEntryBytes);
    };
    // An index off the path reads as 0 frames, which makes that leg a jump.
    auto framesOf = [&](int32_t i) { return i >= 0 && i < count ? rdI32(entry(i) + 8) : 0; };
    const int32_t index = std::clamp(w[PATH_INDEX], 0, count - 1);
    const SVector point = placementPoint(rd32(entry(index)));
    w[PATH_COUNTER] += 1;
    const int32_t f = w[PATH_FRAMES];
    const int32_t start[3] = {w[PATH_START_X], w[PATH_START_Y], w[PATH_START_Z]};
    const int32_t goal[3] = {point.x, point.y, point.z};
    int16_t* pos[3] = {&obj->pos.x, &obj->pos.y, &obj->pos.z};
    // A leg of 0 frames goes straight to its point, which also avoids a division by zero.
    for (int k = 0; k < 3; ++k)
        *pos[k] =
            f != 0 ? clamp16(start[k] + int64_t(goal[k] - start[k]) * w[PATH_COUNTER] / f) : int16_t(goal[k]);
    uint32_t& flags = reinterpret_cast<uint32_t&>(w[PATH_FLAGS]);
    // The end flag lasts until the next step, so a script has to read it between two calls.
    flags &= ~PATH_END_REACHED;
    if (w[PATH_COUNTER] < f) return;
    int32_t next = index + ((flags & PATH_BACKWARD) ? -1 : 1);
    // On a path of 4 points, going past point 3 leads to 0 when looping, otherwise back to 2 with
    // the direction reversed. Running backward past 0 turns round to 1 even on a looping path.
    if (next >= count) {
        if (flags & PATH_LOOP) {
            next = 0;
        } else {
            next -= 2;
            flags ^= PATH_BACKWARD;
        }
        flags |= PATH_END_REACHED;
    } else if (next < 0) {
        next += 2;
        flags ^= PATH_BACKWARD;
        flags |= PATH_END_REACHED;
    }
    next = std::clamp(next, 0, count - 1); // a one-point path stays on its point
    w[PATH_INDEX] = next;
    w[PATH_COUNTER] = 0;
    // The next leg starts where the object really is, so an outside move made before the turnover
    // is not undone by a jump.
    w[PATH_START_X] = obj->pos.x;
    w[PATH_START_Y] = obj->pos.y;
    w[PATH_START_Z] = obj->pos.z;
    const SVector target = placementPoint(rd32(entry(next)));
    // This is the plain angle from the target to the object, without the 3072 that headingToward
    // adds.
    w[PATH_HEADING] = ratan2(int32_t(obj->pos.y) - target.y, int32_t(obj->pos.x) - target.x);
    // An entry holds the frames of the leg that leads into it going forward. Going backward from 3
    // to 2 covers that same leg, so the count comes from entry 3.
    w[PATH_FRAMES] = (flags & PATH_BACKWARD) ? framesOf(next + 1) : framesOf(next);
}

namespace {

// The push-out query of a walker; returns 1 on a contact.
int32_t walkerQuery(Object* obj, const SVector& old, int32_t options, GameState* gs) {
    const Model* model = objectModel(obj);
    // A model radius of 300 gives a query sphere of 200 raised by 100; the type "alien___" has
    // fixed values instead.
    int32_t radius = model != nullptr ? model->radius() * 2 / 3 : 0;
    int32_t raise = radius / 2;
    if (objectIsNamed(obj, "alien___")) radius = 300, raise = 300;
    CollisionQuery q{};
    q.current = QuerySphere{obj->pos.x, obj->pos.y, obj->pos.z + raise, radius, uint32_t(radius * radius)};
    q.previous = QuerySphere{old.x, old.y, old.z + raise, radius, uint32_t(radius * radius)};
    // The contacts move the object through this callback while the query runs, so its position may
    // differ once the query returns.
    q.collide = objectPushOut;
    q.owner = obj;
    // Without PLAY_OPT_STAY_ON_GROUND the terrain is asked one frame in eight, at a phase fixed per object.
    const uint32_t phase = (addr32(obj) >> 4) & 7;
    const bool withTerrain = (options & PLAY_OPT_STAY_ON_GROUND) || ((gs->frameCount + phase) & 7) == 0;
    return queryVsObjectsListed(&q, gs, withTerrain);
}

} // namespace

int32_t objectPlayKeyframes(Object* obj, TurnSpeed* speed, int32_t turnStep, int32_t minNormalZ,
                            int32_t stepHeight, const SVector* target, int32_t options) {
    GameState* gs = gGameState;
    // Kept for the whole step: it starts the push-out query, measures the rise and is where a
    // blocked object returns to.
    const SVector old = obj->pos;
    int32_t result = 0;
    const bool onTrack = options & (PLAY_OPT_TRACK | PLAY_OPT_HOME);
    if ((options & PLAY_OPT_TRACK) && (options & PLAY_OPT_HOME)) {
        // Head for the track's point at the object's cursor; evaluating leaves the cursor where it is.
        KeyCursor* cursors[3];
        KeySet* set = objectKeyCursors(obj, cursors);
        KeyTrack* track = set != nullptr ? set->track(kKeySetPosition) : nullptr;
        int16_t p[3];
        if (track != nullptr && evalRotationTrack(track, cursors[kKeySetPosition], p))
            result |= objectTurnToPoint(obj, turnStep, speed, SVector{p[0], p[1], p[2]}, options);
    } else if (options & PLAY_OPT_TRACK) {
        KeyCursor* cursors[3];
        int32_t relative = 0;
        KeySet* set = objectKeyCursors(obj, cursors, &relative);
        KeyTrack* track = set != nullptr ? set->track(kKeySetPosition) : nullptr;
        if (track != nullptr) {
            evalPositionTrack(track, speed != nullptr ? speed->speed : 0, cursors[0]);
            stepKeySet(track, cursors[0], set->track(kKeySetRotation), cursors[1]);
            // The keys as the key set places the object: relative to home, scaled, or as a matrix.
            objectStepKeys(obj, set, cursors, 0, relative);
            result |= PLAY_MOVED;
            // A looping track does not report arrival; another does once its position cursor is on
            // the last key.
            if (!track->loops() && cursors[0]->key() == track->count() - 1) result |= PLAY_ARRIVED;
        }
    } else if (options & PLAY_OPT_HOME) {
        result |= objectTurnToHome(obj, turnStep, speed);
    } else if (target != nullptr) {
        result |= objectTurnToPoint(obj, turnStep, speed, *target, options);
    } else {
        blendKeyframe(obj, speed != nullptr ? speed->speed : 0);
        result |= PLAY_MOVED;
    }
    bool blocked = false;
    // Movement by track or home skips the push-out, so contacts do not pull the object off its
    // course.
    if ((options & (PLAY_OPT_STAY_ON_GROUND | PLAY_OPT_PUSH_OUT)) && !onTrack) {
        const int32_t contact = walkerQuery(obj, old, options, gs);
        // A push that lifts the object by more than stepHeight loses its height. It blocks the
        // step only if the query reported a contact.
        if (obj->pos.z - old.z > stepHeight) {
            obj->pos.z = old.z;
            blocked = contact != 0;
        }
    }
    if (!blocked) {
        // This must be read before the probe, which can replace groundPoly; both polygons are
        // compared below.
        const Addr32 previousGround = obj->groundPoly;
        const int32_t down = std::max(stepHeight, 1280);
        objectProbeGround(obj, std::max(stepHeight, 256), down);
        if (options & PLAY_OPT_STAY_ON_GROUND) {
            // Missing ground, a slope below minNormalZ, a height change over stepHeight, or going
            // from a polygon where testFlags69 is zero to one where it is not blocks the step.
            // With stepHeight 50, ground 40 lower is followed down, but ground 60 lower stops the
            // object.
            const int32_t drop = obj->pos.z - obj->groundZ;
            if (drop == down || obj->groundNormal.z < minNormalZ || std::abs(drop) > stepHeight)
                blocked = true;
            else if (previousGround != 0 && testFlags69(previousGround) == 0 && obj->groundPoly != 0 &&
                     testFlags69(obj->groundPoly) != 0)
                blocked = true;
            else
                obj->pos.z = obj->groundZ;
        } else if (obj->groundNormal.z < minNormalZ && old.z < obj->groundZ) {
            // An object that is not kept on the ground is stopped only by steep ground higher than
            // where it started.
            blocked = true;
        }
    }
    if (blocked) {
        // The stored ground was measured at the position now given up, so the next call has to
        // probe again. Only the position is restored: the object keeps its new heading.
        obj->flags &= ~OBJ_GROUND_PROBED;
        obj->pos = old;
        result |= PLAY_BLOCKED;
    }
    if (target != nullptr && !onTrack) {
        // Height counts toward arrival only if it is also eased toward the target; otherwise only
        // x and y are measured, since the object could not close a height gap.
        const bool ease = !(options & (PLAY_OPT_STAY_ON_GROUND | PLAY_OPT_KEEP_Z));
        if (ease && speed != nullptr) objectEaseZ(speed->speed, target->z, obj);
        const int64_t dx = int64_t(obj->pos.x) - target->x, dy = int64_t(obj->pos.y) - target->y,
                      dz = ease ? int64_t(obj->pos.z) - target->z : 0;
        const int64_t d2 = dx * dx + dy * dy + dz * dz;
        // The speed serves as the arrival radius: at 20 the object has arrived within 20 and is
        // close within 200.
        const int64_t radius = speed != nullptr ? speed->speed : 0;
        if (d2 <= radius * radius) result |= PLAY_ARRIVED;
        if (d2 <= 100 * radius * radius) result |= PLAY_CLOSE;
    }
    return result;
}

uint32_t objectPlaySound(Object* obj, int32_t soundId, int32_t pitch) {
    if (gObjectServices.soundPlayAt == nullptr) return 0;
    return gObjectServices.soundPlayAt(obj, soundId, pitch, 90, 3000);
}

int32_t vertexEmitterStart(SegmentEmitter* record, Object* obj, const Model* effectModel, int32_t frames) {
    // A record that is still running is left alone, so a script may ask for a start on each frame.
    if (effectModel == nullptr || record->framesLeft > 0) return 0;
    const Model* model = objectModel(obj);
    if (gFxSystem == nullptr || model == nullptr || model->segmentCount() == 0) return 0;
    // Taken after the other checks, so a start they refuse holds no emitter.
    FxEmitter* emitter = fxAllocEmitter(gFxSystem);
    if (emitter == nullptr) return 0;
    record->object = addr32(obj);
    record->model = addr32(effectModel);
    record->emitter = addr32(emitter);
    record->nextSegment = uint32_t(crt::rand()) % model->segmentCount();
    record->framesLeft = int16_t(std::clamp<int32_t>(frames, 0, INT16_MAX));
    return 1;
}

int32_t vertexEmitterUpdate(SegmentEmitter* record) {
    // The result is 1 only on the call that uses up the last frame; later calls return 0. Frames
    // count down even when nothing can be spawned.
    if (record->framesLeft <= 0) return 0;
    record->framesLeft -= 1;
    Object* obj = record->object != 0 ? ptr32<Object>(record->object) : nullptr;
    const Model* model = obj != nullptr ? objectModel(obj) : nullptr;
    if (gFxSystem != nullptr && model != nullptr && model->segmentCount() != 0 &&
        obj->segmentXforms != nullptr) {
        // Reduced again because the object's model may have fewer segments by now. Emission then
        // walks the segments in order: with 5 segments, 3 is followed by 4, 0 and 1.
        const uint32_t segment = record->nextSegment % model->segmentCount();
        const int32_t* t = obj->segmentXforms[segment].t;
        const SVector at{clamp16(t[0]), clamp16(t[1]), clamp16(t[2])};
        if (FxParticle* pair = fxShatterTriangles(&at, ptr32<const Model>(record->model), gFxSystem,
                                                  kSegmentEffectLife, ptr32<FxEmitter>(record->emitter))) {
            for (FxParticle* p : {pair, fxNext(pair)}) {
                p->followObject = obj; // owned by the object at that segment, not following it
                p->followSegment = segment;
            }
        }
        record->nextSegment = (segment + 1) % model->segmentCount();
    }
    return record->framesLeft == 0 ? 1 : 0;
}

FxParticle* randomSpread(Object* obj, const Model* model, int32_t life, uint32_t spread, int32_t lift) {
    if (gFxSystem == nullptr || model == nullptr || model->polygonCount() == 0) return nullptr;
    // rand % 0 has no value: a zero spread or lift keeps only its fixed part.
    const int64_t width = 2 * int64_t(spread);
    // With a spread of 10 this gives -9 to 10.
    auto across = [&] { return clamp16(int64_t(spread) - (width != 0 ? crt::rand() % width : 0)); };
    // x, y and z draw from rand in this order; changing it changes the shards that a given seed
    // produces.
    const int16_t vx = across();
    const int16_t vy = across();
    // A lift of 20 gives an upward speed of 10 to 19.
    const int16_t vz = clamp16((int64_t(lift) + (lift != 0 ? crt::rand() % lift : 0)) / 2);
    const SVector velocity{vx, vy, vz};
    const SVector acceleration{0, 0, -2};
    return fxSpawnShard(model, modelPolygon(model, 0), &obj->pos, &velocity, &acceleration, gFxSystem,
                        fxInitFromTriangle, fxUpdateParticle, clamp16(life));
}

void modelSetSegmentFlags(const SegmentFlagList* record) {
    if (record == nullptr || record->entries == 0) return;
    // Entries have the same stride as path entries; the loop sets the word at byte 4 of each to 1
    // and leaves the rest alone.
    uint8_t* e = ptr32<uint8_t>(record->entries, record->count * kPathEntryBytes);
    for (uint32_t i = 0; i < record->count; ++i)
        wr32(e + i * kPathEntryBytes + 4, 1);
}
