// The circuit levels' object types: the path platform, the charger and its sparkle, the electric bridge
// and its jacks, the orbiting platforms and their poles, the launch pad, the bomb-laying robot and its
// bombs, the pulses and resistors, and the rolling-ball path. The charge that the charger gives (the
// hero's power timer) is what the platform, the pad, the jack and the robot ask for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// True while the hero carries a charge (its power timer runs).
bool circuitHeroCharged(const GameState* gs);
// The hero lies within `range` of the object (withinRange: squared distance below 3 range^2).
bool circuitHeroWithin(const Object* obj, const GameState* gs, int32_t range);
// The level resets of the files that keep a level-scoped record.
void circuitChargerLevelReset();

// ---- path platform ---------------------------------------------------------------------------------

// Its block: word 0 point count, word 1 flags, word 2 the PathPoint list.
enum PlatFlags : uint32_t {
    PLAT_WRAP = 0x1,
    PLAT_FALL_AT_END = 0x2,
    PLAT_START_STOPPED = 0x4,
    PLAT_STOP_AT_END = 0x8,
    PLAT_WAKE_GROUP = 0x10,
    PLAT_NEEDS_CHARGE = 0x20,
    PLAT_STOP_FOR_GOOD = 0x40,
};
enum PlatState : int32_t { PLAT_MOVING = 0, PLAT_STOPPED = 1, PLAT_FALLING = 2, PLAT_DONE = 3 };
inline constexpr int32_t kPlatSound = 2308, kPlatVolume = 70, kPlatRange = 5500;
inline constexpr int32_t kPlatGravity = -15, kPlatTopFall = -160, kPlatHop = 100, kPlatFallDepth = 4000;
inline constexpr int32_t kPlatRiderMark = 2;

struct PlatData {
    int32_t path[9]; // the words of pathFollowStep
    int32_t state;   // word 9
    int32_t speed;   // falling speed
    int16_t gravity;
    int8_t rider;     // a standing contact this frame
    int8_t riderMark; // kPlatRiderMark when a rider was carried
    uint32_t sound;
    int16_t volume, pitch;
    int16_t soundOn, texFrame;
    int16_t last[3]; // position of the last frame
    int16_t fallStartZ;
};

void platInit(Object* obj, GameState* gs);
void platProcess(Object* obj, GameState* gs);
void platCollide(Object* obj, GameState* gs);

// ---- charger, sparkle, bridge, jack ----------------------------------------------------------------

inline constexpr int16_t kChargeFrames = 300, kChargeGlowStep = 2, kChargeGlowPeriod = 20;
inline constexpr int32_t kChargerLoopSound = 2306, kChargerVolume = 77, kChargerRange = 3500;
inline constexpr int32_t kChargerJingleSound = 2305, kChargerJingleVolume = 80, kChargerJinglePeriod = 31;
inline constexpr int32_t kChrganmRow = 15;      // SpawnTable row of "chrganm_"
inline constexpr int32_t kChrganmSegment = 10;  // the hero's segment it rides on

struct ChargerData {
    ScriptWords engine;
    int16_t charge, glowStep, glowPeriod, glow;
    uint32_t sound;
    int16_t volume, pitch;
    int16_t jingle, jingleCountdown;
};

enum BridgeState : int32_t {
    BRIDGE_RETRACTED = 0,
    BRIDGE_EXTENDING = 1,
    BRIDGE_EXTENDED = 2,
    BRIDGE_RETRACTING = 3,
    BRIDGE_WAITING = 4,
};
enum BridgeCameraFlags : uint8_t {
    BRIDGE_TOUCHED = 0x1,
    BRIDGE_TOUCHED_LAST = 0x2,
    BRIDGE_HOLDS_CAMERA = 0x4,
};
inline constexpr int16_t kBridgeShort = 513, kBridgeLong = 4096, kBridgeStep = 511;
inline constexpr int16_t kBridgeDuration = 300, kBridgeTouchFrames = 10, kBridgeSegmentDelay = 8;
inline constexpr int32_t kBridgeCameraReach = 1200, kBridgeFarView = 1024, kBridgePitch = -170;
inline constexpr int32_t kBridgeCameraSmooth = 2;
inline constexpr uint32_t kBridgeCameraMarker = 666; // parameter word 1: words 2..7 are the camera record

struct EbridgeData {
    ScriptWords engine; // state
    int16_t scale, step;
    int16_t timeLeft, duration;
    int16_t delay;
    int16_t start[3], far[3];
    uint8_t camera; // BridgeCameraFlags
    int8_t touch;   // touch countdown
    int16_t savedSmooth;
    int8_t farDone;  // the far end is computed
    int8_t fromFar;  // extends from its far end
};

inline constexpr int32_t kJackSound = 2307;
inline constexpr int32_t kJackChooseByDistance = -1, kJackNearX = 1280;
struct EbrijacData {
    ScriptWords engine;
    int32_t mode;
    int32_t plugged;
};

void chargerInit(Object* obj, GameState* gs);
void chargerProcess(Object* obj, GameState* gs);
void chargerCollide(Object* obj, GameState* gs);
void chrganmInit(Object* obj, GameState* gs);
void chrganmProcess(Object* obj, GameState* gs);
void ebridgeInit(Object* obj, GameState* gs);
void ebridgeProcess(Object* obj, GameState* gs);
void ebridgeCollide(Object* obj, GameState* gs);
// Starts a retracted segment extending (from its far end when `fromFar`) after `delay` frames.
void ebridgeActivate(Object* segment, bool fromFar, GameState* gs, int32_t delay);
void ebrijacInit(Object* obj, GameState* gs);
void ebrijacProcess(Object* obj, GameState* gs);
void ebrijacCollide(Object* obj, GameState* gs);
// Sets the plugged flag of every live jack of the object's placement group.
void ebrijacSetAll(Object* obj, int32_t value);

// ---- orbiting platforms and poles ------------------------------------------------------------------

enum OrbitState : int32_t { ORBIT_CIRCLING = 1, ORBIT_STRAIGHT = 2, ORBIT_SHRINKING = 3 };
enum PoleState : int32_t { POLE_IDLE = 0, POLE_HOLDING = 1, POLE_RELEASED = 2 };
inline constexpr int16_t kOrbitRadius = 800, kOrbitStep = 32, kOrbitSpeed = 56;
inline constexpr int16_t kOrbitWallCoolDown = 4, kOrbitHandOver = 20, kOrbitScaleStep = 204;
inline constexpr int16_t kOrbitSmallest = 512, kPoleReleaseFrames = 30;
inline constexpr int32_t kOrbitThrowSound = 2311, kOrbitWallSound = 2312;

struct OrbplatData {
    ScriptWords engine; // state
    int32_t angle;
    int16_t step, speed;
    int16_t radius, baseRadius;
    int16_t pole; // index into the group from its second entry; -1 while free
    int16_t rider;
    int16_t wallCoolDown, handOver;
    int16_t home[3]; // starting point
};
struct OrbpoleData {
    ScriptWords engine; // state
    int32_t animating;
    int32_t release;
};

void orbplatInit(Object* obj, GameState* gs);
void orbplatProcess(Object* obj, GameState* gs);
void orbplatCollide(Object* obj, GameState* gs);
void orbpoleInit(Object* obj, GameState* gs);
void orbpoleProcess(Object* obj, GameState* gs);
void orbpoleCollide(Object* obj, GameState* gs);

// ---- launch pad ------------------------------------------------------------------------------------

enum LaunchFlags : int32_t {
    LAUNCH_NO_CHARGE = 0x1,
    LAUNCH_SQUASH = 0x2,
    LAUNCH_STAY = 0x8,
    LAUNCH_ON_BOUNCE = 0x10,
    LAUNCH_HERO_ON = 0x20,
};
enum LaunchState : int32_t { LAUNCH_IDLE = 0, LAUNCH_RISE = 1, LAUNCH_HOLD = 2, LAUNCH_RISEN = 3 };
inline constexpr int32_t kLaunchHeight = 1280, kLaunchStep = 128, kLaunchSquashAmplitude = 512;
inline constexpr int32_t kLaunchHoldValue = 4096, kLaunchSquashStep = 4, kLaunchSquashPeriod = 20;
inline constexpr int32_t kLaunchSound = 2310, kLaunchShardRow = 16, kLaunchShards = 10;
inline constexpr int32_t kLaunchHoldLeaveFrames = 4;
// Object flag of the pad while it throws, and of the hero while it rises.
inline constexpr uint32_t kLaunchBusyFlag = 0x400, kHeroRisingFlag = 0x400000;
// Hero flags word bits: a bounce throw asked for, held in the launch, gravity of the hold.
inline constexpr uint32_t kHeroLaunchAsked = 0x200, kHeroLaunchHeld = 0x40, kHeroLaunchGravity = 0x400;

struct LaunchData {
    ScriptWords engine; // state
    int32_t risen, step;
    int16_t height, firstStep;
    int16_t flags, amplitude;
    int16_t holdValue, squash;
    int16_t holdFrames;
    int16_t home[3];
};

void launchInit(Object* obj, GameState* gs);
void launchProcess(Object* obj, GameState* gs);
void launchCollide(Object* obj, GameState* gs);

// ---- bomb-laying robot and bomb --------------------------------------------------------------------

enum RoboState : int32_t {
    ROBO_ASLEEP = 0,
    ROBO_WALKING = 1,
    ROBO_DESCENDING = 2,
    ROBO_KNOCKED = 3,
    ROBO_DESTROYED = 4,
    ROBO_STOPPED = 5,
    ROBO_TURNING = 6,
    ROBO_BUMPING = 7,
    ROBO_DROPPING = 8,
};
enum RoboStepFlags : uint32_t {
    ROBO_STEP_SLEEP = 0x1,
    ROBO_STEP_DESCEND = 0x2,
    ROBO_STEP_TURN = 0x4,
    ROBO_STEP_JUMP = 0x8,
    ROBO_STEP_BOMBS = 0x10,
};
// A program step (20 bytes, after the block's start index): points covered, flags, frames per leg,
// jump target, bomb pattern (low 16 bits).
inline constexpr uint32_t kRoboStepBytes = 20;
inline constexpr int32_t kRoboBombRow = 23, kRoboBombFrame = 35, kRoboTurnStep = 256;
inline constexpr int32_t kRoboGetUpFrames = 30, kRoboDestroyFrame = 52;
// The bomb mask holds one bit per point index below this; a bomb from a point beyond it is not tracked.
inline constexpr int32_t kRoboMaskPoints = 32;

struct RoboData {
    ScriptWords engine; // state, sub-state
    uint32_t saved;     // state, sub-state and animation, packed; 0: nothing saved
    int16_t legFrom, legTo;
    int16_t frames, countdown;
    int16_t stepFlags, firstPass;
    int32_t turn;
    uint32_t bombMask;
};

inline constexpr int32_t kBombTickSound = 2304, kBombTickVolume = 83, kBombTickRange = 3300;
inline constexpr int32_t kBombExplodeRow = 24, kBombBursts = 5, kBombBurstPeriod = 10;
inline constexpr int16_t kBombTickPitch = -45, kBombPitchStep = 15;
inline constexpr int16_t kBombDefaultTicks = 4; // a tick count of 0 from data
inline constexpr int16_t kRoboNoPoint = -1;

struct BombData {
    int16_t ticksLeft, ticks;
    int16_t range, sink;
    uint32_t offsets; // word kBombOffsetsWord: x low, z high
    int16_t budget, frame;
    int16_t burst; // explosions made, 1 before the first
    int16_t ownerPoint;
    uint32_t sound;
    int16_t pitch, sinkLeft;
    ObjectRef owner; // the robot that laid it
};

void roboInit(Object* obj, GameState* gs);
void roboProcess(Object* obj, GameState* gs);
void roboCollide(Object* obj, GameState* gs);
// The address of the program step whose point range holds `point` (the step after the last when the
// point lies beyond): steps start 4 bytes into the block.
Addr32 roboStepAt(Addr32 params, int32_t point);
void bombInit(Object* obj, GameState* gs);
void bombProcess(Object* obj, GameState* gs);

// ---- pulses and resistors --------------------------------------------------------------------------

enum PulseState : int32_t {
    PULSE_TRAVEL = 0,
    PULSE_FOLLOW = 1,
    PULSE_CHASE = 2,
    PULSE_HIT = 3,
    PULSE_DESTROYED = 4,
    PULSE_WAIT = 5,
    PULSE_RESPAWN = 6,
};
inline constexpr int32_t kAttackPart = 9; // the hero's primitive whose hit destroys them
inline constexpr int32_t kPulseTurn = 2048, kPulseMinNormal = 64, kPulseEase = 32;

// The pulse's fields fill the words before the state; its key cursor is the engine's first.
struct PulseData {
    int16_t wait, chases, notice, baseSpeed, limit, speed, gain, counter, round;
    int16_t target[3];
    int16_t keyTime, height;
    Addr32 nodeKeys;
    int16_t respawn, unused;
    int32_t state; // word 9
    int32_t subState;
    KeyCursor keys[3];
};
static_assert(offsetof(PulseData, state) == 36 && offsetof(PulseData, keys) == offsetof(ScriptWords, keys));

enum ResistState : int32_t {
    RESIST_IDLE = 0,
    RESIST_WAKING = 1,
    RESIST_CHASE = 2,
    RESIST_ATTACK = 3,
    RESIST_BOUNCE = 4,
    RESIST_STUNNED = 5,
    RESIST_DESTROYED = 6,
};
inline constexpr int32_t kResistSettings = 13;
inline constexpr int32_t kBabyresRow = 25, kBabyresSpread = 60;
struct ResistData {
    int16_t s[kResistSettings];
    int16_t children, speed, counter, bounce;
    int16_t unused;
    int32_t state; // word 9
    int32_t subState;
    int16_t last[3];
};
static_assert(offsetof(ResistData, state) == 36);
enum BabyresState : int32_t { BABY_TURN = 0, BABY_CHASE = 1, BABY_HURT = 2, BABY_WAIT = 3, BABY_DESTROYED = 4 };
inline constexpr int32_t kBabyresSettings = 6;
struct BabyresData {
    ScriptWords engine; // state
    int16_t s[kBabyresSettings]; // notice, field 1, wait, speed, turn, field 5
    int16_t counter;
};

void pulseInit(Object* obj, GameState* gs);
void pulseProcess(Object* obj, GameState* gs);
void pulseCollide(Object* obj, GameState* gs);
void resistInit(Object* obj, GameState* gs);
void resistProcess(Object* obj, GameState* gs);
void resistCollide(Object* obj, GameState* gs);
void babyresInit(Object* obj, GameState* gs);
void babyresProcess(Object* obj, GameState* gs);
void babyresCollide(Object* obj, GameState* gs);
// The resistor's length estimate of a vector, in units of a quarter: (30 smallest + 12 middle + 9
// largest) / 8 of the absolute components.
int32_t resistLengthEstimate(int32_t x, int32_t y, int32_t z);
// The charge test: a trial step toward the hero must point within half the attack cone of it.
bool resistCanAttack(Object* obj, GameState* gs);

// ---- rolling-ball path -----------------------------------------------------------------------------

inline constexpr int32_t kBallRow = 31;
inline constexpr char kHiddenBallPath[] = "ppathd__";
struct PpathData {
    ScriptWords engine; // state: 0 dark, 2 lit
    int16_t leader, setupDone;
    int32_t timer; // -1 idle
    int16_t texFrame, texFrames;
    int32_t passTime;
};
struct PballData {
    ScriptWords engine; // keys[0..1]: position and scale cursors
    int32_t time;
    ObjectRef leader;
};

void ppathInit(Object* obj, GameState* gs);
void ppathProcess(Object* obj, GameState* gs);
void ppathCollide(Object* obj, GameState* gs);
void pballInit(Object* obj, GameState* gs);
void pballProcess(Object* obj, GameState* gs);
void pballCollide(Object* obj, GameState* gs);

// Rows of each file, ended by an all-zero row.
extern const ObjectScript kPlatRows[];
extern const ObjectScript kChargerRows[];
extern const ObjectScript kOrbitRows[];
extern const ObjectScript kLaunchRows[];
extern const ObjectScript kRoboRows[];
extern const ObjectScript kPulseRows[];
extern const ObjectScript kPpathRows[];
