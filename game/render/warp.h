// The warp sequence: the hero (or one placed object) appears or disappears in a green glow with
// converging sparkles, a fixed camera, sounds and the level's voice line. The game state's warp
// counter drives it: positive counts down (appearing), negative counts up (disappearing), 0 idle.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct CameraState;
struct FxParticle;
struct FxSystem;
struct GameState;

inline constexpr int kLevelVoiceEntries = 30;
// The voice category of each level's line, forced near the end of a 100-frame appearance.
extern const int16_t LevelVoiceTable[kLevelVoiceEntries];

void warpSequence(GameState* gs);
// Spawns `count` sparkles of the level's "introfx_" shape at distance `spread` around `centre`, each
// circling the vertical axis through it and converging on a point up to zSpread above or below it.
// Takes one emitter for the call; nothing without the shape or a free emitter.
void spawnWarpSparkles(FxSystem* fx, GameState* gs, int32_t count, int32_t spread, SVector centre,
                       int32_t zSpread);
// A sparkle's update: pulled toward its target in the horizontal plane, then stepped about 30 units
// straight toward it; freed when its life runs out.
void warpSparkleUpdate(FxParticle* particle, FxSystem* fxSystem);

// What the sequence calls in its neighbours; tests put recording fakes here.
struct WarpServices {
    void (*setModeWarp)(GameState* gs);
    bool (*canAct)(GameState* gs);
    void (*clearPlayerWords)(GameState* gs);
    void (*cameraEnterFixed)(CameraState* camera, const int16_t angles[4], int32_t distance,
                             const int16_t offset[3]);
    void (*cameraLeaveFixed)(CameraState* camera);
    int32_t (*sfxIdPlaying)(int32_t id);
    uint32_t (*sfxPlayEx)(int32_t id, int32_t volume, int32_t pan, int32_t pitch);
    void (*voiceForce)(int32_t category);
    bool (*voicePlaying)();
    void (*spawnSparkles)(FxSystem* fx, GameState* gs, int32_t count, int32_t spread, SVector centre,
                          int32_t zSpread);
};
WarpServices warpDefaultServices();
void warpSetServices(const WarpServices& services);
const WarpServices& warpServices();
// Forgets the saved player modes and puts the default services back (start of a run, tests).
void warpStateReset();
