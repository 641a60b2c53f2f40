// The villain of the final level, first stage: it hovers over the round arena, swoops at the hero,
// is damaged when brought within 800 units of the arena centre, retreats to the rim and throws bombs
// during a targeting barrage; on the third hit it floats to the centre, collapses and hands over to its
// second stage (fqor____). Its working record is one per level, owned by the program.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/render/geometry.h"
#include "game/scripts/routines/steer.h"

struct GameState;
struct Object;

extern const ObjectScript kQorzullRows[];
void qorzullLevelReset();

// The arena centre and the boss's rings.
inline constexpr int16_t kArenaX = 11520, kArenaY = 9850;
inline constexpr int32_t kQorInner = 800, kQorOuter = 3500;
inline constexpr int32_t kQorProjection = 213;
inline constexpr int32_t kQorHits = 3;
inline constexpr int32_t kBarrageFrames = 300;
// A drift that has looped this many times without reaching the inner circle gives up (see
// docs/decisions.md): the boss turns back at the rim.
inline constexpr int32_t kQorDriftLoops = 3;

enum QorzullState : uint16_t {
    QOR_START = 0,
    QOR_SWOOP = 3,
    QOR_HOVER = 4,
    QOR_BARRAGE = 6,
    QOR_COLLAPSE = 7,
    QOR_FLOAT = 9,
    QOR_TURN_BACK = 10,
    QOR_RETREAT = 11,
    QOR_HIT = 12,
    QOR_RECOVER = 13,
    QOR_KNOCKED_A = 14,
    QOR_KNOCKED_B = 15,
    QOR_DRIFT = 16,
};

// Handles of the sounds that play "unless already playing".
enum QorSound : int { QS_STRUCK, QS_NO_EFFECT, QS_RETREAT, QS_THROW, QS_LOCK, QS_SCAN, QS_COUNT };

struct QorzullRecord {
    uint16_t state = 0;
    uint16_t entry = 0;
    SVector target{}, targetFollow[2]{};
    SVector aim{}, aimFollow[2]{};
    int16_t baseZ = 0;
    int16_t ticks = 0;
    uint16_t phase = 0;
    uint16_t nextState = 0;
    SVector bombTarget{};
    uint16_t locking = 0;
    int16_t bombTargetScreen[2]{};
    int16_t linesActive = 0;
    int16_t lastYaw = 0;
    SVector lastPlayerPos{};
    Addr32 flashModel = 0; // the first Model of "qorfx___"
    Addr32 bombType = 0;   // ObjectDef of "qorbomb_"
    SVector centre{kArenaX, kArenaY, 0};
    int32_t walkSpeed = 64;
    int32_t fixedPos[2]{};
    uint32_t hits = 0;
    Addr32 flashType = 0; // ObjectDef of "qorfx___"
    uint32_t deathSound = 0, hurtSound = 0;
    int16_t driftLoops = 0;
    uint32_t sounds[QS_COUNT]{};
};

// The boss's own words of its script area: velocity and acceleration (x 4096 per frame).
struct QorzullWords {
    int32_t velocity[2];
    int32_t acceleration[2];
};

// The level's record and boss pointer (the second stage stores itself there later).
QorzullRecord& qorzullRecord();
Object* finalBossObject();
void finalBossSet(Object* obj);
// The boss holds the hero (mode 5) and keeps the mode it takes him from, unless he is held already; a
// look under way ends first (the camera back in the mode under it, the hero in normal play). Freeing
// gives the kept mode back, once.
void qorzullHoldHero(GameState* gs);
void qorzullFreeHero(GameState* gs);

void qorzullInit(Object* obj, GameState* gs);
void qorzullProcess(Object* obj, GameState* gs);
void qorzullCollide(Object* obj, GameState* gs);

// Shared routines of the two stages.
// The level's type of that name as an image address; 0 when the level has none.
Addr32 finalTypeAddr(const char* name);
// One shard of the first model of the type at the point.
void spawnModelEffectAt(Addr32 def, const SVector& point);
// The world position of a segment of the object's current pose (its position without a pose).
SVector segmentWorld(const Object* obj, uint32_t segment);

// The targeting barrage (state 6).
void qorzullBarrageEnter(Object* boss, GameState* gs);
void qorzullBarrageFrame(Object* boss, GameState* gs);
void qorzullTargetingStep(Object* boss, GameState* gs);
void qorzullPickBombTarget(Object* boss, GameState* gs);
void qorzullThrowBomb(Object* boss);
// The target lines: -1 once the lines and their trails have closed, 1 once the lines have, else 0.
int32_t qorzullTargetLines(int32_t screenX, int32_t screenY, bool reset);
struct TargetLines {
    int16_t offset[4];   // left, right, top, bottom
    int16_t trail[4][8]; // oldest first
};
TargetLines& qorzullLines();
void qorzullTargetingReset();
uint32_t& qorzullHandToggle();
void hexString8(char out[9], uint32_t value);
void hexString4(char out[5], uint16_t value);
