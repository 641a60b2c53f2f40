// Mutant of the villain's city ("qorop___") and its shot.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct FxParticle;
struct FxSystem;
struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kMutantRows[];

// States of the mutant.
enum MutantState : int32_t {
    MUTANT_WALK = 0,
    MUTANT_RISE = 1,
    MUTANT_FIRE = 2,
    MUTANT_CHARGE = 3,
    MUTANT_SINK = 4,
    MUTANT_DYING = 5,
};
// Animations of the mutant's type.
enum MutantAnim : int32_t {
    MUTANT_ANIM_DEATH = 0,
    MUTANT_ANIM_CHARGE = 1,
    MUTANT_ANIM_RISE = 2,
    MUTANT_ANIM_FIRE = 3,
    MUTANT_ANIM_WALK = 4,
};
inline constexpr int32_t kMutantRadiusSq = 3686400; // 1920 squared, without a block
inline constexpr int32_t kMutantFireFrame = 6;      // the fire animation's frame that shoots
inline constexpr int16_t kMutantShotSpeed = 64;
inline constexpr int16_t kMutantShotRange = 7680;
inline constexpr int16_t kMutantShotRise = 250;

void mutantInit(Object* obj, GameState* gs);
void mutantProcess(Object* obj, GameState* gs);
void mutantCollide(Object* obj, GameState* gs);
void mtntshtInit(Object* obj, GameState* gs);
void mtntshtProcess(Object* obj, GameState* gs);
void mtntshtCollide(Object* obj, GameState* gs);
// The update of a charge spark's first shard: it and its partner gather, then fly to the gathering point.
void mutantFxCallback(FxParticle* particle, FxSystem* fx);
