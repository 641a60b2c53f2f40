#include "tools/lib/demo_gal_junk.h"

#include <vector>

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
        {"helmet__"},
        {"fpower__"},
        {"colfire_"},
        {"tailpuf_"},
        {"ice_____"},
        {"icecube_"},
    };
    return demoGalleryFiles(kDemoGalJunkLevel, "junk____", pieces);
}
