#include "scripts/script_fixture.h"
#include "tools/lib/demodata.h"

namespace {
using namespace scriptfix;
class DemoHubLevels : public ScriptTest {};
TEST_F(DemoHubLevels, TitlePassesTheLoadCheck) {
    std::string reason;
    EXPECT_TRUE(loadFile(demoTitleFiles().image, &reason)) << reason;
}
TEST_F(DemoHubLevels, HubPassesTheLoadCheck) {
    std::string reason;
    EXPECT_TRUE(loadFile(demoHubFiles().image, &reason)) << reason;
}
} // namespace
