// The demo corridor's doors and props: a double hinged door across the walk, two sinking platforms
// beside it, a magic sparkle and a spark fountain (with the water effect its drops need).
#pragma once

#include <cstdint>

#include "tools/lib/demoparts.h"

// The doors' line across the corridor: the left leaf hinges at x -512 facing +x, the right at +512
// facing -x; closed, they meet on the walk at x 0.
inline constexpr int16_t kDemoDoorsY = -8600;
inline constexpr int16_t kDemoDoorLeaf = 512;
// The platforms' tops (the step the hero can climb is 64), beside the walk at x -330.
inline constexpr int16_t kDemoPlatformX = -330;
inline constexpr int16_t kDemoPlatformY[2] = {-9300, -9000};
inline constexpr int16_t kDemoPlatformTop = 60;
inline constexpr int16_t kDemoPlatformBottom = 8;
inline constexpr int16_t kDemoSparkleAt[3] = {330, -9100, 200};
inline constexpr int16_t kDemoFountainAt[3] = {330, -7700, 0};

DemoLevelPart demoDoorsPart();
