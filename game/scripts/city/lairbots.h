// The lair robot and the flipping platform of the villain's city ("qorop___").
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kLairBotRows[];

enum QorbotState : int32_t {
    QORBOT_HUNT = 0,
    QORBOT_RIDDEN = 1,
    QORBOT_SQUASHED = 2,
    QORBOT_STUNNED = 3,
    QORBOT_RECOVERING = 4,
    QORBOT_STRIKING = 5,
    QORBOT_KNOCKED = 6,
    QORBOT_FALLING = 7,
};
enum QorbotAnim : int32_t { QORBOT_ANIM_IDLE = 0, QORBOT_ANIM_STRIKE = 1, QORBOT_ANIM_KNOCKED = 2, QORBOT_ANIM_SQUASHED = 3 };
inline constexpr int32_t kQorbotHover = 642;     // above the hero at creation
inline constexpr int32_t kQorbotHoverLive = 337; // above a grounded hero's reference height
inline constexpr int32_t kQorbotNear = 256, kQorbotFar = 768;
inline constexpr int32_t kQorbotStrikeAbove = 50; // strikes only from more than this above the hero
inline constexpr int32_t kQorbotSquashPose = 40;  // the squash animation's held frame
inline constexpr int32_t kQorbotStunFrames = 45;
inline constexpr int32_t kQorbotKnockSpeed = 80;
inline constexpr int32_t kQorbotFloorNormal = 2300; // contact normal z (4.12) of a floor
inline constexpr int32_t kQorbotLostDrop = 320;
void qorbotInit(Object* obj, GameState* gs);
void qorbotProcess(Object* obj, GameState* gs);
void qorbotCollide(Object* obj, GameState* gs);

enum QorplatState : int32_t { QORPLAT_DRIFT = 0, QORPLAT_RIDDEN = 1 };
inline constexpr int32_t kQorplatSpeed = 24;
inline constexpr int32_t kQorplatFirstRide = 7; // ride length D of a fresh platform
inline constexpr int32_t kQorplatLateRide = 30; // D of a ride soon after a flip
inline constexpr int32_t kQorplatRestFrames = 60;
inline constexpr int32_t kQorplatSpin = 320;
inline constexpr int32_t kQorplatFling = 160;
inline constexpr int32_t kQorplatSound = 2310;
void qorplatInit(Object* obj, GameState* gs);
void qorplatProcess(Object* obj, GameState* gs);
void qorplatCollide(Object* obj, GameState* gs);
