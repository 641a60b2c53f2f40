// The demo corridor's enemies: a flying insect that patrols beside the walking line and chases the hero
// through its rectangle, and an agent that paces beside it, falls when whipped in its vulnerable frames
// and, got up once, chases the hero.
#pragma once

#include <cstdint>

#include "tools/lib/demoparts.h"

// Where they stand (the hero walks along x = 0).
inline constexpr int16_t kDemoInsectAt[3] = {450, -6600, 150};
// The insect's rectangle: x0, y0, x1, y1, beside the walking line (a hero who steps right meets it).
inline constexpr int16_t kDemoInsectRect[4] = {250, -7000, 1000, -6000};
inline constexpr int16_t kDemoInsectChaseSpeed = 40;
inline constexpr int16_t kDemoAgentAt[3] = {-450, -5600, 0};
inline constexpr int16_t kDemoAgentWalk = 500; // along +y and back
// The agent's type data: vulnerable frames (period, phase) and its chase step.
inline constexpr int16_t kDemoAgentPeriod = 6, kDemoAgentPhase = 0, kDemoAgentChaseStep = 10;

DemoLevelPart demoEnemiesPart();
