// Whole headless runs of the demo data under scripted keys, kept as state-hash traces: a change to
// anything these runs meet (the hero, the camera, the objects on the way) changes a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "game/core/fatal.h"
#include "game/core/frame.h"
#include "game/core/levelload.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "platform/headless/headless.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/soundoutput.h"
#include "support/demoboot.h"
#include "support/statetrace.h"
#include "support/textmeasure.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

namespace {

// The text the walk's frames draw, measured through the real text pass, and what is wrong with it: the
// faults of each frame (a line not whole on the screen, lines over each other), the first few in full.
uint32_t gTextFrame = 0; // the frames drawn so far
int gTextFaults = 0;
std::vector<std::string> gTextFaultLines;

// The types that draw a page over the screen every frame they run, each told in a frame by a line it
// prints then: the bonus timer by its clock (big, from (40, 230) in 240-line units), the remote tally by
// its heading, the hint menu page by its prompt.
enum Page : int { PAGE_TIMER, PAGE_TALLY, PAGE_HINTS, PAGES };
constexpr const char* kPageTypes[PAGES] = {"btimer__", "rtally__", "hintpage"};
constexpr int32_t kClockX = 40, kClockY = 230 * 384 / 240;
std::set<int> gPagesDrawn, gPagesMade;
int gPagesTogether = 0; // frames that draw more than one page
std::string gFirstPagesTogether;

void notePages(const MeasuredText& text) {
    bool drawn[PAGES] = {};
    for (const BigLine& l : text.big) {
        drawn[PAGE_TIMER] = drawn[PAGE_TIMER] || (l.x == kClockX && l.y == kClockY);
        drawn[PAGE_TALLY] = drawn[PAGE_TALLY] || l.text == "BONUS SILVER REMOTES";
    }
    for (const SmallLine& l : smallLines(text.small))
        drawn[PAGE_HINTS] = drawn[PAGE_HINTS] || l.text == "PRESS X TO CHOOSE A HINT";
    std::string pages;
    for (int p = 0; p < PAGES; ++p)
        if (drawn[p]) {
            gPagesDrawn.insert(p);
            pages += std::string(" ") + kPageTypes[p];
        }
    if (std::count(std::begin(drawn), std::end(drawn), true) > 1 && gPagesTogether++ == 0)
        gFirstPagesTogether = "frame " + std::to_string(gTextFrame) + ":" + pages;
}

void measuredTextStep(GameState* gs) {
    const MeasuredText text = measureBigText(gs);
    for (const std::string& f : textFitFaults(text))
        if (++gTextFaults <= 8) gTextFaultLines.push_back("frame " + std::to_string(gTextFrame) + ": " + f);
    notePages(text);
    ++gTextFrame;
}

// The runs play sound as `vuz --headless` does, so the traces are the built program's. Each frame's
// text is measured as it is drawn: every line of it, big or small, must lie whole on the screen and
// clear of every other.
class DemoTrace : public DemoSoundBoot {
  protected:
    void SetUp() override {
        DemoSoundBoot::SetUp();
        FrameSteps steps = frameDefaultSteps();
        steps.bigText = measuredTextStep;
        frameSetSteps(steps);
        gTextFrame = 0;
        gTextFaults = 0;
        gTextFaultLines.clear();
        gPagesDrawn.clear();
        gPagesMade.clear();
        gPagesTogether = 0;
        gFirstPagesTogether.clear();
    }
    void TearDown() override {
        frameSetSteps(frameDefaultSteps());
        DemoSoundBoot::TearDown();
    }
    static void expectTextFits() {
        std::string lines;
        for (const std::string& l : gTextFaultLines)
            lines += "\n  " + l;
        EXPECT_EQ(gTextFaults, 0) << "text cut by the screen's edges or drawn over other text:" << lines;
    }
    // Pages are drawn one at a time, and each page the walk makes is drawn.
    static void expectPagesOneAtATime() {
        EXPECT_EQ(gPagesTogether, 0) << "frames that draw two pages over each other, the first: "
                                     << gFirstPagesTogether;
        for (int p : gPagesMade)
            EXPECT_TRUE(gPagesDrawn.count(p)) << kPageTypes[p] << " is made but its page never drawn";
    }
    void trace(const char* name, const std::string& script, int frames, uint32_t every) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        stateTraceStart(every);
        boot(frames, stateTraceObserve);
        expectGoldenTrace(name, stateTraceLines());
        expectTextFits();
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
    expectTextFits();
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
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        for (size_t m = 0; m < gMeetings.size(); ++m)
            if (demoMeetingSeen(gMeetings[m], o)) gSeen[m].insert(o);
        for (int p = 0; p < PAGES; ++p)
            if (objectIsNamed(o, kPageTypes[p])) gPagesMade.insert(p);
    }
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
    expectTextFits();
    expectPagesOneAtATime();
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
    expectTextFits();
}

// The whole game's script (game.input) is too long a run for this binary: its golden trace
// (demo_game.trace) is written from the optimised vuz (scripts/check-traces.sh --update), which plays it
// in the smoke runs (tests/smoke/demo_runs.sh game), the levels it goes through checked against its
// composer's plan.

// The corridor television's red remote icons in the hub (they stand above it): how many show taken
// (model 0; one not taken shows model 1) on the last frame seen.
int gTakenIcons = -1;
void observeIcons(GameState* gs) {
    if (gs->currentLevel != kHubLevel) return;
    gTakenIcons = 0;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        if (o->def == nullptr || std::memcmp(ptr32<char>(o->def->objectName(), 8), "remrlow_", 8) != 0) continue;
        if (std::abs(o->pos.y - kDemoHubTvAt[1]) > 400 || std::abs(o->pos.x - kDemoHubTvAt[0]) >= kDemoHubTvSideX)
            continue; // another television's (the first themed one stands across the walk)
        if (o->model == 0) ++gTakenIcons;
    }
}

// A game saved in one run comes back in the next: save.input wins the corridor's red remote and saves
// it from the hub's save screen into the data directory; in a new run load.input loads it from the
// title, and the hub shows the corridor's remote taken.
TEST_F(DemoLoop, AGameSavedInOneRunIsLoadedInTheNext) {
    bootLevel.clear();
    uint32_t frames = 0;
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoSaveScript(&frames), input, error)) << error;
    gTakenIcons = -1;
    boot(int(frames), observeIcons);
    EXPECT_EQ(gTakenIcons, 1) << "the corridor's remote is won before the save";
    std::vector<std::filesystem::path> saves;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
        if (e.path().extension() == ".VUZ") saves.push_back(e.path());
    ASSERT_EQ(saves.size(), 1u) << "one save in the data directory";
    EXPECT_EQ(saves[0].filename().string().substr(0, 4), "VUZ2");
    std::ifstream in(saves[0], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 168u);
    const int corridor = levelFindByName(kDemoCorridorLevel);
    EXPECT_TRUE(bytes[20 + corridor] & (1u << kDemoExitRemote)) << "the corridor's red remote is saved";

    input.clear();
    ASSERT_TRUE(headlessParseScript(demoLoadScript(&frames), input, error)) << error;
    gTakenIcons = -1;
    boot(int(frames), observeIcons);
    EXPECT_EQ(gGameState->currentLevel, kHubLevel);
    EXPECT_TRUE(gGameState->redRemoteBits[corridor] & (1u << kDemoExitRemote));
    EXPECT_EQ(gTakenIcons, 1) << "the hub of the loaded game shows the corridor's remote taken";
}

} // namespace

