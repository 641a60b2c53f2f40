// Things the hero stands on that answer its weight: the wobbling platform, which tilts toward where the
// hero stands and sags when it lands, and the see-saw, which tilts about y and pushes the hero down its
// slope. Both carry a standing hero and pass their contacts on to the default collide.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kTeeterRows[];

// Wobbling platform block (FunPlatParams): i16 tilt limit, i16 tilt-rate limit (angle units, per frame).
namespace funplatp {
inline constexpr uint32_t kTiltLimit = 0, kRateLimit = 2, kBytes = 4;
} // namespace funplatp
// See-saw block (TeeterParams): i16 damping (non-zero: strong), tilt limit, tilt-rate limit, slide threshold.
namespace teeterp {
inline constexpr uint32_t kDamping = 0, kTiltLimit = 2, kRateLimit = 4, kSlide = 6, kBytes = 8;
} // namespace teeterp
inline constexpr int32_t kFunplatLanding = -16384, kFunplatStanding = -4096;
inline constexpr int32_t kFunplatQueryHeight = 128; // the init's terrain line query, up from the platform
inline constexpr int32_t kTeeterSlidePush = 32;
inline constexpr uint32_t kTeeterCreakFlag = 0x1000; // second flag word: the creak sound event

// All 4.12 unless said.
struct FunplatData {
    int32_t torque[2], rate[2], tilt[2];
    int32_t restZ; // units
    int32_t sagForce, sagVelocity, sag;
    ObjectRef rider, previousRider;
};
struct TeeterData {
    int32_t rate;
    int32_t torque;
    ObjectRef rider;
    int32_t tilt;
    int16_t creak;
    int16_t creakHold;
};

void funplatInit(Object* obj, GameState* gs);
void funplatProcess(Object* obj, GameState* gs);
void funplatCollide(Object* obj, GameState* gs);
void teeterInit(Object* obj, GameState* gs);
void teeterProcess(Object* obj, GameState* gs);
void teeterCollide(Object* obj, GameState* gs);
