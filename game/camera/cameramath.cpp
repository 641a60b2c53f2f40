/*
 * Supplies the camera's easing steps, its angle and length arithmetic, orbit placement, terrain
 * probes and the blending of its up frame. Angles have 4096 units to a turn and unit vectors and
 * fractions use 4096 as one. anglesToPointUp and cameraPlaceOnOrbit are inverses through the up
 * matrix, and both leave it out in the wall view, so a change to one needs the same change in the
 * other. cameraBlendUp and cameraSetUp choose a target orientation and a step;
 * cameraBlendRotation, run repeatedly, then carries the up matrix there.
 */
#include "game/camera/cameramath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/object.h"
#include "game/player/player.h"

namespace {

constexpr int32_t kWorldMin = -32768, kWorldMax = 32767;

// A positive speed is the limit itself and a negative one divides 4096, so -16 gives 256. Zero
// must not reach the approach routines' limit, and they return before it can.
int32_t speedLimit(int32_t speed) {
    return speed < 0 ? 4096 / -speed : speed;
}

// The length of v to the nearest unit: r = floor(2^bits x sqrt(x² + y² + z²)), then (r + half) >> bits.
// The sum is taken in 64 bits, so no i16 vector overflows it.
int32_t roundedLength(const SVector& v, int bits) {
    const uint64_t s = uint64_t(int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z);
    const uint64_t r = isqrt64(s << (2 * bits));
    return int32_t((r + (uint64_t(1) << (bits - 1))) >> bits);
}

int32_t horizontalLength(int32_t dx, int32_t dy) {
    return int32_t(isqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)));
}

// The tilt and heading of a difference vector (the convention of anglesToPoint).
void anglesOf(int16_t out[3], int32_t dx, int32_t dy, int32_t dz) {
    // Height is negated, so a point above gives a negative tilt. The quarter turn added to the
    // heading makes 0 point along -y: dx 0 and dy -100 give -1024 + 1024 = 0, which is where
    // cameraPlaceOnOrbit puts its unturned arm.
    out[0] = int16_t(-ratan2(dz, horizontalLength(dx, dy)));
    out[1] = 0;
    out[2] = int16_t((ratan2(dy, dx) + 1024) & fx::kAngleMask);
}

SVector diff(const SVector& from, const SVector& to) {
    return {fx::trunc16(to.x - from.x), fx::trunc16(to.y - from.y), fx::trunc16(to.z - from.z)};
}

// m v >> 12 on an i32 vector, without wrapping.
void rotate64(const int16_t m[3][3], const int32_t v[3], int32_t out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = int32_t((int64_t(m[r][0]) * v[0] + int64_t(m[r][1]) * v[1] + int64_t(m[r][2]) * v[2]) >> 12);
}

bool wallView(const CameraState* camera) {
    return camera->identityBase == 1;
}

// The approximate unit scaling of the frustum normals and the wall frame: components x 16384 / L with
// L = (9a + 12b + 30c) / 8 over the sorted absolute components.
void approxUnit(int32_t v[3]) {
    int32_t a[3] = {std::abs(v[0]), std::abs(v[1]), std::abs(v[2])};
    std::sort(a, a + 3);
    // The weights stand in for a square root, so the result is only near 4096: {0, 4096, 0} has L
    // = 15360 and becomes 4369. A zero vector is left as it is, which avoids the division by zero.
    const int64_t l = (9 * int64_t(a[0]) + 12 * int64_t(a[1]) + 30 * int64_t(a[2])) / 8;
    if (l == 0) return;
    for (int i = 0; i < 3; ++i)
        v[i] = int32_t(int64_t(v[i]) * 16384 / l);
}

// The conversion goes through Euler angles, so the order given here must suit what eulerToQuat
// expects.
void matrixToQuat(const int16_t m[3][3], int16_t q[4]) {
    EulerAngles e;
    matrixToEuler(m, e, kEulerRotMatrixOrder);
    eulerToQuat(e, q);
}

} // namespace

// Adding the acceleration to the old velocity leaves a velocity of a quarter of the gap, so the
// value slows as it nears the target. From 0 toward 100 with no velocity it goes to 25, then (75
// >> 2) = 18 further to 43. Speed 0 snaps the value but leaves velocity and acceleration as they
// were; a mode other than the two springs changes nothing.
void approach16(int32_t mode, int16_t* value, int32_t target, int16_t* velocity, int16_t* accel,
                int32_t speed) {
    if (speed == 0) {
        *value = fx::trunc16(target);
        return;
    }
    if (mode != EASE_SPRING && mode != EASE_SPRING_LIMIT) return;
    *accel = fx::trunc16(((target - *value) >> 2) - *velocity);
    int32_t v = *velocity + *accel;
    if (mode == EASE_SPRING_LIMIT) {
        const int32_t limit = speedLimit(speed);
        v = std::clamp(v, -limit, limit);
    }
    *velocity = fx::trunc16(v);
    *value = fx::trunc16(*value + *velocity);
}

void approach32(int32_t mode, int32_t* value, int32_t target, int32_t* velocity, int32_t* accel,
                int32_t speed) {
    if (speed == 0) {
        *value = target;
        return;
    }
    // The gap is taken in 64 bits because two i32 values can lie further apart than an i32 holds.
    if (mode != EASE_SPRING && mode != EASE_SPRING_LIMIT) return;
    *accel = fx::wrap32(((int64_t(target) - *value) >> 2) - *velocity);
    int64_t v = int64_t(*velocity) + *accel;
    if (mode == EASE_SPRING_LIMIT) {
        const int32_t limit = speedLimit(speed);
        v = std::clamp<int64_t>(v, -limit, limit);
    }
    *velocity = fx::wrap32(v);
    *value = fx::wrap32(int64_t(*value) + *velocity);
}

void approachAngle(int32_t mode, int16_t* angle, int32_t target, int16_t* velocity, int16_t* accel,
                   int32_t speed) {
    // Lifting the smaller angle by a full turn makes the spring take the short way round. From
    // 4000 toward 100 the target becomes 4196, the first unlimited step from rest is 49, and the
    // angle reaches 4049 instead of running back through 2048. The lifted values stay below 8192,
    // so they fit an i16.
    int32_t a = *angle & fx::kAngleMask, t = target & fx::kAngleMask;
    if (a - t > 2048)
        t += 4096;
    else if (t - a > 2048)
        a += 4096;
    int16_t v = int16_t(a);
    approach16(mode, &v, t, velocity, accel, speed);
    *angle = int16_t(v & fx::kAngleMask);
}

void approachVec(int32_t mode, SVector* value, const SVector& target, SVector* velocity, SVector* accel,
                 int32_t speed) {
    if (speed == 0) {
        *value = target;
        return;
    }
    const int32_t limit = speedLimit(speed);
    int16_t* val[3] = {&value->x, &value->y, &value->z};
    int16_t* vel[3] = {&velocity->x, &velocity->y, &velocity->z};
    int16_t* acc[3] = {&accel->x, &accel->y, &accel->z};
    const int32_t tgt[3] = {target.x, target.y, target.z};
    switch (mode) {
    case EASE_SPRING:
        for (int i = 0; i < 3; ++i)
            approach16(EASE_SPRING, val[i], tgt[i], vel[i], acc[i], speed);
        return;
    case EASE_SPRING_LIMIT: {
        for (int i = 0; i < 3; ++i) {
            *acc[i] = fx::trunc16(((tgt[i] - *val[i]) >> 2) - *vel[i]);
            *vel[i] = fx::trunc16(*vel[i] + *acc[i]);
        }
        // The limit applies to the length of the whole velocity, not to each axis, so a capped
        // move keeps its direction.
        const int32_t len = vecLength(*velocity);
        if (len > limit)
            for (int i = 0; i < 3; ++i)
                *vel[i] = fx::trunc16(*vel[i] * limit / len);
        for (int i = 0; i < 3; ++i)
            *val[i] = fx::trunc16(*val[i] + *vel[i]);
        return;
    }
    case EASE_STEADY: {
        // Moves a fixed length along the straight line and lands exactly once the gap is shorter
        // than that. Velocity and acceleration are neither read nor written. The test for zero
        // length is still needed when the limit is 0, as the division below would otherwise be by
        // zero.
        const SVector d = diff(*value, target);
        const int32_t len = vecLength(d);
        if (len == 0 || len < limit) {
            *value = target;
            return;
        }
        const int32_t dv[3] = {d.x, d.y, d.z};
        for (int i = 0; i < 3; ++i)
            *val[i] = fx::trunc16(*val[i] + dv[i] * limit / len);
        return;
    }
    case EASE_SETTLE: {
        const SVector d = diff(*value, target);
        const int32_t dv[3] = {d.x, d.y, d.z};
        for (int i = 0; i < 3; ++i) {
            // Clamping the acceleration by the sign of the gap stops the spring from braking: with
            // a gap of 40 and a velocity of 30, 10 - 30 = -20 becomes 0 and the velocity stays 30.
            // The approach therefore keeps its pace instead of fading out near the target.
            int32_t a = (dv[i] >> 2) - *vel[i];
            if (dv[i] >= 1 && a < 0) a = 0;
            if (dv[i] < 1 && a > 0) a = 0;
            *acc[i] = fx::trunc16(a);
            *vel[i] = fx::trunc16(*vel[i] + a);
        }
        // Since nothing brakes the motion, a velocity longer than the remaining gap would
        // overshoot, so the value is put on the target instead. This comes before the speed cap
        // and compares the uncapped velocity.
        const int32_t vlen = vecLength(*velocity);
        if (vlen > vecLength(d)) {
            *value = target;
            return;
        }
        if (vlen >= limit && vlen > 0)
            for (int i = 0; i < 3; ++i)
                *vel[i] = fx::trunc16(*vel[i] * limit / vlen);
        for (int i = 0; i < 3; ++i)
            *val[i] = fx::trunc16(*val[i] + *vel[i]);
        return;
    }
    default:
        return;
    }
}

// The fraction is the share of a that is kept: 4096 leaves a alone, 0 gives b, and 1024 with a =
// 100 and b = 0 gives 25.
void cameraLerp(int32_t a[3], const int32_t b[3], int32_t fraction) {
    for (int i = 0; i < 3; ++i)
        a[i] = fx::wrap32(b[i] + ((int64_t(a[i]) - b[i]) * fraction >> 12));
}

// Pulls the point back along its line to the target, one axis after another. All three coordinates
// move together, so a later axis is tested on the point as already shortened. The target should
// lie inside the box, or the line need not cross the face.
int32_t cameraClipToWalls(const int32_t boxMin[3], const int32_t boxMax[3], int32_t point[3],
                          const int32_t target[3]) {
    int32_t clipped = 0;
    for (int i = 0; i < 3; ++i) {
        int32_t face;
        if (point[i] > boxMax[i])
            face = boxMax[i];
        else if (point[i] < boxMin[i])
            face = boxMin[i];
        else
            continue;
        // Equal coordinates would divide by zero below, and moving along the line could not change
        // this axis anyway.
        if (point[i] == target[i]) continue;
        // With x at 40000, a target at 30000 and a face at 32767, the fraction is 2767 * 4096 /
        // 10000 = 1133 and x becomes 32766.
        const int64_t fraction = (int64_t(face) - target[i]) * 4096 / (int64_t(point[i]) - target[i]);
        cameraLerp(point, target, int32_t(fraction));
        clipped = 1;
    }
    return clipped;
}

int32_t vecLength(const SVector& v) {
    return roundedLength(v, 4);
}

int32_t vecLengthCoarse(const SVector& v) {
    return roundedLength(v, 2);
}

void vecNormalize(SVector* v) {
    const int32_t len = vecLength(*v);
    // A zero vector has no direction and stays zero, which callers can test for. Otherwise {300,
    // 0, 400} has length 500 and becomes {2457, 0, 3276}.
    if (len == 0) return;
    v->x = fx::trunc16(v->x * 4096 / len);
    v->y = fx::trunc16(v->y * 4096 / len);
    v->z = fx::trunc16(v->z * 4096 / len);
}

// The result is 0 to 2048 whichever way round the angles are given: 100 and 4000 are 196 apart,
// not 3900.
int32_t angleDistance(int32_t a, int32_t b) {
    const int32_t d = (a - b) & fx::kAngleMask;
    return d > 2048 ? 4096 - d : d;
}

// Gives the sign of the shorter turn from b to a, so a = 100 and b = 4000 give 1. Exactly half a
// turn apart, the raw values decide, so both angles should be in the same range.
int32_t angleTurnSign(int32_t a, int32_t b) {
    const int32_t d = (a - b) & fx::kAngleMask;
    if (d == 0) return 0;
    if (d < 2048) return 1;
    if (d > 2048) return -1;
    return b > a ? 1 : -1;
}

void anglesToPoint(int16_t out[3], const SVector& from, const SVector& to) {
    anglesOf(out, to.x - from.x, to.y - from.y, to.z - from.z);
}

void headingToPoint(int16_t* out, const SVector& from, const SVector& to) {
    int16_t a[3];
    anglesToPoint(a, from, to);
    *out = a[2];
}

void pitchToPoint(int16_t* out, const SVector& from, const SVector& to) {
    int16_t a[3];
    anglesToPoint(a, from, to);
    *out = a[0];
}

void anglesToPointUp(const CameraState* camera, int16_t out[3], const SVector& from, const SVector& to) {
    int32_t d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    if (!wallView(camera)) {
        // Into the up frame: the transpose undoes the turn cameraPlaceOnOrbit gives the orbit.
        int16_t t[3][3];
        // The matrix is a rotation, so swapping rows and columns gives its inverse.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t[r][c] = camera->upMatrix[c][r];
        int32_t u[3];
        rotate64(t, d, u);
        std::memcpy(d, u, sizeof d);
    }
    anglesOf(out, d[0], d[1], d[2]);
}

// A camera looks along its orbit arm: the rotation that puts it at its place on an orbit around the
// point (anglesToPoint from the point to the camera, in the up frame the view is drawn through) is the
// one that has the point at the picture's centre.
void cameraLookAtPoint(CameraState* camera, const SVector& point) {
    anglesToPointUp(camera, camera->viewAngles, point, camera->position);
}

// Takes the camera's present place as its orbit: angles and arm length are both read from where it
// stands. Distance and its target are set alike, so no zoom easing follows.
void cameraLookAtDistance(CameraState* camera, const SVector& point) {
    anglesToPointUp(camera, camera->desiredRotation, point, camera->position);
    const int32_t d = vecLength(diff(point, camera->position));
    camera->distanceTarget = d;
    camera->distance = d;
}

void cameraPlayerFocus(GameState* gs, SVector* a, SVector* b) {
    // Without a player both outputs keep their old values. The 300 is added along world z,
    // whatever surface the hero is on.
    if (gs == nullptr || gs->player == nullptr) return;
    const SVector& p = gs->player->pos;
    *a = *b = SVector{p.x, p.y, fx::trunc16(p.z + 300)};
}

// Computes a * b / c; note that c comes before b in the arguments. cameraObstructionUpdate passes
// the preset, the clear ray length and the hit distance, so 1200, 1600 and 800 give 600. A zero
// length returns b unscaled.
int32_t cameraScaleDistance(const CameraState* camera, int32_t a, int32_t c, int32_t b) {
    if ((camera->lock & CAMERA_LOCK_NO_SCALE) || c == 0) return b;
    return int32_t(std::clamp<int64_t>(int64_t(a) * b / c, INT32_MIN, INT32_MAX));
}

void cameraUpOffset(const CameraState* camera, SVector* out, int32_t length) {
    const int32_t v[3] = {0, 0, length};
    int32_t r[3];
    rotate64(camera->upMatrix, v, r);
    *out = {fx::trunc16(r[0]), fx::trunc16(r[1]), fx::trunc16(r[2])};
}

int32_t slopeTowardHeading(const SVector& normal, int32_t heading) {
    int16_t m[3][3];
    matrixIdentity(m);
    // Undoing the heading brings the lean along it into y, so the angle between y and z is the
    // slope and the sideways lean in x is ignored. A level normal {0, 0, 4096} gives 0 for any
    // heading.
    rotMatrixZ(-heading, m);
    const int32_t n[3] = {normal.x, normal.y, normal.z};
    int32_t r[3];
    rotate64(m, n, r);
    return -ratan2(r[1], r[2]);
}

void cameraPlaceOnOrbit(const CameraState* camera, SVector* out, const SVector& centre,
                        const int16_t angles[3], int32_t distance) {
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixX(angles[0], m);
    rotMatrixY(angles[1], m);
    rotMatrixZ(angles[2], m);
    if (!wallView(camera)) {
        int16_t r[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = fx::trunc16(int32_t((int64_t(camera->upMatrix[i][0]) * m[0][j] +
                                               int64_t(camera->upMatrix[i][1]) * m[1][j] +
                                               int64_t(camera->upMatrix[i][2]) * m[2][j]) >>
                                              12));
        std::memcpy(m, r, sizeof m);
    }
    // The arm starts along -y to agree with heading 0 in anglesOf.
    const int32_t v[3] = {0, -distance, 0};
    int32_t arm[3];
    rotate64(m, v, arm);
    int32_t p[3] = {centre.x + arm[0], centre.y + arm[1], centre.z + arm[2]};
    const int32_t c[3] = {centre.x, centre.y, centre.z};
    // Positions are stored as i16. Shortening the arm toward the centre keeps the camera on its
    // line of view, where clamping each axis alone would bend it. The centre is itself i16 and so
    // lies inside these bounds; the clamp afterwards only catches rounding.
    const int32_t lo[3] = {kWorldMin, kWorldMin, kWorldMin}, hi[3] = {kWorldMax, kWorldMax, kWorldMax};
    cameraClipToWalls(lo, hi, p, c);
    *out = {int16_t(std::clamp(p[0], kWorldMin, kWorldMax)), int16_t(std::clamp(p[1], kWorldMin, kWorldMax)),
            int16_t(std::clamp(p[2], kWorldMin, kWorldMax))};
}

void cameraLineClear(SVector* point, const SVector& other) {
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return;
    // The query's return value is dropped, so a caller sees only what it leaves in point.
    terrainLineQuery(world, point, &other, nullptr);
}

void cameraSphereSweep(CameraProbe* sphere, const SVector& previous) {
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return;
    CollisionQuery q{};
    // The same radius and square are used at both ends of the sweep. The square is taken from the
    // probe, not worked out here, so it must be kept in step with the radius.
    q.current = {sphere->point.x, sphere->point.y, sphere->point.z, sphere->radius,
                 uint32_t(sphere->radiusSq)};
    q.previous = {previous.x, previous.y, previous.z, sphere->radius, uint32_t(sphere->radiusSq)};
    queryVsTerrain(&q, world);
    sphere->point = {fx::trunc16(q.current.x), fx::trunc16(q.current.y), fx::trunc16(q.current.z)};
}

void cameraTrackPlayerMotion(CameraState* camera, GameState* gs) {
    if (gs == nullptr || gs->player == nullptr) return;
    // The last position becomes the previous one on each call, so a second call in the same frame
    // would make the motion zero.
    camera->playerPrevious = camera->playerCurrent;
    camera->playerCurrent = gs->player->pos;
    camera->playerMotion = diff(camera->playerPrevious, camera->playerCurrent);
    camera->playerMotionLength = int16_t(std::min(vecLength(camera->playerMotion), 32767));
    const bool wall = playerMovementMode(gs->player) == PLAYER_MODE_WALL;
    // At distance 3000 the margin is 30 on the ground and 300 on a wall, and five times that while
    // turned is set. The lead distance then closes a quarter of its gap per call, as in approach32
    // without a limit.
    int32_t k = std::max(20, wall ? camera->distance / 10 : camera->distance / 100);
    if (camera->turned) k *= 5;
    const int32_t target = camera->playerMotionLength + k;
    camera->leadAccel = ((target - camera->leadDistance) >> 2) - camera->leadVelocity;
    camera->leadVelocity += camera->leadAccel;
    camera->leadDistance += camera->leadVelocity;
}

void cameraSetBlendStep(CameraState* camera, int32_t angle) {
    // An unfinished blend starts again from the orientation now in the up matrix, so the view does
    // not jump; a finished one starts from its target. Callers must therefore run this before they
    // replace upTarget.
    if (camera->blendFraction < 4096) {
        matrixToQuat(camera->upMatrix, camera->upStart);
    } else {
        std::memcpy(camera->upStart, camera->upTarget, sizeof camera->upStart);
    }
    const int32_t a = std::abs(angle);
    // Larger turns take more steps, but not in proportion: 1024 gives k = 76, n = 13 and a step of
    // 315, while 2048 gives n = 15 and a step of 273. An angle below k, such as 10 against 16,
    // finishes in one step.
    const int32_t k = std::max(a * 240 / 4096 + 16, 1);
    const int32_t n = a / k;
    camera->blendStep = int16_t(n == 0 ? 4096 : 4096 / n);
    camera->blendFraction = camera->blendStep;
}

void cameraBlendUp(CameraState* camera, const SVector& oldNormal, const SVector& newNormal) {
    if (wallView(camera)) {
        int16_t frame[3][3];
        matrixIdentity(frame);
        int32_t tilted = 1;
        // A nearly vertical normal has almost no horizontal part from which to build a side axis,
        // so floor and ceiling get fixed frames. The ceiling frame is half a turn about x.
        if (std::abs(newNormal.x) <= 4 && std::abs(newNormal.y) <= 4) {
            tilted = 0;
            camera->steerByStickAngle = 0;
            if (newNormal.z < 0) {
                frame[1][1] = -4096;
                frame[2][2] = -4096;
            } else if (gGameState != nullptr && gGameState->player != nullptr) {
                gGameState->player->rot.z = int16_t((camera->rotation[2] - 1024) & fx::kAngleMask);
            }
        } else {
            camera->steerByStickAngle = 1; // the hero steers by the stick's own angle in this frame
            // The side axis is horizontal and at right angles to the normal, and y is the normal
            // crossed with it. For the normal {4096, 0, 0} this makes x point along +y and y along
            // +z, so up the wall is up in the frame. The three become the matrix columns.
            int32_t x[3] = {-newNormal.y, newNormal.x, 0};
            approxUnit(x);
            const int32_t n[3] = {newNormal.x, newNormal.y, newNormal.z};
            int32_t y[3] = {(n[1] * x[2] - n[2] * x[1]) >> 12, (n[2] * x[0] - n[0] * x[2]) >> 12,
                            (n[0] * x[1] - n[1] * x[0]) >> 12};
            approxUnit(y);
            for (int r = 0; r < 3; ++r) {
                frame[r][0] = fx::trunc16(x[r]);
                frame[r][1] = fx::trunc16(y[r]);
                frame[r][2] = fx::trunc16(n[r]);
            }
        }
        // The wall view takes the new frame at once: target and matrix are both written and no
        // blend is started.
        matrixToQuat(frame, camera->upTarget);
        std::memcpy(camera->upMatrix, frame, sizeof frame);
        camera->values[CAMERA_VALUE_TILTED_FRAME] = tilted;
        return;
    }
    const int16_t o[3] = {oldNormal.x, oldNormal.y, oldNormal.z};
    const int16_t n[3] = {newNormal.x, newNormal.y, newNormal.z};
    const int16_t angle = vectorDotCompare(o, n);
    // This has to come before upTarget is rewritten below, because it may copy the old target as
    // the blend's start.
    cameraSetBlendStep(camera, angle);
    SVector axis{fx::trunc16((int32_t(o[1]) * n[2] - int32_t(o[2]) * n[1]) >> 12),
                 fx::trunc16((int32_t(o[2]) * n[0] - int32_t(o[0]) * n[2]) >> 12),
                 fx::trunc16((int32_t(o[0]) * n[1] - int32_t(o[1]) * n[0]) >> 12)};
    vecNormalize(&axis);
    // The frame the blend is heading for, turned on by the new angle.
    int16_t frame[3][3];
    // The turn is added to the old target, not to the half-blended matrix, so a second change of
    // surface during a blend does not lose the rest of the first. Parallel normals give a zero
    // axis and leave the target unchanged.
    quatToMatrix(frame, camera->upTarget);
    const int16_t ax[3] = {axis.x, axis.y, axis.z};
    if (axis.x != 0 || axis.y != 0 || axis.z != 0) lookAtMatrix(ax, frame, angle);
    matrixToQuat(frame, camera->upTarget);
}

void cameraSetUp(CameraState* camera, const SVector& normal) {
    camera->values[CAMERA_VALUE_TILTED_FRAME] = 0;
    camera->steerByStickAngle = 0;
    const int16_t up[3] = {0, 0, 4096};
    const int16_t n[3] = {normal.x, normal.y, normal.z};
    // The angle between the normal and world up sets the length of the blend back to upright, and
    // the old target must still be in place here.
    cameraSetBlendStep(camera, vectorDotCompare(up, n));
    quatIdentity(camera->upTarget);
    matrixIdentity(camera->movementFrame);
    if (!wallView(camera)) {
        int16_t h;
        // The upright frame makes headings measured in the old one meaningless, so the heading is
        // taken afresh from where the camera stands. Target, desired and eased values are set
        // together so that no swing follows.
        headingToPoint(&h, camera->lookAt, camera->position);
        camera->headingTarget = h;
        camera->desiredRotation[2] = h;
        camera->easedRotation[2] = h;
    }
}

void cameraBlendRotation(CameraState* camera) {
    int16_t q[4];
    // Orientations a few units apart are taken as they are: the spherical blend divides by the sine
    // of the angle between them, which the table gives as 0 that close.
    int64_t dot = 0;
    for (int i = 0; i < 4; ++i)
        dot += int64_t(camera->upStart[i]) * camera->upTarget[i];
    // The absolute value is used because a quaternion and its negative are the same orientation.
    // Equal ones give about 4096, so 4090 leaves a small margin.
    if (std::llabs(dot >> 12) >= 4090)
        std::memcpy(q, camera->upTarget, sizeof q);
    else
        quatSlerp(camera->blendFraction, camera->upStart, camera->upTarget, q, 0);
    quatToMatrix(camera->upMatrix, q);
    // The matrix above uses the fraction as it stood before this advance. Testing the remainder
    // first makes the blend end at exactly 4096, which cameraSetBlendStep reads as finished; 13
    // steps of 315 would otherwise stop at 4095.
    if (4096 - camera->blendFraction <= camera->blendStep)
        camera->blendFraction = 4096;
    else
        camera->blendFraction = int16_t(camera->blendFraction + camera->blendStep);
}
