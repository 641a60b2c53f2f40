// The demo's haunted-house level ("horror2", theme "horror__"), reached from the hub through its own
// level television: down the corridor a chain of two floating lamps with a skeleton in their group, a
// zombie that walks at the hero, and a chandelier over the walk.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demodata.h"

inline constexpr const char* kDemoHorrorLevel = "horror2";
inline constexpr int16_t kDemoHorrorLevelNumber = 2; // the hub television's number after "horror"
inline constexpr int16_t kDemoHubHorrorTvAt[3] = {-700, -14200, 120};

// The lamps stand left of the walk; the first is switched on by the level's start signal, the second
// shows once the first has lit up (the chain).
inline constexpr int16_t kDemoLampAt[2][3] = {{-500, -14400, 0}, {-500, -12400, 0}};
inline constexpr uint32_t kDemoLampRange = 900 * 900;
inline constexpr int16_t kDemoLampGroup = 1;
inline constexpr int16_t kDemoSkeletonAt[3] = {700, -13400, 0};
inline constexpr int16_t kDemoZombieAt[3] = {0, -10400, 0};
inline constexpr uint32_t kDemoZombieLeash = 2000 * 2000;
inline constexpr int16_t kDemoChandelierAt[3] = {0, -11200, 600};
inline constexpr int32_t kDemoChandelierDepth = 400;

DemoLevelFiles demoHorrorFiles();

// The scripted walk through it ("horror.input"): W held from kDemoHorrorWalkFrame past the lamps and
// under the chandelier to the zombie, tail whips (K) at it from kDemoHorrorWhipFrame on.
inline constexpr uint32_t kDemoHorrorWalkFrame = 30, kDemoHorrorWalkFrames = 170;
inline constexpr uint32_t kDemoHorrorWhipFrame = 200, kDemoHorrorWhips = 6, kDemoHorrorWhipEvery = 20;
inline constexpr uint32_t kDemoHorrorFrames = 360;
std::string demoHorrorWalkScript();
