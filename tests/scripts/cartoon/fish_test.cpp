// The jumping fish: a splash, its droplets and its sound each time it crosses the surface on its track,
// and the hero's hits.
#include "game/scripts/cartoon/fish.h"

#include <gtest/gtest.h>

#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "tools/lib/modelwriter.h"

namespace {

using namespace scriptfix;

constexpr uint8_t kAttack = 8;

class Fish : public ScriptTest {
  protected:
    uint32_t fishDef = 0, fish = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    // A fish on a track of the given keys {frames, x, y, z}, and the level's water effect (its splash,
    // droplet and drop models).
    Object* build(const std::vector<std::array<int16_t, 4>>& keys, std::vector<uint32_t> typeData = {}) {
        fishDef = type("fish", "grrfish_", {}, 40, std::move(typeData));
        fish = level().place(fishDef, 0, 0, 0);
        level().keys(fish, keys);
        ScriptTypeSpec water;
        water.name = "waterfx";
        ModelSpec m;
        addBoxSegment(m, {-10, -10, -10}, {10, 10, 10}, 0x20F0F0F0, 0, -1);
        m.radius = 20;
        water.models = {m, m, m};
        level().type(water);
        loadOrFail();
        return spawn(fish);
    }
    std::vector<Sound> splashes() const {
        std::vector<Sound> out;
        for (const Sound& s : captured().sounds())
            if (s.id == kFishSplashSound) out.push_back(s);
        return out;
    }
};

TEST_F(Fish, StartsUnderWaterAndSplashesOutAndBackInOnItsLeap) {
    // Up from 100 below the placement to 300 above it in 10 frames, then down again: the surface is at
    // 128 (the default).
    Object* f = build({{10, 0, 0, -100}, {10, 0, 0, 300}, {0, 0, 0, -100}});
    EXPECT_EQ(f->model, kFishUnderModel);
    int up = -1;
    for (int i = 0; i < 10 && up < 0; ++i) {
        frames(1);
        if (!splashes().empty()) up = i;
    }
    ASSERT_GE(up, 0);
    EXPECT_GT(f->pos.z, 128);
    EXPECT_EQ(f->model, kFishOutModel);
    const FishData& s = scriptData<FishData>(f);
    EXPECT_EQ(s.splashAt.z, 128);
    EXPECT_EQ(s.splash, kFishSplashFrames);
    const Sound out = splashes()[0];
    EXPECT_GE(out.pitch, 30);
    EXPECT_LT(out.pitch, 30 + 64);
    EXPECT_EQ(out.volume, 50);
    EXPECT_EQ(out.range, 3400);
    for (int i = 0; i < 20 && splashes().size() < 2; ++i)
        frames(1);
    ASSERT_EQ(splashes().size(), 2u);
    EXPECT_LE(f->pos.z, 128);
    EXPECT_EQ(f->model, kFishUnderModel);
    EXPECT_GE(splashes()[1].pitch, 40);
    EXPECT_LT(splashes()[1].pitch, 40 + 64);
}

TEST_F(Fish, TwoQuickCrossingsSplashTwiceAndItsDropletsFollowTheLastSplashFor10Frames) {
    // Up through the surface at x 0 and down through it at x 200, two frames apart.
    Object* f = build({{2, 0, 0, 0}, {2, 200, 0, 300}, {20, 200, 0, 0}, {0, 200, 0, 0}});
    frames(6);
    ASSERT_EQ(splashes().size(), 2u);
    const FishData& s = scriptData<FishData>(f);
    EXPECT_EQ(s.splashAt.x, f->pos.x);
    EXPECT_GT(s.splashAt.x, 0);
    int left = s.splash;
    EXPECT_GT(left, 0);
    frames(left);
    EXPECT_EQ(s.splash, 0);
}

TEST_F(Fish, ASurfaceBelowThePlacementStartsItOutOfTheWater) {
    Object* f = build({{10, 0, 0, 0}, {0, 0, 0, 0}}, {uint32_t(-50)});
    EXPECT_EQ(f->model, kFishOutModel);
}

TEST_F(Fish, TheHerosAttackKillsItAndATouchDoesNot) {
    Object* f = build({{10, 0, 0, 0}, {0, 0, 0, 0}});
    hit(f, kContactHit, 0);
    EXPECT_EQ(f->flags & OBJ_KILLED, 0u);
    EXPECT_EQ(f->process, grrfishProcess);
    hit(f, kContactHit, kAttack);
    EXPECT_NE(f->process, grrfishProcess); // its death runs in its place
}

} // namespace
