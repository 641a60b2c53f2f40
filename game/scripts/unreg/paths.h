// Objects that travel along a list of path points with the object system's path step: the stop
// platform (rideable; it can start waiting, stop at the end of its path or fall away there), the
// platform starter (an invisible box that restarts its group's stop platform while the hero is inside),
// the path runner (runs its path once and goes) and the runner spawner (makes runners at a fixed period).
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/objects/services.h"

struct GameState;

// A path point (level data, 12 bytes): Placement, its live object (written at init), frames of the leg
// that ends at it.
inline constexpr uint32_t kPathPointBytes = 12;
// Point i's position: its live object's, else its placement's.
SVector pathPointPosition(Addr32 points, int32_t i);
int32_t pathPointFrames(Addr32 points, int32_t i);
// The path words `w` for a start from the object's position: toward point 0 (where the object is put),
// then on to point 1, the first leg lasting `frames`.
void pathStartAtFirstPoint(Object* obj, int32_t* w, Addr32 points, int32_t count, int32_t frames,
                           uint32_t pathFlags);

// StopPlatform block: word 0 point count, word 1 flags, word 2 the PathPoint array.
enum StopPlatformFlags : uint32_t {
    STOP_WRAP = 0x1,
    STOP_FALL_AT_END = 0x2,
    STOP_START_WAITING = 0x4,
    STOP_AT_END = 0x8,
};
inline constexpr int32_t kStopGravity = -15, kStopTopFall = -160, kStopHop = 100, kStopFallDepth = 4000;
inline constexpr int32_t kRiderMark = 2;

// Words 0..8 are the path step's (PathWord).
struct StopPlatformData {
    int32_t path[9];
    int32_t state; // 0 moving, 1 waiting, 2 falling
    int32_t rider; // 1 while the hero touched it this frame
    int32_t riderMark; // 2 while the hero rode it in the last processed frame
    int32_t vspeed;
    int32_t gravity;
    int32_t fallStartZ;
    int16_t previous[3];
    int16_t pad;
};
// PlatformStarter block: sizes along y, x and z (full sizes, centred on it), mode. Its group's member 1
// (numbered from 0) is the platform.
struct PlatformStarterData {
    int32_t path[9]; // unused: keeps the state at word 9
    int32_t state;   // 1 while the hero is inside the box this frame
};
// A runner's path block: word 0 point count, word 4 the PathPoint array. Its creator names it; a runner
// whose creator named none takes its own parameter block (a spawner's child shares the spawner's, whose
// words 0, 3 and 4 are free for it).
struct PathRunnerData {
    int32_t path[9];
    int32_t state;
    Addr32 pathBlock;
    int16_t previous[3];
    int16_t pad;
};
// RunnerSpawner block: word 1 flags (0x20 spawning), word 2 period in frames.
inline constexpr uint32_t kSpawnerOn = 0x20;
inline constexpr int32_t kRunnerSpawnRow = 18; // "sparkb__"
struct RunnerSpawnerData {
    int32_t path[9];
    int32_t state;
    int32_t counter;
};

void stopPlatformInit(Object* obj, GameState* gs);
void stopPlatformProcess(Object* obj, GameState* gs);
void stopPlatformCollide(Object* obj, GameState* gs);
void platformStarterProcess(Object* obj, GameState* gs);
void pathRunnerInit(Object* obj, GameState* gs);
void pathRunnerProcess(Object* obj, GameState* gs);
void runnerSpawnerInit(Object* obj, GameState* gs);
void runnerSpawnerProcess(Object* obj, GameState* gs);

extern const ObjectScript kPathRows[];
