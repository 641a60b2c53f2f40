// Counted pickups: collectables whose type is one of the level's three counted names.
#pragma once

struct FxParticle;
struct FxSystem;
struct Object;

// The number effect of a counted pickup: model 0 of the level type "count___", a pair spawned this far
// above the pickup, rising and falling back to the pickup's height, where it bounces twice.
inline constexpr int kCountFxRise = 256;
inline constexpr int kCountFxLife = 120;
inline constexpr int kCountFxSpeed = 70;
inline constexpr int kCountFxGravity = -8;
inline constexpr int kCountFxBounce[2] = {46, 32};
inline constexpr int kCountFxPuffRise = 64;
// The counted-pickup sound, played at the player.
inline constexpr int kCountSound = 2050;

// Counts the pickup toward its counter (GameState tierCounters[k]) and runs the level's signal for k
// when the counter reaches the level's total.
void countedPickup(Object* obj);
// The number effect's update: ballistic motion with the bounces while its life lasts; at its end a
// puff ("puffa___") above it and the effect is freed.
void countFxUpdate(FxParticle* particle, FxSystem* fxSystem);
