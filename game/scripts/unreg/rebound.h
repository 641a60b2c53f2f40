// Three behaviours and two routines of their set: the rebounder falls under gravity and leaves a contact
// along its push-out; the wanderer roams round its placement and chases a point ahead of a hero who comes
// near; the deflector throws the hero back with his own motion mirrored in the contact plane. With them a
// reflection of a velocity off a circle round the final arena's centre and a particle fill that keeps a
// polygon's corners as they stand.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/fx.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

inline constexpr int32_t kReboundGravity = -5, kReboundLimit = 50, kReboundHitFactor = 10;
inline constexpr int16_t kWanderRadiusDefault = 2000;
inline constexpr int32_t kWanderRoamSpeed = 20, kWanderChaseSpeed = 50;
inline constexpr int32_t kWanderTurn = 256, kWanderMinNormalZ = 3547, kWanderStepHeight = 256;
inline constexpr int64_t kWanderNotice = 1024, kWanderLose = 2048;
inline constexpr int32_t kArenaCentreX = 11520, kArenaCentreY = 9850;
inline constexpr int16_t kPolygonParticleLife = 300;

enum WandererMode : uint32_t { WANDER_ROAM = 0, WANDER_NOTICED = 1, WANDER_CHASE = 2 };

// The rebounder uses the spring block as it stands: velocity, acceleration (gravity in z), limits.
// Parameter block: i16 wander radius (2000 without a block).
struct WandererData {
    ScriptWords engine;
    uint32_t mode; // WandererMode
    int16_t heroBefore[3];
    int16_t goal[3];
    int32_t retarget;
};
struct DeflectorData {
    ScriptWords engine;
    int16_t heroBefore[3];
    int16_t heroNow[3];
};

// out = v - 2 ((n k) >> 12), k = (v . n) >> 12, with n a unit normal in 4.12.
void reflectVector(int32_t out[3], const int32_t v[3], const SVector& n);
// Mirrors the object's horizontal velocity (units x 4096 a frame, spring block words 0 and 1) off the
// circle round the final arena's centre through the object.
void reflectOffArenaCentre(Object* obj);
// A particle whose corners are the polygon's vertices as they stand, at the emitter's translation; the
// update defaults to the ballistic one, velocity and spin (the acceleration slot) to 0; it lives 300
// frames.
void fxInitFromPolygonAbsolute(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* ignored,
                               const ModelPolygon* polygon, Addr32 vertices, const SVector* ignoredPosition,
                               const SVector* velocity, const SVector* spin, FxSystem* fxSystem,
                               int16_t ignoredLife);

void reboundInit(Object* obj, GameState* gs);
void reboundProcess(Object* obj, GameState* gs);
void reboundCollide(Object* obj, GameState* gs);
void wandererInit(Object* obj, GameState* gs);
void wandererProcess(Object* obj, GameState* gs);
void deflectorProcess(Object* obj, GameState* gs);
void deflectorCollide(Object* obj, GameState* gs);

extern const ObjectScript kReboundRows[];
