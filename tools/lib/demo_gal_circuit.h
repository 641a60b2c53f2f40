// The demo's circuit gallery ("circuit9", theme "circuit_"), reached from the hub through its own level
// television: beside the corridor's walk, one after another, the theme's types that no other demo level
// places, then types of the second registry.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/enemies.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalCircuitLevel = "circuit9";
inline constexpr const char* kDemoGalCircuitTvPrefix = "circuit";
inline constexpr int16_t kDemoGalCircuitLevelNumber = 9;

DemoLevelFiles demoGalCircuitFiles();

// Every piece is made as the walk comes up to it; the bomb robot runs its program out, the pulse comes round
// again, the small resistor waits, the orbiting platform circles.
inline constexpr DemoMeeting kDemoGalCircuitMeetings[] = {
    {"robo____", ROBO_STOPPED, 1, "the bomb robot stopped at the end of its program"},
    {"pulse___", PULSE_RESPAWN, 1, "the pulse coming round again"},
    {"babyres_", BABY_WAIT, 1, "the small resistor waiting"},
    {"orbplat_", ORBIT_CIRCLING, 1, "the orbiting platform circling"},
    {"qmark___", 1, 1, "the walk makes its qmark", demoGalleryMade},
    {"btimer__", 1, 1, "the walk makes its btimer", demoGalleryMade},
    {"follow__", 1, 1, "the walk makes its follow", demoGalleryMade},
    {"bouncer_", 1, 1, "the walk makes its bouncer", demoGalleryMade},
    {"bug_____", BUG_CHASING, 1, "the insect chasing the hero through its rectangle"},
    {"crawler_", 1, 1, "the walk makes its crawler", demoGalleryMade},
    {"qora____", 1, 1, "the agent chasing the hero", demoGalleryAgentStepped},
    {"qora____", 1, 1, "the agent open to a hit", demoGalleryAgentOpen},
    {"explode_", 1, 1, "the walk makes its explode", demoGalleryMade},
    {"plat____", 1, 1, "the walk makes its plat", demoGalleryMade},
    {"orbplat_", 1, 1, "the walk makes its orbplat", demoGalleryMade},
    {"orbpole_", 1, 1, "the walk makes its orbpole", demoGalleryMade},
    {"robo____", 1, 1, "the walk makes its robo", demoGalleryMade},
    {"bomb____", 1, 1, "the walk makes its bomb", demoGalleryMade},
    {"pulse___", 1, 1, "the walk makes its pulse", demoGalleryMade},
    {"resist__", 1, 1, "the walk makes its resist", demoGalleryMade},
    {"babyres_", 1, 1, "the walk makes its babyres", demoGalleryMade},
    {"pball___", 1, 1, "the walk makes its pball", demoGalleryMade},
    {"ppath___", 1, 1, "the walk makes its ppath", demoGalleryMade},
    {"fxgen___", 1, 1, "the walk makes its fxgen", demoGalleryMade},
    {"plsspin_", 1, 1, "the walk makes its plsspin", demoGalleryMade},
    {"rtally__", 1, 1, "the walk makes its rtally", demoGalleryMade},
    {"hintpage", 1, 1, "the walk makes its hintpage", demoGalleryMade},
    {"proxsig_", 1, 1, "the walk makes the trigger that shows its pages one at a time", demoGalleryMade},
    {"stopplat", 1, 1, "the walk makes its stopplat", demoGalleryMade},
    {"pltstart", 1, 1, "the walk makes its pltstart", demoGalleryMade},
    {"pathrun_", 1, 1, "the walk makes its pathrun", demoGalleryMade},
    {"runspawn", 1, 1, "the walk makes its runspawn", demoGalleryMade},
    {"trampln_", 1, 1, "the walk makes its trampln", demoGalleryMade},
    {"camlift_", 1, 1, "the walk makes its camlift", demoGalleryMade},
    {"tiltflap", 1, 1, "the walk makes its tiltflap", demoGalleryMade},
    {"sinkplat", 1, 1, "the sinking platform going down under the hero"},
    {"riseplat", 1, 1, "the rising platform rising", demoObjectRose},
};
