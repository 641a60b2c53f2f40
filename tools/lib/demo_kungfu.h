// The demo's kung-fu level ("kungfu1", theme "kungfu__"), reached from the hub through its own level
// television: down the corridor a bed of spikes across the walk that rise and sink on a timer, a samurai
// guarding the corridor beyond it, and a ride car that carries the hero on down the corridor and throws
// him off at the far end.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/kungfu/joyride.h"
#include "game/scripts/kungfu/samurai.h"
#include "game/scripts/kungfu/spike.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoKungfuLevel = "kungfu1";
inline constexpr const char* kDemoKungfuTvPrefix = "kungfu";
inline constexpr int16_t kDemoKungfuLevelNumber = 1; // the hub television's number after "kungfu"

// The spikes start sunk and change every kDemoSpikeTime frames.
inline constexpr int16_t kDemoSpikeAt[3] = {0, -15000, 0};
inline constexpr int16_t kDemoSpikeHalf[2] = {500, 150}; // across the corridor, along it
inline constexpr int16_t kDemoSpikeTop = 10;             // the bed's top above the floor
inline constexpr int16_t kDemoSpikeTime = 30;
// The samurai stands by the left wall facing down the corridor toward the start; it sees the hero within kDemoSamuraiSight and
// chases him no farther than kDemoSamuraiLeash from its place.
inline constexpr int16_t kDemoSamuraiAt[3] = {-420, -13800, 0};
inline constexpr int16_t kDemoSamuraiSpeed = 20, kDemoSamuraiTurn = 64, kDemoSamuraiSight = 900;
inline constexpr int16_t kDemoSamuraiLeash = 1500;
// The ride car waits beyond the samurai and rides its keys down the corridor.
inline constexpr int16_t kDemoCarAt[3] = {0, -11800, 0};
inline constexpr int16_t kDemoCarRideTo = -9500;
inline constexpr int16_t kDemoCarRideFrames = 80;
// Over the ride's last kDemoCarTipStretch units (kDemoCarTipFrames frames) the car tips forward by
// kDemoCarTip (1/4096 turns).
inline constexpr int16_t kDemoCarTipStretch = 300, kDemoCarTipFrames = 16, kDemoCarTip = -768;

DemoLevelFiles demoKungfuFiles();

// The scripted walk ("kungfu1.input"): W held over the spikes (they hurt the hero) and past the samurai by
// the wall, which sees him and follows, swinging; tail whips (K) catch it behind him, twice; then on into
// the ride car, which carries him down the corridor, tips forward and throws him off ahead.
// The end television beyond what the walk meets, and the walk's last leg (demoEndTvWalk): W from
// kDemoKungfuToTvFrame to kDemoKungfuToTvUntil onto its plate, the exit walk and the tally; ENTER at
// kDemoKungfuEnterFrame leaves for the hub, loaded by the walk's last frame.
inline constexpr int16_t kDemoKungfuEndTvAt[3] = {-50, -8300, 0};
inline constexpr uint32_t kDemoKungfuToTvFrame = 500, kDemoKungfuToTvUntil = 530, kDemoKungfuEnterFrame = 560;
inline constexpr uint32_t kDemoKungfuFrames = kDemoKungfuEnterFrame + 10;
std::string demoKungfuWalkScript();

// The walk meets the spikes out of the floor, the samurai chasing, swinging at and whipped by the hero,
// and the ride car taking the hero on, riding and throwing him off.
inline constexpr DemoMeeting kDemoKungfuMeetings[] = {
    {"spike___", 1, 1, "the spikes out of the floor"},
    {"samuri__", SAMURAI_CHASE, 1, "the samurai chasing the hero"},
    {"samuri__", SAMURAI_ATTACK, 1, "the samurai swinging at the hero"},
    {"samuri__", SAMURAI_HIT, 1, "the samurai whipped"},
    {"joyride_", JOYRIDE_BOARDING, 1, "the ride car taking the hero on"},
    {"joyride_", JOYRIDE_RIDING, 1, "the ride car carrying the hero"},
    {"joyride_", JOYRIDE_THROWN, 1, "the ride car throwing the hero off"},
};
