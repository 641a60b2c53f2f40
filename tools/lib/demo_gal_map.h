// The demo's map-theme gallery ("kungfu4", a bonus level, theme "map_____"), reached from the hub through
// its own level television: the theme's types that neither the title nor the hub places, beside the
// corridor the walk goes down to the gallery's end television.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/shell/hubprops.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalMapLevel = "kungfu4";
inline constexpr const char* kDemoGalMapTvPrefix = "kungfu";
inline constexpr int16_t kDemoGalMapLevelNumber = 4;

DemoLevelFiles demoGalMapFiles();
// The gallery's walk: the gallery walk's UP, let go and pressed again every kDemoGalMapRepressEvery frames.
// While a torch lights, the game holds the hero and drops the keys held; the next press walks him on.
inline constexpr uint32_t kDemoGalMapRepressEvery = 40;
std::string demoGalMapWalkScript();
// A reader for meetings on the lock torch and the lock door: the state their script keeps.
int32_t demoGalMapLockState(Object* obj);

// What the walk meets: the torch on the walk's line lit as the camera comes to look at it (the game
// holds the hero while it lights), the lock door it opens swinging open, and every type it places made.
inline constexpr DemoMeeting kDemoGalMapMeetings[] = {
    {"lktorch_", LKTORCH_LIT, 1, "the lock torch lit by the camera's look", demoGalMapLockState},
    {"lkdoor__", LKDOOR_OPEN, 1, "the lock door swung open by its lit torch", demoGalMapLockState},
    {"markey__", 1, 1, "the walk makes its markey", demoGalleryMade},
    {"speaker_", 1, 1, "the walk makes its speaker", demoGalleryMade},
    {"qmark___", 1, 1, "the walk makes its qmark", demoGalleryMade},
    {"temptv__", 1, 1, "the walk makes its temptv", demoGalleryMade},
    {"lktorch_", 1, 1, "the walk makes its lktorch", demoGalleryMade},
    {"lkdoor__", 1, 1, "the walk makes its lkdoor", demoGalleryMade},
};
