// Bouncing, shrinking shards (the prehistoric level's boulder chips and lava drops): a widened triangle
// that bounces back up a few times when it comes down to its start height, each bounce weaker, then
// falls through, shrinking a little every frame.
#pragma once

#include <cstdint>

#include "game/render/fx.h"

struct BounceShardSpec {
    int16_t widen;       // 1 for chips, 2 for drops: the triangle's corners move by 20 / 60 times this
    int16_t losses[3];   // what each bounce takes off the remembered launch speed, in order
};
inline constexpr BounceShardSpec kBoulderChip = {1, {15, 15, 10}};
inline constexpr BounceShardSpec kLavaDrop = {2, {10, 10, 10}};

// Widens the triangle and remembers the start height (the floor of its bounces) and the launch speed.
// The start height is kept in the first mode word; the launch speed and the bounces made in the scale
// cursor word, which a shard that is not key-driven never reads.
void bounceShardInit(FxParticle* particle, const BounceShardSpec& spec);
// One frame: the bounce when the next step would reach the start height, the shrink, then the generic
// particle update.
void bounceShardUpdate(FxParticle* particle, FxSystem* fxSystem, const BounceShardSpec& spec);
int16_t bounceShardLaunchSpeed(const FxParticle* particle);
int32_t bounceShardBounces(const FxParticle* particle);
