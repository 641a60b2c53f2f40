// The demo's cartoon level ("looney30", theme "looney__"), reached from the hub through its own level
// television: a stack of two breakable blocks right in front of the start, down the corridor a see-saw the
// hero treads off its middle, and beyond it the hunter walking his loop, who aims and fires at the hero.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/scripts/cartoon/hunter.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"
#include "tools/lib/scriptlevel.h"

inline constexpr const char* kDemoCartoonLevel = "looney30";
inline constexpr const char* kDemoCartoonTvPrefix = "looney";
inline constexpr int16_t kDemoCartoonLevelNumber = 30;

// The blocks' box half size. The stack stands right in front of the hero's start, a little to his
// left and against the corridor's step, where his tail (his attacking part) enters it as he whips
// round (5 frames into the whip) and his body does not reach it: the lower on the floor, the upper on
// it.
inline constexpr int16_t kDemoBlockHalf = 60;
inline constexpr int16_t kDemoBlockAt[2][3] = {{-200, -15860, kDemoBlockHalf}, {-200, -15860, 3 * kDemoBlockHalf}};
// The see-saw's top is a low step above the floor; it stands left of the walk so the hero treads its
// right-hand arm.
inline constexpr int16_t kDemoSeesawHalf = 200, kDemoSeesawTop = 20;
inline constexpr int16_t kDemoSeesawAt[3] = {-150, -15300, kDemoSeesawTop - kDemoSeesawHalf};
inline constexpr int16_t kDemoHunterAt[3] = {0, -13600, 0};
inline constexpr int16_t kDemoHunterWaypoints[2][3] = {{-250, -13600, 0}, {250, -13600, 0}};
inline constexpr int16_t kDemoHunterRange = 1200;
inline constexpr int32_t kDemoHunterFlight = 60;

DemoLevelFiles demoCartoonFiles();

// The scripted walk ("looney30.input"). The hero whips (K) at the start, his tail swinging round
// through his front and smashing the stack before him, then walks on (W) over the step and the see-saw
// toward the hunter, who aims and fires at him.
inline constexpr uint32_t kDemoCartoonWalks[][2] = {{100, 230}};
inline constexpr uint32_t kDemoCartoonWhips[][3] = {{30, 90, 10}};
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoCartoonToTvFrame to kDemoCartoonToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoCartoonEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoCartoonEndTvAt[3] = {-250, -12450, 0};
inline constexpr uint32_t kDemoCartoonToTvFrame = 240, kDemoCartoonToTvUntil = 420, kDemoCartoonEnterFrame = 450;
inline constexpr uint32_t kDemoCartoonFrames = kDemoCartoonEnterFrame + 10;
std::string demoCartoonWalkScript();

// What the walk's meetings read: the hunter's and the bullet's state words, whether the see-saw is
// tilted either way (1), whether a block is smashed (1).
int32_t demoHunterState(Object* obj);
int32_t demoSeesawTilted(Object* obj);
int32_t demoBlockSmashed(Object* obj);
int32_t demoBulletState(Object* obj);

// The walk smashes both blocks, tilts the see-saw, and meets the hunter aiming and firing.
inline constexpr DemoMeeting kDemoCartoonMeetings[] = {
    {"brkblok_", 1, 2, "both blocks of the stack smashed", demoBlockSmashed},
    {"teeter__", 1, 1, "the see-saw tilted under the hero", demoSeesawTilted},
    {"hunter__", HUNTER_AIM, 1, "the hunter aiming at the hero", demoHunterState},
    {"hunter__", HUNTER_FIRE, 1, "the hunter firing", demoHunterState},
    {"bullet__", BULLET_HOMING, 1, "a bullet homing on the hero", demoBulletState},
};

// A ride-on rocket for a cartoon level (placed by no demo level yet): a touchable box of half size
// kDemoRocketHalf with a 24-frame animation, at `at`, whose key track climbs `climb` in kDemoRocketFlight
// frames once it is launched and stops at the top. Its block names the boarding and launch signals
// (offsets from lv.signal, 0 for none). The level arms it by setting logic variable 31. Returns the
// placement.
inline constexpr int16_t kDemoRocketHalf = 80;
inline constexpr int16_t kDemoRocketFlight = 120;
inline constexpr int16_t kDemoRocketFrames = 24;
uint32_t demoPlaceRideRocket(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at, int16_t climb,
                             uint32_t boardingSignal, uint32_t launchSignal);
