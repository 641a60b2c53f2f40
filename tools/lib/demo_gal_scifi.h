// The demo's space-station gallery ("scifi14", theme "scifi___"), reached from the hub through its own level
// television: beside the corridor's walk, one after another, the theme's types that no other demo level
// places, then types of the second registry.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/scripts/common/props.h"
#include "game/scripts/scifi/alien.h"
#include "game/scripts/scifi/eel.h"
#include "game/scripts/scifi/robot.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalScifiLevel = "scifi14";
inline constexpr const char* kDemoGalScifiTvPrefix = "scifi";
inline constexpr int16_t kDemoGalScifiLevelNumber = 14;

DemoLevelFiles demoGalScifiFiles();

// Every piece is made as the walk comes up to it; the gas vent puffs, the alien walker drops and goes home,
// the robot wanders.
inline constexpr DemoMeeting kDemoGalScifiMeetings[] = {
    {"gas_____", GAS_PUFFING, 1, "the gas vent puffing"},
    {"alien___", ALIEN_DROP, 1, "the alien walker dropping from its perch"},
    {"alien___", ALIEN_RETURN, 1, "the alien walker going back home"},
    {"rt______", RT_WANDER, 1, "the robot wandering"},
    {"onoff___", 1, 1, "the walk makes its onoff", demoGalleryMade},
    {"gas_____", 1, 1, "the walk makes its gas", demoGalleryMade},
    {"crawler_", 1, 1, "the walk makes its crawler", demoGalleryMade},
    {"qora____", 1, 1, "the agent chasing the hero", demoGalleryAgentStepped},
    {"qora____", 1, 1, "the agent open to a hit", demoGalleryAgentOpen},
    {"genbrk__", 1, 1, "the walk makes its genbrk", demoGalleryMade},
    {"abubble_", 1, 1, "the walk makes its abubble", demoGalleryMade},
    {"acrate__", 1, 1, "the walk makes its acrate", demoGalleryMade},
    {"crate___", 1, 1, "the walk makes its crate", demoGalleryMade},
    {"rocket__", 1, 1, "the walk makes its rocket", demoGalleryMade},
    {"dust____", 1, 1, "the walk makes its dust", demoGalleryMade},
    {"bldbota_", 1, 1, "the walk makes its bldbota", demoGalleryMade},
    {"bldbotc_", 1, 1, "the walk makes its bldbotc", demoGalleryMade},
    {"xa______", 1, 1, "the walk makes its xa", demoGalleryMade},
    {"eel_____", EEL_BITING, 1, "the eel up and biting as the hero passes"},
    {"stmvent_", 1, 1, "the steam vent puffing", demoGalleryVentPuffing},
    {"alien___", 1, 1, "the walk makes its alien", demoGalleryMade},
    {"rt______", 1, 1, "the walk makes its rt", demoGalleryMade},
    {"rtblast_", 1, 1, "the walk makes its rtblast", demoGalleryMade},
    {"bigwheel", 1, 1, "the walk makes its bigwheel", demoGalleryMade},
    {"ringwhl_", 1, 1, "the walk makes its ringwhl", demoGalleryMade},
    {"balpad__", 1, 1, "the walk makes its balpad", demoGalleryMade},
    {"swpflyr_", 1, 1, "the walk makes its swpflyr", demoGalleryMade},
    {"boxhopr_", 1, 1, "the walk makes its boxhopr", demoGalleryMade},
    {"crmbcar_", 1, 1, "the walk makes its crmbcar", demoGalleryMade},
    {"crmbseg_", 1, 1, "the walk makes its crmbseg", demoGalleryMade},
    {"ballcar_", 1, 1, "the walk makes its ballcar", demoGalleryMade},
    {"flapgate", 1, 1, "the walk makes its flapgate", demoGalleryMade},
    {"flapwhl_", 1, 1, "the walk makes its flapwhl", demoGalleryMade},
    {"swpanel_", 1, 1, "the walk makes its swpanel", demoGalleryMade},
    {"brkprop_", 1, 1, "the walk makes its brkprop", demoGalleryMade},
    {"yawspin_", 1, 1, "the walk makes its yawspin", demoGalleryMade},
};
