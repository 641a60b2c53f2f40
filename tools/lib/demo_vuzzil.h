// The demo's monster-city arena ("vuzzil9", theme "vuzzil__"): down the corridor, the boss robot stands
// beyond three buildings set left and right of the walk. It walks round them at the hero, charges, leaps
// onto their roofs to shoot from them and jumps down to the street; whipped twice it breaks apart and
// hands over the gold remote, whose tally ends the level for the hub.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/vuzzil/mecha.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoCityLevel = "vuzzil9";
inline constexpr const char* kDemoCityTvPrefix = "vuzzil";
inline constexpr int16_t kDemoCityLevelNumber = 9;

inline constexpr int16_t kDemoCityBuildingAt[3][3] = {{-260, -14300, 0}, {260, -13300, 0}, {-260, -12300, 0}};
inline constexpr int16_t kDemoCityBuildingHalf[3] = {110, 110, 200};
inline constexpr int16_t kDemoCityRobotAt[3] = {0, -11400, 0};
// The robot's colour (0x20RRGGBB): purple, a hue no other surface of the arena has.
inline constexpr uint32_t kDemoCityRobotColour = 0x20B040C0;
inline constexpr int16_t kDemoCityRobotHits = 2;
inline constexpr int16_t kDemoCityFallDamage = 1;

DemoLevelFiles demoCityFiles();

// The scripted walk ("vuzzil9.input"), key events in frame order.
inline constexpr uint32_t kDemoCityFrames = 746;
// ENTER on the tally after the prize leaves for the hub.
inline constexpr uint32_t kDemoCityEnterFrame = 741;
std::string demoCityWalkScript();

// The walk meets the boss walking round the buildings at the hero, charging, leaping onto a roof and
// shooting from it, and breaking apart under the hero's whips (the prize, the tally and the hub follow).
inline constexpr DemoMeeting kDemoCityMeetings[] = {
    {"mecha___", MECHA_WALK, 1, "the boss walking round the buildings"},
    {"mecha___", MECHA_CHARGING, 1, "the boss charging the hero"},
    {"mecha___", MECHA_LEAP, 1, "the boss leaping onto a roof"},
    {"mecha___", MECHA_SHOOT, 1, "the boss shooting from the roof"},
    {"mecha___", MECHA_DYING, 1, "the boss destroyed"},
};
