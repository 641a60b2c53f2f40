// The ninja: hidden until the hero comes within sight, its three entries, the hit cool-down and its hit
// points, the held fall of a dying ninja, and the star throw.
#include "game/objects/objref.h"
#include "game/scripts/kungfu/ninja.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/scripts/kungfu/samurai.h"
#include "scripts/kungfu/kungfu_test.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

const std::vector<int16_t> kAnims = {20, 20, 20, 40, 10, 10, 12, 10, 10};

class Ninja : public ScriptTest {
  protected:
    Object* ninja = nullptr;
    // A ninja at the origin on a floor at z 0; `block`: star mode and entry mode (none: no block).
    void build(std::optional<std::pair<int16_t, int16_t>> block = {}, std::vector<uint32_t> typeData = {}) {
        level().theme("kungfu__");
        level().w.putI32(level().root + lvh::kPitDepth, -30000);
        level().floor(-5000, -5000, 5000, 5000, 0);
        const uint32_t p = level().place(type("ninja", "ninja___", kAnims, 40, typeData), 0, 0, 0);
        type("ninstar", "");
        if (block) level().params(p, ParamBlock().u32(0).i16(block->first).i16(block->second));
        loadOrFail();
        heroAt(0, 5000, 0);
        ninja = spawn(p);
        ASSERT_NE(ninja, nullptr);
    }
    NinjaData& n() { return scriptData<NinjaData>(ninja); }
    void attack() { hit(ninja, kContactHit, 8); }
    Object* star() {
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectParent(o) == ninja && o != ninja) return o;
        return nullptr;
    }
};

// Hidden until the hero is within 1280 (3D); without a block it then drops from 2560 above, lands and
// chases.
TEST_F(Ninja, HiddenUntilInSightThenDropsAndChases) {
    build();
    heroAt(0, 0, 1281);
    frames(2);
    EXPECT_EQ(n().state, NINJA_HIDDEN);
    EXPECT_TRUE(ninja->flags & OBJ_HIDDEN);
    heroAt(0, 1280, 0);
    frames();
    EXPECT_FALSE(ninja->flags & OBJ_HIDDEN);
    EXPECT_EQ(n().state, NINJA_JUMP);
    EXPECT_GT(ninja->pos.z, 2000);
    heroAt(0, 3000, 0);
    for (int i = 0; i < 200 && n().state != NINJA_CHASE; ++i)
        frames();
    EXPECT_EQ(n().state, NINJA_CHASE);
    EXPECT_EQ(ninja->pos.z, 0);
}

struct JumpUpCase {
    const char* name;
    int16_t starMode;
    int32_t then; // the state after the landing
};
class NinjaJumpUp : public Ninja, public ::testing::WithParamInterface<JumpUpCase> {};

// The jump-up entry: in sight, the ninja shows itself where it stands (no drop from above) in its leap;
// standing on the ground, it lands at once, and when the landing has played it fights hand to hand, or
// aims its stars.
TEST_P(NinjaJumpUp, LeapsUpWhereItStandsThenFights) {
    const JumpUpCase& k = GetParam();
    build(std::pair<int16_t, int16_t>{k.starMode, 1});
    heroAt(0, 1000, 0);
    frames();
    EXPECT_FALSE(ninja->flags & OBJ_HIDDEN);
    EXPECT_EQ(n().state, NINJA_JUMP);
    EXPECT_EQ(ninja->anim, NINJA_LEAP);
    EXPECT_EQ(ninja->pos.z, 0);
    EXPECT_FALSE(n().flags & kNinjaDropping);
    frames();
    EXPECT_EQ(ninja->anim, NINJA_LAND);
    EXPECT_EQ(n().state, NINJA_JUMP);
    int landing = 1;
    while (n().state == NINJA_JUMP && landing < 100) {
        frames();
        ++landing;
        EXPECT_EQ(ninja->pos.z, 0);
    }
    EXPECT_EQ(landing, kAnims[NINJA_LAND]);
    EXPECT_EQ(n().state, k.then);
}

INSTANTIATE_TEST_SUITE_P(Table, NinjaJumpUp,
                         ::testing::Values(JumpUpCase{"HandToHand", 0, NINJA_CHASE},
                                           JumpUpCase{"Stars", 1, NINJA_AIM}),
                         CaseName());

struct GrowCase {
    const char* name;
    int16_t divisor;
    int frames; // to full size
};
class NinjaGrowth : public Ninja, public ::testing::WithParamInterface<GrowCase> {};

// Growing out of the ground starts at an eighth of full size and adds 4096 / divisor a frame; a divisor
// of 0 from the data keeps the default growth of 512.
TEST_P(NinjaGrowth, GrowsToFullSizeThenChases) {
    const GrowCase& c = GetParam();
    build(std::pair<int16_t, int16_t>{0, 0},
          {words(30, 64), words(1280, 0), words(40, 60), words(6, 90), words(c.divisor, 60), words(2048, 0)});
    EXPECT_EQ(ninja->scale.x, 512);
    heroAt(0, 1000, 0);
    frames(1 + c.frames - 1);
    EXPECT_EQ(n().state, NINJA_GROW);
    frames();
    EXPECT_EQ(ninja->scale.x, 4096);
    EXPECT_EQ(n().state, NINJA_CHASE);
}

INSTANTIATE_TEST_SUITE_P(Table, NinjaGrowth,
                         ::testing::Values(GrowCase{"DivisorEight", 8, 7}, GrowCase{"DivisorFour", 4, 4},
                                           GrowCase{"DivisorZeroKeepsTheDefault", 0, 7}),
                         CaseName());

// Two hit points: a hit during the cool-down does nothing; the second hit after it plays the dying
// animation.
TEST_F(Ninja, CooldownGuardsAndTheSecondHitIsDeadly) {
    build();
    heroAt(0, 300, 0);
    attack();
    EXPECT_EQ(n().hitPoints, 1);
    EXPECT_EQ(ninja->anim, NINJA_HURT);
    EXPECT_EQ(n().state, NINJA_HIT);
    frames(30);
    attack();
    EXPECT_EQ(n().hitPoints, 1);
    frames(31);
    attack();
    EXPECT_EQ(n().hitPoints, 0);
    EXPECT_EQ(ninja->anim, NINJA_DIE);
}

// A dying ninja held off the ground on its held frame: the hold starts at 90 and counts down to 0, so it
// is killed on the 91st frame there.
TEST_F(Ninja, DyingNinjaHeldInTheAirIsKilledAfterNinetyFrames) {
    build();
    n().hitPoints = 1;
    attack();
    ASSERT_EQ(ninja->anim, NINJA_DIE);
    setAnimation(ninja, NINJA_DIE, 25);
    int framesHeld = 0;
    while (!(n().flags & kSoldierKilledSelf) && framesHeld < 200) {
        ninja->pos.z = 500; // held up by something that is not ground
        frames();
        ++framesHeld;
        if (!(n().flags & kSoldierKilledSelf)) {
            EXPECT_EQ(ninja->frame, 25);
        }
    }
    EXPECT_TRUE(n().flags & kSoldierKilledSelf);
    EXPECT_EQ(framesHeld, 91);
}

// A star thrower faces the hero and, once drawn, throws at frame 6 of its throw: twice its speed along
// its facing, dropping toward a point 100 below the hero.
TEST_F(Ninja, ThrowsAStarOnceDrawn) {
    build(std::pair<int16_t, int16_t>{1, 0});
    heroAt(0, 1000, 0);
    for (int i = 0; i < 30; ++i)
        frames();
    EXPECT_EQ(n().state, NINJA_AIM);
    EXPECT_EQ(star(), nullptr);
    for (int i = 0; i < 20 && star() == nullptr; ++i) {
        ninja->flags |= OBJ_IN_VIEW;
        frames();
    }
    Object* s = star();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ninja->frame, 6);
    const int32_t* v = reinterpret_cast<const int32_t*>(&s->script[kStarVelocityWord]);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 60);
    EXPECT_EQ(v[2], -2); // -100 << 12 over (1004 << 12) / 30 frames
    EXPECT_EQ(s->script[kStarLifeWord], uint32_t(kNinjaStarLife));
}

struct TypeDataCase {
    const char* name;
    const char* script;
    uint32_t words; // of type data, each 4 bytes, ending the image
    const char* kind;
};
class KungfuTypeData : public ScriptTest, public ::testing::WithParamInterface<TypeDataCase> {};

// Type data shorter than the type reads is refused at load, naming its kind.
TEST_P(KungfuTypeData, ShortTypeDataIsRefused) {
    const TypeDataCase& c = GetParam();
    level().theme("kungfu__");
    const uint32_t d = type("thing", c.script);
    level().place(d, 0, 0, 0);
    level().finish();
    ParamBlock b;
    for (uint32_t i = 0; i < c.words; ++i)
        b.u32(0);
    level().w.pointer(d + 28, level().block(b));
    std::string reason;
    EXPECT_FALSE(load(&reason));
    EXPECT_NE(reason.find(c.kind), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(Table, KungfuTypeData,
                         ::testing::Values(TypeDataCase{"Ninja", "ninja___", 5, "NinjaTypeData"},
                                           TypeDataCase{"Samurai", "samuri__", 1, "SamuraiTypeData"},
                                           TypeDataCase{"Cannon", "cannon__", 2, "CannonBlock"},
                                           TypeDataCase{"Dragon", "dragon__", 3, "DragonTypeData"}),
                         CaseName());

} // namespace
