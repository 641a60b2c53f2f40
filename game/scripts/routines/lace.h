// Electric lace: short-lived sparks of the "lace____" type thrown up from a point, which fall and, in the
// cow arena, settle on the floor and slide into the floor gaps.
#pragma once

#include <cstdint>

#include "game/render/fx.h"

struct GameState;

inline constexpr int16_t kLaceSpin = -61;
inline constexpr int16_t kLaceRise = 256;
inline constexpr uint16_t kLaceSliding = 0x200; // stopped on the floor, sliding toward a gap
inline constexpr int16_t kLaceSlideStep = 190;

// `count` shard pairs at the point raised by 256, each with its own random velocity; nothing without the
// "lace____" type.
void spawnLaceFx(const SVector& point, int16_t count, uint16_t life, GameState* gs);
void laceFxUpdate(FxParticle* particle, FxSystem* fxSystem);
