// The cave enemy and the cave critter it releases when it dies. The enemy walks toward the hero inside a
// leash around its home, turns back at the leash or an edge, runs at a hero who comes close, strikes,
// and takes two hits. The critter hops out spinning, scuttles after the hero and bites; one hit of the
// hero's attack kills it.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// The cave enemy's parameter block (optional): two 32-bit distances.
namespace cavep {
inline constexpr uint32_t kLeash = 0;
inline constexpr uint32_t kChase = 4;
inline constexpr uint32_t kBytes = 8;
} // namespace cavep
inline constexpr int32_t kCaveLeashDefault = 3000, kCaveChaseDefault = 1280;
inline constexpr int32_t kCaveCritterRow = 27; // SpawnTable row of "cavetl__"
inline constexpr int32_t kCaveStrikeReach = 300;

enum CaveMode : int32_t { CAVE_ROAM = 1, CAVE_CHASE = 2 };
enum CaveSub : int32_t {
    CAVE_REMOVE = -1,
    CAVE_WALK = 0,
    CAVE_TURN = 1,
    CAVE_HURT = 2,
    CAVE_STRIKE = 3,
    CAVE_DYING = 4,
    CAVE_FALLING = 5,
};
inline constexpr int32_t kCaveStepSound = 2309, kCaveGruntSound = 2316, kCaveStrikeSound = 2317;
inline constexpr uint32_t kCavePushed = 0x2;

struct CavevuzData {
    ScriptWords engine; // spring words for falling; state: mode; subState: CaveSub
    int32_t hitPoints;
    int32_t chaseRange2;
    int32_t leash2;
    int16_t home[3];
    int16_t turnSide; // 1: +100 a frame, 2: -100, 0: no turn
    uint32_t contactFlags;
};

enum CritterState : int32_t {
    CRITTER_SCUTTLE = 0,
    CRITTER_BITE = 1,
    CRITTER_DYING = 2,
    CRITTER_REMOVE = 3,
    CRITTER_AIRBORNE = 4,
};
inline constexpr int32_t kCritterSound = 2326, kCritterBiteSound = 2313;
inline constexpr int32_t kCritterBiteReach2 = 22500;

void cavevuzInit(Object* obj, GameState* gs);
void cavevuzProcess(Object* obj, GameState* gs);
void cavevuzCollide(Object* obj, GameState* gs);
void cavevuzFlipSide(Object* obj, GameState* gs, int32_t side);
void cavetlInit(Object* obj, GameState* gs);
void cavetlProcess(Object* obj, GameState* gs);
void cavetlCollide(Object* obj, GameState* gs);

extern const ObjectScript kCaveRows[];
