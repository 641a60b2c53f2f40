// The demo's cartoon level: each of its types binds to its script in the level's theme, and the stack's
// lower block names the upper as the one that falls when it breaks.
#include "tools/lib/demo_cartoon.h"

#include <gtest/gtest.h>

#include "game/scripts/cartoon/genbrk.h"
#include "game/scripts/cartoon/teeter.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoCartoon : public ScriptTest {};

TEST_F(DemoCartoon, HoldsTheHunterASeeSawAndAStackOfBlocksBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoCartoonFiles().image));
    Object* hunter = spawnNamed("hunter__");
    Object* seesaw = spawnNamed("teeter__");
    Object* lower = spawnNamed("brkblok_", 0);
    Object* upper = spawnNamed("brkblok_", 1);
    ASSERT_NE(hunter, nullptr);
    ASSERT_NE(seesaw, nullptr);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(hunter->process, hunterProcess);
    EXPECT_EQ(seesaw->process, teeterProcess);
    EXPECT_EQ(lower->process, brkblokProcess);
    // The hunter walks his loop from the start.
    EXPECT_EQ(hunterView(hunter).state, HUNTER_WALK);
    // The lower block's chain names the upper block's placement.
    EXPECT_EQ(scriptData<BrkblokData>(lower).chain, addr32(upper->placement));
    EXPECT_EQ(upper->pos.z - lower->pos.z, 2 * kDemoBlockHalf);
}

} // namespace
