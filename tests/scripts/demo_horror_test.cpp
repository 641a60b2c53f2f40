// The demo's haunted-house level: each of its types binds to its script in the level's theme.
#include "tools/lib/demo_horror.h"

#include <gtest/gtest.h>

#include "game/scripts/horror/chand.h"
#include "game/scripts/horror/fltlamp.h"
#include "game/scripts/horror/skel.h"
#include "game/scripts/horror/zombie.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoHorror : public ScriptTest {};

TEST_F(DemoHorror, HoldsAZombieAChandelierALampChainAndASkeletonBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoHorrorFiles().image));
    Object* zombie = spawnNamed("zombie__");
    Object* chand = spawnNamed("chand___");
    Object* lampA = spawnNamed("fltlamp_", 0);
    Object* lampB = spawnNamed("fltlamp_", 1);
    Object* skel = spawnNamed("skel____");
    ASSERT_NE(zombie, nullptr);
    ASSERT_NE(chand, nullptr);
    ASSERT_NE(lampA, nullptr);
    ASSERT_NE(lampB, nullptr);
    ASSERT_NE(skel, nullptr);
    EXPECT_EQ(zombie->process, zombieProcess);
    EXPECT_EQ(chand->process, chandProcess);
    EXPECT_EQ(lampA->process, fltlampProcess);
    EXPECT_EQ(skel->process, skelProcess);
    // The chain: both lamps start off and hidden; the start signal's switch shows the first.
    EXPECT_EQ(lampA->state(), LAMP_OFF);
    EXPECT_NE(lampB->flags & OBJ_HIDDEN, 0u);
}

} // namespace
