#include "tools/lib/demo_gal_final.h"

#include <vector>

#include "game/objects/object.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/final/finprops.h"

namespace {

// The dropping television's block: phase 0, then its period.
ParamBlock popTimetable(ScriptLevelWriter&) {
    return ParamBlock().u32(0).u32(kDemoGalFinalPopPeriod);
}

// The dropping television's state while it falls (after it has appeared and grown).
constexpr uint32_t kOldpoptvFalling = 2;

} // namespace

DemoLevelFiles demoGalFinalFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {.type = "oldpoptv", .params = popTimetable},
        {"lectro__"},
        {"probe___"},
        {"qortvex_"},
        {"finplat_"},
    };
    return demoGalleryFiles(kDemoGalFinalLevel, "final___", pieces);
}

int32_t demoGalFinalTvFalling(Object* obj) {
    return scriptData<OldpoptvData>(obj).state == kOldpoptvFalling ? 1 : 0;
}
