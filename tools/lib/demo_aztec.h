// The demo's platform level ("aztec16", theme "aztec___"), reached from the hub through its own level
// television: down the corridor an orbiting platform circling across the walk, a five-car wheel turning
// beside it round its hub, and a pair of leap stones (touching the first sends the second hopping along
// its waypoints).
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoAztecLevel = "aztec16";
inline constexpr const char* kDemoAztecTvPrefix = "aztec";
inline constexpr int16_t kDemoAztecLevelNumber = 16;

// The orbiting platform circles its placement point on the walk, beyond the corridor's step; it is wider
// than its circle, so that it always lies across the walk.
inline constexpr int16_t kDemoOrbitAt[3] = {0, -14800, 16};
inline constexpr int16_t kDemoOrbitHalf = 260, kDemoOrbitDepth = 14;
inline constexpr int32_t kDemoOrbitRadius = 200, kDemoOrbitSpeed = 16; // angle units a frame
// The wheel's hub stands left of the walk, high; its plane runs across the walk (yaw 0), its cars
// passing well above the hero's head where they cross it.
inline constexpr int16_t kDemoWheelHubAt[3] = {-900, -13400, 1400};
inline constexpr int32_t kDemoWheelSpeed = 12;
// The first stone stands on the walk; its partner waits right of it and hops along two waypoints.
inline constexpr int16_t kDemoLeapStoneAt[2][3] = {{0, -12600, 0}, {700, -12600, 0}};
inline constexpr int16_t kDemoLeapWaypoints[2][3] = {{700, -11800, 0}, {700, -11000, 0}};
inline constexpr int32_t kDemoLeapFrames = 20, kDemoLeapAmplitude = 200;

DemoLevelFiles demoAztecFiles();

// The scripted walk through it ("aztec16.input"): W held from kDemoAztecWalkFrame over the orbiting
// platform, under the wheel and into the first stone.
inline constexpr uint32_t kDemoAztecWalkFrame = 30, kDemoAztecWalkFrames = 300;
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoAztecToTvFrame to kDemoAztecToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoAztecEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoAztecEndTvAt[3] = {-430, -10300, 0};
inline constexpr uint32_t kDemoAztecToTvFrame = 340, kDemoAztecToTvUntil = 430, kDemoAztecEnterFrame = 460;
inline constexpr uint32_t kDemoAztecFrames = kDemoAztecEnterFrame + 10;
std::string demoAztecWalkScript();

// Readers of what the stones and the platform keep in their own records (DemoMeeting::read): a stone's
// hop state, and 1 while the hero stood on the orbiting platform this frame.
int32_t demoLeapStoneState(Object* obj);
int32_t demoOrbitRider(Object* obj);

// The walk rides the orbiting platform, passes the turning wheel and sends the second stone hopping.
inline constexpr DemoMeeting kDemoAztecMeetings[] = {
    {"orbitpl_", 1, 1, "the hero rides the orbiting platform", demoOrbitRider},
    {"wheelcar", 1, 5, "the wheel's five cars turn round its hub", demoObjectRose},
    {"leapstn_", 1, 1, "the first stone's touch sends its partner hopping", demoLeapStoneState},
};
