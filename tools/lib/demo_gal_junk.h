// The demo's junkyard bonus gallery ("junk1", theme "junk____"), reached from the hub through its own level
// television: the theme's types that no other demo level places, and the types serving every theme that
// no level places, beside the corridor the walk goes down to the gallery's end television.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalJunkLevel = "junk1";
inline constexpr const char* kDemoGalJunkTvPrefix = "junk";
inline constexpr int16_t kDemoGalJunkLevelNumber = 1;

DemoLevelFiles demoGalJunkFiles();

// The seconds of air in each stage of the diving helmet's meter: the first two run out on the walk, the
// last outlasts it.
inline constexpr int16_t kDemoGalJunkAirSeconds[3] = {4, 4, 60};

// A reader for meetings: the object's model slot (a button plate shows model 1 once it is stood on).
int32_t demoGalJunkModel(Object* obj);

// What the walk meets as it passes the gallery's types: the bonus timer counting down, every type it
// places made, and the end television's button stood on (the hero reaches it alive: a death in this
// bonus-timer level would end the level before it).
inline constexpr DemoMeeting kDemoGalJunkMeetings[] = {
    {"btimer__", 0, 1, "the bonus timer counting down"},
    {"etvbutn_", 1, 1, "the end television's button stood on", demoGalJunkModel},
    {"btimer__", 1, 1, "the bonus timer made", demoGalleryMade},
    {"proxsig_", 1, 1, "the proximity trigger made", demoGalleryMade},
    {"kgateop_", 1, 1, "the gate opener made", demoGalleryMade},
    {"gengen__", 1, 1, "the generator made", demoGalleryMade},
    {"animseq_", 1, 1, "the animation sequencer made", demoGalleryMade},
    {"deqor___", 1, 1, "the deqor made", demoGalleryMade},
    {"helmet__", 1, 1, "the diving helmet made", demoGalleryMade},
    {"fpower__", 1, 1, "the fire power made", demoGalleryMade},
    {"colfire_", 1, 1, "the fire column made", demoGalleryMade},
    {"tailpuf_", 1, 1, "the tail puff made", demoGalleryMade},
    {"ice_____", 1, 1, "the ice power made", demoGalleryMade},
    {"icecube_", 1, 1, "the ice cube made", demoGalleryMade},
};
