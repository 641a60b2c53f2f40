// The rebounder, the wanderer and the deflector; the vector reflection, the arena reflection and the
// polygon particle fill.
#include "game/scripts/unreg/rebound.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct ReflectCase {
    const char* name;
    std::array<int32_t, 3> v;
    SVector n;
    std::array<int32_t, 3> out;
};
class ReflectVector : public ::testing::TestWithParam<ReflectCase> {};
// Mirrored in the plane of a unit normal (4.12): the part along the normal changes sign.
TEST_P(ReflectVector, MirrorsInThePlane) {
    int32_t out[3];
    reflectVector(out, GetParam().v.data(), GetParam().n);
    EXPECT_EQ((std::array<int32_t, 3>{out[0], out[1], out[2]}), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ReflectVector,
    ::testing::Values(ReflectCase{"Floor", {30, -20, -40}, {0, 0, 4096}, {30, -20, 40}},
                      ReflectCase{"Wall", {50, 7, 0}, {-4096, 0, 0}, {-50, 7, 0}},
                      ReflectCase{"Along", {0, 60, 0}, {4096, 0, 0}, {0, 60, 0}},
                      ReflectCase{"Still", {0, 0, 0}, {0, 4096, 0}, {0, 0, 0}},
                      // k = 100 x 2896 >> 12 = 70; the part along the normal, 2896 x 70 >> 12 = 49, is taken
                      // off twice.
                      ReflectCase{"Diagonal", {100, 0, 0}, {2896, 2896, 0}, {2, -98, 0}}),
    CaseName());

// A velocity straight toward the arena centre comes straight back; one across the line keeps its course.
TEST(ArenaReflection, MirrorsOffTheCircleRoundTheCentre) {
    Object o{};
    o.pos = SVector{11520 - 1000, 9850, 0};
    o.velocity()[0] = 40 << 12;
    o.velocity()[1] = 10 << 12;
    reflectOffArenaCentre(&o);
    // The approximate length makes the unit vector about 1.07 long: the part toward the centre comes back
    // a little faster; the part across it is untouched.
    EXPECT_LE(o.velocity()[0] >> 12, -40);
    EXPECT_GE(o.velocity()[0] >> 12, -52);
    EXPECT_EQ(o.velocity()[1], 10 << 12);
    Object c{};
    c.pos = SVector{11520, 9850, 0};
    c.velocity()[0] = 5 << 12;
    reflectOffArenaCentre(&c);
    EXPECT_EQ(c.velocity()[0], 5 << 12) << "at the centre there is no direction";
}

class Rebounder : public ScriptTest {
  protected:
    Object* build() {
        const uint32_t p = level().place(type("ball", "rebound_"), 0, 0, 1000);
        loadWithReason();
        return spawn(p);
    }
};

// It falls under gravity 5 a frame, its speed limited to 50 on each axis.
TEST_F(Rebounder, FallsUnderGravityWithinItsLimits) {
    Object* b = build();
    frames(30);
    EXPECT_EQ(b->velocity()[2], -50);
    EXPECT_LT(b->pos.z, 1000 - 50 * 10);
}

struct BounceCase {
    const char* name;
    int16_t kind;
    SVector push;
    std::array<int32_t, 3> velocity;
};
class RebounderContacts : public Rebounder, public ::testing::WithParamInterface<BounceCase> {};
// A primitive hit throws it with ten times the push-out however slow it was; terrain sends it along the
// push-out with its old speed plus one; terrain with no push-out leaves it alone.
TEST_P(RebounderContacts, LeavesAlongThePushOut) {
    Object* b = build();
    b->velocity()[0] = 0;
    b->velocity()[1] = 0;
    b->velocity()[2] = -32;
    Touch t;
    t.otherKind = GetParam().kind;
    t.push = GetParam().push;
    touch(b, t);
    EXPECT_EQ((std::array<int32_t, 3>{b->velocity()[0], b->velocity()[1], b->velocity()[2]}), GetParam().velocity);
}
INSTANTIATE_TEST_SUITE_P(Kinds, RebounderContacts,
                         // Terrain: the quick lengths are s = 30 x 32 / 32 = 30 and p = 30 x 4 / 32 = 3, so the
                         // velocity is 4 x 31 / 3 = 41 along the push-out.
                         ::testing::Values(BounceCase{"Hit", 1, {2, 0, 3}, {20, 0, 30}},
                                           BounceCase{"Terrain", 3, {0, 0, 4}, {0, 0, 41}},
                                           BounceCase{"TerrainNoPush", 3, {0, 0, 0}, {0, 0, -32}},
                                           BounceCase{"Face", 2, {0, 0, 4}, {0, 0, -32}}),
                         CaseName());

class Wanderer : public ScriptTest {
  protected:
    Object* build(bool block, int16_t radius) {
        const uint32_t p = level().place(type("wander", "wanderer"), 0, 0, 0);
        if (block) level().params(p, ParamBlock().i16(radius).i16(0));
        loadWithReason();
        heroAt(5000, 5000, 0);
        return spawn(p);
    }
    WandererData& d(Object* o) { return scriptData<WandererData>(o); }
};

// Roaming, it picks a goal within its radius of the placement every 60 to 119 frames.
TEST_F(Wanderer, RoamsWithinItsRadius) {
    Object* w = build(true, 300);
    for (int i = 0; i < 400; ++i) {
        frames();
        EXPECT_LE(std::abs(d(w).goal[0]), 300);
        EXPECT_LE(std::abs(d(w).goal[1]), 300);
        EXPECT_LE(d(w).retarget, 119);
    }
}

// A radius of 0 from data gives goals on the placement point, never a division by 0.
TEST_F(Wanderer, ZeroRadiusStaysHome) {
    Object* w = build(true, 0);
    frames(200);
    EXPECT_EQ(d(w).goal[0], 0);
    EXPECT_EQ(d(w).goal[1], 0);
}

// A hero within 1024 is noticed, chased a frame later, and let go beyond 2048.
TEST_F(Wanderer, NoticesChasesAndLetsGo) {
    Object* w = build(false, 0);
    heroAt(500, 0, 0);
    frames();
    EXPECT_EQ(d(w).mode, WANDER_NOTICED);
    frames();
    EXPECT_EQ(d(w).mode, WANDER_CHASE);
    EXPECT_EQ(d(w).heroBefore[0], 500);
    heroAt(9000, 0, 0);
    frames();
    EXPECT_EQ(d(w).mode, WANDER_ROAM);
}

class Deflector : public ScriptTest {
  protected:
    Object* build() {
        const uint32_t p = level().place(type("deflect", "deflectr"), 0, 0, 0);
        loadWithReason();
        startHero();
        return spawn(p);
    }
};

// The hero is thrown with 1.5 times his last frame's motion mirrored in the contact plane.
TEST_F(Deflector, ThrowsTheHeroBackWithHisOwnMotion) {
    Object* f = build();
    DeflectorData& d = scriptData<DeflectorData>(f);
    d.heroBefore[0] = 100;
    d.heroNow[0] = 120;
    d.heroBefore[2] = 0;
    d.heroNow[2] = -10;
    Touch t;
    t.otherKind = 1;
    t.normal = SVector{-4096, 0, 0};
    touch(f, t);
    EXPECT_EQ(playerVelocity(hero)[0], -30);
    EXPECT_EQ(playerVelocity(hero)[2], -15);
}

// Touched by anything but the hero it does nothing.
TEST_F(Deflector, OnlyTheHeroIsThrown) {
    Object* f = build();
    frames();
    playerVelocity(hero)[0] = 7;
    scriptData<DeflectorData>(f).heroNow[0] = 50;
    Touch t;
    t.otherKind = 1;
    t.other = f;
    touch(f, t);
    EXPECT_EQ(playerVelocity(hero)[0], 7);
}

} // namespace
