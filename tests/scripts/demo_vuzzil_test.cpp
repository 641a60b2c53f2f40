// The demo's city arena: the boss and its buildings bind to their scripts, and the boss knows its
// buildings from its block.
#include "tools/lib/demo_vuzzil.h"

#include <gtest/gtest.h>

#include <string>

#include "game/scripts/vuzzil/building.h"
#include "game/scripts/vuzzil/mecha.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoCityLevel : public ScriptTest {};

TEST_F(DemoCityLevel, HoldsTheBossAndItsBuildingsBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoCityFiles().image));
    EXPECT_EQ(std::string(ptr32<char>(rd32(at(0) + lvh::kTheme), 8), 8), "vuzzil__");
    Object* robot = spawnNamed("mecha___");
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->process, mechaProcess);
    ASSERT_EQ(mechaRecord().buildings.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Object* b = spawnNamed("bldg____", i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->process, bldgProcess);
        EXPECT_EQ(mechaRecord().buildings[size_t(i)], b->placement);
    }
}

} // namespace
