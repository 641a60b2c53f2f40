// Whole headless runs of the demo data under scripted keys, kept as state-hash traces: a change to
// anything these runs meet (the hero, the camera, the objects on the way) changes a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "game/core/fatal.h"
#include "game/core/levelload.h"
#include "game/events/signal.h"
#include "platform/headless/headless.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/soundoutput.h"
#include "support/demoboot.h"
#include "support/statetrace.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

namespace {

// The runs play sound into a headless output, as `vuz --headless` does: the sounds the objects start
// are part of the game (a voice's handle is kept in script words), so the traces are the built program's.
class DemoTrace : public DemoBoot {
  protected:
    HeadlessSoundOutput output;
    void SetUp() override {
        DemoBoot::SetUp();
        soundReset();
        dsoundForget();
        soundSetOutputMode(SoundOutputMode::Original);
        sound = &output;
    }
    void TearDown() override {
        bankReset();
        soundReset();
        dsoundForget();
        DemoBoot::TearDown();
    }
    void trace(const char* name, const std::string& script, int frames, uint32_t every) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        stateTraceStart(every);
        boot(frames, stateTraceObserve);
        expectGoldenTrace(name, stateTraceLines());
    }
};

struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void throwOnFatal(const char* message, int) {
    throw Fatal(message != nullptr ? message : "");
}

// The whole level: down the corridor onto the end television's plate, the exit walk and the tally;
// then ENTER asks for the hub. Where the data has no hub, its load ends with the fatal message naming
// the missing file (never a crash).
TEST_F(DemoTrace, FromTheStartThroughTheTallyToTheHub) {
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoExitScript(), input, error)) << error;
    stateTraceStart(10);
    fatalSetTrap(throwOnFatal);
    std::string fatal;
    try {
        boot(int(kDemoExitEnterFrame) + 10, stateTraceObserve);
    } catch (const Fatal& f) {
        fatal = f.what();
    }
    fatalSetTrap(nullptr);
    sysSetBackend(nullptr);
    expectGoldenTrace("demo_exit", stateTraceLines());
    if (fatal.empty()) {
        EXPECT_EQ(gGameState->currentLevel, kHubLevel);
    } else {
        EXPECT_NE(fatal.find("map5."), std::string::npos) << fatal;
    }
}

// The meetings of the level being run, and for each the objects seen meeting it during the run.
std::span<const DemoMeeting> gMeetings;
std::vector<std::set<const Object*>> gSeen;
void observeMeetings(GameState* gs) {
    stateTraceObserve(gs);
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        for (size_t m = 0; m < gMeetings.size(); ++m)
            if (demoMeetingSeen(gMeetings[m], o)) gSeen[m].insert(o);
}

// Each themed level under its walk, from the level's start: the walk meets what the level shows.
class DemoThemeWalk : public DemoTrace, public ::testing::WithParamInterface<size_t> {};

TEST_P(DemoThemeWalk, FromTheLevelsStartMeetingItsObjects) {
    const DemoThemeLevel& theme = demoThemeLevels()[GetParam()];
    bootLevel = theme.level;
    std::string error;
    ASSERT_TRUE(headlessParseScript(theme.walk(), input, error)) << error;
    gMeetings = theme.meetings;
    gSeen.assign(gMeetings.size(), {});
    stateTraceStart(10);
    boot(int(theme.walkFrames), observeMeetings);
    for (size_t m = 0; m < gMeetings.size(); ++m)
        EXPECT_GE(gSeen[m].size(), gMeetings[m].objects) << theme.level << ": " << gMeetings[m].what;
    // A walk that wins its level ends in the level its win leads to (the title and the ending are
    // outside the level table).
    if (theme.endsIn != nullptr) {
        EXPECT_EQ(gGameState->currentLevel, uint8_t(levelFindByName(demoThemeLastLevel(theme).c_str())));
    }
    expectGoldenTrace((std::string("demo_") + theme.level).c_str(), stateTraceLines());
}

INSTANTIATE_TEST_SUITE_P(Themes, DemoThemeWalk, ::testing::Range<size_t>(0, demoThemeLevels().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(demoThemeLevels()[info.param].level);
                         });

TEST_F(DemoTrace, TheWalkOntoTheStep) {
    trace("demo_walk", demoWalkScript(), int(kDemoWalkFirstFrame + kDemoWalkFrames) + 40, 5);
}

} // namespace

namespace {

std::vector<int> gLevels; // each level the loop plays, in order (-1: outside the level table)
std::vector<std::string> gShownTexts; // each text the print command showed, once
void observeLoop(GameState* gs) {
    stateTraceObserve(gs);
    const int level = gs->currentLevel == 0xFF ? -1 : gs->currentLevel;
    if (gLevels.empty() || gLevels.back() != level) gLevels.push_back(level);
    for (const SignalText& t : signalTexts) {
        if (t.text == 0) continue;
        const std::string text = ptr32<const char>(t.text);
        if (std::find(gShownTexts.begin(), gShownTexts.end(), text) == gShownTexts.end())
            gShownTexts.push_back(text);
    }
}

// Booted at the title, vuz plays the boot movie first: so does this run, as the built program's.
class DemoLoop : public DemoTrace {
  protected:
    DemoLoop() { withMovie = true; }
};

// The demo's own loop, booted at the title as `make run` is, under the input script the demo data
// carries (loop.input): a new game, the hub, the television into the corridor (level 1) and back to
// the hub through the pause menu.
TEST_F(DemoLoop, FromTheTitleThroughTheHubIntoTheCorridorAndBack) {
    bootLevel.clear();
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoLoopScript(), input, error)) << error;
    gLevels.clear();
    gShownTexts.clear();
    stateTraceStart(10);
    boot(int(kDemoLoopFrames), observeLoop);
    EXPECT_EQ(gLevels, (std::vector<int>{-1, 30, 1, 30}));
    // A printed text shows each character it holds, '_' too: the demo's lines are written with spaces.
    EXPECT_NE(std::find(gShownTexts.begin(), gShownTexts.end(), std::string(kDemoTitleText)), gShownTexts.end());
    for (const std::string& text : gShownTexts)
        EXPECT_EQ(text.find('_'), std::string::npos) << text;
    expectGoldenTrace("demo_loop", stateTraceLines());
}

} // namespace
