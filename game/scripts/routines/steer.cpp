/*
 * Steers objects in small per-call steps and holds points within a ring. The turning functions
 * reduce to one yaw calculation and report when the goal is reached, so a script can call them
 * repeatedly until they return 1. Squared distances are summed in 64 bits so that they cannot
 * overflow.
 */
#include "game/scripts/routines/steer.h"

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/object.h"
#include "game/objects/services.h"

// A direction of (1, 0) has bearing 0 and gives yaw 1024; the mask wraps negative sums into
// 0..4095.
int16_t yawFacing(int32_t dx, int32_t dy) {
    return int16_t((ratan2(dy, dx) + 1024) & fx::kAngleMask);
}

int32_t turnTowardPoint(Object* obj, const SVector& point, GameState*, int16_t step) {
    // rot.z leaves out the placement's yaw that the object is drawn with.
    const int32_t heading = objectYawFor(obj, yawFacing(point.x - obj->pos.x, point.y - obj->pos.y));
    turnToward(&obj->rot.z, heading, step);
    return (obj->rot.z & fx::kAngleMask) == heading ? 1 : 0;
}

int32_t turnTowardPlayer(Object* obj, GameState* gs, int16_t step) {
    if (gs == nullptr || gs->player == nullptr) return 0;
    return turnTowardPoint(obj, gs->player->pos, gs, step);
}

int32_t clampRadius2D(SVector* point, const SVector& centre, int32_t minimum, int32_t maximum) {
    const int64_t dx = point->x - centre.x, dy = point->y - centre.y;
    const int64_t d = int64_t(isqrt64(uint64_t(dx * dx + dy * dy)));
    // A point on the centre has no direction to move along, and the scaling below would divide by
    // zero.
    if (d == 0) return RING_INSIDE;
    int64_t to;
    int32_t result;
    if (d < minimum) {
        to = minimum, result = RING_PUSHED_OUT;
    } else if (d > maximum) {
        to = maximum, result = RING_PULLED_IN;
    } else {
        return RING_INSIDE;
    }
    // With the centre at 0, point (30, 40) and minimum 100, d is 50 and the point becomes (60,
    // 80).
    point->x = int16_t(centre.x + dx * to / d);
    point->y = int16_t(centre.y + dy * to / d);
    return result;
}

int32_t moveTowardPoint(Object* obj, GameState*, const SVector& point, int32_t step) {
    const int64_t dx = point.x - obj->pos.x, dy = point.y - obj->pos.y, dz = point.z - obj->pos.z;
    const int64_t d = int64_t(isqrt64(uint64_t(dx * dx + dy * dy + dz * dz)));
    // At a distance of exactly `step` the object lands on the point but 0 is returned; the next
    // call returns 1.
    if (d < step) {
        obj->pos = point;
        return 1;
    }
    obj->pos.x = int16_t(obj->pos.x + dx * step / d);
    obj->pos.y = int16_t(obj->pos.y + dy * step / d);
    obj->pos.z = int16_t(obj->pos.z + dz * step / d);
    return 0;
}
