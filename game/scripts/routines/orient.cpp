/*
 * Answers where the player lies in an object's own axes, and places or turns objects by their
 * angles. The side, ahead and approach tests start from offsetFromPlayer, which points from the
 * player to the object, so a player in front gives a negative x once the offset is turned into the
 * object's frame. The points and loops work the other way, turning a local vertical vector outward
 * by the object's matrix. Angles have 4096 units to a full turn.
 */
#include "game/scripts/routines/orient.h"

#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/objmove.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"

namespace {


void objectMatrix(const Object* obj, int16_t m[3][3]) {
    const int16_t angles[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    rotMatrix(angles, m);
}

// Object position minus player position.
void offsetFromPlayer(const Object* obj, const GameState* gs, int32_t d[3]) {
    // Without a hero the world origin stands in, so the tests still give an answer.
    const SVector p = gs->player != nullptr ? gs->player->pos : SVector{0, 0, 0};
    d[0] = obj->pos.x - p.x, d[1] = obj->pos.y - p.y, d[2] = obj->pos.z - p.z;
}

// The component `axis` of Rz(-yaw) d.
int32_t localComponentFlat(const Object* obj, const GameState* gs, int32_t yaw, int axis) {
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixZ(-yaw, m);
    int32_t d[3], out[3];
    offsetFromPlayer(obj, gs, d);
    matrixApply12(m, d, out);
    return out[axis];
}

// Turns the vector (0, 0, distance) by the object's angles: with all angles 0 and a distance of
// 100, the point is 100 units higher in z.
SVector pointAlong(const Object* obj, int32_t distance) {
    int16_t m[3][3];
    objectMatrix(obj, m);
    const int32_t v[3] = {0, 0, distance};
    int32_t d[3];
    matrixApply12(m, v, d);
    return SVector{int16_t(obj->pos.x + d[0]), int16_t(obj->pos.y + d[1]), int16_t(obj->pos.z + d[2])};
}

// The turn is multiplied on the right, so it is about the object's own x axis, not the world's.
// The position is rebuilt from the pivot and the turned arm rather than from the old position, so
// rounding does not pile up in the radius.
void loopStep(Object* obj, uint32_t pivotXY, int16_t pivotZ, int32_t arm, int32_t turn) {
    int16_t r[3][3], s[3][3], n[3][3];
    objectMatrix(obj, r);
    matrixIdentity(s);
    rotMatrixX(turn, s);
    // N = R S, column by column.
    for (int c = 0; c < 3; ++c) {
        const int32_t col[3] = {s[0][c], s[1][c], s[2][c]};
        int32_t out[3];
        matrixApply12(r, col, out);
        for (int row = 0; row < 3; ++row)
            n[row][c] = int16_t(out[row]);
    }
    const int32_t v[3] = {0, 0, arm};
    int32_t d[3];
    matrixApply12(n, v, d);
    // Each half of the packed pivot is signed: 0xFF380064 means x = 100 and y = -200.
    obj->pos.x = int16_t(int16_t(pivotXY) + d[0]);
    obj->pos.y = int16_t(int16_t(pivotXY >> 16) + d[1]);
    obj->pos.z = int16_t(pivotZ + d[2]);
    EulerAngles a;
    // The angle order has to match the one rotMatrix uses, because the next step reads these
    // angles back through objectMatrix.
    matrixToEuler(n, a, kEulerRotMatrixOrder);
    obj->rot = SVector{a[0], a[1], a[2]};
}

} // namespace

// Adds half a turn about y and checks that no x or y rotation remains. An object with x = 0 and y
// = 2048 comes to a full turn, 4096, so only its z angle is left and the answer is 1.
int32_t objectIsFlipped(const Object* obj) {
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixX(obj->rot.x, m);
    rotMatrixY(obj->rot.y + 2048, m);
    rotMatrixZ(obj->rot.z, m);
    EulerAngles a;
    matrixToEuler(m, a, kEulerRotMatrixOrder);
    return (a[0] & 4095) == 0 && (a[1] & 4095) == 0 ? 1 : 0;
}

// This compares the angles themselves, not the attitude: x and y both at 2048 amount to a plain z
// turn, yet the answer is 0.
int32_t objectIsUpright(Object* obj) {
    obj->rot.x = int16_t(obj->rot.x & 4095);
    obj->rot.y = int16_t(obj->rot.y & 4095);
    return obj->rot.x == 0 && obj->rot.y == 0 ? 1 : 0;
}

// The offset runs from player to object, so 1 means the player is on the negative side of the
// object's local y axis.
int32_t objectPlayerOnSide(const Object* obj, const GameState* gs) {
    return localComponentFlat(obj, gs, obj->rot.z, 1) > 0 ? 1 : 0;
}

// With base 100 and minimum 40, a local y of -200 gives 100 - 40 = 60, while -400 gives 20 and is
// raised to 40. A positive y keeps the base speed.
int16_t objectApproachSpeed(const Object* obj, const GameState* gs, int16_t base, int16_t minimum, int16_t yaw) {
    const int16_t e = int16_t(localComponentFlat(obj, gs, yaw, 1));
    if (e > 0) return base;
    const int32_t speed = base + e / 5;
    return int16_t(speed <= minimum ? minimum : speed);
}

int32_t objectPlayerAhead(const Object* obj, const GameState* gs) {
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixX(obj->rot.x, m);
    rotMatrixY(obj->rot.y, m);
    rotMatrixZ(-obj->rot.z, m);
    int32_t d[3], out[3];
    offsetFromPlayer(obj, gs, d);
    matrixApply12(m, d, out);
    return out[0] < 0 ? 1 : 0;
}

int32_t objectPlayerAheadFlat(const Object* obj, const GameState* gs) {
    return localComponentFlat(obj, gs, obj->rot.z, 0) < 0 ? 1 : 0;
}

SVector* objectPointAlongUp(SVector* out, const Object* obj, int16_t distance) {
    *out = pointAlong(obj, distance);
    return out;
}

SVector* objectPointAlongDown(SVector* out, const Object* obj, int16_t distance) {
    *out = pointAlong(obj, -int32_t(distance));
    return out;
}

// Negating both arm and turn puts the object below its pivot instead of above it, and turns it the
// other way.
void objectLoopBackward(Object* obj, uint32_t pivotXY, int16_t pivotZ, int16_t arm, int16_t step) {
    loopStep(obj, pivotXY, pivotZ, -int32_t(arm), -int32_t(step));
}

void objectLoopForward(Object* obj, uint32_t pivotXY, int16_t pivotZ, int16_t arm, int16_t step) {
    loopStep(obj, pivotXY, pivotZ, arm, step);
}

// The last step lands exactly on the target instead of swinging around it: from 100 toward 130 by
// 20, z becomes 120 and then 130.
void objectApproachHeight(Object* obj, int16_t target, int16_t step) {
    const int32_t diff = target - obj->pos.z;
    if (std::abs(diff) > step) {
        obj->pos.z = int16_t(obj->pos.z + (diff > 0 ? step : -step));
    } else {
        obj->pos.z = target;
    }
}

// The unsigned compare also refuses a negative index. The result points into the hero's own array
// and is not a copy; `gs` must not be null.
const MatrixRecord* heroSegmentXform(const GameState* gs, int32_t i) {
    const Object* hero = gs->player;
    const Model* m = hero != nullptr ? objectModel(hero) : nullptr;
    if (m == nullptr || hero->segmentXforms == nullptr || uint32_t(i) >= m->segmentCount()) return nullptr;
    return &hero->segmentXforms[i];
}

void objectSetRotationFromMatrix(Object* obj, const int16_t m[3][3]) {
    EulerAngles a;
    matrixToEuler(m, a, kEulerRotMatrixOrder);
    obj->rot = SVector{a[0], a[1], a[2]};
}

// A target of -100 is first wrapped to 3996; the result is wrapped again because the turn may
// carry it past either end of the range.
void turnAngleWrapped(int16_t* angle, int32_t target, int32_t step) {
    turnToward(angle, target & 4095, step);
    *angle = int16_t(*angle & 4095);
}
