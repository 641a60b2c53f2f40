// The demo's cartoon gallery ("looney69", theme "looney__"), reached from the hub through its own level
// television: beside the corridor's walk, one after another, the theme's types that no other demo level
// places, then types of the second registry.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/scripts/common/enemies.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

// demoGalLooneyFiles passes this to demoGalleryFiles as the level's name, apart from the theme
// name "looney__". It has to stay equal to the prefix below followed by the number: "looney" and
// 69 give "looney69". Nothing here checks that the three agree, so change them together.
inline constexpr const char* kDemoGalLooneyLevel = "looney69";
// The level name without its number. A level whose number is written with a leading zero keeps
// that zero here, as "kungfu0" with 2 does for "kungfu02"; 69 fills both digits, so this prefix
// ends at the letters.
inline constexpr const char* kDemoGalLooneyTvPrefix = "looney";
// Kept as a plain integer, which cannot carry a leading zero; any padding belongs to the prefix.
inline constexpr int16_t kDemoGalLooneyLevelNumber = 69;

// The table of pieces behind this is built on the first call and reused by later ones. Each type
// named in the meetings below has its piece in that table, and each piece has at least one
// meeting, so adding, renaming or dropping a piece calls for the same change in both places.
DemoLevelFiles demoGalLooneyFiles();

// Every piece is made as the walk comes up to it; the lobber wakes and the turret fires.
inline constexpr DemoMeeting kDemoGalLooneyMeetings[] = {
    {"lobber__", 1, 1, "the lobber active"},
    {"turret__", 2, 1, "the turret firing"},
    {"shittrn_", 1, 1, "the walk makes its shittrn", demoGalleryMade},
    {"bouncer_", 1, 1, "the walk makes its bouncer", demoGalleryMade},
    {"colorset", 1, 1, "the walk makes its colorset", demoGalleryMade},
    {"bug_____", BUG_CHASING, 1, "the insect chasing the hero through its rectangle"},
    {"crawler_", 1, 1, "the walk makes its crawler", demoGalleryMade},
    {"trapsit_", 1, 1, "the springing trap rising out of the floor", demoObjectRose},
    {"trapmuv_", 1, 1, "the walk makes its trapmuv", demoGalleryMade},
    {"pusher__", 1, 1, "the walk makes its pusher", demoGalleryMade},
    {"genbrk__", 1, 1, "the walk makes its genbrk", demoGalleryMade},
    {"fallgen_", 1, 1, "the walk makes its fallgen", demoGalleryMade},
    {"fallobj_", 1, 1, "the walk makes its fallobj", demoGalleryMade},
    {"funplat_", 1, 1, "the walk makes its funplat", demoGalleryMade},
    {"fxgen___", 1, 1, "the walk makes its fxgen", demoGalleryMade},
    {"daisy___", 1, 1, "the walk makes its daisy", demoGalleryMade},
    {"funguy__", 1, 1, "the walk makes its funguy", demoGalleryMade},
    {"doeboy__", 1, 1, "the walk makes its doeboy", demoGalleryMade},
    {"bowling_", 1, 1, "the walk makes its bowling", demoGalleryMade},
    {"grrfish_", 1, 1, "the walk makes its grrfish", demoGalleryMade},
    {"leafgen_", 1, 1, "the walk makes its leafgen", demoGalleryMade},
    {"lobber__", 1, 1, "the walk makes its lobber", demoGalleryMade},
    {"lobball_", 1, 1, "the walk makes its lobball", demoGalleryMade},
    {"turret__", 1, 1, "the walk makes its turret", demoGalleryMade},
    {"turshot_", 1, 1, "the walk makes its turshot", demoGalleryMade},
    {"splinfly", 1, 1, "the walk makes its splinfly", demoGalleryMade},
    {"trklift_", 1, 1, "the walk makes its trklift", demoGalleryMade},
    {"trklight", 1, 1, "the walk makes its trklight", demoGalleryMade},
    {"atkswtch", 1, 1, "the walk makes its atkswtch", demoGalleryMade},
    {"tiltlevr", 1, 1, "the walk makes its tiltlevr", demoGalleryMade},
    {"spinfade", 1, 1, "the walk makes its spinfade", demoGalleryMade},
    {"brkbox__", 1, 1, "the walk makes its brkbox", demoGalleryMade},
    {"spinner_", 1, 1, "the walk makes its spinner", demoGalleryMade},
    {"breathmd", 1, 1, "the walk makes its breathmd", demoGalleryMade},
    {"frocket_", 1, 1, "the walk makes its frocket", demoGalleryMade},
};
