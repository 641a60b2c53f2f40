// The demo's villain's-city level ("qorop3", theme "qorop___"), reached from the hub through its own
// level television: a crank behind the hero's start whose turns kick a crank platform up ahead of it,
// then down the corridor the pads of a sequence puzzle and a mutant that rises and fires at the hero.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/city/mutant.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoQoropLevel = "qorop3";
inline constexpr const char* kDemoQoropTvPrefix = "qorop";
inline constexpr int16_t kDemoQoropLevelNumber = 3;

// The puzzle's pads lie on the walk beyond the corridor's step (pads 0 and 1, the order's first two
// places) and beside it (pad 2, the last place, so the walk never completes the order); their screens
// stand left of the walk.
inline constexpr int16_t kDemoPadAt[3][3] = {{0, -15000, 0}, {0, -14600, 0}, {700, -14800, 0}};
inline constexpr int16_t kDemoPadHalf = 150, kDemoPadTop = 16, kDemoPadDepth = 14;
// The crank stands right behind the hero's start, within reach of his tail (class 8, behind him): each
// time its cool-down ends the tail's touch turns it again. Its platform rests kCrankPlatformRest below
// its placement, left of the walk ahead of the start.
inline constexpr int16_t kDemoCrankAt[3] = {0, -16230, 100};
inline constexpr int16_t kDemoCrankCoolDown = 20;
inline constexpr int16_t kDemoCrankPlatformAt[3] = {-400, -15700, 584};
inline constexpr int16_t kDemoCrankPlatformRise = 600;
// The mutant patrols beyond the pads, within its reach of where the walk stops.
inline constexpr int16_t kDemoMutantAt[3] = {500, -12200, 0};
inline constexpr int16_t kDemoQoropWalkEndY = -13700;

DemoLevelFiles demoQoropFiles();

// The scripted walk ("qorop3.input"): the hero waits at the start, his tail turning the crank behind him,
// then W held from kDemoQoropWalkFrame over the first two pads up to kDemoQoropWalkEndY, where the mutant
// rises and fires at him.
inline constexpr uint32_t kDemoQoropWalkFrame = 90, kDemoQoropWalkFrames = 168;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoQoropToTvFrame to kDemoQoropToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoQoropEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoQoropEndTvAt[3] = {-430, -11300, 0};
inline constexpr uint32_t kDemoQoropToTvFrame = 270, kDemoQoropToTvUntil = 450, kDemoQoropEnterFrame = 480;
inline constexpr uint32_t kDemoQoropFrames = kDemoQoropEnterFrame + 10;
std::string demoQoropWalkScript();

// The walk turns the crank, whose signal kicks its platform up, lights the puzzle's first two pads and
// wakes the mutant, which rises and fires at the hero.
inline constexpr int32_t kDemoPadLit = 3; // a pad's state once its step was judged right and shown
inline constexpr DemoMeeting kDemoQoropMeetings[] = {
    {"simontv_", kDemoPadLit, 2, "the walk steps the puzzle's first two pads in order"},
    {"qorcrnk_", 1, 1, "the hero's tail turns the crank"},
    {"crnkplt_", 1, 1, "the crank's turn kicks its platform up", demoObjectRose},
    {"mutant__", MUTANT_RISE, 1, "the mutant rises as the hero comes near"},
    {"mutant__", MUTANT_FIRE, 1, "the mutant fires at the hero"},
};
