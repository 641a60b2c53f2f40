// A small mechanism kit and simple props: the flap gate swings about its y axis between closed (0) and
// open (-1024) and keeps its angle in its block; the flap wheel spins when the hero attacks it and sets
// the two flaps of its group swinging; a switch panel turns on when hit, animates its texture and, when
// every panel of its group is on, asks a list of flaps to close; a breakable prop shatters under an
// attack; two spinners only turn.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// FlapGate block: +0 flags, +4 top swing speed, +8 stored angle (written every frame).
enum FlapFlags : uint32_t {
    FLAP_LATCHED = 0x1,
    FLAP_STARTS_CLOSED = 0x2,
    FLAP_WINDS_BACK = 0x4, // the speed winds back toward 0 instead of growing toward -top
    FLAP_INITIALISED = 0x8,
    FLAP_CLOSE_REQUEST = 0x80000000,
};
inline constexpr int32_t kFlapOpen = -1024;
inline constexpr int32_t kFlapCloseStep = 16;
inline constexpr int32_t kFlapDrive = 15;
struct FlapGateData {
    ScriptWords engine;
    int32_t state; // 0 swinging, 1 at rest, 2 closing
    int32_t speed;
};

inline constexpr int32_t kFlapWheelBoost = 256, kFlapWheelBoostBelow = 384, kFlapWheelSlow = 16;
inline constexpr int32_t kHeroAttackClass = 6;
struct FlapWheelData {
    ScriptWords engine;
    int32_t state; // 0 idle, 1 spinning
    int32_t spin;
};

// SwitchPanel block: +0 flags (0x1 on, written); member 0's block also +4 flap count, +8 the flap
// placement list.
inline constexpr uint32_t kPanelOn = 0x1;
inline constexpr uint32_t kPanelOwnFlag = 0x2; // class bit of its own primitive that switches it
struct SwitchPanelData {
    ScriptWords engine;
    int32_t state; // 0 off, 1 on
    int32_t reported;
};

// PulseSpinner block: +0 direction (0: decreasing angle), +4 pulsing on, +8 speed (low 16 bits added).
inline constexpr int32_t kPulseTop = 256, kPulseLow = 65, kPulseStep = 8, kPulseHold = 40;
struct PulseSpinnerData {
    ScriptWords engine;
    int32_t state; // 0 speeding up, 1 hold, 2 slowing, 3 hold
    int32_t hold;
};

void flapGateInit(Object* obj, GameState* gs);
void flapGateProcess(Object* obj, GameState* gs);
void flapWheelInit(Object* obj, GameState* gs);
void flapWheelProcess(Object* obj, GameState* gs);
void flapWheelCollide(Object* obj, GameState* gs);
void switchPanelInit(Object* obj, GameState* gs);
void switchPanelProcess(Object* obj, GameState* gs);
void switchPanelCollide(Object* obj, GameState* gs);
void breakablePropCollide(Object* obj, GameState* gs);
void yawSpinnerProcess(Object* obj, GameState* gs);
void pulseSpinnerProcess(Object* obj, GameState* gs);

extern const ObjectScript kFlapRows[];
