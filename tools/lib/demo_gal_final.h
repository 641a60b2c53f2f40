// The demo's final-theme gallery ("prehst3", a secret level of one red remote, theme "final___"), reached
// from the hub through its own level television: the theme's types that the final arena (final01) does
// not place, beside the corridor the walk goes down to the gallery's end television.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalFinalLevel = "prehst3";
inline constexpr const char* kDemoGalFinalTvPrefix = "prehst";
inline constexpr int16_t kDemoGalFinalLevelNumber = 3;

// The dropping television's timetable: it appears every kDemoGalFinalPopPeriod frames (at frame counts
// that are multiples of it), grows, falls to the floor and breaks.
inline constexpr uint32_t kDemoGalFinalPopPeriod = 100;

DemoLevelFiles demoGalFinalFiles();
// A reader for meetings: 1 while the dropping television falls to the floor.
int32_t demoGalFinalTvFalling(Object* obj);

// What the walk meets: the dropping television falling, and every type it places made (the expanding
// rings grow and end themselves within a few frames of their making).
inline constexpr DemoMeeting kDemoGalFinalMeetings[] = {
    {"oldpoptv", 1, 1, "the dropping television falling to the floor", demoGalFinalTvFalling},
    {"oldpoptv", 1, 1, "the walk makes its oldpoptv", demoGalleryMade},
    {"lectro__", 1, 1, "the walk makes its lectro", demoGalleryMade},
    {"probe___", 1, 1, "the walk makes its probe", demoGalleryMade},
    {"qortvex_", 1, 1, "the walk makes its qortvex", demoGalleryMade},
    {"finplat_", 1, 1, "the walk makes its finplat", demoGalleryMade},
};
