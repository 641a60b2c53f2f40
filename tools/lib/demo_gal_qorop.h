// The demo's city gallery ("qorop1", theme "qorop___"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/city/lairbots.h"
#include "game/scripts/common/props.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalQoropLevel = "qorop1";
inline constexpr const char* kDemoGalQoropTvPrefix = "qorop";
inline constexpr int16_t kDemoGalQoropLevelNumber = 1;

// The zapper's height above the floor, as high as its generator raises its own.
inline constexpr int16_t kDemoGalQoropZapperRise = 384;

DemoLevelFiles demoGalQoropFiles();
// A reader for meetings: 1 when the lair robot hunts and moved toward the hero this frame.
int32_t demoGalQoropBotHunting(Object* obj);
// A reader for meetings: 1 when a zapper moved after the hero this frame at its height above the floor.
int32_t demoGalQoropZapperHovering(Object* obj);
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalQoropMeetings[] = {
    {"gas_____", GAS_PUFFING, 1, "the gas vent puffing"},
    {"qorbot__", 1, 1, "the lair robot flying after the hero", demoGalQoropBotHunting},
    // The placed zapper and the one its generator makes.
    {"rrzap___", 1, 2, "the zappers gliding after the hero above his head", demoGalQoropZapperHovering},
};
