// The demo's themed levels: the hub has a television into each, naming the level, and each level is
// one the game's level table knows.
#include "tools/lib/demo_themes.h"

#include <gtest/gtest.h>

#include <set>

#include "game/core/levelload.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoThemes : public ScriptTest {};

TEST_F(DemoThemes, TheHubHasATelevisionIntoEachThemedLevel) {
    ASSERT_TRUE(loadFile(demoHubFiles().image));
    const std::span<const DemoThemeLevel> themes = demoThemeLevels();
    ASSERT_FALSE(themes.empty());
    std::set<std::pair<int16_t, int16_t>> places;
    for (size_t row = 0; row < themes.size(); ++row) {
        std::vector<Object*> tvs = spawnAllNamed(demoThemeTvType(row).c_str());
        ASSERT_EQ(tvs.size(), 1u) << themes[row].level;
        const char* name = ptr32<char>(tvs[0]->params + 4, 8);
        EXPECT_EQ(std::string(name) + std::to_string(rdI16(ptr32<uint8_t>(tvs[0]->params + 2, 2))),
                  std::string(themes[row].level));
        // Each stands in its own place, off the line the hero walks from the start to the first.
        EXPECT_TRUE(places.insert({tvs[0]->pos.x, tvs[0]->pos.y}).second) << themes[row].level;
        EXPECT_GE(std::abs(tvs[0]->pos.x), 300) << themes[row].level;
    }
}

TEST_F(DemoThemes, EachLevelIsInTheLevelTable) {
    for (const DemoThemeLevel& theme : demoThemeLevels()) {
        bool found = false;
        for (const LevelInfo& info : levelTable)
            found = found || std::string(info.fileName) == theme.level;
        EXPECT_TRUE(found) << theme.level;
    }
}

} // namespace
