// Crank, crank platform, tilting platform and swinging platforms: the crank's spin, cool-down and
// signal; the platform's fall, kick and rest; the tilt's circle; the pair's creation, swing, sound,
// push-back and reset.
#include "game/scripts/city/crank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "game/objects/lifecycle.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// The first script word after the engine's: the crank platform's velocity, a swinging platform's
// direction.
int32_t& firstOwnWord(Object* obj) {
    // Both reads and writes go through this reference, so a test can set a velocity by hand as
    // well as check it. Index 14 skips the engine's words 0 to 13.
    return reinterpret_cast<int32_t&>(obj->script[14]);
}

// Shared by the tests for all the platforms here. A test that calls trigger() needs this order:
// place and parameterise the types, call signals(), load, spawn, and only then trigger().
class CityPlatforms : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("qorop___");
    }
    // Points the placement's death-signal word at a signal with the given run flag.
    void trigger(uint32_t place, uint32_t runFlag = 1) {
        // Any run flag other than 1 picks the signal that does not run. Both fields are 0 until
        // signals() has been called.
        const uint32_t sig = runFlag == 1 ? signal1_ : signal0_;
        // The word is written straight into the loaded placement, so the object sees it the next
        // time its process looks there, without being spawned again.
        wr32(placement(place)->raw + 44, addr(sig));
    }
    // Reads 0 once the object has used the signal up, which is how the tests tell a consumed
    // trigger from an ignored one.
    Addr32 deathWord(uint32_t place) { return rd32(placement(place)->raw + 44); }
    // Two signals made before load() for trigger().
    void signals() {
        signal1_ = countingSignal(kOne, 1);
        signal0_ = countingSignal(kOne, 0);
    }
    // Counts the captured streams that belong to this signal. The count runs from the last
    // captured().clear(), so a test that wants only later runs must clear first.
    int runs(uint32_t signal) const {
        int n = 0;
        for (Addr32 a : signalStreams())
            n += a == streamOf(signal);
        return n;
    }
    uint32_t signal1_ = 0, signal0_ = 0;
};

// ---- Crank ---------------------------------------------------------------------------------------

class Crank : public CityPlatforms {
  protected:
    uint32_t crank = 0, sig = 0;
    // The parameter block is the signal's address followed by the cool-down. withSignal false
    // writes a null address but keeps the cool-down, while block false leaves the placement with
    // no parameters at all. The signal is made in both cases, so runs(sig) stays usable.
    Object* make(int16_t coolDown, bool withSignal = true, bool block = true) {
        crank = level().place(type("qorcrnk", "qorcrnk_"), 0, 0, 0);
        sig = countingSignal(kOne);
        if (block) level().params(crank, ParamBlock().ptr(withSignal ? sig : 0).i16(coolDown));
        loadOrFail();
        return spawn(crank);
    }
    void attack(Object* obj) { hit(obj, kContactHit, 8); }
};

// A hit gives a spin of 256. Each frame first takes 16 off and then turns the crank by what is
// left, so the first frame turns it 240 and the sixteenth turns it 0.
TEST_F(Crank, AnAttackRunsTheSignalAndSpinsItDownOver16Frames) {
    Object* obj = make(5);
    attack(obj);
    EXPECT_EQ(runs(sig), 1);
    EXPECT_TRUE(obj->flags2 & kFlags2Cranked);
    EXPECT_EQ(obj->state(), 1);
    int32_t turned = 0;
    for (int f = 1; f <= 16; ++f) {
        // The angle is a 16-bit value that may wrap. Casting the difference back to int16_t gives
        // the true step even across the wrap.
        const int16_t before = obj->rot.z;
        frames();
        turned += int16_t(obj->rot.z - before);
        // 256 / 16 = 16, so the state goes back to 0 on the very frame in which the spin reaches
        // 0, not one frame later.
        EXPECT_EQ(obj->state(), f < 16 ? 1 : 0) << f;
    }
    // 240 + 224 + ... + 16 + 0.
    EXPECT_EQ(turned, 16 * 15 * 16 / 2);
    frames(5);
    EXPECT_EQ(turned, 1920);
}

TEST_F(Crank, AHitBeforeTheCoolDownHasRunOutDoesNothing) {
    Object* obj = make(10);
    attack(obj);
    frames(9);
    // Drops the first hit's run, so the counts below show only what the later hits do.
    captured().clear();
    attack(obj); // cool-down 1 left
    EXPECT_EQ(runs(sig), 0);
    frames();
    attack(obj); // cool-down 0
    EXPECT_EQ(runs(sig), 1);
}

// A cool-down of 0 lets every hit through to the spin, so the limit on the spin is the only thing
// that can hold one back here.
TEST_F(Crank, ASecondHitAddsSpinOnlyBelow384) {
    Object* obj = make(0);
    attack(obj);
    attack(obj);
    frames();
    // 256 + 256 = 512, less 16; a third hit at 496 adds nothing.
    attack(obj);
    const int16_t before = obj->rot.z;
    frames();
    // Had the third hit counted, this frame would have turned the crank by 496 + 256 - 16 = 736.
    EXPECT_EQ(int16_t(obj->rot.z - before), 480);
}

// The parameters are there but the signal address in them is null, so the crank has to test the
// address before running it and still go on to the spin.
TEST_F(Crank, ANullSignalStillSpins) {
    Object* obj = make(0, false);
    attack(obj);
    frames();
    EXPECT_EQ(obj->rot.z, 240);
    EXPECT_TRUE(signalStreams().empty());
}

// Here the placement has no parameter block to read, so neither a signal nor a cool-down may be
// fetched from it. The spin is the same 256 - 16 = 240 after one frame.
TEST_F(Crank, WithoutABlockAHitStillSpins) {
    Object* obj = make(0, true, false);
    attack(obj);
    frames();
    EXPECT_EQ(obj->rot.z, 240);
    EXPECT_TRUE(signalStreams().empty());
}

// One contact and its outcome: kind and cls describe the touch, byHero says who makes it, and
// spins is whether the crank must leave its resting state 0.
struct CrankContact {
    const char* name;
    int16_t kind;
    uint8_t cls;
    bool byHero, spins;
};
class CrankContacts : public Crank, public ::testing::WithParamInterface<CrankContact> {};

TEST_P(CrankContacts, OnlyTheHerosAttacksTurnIt) {
    const CrankContact& c = GetParam();
    Object* obj = make(0);
    // A null last argument makes the hero the one who touches. Passing the crank itself stands in
    // for some object that is not the hero.
    hit(obj, c.kind, c.cls, c.byHero ? nullptr : obj);
    EXPECT_EQ(obj->state(), c.spins ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CrankContacts,
                         ::testing::Values(CrankContact{"TailAttack", kContactHit, 8, true, true},
                                           CrankContact{"Class6Attack", kContactHit, 6, true, true},
                                           CrankContact{"BodyTouch", kContactHit, 5, true, false},
                                           CrankContact{"StoodOn", kContactStoodOn, 8, true, false},
                                           CrankContact{"AnotherObject", kContactHit, 8, false, false}),
                         CaseName());

// ---- Crank platform ------------------------------------------------------------------------------

class CrankPlatform : public CityPlatforms {
  protected:
    uint32_t plat = 0;
    // The platform is placed at height 1000, and rise is the top of its travel relative to that:
    // 600 allows up to 1600, and -300 holds it at 700, below its own placement.
    Object* make(int16_t rise) {
        plat = level().place(type("crnkplt", "crnkplt_"), 0, 0, 1000);
        level().params(plat, ParamBlock().i16(rise));
        signals();
        loadOrFail();
        return spawn(plat);
    }
    // Frames until it rests (at most n); -1 when it does not.
    int untilRest(Object* obj, int n) {
        // The frame runs before the state is looked at, so the result is never 0, and a platform
        // that is already resting and stays so gives 1.
        for (int i = 1; i <= n; ++i) {
            frames();
            if (obj->state() == 1) return i;
        }
        return -1;
    }
};

TEST_F(CrankPlatform, ANewPlatformSinksTo384BelowItsPlacementAndRests) {
    Object* obj = make(600);
    EXPECT_GT(untilRest(obj, 200), 0);
    // The rest height is 1000 - 384 = 616, the number the tests below use directly.
    EXPECT_EQ(obj->pos.z, 1000 - kCrankPlatformRest);
    // More frames at rest must not let gravity pull it any lower.
    frames(30);
    EXPECT_EQ(obj->pos.z, 1000 - kCrankPlatformRest);
}

TEST_F(CrankPlatform, AKickAtRestRisesToAtMostTheTopAndFallsBack) {
    Object* obj = make(600);
    untilRest(obj, 200);
    trigger(plat);
    frames();
    EXPECT_EQ(obj->state(), 0);
    // The word is cleared when the kick is taken. If it stayed, the platform would be kicked again
    // on later frames and would not come back to rest.
    EXPECT_EQ(deathWord(plat), 0u) << "the trigger acts once";
    int16_t top = obj->pos.z;
    const int landed = [&] {
        for (int i = 1; i <= 400; ++i) {
            frames();
            top = std::max(top, obj->pos.z);
            if (obj->state() == 1) return i;
        }
        return -1;
    }();
    EXPECT_GT(landed, 0);
    // 16 units a frame less half a unit each frame: 16 + 15.5 + ... rises about 256 from the rest.
    EXPECT_LE(top, 1600);
    // From 616 the arc peaks near 616 + 256 = 872, so 856 leaves 16 units for rounding. The top at
    // 1600 is far out of reach and does not shape this arc.
    EXPECT_GE(top, 616 + 240);
    EXPECT_EQ(obj->pos.z, 616);
}

TEST_F(CrankPlatform, ALowTopHoldsTheRiseThere) {
    // The top is 1000 - 300 = 700, only 84 above the rest at 616, while a free kick would reach
    // about 872. The limit is therefore certain to act.
    Object* obj = make(-300);
    untilRest(obj, 200);
    trigger(plat);
    int16_t top = obj->pos.z;
    for (int i = 0; i < 100; ++i) {
        frames();
        top = std::max(top, obj->pos.z);
    }
    EXPECT_EQ(top, 700) << "home + word 0";
}

// velocity is the speed set by hand before the frame and after is the speed expected once gravity
// and the kick have both been applied.
struct KickCase {
    const char* name;
    int32_t velocity; // before the frame
    int32_t after;
};
class CrankPlatformKick : public CrankPlatform, public ::testing::WithParamInterface<KickCase> {};

// Gravity comes off first and the kick is judged on the result. Starting at kick + gravity leaves
// exactly the kick speed, so nothing is added. Starting one lower leaves kick - 1, so a whole kick
// is added, giving 2 * kick - 1.
TEST_P(CrankPlatformKick, AKickWhileRisingAt16AFrameOrFasterAddsNothing) {
    const KickCase& c = GetParam();
    // A rise of 2000 puts the top at 3000, too far above the rest at 616 for the limit to disturb
    // the speed within one frame.
    Object* obj = make(2000);
    untilRest(obj, 200);
    // State 0 sets the resting platform moving again without a kick, so the speed written next is
    // the one the frame starts from.
    obj->state() = 0;
    firstOwnWord(obj) = c.velocity;
    trigger(plat);
    frames();
    EXPECT_EQ(firstOwnWord(obj), c.after);
    // The signal is used up even when the platform is too fast to be kicked, so a trigger is not
    // saved for later.
    EXPECT_EQ(deathWord(plat), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrankPlatformKick,
    ::testing::Values(KickCase{"RisingAt16", kCrankPlatformKick + kCrankPlatformGravity, kCrankPlatformKick},
                      KickCase{"RisingJustBelow16", kCrankPlatformKick + kCrankPlatformGravity - 1,
                               2 * kCrankPlatformKick - 1}),
    CaseName());

// With run flag 0 the platform neither moves nor clears the word: the signal is left in place, not
// consumed.
TEST_F(CrankPlatform, ASignalThatDoesNotRunLeavesItAlone) {
    Object* obj = make(600);
    untilRest(obj, 200);
    trigger(plat, 0);
    frames(3);
    EXPECT_EQ(obj->state(), 1);
    EXPECT_NE(deathWord(plat), 0u);
}

// ---- Tilting platform ----------------------------------------------------------------------------

TEST_F(CityPlatforms, TheTiltCirclesWithin120AFullTurnEvery128Frames) {
    const uint32_t p = level().place(type("snkplat", "snkplat_"), 0, 0, 0);
    // The parameter is the starting phase, in units of 4096 to a turn. Each frame adds 4096 / 128
    // = 32, which is why the first frame shows phase 1024 + 32 = 1056.
    level().params(p, ParamBlock().i16(1024));
    loadOrFail();
    Object* obj = spawn(p);
    EXPECT_TRUE(obj->flags & OBJ_NOT_KEY_DRIVEN);
    frames();
    // Phase 1056: tilt (960 cos, 960 sin) / 8.
    EXPECT_NEAR(obj->rot.x, 960.0 * std::cos(1056 * M_PI / 2048) / 8, 1.0);
    EXPECT_NEAR(obj->rot.y, 960.0 * std::sin(1056 * M_PI / 2048) / 8, 1.0);
    // Taken after the first frame, so the 127 frames of the loop and the single one after it make
    // up the 128 of a full turn.
    const SVector first = obj->rot;
    int16_t most = 0;
    for (int i = 0; i < 127; ++i) {
        frames();
        most = std::max<int16_t>(most, std::max<int16_t>(int16_t(std::abs(obj->rot.x)), int16_t(std::abs(obj->rot.y))));
    }
    frames();
    EXPECT_EQ(xyz(obj->rot), xyz(first)) << "a full circle in 128 frames";
    // Steps of 32 from 1056 land exactly on 2048, where the cosine is -1, so the full 960 / 8 =
    // 120 is reached and not just approached.
    EXPECT_EQ(most, 120);
}

// ---- Swinging platforms --------------------------------------------------------------------------

class SwingPair : public CityPlatforms {
  protected:
    uint32_t a = 0, b = 0;
    Object* pa = nullptr;
    Object* pb = nullptr;
    static constexpr uint32_t kRadius = 1000, kStep = 64;
    // ASSERT macros need a void function, so the pair is left in pa and pb instead of being
    // returned.
    void make() {
        const uint32_t t = type("spnplat", "spnplat_", {}, 40, {kRadius, kStep});
        a = level().place(t, 0, 0, 0);
        // The second platform is placed exactly kRadius away along x, so the pair starts at angle
        // 0 and already at the right distance.
        b = level().place(t, 1000, 0, 0);
        // Each block holds a flags word at byte 0, the partner's placement at byte 4 and the
        // partner's object at byte 8. The two blocks name each other, and the flags and object
        // words start at 0 for the platforms to fill in.
        level().params(a, ParamBlock().u32(0).ptr(b).u32(0));
        level().params(b, ParamBlock().u32(0).ptr(a).u32(0));
        signals();
        std::string why;
        ASSERT_TRUE(load(&why)) << why;
        pa = spawn(a);
        ASSERT_NE(pa, nullptr);
        // Only the first platform is spawned here. The second is whatever object its placement has
        // by then, or null if none was made.
        pb = placement(b)->liveObject() != 0 ? ptr32<Object>(placement(b)->liveObject()) : nullptr;
        // The hero is put well away from the pair, so touches come only from hit().
        heroAt(5000, 5000, 0);
    }
    uint32_t flagsOf(uint32_t place) { return rd32(ptr32<uint8_t>(placement(place)->params(), 12)); }
    Addr32 objectWord(uint32_t place) { return rd32(ptr32<uint8_t>(placement(place)->params(), 12) + 8); }
    // Measured in x and y only, as the swing is a turn about the vertical.
    double distance() const {
        const double dx = pb->pos.x - pa->pos.x, dy = pb->pos.y - pa->pos.y;
        return std::sqrt(dx * dx + dy * dy);
    }
};

TEST_F(SwingPair, TheFirstMadeCreatesItsPartnerAndBothKnowEachOther) {
    make();
    ASSERT_NE(pb, nullptr) << "the partner is made with it";
    // Flag 1 marks the one made first and flag 2 the one it created.
    EXPECT_EQ(flagsOf(a), 1u);
    EXPECT_EQ(flagsOf(b), 2u);
    EXPECT_TRUE(placement(b)->flags() & PLACE_NO_INIT);
    EXPECT_EQ(objectWord(a), addr32(pb));
    EXPECT_EQ(objectWord(b), addr32(pa));
    EXPECT_EQ(firstOwnWord(pb), 1) << "its init ran: direction 1";
}

TEST_F(SwingPair, MadeAgainItLinksTheLivingPartnerInsteadOfASecondOne) {
    make();
    const int32_t before = list->activeCount;
    // Killing and then sweeping takes the first platform off the active list while its partner
    // lives on. The count taken before includes both, so an equal count after the respawn means
    // that only one object was added.
    objectKill(pa);
    objectSweepDead(list, kSweepMaskCull);
    Object* again = spawn(a);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(list->activeCount, before) << "no second partner";
    EXPECT_EQ(objectWord(a), addr32(pb));
    // The survivor's block has to be pointed at the new object, because the address it held
    // belonged to the one swept away.
    EXPECT_EQ(objectWord(b), addr32(again));
}

TEST_F(SwingPair, EachTouchedFrameSwingsThePartnerByTheStepAtTheRadius) {
    make();
    for (int f = 0; f < 3; ++f) {
        // A touch lasts for one frame only, so it has to be repeated before each frame.
        hit(pa, kContactStoodOn, 0);
        frames();
    }
    EXPECT_NEAR(distance(), double(kRadius), 2.0);
    // Turns radians into the game's angle units, 2048 to half a turn. Three steps of 64 should
    // give 192.
    const double angle = std::atan2(double(pb->pos.y - pa->pos.y), double(pb->pos.x - pa->pos.x)) * 2048 / M_PI;
    EXPECT_NEAR(angle, 3.0 * kStep, 4.0) << "each swing rounds to whole units";
    frames(5);
    const double still = std::atan2(double(pb->pos.y - pa->pos.y), double(pb->pos.x - pa->pos.x)) * 2048 / M_PI;
    EXPECT_NEAR(still, angle, 0.01) << "no touch, no swing";
}

TEST_F(SwingPair, TheSoundPlaysOnceAtTheStartOfEachContinuousTouch) {
    make();
    auto count = [] {
        int n = 0;
        for (const Sound& s : captured().sounds())
            n += s.id == kSpinPlatformSound && s.volume == 127 && s.range == 5500;
        return n;
    };
    for (int f = 0; f < 4; ++f) {
        hit(pa, kContactStoodOn, 0);
        frames();
    }
    EXPECT_EQ(count(), 1);
    // One frame without a touch ends the continuous touch, so the next hit counts as a new start
    // and brings the total to 2.
    frames();
    hit(pa, kContactStoodOn, 0);
    frames();
    EXPECT_EQ(count(), 2);
}

TEST_F(SwingPair, APartnerPushedByAWallReversesTheSwingOfItsCarrier) {
    make();
    const SVector before = pb->pos;
    touch(pb, Touch{.otherKind = CONTACT_TERRAIN, .push = SVector{3, -2, 1}});
    // The platform moves by twice the push: (3, -2, 1) becomes (6, -4, 2).
    EXPECT_EQ(xyz(pb->pos), (std::array<int, 3>{before.x + 6, before.y - 4, before.z + 2}));
    touch(pb, Touch{.otherKind = CONTACT_TERRAIN, .push = SVector{3, -2, 1}});
    EXPECT_EQ(pb->pos.x, before.x + 6) << "pushed once a frame";
    frames(); // pa swings pb backward this frame
    const double angle = std::atan2(double(pb->pos.y - pa->pos.y), double(pb->pos.x - pa->pos.x)) * 2048 / M_PI;
    EXPECT_LT(angle, -kStep / 2.0);
    hit(pa, kContactStoodOn, 0);
    frames();
    const double next = std::atan2(double(pb->pos.y - pa->pos.y), double(pb->pos.x - pa->pos.x)) * 2048 / M_PI;
    // One more step of kStep in the negative direction shows that the reversal lasts beyond the
    // frame in which the wall was met.
    EXPECT_NEAR(next, angle - kStep, 2.0) << "the hero's touch now swings it backward";
}

TEST_F(SwingPair, TheResetShrinksOnlyAPlatformAwayInBothXAndY) {
    make();
    trigger(b); // pb stands at its placement
    frames();
    EXPECT_EQ(pb->scale.x, 4096);
    EXPECT_EQ(rd32(placement(b)->raw + 44), 0u) << "the signal is used up all the same";
    // The placement is at (1000, 0), so (900, 300) is off in both axes, which the reset requires.
    pb->pos.x = 900;
    pb->pos.y = 300;
    trigger(b);
    frames();
    EXPECT_EQ(pb->scale.x, 4096 - 128);
    // One frame plus these 30 makes 31, and 4096 - 31 * 128 = 128, so the next frame reaches 0.
    frames(30);
    EXPECT_EQ(pb->scale.x, 128);
    frames();
    EXPECT_EQ(pb->scale.x, 0) << "32 frames from full size";
    EXPECT_EQ(xyz(pb->pos), (std::array<int, 3>{1000, 0, 0})) << "back at its placement";
    hit(pb, kContactStoodOn, 0);
    // Growing back takes the same 128 a frame: 31 * 128 = 3968 after these frames, and full size
    // on the 32nd.
    frames(31);
    EXPECT_EQ(pb->scale.x, 4096 - 128);
    frames();
    EXPECT_EQ(pb->scale.x, 4096);
}

} // namespace
