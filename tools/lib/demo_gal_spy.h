// The demo's spy gallery ("circuit0", theme "spy_____"), reached from the hub through its own level
// television: beside the corridor's walk, one after another, the theme's types that no other demo level
// places.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalSpyLevel = "circuit0";
inline constexpr const char* kDemoGalSpyTvPrefix = "circuit";
inline constexpr int16_t kDemoGalSpyLevelNumber = 0;

DemoLevelFiles demoGalSpyFiles();

// Every piece is made as the walk comes up to it.
inline constexpr DemoMeeting kDemoGalSpyMeetings[] = {
    {"onoff___", 1, 1, "the walk makes its onoff", demoGalleryMade},
    {"qsofa___", 1, 1, "the walk makes its qsofa", demoGalleryMade},
    {"btimer__", 1, 1, "the walk makes its btimer", demoGalleryMade},
    {"gnrobot_", 1, 1, "the walk makes its gnrobot", demoGalleryMade},
    {"launch__", 1, 1, "the walk makes its launch", demoGalleryMade},
};
