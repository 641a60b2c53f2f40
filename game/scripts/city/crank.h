// Moving platforms of the villain's city ("qorop___"): the crank, the crank platform, the tilting
// platform and the pair of swinging platforms.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kCrankRows[];

// Crank: spun by the hero's attacks, each accepted hit running the level's signal.
inline constexpr int32_t kCrankKick = 256;      // spin added by a hit
inline constexpr int32_t kCrankKickBelow = 384; // a hit adds spin only below this
inline constexpr int32_t kCrankDrag = 16;       // spin lost a frame
inline constexpr uint32_t kFlags2Cranked = 0x400000;
void qorcrnkProcess(Object* obj, GameState* gs);
void qorcrnkCollide(Object* obj, GameState* gs);

// Crank platform: kicked up by its placement's death signal, it falls back to rest below its home.
// Vertical velocity in 1/4096 units a frame.
inline constexpr int32_t kCrankPlatformRest = 384;      // rests this far below its placement
inline constexpr int32_t kCrankPlatformGravity = 2048;  // per frame
inline constexpr int32_t kCrankPlatformFallMax = 32768; // falling limit
inline constexpr int32_t kCrankPlatformKick = 65536;
void crnkpltInit(Object* obj, GameState* gs);
void crnkpltProcess(Object* obj, GameState* gs);
void crnkpltCollide(Object* obj, GameState* gs);

// Tilting platform: wobbles about a point that circles it.
inline constexpr int32_t kTiltRadius = 960;
inline constexpr int32_t kTiltPhaseStep = 32;
void snkplatInit(Object* obj, GameState* gs);
void snkplatProcess(Object* obj, GameState* gs);
void snkplatCollide(Object* obj, GameState* gs);

// Swinging platforms: a touch on one swings its partner about it.
inline constexpr int32_t kSpinPlatformSound = 2328;
inline constexpr int32_t kSpinPlatformScaleStep = 128;
void spnplatInit(Object* obj, GameState* gs);
void spnplatProcess(Object* obj, GameState* gs);
void spnplatCollide(Object* obj, GameState* gs);
