// The final level's scripted camera (qorcam__): an invisible object that puts the camera in the held
// mode and every frame places it on an orbit around its own x, y at the hero's height plus 256, its
// heading trailing the direction to the hero's focus by an eighth of a turn.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kQorcamRows[];

// The placement's block (level data).
struct QorcamParams {
    int16_t unused0, unused1, pitch, unused3, distance;
};
inline constexpr QorcamParams kQorcamDefaults{2048, 0, -512, -1, 2500};
inline constexpr int32_t kQorcamLag = 512, kQorcamTurn = 64, kQorcamRaise = 256;

struct QorcamData {
    int16_t orbit[3];
    int16_t velocity[3], accel[3];
    int16_t pad;
    int16_t desiredVelocity[3], desiredAccel[3];
    Addr32 params; // the placement's block, or 0 for the default
};

QorcamParams qorcamParams(const Object* obj);
void qorcamInit(Object* obj, GameState* gs);
void qorcamProcess(Object* obj, GameState* gs);
