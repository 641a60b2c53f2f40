// The prehistoric hazards that throw things at the hero: the boulder generator and its rolling boulders
// (chips burst where the path hits the ground), the spitting plant and its ring of spit balls, and the
// lava drop that falls along a path and splashes into glowing drops.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct FxEmitter;
struct FxParticle;
struct FxSystem;
struct GameState;
struct ModelPolygon;

// The generator's parameter block (level image): the boulders read their generator's.
namespace bldrp {
inline constexpr uint32_t kPeriod = 0;      // i32 frames between boulders
inline constexpr uint32_t kFirstDelay = 4;  // i32 frames before the first (0: none)
inline constexpr uint32_t kImpactCount = 8; // u32 number of impact keys
inline constexpr uint32_t kImpactKeys = 12; // pointer to that many u32 key numbers
inline constexpr uint32_t kBytes = 16;
} // namespace bldrp
inline constexpr int32_t kBoulderRow = 35; // SpawnTable row of "boulder_"
inline constexpr int32_t kBoulderImpactSound = 2305, kBoulderCrushSound = 2304;
inline constexpr int32_t kBoulderChips = 15;
inline constexpr int16_t kBoulderChipLife = 25, kBoulderChipDrop = 300;

struct BldrgenData {
    ScriptWords engine; // state: 0 counting, 1 first delay
    int32_t counter;
};
struct BoulderData {
    ScriptWords engine; // keys[0..1]: the rolling path
    int32_t impactIndex;
    Addr32 params; // the generator's block
};

// The spitting plant: every 60 idle frames a spit whose frame 15 throws five balls.
inline constexpr int32_t kSpitIdleFrames = 60, kSpitFrame = 15, kSpitBalls = 5, kSpitBallSpread = 819;
inline constexpr int32_t kSpitDeathSound = 2315;
inline constexpr int32_t kSpitWindUp = 15, kSpitSpreadStep = 113, kSpitColaRaise = 300;
enum SpitState : int32_t {
    SPIT_IDLE = 0,
    SPIT_WIND_UP = 1,
    SPIT_THROW_COLA = 2,
    SPIT_COLA_FLYING = 3,
    SPIT_DIES = 4,
    SPIT_SPIT = 5,
};
struct SpitpltData {
    ScriptWords engine;
    ObjectRef cola; // the collectable in flight
    int32_t dx, dy, verticalSpeed;
    int16_t gravity;
    uint8_t restoreSphere; // its collision sphere was detached
    uint8_t lastOne;       // the plant's count has run out
    int32_t counter;
};
struct SptballData {
    ScriptWords engine; // state: 0 flying, 1 landed
    int32_t heading, speed, verticalSpeed, floor;
};
inline constexpr int32_t kSptballSpeed = 16, kSptballRise = 30, kSptballFall = -24, kSptballTurn = 32;
inline constexpr int32_t kSptballRaise = 128, kSptballShrink = 409, kSptballGone = 500;

// The lava drop's splash: eight words from the type data (and, for the splash, the placement's block).
struct LavaDropParams {
    int16_t count, baseSpeed, speedRange, baseRise, riseRange, spin, life, unused;
};
static_assert(sizeof(LavaDropParams) == 16);
// The forming cursors start marked: time word 2 (one frame into the first key, counted in frames), the
// unit bit kept. The falling phase's cursors start unmarked.
inline constexpr uint16_t kLavaCursorMark = 2;
struct LavadrpData {
    ScriptWords engine; // keys[0..2]: the cursors of the key set being played
    LavaDropParams drop;
    int16_t phase; // 0 forming (its model's own keys), 1 falling (the placement's)
};

void bldrgenInit(Object* obj, GameState* gs);
void bldrgenProcess(Object* obj, GameState* gs);
void bldrgenCollide(Object* obj, GameState* gs);
void boulderInit(Object* obj, GameState* gs);
void boulderProcess(Object* obj, GameState* gs);
void boulderCollide(Object* obj, GameState* gs);
void spitpltInit(Object* obj, GameState* gs);
void spitpltProcess(Object* obj, GameState* gs);
void spitpltCollide(Object* obj, GameState* gs);
void sptballInit(Object* obj, GameState* gs);
void sptballProcess(Object* obj, GameState* gs);
void sptballCollide(Object* obj, GameState* gs);
void lavadrpInit(Object* obj, GameState* gs);
void lavadrpProcess(Object* obj, GameState* gs);
void lavadrpCollide(Object* obj, GameState* gs);

// Chips and drops: the shard's corners widened, then bouncing and shrinking.
void boulderChipInit(FxParticle* p, void (*update)(FxParticle*, FxSystem*), FxEmitter* emitter, Object* obj,
                     const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
                     const SVector* acceleration, FxSystem* fx, int16_t life);
void boulderChipUpdate(FxParticle* p, FxSystem* fx);
void lavaDropInit(FxParticle* p, void (*update)(FxParticle*, FxSystem*), FxEmitter* emitter, Object* obj,
                  const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
                  const SVector* acceleration, FxSystem* fx, int16_t life);
void lavaDropUpdate(FxParticle* p, FxSystem* fx);

// The plants' shared wind-up counter and spread.
void spitpltLevelReset();

extern const ObjectScript kHazardRows[];
