// The demo's ride level: its bumper car, teleporter and springboard bind to their scripts through the
// second registry in the level's theme, and the teleporter's group leads further along the walk.
#include "tools/lib/demo_unreg.h"

#include <gtest/gtest.h>

#include "game/scripts/unreg/camzones.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoUnreg : public ScriptTest {};

TEST_F(DemoUnreg, HoldsABumperCarATeleporterAndASpringboardBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoUnregFiles().image));
    Object* car = spawnNamed("bumpcar_");
    Object* tele = spawnNamed("teleprtr");
    Object* board = spawnNamed("springbd");
    ASSERT_NE(car, nullptr);
    ASSERT_NE(tele, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(car->process, bumperCarProcess);
    EXPECT_EQ(tele->process, teleporterProcess);
    EXPECT_EQ(board->process, springboardProcess);
    EXPECT_EQ(car->state(), BUMPER_PARKED);
    // The teleporter's first member is its goal, further along the walk than the teleporter.
    const Placement* goal = groupEntry(tele->placement, 1);
    ASSERT_NE(goal, nullptr);
    EXPECT_GT(goal->y(), tele->pos.y);
}

} // namespace
