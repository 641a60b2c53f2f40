// The launch pad: who it throws, the rise in slowing steps to the set height, and one throw at a time
// in a group.
#include <gtest/gtest.h>

#include "game/player/player.h"
#include "scripts/circuit/circuit_fixture.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

class LaunchPad : public CircuitTest {
  protected:
    // A pad whose type data gives height 1280, first step 128 and the flags.
    uint32_t padType(int16_t flags) { return type("launch", "launch__", {}, 60, words16({1280, 128, flags})); }
    uint32_t pad(int16_t flags, int16_t x = 0) { return level().place(padType(flags), x, 0, 0); }
    // The hero in the air: its contact record no longer reports ground.
    void airborne() { playerStateOf(hero)->setI16(pst::kContactFlags, 0); }
    // The hero's body touching the pad (a box contact of its part 0).
    void body(Object* p) { heroPart(p, CONTACT_BOX, 0); }
};

struct WhoCase {
    const char* name;
    int16_t flags;
    bool charged;
    bool throws;
};
class LaunchWho : public LaunchPad, public ::testing::WithParamInterface<WhoCase> {};

TEST_P(LaunchWho, ThrowsOnlyTheHeroItsFlagsAllow) {
    const WhoCase& c = GetParam();
    const uint32_t p = pad(c.flags);
    loadWithHero();
    Object* o = spawn(p);
    if (c.charged) charge(500);
    body(o);
    EXPECT_EQ(o->state() == LAUNCH_RISE, c.throws);
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchWho,
                         ::testing::Values(WhoCase{"NoFlagsCharged", 0, true, true},
                                           WhoCase{"NoFlagsUncharged", 0, false, false},
                                           WhoCase{"AnyHero", LAUNCH_NO_CHARGE, false, true},
                                           WhoCase{"OnlySquashChargedToo", LAUNCH_SQUASH, true, false},
                                           WhoCase{"BounceOnlyNotOnContact", LAUNCH_ON_BOUNCE, true, false}),
                         [](const ::testing::TestParamInfo<WhoCase>& i) { return std::string(i.param.name); });

TEST_F(LaunchPad, RisesInSlowingStepsAndEndsExactlyAtItsHeight) {
    const uint32_t p = pad(LAUNCH_NO_CHARGE);
    loadWithHero();
    Object* o = spawn(p);
    captured().clear();
    airborne();
    body(o);
    ASSERT_EQ(o->state(), LAUNCH_RISE);
    EXPECT_TRUE(hero->flags & kHeroRisingFlag);
    EXPECT_EQ(captured().sounds().at(0).id, kLaunchSound);
    // n = 1280 / 128 = 10; past 128 x (10 - 4) = 768 risen, the step falls by 32 a frame to 32.
    std::vector<int> steps;
    int16_t z = hero->pos.z;
    while (o->state() == LAUNCH_RISE && steps.size() < 40) {
        launchProcess(o, gs);
        steps.push_back(hero->pos.z - z);
        z = hero->pos.z;
    }
    EXPECT_EQ(steps, (std::vector<int>{128, 128, 128, 128, 128, 128, 128, 96, 64, 32, 32, 32, 32, 32, 32, 32}));
    EXPECT_EQ(hero->pos.z, 1280);
    EXPECT_EQ(o->state(), LAUNCH_RISEN);
    EXPECT_FALSE(hero->flags & kHeroRisingFlag);
}

TEST_F(LaunchPad, TwoPadsOfAGroupNeverThrowAtOnce) {
    const uint32_t t = padType(LAUNCH_NO_CHARGE);
    const uint32_t a = level().place(t, 0, 0, 0), b = level().place(t, 500, 0, 0);
    level().group({a, b});
    loadWithHero();
    Object* pa = spawn(a);
    Object* pb = spawn(b);
    body(pa);
    ASSERT_EQ(pa->state(), LAUNCH_RISE);
    body(pb);
    EXPECT_EQ(pb->state(), LAUNCH_IDLE);
}

TEST_F(LaunchPad, ABouncePadThrowsOnTheJumpButtonAfterAContact) {
    const uint32_t p = pad(LAUNCH_ON_BOUNCE);
    loadWithHero();
    Object* o = spawn(p);
    body(o);
    EXPECT_EQ(o->state(), LAUNCH_IDLE);
    EXPECT_TRUE(playerFlagsWord(hero) & kHeroLaunchAsked);
    pads(PAD_JUMP);
    launchProcess(o, gs);
    EXPECT_EQ(o->state(), LAUNCH_RISE);
}

TEST_F(LaunchPad, AVisiblePadSquashesAndComesHome) {
    const uint32_t p = pad(LAUNCH_NO_CHARGE | LAUNCH_SQUASH, 100);
    loadWithHero(300, 0, 0);
    Object* o = spawn(p);
    EXPECT_TRUE(o->flags & OBJ_HIDDEN);
    body(o);
    EXPECT_FALSE(o->flags & OBJ_HIDDEN);
    EXPECT_EQ(o->pos.x, 300); // moved under the hero
    launchProcess(o, gs);
    EXPECT_EQ(o->scale.x, 4096 + 16 * 512 / 20);
    for (int f = 0; f < 4; ++f)
        launchProcess(o, gs);
    EXPECT_EQ(o->scale.x, 4096);
    EXPECT_EQ(o->pos.x, 100);
    EXPECT_FALSE(o->flags & OBJ_HIDDEN);
}

} // namespace
