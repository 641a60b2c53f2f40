// The demo levels' further missions played from a new game, as the game script plays them: the hub
// walk into the level's television, a hint picked on the hint screen, the mission's walk and the tally
// back to the hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

namespace {

size_t themeRow(const char* level) {
    const auto rows = demoThemeLevels();
    for (size_t r = 0; r < rows.size(); ++r)
        if (std::strcmp(rows[r].level, level) == 0) return r;
    ADD_FAILURE() << level << " is no themed row";
    return 0;
}

struct DemoMissionCase {
    const char* name;
    const char* level;
    int32_t walk;   // the mission whose walk is played
    int32_t hint;   // the hint picked on the hint screen
    uint8_t bits;   // the red remotes of the level won by the end
};

// A themed level (looney30) and a gallery (prehst2), both of three red remotes. Only hint 3 opens
// mission 3's television; hint 2 opens mission 2's alone, whose plate the hero starts on.
const DemoMissionCase kDemoMissionCases[] = {
    {"Looney30ThirdHintWinsTheThirdRemote", "looney30", 3, 3, 0b100},
    {"Prehst2ThirdHintWinsTheThirdRemote", "prehst2", 3, 3, 0b100},
    {"Looney30FirstHintLeavesTheThirdShut", "looney30", 3, 1, 0},
    {"Prehst2SecondHintWinsOnlyTheSecond", "prehst2", 3, 2, 0b010},
};

class DemoMission : public DemoSoundBoot, public ::testing::WithParamInterface<DemoMissionCase> {};

TEST_P(DemoMission, TheHintPickedOpensItsTelevisionAlone) {
    const DemoMissionCase& c = GetParam();
    ASSERT_GE(demoMissions(c.level), 3) << c.level;
    uint32_t frames = 0;
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoMissionScript(themeRow(c.level), c.walk, c.hint, &frames), input, error))
        << error;
    bootLevel.clear();
    boot(int(frames), nullptr);
    const int32_t level = levelFindByName(c.level);
    EXPECT_EQ(gGameState->redRemoteBits[level], c.bits) << c.level;
    // A won remote ends the level through the tally, back to the hub; with none the hero is still there.
    EXPECT_EQ(gGameState->currentLevel, c.bits != 0 ? uint8_t(kHubLevel) : uint8_t(level));
}

INSTANTIATE_TEST_SUITE_P(Missions, DemoMission, ::testing::ValuesIn(kDemoMissionCases),
                         [](const ::testing::TestParamInfo<DemoMissionCase>& info) { return info.param.name; });

// The game script's levels win every further mission of the levels of three red remotes, each after
// the one before it, and with them the 33 red remotes that open the final level's television.
TEST(DemoGameMissions, ThePlayOrderWinsEveryMissionAndTheFinalLevelsCount) {
    std::set<std::pair<std::string, int32_t>> won;
    std::map<std::string, int32_t> lastMission;
    for (const DemoGameLevel& g : demoGamePlayOrder()) {
        const int32_t level = levelFindByName(g.level.c_str());
        const bool ordinary = level >= 0 && (level <= 13 || (level >= 23 && level <= 25));
        if (!ordinary || levelRedRemoteCount(level) == 0 || g.then != kDemoHubLevel) continue;
        EXPECT_GT(g.mission, lastMission[g.level]) << g.level << ": missions in order, each once";
        lastMission[g.level] = g.mission;
        won.insert({g.level, g.mission});
    }
    for (const char* level : {"looney30", "horror2", "prehst2", "circuit9", "train30", "scifi14", "kungfu1"}) {
        ASSERT_EQ(demoMissions(level), 3) << level;
        EXPECT_TRUE(won.count({level, 3})) << level << ": its third mission is played";
    }
    EXPECT_GE(won.size(), 33u);
}

// The further missions' televisions stand out of the camera's way: each level with them opens on its
// hero. The picture is sampled on the first frames of the level once its fade-in has brightened it (the
// camera behind the hero standing at the start), and must show the hero's green.
constexpr int kHeroPixels = 200;
constexpr uint32_t kSampleFrames[] = {60, 90, 120};
int gSampled = 0, gWithHero = 0;

void observeHero(GameState* gs) {
    const uint32_t frame = gs->frameCount - 1; // the frame just presented
    if (std::find(std::begin(kSampleFrames), std::end(kSampleFrames), frame) == std::end(kSampleFrames))
        return;
    ++gSampled;
    if (demoGreenPixels() >= kHeroPixels) ++gWithHero;
}

std::vector<size_t> rowsWithMissions() {
    std::vector<size_t> rows;
    for (size_t r = 0; r < demoThemeLevels().size(); ++r)
        if (!demoThemeIsBoss(r) && demoMissions(demoThemeLevels()[r].level) >= 2) rows.push_back(r);
    return rows;
}

class DemoMissionTvs : public DemoSoundBoot, public ::testing::WithParamInterface<size_t> {};

TEST_P(DemoMissionTvs, TheLevelOpensOnItsHero) {
    bootLevel = demoThemeLevels()[GetParam()].level;
    gSampled = gWithHero = 0;
    boot(int(kSampleFrames[std::size(kSampleFrames) - 1]) + 10, observeHero);
    EXPECT_EQ(gSampled, int(std::size(kSampleFrames)));
    EXPECT_EQ(gWithHero, gSampled) << bootLevel;
}

INSTANTIATE_TEST_SUITE_P(Levels, DemoMissionTvs, ::testing::ValuesIn(rowsWithMissions()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(demoThemeLevels()[info.param].level);
                         });

} // namespace
