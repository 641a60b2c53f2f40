// The island boss arena: a cauldron that throws fans of three fireballs at the hero (one of each fan
// can be whipped back) and, once the fight is under way, sends pairs of fires sweeping around it; three
// head-hunters dance beside it. A fireball that reaches a head-hunter knocks it out and lowers the
// cauldron's stage; the last one hands the hero the gold remote, and once the hero has collected it the
// cauldron sends the game back to the hub.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;

// The cauldron and the three head-hunters share one placement group: the cauldron first, then the
// head-hunters. The head-hunter's parameter block is one i16: its position 0, 1 or 2.
inline constexpr uint32_t kHeadHunterParamBytes = 2;
inline constexpr int32_t kCauldronFirstHunter = 2, kCauldronHunters = 3; // group entries, from 1
inline constexpr int32_t kCauldronFanPeriod = 155, kCauldronFightPeriod = 189, kCauldronFireLead = 124;
inline constexpr int32_t kCauldronStartFan = 90;
inline constexpr int32_t kArenaRadius = 2496;
inline constexpr int32_t kFireYaw = 928, kFireTurn = 16, kFireSweepFrames = 116, kFireRange = 3500;
inline constexpr int32_t kFireSound = 2309, kFireballBatSound = 2306;
inline constexpr int16_t kHunterStops[3] = {2514, 3106, 3686};
inline constexpr uint32_t kHeroPrizeCollected = 0x400000; // player flag word: the prize is collected

enum CauldronAction : int32_t { CAULDRON_NONE = 0, CAULDRON_FAN = 1, CAULDRON_FIRES = 2 };
struct CauldronData {
    int32_t action;
    int32_t fanCounter;
    int32_t fireCounter;
    int32_t pattern; // 0..2: which fan angle the catchable fireball takes
    int32_t stage;   // 3 down to 0: one per head-hunter knocked out
};

enum FireballState : int32_t { FIREBALL_RISE = 0, FIREBALL_FLY = 1, FIREBALL_BATTED = 2, FIREBALL_BURST = 3 };
inline constexpr int16_t kFireballCatchableModel = 1;
struct FireballData {
    int32_t state;
    int32_t fanAngle; // -128, 0 or +128
    int32_t heading;
    int32_t burstCounter;
};

enum FireState : int32_t { FIRE_GROW = 0, FIRE_SWEEP = 1, FIRE_DIE = 2 };
struct FireData {
    int32_t state;
    int32_t turnSpeed;
    int32_t frameCounter;
    uint32_t voice;
    int32_t volume;
    int32_t pitch;
};

enum HeadHunterState : int32_t {
    HEADHUNTER_ENTRANCE = -1,
    HEADHUNTER_DANCE = 0,
    HEADHUNTER_WALK = 1,
    HEADHUNTER_WAIT = 2,
    HEADHUNTER_KNOCKED_OUT = 3,
    HEADHUNTER_GONE = 4,
};
enum HeadHunterAnim : int32_t { HEADHUNTER_DANCE_A = 0, HEADHUNTER_DANCE_B = 1, HEADHUNTER_FALL = 2, HEADHUNTER_CHEER = 3, HEADHUNTER_ENTER = 4 };
struct HeadHunterData {
    int32_t state;
    int32_t signal; // 1: the cauldron has thrown a fan
    int32_t angle;  // around the cauldron
    int32_t target; // stop 0..2
    int32_t direction; // 0 toward lower angles, 1 toward higher
};

void couldrnInit(Object* obj, GameState* gs);
void couldrnProcess(Object* obj, GameState* gs);
void couldrnCollide(Object* obj, GameState* gs);
void tikifbInit(Object* obj, GameState* gs);
void tikifbProcess(Object* obj, GameState* gs);
void tikifbCollide(Object* obj, GameState* gs);
void tikifirInit(Object* obj, GameState* gs);
void tikifirProcess(Object* obj, GameState* gs);
void tikifirCollide(Object* obj, GameState* gs);
void hedhntrInit(Object* obj, GameState* gs);
void hedhntrProcess(Object* obj, GameState* gs);
void hedhntrCollide(Object* obj, GameState* gs);

extern const ObjectScript kIslandArenaRows[];
