/*
 * Builds the haunted house gallery's level by handing a table of type names to demoGalleryFiles.
 */
#include "tools/lib/demo_gal_horror.h"

#include <vector>

DemoLevelFiles demoGalHorrorFiles() {
    // The bonus timer's empty braces leave the second field at its default, so that
    // demoGalleryBonusTimer lands in the third.
    static const std::vector<DemoGalleryPiece> pieces = {
        {"axe_____"},
        {"bkshlf__"},
        {"btimer__", {}, demoGalleryBonusTimer},
        {"chandb__"},
        {"drawer__"},
        {"elevpan_"},
        {"evileye_"},
        {"face____"},
        {"flasher_"},
        {"fltchst_"},
        {"funplat_"},
        {"gate____"},
        {"hhelev__"},
        {"huck____"},
        {"huckhed_"},
        {"ldgeact_"},
        {"ledge___"},
        {"polter__"},
        {"skelh___"},
        {"splitob_"},
    };
    return demoGalleryFiles(kDemoGalHorrorLevel, "horror__", pieces);
}
