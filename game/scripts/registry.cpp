/*
 * Gathers the rows of the separate script files into flat tables and hands them to the object
 * system. kFiles is the single source: each entry may give registered rows, unregistered rows and
 * a level reset. assemble flattens one kind of row list, and gameScriptLevelResets does the same
 * for the resets. The tables are built on first use and then kept, so gameScriptsInstall can be
 * called again without building them anew. The order of kFiles carries through to each table, so
 * moving an entry changes both row indices and which of two matching rows is found first.
 */
#include "game/scripts/registry.h"

#include <vector>

#include "game/player/playerpower.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/city/citylights.h"
#include "game/scripts/city/crank.h"
#include "game/scripts/city/iris.h"
#include "game/scripts/city/lairbots.h"
#include "game/scripts/city/lairfan.h"
#include "game/scripts/city/mutant.h"
#include "game/scripts/cartoon/chars.h"
#include "game/scripts/cartoon/fallobj.h"
#include "game/scripts/cartoon/fish.h"
#include "game/scripts/cartoon/frocket.h"
#include "game/scripts/cartoon/fxgen.h"
#include "game/scripts/cartoon/genbrk.h"
#include "game/scripts/cartoon/hunter.h"
#include "game/scripts/cartoon/leaf.h"
#include "game/scripts/cartoon/moo.h"
#include "game/scripts/cartoon/moolevr.h"
#include "game/scripts/cartoon/teeter.h"
#include "game/scripts/cartoon/traps.h"
#include "game/scripts/city/ratmaze.h"
#include "game/scripts/city/rebug.h"
#include "game/scripts/city/simon.h"
#include "game/scripts/city/stomp.h"
#include "game/scripts/common/bouncer.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/door.h"
#include "game/scripts/common/props.h"
#include "game/scripts/common/sprayer.h"
#include "game/scripts/common/enemies.h"
#include "game/scripts/final/finprops.h"
#include "game/scripts/final/fqor.h"
#include "game/scripts/final/qorbomb.h"
#include "game/scripts/final/qorcam.h"
#include "game/scripts/final/qorzull.h"
#include "game/scripts/island/cauldron.h"
#include "game/scripts/kungfu/boat.h"
#include "game/scripts/kungfu/cannon.h"
#include "game/scripts/kungfu/dragon.h"
#include "game/scripts/kungfu/joyride.h"
#include "game/scripts/kungfu/kboat.h"
#include "game/scripts/kungfu/ninja.h"
#include "game/scripts/kungfu/oneway.h"
#include "game/scripts/kungfu/pendulum.h"
#include "game/scripts/kungfu/samurai.h"
#include "game/scripts/kungfu/slider.h"
#include "game/scripts/kungfu/spike.h"
#include "game/scripts/kungfu/swing.h"
#include "game/scripts/horror/chand.h"
#include "game/scripts/horror/evileye.h"
#include "game/scripts/horror/fltlamp.h"
#include "game/scripts/horror/hhprops.h"
#include "game/scripts/horror/huck.h"
#include "game/scripts/horror/lights.h"
#include "game/scripts/horror/skel.h"
#include "game/scripts/horror/zombie.h"
#include "game/scripts/prehst/cave.h"
#include "game/scripts/prehst/columns.h"
#include "game/scripts/prehst/hazards.h"
#include "game/scripts/prehst/ptera.h"
#include "game/scripts/prehst/raptor.h"
#include "game/scripts/prehst/tricer.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/scifi/air.h"
#include "game/scripts/scifi/alien.h"
#include "game/scripts/scifi/eel.h"
#include "game/scripts/scifi/mylot.h"
#include "game/scripts/scifi/props.h"
#include "game/scripts/scifi/robot.h"
#include "game/scripts/scifi/zapper.h"
#include "game/scripts/routines/explode.h"
#include "game/scripts/routines/follow.h"
#include "game/scripts/shell/hubprops.h"
#include "game/scripts/shell/loadtv.h"
#include "game/scripts/shell/tvend.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/scripts/vuzzil/building.h"
#include "game/scripts/vuzzil/mecha.h"
#include "game/scripts/unreg/bumper.h"
#include "game/scripts/unreg/burrower.h"
#include "game/scripts/unreg/camzones.h"
#include "game/scripts/unreg/carriers.h"
#include "game/scripts/unreg/empty.h"
#include "game/scripts/unreg/flaps.h"
#include "game/scripts/unreg/hover.h"
#include "game/scripts/unreg/hunters.h"
#include "game/scripts/unreg/lifts.h"
#include "game/scripts/unreg/lobber.h"
#include "game/scripts/unreg/pages.h"
#include "game/scripts/unreg/partners.h"
#include "game/scripts/unreg/paths.h"
#include "game/scripts/unreg/rebound.h"
#include "game/scripts/unreg/riders.h"
#include "game/scripts/unreg/springs.h"
#include "game/scripts/unreg/switches.h"
#include "game/scripts/unreg/wheels.h"
#include "game/shell/collect.h"

namespace {
// The restart pass takes row 0 for "no script": the first row is the proximity trigger, whose init
// keeps no restart state.
const ScriptFile kFiles[] = {
    {kTriggerRows},
    {kGeneratorRows},
    {kAnimSeqRows},
    {kHintPanelRows},
    {kDoorRows, nullptr, doorCameraReset},
    {kPropRows},
    {kBonusTimerRows},
    {kCollectRows},
    {kRemoteRows},
    {kEboltRows},
    {kFollowRows, nullptr, playerFollowReset},
    {kTvMenuRows},
    {kLoadTvRows, nullptr, loadtvReset},
    {kBouncerRows},
    {kSprayerRows},
    {kDishRows},
    {kPowerTvRows},
    {kTempTvRows},
    {kAngelRows},
    {kLockRows},
    {kColorSetRows},
    {kBugRows},
    {kCrawlerRows},
    {kGnrobotRows},
    {kQoraRows},
    {kTvEndRows},
    {kFrontEndRows},
    {kSelectRows},
    {kLevelTvRows},
    {PlayerPowerScripts},
    {kSimonRows},
    {kRatMazeRows},
    {kSpikeRows},
    {kPendulumRows},
    {kSliderRows},
    {kSwingRows},
    {kBoatRows},
    {kZombieRows},
    {kChandelierRows},
    {kHauntedPropRows},
    {kLightEffectRows, nullptr, flasherLevelReset},
    {kSkeletonRows},
    {kFloatingLampRows},
    {kEvilEyeRows},
    {kHuckRows},
    {kMutantRows},
    {kCrankRows},
    {kStompRows},
    {kCityLightRows},
    {kRebugRows},
    {kIrisRows},
    {kLairBotRows},
    {kLairFanRows},
    {kSamuraiRows},
    {kNinjaRows},
    {kCannonRows},
    {kKBoatRows},
    {kOnewayRows},
    {kJoyrideRows},
    {kIslandArenaRows},
    {kDragonRows},
    {kHunterRows},
    {kTrapRows, nullptr, trapsLevelReset},
    {kGenbrkRows},
    {kMooRows, nullptr, mooLevelReset},
    {kMooArenaRows},
    {kFallRows},
    {kTeeterRows},
    {kRaptorRows},
    {kHazardRows, nullptr, spitpltLevelReset},
    {kColumnRows},
    {kPteraRows},
    {kTricerRows},
    {kCaveRows},
    {kExplodeRows},
    {kBuildingRows, nullptr, buildingLevelReset},
    {kMechaRows, nullptr, mechaLevelReset},
    {nullptr, kWheelPlatformRows},
    {nullptr, kPartnerPlatformRows},
    {nullptr, kSwoopHunterRows},
    {nullptr, kCarrierRows},
    {nullptr, kFlapRows},
    {nullptr, kPageRows},
    {nullptr, kPathRows},
    {kQorzullRows, nullptr, qorzullLevelReset},
    {kFqorRows, nullptr, fqorLevelReset},
    {kQorbombRows, nullptr, qorbombLevelReset},
    {kQorcamRows},
    {kFinalPropRows, nullptr, finpropsLevelReset},
    {nullptr, kSpringRows},
    {nullptr, kLiftRows},
    {nullptr, kBumperRows},
    {nullptr, kLobberRows},
    {nullptr, kRiderRows},
    {nullptr, kSwitchRows},
    {nullptr, kCameraZoneRows},
    {nullptr, kBurrowerRows},
    {nullptr, kEmptyTypeRows},
    {nullptr, kReboundRows},
    {nullptr, kHoverScriptRows, hoverLevelReset},
    {kPlatRows},
    {kChargerRows, nullptr, circuitChargerLevelReset},
    {kOrbitRows},
    {kLaunchRows},
    {kRoboRows},
    {kPulseRows},
    {kPpathRows},
    {kFxgenRows},
    {kCharsRows},
    {kFishRows},
    {kLeafRows, nullptr, leafLevelReset},
    {kAirRows},
    {kZapperRows},
    {kMylotRows},
    {kScifiPropRows},
    {kEelRows},
    {kAlienRows},
    {kRobotRows, nullptr, rtLevelReset},
    {kFrocketRows},
};

// The rows of one list of every file, in file order, then the end row.
std::vector<ObjectScript> assemble(const ObjectScript* ScriptFile::*list) {
    // The member pointer picks the list, so one loop serves both registries. An entry such as
    // {nullptr, kWheelPlatformRows} adds nothing to the first table and its rows to the second.
    std::vector<ObjectScript> rows;
    // Two conditions end the inner loop: a null list is skipped outright, and a null name marks a
    // file's own end row. That end row must not be copied, or a reader would stop after the first
    // file. kTricerRows, for example, holds two rows and adds one.
    for (const ScriptFile& f : kFiles)
        for (const ObjectScript* r = f.*list; r != nullptr && r->name != nullptr; ++r)
            rows.push_back(*r);
    // The value-initialised row has a null name, the same end mark the files use. It is added even
    // when no file gave a row, so the result is never empty and data() always points at a readable
    // row.
    rows.push_back(ObjectScript{});
    return rows;
}
} // namespace

// The span covers the static array itself, with no copy, so it stays valid for the whole run. It
// shows the entries as written, including those with a null list, and callers must test each
// pointer before following it.
std::span<const ScriptFile> gameScriptFiles() {
    return kFiles;
}

// The static vector is filled on the first call and not changed afterwards, so the returned
// pointer stays good until the program's static objects are destroyed. Callers get no length and
// must walk to the null name.
const ObjectScript* gameScriptTable() {
    static const std::vector<ObjectScript> table = assemble(&ScriptFile::rows);
    return table.data();
}

// A separate table and not a tail of the first one, so rows bound this way take no index in the
// registry. It has its own static vector and the same lifetime and end mark.
const ObjectScript* gameUnregisteredScriptTable() {
    static const std::vector<ObjectScript> table = assemble(&ScriptFile::unregistered);
    return table.data();
}

// Collects at most one reset per file, not per row. The list starts with doorCameraReset,
// playerFollowReset and loadtvReset, in the order of their entries.
const ObjectScriptReset* gameScriptLevelResets() {
    // The lambda runs once, when the static is initialised, which lets the finished vector be
    // const.
    static const std::vector<ObjectScriptReset> resets = [] {
        std::vector<ObjectScriptReset> v;
        // Files without a reset must be left out: a null in the middle would look like the end of
        // the list. Entries with only unregistered rows still count, as hoverLevelReset shows.
        for (const ScriptFile& f : kFiles)
            if (f.levelReset != nullptr) v.push_back(f.levelReset);
        v.push_back(nullptr);
        return v;
    }();
    return resets.data();
}

// The installer is handed bare pointers, which is why all three tables live in statics and not in
// locals of this function. A new script file needs only its header and an entry in kFiles to be
// part of what is installed here.
void gameScriptsInstall() {
    objectScriptsInstall(gameScriptTable(), gameUnregisteredScriptTable(), gameScriptLevelResets());
}
