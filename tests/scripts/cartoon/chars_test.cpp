// The cartoon characters and props: the mushroom's idles, reactions, hits and drops; the requested
// animation and the hit signal of the prop; the ball on its parent's track.
#include "game/scripts/cartoon/chars.h"

#include <gtest/gtest.h>

#include "game/objects/collision.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// The part number hit() passes for a blow that counts as an attack. The tests pass 0 in the same
// place for a mere touch, which the characters must ignore.
constexpr uint8_t kAttack = 8;

// Shared fixture of all the characters here. The base SetUp must run first, because the theme is
// set on the level it prepares. Each test then describes types, placements and blocks, loads the
// level, and only after that spawns objects and steps frames.
class Chars : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    // Stays 0 until collectable() runs, and liveCollectables() then counts nothing.
    uint32_t coldDef = 0;
    // The collectable that drops make; call before the level is loaded.
    void collectable() { coldDef = type("cold", "", {}, 10); }
    // Walks the active list and counts the objects of the collectable's type that are not flagged
    // killed. The count is cumulative over a test: nothing is subtracted for earlier drops unless
    // they have been killed or have left the list.
    size_t liveCollectables() const {
        size_t n = 0;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (coldDef != 0 && o->def == def(coldDef) && !(o->flags & OBJ_KILLED)) ++n;
        return n;
    }
    // The type's data record, pointed to from its ObjectDef.
    void typeData(uint32_t def, const ParamBlock& record) { level().w.pointer(def + 28, level().block(record)); }
};

// Biting flower ------------------------------------------------------------------------------------------

struct AimCase {
    const char* name;
    // 0 leaves the bearing alone; 1 holds it to the arc from start to end. A start greater than
    // the end means the arc passes through 0.
    uint32_t mode;
    int16_t start, end;
    int32_t bearing, want;
};
class BitingFlowerAim : public ::testing::TestWithParam<AimCase> {};

// With the arc 3500 to 500 the bearings outside it run from 500 to 3500, so their midpoint is
// 2000: 1999 goes to 500 and 2000 already goes to 3500. With the plain arc 1000 to 2000, 500 is
// raised to 1000 and 3000 is lowered to 2000. In mode 0 the same 3000 passes through unchanged.
TEST_P(BitingFlowerAim, KeepsTheBearingToItsArc) {
    const AimCase& c = GetParam();
    EXPECT_EQ(daisyAimBearing(c.bearing, DaisyBlock{c.mode, c.start, c.end}), c.want);
}

// An arc through 0 sends a bearing outside it to the nearer end; the midpoint goes to the arc's start.
INSTANTIATE_TEST_SUITE_P(Table, BitingFlowerAim,
                         ::testing::Values(AimCase{"ThroughZeroMidpointToStart", 1, 3500, 500, 2000, 3500},
                                           AimCase{"ThroughZeroBelowMidpointToEnd", 1, 3500, 500, 1999, 500},
                                           AimCase{"ThroughZeroInside", 1, 3500, 500, 100, 100},
                                           AimCase{"PlainArcBelow", 1, 1000, 2000, 500, 1000},
                                           AimCase{"PlainArcAbove", 1, 1000, 2000, 3000, 2000},
                                           AimCase{"PlainArcInside", 1, 1000, 2000, 1500, 1500},
                                           AimCase{"FreeAim", 0, 1000, 2000, 3000, 3000}),
                         CaseName());

class BitingFlower : public Chars {
  protected:
    uint32_t flowerDef = 0, flower = 0, other = 0;
    // Animations: 0 idle (4), 1 and 2 waking (3 each), 3 after the bite (4), 4 watching (20), 5 (3),
    // 6 the bite (50), 7 hit (5). Its head: a sphere numbered 1.
    void build(bool arc = false) {
        // The types, placements, group and block are all laid down before loadOrFail(); the head
        // is numbered after it, because headSphere() follows addresses in the loaded image. The
        // hero starts 8000 away, outside the notice radius of 2500, so a flower stays idle until a
        // test moves him.
        ScriptTypeSpec spec;
        spec.name = "flower";
        spec.script = "daisy___";
        spec.animFrames = {4, 3, 3, 4, 20, 3, 50, 5};
        spec.sphere = 80;
        flowerDef = level().type(spec);
        type("elmpuff", "", {}, 10);
        flower = level().place(flowerDef, 0, 0, 0);
        other = level().place(flowerDef, 3000, 0, 0);
        level().group({flower, other});
        // The block has the fields of DaisyBlock in order: mode 1, then the arc's start 1000 and
        // end 2000. Without it the flower aims freely.
        if (arc) level().params(flower, ParamBlock().u32(1).i16(1000).i16(2000));
        loadOrFail();
        headSphere()[coll::kSphereKind] = kDaisyHeadNumber;
        heroAt(0, 8000, 0);
        gs->hitPoints = 5;
        hero->scale = SVector{4096, 4096, 4096};
    }
    // The type's one collision sphere (the fixture's box model carries it when asked for a sphere).
    uint8_t* headSphere() {
        // Follows four addresses: the first word of the model table gives the model, the word at
        // model + 12 a table, that table's first word a set, and the word at set + 4 the sphere.
        // The sphere is reached from the type and not from an object, so both flowers share it and
        // a bite by one changes what is read for the other.
        const Addr32 model = rd32(ptr32<uint8_t>(def(flowerDef)->modelTable(), 4));
        const Addr32 table = rd32(ptr32<uint8_t>(model + 12, 4));
        const Addr32 set = rd32(ptr32<uint8_t>(table, 4));
        return ptr32<uint8_t>(rd32(ptr32<uint8_t>(set + 4, 4)), coll::kSphereBytes);
    }
    DaisyData& data(Object* o) { return scriptData<DaisyData>(o); }
    uint32_t flowerType() const { return flowerDef; }
};

TEST_F(BitingFlower, BitesAHeroWithinItsBiteRadiusMovingItsHeadAlongTheBite) {
    build();
    Object* f = spawn(flower);
    ASSERT_NE(data(f).head, 0u);
    heroAt(0, 1500, 0);
    frames(1);
    ASSERT_EQ(data(f).state, DAISY_BITE);
    // The bite animation has 50 frames, so both frame 35 and frame 43 are reached while it still
    // plays.
    while (f->frame < 35)
        frames(1);
    const uint8_t* s = headSphere();
    EXPECT_EQ(rdI16(s + coll::kSphereCentre + 2), 0); // frame 35: (0, 0, 1000)
    EXPECT_EQ(rdI16(s + coll::kSphereCentre + 4), 1000);
    EXPECT_EQ(rd16(s + coll::kSphereRadius), 300);
    // The squared radius is stored beside the radius and the two must change together: 300 * 300 =
    // 90000.
    EXPECT_EQ(rd32(s + coll::kSphereRadiusSq), 90000u);
    while (f->frame < 43)
        frames(1);
    EXPECT_EQ(rd16(s + coll::kSphereRadius), 1); // switched off
    while (data(f).state == DAISY_BITE)
        frames(1);
    EXPECT_EQ(data(f).state, DAISY_AFTER_BITE);
    while (data(f).state == DAISY_AFTER_BITE)
        frames(1);
    // Back to idle with a cool-down: no second bite at once.
    EXPECT_EQ(data(f).state, DAISY_IDLE);
    // The hero has not moved from 1500, well within the bite radius, so the cool-down alone holds
    // back the next bite during the two frames below.
    EXPECT_GT(data(f).cooldown, 50);
    frames(2);
    EXPECT_NE(data(f).state, DAISY_BITE);
}

TEST_F(BitingFlower, AHeroBeyondTheBiteRadiusIsOnlyWatched) {
    build();
    Object* f = spawn(flower);
    heroAt(2200, 0, 0); // within notice (2500), not bite (2000)
    const int16_t before = f->rot.z;
    frames(1);
    EXPECT_NE(data(f).state, DAISY_BITE);
    EXPECT_NE(f->rot.z, before); // turned toward him, 128 a frame
    // The turn is a fixed step and not a jump to the hero's bearing, so one frame changes the yaw
    // by exactly 128 in either direction.
    EXPECT_EQ(std::abs(f->rot.z - before), 128);
}

// The hit is reported against the flower's own head number, and the waking of the other flower in
// the group shows that it counted. Frame 40 lies after the head has reached its full radius and
// before frame 43, by which it is switched off.
TEST_F(BitingFlower, ItsHeadHurtsTheHeroLateInTheBiteAndWakesItsGroup) {
    build();
    Object* f = spawn(flower);
    Object* g = spawn(other);
    heroAt(0, 1500, 0);
    frames(1);
    while (f->frame < 40)
        frames(1);
    hitOwn(f, kContactHit, 0, kDaisyHeadNumber, 0);
    EXPECT_EQ(data(g).state, DAISY_WAKING);
    EXPECT_EQ(data(f).state, DAISY_BITE); // the biter itself bites on
}

// At frame 36 the sphere already has its full radius of 300, yet a contact must still do nothing.
// Together with the test above this puts the first harmful frame after 36 and no later than 40.
TEST_F(BitingFlower, ItsHeadEarlyInTheBiteHurtsNobody) {
    build();
    Object* f = spawn(flower);
    Object* g = spawn(other);
    heroAt(0, 1500, 0);
    frames(1);
    while (f->frame < 36)
        frames(1);
    hitOwn(f, kContactHit, 0, kDaisyHeadNumber, 0);
    EXPECT_EQ(data(g).state, DAISY_IDLE);
}

// Follows the whole chain after an attack: hit, dizzy, recover. The state and the flag change
// inside the hit itself, before a frame has run, while the shrinking waits for the next frame.
TEST_F(BitingFlower, AnAttackShrinksItDizziesItAndItSpringsBack) {
    build();
    Object* f = spawn(flower);
    hit(f, kContactHit, kAttack);
    EXPECT_EQ(data(f).state, DAISY_HIT);
    EXPECT_NE(f->flags2 & kDaisyHitFlag2, 0u);
    frames(1);
    // One step of 224 from the full size 4096 gives 3872. Sixteen such steps would give exactly
    // 512, the lower bound checked once the hit is over.
    EXPECT_EQ(f->scale.x, 4096 - 224);
    hit(f, kContactHit, kAttack); // ignored while hit
    EXPECT_EQ(data(f).state, DAISY_HIT);
    int n = 0;
    while (data(f).state == DAISY_HIT && n++ < 50)
        frames(1);
    EXPECT_EQ(data(f).state, DAISY_DIZZY);
    EXPECT_GE(f->scale.x, 512);
    frames(1);
    // Stops the test here if nothing was played, since back() on an empty list is undefined.
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds().back().id, kDaisyDizzySound);
    n = 0;
    while (data(f).state == DAISY_DIZZY && n++ < 50)
        frames(1);
    ASSERT_EQ(data(f).state, DAISY_RECOVER);
    n = 0;
    // The state is tested before n is raised, so when the loop ends by a change of state n is
    // exactly the number of frames run. The cap of 100 only keeps a flower that never recovers
    // from hanging the test.
    while (data(f).state == DAISY_RECOVER && n++ < 100)
        frames(1);
    EXPECT_EQ(n, 60);
    EXPECT_EQ(f->scale.x, 4096);
    EXPECT_EQ(captured().sounds().back().id, kDaisyRecoverSound);
}

// The hero is 1500 away in both halves, within the bite radius, so only the yaw decides. The 1024
// is the offset between rot.z and the arc's units: 2000 + 1024 stands on the arc's end and must
// not bite, 1500 + 1024 is in its middle and bites.
TEST_F(BitingFlower, AnArcAimerWhoseYawIsAtAnArcEndDoesNotBite) {
    build(true);
    Object* f = spawn(flower);
    f->rot.z = 2000 + 1024;
    heroAt(0, -1500, 0);
    frames(1);
    EXPECT_NE(data(f).state, DAISY_BITE);
    f->rot.z = 1500 + 1024;
    frames(1);
    EXPECT_EQ(data(f).state, DAISY_BITE);
}

// CartoonMushroom ------------------------------------------------------------------------------------------------

class CartoonMushroom : public Chars {
  protected:
    uint32_t fungusDef = 0, fungus = 0;
    // Animations: 0 idle (4 frames), 1 reaction (5), 2 hit (6), 3 second idle (3).
    void build(const ParamBlock* record = nullptr, const ParamBlock* block = nullptr) {
        // A null record leaves the type without data, so the script falls back on its defaults; a
        // null block leaves the allowance to the record. The collectable and both blocks must be
        // in place before the load. The hero waits at 5000, outside the radius of either record.
        fungusDef = type("fungus", "funguy__", {4, 5, 6, 3});
        collectable();
        if (record != nullptr) typeData(fungusDef, *record);
        fungus = level().place(fungusDef, 0, 0, 0);
        if (block != nullptr) level().params(fungus, *block);
        loadOrFail();
        heroAt(0, 5000, 0);
    }
    // A record: radius 500, the given rules, idle list {0, 3}, reactions {1}, hit animation 2, drops at
    // hit frame 2 and at the end, waits min..max, `drops` allowed.
    ParamBlock record(uint32_t rules, int32_t minWait, int32_t maxWait, int32_t drops) {
        // Call this before build(), because the lists become part of the level that build() loads.
        // The record holds only their addresses, with each count written just before its list.
        const uint32_t idles = level().block(ParamBlock().u32(0).u32(3));
        const uint32_t reactions = level().block(ParamBlock().u32(1));
        // Each drop point is a 32-bit frame followed by four 16-bit values, 12 bytes in all. The
        // first entry drops at frame 2 of the hit animation; a frame of -1 means its end.
        const uint32_t points =
            level().block(ParamBlock().i32(2).i16(0).i16(0).i16(40).i16(0).i32(-1).i16(10).i16(0).i16(40).i16(0));
        // The fields go in the order the script reads them. The radius is stored squared, 500 *
        // 500 = 250000, so a distance can be compared without a square root.
        return ParamBlock()
            .i32(500 * 500)
            .u32(rules)
            .i32(2)
            .ptr(idles)
            .i32(1)
            .ptr(reactions)
            .i32(2)
            .i32(2)
            .ptr(points)
            .i32(minWait)
            .i32(maxWait)
            .i32(drops);
    }
    FunguyData& data(Object* o) { return scriptData<FunguyData>(o); }
};

TEST_F(CartoonMushroom, IdlesThroughItsListAndReactsToANearHeroOnceItsWaitIsOver) {
    const ParamBlock r = record(3, 20, 20, 3);
    build(&r);
    Object* m = spawn(fungus);
    EXPECT_EQ(m->anim, 0);
    frames(3); // animation 0 ends on its last frame (3)
    EXPECT_EQ(m->anim, 0);
    frames(1);
    EXPECT_EQ(m->anim, 3); // the second idle
    frames(3);
    EXPECT_EQ(m->anim, 0); // wraps
    // Only 7 frames have passed since the spawn, fewer than the record's wait of 20, so that wait
    // holds back later reactions and not the first.
    heroAt(0, 400, 0);
    frames(3);
    ASSERT_EQ(data(m).state, FUNGUY_REACTING);
    EXPECT_EQ(m->anim, 1);
    frames(2);
    EXPECT_EQ(data(m).state, FUNGUY_IDLE);
    EXPECT_EQ(data(m).wait, 20); // min and max both 20: the wait is the minimum
    // The wait keeps it from reacting again at once.
    frames(4);
    EXPECT_EQ(data(m).state, FUNGUY_IDLE);
}

TEST_F(CartoonMushroom, AHeroBeyondTheRadiusIsIgnored) {
    const ParamBlock r = record(3, 20, 40, 3);
    build(&r);
    Object* m = spawn(fungus);
    // The comparison is strict: a squared distance of 250000 equals the record's value and does
    // not count as near.
    heroAt(0, 500, 0); // on the radius: not within it
    frames(20);
    EXPECT_EQ(data(m).state, FUNGUY_IDLE);
}

// The draw is random, so 50 tries check the half-open range from 90 up to but not including 180.
// With equal limits the spread is 0, and with 90 and 10 it is -80; neither leaves a range to draw
// from, so the minimum is returned.
TEST(FunguyWait, DrawsBelowTheSpreadAndTakesTheMinimumWhenThereIsNone) {
    for (int i = 0; i < 50; ++i) {
        const int32_t w = funguyWait(90, 180);
        EXPECT_GE(w, 90);
        EXPECT_LT(w, 180);
    }
    EXPECT_EQ(funguyWait(90, 90), 90);
    EXPECT_EQ(funguyWait(90, 10), 90);
}

struct RuleCase {
    const char* name;
    uint32_t rules;
    // The hero's state bits at the moment of the hit: 0x10 for the whip, 32 for the dive, 128 for
    // the rebound.
    uint32_t heroState;
    bool hits;
};
class CartoonMushroomRules : public CartoonMushroom, public ::testing::WithParamInterface<RuleCase> {};

// Rule 0x1: any attack but a rebound (128); rule 0x2: a bounce dive (32).
TEST_P(CartoonMushroomRules, AHitCountsByTheHeroesStateAndTheRules) {
    const RuleCase& c = GetParam();
    const ParamBlock r = record(c.rules, 20, 40, 3);
    build(&r);
    Object* m = spawn(fungus);
    // Set before the hit, because the mushroom judges the blow by the hero's state when contact is
    // made. The part number is an attack in each case, so only the state and the rules differ.
    playerStateWord(hero) = c.heroState;
    hit(m, kContactHit, kAttack);
    EXPECT_EQ(data(m).state == FUNGUY_HIT, c.hits);
    // The flag must follow the state: a refused hit leaves both untouched.
    EXPECT_EQ((m->flags2 & kFunguyHitFlag2) != 0, c.hits);
}

INSTANTIATE_TEST_SUITE_P(Table, CartoonMushroomRules,
                         ::testing::Values(RuleCase{"WhipUnderAttackRule", 1, 0x10, true},
                                           RuleCase{"ReboundUnderAttackRule", 1, 128, false},
                                           RuleCase{"DiveUnderAttackRule", 1, 32, true},
                                           RuleCase{"DiveUnderBounceRule", 2, 32, true},
                                           RuleCase{"WhipUnderBounceRule", 2, 0x10, false},
                                           RuleCase{"NoRules", 0, 32, false}),
                         CaseName());

TEST_F(CartoonMushroom, OnlyTheHeroesAttackHitsItAndNotWhileItIsHit) {
    const ParamBlock r = record(3, 20, 40, 3);
    build(&r);
    Object* m = spawn(fungus);
    hit(m, kContactHit, 0); // a touch, not the attacking part
    EXPECT_EQ(data(m).state, FUNGUY_IDLE);
    hit(m, kContactHit, kAttack);
    // The allowance falls from 3 to 2 when the hit is accepted, not when something drops, since no
    // frame has run yet. The repeated hit must not charge it again.
    EXPECT_EQ(data(m).dropsLeft, 2);
    hit(m, kContactHit, kAttack); // already hit
    EXPECT_EQ(data(m).dropsLeft, 2);
}

// The allowance counts hits and not collectables. Each of the first three hits drops two, giving
// totals of 2, 4 and 6, while dropsLeft goes 2, 1, 0. The fourth takes it to -1, and below zero
// the animation still plays but nothing is dropped.
TEST_F(CartoonMushroom, AHitDropsAtItsFramesAndItsEndThenThreeHitsEndTheGifts) {
    const ParamBlock r = record(3, 20, 40, 3);
    build(&r);
    Object* m = spawn(fungus);
    for (int n = 1; n <= 4; ++n) {
        hit(m, kContactHit, kAttack);
        ASSERT_EQ(data(m).state, FUNGUY_HIT) << n;
        EXPECT_EQ(m->anim, 2);
        int f = 0;
        // Each hit has to play out before the next, as one that arrives during the hit state is
        // ignored. The animation has 6 frames, so 20 is ample.
        while (data(m).state == FUNGUY_HIT && f++ < 20)
            frames(1);
        const size_t dropped = liveCollectables();
        if (n <= 3) {
            EXPECT_EQ(dropped, size_t(2 * n)) << n; // frame 2's and the end's
        } else {
            EXPECT_EQ(dropped, 6u) << "a fourth hit plays but drops nothing";
        }
    }
    EXPECT_EQ(data(m).dropsLeft, -1);
}

TEST_F(CartoonMushroom, TheBlocksAllowanceOverridesTheRecordsAndIsWrittenBackOnRemoval) {
    const ParamBlock r = record(3, 20, 40, 3);
    // The first word of the placement's block is the allowance, here 1 against the record's 3.
    const ParamBlock b = ParamBlock().u32(1);
    build(&r, &b);
    Object* m = spawn(fungus);
    EXPECT_EQ(data(m).dropsLeft, 1);
    hit(m, kContactHit, kAttack);
    EXPECT_EQ(data(m).dropsLeft, 0);
    objectKill(m);
    // The count is looked for only after a frame has run on the killed object. It is 0, what one
    // hit left of the 1 the block was loaded with.
    frames(1);
    EXPECT_EQ(rdI32(ptr32<uint8_t>(placement(fungus)->params(), 4)), 0);
}

TEST_F(CartoonMushroom, WithoutTypeDataItUsesTheDefaultRecord) {
    build();
    Object* m = spawn(fungus);
    EXPECT_EQ(data(m).dropsLeft, kFunguyDefaultDrops);
    heroAt(0, 630, 0); // within 640
    frames(4);
    EXPECT_EQ(data(m).state, FUNGUY_REACTING);
    EXPECT_EQ(m->anim, 1);
    // Reaction animation 1 has 5 frames, so these bring the mushroom back to idle with a newly
    // drawn wait already counting down, hence the allowance of 2 below the minimum.
    frames(5);
    EXPECT_GE(data(m).wait, kFunguyDefaultMinWait - 2); // drawn two frames ago
    EXPECT_LT(data(m).wait, kFunguyDefaultMaxWait);
    // A hit plays animation 2 and drops one collectable at its end.
    hit(m, kContactHit, kAttack);
    EXPECT_EQ(m->anim, 2);
    frames(6);
    EXPECT_EQ(liveCollectables(), 1u);
}

TEST_F(CartoonMushroom, EmptyListsKeepItStillWithoutAFault) {
    // Idle, reaction and drop counts are 0 and their list addresses null, while the radius, both
    // rules and three drops remain. The near hero and the attack therefore reach the code that
    // would pick from a list, and it must not index an empty one.
    const ParamBlock r = ParamBlock().i32(500 * 500).u32(3).i32(0).u32(0).i32(0).u32(0).i32(2).i32(0).u32(0).i32(50).i32(50).i32(3);
    build(&r);
    Object* m = spawn(fungus);
    heroAt(0, 100, 0);
    frames(30);
    EXPECT_EQ(data(m).state, FUNGUY_IDLE);
    EXPECT_EQ(m->anim, 0);
    hit(m, kContactHit, kAttack);
    frames(10);
    EXPECT_EQ(liveCollectables(), 0u);
}

// RequestProp on request -----------------------------------------------------------------------------------------

class RequestProp : public Chars {
  protected:
    uint32_t prop = 0, signal = 0;
    // A prop with animations 0 (4 frames) and 1 (6 frames), its block's signal and cool-down.
    Object* build(uint32_t cooldown, bool withSignal = true) {
        // The prop's block is the address of its signal followed by the cool-down in frames.
        // Without a signal the address is null.
        prop = level().place(type("prop", "doeboy__", {4, 6}), 0, 0, 0);
        signal = countingSignal(0);
        level().params(prop, ParamBlock().ptr(withSignal ? signal : 0).u32(cooldown));
        loadOrFail();
        return spawn(prop);
    }
    DoeboyData& data(Object* o) { return scriptData<DoeboyData>(o); }
};

TEST_F(RequestProp, ARequestPlaysTheAnimationOnceAndIsCleared) {
    Object* p = build(0);
    frames(3);
    EXPECT_EQ(data(p).state, DOEBOY_WAITING);
    EXPECT_EQ(p->frame, 0); // waiting, it does not animate
    // The request is left on the placement and not on the object; the second argument says whether
    // to use the animation named by the third. The prop takes it up on its next frame and clears
    // the word, so one request plays once.
    doeboyRequest(placement(prop), 1, 1);
    frames(1);
    EXPECT_EQ(data(p).state, DOEBOY_PLAYING);
    EXPECT_EQ(p->anim, 1);
    EXPECT_EQ(rd32(placement(prop)->raw + kDoeboyRequest), 0u);
    int f = 0;
    while (data(p).state == DOEBOY_PLAYING && f++ < 20)
        frames(1);
    EXPECT_EQ(f, 6); // six frames of animation 1, the wrap on the sixth
    // The end mark is cleared along with the state, so it does not linger into the next play.
    EXPECT_EQ(p->flags2 & OBJ2_ANIM_ENDED, 0u);
}

TEST_F(RequestProp, ARequestWithoutUseKeepsTheCurrentAnimation) {
    Object* p = build(0);
    // The use argument is 0, so the animation number 1 is disregarded: the prop plays, but stays
    // on animation 0.
    doeboyRequest(placement(prop), 0, 1);
    frames(1);
    EXPECT_EQ(data(p).state, DOEBOY_PLAYING);
    EXPECT_EQ(p->anim, 0);
}

// The second way to start the prop, by a flag on the object and with no request. It plays the
// current animation 0, whose 4 frames wrap within the five run below; clearing the flag there
// keeps it from starting again.
TEST_F(RequestProp, ItsStartFlagStartsItAndIsClearedAtTheWrap) {
    Object* p = build(0);
    EXPECT_EQ(p->flags & kDoeboyStartFlag, 0u);
    p->flags |= kDoeboyStartFlag;
    frames(1);
    EXPECT_EQ(data(p).state, DOEBOY_PLAYING);
    frames(5);
    EXPECT_EQ(data(p).state, DOEBOY_WAITING);
    EXPECT_EQ(p->flags & kDoeboyStartFlag, 0u);
}

TEST_F(RequestProp, AHitTwiceWithinItsCooldownRunsItsSignalOnce) {
    Object* p = build(30);
    hit(p, kContactHit, kAttack);
    frames(10);
    hit(p, kContactHit, kAttack);
    EXPECT_EQ(signalStreams().size(), 1u);
    // Thirty frames have now passed since the first hit, the whole cool-down. The ignored hit at
    // frame 10 must not have restarted it, or 10 frames would still be left.
    frames(20);
    hit(p, kContactHit, kAttack);
    EXPECT_EQ(signalStreams().size(), 2u);
    EXPECT_EQ(signalStreams()[0], streamOf(signal));
}

TEST_F(RequestProp, ATouchOrABlockWithoutASignalRunsNothing) {
    Object* p = build(0, false);
    hit(p, kContactHit, kAttack);
    Object* q = p;
    hit(q, kContactHit, 0);
    EXPECT_TRUE(signalStreams().empty());
}

// Rolling ball --------------------------------------------------------------------------------------------

class RollingBall : public Chars {
  protected:
    uint32_t lane = 0, ballDef = 0;
    // The lane: a placement whose track runs 100 along x in 10 frames; the ball its child.
    Object* build() {
        lane = level().place(type("lane", "", {}), 0, 0, 0);
        ballDef = type("ball", "bowling_", {}, 20);
        // Each key is a duration and a position: 10 frames from the origin to x = 100, where a key
        // of duration 0 ends the track.
        level().keys(lane, {{10, 0, 0, 0}, {0, 100, 0, 0}});
        loadOrFail();
        Object* parent = spawn(lane);
        // The ball has no placement of its own. It is spawned as the lane's child and finds its
        // track through that parent.
        return objectSpawnChild(parent, def(ballDef));
    }
    Object* laneObj() const { return ptr32<Object>(placement(lane)->liveObject()); }
    // Still in the active list and not on its way out.
    bool active(const Object* b) const {
        // Compares addresses and reads flags only from an object found in the list, so it can be
        // asked about a ball that has already been removed.
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o == b) return !(o->flags & (OBJ_KILLED | OBJ_MARKED));
        return false;
    }
};

TEST_F(RollingBall, RollsAlongItsParentsTrackAndIsGoneAtItsEnd) {
    Object* b = build();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->flags & OBJ_KEEP_ALIVE, 0u);
    EXPECT_NE(b->flags & OBJ_NOT_KEY_DRIVEN, 0u);
    // The ball keeps the address of the lane's own key set, not a copy of it.
    EXPECT_EQ(scriptData<BowlingData>(b).keySet, placement(lane)->keySet());
    frames(5);
    EXPECT_GT(b->pos.x, 0);
    EXPECT_LT(b->pos.x, 100);
    // Fifteen frames in all, past the 10 of the track.
    frames(10);
    EXPECT_FALSE(active(b));
}

TEST_F(RollingBall, IsKilledWhenItsParentIsGone) {
    Object* b = build();
    objectKill(laneObj());
    frames(1);
    EXPECT_TRUE(active(b));
    frames(3); // it notices, then its death takes its frames
    EXPECT_FALSE(active(b));
}

TEST_F(RollingBall, WithoutAParentPlacementItIsNotKeptAlive) {
    build();
    // The hero serves as a parent with no placement, so there is no track to follow, and the ball
    // must come through its spawn without the keep-alive flag.
    Object* loose = objectSpawnChild(hero, def(ballDef));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->flags & OBJ_KEEP_ALIVE, 0u);
}

struct RecordCase {
    const char* name;
    int32_t idles, reactions, dropPoints; // list lengths the record claims (each list holds one entry)
    const char* reason;                   // empty: accepted
};
class CartoonMushroomRecordCheck : public Chars, public ::testing::WithParamInterface<RecordCase> {};

// Each list of the record must lie whole in the image, as long as its count says.
TEST_P(CartoonMushroomRecordCheck, RefusesListsThatRunOutOfTheImage) {
    const RecordCase& c = GetParam();
    const uint32_t d = type("fungus", "funguy__", {4, 5, 6});
    level().place(d, 0, 0, 0);
    level().finish();
    // One single-entry list serves as both the idle and the reaction list, since only the claimed
    // lengths matter here. The lists are added after finish(), and only the record follows them.
    const uint32_t one = level().block(ParamBlock().u32(0));
    const uint32_t point = level().block(ParamBlock().i32(-1).i16(0).i16(0).i16(0).i16(0));
    typeData(d, ParamBlock()
                    .i32(1000)
                    .u32(3)
                    .i32(c.idles)
                    .ptr(one)
                    .i32(c.reactions)
                    .ptr(one)
                    .i32(2)
                    .i32(c.dropPoints)
                    .ptr(point)
                    .i32(90)
                    .i32(180)
                    .i32(3));
    std::string reason;
    const bool ok = load(&reason);
    // An empty reason marks the record that must load. The others must fail, and with the expected
    // text in the message, so that a refusal for some unrelated cause does not pass.
    if (*c.reason == '\0') {
        EXPECT_TRUE(ok) << reason;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// A claim of 4000 makes the idle list 16000 bytes long and the drop points 48000, far beyond the
// one entry present. A count of -1 is refused with a message of its own, before it could be taken
// for a length.
INSTANTIATE_TEST_SUITE_P(Table, CartoonMushroomRecordCheck,
                         ::testing::Values(RecordCase{"Whole", 1, 1, 1, ""},
                                           RecordCase{"IdleListPastTheImage", 4000, 1, 1, "FunguyTypeData"},
                                           RecordCase{"DropPointsPastTheImage", 1, 1, 4000, "FunguyTypeData"},
                                           RecordCase{"NegativeReactionCount", 1, -1, 1, "negative count"}),
                         CaseName());

} // namespace
