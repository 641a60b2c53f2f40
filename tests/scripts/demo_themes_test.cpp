// The demo's themed levels: the hub has a television into each, naming the level, and each level is
// one the game's level table knows.
#include "tools/lib/demo_themes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "game/core/levelload.h"
#include "scripts/script_fixture.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

class DemoThemes : public ScriptTest {};

TEST_F(DemoThemes, TheHubHasATelevisionIntoEachThemedLevel) {
    ASSERT_TRUE(loadFile(demoHubFiles().image));
    const std::span<const DemoThemeLevel> themes = demoThemeLevels();
    ASSERT_FALSE(themes.empty());
    // The corridor's television (the hub's first) has its own place too.
    std::set<std::pair<int16_t, int16_t>> places = {{kDemoHubTvAt[0], kDemoHubTvAt[1]}};
    std::map<std::string, std::vector<Object*>> byType; // each type's televisions, made once
    for (size_t row = 0; row < themes.size(); ++row) {
        int16_t at[3];
        demoThemeTvAt(row, at);
        const std::string type = demoThemeTvType(row);
        if (byType.count(type) == 0) byType[type] = spawnAllNamed(type.c_str());
        std::vector<Object*> tvs;
        for (Object* tv : byType[type])
            if (tv->pos.x == at[0] && tv->pos.y == at[1]) tvs.push_back(tv);
        ASSERT_EQ(tvs.size(), 1u) << themes[row].level;
        const char* name = ptr32<char>(tvs[0]->params + 4, 8);
        EXPECT_EQ(std::string(name) + std::to_string(rdI16(ptr32<uint8_t>(tvs[0]->params + 2, 2))),
                  std::string(themes[row].level));
        // Each stands in its own place, off the line the hero walks from the start to the first.
        EXPECT_TRUE(places.insert({tvs[0]->pos.x, tvs[0]->pos.y}).second) << themes[row].level;
        EXPECT_GE(std::abs(tvs[0]->pos.x), 300) << themes[row].level;
    }
}

// The hub's walk runs from its start to kDemoHubWalkEnd, short of the floor's far end: every television
// and every gate stands along it, and every boss television behind a gate.
TEST_F(DemoThemes, EveryTelevisionAndGateStandsAlongTheHubsWalk) {
    const std::span<const DemoThemeLevel> themes = demoThemeLevels();
    int16_t lastOrdinary = kDemoHubTvAt[1], firstBoss = kDemoHubWalkEnd;
    for (size_t row = 0; row < themes.size(); ++row) {
        int16_t at[3];
        demoThemeTvAt(row, at);
        EXPECT_GE(at[1], kDemoHubTvAt[1]) << themes[row].level;
        EXPECT_LE(at[1], kDemoHubWalkEnd) << themes[row].level << " stands beyond the walk's end";
        if (demoThemeIsBoss(row)) {
            firstBoss = std::min(firstBoss, at[1]);
        } else {
            lastOrdinary = std::max(lastOrdinary, at[1]);
        }
    }
    const std::span<const DemoHubGate> gates = demoHubGates();
    ASSERT_FALSE(gates.empty());
    for (const DemoHubGate& g : gates) {
        EXPECT_GT(g.y, lastOrdinary) << "gate " << g.logic << " stands across the ordinary televisions";
        EXPECT_LE(g.y, kDemoHubWalkEnd) << "gate " << g.logic;
    }
    EXPECT_LT(gates.front().y, firstBoss) << "a boss television stands in front of the first gate";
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

namespace {

int32_t firstScriptWord(Object* obj) {
    return int32_t(obj->script[0]);
}

// A meeting sees an object of its type in its state: script word 9, or what its reader reads where it
// names one (a type keeping its state in a record of its own).
TEST_F(DemoThemes, AMeetingReadsScriptWord9OrItsReader) {
    const uint32_t lamp = level().place(type("lamp____", ""), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(lamp);
    ASSERT_NE(obj, nullptr);
    obj->state() = 2;
    obj->script[0] = 7;
    struct Case {
        DemoMeeting meeting;
        bool seen;
    };
    const Case cases[] = {
        {{"lamp____", 2, 1, "word 9"}, true},
        {{"lamp____", 3, 1, "another state"}, false},
        {{"lamp____", 7, 1, "word 0 without a reader"}, false},
        {{"zombie__", 2, 1, "another type"}, false},
        {{"lamp____", 7, 1, "the reader's word", firstScriptWord}, true},
        {{"lamp____", 2, 1, "word 9 past the reader", firstScriptWord}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(demoMeetingSeen(c.meeting, obj), c.seen) << c.meeting.what;
}

} // namespace
