#include "tools/lib/demo_gal_junk.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"btimer__", {}, demoGalleryBonusTimer},
        // The types that serve every theme which no other level places: the triggers, generators and
        // animation sequencer with blocks of no bands, no links and no steps, and the hero's power-ups
        // and their effects standing on their own.
        {"proxsig_", {}, [] { return demoGalleryZeros(4); }},
        {"kgateop_", {}, [] { return demoGalleryZeros(8); }},
        {"gengen__", {}, [] { return demoGalleryZeros(24); }},
        {"animseq_", {8}, [] { return demoGalleryZeros(4); }},
        {"deqor___", {8}},
        {"helmet__", {8}},
        {"fpower__", {8}},
        {"colfire_", {8}},
        {"tailpuf_", {8}},
        {"ice_____", {8}},
        {"icecube_", {8}},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalJunkFiles() {
    return demoGalleryFiles("junk____", galleryTypes());
}

std::string demoGalJunkWalkScript() {
    return demoGalleryWalkScript("The demo's junkyard bonus gallery: down the corridor past each of its types, tail whips on the way.");
}
