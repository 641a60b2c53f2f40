// The demo's temple gallery ("horror6", a bonus level, theme "aztec___"), reached from the hub through its
// own level television: the theme's types that no other demo level places, beside the corridor the walk
// goes down to the gallery's end television.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalAztecLevel = "horror6";
inline constexpr const char* kDemoGalAztecTvPrefix = "horror";
inline constexpr int16_t kDemoGalAztecLevelNumber = 6;

DemoLevelFiles demoGalAztecFiles();

// What the walk meets: the bonus timer counting down (the level is a timed bonus stage) and every type
// it places made.
inline constexpr DemoMeeting kDemoGalAztecMeetings[] = {
    {"btimer__", 0, 1, "the bonus timer counting down"},
    {"btimer__", 1, 1, "the walk makes its btimer", demoGalleryMade},
    {"funplat_", 1, 1, "the walk makes its funplat", demoGalleryMade},
};
