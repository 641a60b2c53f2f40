// The shard particles of the Shards event command: their initialiser and per-frame step, and the
// shard words they keep in the particle (bounce height in the floor-height word, bounce count in the
// byte after it, bounce speed in the low half of the follow-segment word, unused by shards).
#pragma once

#include <cstdint>

#include "game/render/fx.h"

void shardInit(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
               const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
               const SVector* acceleration, FxSystem* fxSystem, int16_t life);
// Bounces at the bounce height (at most three times, 255 never), tumbles, then the common step.
void shardStep(FxParticle* particle, FxSystem* fxSystem);

int16_t& shardBounceHeight(FxParticle* particle);
int16_t shardBounceSpeed(const FxParticle* particle);
uint8_t shardBounceCount(const FxParticle* particle);
