// The final boss's bomb (qorbomb_), which flies for 30 frames from the boss's hand to a point on the
// ground and bursts into debris there, and the blast it leaves (qorxpl__), a growing sphere that hurts
// the hero.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/geometry.h"

struct FxParticle;
struct FxSystem;
struct GameState;
struct Object;

extern const ObjectScript kQorbombRows[];
void qorbombLevelReset();

inline constexpr int32_t kBombFlightFrames = 30;
inline constexpr int32_t kQorBlastGrowth = 157, kQorBlastRadius = 600;

struct QorbombData {
    SVector start, end;
    uint16_t elapsed;
    uint16_t spin, tilt, heading;
    int32_t zFixed, zSpeed, zAccel;
    Addr32 fxType, blastType;
};

QorbombData& qorbombData(Object* bomb);
// The thrower's set-up of a new bomb at its position: the flight to `end`, reaching its height on frame
// 29 and landing on frame 30.
void qorbombLaunch(Object* bomb, const SVector& end);

void qorbombInit(Object* obj, GameState* gs);
void qorbombProcess(Object* obj, GameState* gs);
void qorbombDebrisUpdate(FxParticle* particle, FxSystem* fx);
void qorxplInit(Object* obj, GameState* gs);
void qorxplProcess(Object* obj, GameState* gs);
