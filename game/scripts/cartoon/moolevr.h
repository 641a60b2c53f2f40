// The cow arena's props: the lever that the cow pulls and the hero hits, the light tower that flashes
// and throws electric lace when the lever goes up, the ground zappers that shock a hero standing near
// them, the falling sparks and the cheer that prints three lines of applause.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kMooArenaRows[];

// The lever: tilt (rotation about x) 0 at rest, 1900 at the top.
inline constexpr int16_t kLeverTop = 1900;
inline constexpr int32_t kLeverSound = 2320, kLeverDownSound = 2313;
inline constexpr int16_t kLeverUpFrames = 150, kLeverFlipTimer = 20;
enum LeverState : int16_t { LEVER_REST = 0, LEVER_HELD = 1, LEVER_SWINGING = 2, LEVER_FALLING = 3 };
inline constexpr int16_t kLeverHeroMark = 4;
struct LeverData {
    int16_t state;
    int16_t mark;
    int16_t timer;
    int16_t speed;
    int16_t fallIndex;
};
// The lever's type data may hold a fall table (LeverFallTable): u32 count, then count i32 fall steps.

bool moolevrIsDown(Object* lever);
void moolevrClearTimer(Object* lever);
void moolevrRelease(Object* lever);
void moolevrFlip(Object* lever);
// Every light of the tower's group raised to at least 250; the tower's lace countdown 16.
void moolevrLightsFlash(Object* tower, GameState* gs);

void moolevrInit(Object* obj, GameState* gs);
void moolevrProcess(Object* obj, GameState* gs);
void moolevrCollide(Object* obj, GameState* gs);

// The light tower: block (LightTowerParams) {i16 light group id in a 4-byte word, u32 count, count
// Placement pointers (the dams it brings to life)}.
enum TowerState : int16_t { TOWER_IDLE = 0, TOWER_FADING = 2 };
inline constexpr int32_t kTowerLoopSound = 2306;
struct TowerData {
    int16_t state;
    int16_t mode;
    int16_t group; // index of its light group, -1: none
    int16_t target[3];
    int16_t lace;
    int16_t dam;
    uint32_t sound;
    int16_t pitch;
    int16_t volume;
};
void jacobInit(Object* obj, GameState* gs);
void jacobProcess(Object* obj, GameState* gs);

// The zapper: state 42 switches it off (the cow's last shock does).
inline constexpr int32_t kZapperOff = 42;
struct ZapperData {
    int32_t state;
    ObjectRef bolt;
    int32_t timer;
};
void vandbInit(Object* obj, GameState* gs);
void vandbProcess(Object* obj, GameState* gs);

// The falling spark.
struct SparkData {
    int32_t velocity;
    int32_t gravity;
    int16_t speed;   // set by whatever spawns it
    int16_t heading; // likewise
    int16_t state;   // 0 falling, 1 landed
    int16_t age;
    int32_t counter; // a count its own sparks raise (moosprkNotifyOwner)
};
void moosprkNotifyOwner(Object* owner);
void moosprkInit(Object* obj, GameState* gs);
void moosprkProcess(Object* obj, GameState* gs);
void moosprkCollide(Object* obj, GameState* gs);

// The cheer: block {u32 light group id}.
struct CheerData {
    int16_t group;
    int16_t state; // 2 fading, 1 done
    int32_t fade;
    int32_t frames;
};
void sprkshrInit(Object* obj, GameState* gs);
void sprkshrProcess(Object* obj, GameState* gs);
