// The demo's circuit level: each of its types binds to its script in the level's theme, and the jack
// extends the bridge segments of its group.
#include "tools/lib/demo_circuit.h"

#include <gtest/gtest.h>

#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoCircuit : public ScriptTest {};

TEST_F(DemoCircuit, HoldsAChargerABridgeWithItsJackAndALaunchPadBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoCircuitFiles().image));
    Object* charger = spawnNamed("charger_");
    Object* jack = spawnNamed("ebrijac_");
    Object* segA = spawnNamed("ebridge_", 0);
    Object* segB = spawnNamed("ebridge_", 1);
    Object* pad = spawnNamed("launch__");
    ASSERT_NE(charger, nullptr);
    ASSERT_NE(jack, nullptr);
    ASSERT_NE(segA, nullptr);
    ASSERT_NE(segB, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(charger->process, chargerProcess);
    EXPECT_EQ(jack->collide, ebrijacCollide);
    EXPECT_EQ(segA->process, ebridgeProcess);
    EXPECT_EQ(pad->collide, launchCollide);
    EXPECT_EQ(scriptData<ChargerData>(charger).charge, kDemoCharge);
    EXPECT_EQ(scriptData<EbridgeData>(segA).duration, kDemoBridgeDuration);
    // Both segments start retracted and hidden; the jack is in their group.
    EXPECT_EQ(segA->state(), BRIDGE_RETRACTED);
    EXPECT_TRUE(segB->flags & OBJ_HIDDEN);
    EXPECT_EQ(jack->placement->group(), segA->placement->group());
}

} // namespace
