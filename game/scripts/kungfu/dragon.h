// The serpent dragon: its head swims along its placement's path pulling a chain of body segments behind
// it on the same path, the body rolling in a travelling wave; the head turns toward a hero in front of
// it and breathes a stream of flames at one close by. Every strong hit on the head or a segment takes the
// last tail segment off; with none left the dragon dies and its placement's death list runs.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/kungfu/kfcommon.h"

struct GameState;

// Parameter block of the head: +0 u32 death Signal, +4 i16 start key, +8 u32 count (1 + segments), +12
// count Placement pointers: the head's own, then the body from the neck to the tail.
inline constexpr uint32_t kDragonParamBytes = 12;
// Type data (optional, 16 bytes): laid over the first sixteen bytes of the dragon's own fields.
inline constexpr uint32_t kDragonTypeDataBytes = 16;
inline constexpr char kDragonHeadName[] = "draga___"; // object name a segment finds its head by

inline constexpr uint16_t kDragonScalesSet = 0x2, kDragonFlameHit = 0x4;
inline constexpr uint32_t kDragonKilled = 0x8000;
inline constexpr int16_t kDragonRelaxed = 8192; // a head angle holding this has no offset
inline constexpr int32_t kDragonHitFrames = 15, kDragonHitStrength = 8, kDragonShove = 64;
inline constexpr int32_t kDragonSteerLimit = 1500, kDragonSteerStep = 64;
inline constexpr int32_t kDragonBreathFloor = -512; // the hero lower than this under the head is safe
inline constexpr int32_t kDragonFlameSpeed = 92, kDragonFlameSpread = 4;
inline constexpr int32_t kDragonLoopSound = 2315, kDragonHitSound = 2313, kDragonFlameSound = 2312;
inline constexpr int32_t kDragonRange = 7500;
inline constexpr int16_t kDragonBodyScale = 6144, kDragonTailScale = 1024;
enum DragonState : int16_t { DRAGON_WAITING = 0, DRAGON_ALIVE = 1, DRAGON_DEAD = 3 };
enum DragonBreath : int16_t { BREATH_IDLE = 0, BREATH_OPEN = 1, BREATH_HOLD = 2, BREATH_CLOSE = 3 };

struct DragonData {
    DeathMotionWords death;
    // The type data's sixteen bytes land on these.
    uint16_t flags;
    int16_t startKey;
    int16_t speed;
    int16_t breathReach;
    int16_t breathLength;
    int16_t breathCooldown;
    int16_t waveAmplitude;
    int16_t flameLife;
    // Working fields.
    int16_t segmentsLeft;
    int16_t holdTimer;
    int16_t cooldownTimer;
    int16_t hitTimer;
    int16_t headingBase;
    int16_t yawOffset;
    int16_t pitch;
    int16_t state;
    int16_t breathState;
    int16_t push[3];
    uint32_t deathFlags;
};
static_assert(sizeof(DragonData) == 24 + 44);

struct FlameData {
    int32_t velocity[3];
    int32_t acceleration[2];
    int16_t life;
    int16_t growth;
    uint32_t voice;
    int32_t pitch;
};

// Turns the head's yaw offset and pitch toward the hero by at most `step`; true when the hero lies
// within `limit` of the travel heading.
bool dragonSteerHead(Object* head, GameState* gs, int16_t limit, int16_t travelHeading, int16_t* yawOffset,
                     int16_t* pitch, int16_t step);
void dragonTakeHit(Object* part, Object* head, GameState* gs);

void dragonInit(Object* obj, GameState* gs);
void dragonProcess(Object* obj, GameState* gs);
void dragonCollide(Object* obj, GameState* gs);
void dragbodInit(Object* obj, GameState* gs);
void dragbodCollide(Object* obj, GameState* gs);
void dragflmInit(Object* obj, GameState* gs);
void dragflmProcess(Object* obj, GameState* gs);
void dragflmCollide(Object* obj, GameState* gs);

extern const ObjectScript kDragonRows[];
