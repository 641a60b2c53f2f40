// Platforms that move round a centre: the orbit platform circles its own placement point, a wheel car is
// one of the five cars of a wheel of radius 1280 round a hub object, and a big-wheel car one of the
// three cars of a wheel of radius 1800 that turns a chosen car to the bottom while its trigger word is
// set. Each carries a hero standing on it by its own change of position.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

inline constexpr int32_t kWheelCarRadius = 1280;
inline constexpr int32_t kWheelCarSlotAngle = 819; // a fifth of a turn
inline constexpr int32_t kBigWheelRadius = 1800;
inline constexpr int32_t kBigWheelSlotAngle = 1365; // a third of a turn
inline constexpr int32_t kBigWheelBottom = 3072;
inline constexpr int32_t kBigWheelTurnStep = 4;

// Parameter block: radius, start angle, angular speed per frame, plane (0 x/y, 1 x/z).
struct OrbitPlatformData {
    ScriptWords engine;
    int32_t angle;
    int32_t rider; // 1 while the hero stood on it this frame
    int16_t next[3]; // the point shown on the next frame
    int16_t pad;
};
// Parameter block: slot 0..4, hub object (written), hub's index in the group, angular speed.
struct WheelCarData {
    ScriptWords engine;
    int32_t angle;
    int32_t rider;
};
// Parameter block: slot 1..3 (hub at group member 0, cars at members 1..3, each car's pitch speed in
// word 3 of the block of member 5 x slot - 1).
struct BigWheelCarData {
    ScriptWords engine;
    int32_t angle;
    int32_t trigger; // 1: turn the wheel this frame (written by another object or signal)
};

void orbitPlatformInit(Object* obj, GameState* gs);
void orbitPlatformProcess(Object* obj, GameState* gs);
void orbitPlatformCollide(Object* obj, GameState* gs);
void wheelCarInit(Object* obj, GameState* gs);
void wheelCarProcess(Object* obj, GameState* gs);
void bigWheelCarInit(Object* obj, GameState* gs);
void bigWheelCarProcess(Object* obj, GameState* gs);

extern const ObjectScript kWheelPlatformRows[];
