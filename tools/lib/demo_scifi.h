// The demo's space-station level ("scifi10", theme "scifi___"), reached from the hub through its own
// level television: down the corridor an air pod that draws the hero in, a pair of zapper posts that
// rise as he walks between them, and an air-stealer perched beyond them that takes off, circles him,
// leaps onto his head and drains his air until his tail whips shake it off.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/scifi/air.h"
#include "game/scripts/scifi/mylot.h"
#include "game/scripts/scifi/zapper.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoScifiLevel = "scifi10";
inline constexpr const char* kDemoScifiTvPrefix = "scifi";
inline constexpr int16_t kDemoScifiLevelNumber = 10;

inline constexpr int16_t kDemoPodAt[3] = {0, -15300, 0};
inline constexpr int16_t kDemoZapperAt[2][3] = {{-400, -14500, 0}, {400, -14500, 0}};
inline constexpr int16_t kDemoAirStealerAt[3] = {250, -13300, 0};

DemoLevelFiles demoScifiFiles();

// The scripted walk ("scifi10.input"): W held from kDemoScifiWalkFrame through the pod and between the
// posts up to the air-stealer; the hero waits for it to cling, then whips (K) it off.
inline constexpr uint32_t kDemoScifiWalkFrame = 30, kDemoScifiWalkFrames = 170;
inline constexpr uint32_t kDemoScifiWhipFrame = 420, kDemoScifiWhips = 12, kDemoScifiWhipEvery = 6;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoScifiToTvFrame to kDemoScifiToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoScifiEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoScifiEndTvAt[3] = {0, -12300, 0};
inline constexpr uint32_t kDemoScifiToTvFrame = 500, kDemoScifiToTvUntil = 560, kDemoScifiEnterFrame = 590;
inline constexpr uint32_t kDemoScifiFrames = kDemoScifiEnterFrame + 10;
std::string demoScifiWalkScript();

// The walk is drawn into the pod, raises the posts and is clung to by the air-stealer.
inline constexpr DemoMeeting kDemoScifiMeetings[] = {
    {"apod____", 0, 1, "the air pod drawing the hero in"},
    {"zapper__", ZAP_ARMED, 2, "both zapper posts raised and armed"},
    {"mylot___", MYLOT_CLING, 1, "the air-stealer clinging to the hero"},
};
