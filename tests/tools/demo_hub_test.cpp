#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/headless/headless.h"
#include "scripts/script_fixture.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

namespace {
using namespace scriptfix;
// The title and the hub pass the level load's check as the game runs it.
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

namespace {

TEST(DemoLoopScript, IsWrittenIntoTheDemoDataAndParses) {
    TempDir dir("vuz_demo_loop");
    std::string error;
    ASSERT_TRUE(writeDemoData(dir.str(), &error)) << error;
    std::ifstream in(dir.path() / "loop.input");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, demoLoopScript());
    std::vector<HeadlessEvent> events;
    ASSERT_TRUE(headlessParseScript(text, events, error)) << error;
    EXPECT_EQ(events.size(), std::size(kDemoLoopSteps));
    for (const char* level : {"level/map7.dfx", "level/map5.dfx", "level/horror4.dfx", "audio/horror4.tad",
                              "audio/map5.tad", "music/track12.wav"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / level)) << level;
}

} // namespace
