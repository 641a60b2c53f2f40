// The demo's platform level: its types bind to the second registry's behaviours in the level's theme,
// the first stone's touch sends its partner hopping, and the orbiting platform lies across the walk
// whatever its angle and knows the hero standing on it.
#include "tools/lib/demo_aztec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/scripts/common/helpers.h"
#include "game/scripts/unreg/partners.h"
#include "game/scripts/unreg/wheels.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoAztec : public ScriptTest {};

TEST_F(DemoAztec, HoldsTheOrbitingPlatformTheWheelAndTheLeapStonesBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoAztecFiles().image));
    EXPECT_EQ(std::string(ptr32<char>(rd32(at(0) + lvh::kTheme), 8), 8), "aztec___");
    heroAt(0, -16000, 0);
    Object* orbit = spawnNamed("orbitpl_");
    spawnNamed("whlhub__");
    std::vector<Object*> cars = spawnAllNamed("wheelcar");
    Object* stone = spawnNamed("leapstn_");
    ASSERT_NE(orbit, nullptr);
    ASSERT_EQ(cars.size(), 5u);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(orbit->process, orbitPlatformProcess);
    for (Object* car : cars)
        EXPECT_EQ(car->process, wheelCarProcess);
    EXPECT_EQ(stone->process, leapStoneProcess);
}

// The first stone, made as the level makes it, makes its partner; a touch on it sends the partner on its
// hop (its own record's state, which the meeting's reader sees), and the partner lands on its first
// waypoint.
TEST_F(DemoAztec, TheFirstStonesTouchSendsItsPartnerHopping) {
    ASSERT_TRUE(loadFile(demoAztecFiles().image));
    heroAt(0, -16000, 0);
    Object* first = spawnNamed("leapstn_", 0);
    ASSERT_NE(first, nullptr);
    Object* second = ptr32<Object>(ptr32<Placement>(rd32(ptr32<uint8_t>(first->params + 20, 4)))->liveObject());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pos.x, kDemoLeapStoneAt[1][0]);
    EXPECT_EQ(demoLeapStoneState(second), 0);
    hit(first, kContactStoodOn, 0);
    EXPECT_EQ(demoLeapStoneState(second), 1);
    EXPECT_EQ(demoLeapStoneState(first), 0);
    frames(kDemoLeapFrames);
    EXPECT_EQ(demoLeapStoneState(second), 0) << "landed";
    EXPECT_EQ(second->pos.x, kDemoLeapWaypoints[0][0]);
    EXPECT_EQ(second->pos.y, kDemoLeapWaypoints[0][1]);
}

// Wider than its circle, the platform lies across the walk (x = 0) all the way round; a hero standing on
// it is what the rider reader reports, for the frame he stood on it.
TEST_F(DemoAztec, TheOrbitingPlatformLiesAcrossTheWalkAndKnowsItsRider) {
    ASSERT_TRUE(loadFile(demoAztecFiles().image));
    heroAt(0, -16000, 0);
    Object* orbit = spawnNamed("orbitpl_");
    ASSERT_NE(orbit, nullptr);
    for (int turn = 0; turn < 4096 / kDemoOrbitSpeed; ++turn) {
        frames(1);
        ASSERT_LT(std::abs(orbit->pos.x), kDemoOrbitHalf) << "frame " << turn;
        ASSERT_EQ(orbit->pos.z, kDemoOrbitAt[2]);
    }
    EXPECT_EQ(demoOrbitRider(orbit), 0);
    hit(orbit, kContactStoodOn, 0, hero);
    EXPECT_EQ(demoOrbitRider(orbit), 1);
    frames(1);
    EXPECT_EQ(demoOrbitRider(orbit), 0);
}

} // namespace
