/*
 * Builds a two-piece gallery whose insect, placed at x 380, gets a rectangle from x -320 to 1080,
 * across the walk's line.
 */
#include "tools/lib/demo_gal_vuzzil.h"

#include <vector>

DemoLevelFiles demoGalVuzzilFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"gas_____"},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
    };
    return demoGalleryFiles(kDemoGalVuzzilLevel, "vuzzil__", pieces);
}
