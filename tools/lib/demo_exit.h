// The demo corridor's end: an end television at the far end of the walk, with its button plate, its
// red remote and its screen. Stepping on the plate ends the level through the hero's exit walk and the
// level-complete tally.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demoparts.h"

// The television (the demo kit's end television) stands on the walk's line facing back down the
// corridor (toward -y); its button plate lies in front of it, across the spot where the exit walk stops
// the hero.
inline constexpr int16_t kDemoExitTv[3] = {0, -1500, 0};
// The red remote's bit in the level's byte.
inline constexpr uint16_t kDemoExitRemote = 0;

void demoExitAddTypes(LevelSpec& spec);
void demoExitWrite(ImageWriter& w, const DemoLevelRecords& level);

// A headless input script (docs/formats.md) that plays the demo level from its start to its exit: the
// UP key (W) held from frame kDemoExitWalkFrame on walks the hero down the corridor onto the button
// plate; ENTER at kDemoExitEnterFrame leaves the tally for the next level. writeDemoData puts it into
// the data directory as "exit.input".
inline constexpr uint32_t kDemoExitWalkFrame = 30;
inline constexpr uint32_t kDemoExitEnterFrame = 1080;
std::string demoExitScript();
