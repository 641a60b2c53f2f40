// The bumper car: parked until the hero stands in it, then driven with the direction pad relative to the
// camera; it bounces off walls and other cars and is shattered after three rams by hero-driven cars. A car
// set wandering (state 0, from outside) drives itself with random turns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

enum BumperCarState : int32_t { BUMPER_WANDER = 0, BUMPER_DRIVEN = 2, BUMPER_PARKED = 4 };
inline constexpr int32_t kBumperSpeed = 112, kBumperAccel = 8, kBumperHitPoints = 3;
inline constexpr int32_t kBumperRecovered = 64;  // the speed at which a bump is over
inline constexpr int32_t kBumperRamWindow = 120; // rams count while the rammed car is this young
inline constexpr int32_t kBumperCoolDown = 10;
inline constexpr int32_t kBumperSeat = 100;      // the hero sits this far above the car

struct BumperCarData {
    int32_t speed; // along the yaw, signed
    int32_t accel;
    int32_t rider;
    int32_t bumped; // reversed once this frame already
    int32_t bump;   // recovering from a bump
    int32_t turnCounter; // frames of the current random turn; negative: none
    int32_t turnDirection;
    int32_t frames; // processed frames since creation
    int32_t hitPoints;
    int32_t state; // word 9: BumperCarState
    int32_t coolDown;
};
static_assert(offsetof(BumperCarData, state) == 9 * 4);

void bumperCarInit(Object* obj, GameState* gs);
void bumperCarProcess(Object* obj, GameState* gs);
void bumperCarCollide(Object* obj, GameState* gs);

extern const ObjectScript kBumperRows[];
