// The stars that circle a stunned head: a "starz___" child of the hero following a segment of its
// owner.
#pragma once

#include <cstdint>

struct GameState;
struct Object;

// The SpawnTable row of "starz___".
inline constexpr int kStarsRow = 53;

// Stars circling a segment of `owner`: a "starz___" child of the hero with the given z offset,
// scale (x and y; `scaleZ` for z), owner segment and lifetime (frames). Null when the level lacks
// the type or the pool is full.
Object* objectSpawnStars(Object* owner, int32_t zOffset, int32_t scale, int32_t segment, int32_t scaleZ,
                         int32_t lifetime);
void starzProcess(Object* obj, GameState* gs);
