// The demo's villain's-city level: each of its types binds to its script in the level's theme, the
// pads on the walk are the order's first two places, the crank kicks its platform and the mutant stands
// within reach of where the walk stops.
#include "tools/lib/demo_qorop.h"

#include <gtest/gtest.h>

#include <string>

#include "game/scripts/city/crank.h"
#include "game/scripts/city/mutant.h"
#include "game/scripts/city/simon.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

class DemoQorop : public ScriptTest {};

TEST_F(DemoQorop, HoldsTheSequencePuzzleACrankPlatformAndAMutantBoundToTheirScripts) {
    ASSERT_TRUE(loadFile(demoQoropFiles().image));
    EXPECT_EQ(std::string(ptr32<char>(rd32(at(0) + lvh::kTheme), 8), 8), "qorop___");
    Object* ctrl = spawnNamed("simon___");
    std::vector<Object*> pads = spawnAllNamed("simontv_");
    std::vector<Object*> screens = spawnAllNamed("simonsc_");
    Object* crank = spawnNamed("qorcrnk_");
    Object* platform = spawnNamed("crnkplt_");
    Object* mutant = spawnNamed("mutant__");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(pads.size(), 3u);
    ASSERT_EQ(screens.size(), 3u);
    ASSERT_NE(crank, nullptr);
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(mutant, nullptr);
    EXPECT_EQ(ctrl->process, simonProcess);
    EXPECT_EQ(pads[0]->collide, simontvCollide);
    EXPECT_EQ(screens[0]->process, simontvProcess);
    EXPECT_EQ(crank->collide, qorcrnkCollide);
    EXPECT_EQ(platform->process, crnkpltProcess);
    EXPECT_EQ(mutant->process, mutantProcess);
}

// The walk steps pads 0 and 1 in that order: both take their steps as right ones (lit), and the order's
// last place, pad 2 beside the walk, keeps the puzzle from being solved (which would move the hero on).
TEST_F(DemoQorop, ThePadsOnTheWalkAreTheOrdersFirstTwoPlaces) {
    ASSERT_TRUE(loadFile(demoQoropFiles().image));
    Object* ctrl = spawnNamed("simon___");
    std::vector<Object*> pads = spawnAllNamed("simontv_");
    spawnAllNamed("simonsc_");
    spawnNamed("barrier_");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(pads.size(), 3u);
    heroAt(0, -16000, 0);
    for (int k : {0, 1}) {
        EXPECT_EQ(pads[size_t(k)]->pos.x, 0) << "on the walk";
        hit(pads[size_t(k)], kContactStoodOn, 0);
        frames(2);
        EXPECT_EQ(pads[size_t(k)]->state(), kDemoPadLit) << k;
        EXPECT_EQ(pads[size_t(k)]->model, 1) << k;
    }
    EXPECT_NE(pads[2]->pos.x, 0) << "beside the walk";
    EXPECT_EQ(pads[2]->state(), 0);
    frames(60);
    EXPECT_EQ(ctrl->state(), 0) << "not solved";
}

// A hit turns the crank, and its signal kicks the resting platform up: the meeting's reader sees it
// rise, where at rest it saw nothing.
TEST_F(DemoQorop, TheCranksTurnKicksThePlatformUpFromItsRest) {
    ASSERT_TRUE(loadFile(demoQoropFiles().image));
    Object* crank = spawnNamed("qorcrnk_");
    Object* platform = spawnNamed("crnkplt_");
    ASSERT_NE(crank, nullptr);
    ASSERT_NE(platform, nullptr);
    heroAt(0, -16000, 0);
    frames(120);
    ASSERT_EQ(platform->state(), 1);
    const int16_t rest = platform->pos.z;
    EXPECT_EQ(rest, kDemoCrankPlatformAt[2] - kCrankPlatformRest);
    EXPECT_EQ(demoObjectRose(platform), 0);
    hit(crank, kContactHit, 8);
    frames(2);
    EXPECT_EQ(crank->state(), 1) << "turning";
    EXPECT_EQ(demoObjectRose(platform), 1);
    frames(8);
    EXPECT_GT(platform->pos.z, rest + 100) << "kicked up through its death signal";
}

// The walk stops within the mutant's reach: it rises for the hero there.
TEST_F(DemoQorop, TheMutantRisesForTheHeroWhereTheWalkStops) {
    ASSERT_TRUE(loadFile(demoQoropFiles().image));
    Object* mutant = spawnNamed("mutant__");
    ASSERT_NE(mutant, nullptr);
    heroAt(0, kDemoPadAt[1][1], 0);
    frames(2);
    EXPECT_EQ(mutant->state(), MUTANT_WALK) << "beyond its reach on the pads";
    heroAt(0, kDemoQoropWalkEndY, 0);
    frames(2);
    EXPECT_EQ(mutant->state(), MUTANT_RISE);
}

} // namespace
