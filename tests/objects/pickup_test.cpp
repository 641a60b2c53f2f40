// Counted pickups: only the level's counted names count, each toward its own counter.
#include <gtest/gtest.h>

#include "game/objects/pickup.h"
#include "objects/object_fixture.h"

namespace {

using objfix::ObjectTest;

class PickupTest : public ObjectTest {
  protected:
    objfix::LevelImage img;
};

TEST_F(PickupTest, CountsOnlyTheLevelsCountedNamesEachOnItsOwnCounter) {
    img.spawnName(0, "coin____");
    img.spawnName(1, "gem_____");
    img.spawnName(2, "key_____");
    // Quota entries are four bytes apart, and 5 stays above the two pickups made below.
    for (int k = 0; k < 3; ++k)
        img.w.put32(img.root + lvh::kTierQuotas + 4 * uint32_t(k), 5);
    const uint32_t gem = img.objectDef(0, "gem_____");
    const uint32_t rock = img.objectDef(0, "rock____");
    img.load();
    // countedPickup receives just the object, so the game state must name the level first.
    gGameState->levelHeader = img.header();
    Object* g = spawn(img.at<ObjectDef>(gem));
    Object* r = spawn(img.at<ObjectDef>(rock));
    // The gem is name 1, so counter 1 rises, and the same object counts again on the second call.
    countedPickup(g);
    countedPickup(g);
    countedPickup(r); // not a counted name: nothing
    EXPECT_EQ(gGameState->tierCounters[0], 0u);
    EXPECT_EQ(gGameState->tierCounters[1], 2u);
    EXPECT_EQ(gGameState->tierCounters[2], 0u);
}

} // namespace
