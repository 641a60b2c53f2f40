/*
 * Builds the space bonus gallery's level, whose only listed piece is the bonus timer.
 */
#include "tools/lib/demo_gal_lost.h"

#include <vector>

DemoLevelFiles demoGalLostFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"btimer__", {}, demoGalleryBonusTimer},
    };
    return demoGalleryFiles(kDemoGalLostLevel, "lost____", pieces);
}
