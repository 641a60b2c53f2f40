// Services of the collision code and the player that shadows and particle spawners call. The probe
// is the collision code's own (tests may replace it); the player installs its entries; a null entry has
// no effect (a null probe leaves its record as given, state 0).
#pragma once

#include <cstdint>

struct CollisionProbe;
struct GameState;
struct Model;
struct Object;

void collisionProbe(CollisionProbe* probe, GameState* gameState);

// RenderServices{} holds the defaults.
struct RenderServices {
    void (*collisionProbe)(CollisionProbe* probe, GameState* gameState) = ::collisionProbe;
    // The player's copy of its ground probe (its contact record).
    void (*callCopyPlayerParams)(const CollisionProbe* probe) = nullptr;
    // True when the player is not held (movement mode 5) and its flags lack 0x1000: its ground is then
    // probed every frame.
    bool (*playerProbesEveryFrame)(const Object* player) = nullptr;
    // The burst model of a hit on `obj`, a scale vector and a flag (non-zero: scale the shards).
    const Model* (*callPlayerGetWhackEffect)(Object* obj, int16_t scale[3], int32_t* flag) = nullptr;
};
extern RenderServices gRenderServices;
