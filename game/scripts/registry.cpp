#include "game/scripts/registry.h"

#include <vector>

#include "game/player/playerpower.h"
#include "game/scripts/common/bouncer.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/door.h"
#include "game/scripts/common/props.h"
#include "game/scripts/common/sprayer.h"
#include "game/scripts/common/enemies.h"
#include "game/scripts/horror/chand.h"
#include "game/scripts/horror/evileye.h"
#include "game/scripts/horror/huck.h"
#include "game/scripts/horror/fltlamp.h"
#include "game/scripts/horror/hhprops.h"
#include "game/scripts/horror/lights.h"
#include "game/scripts/horror/skel.h"
#include "game/scripts/horror/zombie.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/routines/follow.h"
#include "game/scripts/shell/hubprops.h"
#include "game/scripts/shell/loadtv.h"
#include "game/scripts/shell/tvend.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/collect.h"

namespace {
// Each file's rows, in registry order (the first matching row wins). The restart pass takes row 0 for
// "no script": the first row is the proximity trigger, whose init keeps no restart state.
const ObjectScript* const kRowLists[] = {
    kTriggerRows,
    kGeneratorRows,
    kAnimSeqRows,
    kHintPanelRows,
    kDoorRows,
    kPropRows,
    kBonusTimerRows,
    kCollectRows,
    kRemoteRows,
    kEboltRows,
    kFollowRows,
    kTvMenuRows,
    kLoadTvRows,
    kBouncerRows,
    kSprayerRows,
    kDishRows,
    kPowerTvRows,
    kTempTvRows,
    kAngelRows,
    kLockRows,
    kColorSetRows,
    kBugRows,
    kCrawlerRows,
    kGnrobotRows,
    kQoraRows,
    kTvEndRows,
    kHubRows,
    PlayerPowerScripts,
    kZombieRows,
    kChandelierRows,
    kHauntedPropRows,
    kLightEffectRows,
    kSkeletonRows,
    kFloatingLampRows,
    kEvilEyeRows,
    kHuckRows,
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
