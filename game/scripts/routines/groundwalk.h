// Terrain following for walking enemies without the hero's physics: find walkable ground under an
// object, and take one step along its facing that looks ahead for ground, snaps onto it, falls, or
// stops at an edge.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct Object;

// A probe reaches at least this far up and down; only ground within the caller's reach counts.
inline constexpr int16_t kGroundProbeMinReach = 128;

// Walkable ground within `reach` of the object's height straight below or above it. `out` (may be
// null) gets the hit point, or the object's position when there is none.
bool probeGroundBelow(Object* obj, int16_t reach, SVector* out);

enum WalkResult : int16_t {
    WALK_FALLING = 0,
    WALK_ON_GROUND = 1,
    WALK_AT_EDGE = 2,
};
// One step of `step` along the facing, looking 2 x step ahead; `fallStep` (negative) is the drop per
// call while no ground is within one fall step.
int16_t walkOnGround(Object* obj, int16_t step, int16_t fallStep, int16_t reach, bool stopAtEdge);
