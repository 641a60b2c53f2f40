// The demo parts of the hub props and the common enemies of the hubtv subsystem: a bouncer riding its
// rail and a sprayer beside the corridor, and the hub's spinning dish and power televisions.
#pragma once

#include <cstdint>

#include "tools/lib/demoparts.h"

// Corridor: the bouncer slides along a rail parallel to the walk, on the left; the sprayer stands on
// the right. Both lie in the corridor's y range -4600..-3000, beside the hero's line x = 0.
inline constexpr int16_t kDemoBouncerAt[3] = {-600, -4000, 0};
inline constexpr int16_t kDemoBouncerRail = 500; // half length, along y
inline constexpr int16_t kDemoSprayerAt[3] = {700, -3300, 0};
DemoLevelPart demoHubtvPart();

// Hub: a dish turning once in two seconds, a power television that hands out a power bug and a
// checkpoint television, beside the walk from the hub's start to its level television.
inline constexpr int16_t kDemoDishAt[3] = {-350, -15000, 600};
inline constexpr int32_t kDemoDishPeriod = 120;
inline constexpr int16_t kDemoPowerTvAt[3] = {380, -15400, 0};
inline constexpr int16_t kDemoCheckpointTvAt[3] = {-380, -15400, 0};
inline constexpr int16_t kDemoPowerTvRunFrames = 40;
DemoLevelPart demoHubPropsPart();
