// The monster city's boss: a giant robot that stalks the hero round the buildings, charges, leaps onto
// roofs and fires electric bolts from there, falls when the building under it collapses, and after a
// set number of hits breaks apart, hands the hero the gold remote and ends the level. Its blast shell
// (mekblst_) and jet exhaust (mechjet_) live here too.
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/objref.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/scripts/vuzzil/pathplan.h"

struct GameState;

extern const ObjectScript kMechaRows[];

// States of the robot.
enum MechaState : int32_t {
    MECHA_IDLE = 0, MECHA_STAND = 1, MECHA_SHOOT = 2, MECHA_DECIDE = 3, MECHA_TURN = 6,
    MECHA_FALL = 7, MECHA_FALL_LYING = 8, MECHA_FALL_RISING = 9,
    MECHA_CHARGE_WAIT = 10, MECHA_CHARGE_START = 11, MECHA_CHARGING = 12, MECHA_CHARGE_STOP = 13,
    MECHA_CHARGE_END = 14, MECHA_WALK = 20, MECHA_WALK_START = 21, MECHA_LEAP = 30,
    MECHA_DYING = 35, MECHA_HERO_DEFEATED = 40, MECHA_DONE = 41,
};
inline constexpr int32_t kMechaModeNormal = -1, kMechaModeHit = 5;

// Bits of the robot's flags word.
enum MechaFlags : uint32_t {
    MF_HIT_WORLD = 0x1, MF_TOUCHING = 0x2, MF_TURN_TO_HERO = 0x4, MF_WALL = 0x20, MF_HEAD_TRACKS = 0x40,
    MF_HEAD_AT_LIMIT = 0x80, MF_JUMP_DOWN = 0x200, MF_SKIP_ANIM = 0x400, MF_AIRBORNE = 0x1000,
    MF_KEEP_CHARGING = 0x2000, MF_STOMP = 0x4000, MF_DROP_ROOF = 0x8000, MF_RABBIT = 0x10000,
};
inline constexpr uint32_t kMechaFrameFlags = 0xe043; // cleared after every frame's state step

// Hero script flags the fight reads and writes.
inline constexpr uint32_t kHeroBossFight = 0x1000000;
inline constexpr uint32_t kHeroDefeated = 0x800000;
inline constexpr uint32_t kHeroRewardEnded = 0x400000;
inline constexpr uint32_t kHeroCostumeWorn = 0x2000;

inline constexpr int32_t kMechaGravity = -5;
inline constexpr int32_t kMechaReplanFrames = 15;
inline constexpr int32_t kMechaFarSquared = 2560000; // 1600 units
inline constexpr int32_t kMechaExitFrames = 10;
inline constexpr int32_t kMechaStateRounds = 2;

// One record per third of the max hits (offsets within the 28-byte record of the parameter block).
struct MechaPhase {
    int16_t windup;       // 0: animation speed divisor of the shooting wind-up
    int16_t leapDelay;    // 2: roar frames before a leap
    int16_t headTurn;     // 4
    int16_t bodyTurn;     // 6
    int16_t step;         // 8: walk step and waypoint arrive radius
    int16_t recovery;     // 10: hurt lock after a fall
    int16_t knockLimit;   // 12
    int16_t chargeLimit;  // 14
    int16_t bolts;        // 16: bolts per volley
    int16_t walkLimit;    // 20: walking frames before giving up and charging
    int16_t chargeDistance; // 24: also the near range
    int16_t chargeSpeed;  // 26
};

// The parameter block of the placement (offsets in bytes).
namespace mechaparam {
inline constexpr uint32_t kMaxHits = 4, kIdleWait = 8, kPhases = 12, kPhaseBytes = 28, kSignalPairs = 96;
inline constexpr uint32_t kAimHeight = 144, kInvulnerable = 146, kBlink = 148, kFallDamage = 150;
inline constexpr uint32_t kBuildingCount = 176, kBuildings = 180;
inline constexpr int32_t kPairs = 6;
inline constexpr int16_t kDefaultAimHeight = 85, kDefaultInvulnerable = 120, kDefaultBlink = 6;
} // namespace mechaparam

// The robot's working record (its state is its object's state word): one per level, owned by the program (never in level data), cleared at
// the robot's init and removal and at every level load.
struct MechaData {
    bool active = false; // a robot has started in this level
    ObjectRef robot;
    uint32_t flags = 0;
    int16_t animRate = -1;
    uint16_t ownStep = 0, ownAccum = 0;
    bool wrapped = false; // the animation wrapped (or ended) this frame
    int16_t hits = 0, maxHits = 0, hitsPerPhase = 1;
    int32_t deathCounter = 0;
    int32_t nextState = 0;
    int32_t mode = kMechaModeNormal;
    int16_t forwardSpeed = 0, turnStep = 0, verticalSpeed = 0, gravity = kMechaGravity;
    int16_t chargeSpeed = 0, launchSpeed = 0;
    int32_t invulnerable = 0, blink = 0, hurtLock = 0, idleWait = 0, replan = 0, exitCountdown = 0;
    int32_t explosions = 0;
    int32_t walkFrames = 0, roarFrames = 0, charges = 0, knocks = 0, boltsFired = 0, boutHits = 0;
    int16_t heading = 0, jumpHeading = 0;
    int16_t waypoint[3] = {0, 0, 0};
    int16_t chargeStart[3] = {0, 0, 0};
    int16_t headYaw = 8192, headPitch = 8192;
    int32_t shakeStrength = 0, shakeFrames = 0;
    ObjectRef bolt, jet, bubble;
    Placement* roofTarget = nullptr;
    Placement* standingOn = nullptr;
    std::vector<Placement*> buildings;
    int16_t destroyed = 0;
    SegmentEmitter emitter{};
    int16_t phase = 0;
    int16_t aimHeight = mechaparam::kDefaultAimHeight;
    int16_t invulnerableFrames = mechaparam::kDefaultInvulnerable;
    int16_t blinkFrames = mechaparam::kDefaultBlink;
    int16_t fallDamage = 0;
    int16_t idleFrames = 0;
    MechaPhase phases[3]{};
    uint32_t signalCounts[mechaparam::kPairs]{};
    Addr32 signals[mechaparam::kPairs]{};
    PointEntry headPose[3]{};
    PathWorkspace workspace;
};

// The level's robot record (read by tests and the buildings).
MechaData& mechaRecord();
void mechaLevelReset();

// The building at `placement` starts to collapse: the robot falls when it stands on it and gives up
// the leap when it aims for it. True when the level has a robot.
bool mechaBuildingFalls(const Placement* placement);
// One more building is down: the first signal pair whose count equals the new total runs.
void mechaBuildingDestroyed(GameState* gs);

// The phase of a hit count: hits / (max hits / 3), the divisor at least 1, at most phase 2.
int16_t mechaPhaseOf(int32_t hits, int32_t hitsPerPhase);
void mechaTakeHit(Object* robot, MechaData& m, int32_t amount, GameState* gs);
bool mechaCanBeHurt(const MechaData& m);

void mechaInit(Object* obj, GameState* gs);
void mechaProcess(Object* obj, GameState* gs);
void mechaCollide(Object* obj, GameState* gs);
void mekblstInit(Object* obj, GameState* gs);
void mekblstProcess(Object* obj, GameState* gs);
void mechjetInit(Object* obj, GameState* gs);
void mechjetProcess(Object* obj, GameState* gs);
void mechjetCollide(Object* obj, GameState* gs);
