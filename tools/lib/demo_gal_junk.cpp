#include "tools/lib/demo_gal_junk.h"

#include <vector>

#include "game/objects/object.h"
#include "tools/lib/herowriter.h"

namespace {

// The diving helmet's air lasts kDemoGalJunkAirSeconds in all: its meter steps through its first two
// stages on the walk and is still in the last when the walk leaves, so the hero never runs out of air.
// (With no seconds in any stage the meter would run out within three frames and drown the hero, and a
// death in a bonus-timer level ends the level.)
std::vector<uint32_t> junkAirMeter() {
    AirMeterSpec meter;
    for (size_t s = 0; s < meter.stages.size(); ++s)
        meter.stages[s].seconds = kDemoGalJunkAirSeconds[s];
    return airMeterWords(meter);
}

} // namespace

DemoLevelFiles demoGalJunkFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"btimer__", {}, demoGalleryBonusTimer},
        // The types that serve every theme which no other level places: the triggers, generators and
        // animation sequencer with blocks of no bands, no links and no steps, and the hero's power-ups
        // and their effects standing on their own.
        {"proxsig_"},
        {"kgateop_"},
        {"gengen__"},
        {"animseq_"},
        {"deqor___"},
        {"helmet__", junkAirMeter()},
        {"fpower__"},
        {"colfire_"},
        {"tailpuf_"},
        {"ice_____"},
        {"icecube_"},
    };
    return demoGalleryFiles(kDemoGalJunkLevel, "junk____", pieces);
}

int32_t demoGalJunkModel(Object* obj) {
    return obj->model;
}
