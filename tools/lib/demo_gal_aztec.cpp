/*
 * Hands the shared gallery builder two pieces, the first carrying the bonus timer's parameters.
 */
#include "tools/lib/demo_gal_aztec.h"

#include <vector>

DemoLevelFiles demoGalAztecFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"btimer__", {}, demoGalleryBonusTimer},
        {"funplat_"},
    };
    return demoGalleryFiles(kDemoGalAztecLevel, "aztec___", pieces);
}
