#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/core/levelload.h"
#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/shell/hub.h"
#include "platform/headless/headless.h"
#include "scripts/script_fixture.h"
#include "support/fakesys.h"
#include "tools/lib/demo_themes.h"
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

// Every television of the hub open (the boss levels' by their logic variables), one at a time: each one
// leading to a level of the table spawns its button, an open boss television its gold remote icon, and an
// ordinary level's its red icons and its label; the hub defines every type they spawn, so none is missing.
TEST_F(DemoHubLevels, OpenTelevisionsFindEveryTypeTheySpawn) {
    std::string reason;
    ASSERT_TRUE(loadFile(demoHubFiles().image, &reason)) << reason;
    for (int32_t level = kFirstBossLevel; level < kLevelCount; ++level)
        logicVariables[level - kTvBossLogicBase] = 2;
    struct Tv {
        std::string level;
        size_t n; // a walk-in television: its number among them; a boss level's: its row
    };
    std::vector<Tv> tvs = {{kDemoCorridorLevel, 0}}; // the first television, into the corridor
    size_t walkIn = 1;
    for (size_t row = 0; row < demoThemeLevels().size(); ++row) {
        const DemoThemeLevel& t = demoThemeLevels()[row];
        tvs.push_back({std::string(t.tvPrefix) + std::to_string(t.tvNumber), demoThemeIsBoss(row) ? row : walkIn++});
    }
    size_t bosses = 0, opened = 0;
    for (size_t i = 0; i < tvs.size(); ++i) {
        const int32_t level = levelFindByName(tvs[i].level.c_str());
        const bool boss = level >= kFirstBossLevel && level < kLevelCount;
        Object* tv = boss ? spawnNamed(demoThemeTvType(tvs[i].n).c_str()) : spawnNamed("bobbox__", int(tvs[i].n));
        ASSERT_NE(tv, nullptr) << tvs[i].level;
        frames(2);
        std::map<std::string, size_t> made;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectParent(o) == tv) made[std::string(ptr32<const char>(o->def->objectName(), 8), 8)] += 1;
        SCOPED_TRACE(tvs[i].level);
        if (level < 0 || level >= kLevelCount) {
            EXPECT_TRUE(made.empty()) << "a television of no level leads nowhere";
        } else {
            ++opened;
            EXPECT_EQ(made["etvbutn_"], 1u) << "an open television without its button";
            if (boss) {
                ++bosses;
                EXPECT_EQ(made["remglow_"], 1u) << "an open boss television without its gold remote";
            } else if (level < kFirstBonusLevel) {
                EXPECT_GE(made["remrlow_"], 1u) << "an ordinary level's television without its red remotes";
                EXPECT_EQ(made["lvllabl_"], 1u) << "a television without its label";
            }
        }
        objectKill(tv);
        frames(1);
    }
    EXPECT_GT(bosses, 0u) << "the hub has no boss television to open";
    EXPECT_GT(opened, bosses);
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
