// The demo's kung-fu gallery ("kungfu02", theme "kungfu__"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/common/enemies.h"
#include "game/scripts/common/sprayer.h"
#include "game/scripts/kungfu/ninja.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalKungfuLevel = "kungfu02";
inline constexpr const char* kDemoGalKungfuTvPrefix = "kungfu0";
inline constexpr int16_t kDemoGalKungfuLevelNumber = 2;

DemoLevelFiles demoGalKungfuFiles();
// A reader for meetings: 1 while the pendulum's blade passes the bottom of its swing at full speed.
int32_t demoGalKungfuPendAtBottom(Object* obj);
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalKungfuMeetings[] = {
    {"spray___", SPRAY_SPRAYING, 1, "the sprayer spraying"},
    {"bug_____", BUG_CHASING, 1, "the insect chasing the hero through its rectangle"},
    {"ninja___", NINJA_CHASE, 1, "the ninja out of hiding and after the hero"},
    {"ninja___", NINJA_HIT, 1, "the ninja whipped"},
    {"pend____", 1, 1, "the pendulum swinging through the bottom", demoGalKungfuPendAtBottom},
    {"cannon__", 0, 1, "the cannon made"},
    {"dragon__", 0, 1, "the dragon made"},
};
