// Models of the monster city's types for tests and the demo: a building (a box with a damage flip-book
// on its front) and the boss (a box of several segments standing on its feet).
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/modelwriter.h"

// A box from (-half x, -half y, 0) to (half x, half y, 2 half z) with a textured quad of `frames`
// texture frames on its front (y = -half y): the building's damage frames.
ModelSpec cityBuildingModel(const std::array<int16_t, 3>& half, int frames, uint32_t colour = 0x20708090);
// The boss: a body box, a head box (segment 3 counts from 0) and legs, 2 half z tall.
ModelSpec cityRobotModel(int16_t halfWidth, int16_t height, uint32_t colour = 0x20A0A0B0);
