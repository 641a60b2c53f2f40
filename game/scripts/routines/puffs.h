// The six-puff pattern: six puffs thrown from a muzzle point, fanned forward and turned by the shooter's
// yaw (the cartoon hunter's shots and the props that copy them).
#pragma once

#include <cstdint>

#include "game/render/fx.h"

inline constexpr int kPuffCount = 6;
inline constexpr int16_t kPuffLife = 15;
// The puffs' velocities before the yaw turns them: forward is -y.
inline constexpr int16_t kPuffVelocities[kPuffCount][3] = {{16, -50, 32},  {32, -50, 0},  {16, -50, -32},
                                                           {-16, -50, 32}, {-32, -50, 0}, {-16, -50, -32}};

// The landing puff's velocities (the cartoon props' landings), thrown out and up.
inline constexpr int16_t kLandingPuffVelocities[kPuffCount][3] = {{32, 64, 20},  {64, 0, 20},  {32, -64, 20},
                                                                  {-32, 64, 20}, {-64, 0, 20}, {-32, -64, 20}};

// One shard of the model's first polygon per velocity, each turned by the yaw; a model with a UV
// animation animates them. Returns how many were made (fewer when the particle pools run out).
int spawnPuffs(const Model* puff, const SVector& at, const int16_t (*velocities)[3], int count, int16_t yaw,
               FxSystem* fxSystem);
// Shards of the model's first polygon at the point; a model with a UV animation animates them. Returns
// how many were made (fewer when the particle pools run out).
int spawnSixPuffs(const Model* puff, const SVector& at, int16_t yaw, FxSystem* fxSystem);
