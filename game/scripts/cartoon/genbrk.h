// Objects the hero smashes: the cartoon block, which breaks into spinning pieces, throws cartoon stars,
// drops four collectables, lets the blocks stacked on it fall and brings its linked placements to life;
// and the plain breakable of the cartoon and sci-fi themes.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kGenbrkRows[];

void genbrkInit(Object* obj, GameState* gs);
void genbrkCollide(Object* obj, GameState* gs);

// Block of the cartoon block (BreakBlockParams): u32 the first Placement of its chain (each chained
// Placement's own block word 0 names the next; null ends it), u32 a value kept and not used.
inline constexpr int32_t kBrkblokDeathFrames = 10;
inline constexpr int32_t kBrkblokFall = 10;
// Heights of a hit above the block: a bounce dive counts only above 4000, any other attack only below 500.
inline constexpr int32_t kBrkblokSideHit = 500, kBrkblokTopHit = 4000;
inline constexpr int kFunDirections = 244;
struct BrkblokData {
    Addr32 chain;
    uint32_t value;
    int32_t falling;
    int32_t floor;
    int32_t death;
    int32_t velocity;
};
void brkblokInit(Object* obj, GameState* gs);
void brkblokProcess(Object* obj, GameState* gs);
void brkblokCollide(Object* obj, GameState* gs);
void brkblokSpawnPlacements(Object* block, GameState* gs);
void brkblokSpawnFunFx(Object* block, struct FxSystem* fxSystem);
// Row i of the star directions: unit vectors of length 4096 spread over the sphere.
void funDirection(int i, int16_t out[3]);
