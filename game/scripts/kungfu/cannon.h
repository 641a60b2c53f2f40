// The cannon and its balls: the hero turns the cannon by pushing its side (in steps of 512, at most
// to +-1024 unless its flags allow a full turn) and fires it by hitting it; one ball at a time flies
// from the muzzle along the barrel under gravity and bursts on the terrain or on a strong enough hit.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// The cannon's block: the placement's parameter block, else the type data (12 bytes): +4 i16 launch
// speed, +6 i16 elevation in degrees, +8 i16 gravity (its magnitude falls), +10 u16 flags.
inline constexpr uint32_t kCannonBlockBytes = 12;
inline constexpr uint16_t kCannonTurnsFreely = 0x2; // block flag: no +-1024 limit
inline constexpr uint16_t kCannonPushed = 0x1;      // record flag: pushed this frame
inline constexpr int32_t kCannonFireSound = 2331, kCannonTurnSound = 2311;
inline constexpr int16_t kCannonMuzzleForward = 640, kCannonMuzzleUp = 140;
inline constexpr int16_t kCannonTurnStep = 512, kCannonTurnLimit = 1024, kCannonTurnSpeed = 17;
inline constexpr int16_t kCannonPushAngle = 50; // the hero this far off the barrel axis can push
enum CannonState : int32_t { CANNON_READY = 1, CANNON_FIRE = 2 };

struct CannonData {
    int16_t muzzleForward;
    int16_t muzzleUp;
    int16_t horizontalSpeed;
    int16_t verticalSpeed;
    int16_t gravity;
    uint16_t flags;
    int16_t pushFrames;
    int16_t cooldown;
    int16_t turnSpeed;
    int16_t targetYaw;
    int16_t aim[2]; // the hero seen from the cannon: angle off the barrel (0..2048), elevation
    int16_t liveBalls;
    int16_t pad;
    int32_t state;
};

struct CannonBallData {
    DeathMotionWords death;
    int32_t velocity[3];
    int32_t gravity;
    ObjectRef cannon;
};

// The two aim angles of a point seen from the object: how far (0..2048) it lies off the object's local
// +x axis (the barrel) in the ground plane, and its elevation above that plane.
void cannonAimAngles(const Object* obj, const SVector& point, int16_t out[2]);

void cannonInit(Object* obj, GameState* gs);
void cannonProcess(Object* obj, GameState* gs);
void cannonCollide(Object* obj, GameState* gs);
void canballInit(Object* obj, GameState* gs);
void canballProcess(Object* obj, GameState* gs);
void canballCollide(Object* obj, GameState* gs);

extern const ObjectScript kCannonRows[];
