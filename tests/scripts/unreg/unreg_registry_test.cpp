// The types that only the second registry binds: each name binds to its operations in any theme, past
// the rows of the main registry.
#include <gtest/gtest.h>

#include "game/scripts/registry.h"
#include "game/scripts/unreg/carriers.h"
#include "game/scripts/unreg/flaps.h"
#include "game/scripts/unreg/hunters.h"
#include "game/scripts/unreg/pages.h"
#include "game/scripts/unreg/partners.h"
#include "game/scripts/unreg/paths.h"
#include "game/scripts/unreg/wheels.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct UnregCase {
    const char* name;
    const char* script;
    ObjectOp init, process, collide;
};

class UnregisteredRegistry : public ScriptTest, public ::testing::WithParamInterface<UnregCase> {};

TEST_P(UnregisteredRegistry, BindsTheNameThroughTheSecondRegistryInAnyTheme) {
    const UnregCase& c = GetParam();
    for (const char* theme : {"kungfu__", "horror__"}) {
        SCOPED_TRACE(theme);
        ScriptLevelWriter lv(theme);
        ScriptTypeSpec spec;
        spec.name = "thing";
        spec.script = c.script;
        const uint32_t d = lv.type(spec);
        const std::vector<uint8_t> dfx = lv.file();
        ASSERT_TRUE(loadFile(dfx));
        const int16_t row = def(d)->scriptRow();
        int16_t mainRows = 0;
        while (ObjectScriptTable[mainRows].name != nullptr)
            ++mainRows;
        ASSERT_GE(row, mainRows) << "bound by the main registry";
        const ObjectScript* r = objectScriptRow(row);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->init, c.init);
        EXPECT_EQ(r->process, c.process);
        EXPECT_EQ(r->collide, c.collide);
    }
}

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
        UnregCase{"RunnerSpawner", "runspawn", runnerSpawnerInit, runnerSpawnerProcess, nullptr}),
    CaseName());

// A second-table name that a registry row also had would bind the registry's type in that row's theme,
// and the level's own object there would never be reached: the chosen names stay clear of every row.
TEST(UnregisteredRegistryNames, NoNameOfTheSecondTableIsARegistryRowName) {
    const ObjectScript* main = gameScriptTable();
    const ObjectScript* second = gameUnregisteredScriptTable();
    int checked = 0;
    for (const ObjectScript* u = second; u->name != nullptr; ++u) {
        if (u->theme != nullptr)
            continue;
        ++checked;
        for (const ObjectScript* r = main; r->name != nullptr; ++r)
            EXPECT_NE(std::string(u->name), std::string(r->name)) << "theme " << (r->theme ? r->theme : "(any)");
    }
    EXPECT_GE(checked, 23);
}

} // namespace
