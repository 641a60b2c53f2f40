#include "tools/lib/demo_gal_train.h"

#include <vector>

namespace {

// The huck's and the zombie's block: a leash (its first word, a squared distance) around where they
// stand. Without one they walk after the hero from as far as they are made and knock him off the walk's
// line into the pieces beside it.
ParamBlock leashed(ScriptLevelWriter&) {
    ParamBlock b;
    b.u32(uint32_t(kDemoGalTrainLeash) * uint32_t(kDemoGalTrainLeash));
    for (uint32_t i = 1; i < kDemoGalleryBlockBytes / 4; ++i)
        b.u32(0);
    return b;
}

} // namespace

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
        {"huck____", {}, leashed},
        {"huckhed_"},
        {"ldgeact_"},
        {"ledge___"},
        {"polter__"},
        {"skel____"},
        {"skelh___"},
        {"spray___"},
        {"zomarm__"},
        {"zombie__", {}, leashed},
        {"zomleg__"},
    };
    return demoGalleryFiles(kDemoGalTrainLevel, "train___", pieces);
}
