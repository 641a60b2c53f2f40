// The types that only the second registry binds: each name binds to its operations in any theme, past
// the rows of the main registry.
#include <gtest/gtest.h>

#include "game/scripts/registry.h"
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
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// One expected binding: the script name a level type carries and the three operations its row must
// hold. A nullptr operation is an expectation too, since the test compares it like the others, so
// a row that gained a collide handler would fail until its case is updated.
struct UnregCase {
    const char* name;
    const char* script;
    ObjectOp init, process, collide;
};

// Each case is one script name; the themes are looped over inside the test body, so a name that
// fails in one theme fails its whole case.
class UnregisteredRegistry : public ScriptTest, public ::testing::WithParamInterface<UnregCase> {};

// Writes a level holding a single type with the case's script name, loads it, and reads back the
// row number the load gave that type. No object is placed or spawned here: the operations are
// compared as function pointers, not run by the test.
TEST_P(UnregisteredRegistry, BindsTheNameThroughTheSecondRegistryInAnyTheme) {
    const UnregCase& c = GetParam();
    // Two different themes stand for any theme: a row limited to one of them would not bind in the
    // other. The trace puts the theme into the failure message, and a failed ASSERT leaves the
    // test at once, so the second theme is then not tried.
    for (const char* theme : {"kungfu__", "horror__"}) {
        SCOPED_TRACE(theme);
        // A fresh writer per pass keeps each level to one type, and the offset returned by type()
        // is what finds that type's definition again after the load.
        ScriptLevelWriter lv(theme);
        ScriptTypeSpec spec;
        spec.name = "thing";
        spec.script = c.script;
        const uint32_t d = lv.type(spec);
        const std::vector<uint8_t> dfx = lv.file();
        // The definition is read only after a successful load; going on after a refused one would
        // say nothing about the binding.
        ASSERT_TRUE(loadFile(dfx));
        const int16_t row = def(d)->scriptRow();
        // The main table has no stored length here, so its rows are counted up to the one with a
        // null name. The counter is int16_t to match the type of the row number it is compared
        // with.
        int16_t mainRows = 0;
        while (ObjectScriptTable[mainRows].name != nullptr)
            ++mainRows;
        // Row numbers run on from one table to the next: with 3 main rows, 0 to 2 belong to the
        // main registry and 3 is the first that passes. A negative row fails here as well.
        ASSERT_GE(row, mainRows) << "bound by the main registry";
        // The row has to be looked up through objectScriptRow, because a number this high used as
        // an index into ObjectScriptTable would land on its null-name end row or beyond it.
        const ObjectScript* r = objectScriptRow(row);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->init, c.init);
        EXPECT_EQ(r->process, c.process);
        EXPECT_EQ(r->collide, c.collide);
    }
}

// A new type of the second registry needs its case here. Script names are eight characters, filled
// up with underscores when shorter. Some operations are shared on purpose: "wheelcar" expects the
// collide of "orbitpl_", and "tiltlevr" expects the init and collide of "atkswtch". The first
// string of a case labels it for the test name, which googletest requires to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Rows, UnregisteredRegistry,
    ::testing::Values(
        UnregCase{"OrbitPlatform", "orbitpl_", orbitPlatformInit, orbitPlatformProcess, orbitPlatformCollide},
        UnregCase{"WheelCar", "wheelcar", wheelCarInit, wheelCarProcess, orbitPlatformCollide},
        UnregCase{"BigWheelCar", "bigwheel", bigWheelCarInit, bigWheelCarProcess, nullptr},
        UnregCase{"LeapStone", "leapstn_", leapStoneInit, leapStoneProcess, leapStoneCollide},
        UnregCase{"RingWheel", "ringwhl_", ringWheelInit, ringWheelProcess, ringWheelCollide},
        UnregCase{"BalancePad", "balpad__", balancePadInit, balancePadProcess, balancePadCollide},
        UnregCase{"SwoopFlyer", "swpflyr_", swoopFlyerInit, swoopFlyerProcess, swoopFlyerCollide},
        UnregCase{"BoxHopper", "boxhopr_", boxHopperInit, boxHopperProcess, boxHopperCollide},
        UnregCase{"CrumbleCarrier", "crmbcar_", crumbleCarrierInit, crumbleCarrierProcess, crumbleCarrierCollide},
        UnregCase{"CrumbleSegment", "crmbseg_", crumbleSegmentInit, crumbleSegmentProcess, nullptr},
        UnregCase{"BallCarrier", "ballcar_", ballCarrierInit, ballCarrierProcess, ballCarrierCollide},
        UnregCase{"FlapGate", "flapgate", flapGateInit, flapGateProcess, nullptr},
        UnregCase{"FlapWheel", "flapwhl_", flapWheelInit, flapWheelProcess, flapWheelCollide},
        UnregCase{"SwitchPanel", "swpanel_", switchPanelInit, switchPanelProcess, switchPanelCollide},
        UnregCase{"BreakableProp", "brkprop_", nullptr, nullptr, breakablePropCollide},
        UnregCase{"YawSpinner", "yawspin_", nullptr, yawSpinnerProcess, nullptr},
        UnregCase{"PulseSpinner", "plsspin_", nullptr, pulseSpinnerProcess, nullptr},
        UnregCase{"RemoteTally", "rtally__", remoteTallyInit, remoteTally, nullptr},
        UnregCase{"HintMenuPage", "hintpage", nullptr, hintMenuPage, nullptr},
        UnregCase{"StopPlatform", "stopplat", stopPlatformInit, stopPlatformProcess, stopPlatformCollide},
        UnregCase{"PlatformStarter", "pltstart", nullptr, platformStarterProcess, nullptr},
        UnregCase{"PathRunner", "pathrun_", pathRunnerInit, pathRunnerProcess, nullptr},
        UnregCase{"RunnerSpawner", "runspawn", runnerSpawnerInit, runnerSpawnerProcess, nullptr},
        UnregCase{"Springboard", "springbd", nullptr, springboardProcess, springboardCollide},
        UnregCase{"Trampoline", "trampln_", trampolineInit, trampolineProcess, trampolineCollide},
        UnregCase{"CameraLift", "camlift_", cameraLiftInit, cameraLiftProcess, cameraLiftCollide},
        UnregCase{"TiltingFlap", "tiltflap", nullptr, tiltFlapProcess, nullptr},
        UnregCase{"SinkingPlatform", "sinkplat", nullptr, sinkPlatformProcess, sinkPlatformCollide},
        UnregCase{"RisingPlatform", "riseplat", risePlatformInit, risePlatformProcess, risePlatformCollide},
        UnregCase{"BumperCar", "bumpcar_", bumperCarInit, bumperCarProcess, bumperCarCollide},
        UnregCase{"BallLobber", "lobber__", lobberInit, lobberProcess, nullptr},
        UnregCase{"LobbedBall", "lobball_", lobBallInit, lobBallProcess, lobBallCollide},
        UnregCase{"Turret", "turret__", turretInit, turretProcess, nullptr},
        UnregCase{"TurretShot", "turshot_", nullptr, turretShotProcess, nullptr},
        UnregCase{"SplineFlyer", "splinfly", splineFlyerInit, splineFlyerProcess, splineFlyerCollide},
        UnregCase{"TrackLift", "trklift_", trackLiftInit, trackLiftProcess, trackLiftCollide},
        UnregCase{"TrackLight", "trklight", trackLightInit, trackLightProcess, nullptr},
        UnregCase{"AttackSwitch", "atkswtch", attackSwitchInit, nullptr, attackSwitchCollide},
        UnregCase{"TiltLever", "tiltlevr", attackSwitchInit, tiltLeverProcess, attackSwitchCollide},
        UnregCase{"SpinFader", "spinfade", spinFaderInit, spinFaderProcess, nullptr},
        UnregCase{"BreakableBox", "brkbox__", nullptr, breakableProcess, breakableCollide},
        UnregCase{"Spinner", "spinner_", nullptr, spinnerProcess, nullptr},
        UnregCase{"BreathingModel", "breathmd", breatheInit, breatheProcess, nullptr},
        UnregCase{"CameraZone", "camzone_", cameraZoneInit, cameraZoneProcess, cameraZoneCollide},
        UnregCase{"CameraZoneExit", "camzexit", nullptr, nullptr, cameraZoneExitCollide},
        UnregCase{"Teleporter", "teleprtr", teleporterInit, teleporterProcess, teleporterCollide},
        UnregCase{"FarPlaneMarker", "farplane", farPlaneInit, nullptr, nullptr},
        UnregCase{"Burrower", "burrower", burrowerInit, burrowerProcess, burrowerCollide},
        UnregCase{"EmptyTypeA", "emptya__", nullptr, stateClearA, nullptr},
        UnregCase{"EmptyTypeB", "emptyb__", nullptr, stateClearB, nullptr},
        UnregCase{"EmptyTypeC", "emptyc__", nullptr, stateClearC, nullptr},
        UnregCase{"Rebounder", "rebound_", reboundInit, reboundProcess, reboundCollide},
        UnregCase{"Wanderer", "wanderer", wandererInit, wandererProcess, nullptr},
        UnregCase{"Deflector", "deflectr", nullptr, deflectorProcess, deflectorCollide},
        UnregCase{"HeroHover", "herohovr", heroHoverInit, heroHoverProcess, nullptr},
        UnregCase{"HandBeam", "handbeam", handBeamInit, handBeamProcess, nullptr}),
    CaseName());

// A second-table name that a registry row also had would bind the registry's type in that row's theme,
// and the level's own object there would never be reached: the chosen names stay clear of every row.
TEST(UnregisteredRegistryNames, NoNameOfTheSecondTableIsARegistryRowName) {
    // Both tables are read directly, without loading a level, and each ends at a row whose name is
    // null.
    const ObjectScript* main = gameScriptTable();
    const ObjectScript* second = gameUnregisteredScriptTable();
    int checked = 0;
    for (const ObjectScript* u = second; u->name != nullptr; ++u) {
        // Rows tied to a theme are left out of both the comparison and the count; only those that
        // bind in any theme are checked.
        if (u->theme != nullptr)
            continue;
        ++checked;
        // Every main row is compared whatever its theme, as text rather than by pointer. EXPECT
        // lets the scan go on, so one run reports all clashes, each with the theme of the main row
        // it hit.
        for (const ObjectScript* r = main; r->name != nullptr; ++r)
            EXPECT_NE(std::string(u->name), std::string(r->name)) << "theme " << (r->theme ? r->theme : "(any)");
    }
    // Keeps the test from passing on an empty or shortened table, where the loops would compare
    // little or nothing. 56 is also the number of cases listed above; the bound is a minimum, so
    // added rows do not break it.
    EXPECT_GE(checked, 56);
}

} // namespace
