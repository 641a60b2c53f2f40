// Small props of the sci-fi levels: the rocket the hero clings to and rides once its flight starts, the
// falling dust mote, the beacons whose ring climbs their shaft, and the blast an exploding robot leaves.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;

inline constexpr int32_t kRocketSound = 2051, kRocketSoundPitch = -450, kRocketSoundVolume = 115;
inline constexpr int32_t kRocketSoundRange = 7500;
inline constexpr int32_t kRocketClingFrames = 10; // the ride starts on the twelfth frame of clinging
enum RocketState : int16_t { ROCKET_WAITING = 0, ROCKET_RIDING = 2 };
// Bits of the hero's flags word and object flags the ride sets and gives back.
inline constexpr uint32_t kPlayerStickAnySurface = 0x10000000;
inline constexpr uint32_t kPlayerPadInput = 0x100;
inline constexpr uint32_t kObjPadByScript = 0x100;
inline constexpr uint32_t kObjRocketRidden = 0x2000000;
inline constexpr uint32_t kObj2RocketRidden = 0x400000;

struct RocketData {
    int16_t state, attachPending;
    int32_t touched; // set by the collide operation, cleared at the end of every process
    int32_t clingFrames;
    int16_t localPoint[3]; // the hero in the rocket's frame
    uint32_t voice;
};

inline constexpr int32_t kDustDrop = 400;
struct DustData {
    int32_t fallSpeed; // 6..15
    int16_t startZ;
};

// The ring type's i16 words.
enum RingWord : int32_t { RING_STEPS = 0, RING_STEP_FRAMES = 1, RING_STEP_RISE = 2, RING_OFFSET = 3,
                          RING_PHASE_STEPS = 4, RING_PHASE_FRAMES = 5 };
inline constexpr uint32_t kRingTypeDataBytes = 12;
struct BldbotData {
    ObjectRef ring;
    int16_t baseZ; // the carrier's height when the ring was made
};

inline constexpr int32_t kXaBlastFrames = 13, kXaBlastGrowth = 1365;
struct XaData {
    int32_t age;
};

void rocketInit(Object* obj, GameState* gs);
void rocketProcess(Object* obj, GameState* gs);
void rocketCollide(Object* obj, GameState* gs);
void dustInit(Object* obj, GameState* gs);
void dustProcess(Object* obj, GameState* gs);
void bldbotaInit(Object* obj, GameState* gs);
void bldbotaProcess(Object* obj, GameState* gs);
void bldbotcInit(Object* obj, GameState* gs);
void bldbotcProcess(Object* obj, GameState* gs);
// The ring's height at texture frame t of its carrier: it climbs by stepRise every stepFrames / 2
// frames and drops back every steps x stepFrames / 2 frames; a ring type without whole steps stays.
void bldbotRingStep(Object* carrier, int32_t t);
void xaInit(Object* obj, GameState* gs);
void xaProcess(Object* obj, GameState* gs);

extern const ObjectScript kScifiPropRows[];
