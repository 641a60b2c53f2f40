// The demo's prehistoric level under the first part of its walk: the hero jumps onto the launcher
// flower with JUMP held and is thrown, a launch the flower keeps outside its state word (the themed
// walks' meetings see the boulders and the raptor).
#include "tools/lib/demo_prehst.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/player.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

struct Launch {
    bool seen = false;
    SVector at{};      // where the hero was launched
    int32_t peak = 0;  // his highest point while launched
    int16_t landY = 0; // where he was when the launch ended
};
Launch gLaunch;

void observeLaunch(GameState*) {
    Object* hero = playerObject();
    const bool launched = playerStateWord(hero) == PS_LAUNCH;
    if (launched && !gLaunch.seen) {
        gLaunch.seen = true;
        gLaunch.at = hero->pos;
        gLaunch.peak = hero->pos.z;
    }
    if (launched) {
        gLaunch.peak = std::max<int32_t>(gLaunch.peak, hero->pos.z);
        gLaunch.landY = hero->pos.y;
    }
}

class DemoPrehst : public DemoBoot {};

TEST_F(DemoPrehst, TheHeroJumpingOntoTheFlowerWithJumpHeldIsThrownUpAndOn) {
    bootLevel = kDemoPrehstLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoPrehstWalkScript(), input, error)) << error;
    gLaunch = Launch{};
    // The launch and its landing come well before the boulder run.
    boot(int(kDemoPrehstJumpFrame + kDemoPrehstJumpFrames + 40), observeLaunch);
    ASSERT_TRUE(gLaunch.seen) << "the hero was never launched";
    // Launched from the flower's pad...
    EXPECT_LE(std::abs(gLaunch.at.x - kDemoFlowerAt[0]), kDemoFlowerPad);
    EXPECT_LE(std::abs(gLaunch.at.y - kDemoFlowerAt[1]), kDemoFlowerPad);
    // ...higher than the big launch's first lift alone would take him, and on beyond the pad.
    EXPECT_GT(gLaunch.peak, gLaunch.at.z + 2 * kDemoFlowerLaunch[0]);
    EXPECT_GT(gLaunch.landY, kDemoFlowerAt[1] + kDemoFlowerPad);
}

} // namespace
