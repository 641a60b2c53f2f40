// Services of the collision code and the player that shadows and particle spawners call. The
// subsystems that own them install their entries; a null entry behaves as "nothing found" (the probe
// leaves its record as given, state 0) or "no effect".
#pragma once

#include <cstdint>

#include "game/core/addr32.h"

struct GameState;
struct Object;
struct Model;

// A segment query from `from` to `to`. The probe writes the state (0 nothing, 1 sphere, 2 face,
// 3 terrain polygon, 5 box), the hit primitive, the hit normal (4.12) and, on a terrain hit, moves
// `from` to the hit point.
struct GroundProbe {
    int32_t state;
    Addr32 hitPrimitive; // a terrain polygon for state 3
    Object* hitObject;
    int16_t normal[3];
    int16_t from[3];
    int16_t to[3];
    uint32_t flags;
    Object* owner;
};

// Offset of a terrain polygon's u16 flag word, and the flag of polygons that put an object in shade.
inline constexpr uint32_t kTerrainPolygonFlags = 6;
inline constexpr uint32_t kTerrainPolygonBytes = 20;
inline constexpr uint16_t TERRAIN_SHADE = 0x800;

struct RenderServices {
    void (*collisionProbe)(GroundProbe* probe, GameState* gameState) = nullptr;
    // The player's copy of its ground probe (its contact record).
    void (*callCopyPlayerParams)(const GroundProbe* probe) = nullptr;
    // True when the player is not held (movement mode 5) and its flags lack 0x1000: its ground is then
    // probed every frame.
    bool (*playerProbesEveryFrame)(const Object* player) = nullptr;
    // The burst model of a hit on `obj`, a scale vector and a flag (non-zero: scale the shards).
    const Model* (*callPlayerGetWhackEffect)(Object* obj, int16_t scale[3], int32_t* flag) = nullptr;
};
extern RenderServices gRenderServices;
