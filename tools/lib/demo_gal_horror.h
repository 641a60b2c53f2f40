// The demo's haunted house gallery ("horror5", theme "horror__"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/horror/chand.h"
#include "game/scripts/horror/hhprops.h"
#include "game/scripts/horror/huck.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalHorrorLevel = "horror5";
inline constexpr const char* kDemoGalHorrorTvPrefix = "horror";
inline constexpr int16_t kDemoGalHorrorLevelNumber = 5;

DemoLevelFiles demoGalHorrorFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalHorrorMeetings[] = {
    {"drawer__", DRAWER_OPENING, 1, "the drawer sliding open"},
    {"face____", FACE_HIDDEN, 1, "the face shown and gone again"},
    {"axe_____", AXE_SWINGING, 1, "the axe swinging down"},
    {"huck____", HUCK_HIT, 1, "the huck whipped"},
    {"btimer__", 0, 1, "the bonus timer counting down"},
};
