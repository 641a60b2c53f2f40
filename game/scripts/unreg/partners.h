// Platforms that spawn and drive partner objects: a pair of leap stones that take turns hopping along
// their waypoints, a ring wheel whose parent spawns further wheels that carry objects round vertical
// circles, and a pair of balance pads where the pad stood on sinks and its partner rises.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;

// Flags of the first word of the three types' blocks.
inline constexpr uint32_t kPartnerSpawnedOne = 0x1; // this one spawned its partner (written)
inline constexpr uint32_t kPartnerIsSpawned = 0x2;  // spawned by its partner: spawns nothing
inline constexpr uint32_t kLeapMayStart = 0x4;      // a touch on this stone starts its partner (written)

inline constexpr int32_t kRingCoolDown = 20;
inline constexpr int32_t kBalancePadDepth = 10; // contact depth above which a pad is stood on

// LeapStone block: +0 flags; +4 i16 x3 start of the hop (written); +12 waypoint count; +16 next index;
// +20 partner placement; +24 partner object (written); +28 + 8i waypoint i; +32 + 8i its object (written).
// Type data: +0 hop frames (at least 1: fewer is no hop), +4 sideways amplitude.
// The area holds no engine words: the type has no key set and no key sound.
struct LeapStoneData {
    int32_t state; // 0 resting, 1 hopping
    int32_t arc;   // -1024 .. 1024 (kept as its 12-bit value)
    int32_t heading;
    int32_t aim;
    int32_t counter;
    int16_t base[3];
    int16_t pad;
    ObjectRef partner;
};
// RingWheel block: +0 flags; +4 radius; +8 i16 child count; +10 i16 x3 centre (written); +16 + 8i child
// placement i; +20 + 8i its object (written). Its state is the area's first word, which a wheel that
// hits another reads as that one's speed.
struct RingWheelData {
    int32_t state; // 0 turning, 1 stopped, 2 stopping
    int32_t angle;
    int32_t speed;
    int32_t timer;
    int16_t offset[2];
    int16_t baseZ;
    int16_t pad;
};
// BalancePad block: +0 flags; +4 top speed; +8 partner placement; +12 partner object (written).
struct BalancePadData {
    int32_t state; // 0 settling, 1 pressed, 2 lifted
    int32_t speed;
    int32_t step;
    ObjectRef partner;
};

void leapStoneInit(Object* obj, GameState* gs);
void leapStoneProcess(Object* obj, GameState* gs);
void leapStoneCollide(Object* obj, GameState* gs);
void ringWheelInit(Object* obj, GameState* gs);
void ringWheelProcess(Object* obj, GameState* gs);
void ringWheelCollide(Object* obj, GameState* gs);
void balancePadInit(Object* obj, GameState* gs);
void balancePadProcess(Object* obj, GameState* gs);
void balancePadCollide(Object* obj, GameState* gs);

extern const ObjectScript kPartnerPlatformRows[];
