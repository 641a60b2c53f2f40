// The demo's prehistoric gallery ("prehst2", theme "prehst__"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/common/enemies.h"
#include "game/scripts/common/props.h"
#include "game/scripts/prehst/columns.h"
#include "game/scripts/prehst/hazards.h"
#include "game/scripts/prehst/ptera.h"
#include "game/scripts/scifi/eel.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalPrehstLevel = "prehst2";
inline constexpr const char* kDemoGalPrehstTvPrefix = "prehst";
inline constexpr int16_t kDemoGalPrehstLevelNumber = 2;

DemoLevelFiles demoGalPrehstFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalPrehstMeetings[] = {
    {"eel_____", EEL_BITING, 1, "the eel up and biting as the hero passes"},
    {"stmvent_", 1, 1, "the steam vent puffing", demoGalleryVentPuffing},
    {"bug_____", BUG_CHASING, 1, "the insect chasing the hero through its rectangle"},
    {"spitplt_", SPIT_SPIT, 1, "the spitting plant spitting"},
    {"gas_____", GAS_PUFFING, 1, "the gas vent puffing"},
    {"ttplat__", COLUMN_COASTING, 1, "the column coasting"},
    {"ptera___", PTERA_START, 1, "the pterodactyl setting off"},
};
