// The demo hero steered by keys through the real main loop: the demo data's walk script holds W, and the
// hero walks up the corridor and onto the step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demodata.h"
#include "tools/lib/worldwriter.h"

namespace {

struct Track {
    std::vector<SVector> positions; // the hero after each frame
};
Track gTrack;

void observe(GameState* gs) {
    if (gs->player != nullptr) gTrack.positions.push_back(gs->player->pos);
}

class DemoWalk : public DemoBoot {
  protected:
    void walk(const std::string& script, int frames) {
        gTrack = Track{};
        std::vector<HeadlessEvent> events;
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, events, error)) << error;
        HeadlessBackend backend(events);
        backend.setFrameLimit(frames);
        resetGameAndPlatform(&backend);
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        frameSetObserver(observe);
        startup(data.str().c_str());
        int passes = 0;
        while (mainLoopPass() && ++passes < 10000) {
        }
        sysSetBackend(nullptr);
    }
};

TEST_F(DemoWalk, TheWalkScriptTakesTheHeroAlongTheFloorAndOntoTheStep) {
    const int frames = int(kDemoWalkFirstFrame + kDemoWalkFrames) + 20;
    walk(demoWalkScript(), frames);
    ASSERT_GE(gTrack.positions.size(), size_t(frames - 1));
    const SVector& start = gTrack.positions.front();
    EXPECT_EQ(start.y, kDemoStart[1]);
    // Before W goes down the hero stands where it started.
    EXPECT_EQ(gTrack.positions[kDemoWalkFirstFrame - 2].y, kDemoStart[1]);
    // While W is held it walks away from the camera, down the corridor (+y), on the floor until the step.
    bool reachedStep = false;
    for (size_t f = kDemoWalkFirstFrame; f < gTrack.positions.size(); ++f) {
        const SVector& p = gTrack.positions[f];
        const SVector& q = gTrack.positions[f - 1];
        ASSERT_GE(p.y, q.y) << "frame " << f;
        ASSERT_EQ(p.x, kDemoStart[0]) << "frame " << f;
        if (p.y < kDemoStepNearY - 100) {
            ASSERT_EQ(p.z, 0) << "frame " << f;
        }
        if (p.y > kDemoStepNearY + 100 && p.y < kDemoStepFarY - 100) {
            ASSERT_EQ(p.z, kDemoStepHeight) << "frame " << f;
            reachedStep = true;
        }
    }
    EXPECT_TRUE(reachedStep);
    // Let go, it stops on the step.
    const SVector& end = gTrack.positions.back();
    EXPECT_EQ(end.y, gTrack.positions[gTrack.positions.size() - 5].y);
    EXPECT_GT(end.y, kDemoStepNearY);
    EXPECT_LT(end.y, kDemoStepFarY);
    EXPECT_EQ(end.z, kDemoStepHeight);
}

TEST_F(DemoWalk, TheArrowKeysSteerAsTheLetterKeysDo) {
    // Keys go down after the level's start signal has handed the pad back (frame 30).
    const int frames = 70;
    walk("30 keydown W\n60 keyup W\n", frames);
    const std::vector<SVector> byLetter = gTrack.positions;
    walk("30 keydown 0x26\n60 keyup 0x26\n", frames); // the Up arrow
    ASSERT_EQ(byLetter.size(), gTrack.positions.size());
    for (size_t f = 0; f < byLetter.size(); ++f) {
        ASSERT_EQ(byLetter[f].x, gTrack.positions[f].x) << "frame " << f;
        ASSERT_EQ(byLetter[f].y, gTrack.positions[f].y) << "frame " << f;
    }
    EXPECT_GT(byLetter.back().y, kDemoStart[1] + 200);
    // A (left) from the start: the hero walks off to the left of the camera's view, -x here.
    walk("30 keydown A\n60 keyup A\n", 65);
    EXPECT_LT(gTrack.positions.back().x, kDemoStart[0] - 50);
}

TEST_F(DemoWalk, WithoutKeysTheHeroStaysAtTheStart) {
    walk("", 40);
    ASSERT_FALSE(gTrack.positions.empty());
    for (const SVector& p : gTrack.positions) {
        ASSERT_EQ(p.x, kDemoStart[0]);
        ASSERT_EQ(p.y, kDemoStart[1]);
        ASSERT_EQ(p.z, 0);
    }
}

} // namespace
