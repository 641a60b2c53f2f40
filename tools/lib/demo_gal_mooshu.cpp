#include "tools/lib/demo_gal_mooshu.h"

#include <vector>

#include "game/objects/object.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/unreg/rebound.h"

DemoLevelFiles demoGalMooshuFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        // Types of the second registry first: the arena's types last, where the walk ends.
        {"burrower"},
        {"emptya__"},
        {"emptyb__"},
        {"emptyc__"},
        {"rebound_"},
        {.type = "wanderer", .bare = true},
        {"deflectr"},
        {"handbeam"},
        // The arena's types.
        {"ebolt___"},
        {"moobar__"},
        {"moolevr_"},
        {"jacob___"},
        {"moosprk_"},
        {"sprkshr_"},
        {"camzone_"},
        {"camzexit"},
        // The far plane marker keeps the corridor's far distance.
        {"farplane", {}, [](ScriptLevelWriter&) { return ParamBlock().i32(8000); }},
        // Last, the cow and a ground zapper, beyond the end television where the walk stops: close up,
        // the cow charges and strikes and the zapper shocks the hero until he dies.
        {"moo_____", {}, nullptr, 40, false, 4000, kDemoGalMooshuCowY},
        {"vandb___", {}, nullptr, 40, false, 4000, kDemoGalMooshuZapperY},
    };
    return demoGalleryFiles(kDemoGalMooshuLevel, "mooshu__", pieces);
}

int32_t demoGalMooshuWandererChasing(Object* obj) {
    return scriptData<WandererData>(obj).mode == WANDER_CHASE ? 1 : 0;
}
