// The demo's junkyard bonus gallery ("junk1", theme "junk____"), reached from the hub through its own level
// television: the theme's types that no other demo level places, and the types serving every theme that
// no level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalJunkLevel = "junk1";
inline constexpr const char* kDemoGalJunkTvPrefix = "junk";
inline constexpr int16_t kDemoGalJunkLevelNumber = 1;

DemoLevelFiles demoGalJunkFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalJunkMeetings[] = {
    {"btimer__", 0, 1, "the bonus timer counting down"},
};
