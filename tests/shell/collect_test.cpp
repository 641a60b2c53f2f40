/*
 * Tests the collectables: which tier a pick-up counts toward, what prize a reached quota brings,
 * which tier's placements are then shown, and how dropped collectables fly, rest and expire. Most
 * tests build a small level, spawn objects from its placements, simulate a touch, run a frame and
 * then read the shared game state: the tier counters, the hero's flag and prize words, the
 * placement flags and the captured sounds. A prize raised by one pick-up stays pending and blocks
 * the next, so a test that goes on collecting must clear that flag first. Counters are often
 * preset to put the level in a later tier.
 */
#include "game/shell/collect.h"

#include <gtest/gtest.h>

#include "game/objects/collision.h"
#include "game/player/playerstates.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint32_t kHidden = PLACE_REMOVE_AT_ONCE;

// An array can be compared whole by the test macros, which also print its elements on a mismatch.
std::array<int, 3> xyzOf(const SVector& v) {
    return {v.x, v.y, v.z};
}

// A level of the three tiers (cola____, colb____, colc____ with quotas 3, 2, 5), the roaming tier
// (cold____), the extra life and the silver remote. The tier-1 and tier-2 collectables start hidden.
class Collect : public ScriptTest {
  protected:
    // Type handles filled in by build(). silver stays 0 when the level is built without the silver
    // remote.
    uint32_t cola = 0, colb = 0, colc = 0, cold = 0, oneup = 0, silver = 0, plain = 0;
    std::vector<uint32_t> colaAt, colbAt;
    uint32_t coldAt = 0, colcAt = 0, plainAt = 0;

    // withFloor: a floor at z 0 over x and y -4000..4000, rising by floorRise toward +x.
    void build(std::array<int32_t, 3> quotas = {3, 2, 5}, bool withSilver = true, bool withFloor = false,
               int16_t floorRise = 0) {
        ScriptLevelWriter& lv = level();
        lv.tiers({"cola____", "colb____", "colc____"}, quotas);
        cola = type("cola____", "cola____", {}, 30);
        colb = type("colb____", "colb____", {}, 35);
        colc = type("colc____", "colc____", {}, 45);
        cold = type("cold____", "cold____", {}, 20);
        // The extra life and the silver remote share the second name and differ in the first, so
        // the tests tell the two prizes apart by type address or object name.
        oneup = type("oneup___", "remsilv_", {}, 25);
        if (withSilver) silver = type("remsilv_", "remsilv_", {}, 25, {0});
        plain = type("enemy___", "", {}, 50);
        // Three of each make tier 0's quota of 3 reachable by picking up everything. Both tiers
        // stand on the same spots, x 0, 300 and 600, with tier 1 hidden.
        for (int i = 0; i < 3; ++i) {
            colaAt.push_back(lv.place(cola, int16_t(300 * i), 0, 0));
            colbAt.push_back(lv.place(colb, int16_t(300 * i), 0, 0, kHidden));
        }
        colcAt = lv.place(colc, 0, 600, 0, kHidden);
        coldAt = lv.place(cold, 0, 900, 0);
        plainAt = lv.place(plain, 0, -600, 0);
        if (withFloor) lv.floor(-4000, -4000, 4000, 4000, 0, floorRise);
        loadOrFail();
    }
    // Returns a reference, so tests can set and clear single bits as well as read them.
    uint32_t& heroFlags() { return playerFlagsWord(hero); }
    // The hero touches the collectable; the next frame counts it.
    void pickUp(Object* obj) {
        hit(obj, kContactStoodOn, 0);
        frames(1);
    }
    // The address of the prize's type, or 0 while no prize has been given.
    Addr32 prize() const { return hero->script[kPlayerPrizeWord]; }
    // The pointer alone does not tell whether the object still exists, because its pool slot can
    // be taken again. The serial must match the one noted while it was alive, and the object must
    // not be flagged killed.
    bool live(Object* obj, uint32_t serial) const { return obj->serial == serial && !(obj->flags & OBJ_KILLED); }
};

TEST_F(Collect, TheQuotaOfTierZeroGivesAnExtraLifeAndShowsTheNextTier) {
    build();
    Object* first = spawn(colaAt[0]);
    Object* second = spawn(colaAt[1]);
    Object* third = spawn(colaAt[2]);
    // Spawned while tier 0 is current, so the later checks cover a roaming collectable that is
    // already alive when the tier changes.
    Object* roaming = spawn(coldAt);
    ASSERT_NE(roaming, nullptr);
    pickUp(first);
    pickUp(second);
    EXPECT_EQ(gs->tierCounters[0], 2u);
    EXPECT_FALSE(heroFlags() & PF_PRIZE_PENDING);
    EXPECT_EQ(prize(), 0u);

    pickUp(third);
    EXPECT_EQ(gs->tierCounters[0], 3u);
    EXPECT_TRUE(heroFlags() & PF_PRIZE_PENDING);
    EXPECT_EQ(prize(), addr(oneup)) << "the extra life is the prize";
    EXPECT_EQ(gs->playerLevelWord, 2u) << "the HUD now counts tier 1";
    for (uint32_t at : colbAt)
        EXPECT_FALSE(placement(at)->flags() & kHidden) << "tier 1 is shown";
    for (uint32_t at : colaAt)
        EXPECT_TRUE(placement(at)->flags() & kHidden) << "tier 0 is hidden";
    // The model is compared on the type, which roaming collectables share, so one change alters
    // those already in the level too.
    EXPECT_EQ(def(cold)->modelTable(), def(colb)->modelTable()) << "the roaming type looks like tier 1";

    // The roaming collectable now counts and sounds as tier 1.
    heroFlags() &= ~PF_PRIZE_PENDING;
    // Drops the sounds of the first three pick-ups, so that the count of one below belongs to the
    // roaming collectable.
    captured().clear();
    pickUp(roaming);
    EXPECT_EQ(gs->tierCounters[1], 1u);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kCollectSound);
    EXPECT_EQ(captured().sounds()[0].pitch, -50);
}

// Tier 2 (quota 5): the silver remote only at the first multiple, an extra life at later multiples or
// when the level has no silver remote or it was already given. The first multiple marks the level's
// tier silver as given whatever the prize.
struct MultipleCase {
    const char* name;
    // The test adds one pick-up to this: 4 becomes 5, the first multiple of the quota 5, while 5
    // becomes 6 and earns nothing.
    uint32_t countBefore;
    bool withSilver;
    bool alreadyGiven;
    const char* reward; // null: none
    bool silverBit;
};

// The fixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class CollectMultiple : public Collect, public ::testing::WithParamInterface<MultipleCase> {};

TEST_P(CollectMultiple, RewardsEachMultipleOfTheQuota) {
    const MultipleCase& c = GetParam();
    build({3, 2, 5}, c.withSilver);
    gs->currentLevel = 4;
    // Tiers 0 and 1 stand at their quotas of 3 and 2, which makes tier 2 the one that counts the
    // pick-up.
    gs->tierCounters[0] = 3;
    gs->tierCounters[1] = 2;
    gs->tierCounters[2] = c.countBefore;
    if (c.alreadyGiven) heroFlags() |= PF_SILVER_2;
    placement(colcAt)->setFlags(0); // shown, as the tier reached makes it
    pickUp(spawn(colcAt));
    EXPECT_EQ(gs->tierCounters[2], c.countBefore + 1);
    if (c.reward == nullptr) {
        EXPECT_EQ(prize(), 0u);
        EXPECT_FALSE(heroFlags() & PF_PRIZE_PENDING);
    } else {
        ASSERT_NE(prize(), 0u);
        // The name is a field of 8 characters that need not end in a zero. It is copied by length
        // first, and c_str() then gives a terminated string to compare.
        EXPECT_STREQ(std::string(ptr32<char>(ptr32<ObjectDef>(prize())->objectName(), 8), 8).c_str(), c.reward);
    }
    // Two bits per level: for level 4 this is bit 9, mask 0x200, the upper bit of the level's
    // pair.
    const uint32_t bit = 1u << (2 * 4 + 1);
    EXPECT_EQ((gs->silverMask & bit) != 0, c.silverBit);
    if (c.silverBit) {
        EXPECT_TRUE(heroFlags() & PF_SILVER_2);
        EXPECT_TRUE(placement(coldAt)->flags() & kHidden) << "no roaming collectables after the last tier";
    }
}

INSTANTIATE_TEST_SUITE_P(Tier2, CollectMultiple,
                         ::testing::Values(MultipleCase{"FirstMultipleSilver", 4, true, false, "remsilv_", true},
                                           MultipleCase{"SecondMultipleLife", 9, true, false, "oneup___", false},
                                           MultipleCase{"ThirdMultipleLife", 14, true, false, "oneup___", false},
                                           MultipleCase{"NoSilverTypeLife", 4, false, false, "oneup___", true},
                                           MultipleCase{"SilverGivenLife", 4, true, true, "oneup___", true},
                                           MultipleCase{"NoMultiple", 5, true, false, nullptr, false}),
                         CaseName());

TEST_F(Collect, APendingPrizeBlocksEveryPickUp) {
    build();
    Object* obj = spawn(colaAt[0]);
    const uint32_t serial = obj->serial;
    heroFlags() |= PF_PRIZE_PENDING;
    pickUp(obj);
    frames(3);
    EXPECT_EQ(gs->tierCounters[0], 0u);
    EXPECT_TRUE(live(obj, serial));
    EXPECT_TRUE(captured().sounds().empty());

    heroFlags() &= ~PF_PRIZE_PENDING;
    // The refused collectable is still good: with the flag cleared, a new touch counts it and
    // removes it.
    pickUp(obj);
    EXPECT_EQ(gs->tierCounters[0], 1u);
    EXPECT_FALSE(live(obj, serial));
}

TEST_F(Collect, OnlyTheHeroPicksUp) {
    build();
    Object* obj = spawn(colaAt[0]);
    Object* other = spawn(plainAt);
    // The last argument names the object that touches, here an enemy instead of the hero.
    hit(obj, kContactStoodOn, 0, other);
    frames(1);
    EXPECT_EQ(gs->tierCounters[0], 0u);
}

// Zero divides nothing, so a count of 1 against a quota of 0 must neither raise a prize nor show
// the next tier.
TEST_F(Collect, AQuotaOfZeroNeverRewards) {
    build({0, 0, 0});
    pickUp(spawn(colaAt[0]));
    // With every quota 0 each tier counts as reached: the pick-up counts as tier 2.
    EXPECT_EQ(gs->tierCounters[2], 1u);
    EXPECT_FALSE(heroFlags() & PF_PRIZE_PENDING);
    EXPECT_EQ(prize(), 0u);
    for (uint32_t at : colbAt)
        EXPECT_TRUE(placement(at)->flags() & kHidden);
}

TEST_F(Collect, InBonusLevelsEveryPickUpIsTierZeroAndTheModelsStay) {
    build();
    gs->currentLevel = 15;
    gs->tierCounters[0] = 2;
    // Already past its quota of 2, yet it must neither change nor draw the pick-up to a later
    // tier. Counter 0 goes from 2 to 3, its quota, and earns the life.
    gs->tierCounters[1] = 7;
    pickUp(spawn(colaAt[0]));
    EXPECT_EQ(gs->tierCounters[0], 3u);
    EXPECT_EQ(gs->tierCounters[1], 7u);
    EXPECT_EQ(prize(), addr(oneup));
    EXPECT_FALSE(placement(colaAt[1])->flags() & kHidden) << "tier 0 stays shown";
    EXPECT_EQ(def(cold)->modelTable(), def(cola)->modelTable());
}

TEST_F(Collect, RoamingCollectablesStartInTheTierReached) {
    build();
    // Set before the spawn, since it is the spawn that gives the roaming type the model of the
    // tier reached.
    gs->tierCounters[0] = 3;
    spawn(coldAt);
    EXPECT_EQ(def(cold)->modelTable(), def(colb)->modelTable());
}

// Kind 0 and other kinds give nothing; award 0 (a respawn) only shows the tier.
TEST_F(Collect, TheRespawnShowsTheTierReachedWithoutAReward) {
    build();
    const Addr32 placements = rd32(at<uint8_t>(0) + lvh::kPlacements);
    // Kind 2 shows tier 2 alone: the tier 1 placements remain hidden, so the tiers do not add up.
    spawnBonusByKind(placements, 2, 0);
    EXPECT_FALSE(placement(colcAt)->flags() & kHidden);
    for (uint32_t at : colbAt)
        EXPECT_TRUE(placement(at)->flags() & kHidden);
    EXPECT_EQ(prize(), 0u);
    EXPECT_EQ(def(cold)->modelTable(), def(colc)->modelTable());

    // The award is 1 here, so a prize would appear if one of these kinds were accepted.
    for (const int32_t kind : {0, 4, -1}) {
        spawnBonusByKind(placements, kind, 1);
        EXPECT_EQ(prize(), 0u) << kind;
    }
}

TEST_F(Collect, TheBonusStageShowsTierZeroAgainAtARespawn) {
    // Builds its own level instead of calling build(), because the placements must start out
    // already marked as spawned. The four cover each outcome: both bits cleared, only the spawned
    // bit cleared with hidden set or kept, and an unrelated type left alone.
    ScriptLevelWriter& lv = level();
    lv.tiers({"cola____", "colb____", "colc____"}, {3, 2, 5});
    const uint32_t a = lv.place(type("cola____", "cola____"), 0, 0, 0, kHidden | PLACE_SPAWNED);
    const uint32_t b = lv.place(type("colb____", "colb____"), 0, 0, 0, PLACE_SPAWNED);
    const uint32_t t = lv.place(type("btimer__", "btimer__"), 0, 0, 0, kHidden | PLACE_SPAWNED);
    const uint32_t other = lv.place(type("enemy___", ""), 0, 0, 0, kHidden | PLACE_SPAWNED);
    loadOrFail();
    btimerShowBonusItems(gs);
    EXPECT_EQ(placement(a)->flags(), 0u);
    EXPECT_EQ(placement(b)->flags(), kHidden);
    EXPECT_EQ(placement(t)->flags(), kHidden) << "the timer may be spawned anew";
    EXPECT_EQ(placement(other)->flags(), kHidden | PLACE_SPAWNED);
}

TEST_F(Collect, ADropWithoutMotionBlinksInItsSecondHalfAndVanishesAfter450Frames) {
    build();
    Object* source = spawn(plainAt);
    // With velocity and acceleration all zero the drop starts without the moving state and only
    // waits out its life.
    Object* drop = spawnCollectibleDrop(source, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(drop, nullptr);
    const uint32_t serial = drop->serial;
    EXPECT_EQ(drop->pos.z, source->pos.z + kCollectDropRise);
    EXPECT_EQ(drop->placement, nullptr);
    EXPECT_EQ(drop->def, def(cold)) << "outside the bonus levels drops are the roaming type";
    EXPECT_EQ(drop->state(), kCollectDropped);
    int hiddenFirstHalf = 0, hiddenSecondHalf = 0;
    // Runs frames 1 to 449, in all of which the drop must live; the single frame after the loop is
    // the 450th and removes it.
    for (int f = 1; f < kCollectDropLife; ++f) {
        frames(1);
        ASSERT_TRUE(live(drop, serial)) << f;
        (f <= kCollectDropLife / 2 ? hiddenFirstHalf : hiddenSecondHalf) += (drop->flags & OBJ_HIDDEN) != 0;
    }
    EXPECT_EQ(hiddenFirstHalf, 0);
    EXPECT_GT(hiddenSecondHalf, 0);
    EXPECT_LT(hiddenSecondHalf, kCollectDropLife / 2);
    frames(1);
    EXPECT_FALSE(live(drop, serial));
    // Expiring is not a pick-up, so no tier has counted anything.
    EXPECT_EQ(gs->tierCounters[0] + gs->tierCounters[1] + gs->tierCounters[2], 0u);
}

TEST_F(Collect, BonusLevelDropsAreTierZeroAndCanBePickedUp) {
    build();
    gs->currentLevel = 20;
    Object* drop = spawnCollectibleDrop(spawn(plainAt), 0, 0, 0, 0, 0, 0);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->def, def(cola));
    pickUp(drop);
    EXPECT_EQ(gs->tierCounters[0], 1u);
}

TEST_F(Collect, AFlyingDropSettlesOverTheFloorAndBecomesAnOrdinaryCollectable) {
    build({3, 2, 5}, true, true);
    // Velocity comes first, then acceleration: the drop moves toward +x and -y and upward, while
    // -6 on z pulls it back down.
    Object* drop = spawnCollectibleDrop(spawn(plainAt), 5, -3, 30, 0, 0, -6);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->state(), kCollectMoving | kCollectDropped);
    const SVector start = drop->pos;
    int f = 0;
    // The limit ends the loop if the drop never settles, and lies below the 450 frames of a drop's
    // life.
    for (; f < 300 && (drop->state() & kCollectMoving); ++f) {
        frames(1);
        EXPECT_GE(drop->pos.z, 0) << "never under the floor, frame " << f;
    }
    ASSERT_FALSE(drop->state() & kCollectMoving) << "settled";
    EXPECT_EQ(drop->pos.z, 128) << "it rests 128 over the floor";
    EXPECT_GT(drop->pos.x, start.x) << "it flew along its velocity";
    EXPECT_LT(drop->pos.y, start.y);
    EXPECT_EQ(drop->velocity()[0], 0);
    EXPECT_EQ(drop->acceleration()[2], 0);
    EXPECT_EQ(drop->collide, colaCollide);
    const SVector rest = drop->pos;
    frames(10);
    EXPECT_EQ(xyzOf(drop->pos), xyzOf(rest)) << "a settled drop stays";
}

// On ground steeper than 45 degrees the drop slides down the slope a few units a frame; it is never
// thrown across the level by the ground's unit normal.
TEST_F(Collect, OnSteepGroundADropSlidesDownhillInSmallSteps) {
    // The floor rises 9000 over its width of 8000, a slope of 1.125, and the middle lies at half
    // the rise, 4500.
    build({3, 2, 5}, true, true, 9000); // about 48 degrees, rising toward +x
    Object* source = spawn(plainAt);
    // Moved before the drop is made, because the drop starts from its source's position: about 500
    // above the ground here.
    source->pos = SVector{0, 0, 5000}; // the ground lies at 4500 under x 0
    Object* drop = spawnCollectibleDrop(source, 0, 0, 10, 0, 0, -6);
    ASSERT_NE(drop, nullptr);
    SVector last = drop->pos;
    int slid = 0;
    for (int f = 0; f < 120; ++f) {
        frames(1);
        const int32_t step = std::abs(drop->pos.x - last.x) + std::abs(drop->pos.y - last.y);
        EXPECT_LE(step, 32) << "frame " << f;
        // Positive for movement toward -x. The steps add up to the net distance, so sliding back
        // uphill would count against it.
        slid += last.x - drop->pos.x;
        last = drop->pos;
    }
    EXPECT_GT(slid, 0) << "it moved downhill (toward -x)";
}

TEST_F(Collect, ADropIsRefusedWhenThePoolIsFull) {
    build();
    // Spawned before the pool is emptied, as the source needs a slot of its own.
    Object* source = spawn(plainAt);
    // Fill the pool: the drop is refused, not made out of nothing.
    while (objectPoolTake(list) != nullptr) {
    }
    EXPECT_EQ(spawnCollectibleDrop(source, 1, 1, 30, 0, 0, -6), nullptr);
}

TEST_F(Collect, TheTongueEatsCollectablesThroughTheirCollide) {
    build();
    Object* obj = spawn(colaAt[0]);
    // Stands in for the contact that hit() sets up in the other tests, since the tongue's function
    // is called directly.
    CollisionRecord touched{};
    touched.thisKind = CONTACT_SPHERE;
    obj->collision = &touched;
    playerTongueEat(obj, gs);
    // The record is a local variable, so the object must let go of it before the frame runs and
    // the test ends.
    obj->collision = nullptr;
    frames(1);
    EXPECT_EQ(gs->tierCounters[0], 1u);
}

TEST_F(Collect, TheDeqorEffectIsKilledAtItsTwelfthFrame) {
    const uint32_t p = level().place(type("deqor___", "deqor___"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    const uint32_t serial = obj->serial;
    frames(11);
    EXPECT_TRUE(live(obj, serial));
    // Still running its own process after 11 frames; the next frame replaces the process, and the
    // one after that frees the object.
    EXPECT_EQ(obj->process, deqorProcess);
    frames(1);
    EXPECT_NE(obj->process, deqorProcess) << "the 12th frame kills it (its death takes one more frame)";
    frames(1);
    EXPECT_FALSE(live(obj, serial));
}

} // namespace
