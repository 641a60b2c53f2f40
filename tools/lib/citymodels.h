// Models of the monster city's types for tests and the demo: a building (a box with a damage flip-book
// on its front) and the boss (a box of several segments standing on its feet). Both are animated types,
// so each model starts with a root segment that holds no geometry.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"

// A box from (-half x, -half y, 0) to (half x, half y, 2 half z) with a textured quad of `frames`
// texture frames on its front (y = -half y): the building's damage frames.
ModelSpec cityBuildingModel(const std::array<int16_t, 3>& half, int frames, uint32_t colour = 0x20708090);
// The building's box as a collision box of its root segment: solid to the hero and the boss.
BoxSpec cityBuildingBox(const std::array<int16_t, 3>& half);

// The boss, `height` tall: a root, the body (segment 1), two legs (2 and 4) and the head (segment 3, the
// one its head pose turns), hinged at the top of the body.
inline constexpr uint32_t kCityRobotHeadSegment = 3;
ModelSpec cityRobotModel(int16_t halfWidth, int16_t height, uint32_t colour = 0x20A0A0B0);
// The height of the head's hinge (the top of the body) above the boss's feet.
int16_t cityRobotHeadHinge(int16_t height);
// The rest pose of the boss's segments in every animation: the head stands on the body.
std::vector<std::array<int16_t, 6>> cityRobotRest(int16_t height);
