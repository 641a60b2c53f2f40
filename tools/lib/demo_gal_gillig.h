// The demo's island arena gallery ("gillig1", theme "gillig__"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalGilligLevel = "gillig1";
inline constexpr const char* kDemoGalGilligTvPrefix = "gillig";
inline constexpr int16_t kDemoGalGilligLevelNumber = 1;

DemoLevelFiles demoGalGilligFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalGilligMeetings[] = {
    {"couldrn_", 0, 1, "the cauldron made"},
    {"hedhntr_", 0, 1, "the head hunter made"},
};
