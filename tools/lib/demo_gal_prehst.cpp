/*
 * Builds the prehistoric gallery's level from a table of its types, some with settings of their
 * own.
 */
#include "tools/lib/demo_gal_prehst.h"

#include <vector>

DemoLevelFiles demoGalPrehstFiles() {
    // Filled on the first call only: demoGalleryEelTypeData runs then, and later calls reuse its
    // result.
    static const std::vector<DemoGalleryPiece> pieces = {
        {"bouncer_"},
        {"brkbone_"},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
        {"cavetl__"},
        {"cavevuz_"},
        {"crawler_"},
        {.type = "eel_____", .typeData = demoGalleryEelTypeData()},
        {"gas_____"},
        {"lavadrp_"},
        {"ptera___"},
        {.type = "spitplt_", .anims = {20, 30}},
        {"sptball_"},
        {.type = "stmvent_", .bare = true},
        {"tricer__"},
        {"ttplat__"},
    };
    return demoGalleryFiles(kDemoGalPrehstLevel, "prehst__", pieces);
}
