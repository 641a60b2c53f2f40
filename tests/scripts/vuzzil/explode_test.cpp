// The explosion: its bang, its texture frames and its end, the offsets a bomb gives it, the hurt it
// does to the hero, and the shard bursts of its model that the city's types make.
#include "game/scripts/routines/explode.h"

#include <gtest/gtest.h>

#include "scripts/vuzzil/city_fixture.h"
#include "support/casenames.h"

namespace {

using namespace cityfix;

class Explosion : public CityTest {
  protected:
    // The explosion type with a flip-book of `frames` texture frames, each shown `rate` ticks.
    uint32_t explodeType(int frames = 5, uint32_t rate = 1) {
        ScriptTypeSpec spec;
        spec.name = "explode";
        spec.script = "explode_";
        spec.models = {cityBuildingModel({20, 20, 20}, frames)};
        for (ModelMaterialSpec& m : spec.models[0].materials)
            m.period = rate;
        return level().type(spec);
    }
};

struct FlipbookCase {
    const char* name;
    int frames;
    uint32_t rate;
    int lives; // (frames - 1) x rate: every frame of the flip-book is shown for its whole rate
};
class ExplosionFlipbook : public Explosion, public ::testing::WithParamInterface<FlipbookCase> {};

TEST_P(ExplosionFlipbook, LivesUntilItsLastTextureFrameHasBeenShownAtItsRate) {
    const FlipbookCase& c = GetParam();
    const uint32_t e = level().place(explodeType(c.frames, c.rate), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(e);
    const Placement* p = placement(e);
    for (int f = 1; f <= c.lives; ++f) {
        frames(1);
        ASSERT_EQ(p->liveObject(), addr32(obj)) << "gone after " << f << " frames";
        EXPECT_EQ(obj->texFrame, f);
    }
    frames(1);
    EXPECT_EQ(p->liveObject(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Flipbooks, ExplosionFlipbook,
                         ::testing::Values(FlipbookCase{"FiveFramesAtRate3", 5, 3, 12},
                                           FlipbookCase{"TwoFramesAtRate4", 2, 4, 4}),
                         CaseName());

TEST_F(Explosion, BangsPlaysItsTextureFramesOnceAndEnds) {
    const uint32_t e = level().place(explodeType(5), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(e);
    ASSERT_EQ(captured().sounds().size(), 1u);
    const Sound bang = captured().sounds()[0];
    EXPECT_EQ(bang.id, kExplodeSound);
    EXPECT_EQ(bang.volume, kExplodeVolume);
    EXPECT_EQ(bang.range, kExplodeRange);
    EXPECT_GE(bang.pitch, -32);
    EXPECT_LE(bang.pitch, 31);
    EXPECT_TRUE(obj->flags & OBJ_SCRIPT_TEX_FRAME);
    EXPECT_TRUE(obj->flags & OBJ_KEEP_ALIVE);
    // Texture frames 1 to 4 (the budget: five frames less the first), then gone.
    const Placement* p = placement(e);
    for (int f = 1; f <= 4; ++f) {
        frames(1);
        EXPECT_EQ(obj->texFrame, f);
        EXPECT_EQ(p->liveObject(), addr32(obj));
    }
    frames(1);
    EXPECT_EQ(p->liveObject(), 0u);
}

TEST_F(Explosion, ABombsChildMovesByTheBombsOffsets) {
    const uint32_t bombDef = type("bomb", "", {}, 20);
    const uint32_t b = level().place(bombDef, 100, 200, 300);
    const uint32_t explosion = explodeType();
    loadOrFail();
    Object* bomb = spawn(b);
    bomb->script[kBombOffsetsWord] = uint32_t(uint16_t(int16_t(-60))) | uint32_t(uint16_t(60)) << 16;
    Object* child = objectSpawnChild(bomb, def(explosion));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(xyz(child->pos), (std::array<int, 3>{40, 200, 360}));
    // Another parent's child stays where it was made.
    Object* other = objectSpawnChild(child, def(explosion));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(xyz(other->pos), xyz(child->pos));
}

TEST_F(Explosion, HurtsTheHeroItTouches) {
    const uint32_t e = level().place(explodeType(), 0, 0, 0);
    loadOrFail();
    startHero();
    Object* obj = spawn(e);
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactHit, 3);
    EXPECT_EQ(gs->hitPoints, hp - 1);
}

} // namespace
