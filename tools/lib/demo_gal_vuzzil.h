// The demo's city gallery ("qorop2", a bonus level, theme "vuzzil__"), reached from the hub through its own
// level television: the theme's types that no other demo level places (the city level vuzzil9 is the
// boss's), beside the corridor the walk goes down to the gallery's end television.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/common/enemies.h"
#include "game/scripts/common/props.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalVuzzilLevel = "qorop2";
inline constexpr const char* kDemoGalVuzzilTvPrefix = "qorop";
inline constexpr int16_t kDemoGalVuzzilLevelNumber = 2;

DemoLevelFiles demoGalVuzzilFiles();

// What the walk meets: the gas vent puffing and the flying insect chasing the hero through its rectangle
// (more slowly than he walks, so he leaves it behind).
inline constexpr DemoMeeting kDemoGalVuzzilMeetings[] = {
    {"gas_____", GAS_PUFFING, 1, "the gas vent puffing"},
    {"bug_____", BUG_CHASING, 1, "the insect chasing the hero through its rectangle"},
    {"gas_____", 1, 1, "the walk makes its gas", demoGalleryMade},
    {"bug_____", 1, 1, "the walk makes its bug", demoGalleryMade},
};
