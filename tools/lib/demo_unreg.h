// The demo's level of the second registry's ride types ("spy2", theme "spy_____"), reached from the hub
// through its own level television: down the corridor a parked bumper car the hero climbs into, a
// teleporter that puts him further along, and a springboard that dips under him at the end.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/unreg/bumper.h"
#include "game/scripts/unreg/springs.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoUnregLevel = "spy2";
inline constexpr const char* kDemoUnregTvPrefix = "spy";
inline constexpr int16_t kDemoUnregLevelNumber = 2;

// Low boxes across the walk (the hero steps onto them: they stand low enough, 70 into the floor, that his
// body sphere meets their spheres from above) and the teleporter's goal further on.
inline constexpr int16_t kDemoBumperCarAt[3] = {0, -15000, -70};
inline constexpr int16_t kDemoTeleporterAt[3] = {0, -14200, 0};
inline constexpr int16_t kDemoTeleportGoalAt[3] = {0, -13000, 0};
inline constexpr int16_t kDemoSpringboardAt[3] = {0, -12400, -70};

DemoLevelFiles demoUnregFiles();

// The scripted walk ("spy2.input"): W held from kDemoUnregWalkFrame on, through the car, the teleporter
// and onto the springboard.
inline constexpr uint32_t kDemoUnregWalkFrame = 30;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoUnregToTvFrame to kDemoUnregToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoUnregEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoUnregEndTvAt[3] = {-420, -11000, 0};
inline constexpr uint32_t kDemoUnregToTvFrame = 420, kDemoUnregToTvUntil = 660, kDemoUnregEnterFrame = 690;
inline constexpr uint32_t kDemoUnregFrames = kDemoUnregEnterFrame + 10;
std::string demoUnregWalkScript();

// The walk climbs into the car (driven), touches the teleporter (state 1 in its touch frame) and lands on
// the springboard (its dip).
inline constexpr DemoMeeting kDemoUnregMeetings[] = {
    {"bumpcar_", BUMPER_DRIVEN, 1, "the bumper car driven by the hero"},
    {"teleprtr", 1, 1, "the teleporter touched by the hero"},
    {"springbd", SPRING_DIP, 1, "the springboard dipping under the hero"},
};
