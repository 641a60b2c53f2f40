// The demo's kung-fu level under the first part of its walk: the spikes, out of the floor, hurt the hero
// walking over their bed (their state word only shows them rising and sinking on their timer).
#include "tools/lib/demo_kungfu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/player/player.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

struct Hurt {
    bool seen = false;
    SVector hero{};      // where the hero was when he lost his first hit point
    int32_t spikeFrame = 0; // the spikes' frame then (0: sunk)
};
Hurt gHurt;
int32_t gHitPoints = 0;

void observeHurt(GameState* gs) {
    if (!gHurt.seen && gHitPoints > 0 && gs->hitPoints < gHitPoints) {
        gHurt.seen = true;
        gHurt.hero = playerObject()->pos;
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && std::string(ptr32<char>(o->def->objectName(), 8), 8) == "spike___")
                gHurt.spikeFrame = o->frame;
    }
    gHitPoints = gs->hitPoints;
}

class DemoKungfu : public DemoBoot {};

TEST_F(DemoKungfu, TheSpikesOutOfTheFloorHurtTheHeroOnTheirBed) {
    bootLevel = kDemoKungfuLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoKungfuWalkScript(), input, error)) << error;
    gHurt = Hurt{};
    gHitPoints = 0;
    // The hero reaches the spikes' bed well before the samurai sees him.
    boot(130, observeHurt);
    ASSERT_TRUE(gHurt.seen) << "the hero was never hurt";
    EXPECT_NE(gHurt.spikeFrame, 0) << "hurt while the spikes were sunk";
    EXPECT_LE(std::abs(gHurt.hero.x - kDemoSpikeAt[0]), kDemoSpikeHalf[0]);
    // At the bed: on it, or at its near edge with his feet on it.
    EXPECT_GE(gHurt.hero.y, kDemoSpikeAt[1] - kDemoSpikeHalf[1] - 100);
    EXPECT_LE(gHurt.hero.y, kDemoSpikeAt[1] + kDemoSpikeHalf[1]);
}

} // namespace
