// The effect generator: a prop that sprays shards of a named effect type off the surface of its own
// model at a steady rate, plain or wobbling up and down as they fly, with an optional looping sound.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct FxParticle;
struct FxSystem;
struct GameState;
struct Object;

extern const ObjectScript kFxgenRows[];

// Parameter block (FxGenParams): u8 mode (0 plain shards, 1 wobbling, 2 and up only with a death
// signal), u8 flags, i16 launch speed, i16 wobble rate, i16 emission rate (shards a second), i16 shard
// life, i16 wobble amplitude, char[8] effect type name.
namespace fxgenp {
inline constexpr uint32_t kMode = 0, kFlags = 1, kSpeed = 2, kWobbleRate = 4, kRate = 6, kLife = 8, kAmplitude = 10,
                          kEffect = 12, kBytes = 20;
} // namespace fxgenp
inline constexpr uint8_t kFxgenSoundOff = 0x1, kFxgenSoundLoop = 0x2, kFxgenSoundSet = 0x80;
inline constexpr int32_t kFxgenSound = 2305, kFxgenVolume = 70, kFxgenRange = 3500;
inline constexpr int32_t kFxgenRateUnit = 30; // rates at or above this are spread evenly over the frames

struct FxgenBlock {
    uint8_t mode = 1, flags = 0;
    int16_t speed = 64, wobbleRate = 512, rate = 5, life = 30, amplitude = 30;
    char effect[8] = {'w', 'i', 'n', 'd', 'f', 'x', '_', '_'};
};
FxgenBlock fxgenBlock(const Object* obj);

struct FxgenData {
    Addr32 effect; // the effect type's ObjectDef
    int32_t accumulator, previous; // 4.12 shards
    uint32_t sound;
    int32_t restartDelay, delayCount;
    int32_t soundId, volume, pitch, range;
};

void fxgenInit(Object* obj, GameState* gs);
void fxgenProcess(Object* obj, GameState* gs);
void fxgenCollide(Object* obj, GameState* gs);
// One shard from a random point of a random polygon of the generator's model, launched along the
// polygon's normal.
void fxgenEmit(Object* obj, const FxgenBlock& b);
// A wobbling shard's frame: its phase turns by the wobble rate and its height follows the cosine.
void fxgenParticleUpdate(FxParticle* particle, FxSystem* fx);
