// Two shooters and their missiles: the ball lobber throws a ball every 30 frames in a spread round the
// direction away from the hero; the ball flies an arc, lands on its floor height and is removed beyond
// its range. The turret sweeps back and forth and fires a shot every 15 frames a quarter turn on from the
// last; the shot flies straight, drops, and leaves an impact object at its drop depth.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Rows of the spawn table that the shooters make: the ball, the shot and the shot's impact.
inline constexpr int32_t kLobbedBallRow = 17, kTurretShotRow = 19, kShotImpactRow = 20;
inline constexpr int32_t kLobberPeriod = 30, kLobberSpread = 768, kLobBallSpeed = 256, kLobBallRange = 2700;
inline constexpr int32_t kLobGravity = -16, kLobAcross = 32;
inline constexpr int32_t kTurretPeriod = 15, kTurretFireFrame = 6, kTurretShotImpactRise = 150;

// Parameter block: floor height handed to each ball.
struct LobberData {
    ScriptWords engine; // state 1: active
    int32_t counter;
};
struct LobBallData {
    ScriptWords engine; // state: 0 rising, 1 falling
    int32_t speed;
    int32_t gravity;
    int32_t across; // horizontal speed
    int32_t direction;
    int32_t range;
    int32_t floor;
};
// Parameter block: drop depth handed to each shot.
struct TurretData {
    ScriptWords engine; // state: 0 sweeping, 1 aiming, 2 firing
    int32_t target;
    int32_t phase;
    int32_t heading; // fire heading
    int32_t counter;
};
struct TurretShotData {
    ScriptWords engine;
    int32_t direction;
    int32_t drop;
    int32_t speed;
};

void lobberInit(Object* obj, GameState* gs);
void lobberProcess(Object* obj, GameState* gs);
void lobBallInit(Object* obj, GameState* gs);
void lobBallProcess(Object* obj, GameState* gs);
void lobBallCollide(Object* obj, GameState* gs);
void turretInit(Object* obj, GameState* gs);
void turretProcess(Object* obj, GameState* gs);
void turretShotProcess(Object* obj, GameState* gs);

extern const ObjectScript kLobberRows[];
