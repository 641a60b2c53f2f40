// The sci-fi levels' air sources and crates: the floating bubble (released by the air-stealer and the
// air crate), the still bubble, the air pod the hero can shelter and dock in, the crate that breaks to
// release a bubble and the plain crate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;
struct MatrixRecord;
struct OrderingTable;
struct PrimBuffer;
struct ProjectedVertex;

// Defaults of the i16 parameter words (placement block, else type data; 0 takes the default).
inline constexpr int32_t kBubDefaultAir = 100, kBubDefaultDelay = 30, kBubDefaultLifetime = 900;
inline constexpr int32_t kAcrateDefaultAir = 10;
inline constexpr int32_t kBubPopFrames = 3;
inline constexpr int32_t kBubDrift = 2, kBubSpin = 32, kBubBob = 2, kBubBobHeight = 50;
inline constexpr int32_t kCrateStrength = 8;

// The game flag an air pod sets while it shelters the hero: the enemies leave him alone.
inline constexpr uint32_t kGameHeroSheltered = 0x4;
// Bit of the level image's level flags set while the hero is drawn to a pod's centre.
inline constexpr uint32_t kLevelPodPull = 0x1;
inline constexpr int32_t kPodSound = 2332, kPodSoundVolume = 80, kPodSoundRange = 1500;
inline constexpr int32_t kPodAirReach2 = 40000; // the meter stops running down within 200 of the pod
inline constexpr int32_t kPodCentred = 5;       // within this of the centre on both axes the pull slows
inline constexpr int32_t kPodBelow = -512, kPodAbove = 129;
inline constexpr int32_t kPodDrawFrames = 20;

// The floating bubble. Its first two words are its air and delay as 32-bit values: a spawner sets them
// after the bubble's init.
struct BubData {
    int32_t air;
    int32_t delay;
    int16_t age, popCount, lifetime, rising;
    int16_t start[3];
    int16_t spare;
    uint32_t unused[3];
    int32_t state; // word 9: 0 floating, 1 popping
};
static_assert(offsetof(BubData, state) == 36);

struct AbubbleData {
    int32_t air;
    int32_t delay;
    uint16_t age;
};

struct AcrateData {
    int32_t air;
    int32_t delay;
};

// Type data of the pod (i16 words).
enum ApodWord : int32_t { APOD_PULL = 0, APOD_CENTRE = 1, APOD_RADIUS = 2, APOD_SHELTER = 3, APOD_DOCK = 4 };
inline constexpr uint32_t kApodTypeDataBytes = 10;

struct ApodData {
    int32_t pull;
    uint32_t centredFrames;
    uint32_t docked;
    uint32_t sound;
    uint32_t sheltering;
    int16_t phase;
    int16_t start[3];
    uint32_t unused[2];
    int32_t state; // word 9: 0 the hero inside, 1 outside
};
static_assert(offsetof(ApodData, state) == 36);

void bubInit(Object* obj, GameState* gs);
void bubProcess(Object* obj, GameState* gs);
void bubCollide(Object* obj, GameState* gs);
// The bubble's texture animation: floating frames from record 1, popping frames from record 4.
void bubTextureStep(Object* obj, GameState* gs);
void abubbleInit(Object* obj, GameState* gs);
void abubbleProcess(Object* obj, GameState* gs);
void abubbleCollide(Object* obj, GameState* gs);
void acrateInit(Object* obj, GameState* gs);
void acrateCollide(Object* obj, GameState* gs);
void crateCollide(Object* obj, GameState* gs);
void apodInit(Object* obj, GameState* gs);
void apodProcess(Object* obj, GameState* gs);
void apodCollide(Object* obj, GameState* gs);
void apodDrawHook(const MatrixRecord* view, Object* obj, ProjectedVertex* projected, PrimBuffer* primBuffer,
                  OrderingTable* orderingTable);

// A floating bubble spawned from `parent` that gives `air` percent, touchable after `delay` frames; null
// when the level has no bubble type or the pool is full.
Object* bubSpawn(Object* parent, int32_t air, int32_t delay);

extern const ObjectScript kAirRows[];
