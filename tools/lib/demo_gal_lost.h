// The demo's space bonus gallery ("lost01", theme "lost____"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalLostLevel = "lost01";
inline constexpr const char* kDemoGalLostTvPrefix = "lost0";
inline constexpr int16_t kDemoGalLostLevelNumber = 1;

DemoLevelFiles demoGalLostFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalLostMeetings[] = {
    {"btimer__", 0, 1, "the bonus timer counting down"},
};
