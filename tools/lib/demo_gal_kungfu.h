// The demo's kung-fu gallery ("kungfu02", theme "kungfu__"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/common/sprayer.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalKungfuLevel = "kungfu02";
inline constexpr const char* kDemoGalKungfuTvPrefix = "kungfu0";
inline constexpr int16_t kDemoGalKungfuLevelNumber = 2;

DemoLevelFiles demoGalKungfuFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalKungfuMeetings[] = {
    {"spray___", SPRAY_SPRAYING, 1, "the sprayer spraying"},
    {"cannon__", 0, 1, "the cannon made"},
    {"dragon__", 0, 1, "the dragon made"},
};
