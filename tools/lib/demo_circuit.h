// The demo's circuit level ("circuit5", theme "circuit_"), reached from the hub through its own level
// television: down the corridor the hero steps over a charger, which charges it, then over a bridge
// jack, which the charge plugs in: the two segments of the electric bridge beside the walk extend one
// after the other. A launch pad lies beyond.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/circuit/circuit.h"
#include "game/scripts/routines/follow.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoCircuitLevel = "circuit5";
inline constexpr const char* kDemoCircuitTvPrefix = "circuit";
inline constexpr int16_t kDemoCircuitLevelNumber = 5;

// Low boxes on the walk that the hero steps onto (their tops 20 above the floor).
inline constexpr int16_t kDemoChargerAt[3] = {0, -15300, -20};
inline constexpr int16_t kDemoJackAt[3] = {0, -14700, -20};
inline constexpr int16_t kDemoStepHalf = 40;
inline constexpr int16_t kDemoCharge = 600; // frames of charge
// The bridge's segments stand right of the walk, one behind the other.
inline constexpr int16_t kDemoBridgeAt[2][3] = {{500, -14700, 0}, {500, -14400, 0}};
inline constexpr int16_t kDemoBridgeDuration = 200;
// The pad's sphere sits on the floor (its centre 30 up, in the hero's body box as the hero walks over
// it; clear of the hero's body sphere, which would push the hero off it).
inline constexpr int16_t kDemoLaunchAt[3] = {0, -14000, 30};
inline constexpr int16_t kDemoLaunchHeight = 900;
inline constexpr uint16_t kDemoLaunchSphere = 30;
// The path-follow trigger and its path ({key frames, x, y, z} per key): up over the walk and down
// again beyond it, where the hero is let go in the air.
inline constexpr int16_t kDemoFollowAt[3] = {0, -13300, 60};
inline constexpr int16_t kDemoFollowPath[3][4] = {
    {15, 0, -13300, 0}, {15, 0, -13100, 250}, {1, 0, -12950, 100}};

// A bounce pad on the walk beyond the path's end, and the speed factor (4.12) it holds the hero at.
inline constexpr int16_t kDemoBounceAt[3] = {0, -12850, 30};
inline constexpr int16_t kDemoBounceHold = 6144;

DemoLevelFiles demoCircuitFiles();

// The scripted walk ("circuit5.input"): W held from kDemoCircuitWalkFrame for kDemoCircuitWalkFrames,
// over the charger and the jack and past the bridge to the launch pad.
inline constexpr uint32_t kDemoCircuitWalkFrame = 30, kDemoCircuitWalkFrames = 220;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoCircuitToTvFrame to kDemoCircuitToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoCircuitEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoCircuitEndTvAt[3] = {0, -11300, 0};
inline constexpr uint32_t kDemoCircuitToTvFrame = 260, kDemoCircuitToTvUntil = 325,
                          kDemoCircuitEnterFrame = 360;
// On the way JUMP is pressed as the hero's body meets the bounce pad, which holds him over the walk.
inline constexpr uint32_t kDemoBounceJumpFrame = 269, kDemoBounceJumpFrames = 4;
inline constexpr uint32_t kDemoCircuitFrames = kDemoCircuitEnterFrame + 10;
std::string demoCircuitWalkScript();

// The walk charges the hero (the charger's sparkle rides on it), extends both segments of the bridge
// from the jack, is thrown up by the launch pad and rides the trigger's path to its end, where the
// trigger waits for the landing (its state -1).
inline constexpr DemoMeeting kDemoCircuitMeetings[] = {
    {"chrganm_", 0, 1, "the charger's sparkle on the charged hero"},
    {"ebridge_", BRIDGE_EXTENDING, 2, "both bridge segments extending from the plugged jack"},
    {"ebridge_", BRIDGE_EXTENDED, 2, "both bridge segments out"},
    {"launch__", LAUNCH_RISE, 1, "the launch pad throwing the charged hero up"},
    {"follow__", FOLLOW_ON_PATH, 1, "the hero let go at the end of the trigger's path"},
    {"launch__", LAUNCH_HOLD, 1, "the bounce pad holding the hero as he jumps on it"},
};
