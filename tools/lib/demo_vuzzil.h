// The demo's monster-city arena ("vuzzil9", theme "vuzzil__"), reached from the hub through its own
// level television: down the corridor, the boss robot stands beyond two buildings on either side of the
// walk and a third, taller one ahead of the hero. It walks round the buildings at the hero, charges,
// leaps onto a roof; the hero whips the building under it down so that it falls, whips the robot itself
// until it breaks apart, and gets the gold remote, which ends the level at "map5".
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demodata.h"

inline constexpr const char* kDemoCityLevel = "vuzzil9";
inline constexpr const char* kDemoCityTvPrefix = "vuzzil";
inline constexpr int16_t kDemoCityLevelNumber = 9;

inline constexpr int16_t kDemoCityBuildingAt[3][3] = {{-260, -14300, 0}, {260, -13300, 0}, {-260, -12300, 0}};
inline constexpr int16_t kDemoCityBuildingHalf[3] = {110, 110, 200};
inline constexpr int16_t kDemoCityRobotAt[3] = {0, -11400, 0};
inline constexpr int16_t kDemoCityRobotHits = 3;
inline constexpr int16_t kDemoCityFallDamage = 1;

DemoLevelFiles demoCityFiles();

// The scripted walk ("vuzzil9.input").
inline constexpr uint32_t kDemoCityFrames = 1500;
std::string demoCityWalkScript();
