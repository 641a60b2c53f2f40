// The leaf bush: a bush or tree that sheds tumbling leaves where the hero hits it or stands on it.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/geometry.h"

struct FxParticle;
struct FxSystem;
struct GameState;
struct Object;

extern const ObjectScript kLeafRows[];

// The leaf type's name: the placement's block (LeafBlock: char[8]), else the type data (LeafTypeData:
// char[8]), else "leaffx__".
inline constexpr int32_t kLeafSound = 2329;
inline constexpr int kLeafFirstTouch = 5;
inline constexpr int16_t kLeafLife = 40;

struct LeafData {
    Addr32 leafDef;
    SVector point, previous;
    int16_t pad;
    int32_t touched, touchedLast;
    int32_t countdown;
};

void leafgenInit(Object* obj, GameState* gs);
void leafgenProcess(Object* obj, GameState* gs);
void leafgenCollide(Object* obj, GameState* gs);
// One leaf of the leaf type at the point (nothing without the type).
void leafgenSpawnLeaf(Object* obj, const SVector& point);
void leafParticleUpdate(FxParticle* particle, FxSystem* fx);
// Puts the leaves' alternating gravity back for a new level.
void leafLevelReset();
