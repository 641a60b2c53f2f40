// Ledge grab and climb: three probes ahead of a falling hero find a wall with a flat, grabbable top
// within reach and free space above it; the hero is pinned to the wall and climbs with gravity off,
// following the ledge when it belongs to a moving object, and stands on top at the end.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct GameState;
struct Object;
struct PadState;
struct PlayerState;

inline constexpr int32_t kLedgeReach = 368;       // ahead of the hero
inline constexpr int32_t kLedgeProbeHeight = 150; // above the hero's feet
inline constexpr int32_t kLedgeWallDrop = 32;     // the wall probe runs this far below the top
inline constexpr int32_t kLedgeStandOff = 240;    // the hero hangs this far back from the wall
inline constexpr int32_t kLedgeFlatness = 4034;   // a top's normal z must exceed this (4096 flat)
inline constexpr int32_t kLedgeMinHeight = 512;   // above the ground, exclusive
inline constexpr int32_t kLedgeClimbDrop = 114;   // the end position below segment 1's translation

enum LedgeProbeMode : int32_t {
    LEDGE_PROBE_ANY = 0, // whether anything was hit
    LEDGE_PROBE_TOP = 1, // whether a grabbable top was hit
};

// One probe from `from` to `to` with the hero as owner and ignored; a hit writes its point into `to`.
// The top mode records the object hit in PlayerState +168 (none for the terrain).
int32_t playerProbeLedge(SVector* from, SVector* to, PlayerState* ps, int32_t mode);
void playerLedgeGrabTest(Object* player, GameState* gs, PlayerState* ps);
void playerStateLedgeClimb(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
