// The demo's haunted-house level ("horror2", theme "horror__"), reached from the hub through its own
// level television: down the corridor a chain of two floating lamps with a skeleton in their group, a
// zombie that walks at the hero, and a chandelier lying across the walk.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/horror/chand.h"
#include "game/scripts/horror/fltlamp.h"
#include "game/scripts/horror/skel.h"
#include "game/scripts/horror/zombie.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoHorrorLevel = "horror2";

// The lamps stand left of the walk; the first is switched on by the level's start signal, the second
// shows once the first has lit up (the chain).
inline constexpr int16_t kDemoLampAt[2][3] = {{-350, -14400, 0}, {-350, -13600, 0}};
inline constexpr uint32_t kDemoLampRange = 900 * 900;
inline constexpr int16_t kDemoLampGroup = 1;
inline constexpr int16_t kDemoSkeletonAt[3] = {350, -13800, 0};
inline constexpr int16_t kDemoZombieAt[3] = {0, -12000, 0};
inline constexpr uint32_t kDemoZombieLeash = 2000 * 2000;
// The chandelier lies 90 into the floor, low enough that the hero's body sphere meets its sphere from
// above and he climbs onto it.
inline constexpr int16_t kDemoChandelierAt[3] = {0, -14200, -90};
inline constexpr int32_t kDemoChandelierDepth = 400;

DemoLevelFiles demoHorrorFiles();

// The scripted walk through it ("horror2.input"): W held from kDemoHorrorWalkFrame past the first lamp
// up to the chandelier, which sinks at the hero's weight; W again from kDemoHorrorOnwardFrame past the
// second lamp and the skeleton to the zombie, tail whips (K) at it from kDemoHorrorWhipFrame on.
inline constexpr uint32_t kDemoHorrorWalkFrame = 30, kDemoHorrorWalkFrames = 132;
inline constexpr uint32_t kDemoHorrorOnwardFrame = 200;
inline constexpr uint32_t kDemoHorrorWhipFrame = 220, kDemoHorrorWhips = 18, kDemoHorrorWhipEvery = 10;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoHorrorToTvFrame to kDemoHorrorToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoHorrorEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoHorrorEndTvAt[3] = {300, -12300, 0};
inline constexpr uint32_t kDemoHorrorToTvFrame = 400, kDemoHorrorToTvUntil = 500, kDemoHorrorEnterFrame = 530;
inline constexpr uint32_t kDemoHorrorFrames = kDemoHorrorEnterFrame + 10;
// The zombie stands in the walk's way: D held beside W up to this frame steps the hero round it.
inline constexpr uint32_t kDemoHorrorSideStepUntil = 440;
std::string demoHorrorWalkScript();

// The walk lights both lamps of the chain, sets the skeleton chasing, brings the chandelier down and
// the zombie walking up.
inline constexpr DemoMeeting kDemoHorrorMeetings[] = {
    {"fltlamp_", LAMP_LIT, 2, "both lamps of the chain lit"},
    {"chand___", CHAND_MOVING, 1, "the chandelier coming down under the hero"},
    {"skel____", SKEL_CHASE, 1, "the skeleton chasing the lit hero"},
    {"zombie__", ZOMBIE_STALKING, 1, "the zombie walking at the hero"},
};
