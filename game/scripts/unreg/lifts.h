// A puzzle set of lifts and flaps that wake one another through their placement group: the camera lift
// hops, lands with shrinking bounces and glides a fixed view toward member 4 while the hero rides it; the
// tilting flap tips up, wobbles and settles; the sinking platform sinks 128 when stood on; the rising
// platform plays its animation and rises without end, carrying the hero.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

enum CameraLiftState : int32_t { LIFT_REST = 0, LIFT_HOP = 1, LIFT_BOUNCE = 2 };
enum CameraLiftGlide : int32_t { GLIDE_OFF = 0, GLIDE_RUNNING = 1, GLIDE_ARRIVED = 2 };
inline constexpr int32_t kLiftGravity = -16;
inline constexpr int32_t kLiftHang = 4;         // the hang word at init: no apex pause
inline constexpr int32_t kLiftHangFrames = 46;
inline constexpr int32_t kLiftFirstBounce = 64;
inline constexpr int32_t kLiftGlideFrames = 30;
inline constexpr int32_t kLiftViewDistance = -3000;
// The lift's parameter block keeps the camera's view words while it holds the view: the offsets in words
// 1 to 3, the look angles in half-words 8 to 10 and the view word in word 6 (word 0 stays the object's
// signal word, which a kill may run).
inline constexpr uint32_t kLiftSaveBytes = 28;
inline constexpr uint32_t kLiftViewWord = 6;

struct CameraLiftData {
    int32_t speed;
    int32_t gravity;
    int32_t rider;
    int32_t bounceSpeed;
    int32_t hang;
    int32_t hangCounter;
    int32_t glide;
    int32_t held;
    int32_t glideCounter;
    int32_t state; // word 9: CameraLiftState
    int32_t viewDistance;
    int32_t start[3];
};
static_assert(offsetof(CameraLiftData, state) == 9 * 4);

struct TiltFlapData {
    ScriptWords engine; // state: 0 rest, 1 tipping, 2 wobbling, 3 settling
    int32_t direction;  // 1 down, 2 up
    int32_t counter;
};
inline constexpr int32_t kFlapUp = 1024, kFlapWobbleFrames = 52;

struct SinkPlatformData {
    ScriptWords engine; // state: 0 up, 1 sinking, 2 down, 3 rising
    int32_t rider;
    int32_t speed;
};
inline constexpr int32_t kSinkDepth = 128, kSinkSpeed = 20;

struct RisePlatformData {
    ScriptWords engine;
    int32_t rider;
};
inline constexpr int32_t kRiseSpeed = 10, kRiseAnim = 2, kRiseLoopFrame = 23;

// The private word of a group member that this set writes (its linked word): the last word of its script
// area, which none of this set's own records takes.
inline constexpr int kLinkedWordIndex = 20;

void cameraLiftInit(Object* obj, GameState* gs);
void cameraLiftProcess(Object* obj, GameState* gs);
void cameraLiftCollide(Object* obj, GameState* gs);
void tiltFlapProcess(Object* obj, GameState* gs);
void sinkPlatformProcess(Object* obj, GameState* gs);
void sinkPlatformCollide(Object* obj, GameState* gs);
void risePlatformInit(Object* obj, GameState* gs);
void risePlatformProcess(Object* obj, GameState* gs);
void risePlatformCollide(Object* obj, GameState* gs);

extern const ObjectScript kLiftRows[];
