// The demo's cow arena gallery ("mooshu1", theme "mooshu__"), reached from the hub through its own level
// television: beside the corridor's walk, one after another, the theme's types that no other demo level
// places, then types of the second registry.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/scripts/unreg/burrower.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalMooshuLevel = "mooshu1";
inline constexpr const char* kDemoGalMooshuTvPrefix = "mooshu";
inline constexpr int16_t kDemoGalMooshuLevelNumber = 1;
// The cow and the ground zapper stand beyond the end television, so that the walk to it keeps out of
// the zapper's reach (650 along the corridor): the hero stops at the boss's gold remote, short of the
// television's plate, which lies from 700 to 430 in front of it.
inline constexpr int16_t kDemoGalMooshuCowY = -6400, kDemoGalMooshuZapperY = -6200;

DemoLevelFiles demoGalMooshuFiles();
// A reader for meetings: 1 while the wanderer chases the hero.
int32_t demoGalMooshuWandererChasing(Object* obj);

// Every piece is made as the walk comes up to it; the burrower turns at the end of its patrol.
inline constexpr DemoMeeting kDemoGalMooshuMeetings[] = {
    {"burrower", BURROW_TURN, 1, "the burrower turning at the end of its patrol"},
    {"burrower", 1, 1, "the walk makes its burrower", demoGalleryMade},
    {"emptya__", 1, 1, "the walk makes its emptya", demoGalleryMade},
    {"emptyb__", 1, 1, "the walk makes its emptyb", demoGalleryMade},
    {"emptyc__", 1, 1, "the walk makes its emptyc", demoGalleryMade},
    {"rebound_", 1, 1, "the walk makes its rebound", demoGalleryMade},
    {"wanderer", 1, 1, "the wanderer roaming round where it stands", demoGalleryMoved},
    {"wanderer", 1, 1, "the wanderer chasing the hero", demoGalMooshuWandererChasing},
    {"deflectr", 1, 1, "the walk makes its deflectr", demoGalleryMade},
    {"handbeam", 1, 1, "the walk makes its handbeam", demoGalleryMade},
    {"ebolt___", 1, 1, "the walk makes its ebolt", demoGalleryMade},
    {"moo_____", 1, 1, "the walk makes its moo", demoGalleryMade},
    {"moobar__", 1, 1, "the walk makes its moobar", demoGalleryMade},
    {"moolevr_", 1, 1, "the walk makes its moolevr", demoGalleryMade},
    {"jacob___", 1, 1, "the walk makes its jacob", demoGalleryMade},
    {"vandb___", 1, 1, "the walk makes its vandb", demoGalleryMade},
    {"moosprk_", 1, 1, "the walk makes its moosprk", demoGalleryMade},
    {"sprkshr_", 1, 1, "the walk makes its sprkshr", demoGalleryMade},
    {"camzone_", 1, 1, "the walk makes its camzone", demoGalleryMade},
    {"camzexit", 1, 1, "the walk makes its camzexit", demoGalleryMade},
    {"farplane", 1, 1, "the walk makes its farplane", demoGalleryMade},
};
