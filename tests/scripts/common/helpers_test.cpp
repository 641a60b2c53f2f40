/*
 * Checks the small shared routines that object scripts build on: distance arithmetic, optional and
 * death signals, contact tests, sound handles, group walks and spline starts. The arithmetic tests
 * call their routine directly. Those that need objects or signals describe placements and
 * parameter blocks through level(), load the level, spawn, then act and read back object fields or
 * what captured() recorded. Level offsets are turned into runtime addresses with addr(), after the
 * load.
 */
#include "game/scripts/common/helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct EstimateCase {
    const char* name;
    int32_t dx, dy, dz;
    int32_t expected; // (30 max + 12 mid + 9 min) / 32 of the absolute values
};

class DistanceEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(DistanceEstimate, WeighsTheSortedAbsoluteComponents) {
    const EstimateCase& c = GetParam();
    EXPECT_EQ(distanceEstimate(c.dx, c.dy, c.dz), c.expected);
}

// TwoAxes gives (30 x 32 + 12 x 32 + 9 x 0) / 32 = 42. OrderDoesNotMatter sorts to 30, 20, 10, and
// 1230 / 32 = 38.4 is cut to 38. LargeStaysExact has a weighted sum of 5,100,000, so neither the
// components nor the sum may be narrowed to sixteen bits.
INSTANTIATE_TEST_SUITE_P(Vectors, DistanceEstimate,
                         ::testing::Values(EstimateCase{"Zero", 0, 0, 0, 0},
                                           EstimateCase{"OneAxis", 32, 0, 0, 30},
                                           EstimateCase{"NegativeAxis", 0, -32, 0, 30},
                                           EstimateCase{"TwoAxes", 32, 0, -32, 42},
                                           EstimateCase{"Diagonal", 32, 32, 32, 51},
                                           EstimateCase{"OrderDoesNotMatter", 10, 30, 20, 38},
                                           EstimateCase{"Truncates", 1, 0, 0, 0},
                                           EstimateCase{"LargeStaysExact", 100000, 100000, 100000, 159375}),
                         CaseName());

TEST(ProxsigDistance, IsTheFlooredRootOfTheUnsignedSumOfSquares) {
    const int16_t a[3] = {3, 4, 0}, b[3] = {-32768, -32768, -32768}, c[3] = {1, 1, 1};
    EXPECT_EQ(proxsigDistance(a), 5u);
    // 3 x 2^30 does not fit a signed word; its root is 56755.8.
    EXPECT_EQ(proxsigDistance(b), uint32_t(std::floor(std::sqrt(3.0 * 1073741824.0))));
    // The root of 3 is about 1.73, so rounding to nearest would give 2 here.
    EXPECT_EQ(proxsigDistance(c), 1u);
}

TEST(Offset16, TruncatesEachComponentToSixteenBits) {
    int16_t out[3];
    offset16(SVector{30000, -30000, 5}, SVector{-30000, 30000, 7}, out);
    // The result is the first vector minus the second: 30000 - (-30000) = 60000, which wraps to
    // 60000 - 65536 = -5536. Clamping to 32767 would fail.
    EXPECT_EQ(out[0], -5536);
    EXPECT_EQ(out[1], 5536);
    EXPECT_EQ(out[2], -2);
}

class ScriptHelpers : public ScriptTest {};

TEST_F(ScriptHelpers, OptionalSignalsFollowOnlyTheirMarker) {
    const uint32_t signal = countingSignal(0);
    // Each block is a marker word followed by a signal pointer. The pointer counts only when the
    // marker equals the one asked for, so the other marker, an unrelated 667 or no block at all
    // gives 0.
    const uint32_t a = level().block(ParamBlock().u32(kSignalMarker).ptr(signal));
    const uint32_t b = level().block(ParamBlock().u32(kSignalMarkerAlt).ptr(signal));
    const uint32_t c = level().block(ParamBlock().u32(667).ptr(signal));
    loadOrFail();
    EXPECT_EQ(optionalSignal(addr(a), kSignalMarker), addr(signal));
    EXPECT_EQ(optionalSignal(addr(a), kSignalMarkerAlt), 0u);
    EXPECT_EQ(optionalSignal(addr(b), kSignalMarkerAlt), addr(signal));
    EXPECT_EQ(optionalSignal(addr(c), kSignalMarker), 0u);
    EXPECT_EQ(optionalSignal(0, kSignalMarker), 0u);
}

TEST_F(ScriptHelpers, AForcedRunIgnoresTheRunFlagAndAFlaggedRunObeysIt) {
    const uint32_t off = countingSignal(0, 0), on = countingSignal(1, 1);
    loadOrFail();
    scriptSignalForced(hero, addr(off));
    scriptSignalFlagged(hero, addr(off));
    scriptSignalFlagged(hero, addr(on));
    scriptSignalForced(hero, 0);
    EXPECT_EQ(logicVariables[0], 1);
    EXPECT_EQ(logicVariables[1], 1);
    // Three calls are captured, since the null signal is dropped. The flagged call on the signal
    // whose flag is 0 is among them, recorded with run 0, so variable 0 keeps the 1 that the
    // forced call gave it.
    ASSERT_EQ(captured().signals.size(), 3u);
    EXPECT_EQ(captured().signals[1].run, 0);
}

TEST_F(ScriptHelpers, TheDeathSignalTriggerActsOnceAndClearsTheWord) {
    const uint32_t def = type("thing", "");
    const uint32_t p = level().place(def, 0, 0, 0), q = level().place(def, 0, 0, 0);
    const uint32_t waiting = countingSignal(0, 0), running = countingSignal(0, 1);
    level().deathSignal(p, running);
    level().deathSignal(q, waiting);
    loadOrFail();
    Object* a = spawn(p);
    Object* b = spawn(q);
    // With a run flag of 0 the word stays in place and can still be taken later; deathSignalTake
    // ignores the flag. Both routines clear the word when they act, which is why a second call
    // returns false.
    EXPECT_FALSE(deathSignalTakeIfRun(b)); // run flag 0: not yet
    EXPECT_EQ(deathSignalWord(b), addr(waiting));
    EXPECT_TRUE(deathSignalTakeIfRun(a));
    EXPECT_EQ(deathSignalWord(a), 0u);
    EXPECT_FALSE(deathSignalTakeIfRun(a));
    EXPECT_TRUE(deathSignalTake(b));
    EXPECT_FALSE(deathSignalTake(b));
}

// One contact and the two answers expected: `any` for the class test alone, `hero` for the test
// that also wants the hero as the hitter. minClass is inclusive.
struct ContactCase {
    const char* name;
    int16_t kind;
    uint8_t cls;
    bool fromHero;
    int32_t minClass;
    bool any, hero;
};

class ContactPredicates : public ScriptTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactPredicates, TestKindClassAndHitter) {
    const ContactCase& c = GetParam();
    const uint32_t p = level().place(type("thing", ""), 0, 0, 0),
                   q = level().place(type("other", ""), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    Object* other = spawn(q);
    bool any = false, byHero = false;
    // The lambda given to collide captures nothing, so it reaches this test's locals through
    // static pointers. They must be set before hit(), and again in each run, because the locals
    // they point at end with the test.
    static bool* sAny;
    static bool* sHero;
    static int32_t sMin;
    sAny = &any, sHero = &byHero, sMin = c.minClass;
    obj->collide = [](Object* o, GameState* g) {
        *sAny = contactHitByClass(o->collision, sMin);
        *sHero = contactHeroHitByClass(o->collision, g, sMin);
    };
    hit(obj, c.kind, c.cls, c.fromHero ? hero : other);
    EXPECT_EQ(any, c.any);
    EXPECT_EQ(byHero, c.hero);
}

INSTANTIATE_TEST_SUITE_P(Contacts, ContactPredicates,
                         ::testing::Values(ContactCase{"HeroAtThreshold", 1, 6, true, 6, true, true},
                                           ContactCase{"HeroBelowThreshold", 1, 5, true, 6, false, false},
                                           ContactCase{"HeroAboveThreshold", 1, 9, true, 8, true, true},
                                           ContactCase{"ObjectAtThreshold", 1, 8, false, 8, true, false},
                                           ContactCase{"StandingIsNoHit", 4, 9, true, 6, false, false},
                                           ContactCase{"FaceIsNoHit", 2, 9, true, 6, false, false}),
                         CaseName());

TEST_F(ScriptHelpers, SoundHandlesAreStoppedOnceAndWaitsEndWithoutASound) {
    // Handle 33 counts as finished although it is not 0, and releasing it zeroes the variable
    // without a stop being recorded.
    uint32_t handle = 5, bad = 33;
    busySound = 5;
    EXPECT_FALSE(scriptSoundFinished(handle));
    EXPECT_TRUE(scriptSoundFinished(0));
    EXPECT_TRUE(scriptSoundFinished(bad));
    scriptSoundRelease(&handle);
    // The first release zeroed the handle, so this one finds 0 and stops nothing.
    scriptSoundRelease(&handle);
    scriptSoundRelease(&bad);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(captured().stoppedSounds(), (std::vector<uint32_t>{5}));
    // The engine's own service: no device keeps any sound playing.
    gScriptServices = ScriptServices{};
    // busySound is still 5, but the replaced services no longer consult it, so a script waiting
    // for this sound would go on.
    EXPECT_TRUE(scriptSoundFinished(5));
}

TEST_F(ScriptHelpers, GroupIterationVisitsLiveUnkilledMembersInListOrder) {
    const uint32_t def = type("member", "");
    const uint32_t a = level().place(def, 0, 0, 0), b = level().place(def, 1, 0, 0),
                   c = level().place(def, 2, 0, 0), d = level().place(def, 3, 0, 0);
    // The list order differs from the placement order, and the walk is started from a. Seeing d
    // first shows that the whole group is visited from its head, with the starting object included
    // in its own place.
    level().group({d, a, b, c});
    loadOrFail();
    Object* oa = spawn(a);
    Object* ob = spawn(b);
    Object* od = spawn(d); // c is never made
    objectKill(ob);
    std::vector<Object*> seen;
    forEachLiveGroupMember(oa, [&](Object* o) { seen.push_back(o); });
    EXPECT_EQ(seen, (std::vector<Object*>{od, oa}));
}

TEST_F(ScriptHelpers, StartingASplineSetsTheRunAndLetsALoopSoundStartUnlessSoundsAreOff) {
    const uint32_t p = level().place(doorType("door"), 0, 0, 0),
                   q = level().place(doorType("door2"), 0, 0, 0);
    loadOrFail();
    Object* a = spawn(p);
    Object* b = spawn(q);
    a->flags |= OBJ_NOT_KEY_DRIVEN;
    b->flags2 |= kFlags2LoopSoundOff;
    placementSplineStart(a);
    placementSplineStart(b);
    // One comparison over both bits shows that the start cleared OBJ_NOT_KEY_DRIVEN and set
    // keysPlaying.
    EXPECT_EQ(a->flags & (OBJ_NOT_KEY_DRIVEN | keysPlaying), uint32_t(keysPlaying));
    EXPECT_TRUE(a->flags2 & kFlags2LoopSoundAllowed);
    // kFlags2LoopSoundOff withholds only the sound permission; the spline run starts all the same.
    EXPECT_FALSE(b->flags2 & kFlags2LoopSoundAllowed);
    EXPECT_TRUE(b->flags & keysPlaying);
}

} // namespace
