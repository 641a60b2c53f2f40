#include "tools/lib/demo_gal_train.h"

#include <vector>

DemoLevelFiles demoGalTrainFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"axe_____"},
        {"bkshlf__"},
        {"bouncer_"},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
        {"chand___"},
        {"door____"},
        {"drawer__"},
        {"evileye_"},
        {"face____"},
        {"firepl__"},
        {"fltchst_"},
        {"fltlamp_"},
        {"gate____"},
        {"huck____"},
        {"huckhed_"},
        {"ldgeact_"},
        {"ledge___"},
        {"polter__"},
        {"skel____"},
        {"skelh___"},
        {"spray___"},
        {"zomarm__"},
        {"zombie__"},
        {"zomleg__"},
    };
    return demoGalleryFiles(kDemoGalTrainLevel, "train___", pieces);
}
