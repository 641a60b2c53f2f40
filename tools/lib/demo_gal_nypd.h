// The demo's police bonus gallery ("nypd01", theme "nypd____"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalNypdLevel = "nypd01";
inline constexpr const char* kDemoGalNypdTvPrefix = "nypd0";
inline constexpr int16_t kDemoGalNypdLevelNumber = 1;

DemoLevelFiles demoGalNypdFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalNypdMeetings[] = {
    {"btimer__", 0, 1, "the bonus timer counting down"},
    {"slider__", 0, 1, "the slide handle made"},
};
