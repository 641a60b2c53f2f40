// Steering steps that bosses and enemies repeat: turning the yaw toward the hero or a point, keeping a
// point within a ring around a centre, and moving straight toward a point.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct GameState;
struct Object;

// The yaw that faces along (dx, dy): forward is local -y, so the bearing plus a quarter turn, 0..4095.
int16_t yawFacing(int32_t dx, int32_t dy);
// Turns the yaw by at most `step` toward facing the point; 1 once it faces it exactly.
int32_t turnTowardPoint(Object* obj, const SVector& point, GameState* gs, int16_t step);
int32_t turnTowardPlayer(Object* obj, GameState* gs, int16_t step);

enum RingClamp : int32_t {
    RING_PUSHED_OUT = -1, // was inside the inner circle, now on it
    RING_INSIDE = 0,
    RING_PULLED_IN = 1, // was outside the outer circle, now on it
};
// Moves the x, y point along the line from the centre so that its distance lies in min..max (z is
// ignored); a point on the centre stays.
int32_t clampRadius2D(SVector* point, const SVector& centre, int32_t minimum, int32_t maximum);
// Moves the object `step` straight toward the point (0), or onto it when it is nearer than that (1).
int32_t moveTowardPoint(Object* obj, GameState* gs, const SVector& point, int32_t step);
