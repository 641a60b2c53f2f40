/*
 * Checks which operations a loaded type gets from its script name and its level's theme, and that
 * the script tables behind this are put together whole. The parameterized test turns each case
 * into a small level with one type, loads it, reads the row number the loader left in the type's
 * definition, and compares that table row with the operations the case expects. A case without
 * operations expects row -1 instead. The instantiations only supply cases, grouped by setting, and
 * all of them run through that one test body. The two plain ScriptTable tests load no level: they
 * walk the tables directly, relying on the end row with a null name to stop.
 */
#include "game/scripts/registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/scripts/circuit/circuit.h"
#include "game/scripts/city/citylights.h"
#include "game/scripts/city/crank.h"
#include "game/scripts/city/iris.h"
#include "game/scripts/city/lairbots.h"
#include "game/scripts/city/lairfan.h"
#include "game/scripts/city/mutant.h"
#include "game/scripts/cartoon/fallobj.h"
#include "game/scripts/cartoon/fish.h"
#include "game/scripts/cartoon/frocket.h"
#include "game/scripts/cartoon/genbrk.h"
#include "game/scripts/cartoon/chars.h"
#include "game/scripts/cartoon/fxgen.h"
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
#include "game/scripts/horror/huck.h"
#include "game/scripts/horror/fltlamp.h"
#include "game/scripts/horror/hhprops.h"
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
#include "game/scripts/routines/explode.h"
#include "game/scripts/routines/follow.h"
#include "game/scripts/shell/hubprops.h"
#include "game/scripts/shell/loadtv.h"
#include "game/scripts/shell/tvend.h"
#include "game/scripts/scifi/air.h"
#include "game/scripts/scifi/alien.h"
#include "game/scripts/scifi/eel.h"
#include "game/scripts/scifi/mylot.h"
#include "game/scripts/scifi/props.h"
#include "game/scripts/scifi/robot.h"
#include "game/scripts/scifi/zapper.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/markey.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/scripts/vuzzil/building.h"
#include "game/scripts/vuzzil/mecha.h"
#include "game/scripts/final/finprops.h"
#include "game/scripts/final/fqor.h"
#include "game/scripts/final/qorbomb.h"
#include "game/scripts/final/qorcam.h"
#include "game/scripts/final/qorzull.h"
#include "game/shell/collect.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// One expected binding: what a type with this script name must be bound to when the level has this
// theme. The struct is a plain aggregate of pointers to string literals and functions, so a case
// owns nothing and can be copied freely by gtest. The members are filled by position in the tables
// below, so changing their order means changing every case.
struct BindCase {
    // Label of the case, which ends up in the test's name. gtest takes only letters, digits and
    // underscores there and refuses two equal names within one instantiation. The same label may
    // occur in two instantiations, since their prefixes differ: RobotNotInScifi stands in both
    // Rows and CircuitRows, for two different script names.
    const char* name;
    // Script name as the level data spells it: eight characters in these tables, shorter names
    // filled up with underscores, as in "gas_____". Names of exactly eight letters, such as
    // "ctrlbutn" and "colorset", have no filler. Keep the filler when adding a case, because a
    // name spelt differently is a different name to the lookup.
    const char* script;
    // Theme given to the level before it is loaded, padded in the same way. It decides whether the
    // name is bound at all: "onoff___" has operations under "kungfu__" and none under "map_____".
    // Where the cases list a name as bound in several themes, they expect the same three
    // operations in each of them.
    const char* theme;
    // A single null is an expectation of its own, not a "don't care": the table row must hold null
    // in that place. DishHub, for example, expects a null init, dishProcess and a null collide. A
    // handler such as objectNullHandler is a real function pointer and does not count as null
    // here.
    ObjectOp init, process, collide; // all null: the name is not bound in that theme
};

// Joins the level-building fixture with gtest's parameter access and adds nothing of its own.
// gtest constructs a new fixture object for each case, so this class carries no result from one
// case to the next.
class ScriptRegistry : public ScriptTest, public ::testing::WithParamInterface<BindCase> {};

// The steps depend on each other: theme and type have to be in the level data before the load, and
// the row can be read only after it. The outcome then splits in two. A case with no operations
// must have left the definition without a row, and any other case must lead to a row whose three
// operations match the case one by one.
TEST_P(ScriptRegistry, BindsEachNameOfItsThemesToItsOperations) {
    // A reference is enough, since gtest keeps the parameter alive for as long as the test runs.
    const BindCase& c = GetParam();
    // The theme has to be set before loadOrFail(), because the binding under test depends on both
    // the theme and the script name. Cases that differ only in this value, such as QmarkHorror and
    // QmarkNotInScifi, would otherwise not be told apart.
    level().theme(c.theme);
    // The type is called "thing" in every case, so the expected operations can come only from the
    // script name and the theme, not from the type's own name. No object of the type is placed by
    // this test: having the type in the level is enough to check its binding. The returned value
    // is kept to find the same type again after the load.
    const uint32_t d = type("thing", c.script);
    // Cases with an unbound name go through this same load before their row is looked at. They
    // therefore also expect that a script name without a row in the current theme does not make
    // the load fail; the type is simply left unbound.
    loadOrFail();
    // The definition holds an index into the script table rather than the operations themselves.
    // The type is signed so that -1 can stand for "no row" beside the valid indexes, which start
    // at 0.
    const int16_t row = def(d)->scriptRow();
    // All three have to be null before a case counts as unbound. With "or" in place of "and",
    // DishHub, which has only a process operation, and ElevatorHorror, which has only an init,
    // would wrongly be expected to have no row. It follows that a case cannot describe a bound row
    // whose three operations are all null.
    if (c.init == nullptr && c.process == nullptr && c.collide == nullptr) {
        // Unbound must be exactly -1 and not 0, since 0 is the index of a real row. DoorNotInSpy
        // ends here: "door____" has a row for the train and horror themes, yet under "spy_____"
        // the definition must stay without one.
        EXPECT_EQ(row, -1);
        // There is no row to compare in this case, and going on would index the table with -1, in
        // front of its first element.
        return;
    }
    // ASSERT rather than EXPECT, because it leaves the test at once when the name is not bound,
    // before the negative row is used as an index. The bound is 0 and not 1: the first row is an
    // ordinary binding, and the table test further down expects "proxsig_" there.
    ASSERT_GE(row, 0);
    // Turns the index from the definition into the row it stands for. Reading the row through the
    // loaded definition checks the whole way from a name in the level data to its operations;
    // searching the table for the name here would leave the loader's choice untested.
    const ObjectScript& r = ObjectScriptTable[row];
    // These three checks compare function addresses and call nothing. They are EXPECTs, so one run
    // reports every operation of the row that differs. For RatPanelQorop a null init is expected,
    // and a row holding objectNullHandler instead would fail.
    EXPECT_EQ(r.init, c.init);
    // The process function is not always named after the script: "loadtv__" expects saveTvProcess,
    // the four collectibles "cola____" to "cold____" share collectibleProcess, and "genbrk__" uses
    // objectDefaultProcess. A new case should therefore name the function the row really holds,
    // not one derived from the script name.
    EXPECT_EQ(r.process, c.process);
    EXPECT_EQ(r.collide, c.collide);
}

// Types used across several settings, together with those of the hub, the shell and some single
// levels. A label with AnyTheme still tries only the one theme written in its case. A NotIn case
// expects the name to be unbound there, and it would pass just as well for a misspelt name, so it
// says most next to a case that binds the same name in another theme. The first argument must stay
// unique among the instantiations of this suite.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScriptRegistry,
    ::testing::Values(
        BindCase{"ProxsigAnyTheme", "proxsig_", "circuit_", proxsigInit, proxsigProcess, proxsigCollide},
        BindCase{"OnoffKungfu", "onoff___", "kungfu__", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffScifi", "onoff___", "scifi___", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffSpy", "onoff___", "spy_____", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffHorror", "onoff___", "horror__", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffNotInTheHub", "onoff___", "map_____", nullptr, nullptr, nullptr},
        BindCase{"KgateopAnyTheme", "kgateop_", "kungfu__", kgateopInit, kgateopProcess, kgateopCollide},
        BindCase{"GengenAnyThemeWithoutCollide", "gengen__", "spy_____", gengenInit, gengenProcess, nullptr},
        BindCase{"AnimseqAnyTheme", "animseq_", "map_____", animseqInit, animseqProcess, animseqCollide},
        BindCase{"QmarkHub", "qmark___", "map_____", qmarkInit, qmarkProcess, qmarkCollide},
        BindCase{"QmarkCircuit", "qmark___", "circuit_", qmarkInit, qmarkProcess, qmarkCollide},
        BindCase{"QmarkHorror", "qmark___", "horror__", qmarkInit, qmarkProcess, qmarkCollide},
        BindCase{"QmarkNotInScifi", "qmark___", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"EboltCow", "ebolt___", "mooshu__", eboltInit, eboltProcess, objectDefaultCollide},
        BindCase{"EboltCity", "ebolt___", "vuzzil__", eboltInit, eboltProcess, objectDefaultCollide},
        BindCase{"EboltNotInCircuit", "ebolt___", "circuit_", nullptr, nullptr, nullptr},
        BindCase{"FollowCircuit", "follow__", "circuit_", followInit, followProcess, followCollide},
        BindCase{"FollowNotInKungfu", "follow__", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"TvMenuHub", "tvmenu__", "map_____", tvmenuInit, tvmenuProcess, nullptr},
        BindCase{"TvButtonCredits", "tvbutn__", "credits_", tvbutnInit, tvbutnProcess, objectNullHandler},
        BindCase{"CtrlButtonHub", "ctrlbutn", "map_____", ctrlbutnInit, ctrlbutnProcess, nullptr},
        BindCase{"CtrlButtonNotOnCredits", "ctrlbutn", "credits_", nullptr, nullptr, nullptr},
        BindCase{"DoorTrain", "door____", "train___", doorInit, doorProcess, doorCollide},
        BindCase{"DoorHorror", "door____", "horror__", doorInit, doorProcess, doorCollide},
        BindCase{"DoorNotInSpy", "door____", "spy_____", nullptr, nullptr, nullptr},
        BindCase{"FountainHorror", "shittrn_", "horror__", objectNullHandler, shittrnProcess, objectNullHandler},
        BindCase{"FountainLooney", "shittrn_", "looney__", objectNullHandler, shittrnProcess, objectNullHandler},
        BindCase{"FountainNotInScifi", "shittrn_", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"SofaSpy", "qsofa___", "spy_____", objectNullHandler, qsofaProcess, qsofaCollide},
        BindCase{"SofaNotInHorror", "qsofa___", "horror__", nullptr, nullptr, nullptr},
        BindCase{"MagicAnyTheme", "magic___", "kungfu__", magicInit, magicProcess, magicCollide},
        BindCase{"GasScifi", "gas_____", "scifi___", gasInit, gasProcess, gasCollide},
        BindCase{"GasPrehistoric", "gas_____", "prehst__", gasInit, gasProcess, gasCollide},
        BindCase{"GasCity", "gas_____", "vuzzil__", gasInit, gasProcess, gasCollide},
        BindCase{"GasQorop", "gas_____", "qorop___", gasInit, gasProcess, gasCollide},
        BindCase{"GasNotInHorror", "gas_____", "horror__", nullptr, nullptr, nullptr},
        BindCase{"SinkPlatformAnyTheme", "tstrplt_", "map_____", tstrpltInit, tstrpltProcess, tstrpltCollide},
        BindCase{"LoadTvHub", "loadtv__", "map_____", loadtvInit, saveTvProcess, nullptr},
        BindCase{"LoadTvNotOnCredits", "loadtv__", "credits_", nullptr, nullptr, nullptr},
        BindCase{"BouncerCircuit", "bouncer_", "circuit_", bouncerInit, bouncerProcess, bouncerCollide},
        BindCase{"BouncerHorror", "bouncer_", "horror__", bouncerInit, bouncerProcess, bouncerCollide},
        BindCase{"BouncerPrehistoric", "bouncer_", "prehst__", bouncerInit, bouncerProcess, bouncerCollide},
        BindCase{"BouncerCartoon", "bouncer_", "looney__", bouncerInit, bouncerProcess, bouncerCollide},
        BindCase{"BouncerTrain", "bouncer_", "train___", bouncerInit, bouncerProcess, bouncerCollide},
        BindCase{"BouncerNotInKungfu", "bouncer_", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"SprayerHorror", "spray___", "horror__", sprayInit, sprayProcess, sprayCollide},
        BindCase{"SprayerTrain", "spray___", "train___", sprayInit, sprayProcess, sprayCollide},
        BindCase{"SprayerKungfu", "spray___", "kungfu__", sprayInit, sprayProcess, sprayCollide},
        BindCase{"SprayerNotInCircuit", "spray___", "circuit_", nullptr, nullptr, nullptr},
        BindCase{"DishHub", "dish____", "map_____", nullptr, dishProcess, nullptr},
        BindCase{"DishNotInHorror", "dish____", "horror__", nullptr, nullptr, nullptr},
        BindCase{"PowerTvAnyTheme", "powertv_", "train___", powertvInit, powertvProcess, powertvCollide},
        BindCase{"TempTvHub", "temptv__", "map_____", temptvInit, temptvProcess, nullptr},
        BindCase{"AngelHub", "angel___", "map_____", angelInit, angelProcess, angelCollide},
        BindCase{"TorchHub", "lktorch_", "map_____", lktorchInit, lktorchProcess, nullptr},
        BindCase{"LockDoorHub", "lkdoor__", "map_____", lkdoorInit, lkdoorProcess, nullptr},
        BindCase{"LockDoorNotInHorror", "lkdoor__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"ColorSetCartoon", "colorset", "looney__", colorsetInit, nullptr, colorsetCollide},
        BindCase{"ColorSetNotInTheHub", "colorset", "map_____", nullptr, nullptr, nullptr},
        BindCase{"BugHorror", "bug_____", "horror__", bugInit, bugProcess, bugCollide},
        BindCase{"BugCity", "bug_____", "vuzzil__", bugInit, bugProcess, bugCollide},
        BindCase{"BugNotInSpy", "bug_____", "spy_____", nullptr, nullptr, nullptr},
        BindCase{"CrawlerScifi", "crawler_", "scifi___", crawlerInit, crawlerProcess, crawlerCollide},
        BindCase{"CrawlerPrehistoric", "crawler_", "prehst__", crawlerInit, crawlerProcess, crawlerCollide},
        BindCase{"CrawlerNotInHorror", "crawler_", "horror__", nullptr, nullptr, nullptr},
        BindCase{"RobotSpy", "gnrobot_", "spy_____", gnrobotInit, gnrobotProcess, gnrobotCollide},
        BindCase{"RobotNotInScifi", "gnrobot_", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"AgentCircuit", "qora____", "circuit_", qoraInit, qoraProcess, qoraCollide},
        BindCase{"AgentHorror", "qora____", "horror__", qoraInit, qoraProcess, qoraCollide},
        BindCase{"AgentScifi", "qora____", "scifi___", qoraInit, qoraProcess, qoraCollide},
        BindCase{"AgentNotInKungfu", "qora____", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"SpikeKungfu", "spike___", "kungfu__", spikeInit, spikeProcess, spikeCollide},
        BindCase{"SpikeNotInHorror", "spike___", "horror__", nullptr, nullptr, nullptr},
        BindCase{"PendulumKungfu", "pend____", "kungfu__", pendInit, pendProcess, objectDefaultCollide},
        BindCase{"PendulumNotInCircuit", "pend____", "circuit_", nullptr, nullptr, nullptr},
        BindCase{"SliderKungfu", "slider__", "kungfu__", sliderInit, sliderProcess, sliderCollide},
        BindCase{"SliderNypd", "slider__", "nypd____", sliderInit, sliderProcess, sliderCollide},
        BindCase{"SliderNotInHorror", "slider__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"SwingKungfu", "swing___", "kungfu__", swingInit, swingProcess, objectTouchPlayer},
        BindCase{"SwingNotInCircuit", "swing___", "circuit_", nullptr, nullptr, nullptr},
        BindCase{"BoatKungfu", "boat____", "kungfu__", boatInit, boatProcess, boatCollide},
        BindCase{"BoatNotInHorror", "boat____", "horror__", nullptr, nullptr, nullptr},

        BindCase{"BonusTimerHorror", "btimer__", "horror__", btimerInit, btimerProcess, nullptr},
        BindCase{"BonusTimerJunk", "btimer__", "junk____", btimerInit, btimerProcess, nullptr},
        BindCase{"BonusTimerNotInTheHub", "btimer__", "map_____", nullptr, nullptr, nullptr},
        BindCase{"ColaAnyTheme", "cola____", "map_____", colaInit, collectibleProcess, colaCollide},
        BindCase{"ColbAnyTheme", "colb____", "spy_____", colbInit, collectibleProcess, colbCollide},
        BindCase{"ColcAnyTheme", "colc____", "horror__", colcInit, collectibleProcess, colcCollide},
        BindCase{"ColdAnyTheme", "cold____", "circuit_", coldInit, collectibleProcess, coldCollide},
        BindCase{"DeqorAnyTheme", "deqor___", "lost____", deqorInit, deqorProcess, nullptr},
        BindCase{"RemoteAnyTheme", "remsilv_", "aztec___", remsilvInit, remsilvProcess, remsilvCollide},
        BindCase{"EndTvAnyTheme", "tvend___", "horror__", tvendInit, tvendProcess, nullptr},
        BindCase{"EndTvButtonAnyTheme", "etvbutn_", "kungfu__", objectNullHandler, objectNullHandler,
                 etvbutnCollide},
        BindCase{"RedRemoteAnyTheme", "remred__", "scifi___", objectNullHandler, remredProcess, objectNullHandler},
        BindCase{"EndTvScreenAnyTheme", "tvscrho_", "circuit_", objectNullHandler, tvscrhoProcess,
                 objectNullHandler},
        BindCase{"StartCredits", "start___", "credits_", startInit, startProcess, nullptr},
        BindCase{"SelectHub", "select__", "map_____", selectInit, selectProcess, nullptr},
        BindCase{"SelectNotInHorror", "select__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"LevelTvHub", "lvltv___", "map_____", lvltvInit, lvltvProcess, lvltvCollide},
        BindCase{"MarkeyQorop", "markey__", "qorop___", markeyInit, markeyProcess, nullptr},
        BindCase{"SpeakerNotOnCredits", "speaker_", "credits_", nullptr, nullptr, nullptr},
        BindCase{"SequenceControllerQorop", "simon___", "qorop___", simonInit, simonProcess, nullptr},
        BindCase{"SequencePadQorop", "simontv_", "qorop___", simontvInit, simontvProcess, simontvCollide},
        BindCase{"SequenceControllerNotInHorror", "simon___", "horror__", nullptr, nullptr, nullptr},
        BindCase{"SequencePadNotInSpy", "simontv_", "spy_____", nullptr, nullptr, nullptr},
        BindCase{"RatGeneratorQorop", "rrgen___", "qorop___", rrgenInit, rrgenProcess, nullptr},
        BindCase{"RatQorop", "qorrat__", "qorop___", qorratInit, qorratProcess, qorratCollide},
        BindCase{"RatZapperQorop", "rrzap___", "qorop___", rrzapInit, rrzapProcess, nullptr},
        BindCase{"RatSparkQorop", "rrspark_", "qorop___", rrsparkInit, rrsparkProcess, nullptr},
        BindCase{"RatPanelQorop", "rrdoor__", "qorop___", nullptr, rrdoorProcess, nullptr},
        BindCase{"RatNotInHorror", "qorrat__", "horror__", nullptr, nullptr, nullptr}),
    CaseName());

// The haunted-house and ghost-train types: each name in each of its themes, and not elsewhere.
INSTANTIATE_TEST_SUITE_P(
    HorrorRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"ZombieHorror", "zombie__", "horror__", zombieInit, zombieProcess, zombieCollide},
        BindCase{"ZombieTrain", "zombie__", "train___", zombieInit, zombieProcess, zombieCollide},
        BindCase{"ZombieNotInScifi", "zombie__", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"ArmHorror", "zomarm__", "horror__", zomarmInit, zomarmProcess, zomarmCollide},
        BindCase{"ArmTrain", "zomarm__", "train___", zomarmInit, zomarmProcess, zomarmCollide},
        BindCase{"LegHorror", "zomleg__", "horror__", zomlegInit, zomlegProcess, zomlegCollide},
        BindCase{"LegTrain", "zomleg__", "train___", zomlegInit, zomlegProcess, zomlegCollide},
        BindCase{"AnimatedChandelierHorror", "chandb__", "horror__", chandbInit, chandbProcess, chandbCollide},
        BindCase{"AnimatedChandelierNotInTrain", "chandb__", "train___", nullptr, nullptr, nullptr},
        BindCase{"ChandelierHorror", "chand___", "horror__", chandInit, chandProcess, chandCollide},
        BindCase{"ChandelierTrain", "chand___", "train___", chandInit, chandProcess, chandCollide},
        BindCase{"AxeHorror", "axe_____", "horror__", axeInit, axeProcess, axeCollide},
        BindCase{"AxeTrain", "axe_____", "train___", axeInit, axeProcess, axeCollide},
        BindCase{"DrawerHorror", "drawer__", "horror__", drawerInit, drawerProcess, hauntedPropNothing},
        BindCase{"DrawerTrain", "drawer__", "train___", drawerInit, drawerProcess, hauntedPropNothing},
        BindCase{"FaceHorror", "face____", "horror__", faceInit, faceProcess, faceCollide},
        BindCase{"FaceTrain", "face____", "train___", faceInit, faceProcess, faceCollide},
        BindCase{"GateHorror", "gate____", "horror__", gateInit, gateProcess, hauntedPropNothing},
        BindCase{"GateTrain", "gate____", "train___", gateInit, gateProcess, hauntedPropNothing},
        BindCase{"ChestHorror", "fltchst_", "horror__", fltchstInit, fltchstProcess, fltchstCollide},
        BindCase{"ChestTrain", "fltchst_", "train___", fltchstInit, fltchstProcess, fltchstCollide},
        BindCase{"BookshelfHorror", "bkshlf__", "horror__", hauntedPropNothing, bkshlfProcess, bkshlfCollide},
        BindCase{"BookshelfTrain", "bkshlf__", "train___", hauntedPropNothing, bkshlfProcess, bkshlfCollide},
        BindCase{"LedgeHorror", "ledge___", "horror__", ledgeInit, ledgeProcess, hauntedPropNothing},
        BindCase{"LedgeTrain", "ledge___", "train___", ledgeInit, ledgeProcess, hauntedPropNothing},
        BindCase{"LedgeActivatorHorror", "ldgeact_", "horror__", hauntedPropNothing, ldgeactProcess,
                 hauntedPropNothing},
        BindCase{"LedgeActivatorTrain", "ldgeact_", "train___", hauntedPropNothing, ldgeactProcess,
                 hauntedPropNothing},
        BindCase{"FlasherHorror", "flasher_", "horror__", flasherInit, flasherProcess, lightEffectNothing},
        BindCase{"FlasherNotInTrain", "flasher_", "train___", nullptr, nullptr, nullptr},
        BindCase{"FireplaceTrain", "firepl__", "train___", fireplInit, fireplProcess, lightEffectNothing},
        BindCase{"FireplaceNotInHorror", "firepl__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"ElevatorHorror", "hhelev__", "horror__", hhelevInit, nullptr, nullptr},
        BindCase{"FloorSplitHorror", "splitob_", "horror__", splitobInit, splitobProcess, lightEffectNothing},
        BindCase{"ElevatorPanelHorror", "elevpan_", "horror__", elevpanInit, elevpanProcess, lightEffectNothing},
        BindCase{"SkeletonHorror", "skel____", "horror__", skelInit, skelProcess, skelCollide},
        BindCase{"SkeletonTrain", "skel____", "train___", skelInit, skelProcess, skelCollide},
        BindCase{"HeadHorror", "skelh___", "horror__", skelhInit, skelhProcess, skelhCollide},
        BindCase{"HeadTrain", "skelh___", "train___", skelhInit, skelhProcess, skelhCollide},
        BindCase{"LampHorror", "fltlamp_", "horror__", fltlampInit, fltlampProcess, fltlampCollide},
        BindCase{"LampTrain", "fltlamp_", "train___", fltlampInit, fltlampProcess, fltlampCollide},
        BindCase{"EvilEyeHorror", "evileye_", "horror__", evileyeNothing, evileyeProcess, evileyeCollide},
        BindCase{"EvilEyeTrain", "evileye_", "train___", evileyeNothing, evileyeProcess, evileyeCollide},
        BindCase{"PoltergeistHorror", "polter__", "horror__", polterInit, evileyeNothing, nullptr},
        BindCase{"PoltergeistTrain", "polter__", "train___", polterInit, evileyeNothing, nullptr},
        BindCase{"HuckHorror", "huck____", "horror__", huckInit, huckProcess, huckCollide},
        BindCase{"HuckTrain", "huck____", "train___", huckInit, huckProcess, huckCollide},
        BindCase{"HuckHeadHorror", "huckhed_", "horror__", huckhedInit, huckhedProcess, huckhedCollide},
        BindCase{"HuckHeadTrain", "huckhed_", "train___", huckhedInit, huckhedProcess, huckhedCollide},
        BindCase{"HuckNotInQorop", "huck____", "qorop___", nullptr, nullptr, nullptr},
        BindCase{"RaptorPrehistoric", "raptor__", "prehst__", raptorInit, raptorProcess, raptorCollide},
        BindCase{"RaptorNotInKungfu", "raptor__", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"BoulderGeneratorPrehistoric", "bldrgen_", "prehst__", bldrgenInit, bldrgenProcess, bldrgenCollide},
        BindCase{"BoulderPrehistoric", "boulder_", "prehst__", boulderInit, boulderProcess, boulderCollide},
        BindCase{"SpittingPlantPrehistoric", "spitplt_", "prehst__", spitpltInit, spitpltProcess, spitpltCollide},
        BindCase{"SpitBallPrehistoric", "sptball_", "prehst__", sptballInit, sptballProcess, sptballCollide},
        BindCase{"LavaDropPrehistoric", "lavadrp_", "prehst__", lavadrpInit, lavadrpProcess, lavadrpCollide},
        BindCase{"SeesawColumnPrehistoric", "ttplat__", "prehst__", ttplatInit, ttplatProcess, ttplatCollide},
        BindCase{"FlowerPrehistoric", "zviolet_", "prehst__", zvioletInit, zvioletProcess, zvioletCollide},
        BindCase{"BonePrehistoric", "brkbone_", "prehst__", brkboneInit, brkboneProcess, brkboneCollide},
        BindCase{"BoneKungfu", "brkbone_", "kungfu__", brkboneInit, brkboneProcess, brkboneCollide},
        BindCase{"BoneNotInHorror", "brkbone_", "horror__", nullptr, nullptr, nullptr},
        BindCase{"PterodactylPrehistoric", "ptera___", "prehst__", pteraInit, pteraProcess, pteraCollide},
        BindCase{"TriceratopsPrehistoric", "tricer__", "prehst__", tricerInit, tricerProcess, tricerCollide},
        BindCase{"CaveEnemyPrehistoric", "cavevuz_", "prehst__", cavevuzInit, cavevuzProcess, cavevuzCollide},
        BindCase{"CaveCritterPrehistoric", "cavetl__", "prehst__", cavetlInit, cavetlProcess, cavetlCollide}),
    CaseName());

// The villain's-city types: each name in its theme, and not elsewhere.
INSTANTIATE_TEST_SUITE_P(
    CityRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"MutantQorop", "mutant__", "qorop___", mutantInit, mutantProcess, mutantCollide},
        BindCase{"MutantShotQorop", "mtntsht_", "qorop___", mtntshtInit, mtntshtProcess, mtntshtCollide},
        BindCase{"MutantNotInHorror", "mutant__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"CrankQorop", "qorcrnk_", "qorop___", objectNullHandler, qorcrnkProcess, qorcrnkCollide},
        BindCase{"CrankPlatformQorop", "crnkplt_", "qorop___", crnkpltInit, crnkpltProcess, crnkpltCollide},
        BindCase{"TiltPlatformQorop", "snkplat_", "qorop___", snkplatInit, snkplatProcess, snkplatCollide},
        BindCase{"SwingPlatformQorop", "spnplat_", "qorop___", spnplatInit, spnplatProcess, spnplatCollide},
        BindCase{"CrankPlatformNotInKungfu", "crnkplt_", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"StompButtonQorop", "tbbttn__", "qorop___", objectNullHandler, tbbttnProcess, tbbttnCollide},
        BindCase{"ButtonPlatformQorop", "tbplat__", "qorop___", tbplatInit, tbplatProcess, objectNullHandler},
        BindCase{"SearchLightQorop", "srchlit_", "qorop___", srchlitInit, srchlitProcess, objectNullHandler},
        BindCase{"SpotLightQorop", "spotlit_", "qorop___", spotlitInit, spotlitProcess, objectNullHandler},
        BindCase{"RebugGeneratorQorop", "rebggen_", "qorop___", rebggenInit, rebggenProcess, objectNullHandler},
        BindCase{"RebugMasterQorop", "rbmastr_", "qorop___", objectNullHandler, rbmastrProcess, objectNullHandler},
        BindCase{"RebugQorop", "rebug___", "qorop___", rebugInit, rebugProcess, rebugCollide},
        BindCase{"IrisQorop", "iris____", "qorop___", irisInit, irisProcess, objectNullHandler},
        BindCase{"GeneratorQorop", "tvgen___", "qorop___", tvgenInit, tvgenProcess, nullptr},
        BindCase{"GurneyQorop", "tvgurny_", "qorop___", tvgurnyInit, tvgurnyProcess, tvgurnyCollide},
        BindCase{"LairRobotQorop", "qorbot__", "qorop___", qorbotInit, qorbotProcess, qorbotCollide},
        BindCase{"FlippingPlatformQorop", "qorplat_", "qorop___", qorplatInit, qorplatProcess, qorplatCollide},
        BindCase{"LairFanQorop", "qorfan__", "qorop___", qorfanInit, qorfanProcess, objectNullHandler},
        BindCase{"BullQorop", "qorbull_", "qorop___", qorbullInit, qorbullProcess, qorbullCollide},
        BindCase{"BullNotInHorror", "qorbull_", "horror__", nullptr, nullptr, nullptr}),
    CaseName());

// The cartoon types: each name in its themes, and not elsewhere.
INSTANTIATE_TEST_SUITE_P(
    CartoonRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"HunterCartoon", "hunter__", "looney__", hunterInit, hunterProcess, hunterCollide},
        BindCase{"HunterNotInKungfu", "hunter__", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"BulletCartoon", "bullet__", "looney__", bulletInit, bulletProcess, bulletCollide},
        BindCase{"SpringTrapCartoon", "trapsit_", "looney__", trapsitInit, trapsitProcess, objectNullHandler},
        BindCase{"HopTrapCartoon", "trapmuv_", "looney__", trapmuvInit, trapmuvProcess, objectNullHandler},
        BindCase{"PusherCartoon", "pusher__", "looney__", pusherInit, pusherProcess, objectNullHandler},
        BindCase{"PusherNotInScifi", "pusher__", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"BreakableCartoon", "genbrk__", "looney__", genbrkInit, objectDefaultProcess, genbrkCollide},
        BindCase{"BreakableScifi", "genbrk__", "scifi___", genbrkInit, objectDefaultProcess, genbrkCollide},
        BindCase{"BreakableNotInKungfu", "genbrk__", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"BlockCartoon", "brkblok_", "looney__", brkblokInit, brkblokProcess, brkblokCollide},
        BindCase{"BlockNotInScifi", "brkblok_", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"CowMooshu", "moo_____", "mooshu__", mooInit, mooProcess, mooCollide},
        BindCase{"CowNotInCartoon", "moo_____", "looney__", nullptr, nullptr, nullptr},
        BindCase{"CowBarMooshu", "moobar__", "mooshu__", moobarInit, objectDefaultProcess, moobarCollide},
        BindCase{"LeverMooshu", "moolevr_", "mooshu__", moolevrInit, moolevrProcess, moolevrCollide},
        BindCase{"TowerMooshu", "jacob___", "mooshu__", jacobInit, jacobProcess, objectDefaultCollide},
        BindCase{"ZapperMooshu", "vandb___", "mooshu__", vandbInit, vandbProcess, objectDefaultCollide},
        BindCase{"SparkMooshu", "moosprk_", "mooshu__", moosprkInit, moosprkProcess, moosprkCollide},
        BindCase{"CheerMooshu", "sprkshr_", "mooshu__", sprkshrInit, sprkshrProcess, objectDefaultCollide},
        BindCase{"FallGeneratorCartoon", "fallgen_", "looney__", fallgenInit, fallgenProcess, objectNullHandler},
        BindCase{"FallingObjectCartoon", "fallobj_", "looney__", fallobjInit, fallobjProcess, fallobjCollide},
        BindCase{"FallingObjectNotInHorror", "fallobj_", "horror__", nullptr, nullptr, nullptr},
        BindCase{"WobblerCartoon", "funplat_", "looney__", funplatInit, funplatProcess, funplatCollide},
        BindCase{"WobblerHorror", "funplat_", "horror__", funplatInit, funplatProcess, funplatCollide},
        BindCase{"WobblerKungfu", "funplat_", "kungfu__", funplatInit, funplatProcess, funplatCollide},
        BindCase{"WobblerAztec", "funplat_", "aztec___", funplatInit, funplatProcess, funplatCollide},
        BindCase{"WobblerNotInScifi", "funplat_", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"SeeSawCartoon", "teeter__", "looney__", teeterInit, teeterProcess, teeterCollide},
        BindCase{"SeeSawNotInKungfu", "teeter__", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"ExplodeCity", "explode_", "vuzzil__", explodeInit, explodeProcess, explodeCollide},
        BindCase{"BuildingCity", "bldg____", "vuzzil__", bldgInit, bldgProcess, bldgCollide},
        BindCase{"MechaCity", "mecha___", "vuzzil__", mechaInit, mechaProcess, mechaCollide},
        BindCase{"BlastCity", "mekblst_", "vuzzil__", mekblstInit, mekblstProcess, nullptr},
        BindCase{"JetCity", "mechjet_", "vuzzil__", mechjetInit, mechjetProcess, mechjetCollide},
        BindCase{"MechaNotInHorror", "mecha___", "horror__", nullptr, nullptr, nullptr}),
    CaseName());

// Checks the two ends of the registered table. It is a plain TEST because the table is available
// without a level. The first row matters because its index has a second meaning elsewhere, and the
// last because code that walks the table finds its end only there.
TEST(ScriptTable, EndsWithAnEmptyRowAndStartsWithARowWithoutRestartState) {
    // A bare pointer to the first row: no length comes with it, so every walk in these tests looks
    // for a null name. As the next test requires the table to follow the files' order, "proxsig_"
    // can be in row 0 only if it opens the first list that has any rows. A file with rows put in
    // front of it would fail the check below.
    const ObjectScript* t = gameScriptTable();
    // The restart pass takes row 0 for "no script".
    EXPECT_STREQ(t[0].name, "proxsig_");
    // Counts the named rows. When the loop stops, n is both their number and the index of the end
    // row: with rows 0, 1 and 2 named and row 3 unnamed, n is 3 and t[3] is the end row. That is
    // why t[n] can be looked at after the loop.
    int n = 0;
    while (t[n].name != nullptr)
        ++n;
    // Guards against a table that consists of its end row alone, where the loop stops at once with
    // n at 0.
    EXPECT_GT(n, 0);
    // The end row must be empty in its init as well as in its name, so a row that merely lost its
    // name is not taken for a proper end when it still has an init operation.
    EXPECT_EQ(t[n].init, nullptr);
}

// Each table is every file's list in file order, each row once, then the end row: no row of a file is
// lost or repeated, whatever the number of files and rows.
TEST(ScriptTable, HoldsEachFilesRowsInFileOrder) {
    // Runs the same check for both kinds of list a ScriptFile carries, the registered rows and the
    // unregistered ones. The loop variable is a pointer to a data member: it names which field to
    // read, and f.*list below applies it to each file in turn. A third kind of list would need an
    // entry here and a matching table in the choice on the next line.
    for (const ObjectScript* ScriptFile::*list : {&ScriptFile::rows, &ScriptFile::unregistered}) {
        // Picks the combined table that belongs to the chosen field. The two must agree, or the
        // files' registered rows would be compared with the table of unregistered ones.
        const ObjectScript* t = list == &ScriptFile::rows ? gameScriptTable() : gameUnregisteredScriptTable();
        // Position in the combined table. It is declared outside the loop over the files and never
        // set back between them, which is what checks the order across files. If the first file
        // had two rows and the second three, the first would be matched with positions 0 and 1,
        // the second with 2 to 4, and the end row would be expected at 5.
        int at = 0;
        // The inner loop is the whole body of this one. It steps through the file's own list and
        // the combined table together, one row each time. A file may have no list of the chosen
        // kind: a null pointer is skipped without moving the table position, and so is a list that
        // starts with its end row. Otherwise the list has to finish with a row whose name is null.
        for (const ScriptFile& f : gameScriptFiles())
            for (const ObjectScript* r = f.*list; r != nullptr && r->name != nullptr; ++r, ++at) {
                // Has to be an ASSERT: if the combined table is too short, carrying on would step
                // past its end row and read memory behind the table. Leaving here ends the whole
                // test, so when the registered table fails in this way the unregistered one is not
                // looked at in that run.
                ASSERT_NE(t[at].name, nullptr) << "the table ends before row " << at;
                // Names are compared as text, so the combined table may hold its own copy of a
                // name. The position is added to the message because a single lost or repeated row
                // shifts the rows after it; the first position reported is the one to look at.
                EXPECT_STREQ(t[at].name, r->name) << at;
                // A name alone does not identify a binding, since the theme decides where it
                // applies. The theme is compared with ==, not as text like the name, so the
                // combined row must carry the same value as the file's row.
                EXPECT_EQ(t[at].theme, r->theme) << at;
                // Compared as a function address, null included, as some rows have no init.
                // Together with name and theme it ties the combined row to the file's row at the
                // same place. For the names listed in the ScriptRegistry cases, process and
                // collide are compared there, after a load.
                EXPECT_EQ(t[at].init, r->init) << at;
            }
        // After the last file the position is the total number of rows, and the end row must be
        // exactly there. This catches surplus rows at the end, which the loop above never reaches.
        // It also covers the case where no file has a list of this kind: the position is still 0,
        // and the table must then begin with its end row.
        EXPECT_EQ(t[at].name, nullptr) << "the table holds no row of its own";
    }
}

// The kung-fu and island types of the boss fights, enemies, traps and rides: each in its theme only.
INSTANTIATE_TEST_SUITE_P(
    KungfuIslandRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"SamuraiKungfu", "samuri__", "kungfu__", samuriInit, samuriProcess, samuriCollide},
        BindCase{"SamuraiNotInHorror", "samuri__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"NinjaKungfu", "ninja___", "kungfu__", ninjaInit, ninjaProcess, ninjaCollide},
        BindCase{"CannonKungfu", "cannon__", "kungfu__", cannonInit, cannonProcess, cannonCollide},
        BindCase{"CannonBallKungfu", "canball_", "kungfu__", canballInit, canballProcess, canballCollide},
        BindCase{"BoatKungfuGen", "kbgen___", "kungfu__", kbgenInit, kbgenProcess, objectDefaultCollide},
        BindCase{"GeneratedBoatKungfu", "kboat___", "kungfu__", kboatInit, kboatProcess, objectDefaultCollide},
        BindCase{"OnewayKungfu", "oneway__", "kungfu__", onewayInit, onewayProcess, objectTouchPlayer},
        BindCase{"JoyrideKungfu", "joyride_", "kungfu__", joyrideInit, joyrideProcess, joyrideCollide},
        BindCase{"DragonKungfu", "dragon__", "kungfu__", dragonInit, dragonProcess, dragonCollide},
        BindCase{"DragonFlameKungfu", "dragflm_", "kungfu__", dragflmInit, dragflmProcess, dragflmCollide},
        BindCase{"DragonBodyKungfu", "dragbod_", "kungfu__", dragbodInit, objectDefaultProcess, dragbodCollide},
        BindCase{"DragonNotInIsland", "dragon__", "gillig__", nullptr, nullptr, nullptr},
        BindCase{"CauldronIsland", "couldrn_", "gillig__", couldrnInit, couldrnProcess, couldrnCollide},
        BindCase{"FireballIsland", "tikifb__", "gillig__", tikifbInit, tikifbProcess, tikifbCollide},
        BindCase{"FireIsland", "tikifir_", "gillig__", tikifirInit, tikifirProcess, tikifirCollide},
        BindCase{"HeadHunterIsland", "hedhntr_", "gillig__", hedhntrInit, hedhntrProcess, hedhntrCollide},
        BindCase{"CauldronNotInKungfu", "couldrn_", "kungfu__", nullptr, nullptr, nullptr}),
    CaseName());

// The final level's types: each in the final theme only.
INSTANTIATE_TEST_SUITE_P(
    FinalRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"VillainFinal", "qorzull_", "final___", qorzullInit, qorzullProcess, qorzullCollide},
        BindCase{"SecondStageFinal", "fqor____", "final___", fqorInit, fqorProcess, fqorCollide},
        BindCase{"BombFinal", "qorbomb_", "final___", qorbombInit, qorbombProcess, objectNullHandler},
        BindCase{"BlastFinal", "qorxpl__", "final___", qorxplInit, qorxplProcess, objectNullHandler},
        BindCase{"CameraFinal", "qorcam__", "final___", qorcamInit, qorcamProcess, objectNullHandler},
        BindCase{"PopperFinal", "popper__", "final___", popperInit, popperProcess, popperCollide},
        BindCase{"TelevisionFinal", "finaltv_", "final___", finaltvInit, finaltvProcess, finaltvCollide},
        BindCase{"TimetabledTvFinal", "oldpoptv", "final___", oldpoptvInit, oldpoptvProcess, objectNullHandler},
        BindCase{"ElectricPropFinal", "lectro__", "final___", lectroInit, lectroProcess, objectNullHandler},
        BindCase{"ProbeFinal", "probe___", "final___", probeInit, probeProcess, objectNullHandler},
        BindCase{"RingsFinal", "qortvex_", "final___", qortvexInit, qortvexProcess, objectNullHandler},
        BindCase{"PlatformFinal", "finplat_", "final___", finplatInit, finplatProcess, objectDefaultCollide},
        BindCase{"VillainNotInTheCity", "qorzull_", "vuzzil__", nullptr, nullptr, nullptr},
        BindCase{"PopperNotInScifi", "popper__", "scifi___", nullptr, nullptr, nullptr}),
    CaseName());

// The circuit's types: each in its theme (the launch pad in three), the explosion shared with the city.
INSTANTIATE_TEST_SUITE_P(
    CircuitRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"PathPlatformCircuit", "plat____", "circuit_", platInit, platProcess, platCollide},
        BindCase{"ChargerCircuit", "charger_", "circuit_", chargerInit, chargerProcess, chargerCollide},
        BindCase{"SparkleCircuit", "chrganm_", "circuit_", chrganmInit, chrganmProcess, nullptr},
        BindCase{"BridgeCircuit", "ebridge_", "circuit_", ebridgeInit, ebridgeProcess, ebridgeCollide},
        BindCase{"JackCircuit", "ebrijac_", "circuit_", ebrijacInit, ebrijacProcess, ebrijacCollide},
        BindCase{"OrbitPlatformCircuit", "orbplat_", "circuit_", orbplatInit, orbplatProcess, orbplatCollide},
        BindCase{"OrbitPoleCircuit", "orbpole_", "circuit_", orbpoleInit, orbpoleProcess, orbpoleCollide},
        BindCase{"LaunchCircuit", "launch__", "circuit_", launchInit, launchProcess, launchCollide},
        BindCase{"LaunchKungfu", "launch__", "kungfu__", launchInit, launchProcess, launchCollide},
        BindCase{"LaunchSpy", "launch__", "spy_____", launchInit, launchProcess, launchCollide},
        BindCase{"LaunchNotInHorror", "launch__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"RobotCircuit", "robo____", "circuit_", roboInit, roboProcess, roboCollide},
        BindCase{"BombCircuit", "bomb____", "circuit_", bombInit, bombProcess, nullptr},
        BindCase{"ExplodeCircuit", "explode_", "circuit_", explodeInit, explodeProcess, explodeCollide},
        BindCase{"ExplodeNotInHorror", "explode_", "horror__", nullptr, nullptr, nullptr},
        BindCase{"PulseCircuit", "pulse___", "circuit_", pulseInit, pulseProcess, pulseCollide},
        BindCase{"ResistorCircuit", "resist__", "circuit_", resistInit, resistProcess, resistCollide},
        BindCase{"SmallResistorCircuit", "babyres_", "circuit_", babyresInit, babyresProcess, babyresCollide},
        BindCase{"BallCircuit", "pball___", "circuit_", pballInit, pballProcess, pballCollide},
        BindCase{"BallPathCircuit", "ppath___", "circuit_", ppathInit, ppathProcess, ppathCollide},
        BindCase{"RobotNotInScifi", "robo____", "scifi___", nullptr, nullptr, nullptr}),
    CaseName());

// The effect generators and the cartoon characters and props.
INSTANTIATE_TEST_SUITE_P(
    CartoonPropRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"EffectGeneratorCartoon", "fxgen___", "looney__", fxgenInit, fxgenProcess, fxgenCollide},
        BindCase{"EffectGeneratorCircuit", "fxgen___", "circuit_", fxgenInit, fxgenProcess, fxgenCollide},
        BindCase{"EffectGeneratorNotInKungfu", "fxgen___", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"MushroomCartoon", "funguy__", "looney__", funguyInit, funguyProcess, funguyCollide},
        BindCase{"MushroomNotInHorror", "funguy__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"FlowerCartoon", "daisy___", "looney__", daisyInit, daisyProcess, daisyCollide},
        BindCase{"PropOnRequestCartoon", "doeboy__", "looney__", doeboyInit, doeboyProcess, doeboyCollide},
        BindCase{"RollingBallCartoon", "bowling_", "looney__", bowlingInit, bowlingProcess, bowlingCollide},
        BindCase{"JumpingFishCartoon", "grrfish_", "looney__", grrfishInit, grrfishProcess, grrfishCollide},
        BindCase{"LeafBushCartoon", "leafgen_", "looney__", leafgenInit, leafgenProcess, leafgenCollide},
        BindCase{"LeafBushKungfu", "leafgen_", "kungfu__", leafgenInit, leafgenProcess, leafgenCollide},
        BindCase{"LeafBushNotInHorror", "leafgen_", "horror__", nullptr, nullptr, nullptr},
        BindCase{"RollingBallNotInScifi", "bowling_", "scifi___", nullptr, nullptr, nullptr}),
    CaseName());

// The types tried under the sci-fi theme alone: air supplies, crates, zappers, rockets and
// effects. The NotInPrehst cases keep "apod____" and "mylot___" out of the prehistoric theme,
// which does share other names with this one, such as "crawler_" and "gas_____" in Rows and the
// eel and steam vent in EelRows. The two beacons are separate script names with their own init and
// process, so neither case covers the other.
INSTANTIATE_TEST_SUITE_P(
    ScifiRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"BubbleScifi", "bub_____", "scifi___", bubInit, bubProcess, bubCollide},
        BindCase{"StillBubbleScifi", "abubble_", "scifi___", abubbleInit, abubbleProcess, abubbleCollide},
        BindCase{"AirPodScifi", "apod____", "scifi___", apodInit, apodProcess, apodCollide},
        BindCase{"AirCrateScifi", "acrate__", "scifi___", acrateInit, objectNullHandler, acrateCollide},
        BindCase{"CrateScifi", "crate___", "scifi___", objectNullHandler, objectNullHandler, crateCollide},
        BindCase{"AirPodNotInPrehst", "apod____", "prehst__", nullptr, nullptr, nullptr},
        BindCase{"ZapperScifi", "zapper__", "scifi___", zapperInit, zapperProcess, zapperCollide},
        BindCase{"ZapFlashScifi", "zapflsh_", "scifi___", zapflshInit, zapflshProcess, objectNullHandler},
        BindCase{"ZapArcScifi", "zapelec_", "scifi___", zapelecInit, zapelecProcess, zapelecCollide},
        BindCase{"AirStealerScifi", "mylot___", "scifi___", mylotInit, mylotProcess, mylotCollide},
        BindCase{"AirStealerNotInPrehst", "mylot___", "prehst__", nullptr, nullptr, nullptr},
        BindCase{"RocketScifi", "rocket__", "scifi___", rocketInit, rocketProcess, rocketCollide},
        BindCase{"DustScifi", "dust____", "scifi___", dustInit, dustProcess, objectNullHandler},
        BindCase{"BeaconAScifi", "bldbota_", "scifi___", bldbotaInit, bldbotaProcess, nullptr},
        BindCase{"BeaconCScifi", "bldbotc_", "scifi___", bldbotcInit, bldbotcProcess, nullptr},
        BindCase{"BlastScifi", "xa______", "scifi___", xaInit, xaProcess, nullptr}),
    CaseName());

// The eel and the steam vent: the sci-fi and prehistoric levels share them.
INSTANTIATE_TEST_SUITE_P(
    EelRows, ScriptRegistry,
    ::testing::Values(
        BindCase{"EelScifi", "eel_____", "scifi___", eelInit, eelProcess, eelCollide},
        BindCase{"EelPrehst", "eel_____", "prehst__", eelInit, eelProcess, eelCollide},
        BindCase{"EelNotInHorror", "eel_____", "horror__", nullptr, nullptr, nullptr},
        BindCase{"SteamVentScifi", "stmvent_", "scifi___", stmventInit, stmventProcess, objectNullHandler},
        BindCase{"SteamVentPrehst", "stmvent_", "prehst__", stmventInit, stmventProcess, objectNullHandler},
        BindCase{"SteamVentNotInCircuit", "stmvent_", "circuit_", nullptr, nullptr, nullptr}),
    CaseName());

// The alien walker; its split-off head and body have no rows of their own.
INSTANTIATE_TEST_SUITE_P(
    AlienRows, ScriptRegistry,
    ::testing::Values(BindCase{"AlienScifi", "alien___", "scifi___", alienInit, alienProcess, alienCollide},
                      BindCase{"AlienNotInPrehst", "alien___", "prehst__", nullptr, nullptr, nullptr},
                      BindCase{"AlienHeadHasNoRow", "ahead___", "scifi___", nullptr, nullptr, nullptr},
                      BindCase{"AlienBodyHasNoRow", "aliens__", "scifi___", nullptr, nullptr, nullptr}),
    CaseName());

// The sci-fi robot and its shot, each with a row of its own, unlike the alien's head and body
// above. Three script names carry a Robot label in these tables: "rt______" here, "gnrobot_" in
// Rows and "robo____" in CircuitRows. The RobotNotInScifi cases there are about the other two
// names, so they do not contradict RobotScifi.
INSTANTIATE_TEST_SUITE_P(
    ScifiRobotRows, ScriptRegistry,
    ::testing::Values(BindCase{"RobotScifi", "rt______", "scifi___", rtInit, rtProcess, rtCollide},
                      BindCase{"RobotShotScifi", "rtblast_", "scifi___", rtblastInit, rtblastProcess, rtblastCollide},
                      BindCase{"RobotNotInPrehst", "rt______", "prehst__", nullptr, nullptr, nullptr}),
    CaseName());

// The cartoon's ride-on rocket; the sci-fi rocket is another type.
INSTANTIATE_TEST_SUITE_P(
    CartoonRocketRows, ScriptRegistry,
    ::testing::Values(BindCase{"RideRocketCartoon", "frocket_", "looney__", frocketInit, frocketProcess, frocketCollide},
                      BindCase{"RideRocketNotInScifi", "frocket_", "scifi___", nullptr, nullptr, nullptr}),
    CaseName());

} // namespace
