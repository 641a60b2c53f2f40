// The jumping fish: it leaps out of the water along its key tracks and splashes each time it crosses
// the surface, with droplets that keep coming from the splash for a few frames.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/geometry.h"

struct GameState;
struct Object;

extern const ObjectScript kFishRows[];

// Type data (FishTypeData): i32 the surface's height above the placement (default 128); a height of 0
// or more starts the fish under water (model 1).
inline constexpr int32_t kFishDefaultSurface = 128;
inline constexpr int16_t kFishSplashFrames = 10;
inline constexpr int32_t kFishDropSize = 8192;
inline constexpr int kFishBurst = 16;
inline constexpr int32_t kFishSplashSound = 2304;
inline constexpr int16_t kFishOutModel = 0, kFishUnderModel = 1;

struct FishData {
    int32_t water; // the placement's height
    int32_t splash; // frames of droplets left
    SVector splashAt;
    int16_t pad;
};

void grrfishInit(Object* obj, GameState* gs);
void grrfishProcess(Object* obj, GameState* gs);
void grrfishCollide(Object* obj, GameState* gs);
// One droplet of the level's water effect at the point, its size scaled by size / 4096, shrinking away.
void grrfishSpawnDrops(const SVector& point, int32_t size);
