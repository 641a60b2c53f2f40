// Whole headless runs of the demo data under scripted keys, kept as state-hash traces: a change to
// anything these runs meet (the hero, the camera, the objects on the way) changes a line.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "support/statetrace.h"
#include "tools/lib/demodata.h"

namespace {

class DemoTrace : public DemoBoot {
  protected:
    void trace(const char* name, const std::string& script, int frames, uint32_t every) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        stateTraceStart(every);
        boot(frames, stateTraceObserve);
        expectGoldenTrace(name, stateTraceLines());
    }
};

TEST_F(DemoTrace, TheWalkOntoTheStep) {
    trace("demo_walk", demoWalkScript(), int(kDemoWalkFirstFrame + kDemoWalkFrames) + 40, 5);
}

} // namespace

namespace {

std::vector<int> gLevels; // each level the loop plays, in order (-1: outside the level table)
void observeLoop(GameState* gs) {
    stateTraceObserve(gs);
    const int level = gs->currentLevel == 0xFF ? -1 : gs->currentLevel;
    if (gLevels.empty() || gLevels.back() != level) gLevels.push_back(level);
}

class DemoLoop : public DemoBoot {};

// The demo's own loop, booted at the title as `make run` is, under the input script the demo data
// carries (loop.input): a new game, the hub, the television into the corridor (level 1) and back to
// the hub through the pause menu.
TEST_F(DemoLoop, FromTheTitleThroughTheHubIntoTheCorridorAndBack) {
    bootLevel.clear();
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoLoopScript(), input, error)) << error;
    gLevels.clear();
    stateTraceStart(10);
    boot(int(kDemoLoopFrames), observeLoop);
    EXPECT_EQ(gLevels, (std::vector<int>{-1, 30, 1, 30}));
    expectGoldenTrace("demo_loop", stateTraceLines());
}

} // namespace
