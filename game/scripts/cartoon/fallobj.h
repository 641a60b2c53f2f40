// Things dropped on the hero's head: an invisible generator that picks a weighted random type and drops
// it where the hero is about to be, and the dropped object that falls, lands with a splash and a puff,
// bounces and shrinks away. The landing puff and the droplet burst serve other cartoon props too.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/render/fx.h"

struct GameState;
struct Object;
struct ObjectDef;

extern const ObjectScript kFallRows[];

// Generator block (FallGenParams): i16 drop height, i16 lead, i32 trigger radius squared, i16 minimum
// and maximum period, i16 entry count, i16 at-generator flag, u32 entries {u32 ObjectDef, i16 weight,
// i16 cumulative weight (written at init)}.
namespace fallgenp {
inline constexpr uint32_t kHeight = 0, kLead = 2, kRadius = 4, kMin = 8, kMax = 10, kCount = 12, kAtGenerator = 14,
                          kEntries = 16, kBytes = 20;
inline constexpr uint32_t kEntryBytes = 8, kEntryDef = 0, kEntryWeight = 4, kEntryCumulative = 6;
} // namespace fallgenp
// Falling object type data (FallObjTypeData): i16 fade amount, mode (2: bounce three times), gravity,
// initial vertical velocity. Without it: 500, 0, -5, -30.
namespace fallobjp {
inline constexpr uint32_t kFade = 0, kMode = 2, kGravity = 4, kVelocity = 6, kBytes = 8;
} // namespace fallobjp

inline constexpr int32_t kFallShockedState = 0x40000000;
inline constexpr int32_t kFallHoldOffDrop = 30, kFallHoldOffStruck = 60;
inline constexpr int16_t kFallBounces = 3;

struct FallGenData {
    int32_t timer;
    int32_t total;
    int32_t holdOff;
};
enum FallObjState : int16_t { FALLOBJ_FALLING = 0, FALLOBJ_LANDED = 1, FALLOBJ_VANISHING = 2 };
struct FallObjData {
    int32_t velocity;
    int16_t state;
    int16_t landing;
    ObjectRef attached; // an object carried along (moved with it, put on the ground at the landing)
    Addr32 puffDef;
    int16_t bounces;
    int16_t fade;
    int16_t dropHeight;
    int16_t gravity;
};

void fallgenInit(Object* obj, GameState* gs);
void fallgenProcess(Object* obj, GameState* gs);
void fallobjInit(Object* obj, GameState* gs);
void fallobjProcess(Object* obj, GameState* gs);
void fallobjCollide(Object* obj, GameState* gs);

// Drops one object of `def`: at the generator, or ahead of the hero by the lead. Null without a free object.
Object* fallgenDrop(Object* generator, ObjectDef* def, Object* hero);
// Six puff shards at the point, thrown out and up; nothing without a puff model.
void spawnLandingPuff(const SVector& point, const ObjectDef* puff, FxSystem* fxSystem);
// n droplets of the water effect thrown up from the point; each leaves a splash where it sinks below the
// point's height.
void spawnParticleBurst(const SVector& point, int n);
