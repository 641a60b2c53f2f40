// Moving objects that fall: the crumbling carrier waits for a touch, then travels sideways carrying a
// row of segments that drop off one after another and tumble down, and falls itself once the last has
// gone; the ball carrier flies a ballistic path (or rides a host) and, landing on flagged ground, lets
// go of the "fball___" that rides it and dies.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

inline constexpr int32_t kCrumbleStep = 40;     // units a frame along yaw + a quarter turn
inline constexpr int32_t kCrumbleFallDepth = 512; // below home z: removed
inline constexpr int32_t kCrumbleDropWait = 30;
inline constexpr int32_t kBallTopFall = -160;
// Terrain polygon flags the ball carrier reads.
inline constexpr uint16_t kBallFaceNoLift = 0x1, kBallFaceLetGo = 0x8;
inline constexpr uint32_t kBallRiderHeld = 0x8000; // object flag the rider loses when let go

// Block: +0 segment count n; +4 next segment to drop; +8 + 8i segment placement i; +12 + 8i its object
// (written).
struct CrumbleCarrierData {
    ScriptWords engine;
    int32_t state; // 0 waiting, 1 travelling, 2 falling
    int32_t vspeed;
    int32_t gravity;
    int16_t homeZ;
    int16_t pad;
};
// The area holds no engine words: segments have no key set and no key sound.
struct CrumbleSegmentData {
    int32_t state; // 0 carried, 1 dropping
    int32_t timer;
    int32_t hspeed;
    int32_t slow;
    int32_t vspeed;
    int32_t gravity;
    int16_t homeZ;
    int16_t pad;
    ObjectRef carrier; // the carrier that spawned it (also its parent)
};

// Type data: +0 horizontal speed. Host, heading and rider are set by whoever makes or links the ball.
struct BallCarrierData {
    int32_t vspeed;
    int32_t gravity;
    ObjectRef host; // none while flying
    int32_t heading;
    ObjectRef rider;
};

void crumbleCarrierInit(Object* obj, GameState* gs);
void crumbleCarrierProcess(Object* obj, GameState* gs);
void crumbleCarrierCollide(Object* obj, GameState* gs);
void crumbleSegmentInit(Object* obj, GameState* gs);
void crumbleSegmentProcess(Object* obj, GameState* gs);
void ballCarrierInit(Object* obj, GameState* gs);
void ballCarrierProcess(Object* obj, GameState* gs);
void ballCarrierCollide(Object* obj, GameState* gs);

extern const ObjectScript kCarrierRows[];
