#include "game/scripts/registry.h"

#include <vector>

#include "game/player/playerpower.h"
#include "game/scripts/common/common.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/routines/follow.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/tvmenu.h"

namespace {
// Each file's rows, in registry order (the first matching row wins). The restart pass takes row 0 for
// "no script": the first row is the proximity trigger, whose init keeps no restart state.
const ObjectScript* const kRowLists[] = {
    kTriggerRows,
    kGeneratorRows,
    kAnimSeqRows,
    kHintPanelRows,
    kEboltRows,
    kFollowRows,
    kTvMenuRows,
    kHubRows,
    PlayerPowerScripts,
};
} // namespace

const ObjectScript* gameScriptTable() {
    static const std::vector<ObjectScript> table = [] {
        std::vector<ObjectScript> rows;
        for (const ObjectScript* list : kRowLists)
            for (const ObjectScript* r = list; r->name != nullptr; ++r)
                rows.push_back(*r);
        rows.push_back(ObjectScript{});
        return rows;
    }();
    return table.data();
}
