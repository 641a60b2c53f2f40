/*
 * Names the island arena gallery's four types and hands them to demoGalleryFiles to build its
 * level.
 */
#include "tools/lib/demo_gal_gillig.h"

#include <vector>

DemoLevelFiles demoGalGilligFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"couldrn_"},
        {"hedhntr_"},
        {"tikifb__"},
        {"tikifir_"},
    };
    return demoGalleryFiles(kDemoGalGilligLevel, "gillig__", pieces);
}
