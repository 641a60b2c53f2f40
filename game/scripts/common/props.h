// Small props shared by several themes: a spark fountain, a springy sofa that launches the hero, a
// magic sparkle that swells when touched, a gas vent that puffs on a cycle and hurts the hero inside
// the puff, and platforms of a group that sink while the hero stands on one and rise back afterwards.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kPropRows[];

void shittrnProcess(Object* obj, GameState* gs);
void qsofaProcess(Object* obj, GameState* gs);
void qsofaCollide(Object* obj, GameState* gs);
void magicInit(Object* obj, GameState* gs);
void magicProcess(Object* obj, GameState* gs);
void magicCollide(Object* obj, GameState* gs);
void gasInit(Object* obj, GameState* gs);
void gasProcess(Object* obj, GameState* gs);
void gasCollide(Object* obj, GameState* gs);
void tstrpltInit(Object* obj, GameState* gs);
void tstrpltProcess(Object* obj, GameState* gs);
void tstrpltCollide(Object* obj, GameState* gs);

inline constexpr int32_t kSofaSound = 2310;
inline constexpr int16_t kSofaLaunchSpeed = 384, kSofaLaunchChange = -16;
inline constexpr int32_t kMagicStep = 136, kMagicHoldFrames = 90;
inline constexpr int32_t kGasHurtSpeed = 120;
inline constexpr uint16_t kGasAlwaysOn = 0xFFFF;

// Gas vent states.
enum GasState : int32_t {
    GAS_QUIET = 0,
    GAS_WARNING = 1,
    GAS_PUFFING = 2,
    GAS_HOLDING = 3,
    GAS_FADING = 4,
    GAS_ALWAYS_ON = 5,
};

// GasParams (8 bytes): the type data's defaults, or a placement block's from its offset 2.
struct GasParams {
    uint16_t holdFrames; // the full puff, counted from the end of the puff animation
    uint16_t offFrames;
    uint8_t warnFrame; // last frame of the warning flicker
    uint8_t warnFrames;
    int8_t animation; // 0..2; -v - 1 with the vent spinning
    uint8_t unused;
};
static_assert(sizeof(GasParams) == 8);
inline constexpr uint32_t kGasBlockPhase = 0, kGasBlockParams = 2, kGasBlockBytes = 10;

// Sinking platform defaults (SinkPlatformParams: four 32-bit words, the low 16 bits of each count).
inline constexpr int16_t kSinkStep = 2, kRiseStep = 20, kSinkDelay = 60;
inline constexpr uint32_t kSinkBlockBytes = 16;
