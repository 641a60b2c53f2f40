// Ready-made effects on the particle system: two-triangle shatters of effect models, hit bursts, sparks
// along a model, flames that follow an object's segments, water drops, splashes and debris, and the
// setters that give a fresh particle pair (a particle and its list successor) its motion and life.
#pragma once

#include <cstdint>

#include "game/render/fx.h"

struct KeySet;

// A textured particle of a model with a UV animation plays that animation from its first frame.
void fxAnimateFromModel(FxParticle* particle, const Model* model);
// Model `index` of a type's model table, or null when the index is past its model count.
const Model* defModel(const ObjectDef* def, uint32_t index);

// SpawnTable rows of the effect types.
inline constexpr int kFlameRow = 6;
inline constexpr int kWaterFxRow = 44;
inline constexpr int kDustRow = 50; // "puffb___": the hero's running dust
// The water effect's models: the splash, the debris, the drop.
inline constexpr uint32_t kWaterFxDebrisModel = 1;

FxParticle* fxShatterTriangles(const SVector* position, const Model* model, FxSystem* fxSystem, int16_t life,
                               FxEmitter* emitter);
FxParticle* fxShatterModel(const SVector* position, const Model* model, FxSystem* fxSystem, int16_t life);
FxParticle* fxShatterModelOwned(KeySet* keySet, const Model* model, FxEmitter* emitter, FxSystem* fxSystem);
void fxShatterEffect(Object* object, int32_t enable, const Model* model, FxSystem* fxSystem);
void fxExplodeModel(Object* object, FxSystem* fxSystem, int16_t x, int16_t y, int16_t z);
void fxExplodeObject(Object* object, FxSystem* fxSystem);
void fxSpawnSparks(Object* object, uint32_t ignored, const Model* sparkModel, FxSystem* fxSystem);
void fxSpawnFromGlobalModel(Object* object, int16_t life, FxSystem* fxSystem);
void fxKillOwnedBy(const Object* object, FxSystem* fxSystem);
FxParticle* fxSpawnFromEffectModel(const SVector* position, const SVector* velocity,
                                   const SVector* acceleration, int16_t threshold);
FxParticle* fxSpawnDebris(const SVector* position);

// Pair setters: the particle and its list successor; a null particle is ignored.
void fxSetFlags(FxParticle* particle, uint16_t bits);
void fxSetLife(FxParticle* particle, int16_t life);
void fxSetVelocity(FxParticle* particle, int16_t x, int16_t y, int16_t z);
void fxSetAcceleration(FxParticle* particle, int16_t x, int16_t y, int16_t z);
void fxSetMotion(FxParticle* particle, const SVector* velocity, const SVector* acceleration);
void fxScaleShard(FxParticle* particle, const int16_t scale[3]);
void fxSetSpinSpeed(FxParticle* particle, int16_t height);
void fxSetTrackOrigin(FxParticle* particle, const int16_t point[3]);

void fxSetDrift(FxParticle* particle, const int16_t scale[3], int16_t steps, int16_t life);
void fxRandomSpin(FxParticle* particle);

void fxInitFromTriangle(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
                        const ModelPolygon* polygon, Addr32 vertices, const SVector* position,
                        const SVector* velocity, const SVector* acceleration, FxSystem* fxSystem,
                        int16_t life);
void fxInitFlame(FxParticle* particle, FxEmitter* emitter, Object* object, uint32_t segment, int16_t life,
                 const Model* flameModel);
void fxUpdateDrift(FxParticle* particle, FxSystem* fxSystem);
void fxUpdateShrinking(FxParticle* particle, FxSystem* fxSystem);
void fxUpdateDrop(FxParticle* particle, FxSystem* fxSystem);
