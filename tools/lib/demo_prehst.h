// The demo's prehistoric level ("prehst1", theme "prehst__"), reached from the hub through its own level
// television: at the start of the walk a launcher flower, then a boulder run across the corridor, then a
// raptor that runs at the hero and leaps.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/prehst/raptor.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoPrehstLevel = "prehst1";
inline constexpr const char* kDemoPrehstTvPrefix = "prehst";
inline constexpr int16_t kDemoPrehstLevelNumber = 1; // the hub television's number after "prehst"

// The flower's pad lies flat on the floor across the walk; its two rows: the hop and the big launch
// (lift per frame at the start, speed along the hero's heading, lift frames, the lift's fall per frame).
inline constexpr int16_t kDemoFlowerAt[3] = {0, -15200, 0};
inline constexpr int16_t kDemoFlowerPad = 260; // half the pad's side
inline constexpr int16_t kDemoFlowerTop = 10;  // the pad's top above the floor
inline constexpr int16_t kDemoFlowerHop[4] = {80, 20, 8, 12};
inline constexpr int16_t kDemoFlowerLaunch[4] = {100, 30, 12, 10};
// The generator rolls a boulder across the corridor every period: down from high on the right onto the
// floor (its impact key) and across to the left wall.
inline constexpr int16_t kDemoBoulderGenAt[3] = {450, -13600, 600};
inline constexpr int32_t kDemoBoulderPeriod = 90;
inline constexpr uint32_t kDemoBoulderImpactKey = 2;
inline constexpr int16_t kDemoBoulderHalf = 60;
// The raptor stands by the left wall beyond the boulder run, facing down the corridor toward the start.
inline constexpr int16_t kDemoRaptorAt[3] = {-400, -12600, 0};
// Raptor type data: step, turn step, notice range, leap range, facing cone.
inline constexpr int16_t kDemoRaptorWords[5] = {24, 96, 700, 400, 512};

DemoLevelFiles demoPrehstFiles();

// The scripted walk ("prehst1.input"): W held from kDemoPrehstWalkFrame; J pressed before the flower and
// held, so that the hero lands on it with JUMP held and is thrown; on through the boulder run (a boulder
// crushes him) past the raptor, which runs at him from the wall and leaps; tail whips (K) from
// kDemoPrehstWhipFrame catch it.
inline constexpr uint32_t kDemoPrehstWalkFrame = 30, kDemoPrehstJumpFrame = 50, kDemoPrehstJumpFrames = 40;
inline constexpr uint32_t kDemoPrehstWalkFrames = 370;
inline constexpr uint32_t kDemoPrehstWhipFrame = 260, kDemoPrehstWhips = 14, kDemoPrehstWhipEvery = 12;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoPrehstToTvFrame to kDemoPrehstToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoPrehstEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoPrehstEndTvAt[3] = {65, -10300, 0};
inline constexpr uint32_t kDemoPrehstToTvFrame = 430, kDemoPrehstToTvUntil = 460, kDemoPrehstEnterFrame = 490;
inline constexpr uint32_t kDemoPrehstFrames = kDemoPrehstEnterFrame + 10;
std::string demoPrehstWalkScript();

// The walk meets two boulders of the run, the raptor chasing the hero and leaping, and the raptor
// whipped dead. The flower keeps its launch outside its state word: the launch is seen on the hero
// (tests/core/demo_prehst_test.cpp).
inline constexpr DemoMeeting kDemoPrehstMeetings[] = {
    {"boulder_", 0, 2, "two boulders rolling down the run"},
    {"raptor__", RAPTOR_CHASE, 1, "the raptor running at the hero"},
    {"raptor__", RAPTOR_LEAP, 1, "the raptor leaping at the hero"},
    {"raptor__", RAPTOR_DYING, 1, "the raptor whipped"},
};
