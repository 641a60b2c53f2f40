// The swooping flyer and the box hopper: patrols, notice, dives and hops, their squares and leashes,
// and the blows that shatter them.
#include "game/scripts/unreg/hunters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/core/maths.h"
#include "game/objects/objref.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Radius 500, orbit step 32, speed 20, turn 64, wait 10, heights 200..600, notice 1000, leash 2000^2.
const std::vector<uint32_t> kFlyerData = {500, 32, 20, 64, 10, 200, 600, 1000, 4000000};

class Flyer : public ScriptTest {
  protected:
    Object* f = nullptr;
    uint32_t p = 0;
    void build(bool withBlock = true) {
        p = level().place(type("flyer", "swpflyr_", {}, 40, kFlyerData), 0, 0, 1000);
        if (withBlock) level().params(p, ParamBlock().i32(0).i32(0).i32(0));
        loadWithReason();
        heroAt(8000, 0, 0);
        f = spawn(p);
    }
    SwoopFlyerData& d() { return scriptData<SwoopFlyerData>(f); }
    int32_t param(uint32_t i) { return rdI32(ptr32<uint8_t>(f->params + 4 * i, 4)); }
    // The hero at `distance` from the flyer along x, at the flyer's height less 400 (inside the band).
    void heroAtDistance(int16_t distance) { heroAt(int16_t(f->pos.x + distance), f->pos.y, int16_t(f->pos.z - 400)); }
};

// Patrolling, the orbit angle grows by its step without wrapping and the target runs round home at the
// orbit radius; above the highest band the flyer sinks 20 a frame.
TEST_F(Flyer, PatrolsRoundHomeAndSinksToItsBand) {
    build();
    frames();
    EXPECT_EQ(param(2), 32);
    EXPECT_EQ(param(0), rcos(32) * 500 >> 12);
    EXPECT_EQ(param(1), rsin(32) * 500 >> 12);
    EXPECT_EQ(f->pos.z, 980);
    frames(199);
    EXPECT_EQ(param(2), 6400) << "no wrap";
    EXPECT_EQ(d().state, 0);
}

// The hero within the notice range starts the circling once the wait has run out (frame 10), not before.
TEST_F(Flyer, NoticesTheHeroWhenTheWaitRunsOut) {
    build();
    heroAt(600, 0, 600);
    frames(9);
    EXPECT_EQ(d().state, 0);
    frames();
    EXPECT_EQ(d().state, 1);
}

// A circling flyer whose wait has run out dives only at 90001 <= distance^2 < 1000000.
struct DiveCase {
    const char* name;
    int16_t distance;
    bool dives;
};
class FlyerDive : public Flyer, public ::testing::WithParamInterface<DiveCase> {};
TEST_P(FlyerDive, DivesOnlyBetween300And1000) {
    build();
    d().state = 1;
    d().timer = 1;
    heroAtDistance(GetParam().distance);
    frames();
    EXPECT_EQ(d().state, GetParam().dives ? 2 : 1);
    if (GetParam().dives) {
        EXPECT_EQ(d().speed, kSwoopBackSpeed);
        EXPECT_EQ(d().turn, 128);
    }
}
INSTANTIATE_TEST_SUITE_P(Distances, FlyerDive,
                         ::testing::Values(DiveCase{"At300", 300, false}, DiveCase{"At301", 301, true},
                                           DiveCase{"At999", 999, true}, DiveCase{"At1000", 1000, false}),
                         CaseName());

// The wind-up climbs 20 a frame for 7 frames; the dive then sinks by a fifteenth of the height above
// the hero each frame, at a fifteenth of the distance (at least 60), and ends after 14 frames.
TEST_F(Flyer, WindsUpThenDivesFor14Frames) {
    build();
    d().state = 2;
    d().timer = 0;
    heroAt(int16_t(f->pos.x + 8000), f->pos.y, 0);
    const int16_t z0 = f->pos.z;
    frames(6);
    EXPECT_EQ(d().state, 2);
    EXPECT_EQ(f->pos.z, z0 + 120);
    // The seventh frame starts the dive from the heights and distance at its start.
    const int32_t heightAbove = f->pos.z - hero->pos.z;
    const double dist = std::hypot(hero->pos.x - f->pos.x, hero->pos.y - f->pos.y);
    frames();
    EXPECT_EQ(d().state, 3);
    EXPECT_EQ(d().sink, heightAbove / 15);
    EXPECT_NEAR(d().speed, std::max(dist / 15, 60.0), 1);
    frames(13);
    EXPECT_EQ(d().state, 3);
    frames();
    EXPECT_EQ(d().state, 1);
    EXPECT_EQ(d().speed, 20);
    EXPECT_EQ(d().timer, 10);
}

// Reaching within 100 of the hero ends the dive at once.
TEST_F(Flyer, DiveEndsWithin100) {
    build();
    d().state = 3;
    d().timer = 0;
    heroAtDistance(99);
    const int32_t orbit = param(2);
    frames();
    EXPECT_EQ(d().state, 1);
    EXPECT_EQ(param(2), orbit + 32 + 2304);
}

// The leash compares the raw word with the squared distance from home to the hero.
TEST_F(Flyer, LeashSendsItHome) {
    build();
    d().state = 1;
    d().timer = 50;
    heroAt(1999, 0, 600);
    frames();
    EXPECT_EQ(d().state, 1);
    heroAt(2001, 0, 600);
    frames();
    EXPECT_EQ(d().state, 0);
    EXPECT_EQ(d().timer, 10);
}

// Without a block the flyer does nothing.
TEST_F(Flyer, WithoutABlockDoesNothing) {
    build(false);
    heroAt(500, 0, 0);
    frames(30);
    EXPECT_EQ(xyz(f->pos), (std::array<int, 3>{0, 0, 1000}));
}

// A blow from a stronger primitive shatters the object; an equal one or the ground does not.
struct BlowCase {
    const char* name;
    int16_t kind;
    uint8_t otherClass, ownClass;
    bool shatters;
};
const BlowCase kBlows[] = {
    {"Stronger", CONTACT_SPHERE, 8, 2, true},
    {"StrongerBox", CONTACT_BOX, 3, 2, true},
    {"Equal", CONTACT_SPHERE, 2, 2, false},
    {"Weaker", CONTACT_SPHERE, 1, 2, false},
    {"Ground", CONTACT_TERRAIN, 9, 0, false},
};
class FlyerBlows : public Flyer, public ::testing::WithParamInterface<BlowCase> {};
TEST_P(FlyerBlows, ShattersOnlyUnderAStrongerPrimitive) {
    build();
    Touch t;
    t.otherKind = GetParam().kind;
    t.otherClass = GetParam().otherClass;
    t.ownClass = GetParam().ownClass;
    ObjectRef ref;
    objectRefSet(&ref, f);
    touch(f, t);
    EXPECT_EQ(captured().lines(), GetParam().shatters ? std::vector<std::string>{"sound 0"} : std::vector<std::string>{});
    frames(2);
    EXPECT_EQ(objectRefGet(ref) == nullptr, GetParam().shatters);
}
INSTANTIATE_TEST_SUITE_P(Blows, FlyerBlows, ::testing::ValuesIn(kBlows), CaseName());

class Hopper : public ScriptTest {
  protected:
    Object* h = nullptr;
    uint32_t p = 0;
    // A hopper at the origin in a square of half-size `half`, step 10, notice distance 500.
    void build(int32_t half = 1000) {
        p = level().place(type("hopper", "boxhopr_", {}, 40, {10, 250000}), 0, 0, 0);
        level().params(p, ParamBlock().i32(half));
        loadWithReason();
        heroAt(8000, 8000, 0);
        h = spawn(p);
    }
    BoxHopperData& d() { return scriptData<BoxHopperData>(h); }
};

// Init walks and turns the object a quarter back; the level's placement keeps its yaw, so a second spawn
// starts the same way.
TEST_F(Hopper, EachSpawnTurnsItsOwnYawAQuarterBack) {
    build();
    EXPECT_EQ(d().state, 1);
    EXPECT_EQ(d().hopStep, 32);
    EXPECT_EQ(h->rot.z, -1024);
    EXPECT_EQ(placement(p)->yaw(), 0);
    objectKillUnlessDead(h);
    frames();
    placement(p)->setFlags(placement(p)->flags() & ~0x8u);
    Object* again = spawn(p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rot.z, -1024);
    EXPECT_EQ(placement(p)->yaw(), 0);
}

// Wandering, it never steps out of its home square.
TEST_F(Hopper, NeverWalksOutOfItsSquare) {
    build(300);
    for (int i = 0; i < 3000; ++i) {
        frames();
        ASSERT_LE(std::abs(h->pos.x), 300) << i;
        ASSERT_LE(std::abs(h->pos.y), 300) << i;
    }
}

// The hero within reach with the way clear: a hop of 32 a frame up to home + 128 and back to home, then
// the chase at double the step.
TEST_F(Hopper, HopsThenChases) {
    build();
    heroAt(300, 0, 0);
    const int expectZ[] = {32, 64, 96, 128, 96, 64, 32, 0};
    for (int i = 0; i < 8; ++i) {
        frames();
        EXPECT_EQ(h->pos.z, expectZ[i]) << i;
        EXPECT_EQ(d().state, i < 7 ? 2 : 3) << i;
    }
    EXPECT_EQ(captured().lines().front(), "sound 0");
    const SVector before = h->pos;
    frames();
    EXPECT_EQ(d().state, 3);
    EXPECT_NEAR(std::hypot(h->pos.x - before.x, h->pos.y - before.y), 20, 1);
    // The hero escapes: the chase ends with a turn on the spot of 8..39 frames.
    heroAt(3000, 0, 0);
    frames();
    EXPECT_EQ(d().state, 0);
    EXPECT_GE(d().timer, 8);
    EXPECT_LE(d().timer, 39);
}

// A hop whose look-ahead (the root of the notice distance) leaves the square is not taken.
TEST_F(Hopper, DoesNotHopWhenTheWayLeavesTheSquare) {
    build(300);
    heroAt(200, 0, 0);
    frames();
    EXPECT_NE(d().state, 2);
    EXPECT_EQ(h->pos.z, 0);
}

TEST_F(Hopper, ShattersUnderAStrongerBlowWithoutASound) {
    build();
    Touch t;
    t.otherClass = 8;
    ObjectRef ref;
    objectRefSet(&ref, h);
    touch(h, t);
    EXPECT_TRUE(captured().lines().empty());
    frames(2);
    EXPECT_EQ(objectRefGet(ref), nullptr);
}

} // namespace
