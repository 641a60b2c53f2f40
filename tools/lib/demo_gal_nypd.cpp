/*
 * Builds the police bonus gallery's level from two pieces, the bonus timer and the slider.
 */
#include "tools/lib/demo_gal_nypd.h"

#include <vector>

DemoLevelFiles demoGalNypdFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"btimer__", {}, demoGalleryBonusTimer},
        {"slider__"},
    };
    return demoGalleryFiles(kDemoGalNypdLevel, "nypd____", pieces);
}
