// The falling-object generator and what it drops; the see-saw and the wobbling platform; the cartoon
// block's hits and its stack.
#include "game/scripts/cartoon/fallobj.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/scripts/cartoon/genbrk.h"
#include "game/scripts/cartoon/teeter.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint8_t kAttack = 8;

// generator() has to run before a test spawns or looks for drops: until then the ids are 0 and no
// level is loaded.
class Fall : public ScriptTest {
  protected:
    uint32_t gen = 0, gen2 = 0, rock = 0, anvil = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    // A generator at the origin over two dropped types of weights w1 and w2, period min..max.
    void generator(int16_t w1, int16_t w2, int16_t min, int16_t max, int16_t lead = 0, int16_t atGenerator = 0) {
        const uint32_t genType = type("gen", "fallgen_", {});
        gen = level().place(genType, 0, 0, 0);
        gen2 = level().place(genType, 0, 500, 0); // a second generator, spawned only by the tests that ask
        rock = type("rock", "fallobj_", {4, 4});
        anvil = type("anvil", "fallobj_", {4, 4});
        // The drop table holds one entry per type: its pointer, its weight and a zero. Weights are
        // relative, so 1 and 3 mean one drop in four and three in four.
        const uint32_t entries = level().block(ParamBlock().ptr(rock).i16(w1).i16(0).ptr(anvil).i16(w2).i16(0));
        for (uint32_t g : {gen, gen2})
            level().params(g, ParamBlock()
                                  .i16(1000)
                                  .i16(lead)
                                  .i32(4000 * 4000)
                                  .i16(min)
                                  .i16(max)
                                  .i16(2)
                                  .i16(atGenerator)
                                  .ptr(entries));
        loadOrFail();
        heroAt(100, 0, 0);
    }
    // Returns a snapshot of the drops in the active list, so a caller can kill them while looping
    // over the result without disturbing the walk.
    std::vector<Object*> dropped() const {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def == def(rock) || o->def == def(anvil)) out.push_back(o);
        return out;
    }
};

// Out of 400 drops the second type should get 3/4, or 300. The tolerance of 0.06 is 24 drops, so
// about 276 to 324 pass.
TEST_F(Fall, WeightsOneAndThreeGiveTheSecondTypeThreeDropsInFour) {
    generator(1, 3, 0, 0);
    Object* g = spawn(gen);
    int first = 0, second = 0;
    for (int i = 0; i < 400; ++i) {
        // Both counters are put below zero before each pass so that the call drops at once. Left
        // alone, the hold-off set by one drop would block the following passes and the total would
        // miss 400.
        scriptData<FallGenData>(g).timer = -1;
        scriptData<FallGenData>(g).holdOff = -1;
        fallgenProcess(g, gs);
        for (Object* o : dropped()) {
            (o->def == def(rock) ? first : second) += 1;
            objectKill(o);
        }
        // Sweeping the killed drop here keeps the next pass from counting it again.
        objectSweepDead(list, kSweepMaskProcess);
    }
    EXPECT_EQ(first + second, 400);
    EXPECT_NEAR(double(second) / 400, 0.75, 0.06);
}

TEST_F(Fall, NeverDropsOnAShockedHeroNorWithin30FramesOfTheLastDrop) {
    generator(1, 1, 0, 0);
    Object* g = spawn(gen);
    frames(2);
    ASSERT_EQ(dropped().size(), 1u);
    EXPECT_EQ(scriptData<FallGenData>(g).holdOff, kFallHoldOffDrop - 1);
    // The hold-off of the drop: 30 frames; none of them drops.
    frames(30);
    EXPECT_EQ(dropped().size(), 1u);
    // The hold-off had 29 frames left before the 30 just run, so during the next five it is the
    // hero's shocked state that keeps the generator from dropping.
    playerStateWord(hero) = uint32_t(kFallShockedState);
    frames(5);
    EXPECT_EQ(dropped().size(), 1u);
    playerStateWord(hero) = 0;
    frames(2);
    EXPECT_EQ(dropped().size(), 2u);
}

TEST_F(Fall, ALeadOfZeroDropsOnTheHeroAndALargerOneAhead) {
    generator(1, 0, 0, 0, 0);
    Object* g = spawn(gen);
    // The hero stands at x 100 with his reference position at 90, which makes a step of 10 along
    // x. A lead of 0 ignores that step; the lead of 5 below adds five of them.
    hero->refPos = SVector{90, 0, 0};
    Object* a = fallgenDrop(g, def(rock), hero);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pos.x, 100);
    // Hero and generator are both at height 0, so this is the 1000 that opens the generator's
    // block.
    EXPECT_EQ(a->pos.z, 1000);
    // The lead is changed in the loaded block itself, and the same generator picks it up at its
    // next drop.
    wr16(ptr32<uint8_t>(placement(gen)->params() + fallgenp::kLead, 2), 5);
    Object* b = fallgenDrop(g, def(rock), hero);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pos.x, 100 + 10 * 5);
}

// From 30 to 10 there is no span to pick a random period from, so the timer falls back to the
// minimum, 30. With both weights 0 there is likewise no type to pick.
TEST_F(Fall, AnEmptyOrReversedPeriodNeverDividesByZero) {
    generator(0, 0, 30, 10);
    Object* g = spawn(gen);
    EXPECT_EQ(scriptData<FallGenData>(g).timer, 30);
    EXPECT_EQ(scriptData<FallGenData>(g).total, 0);
    frames(100); // a total weight of 0 drops nothing
    EXPECT_TRUE(dropped().empty());
}

TEST_F(Fall, AFallingObjectStrikingTheHeroShocksHimAndHoldsTheGeneratorOff) {
    generator(1, 0, 0, 0);
    Object* g = spawn(gen);
    gs->hitPoints = 3;
    Object* rockObj = fallgenDrop(g, def(rock), hero);
    ASSERT_NE(rockObj, nullptr);
    hero->scale = SVector{4096, 4096, 4096};
    hit(rockObj, kContactHit, 0);
    // The strike replaces the hold-off that the drop itself had set on the generator.
    EXPECT_EQ(scriptData<FallGenData>(g).holdOff, kFallHoldOffStruck);
}

// The generator is freed while its drop still falls and another generator takes its record: the drop
// striking the hero holds nothing off.
TEST_F(Fall, ADropWhoseGeneratorWasFreedNeverHoldsOffTheGeneratorInItsRecord) {
    // A fixed period of 100 frames keeps either generator from dropping on its own in the one
    // frame that runs here.
    generator(1, 0, 100, 100);
    Object* g = spawn(gen);
    gs->hitPoints = 3;
    Object* rockObj = fallgenDrop(g, def(rock), hero);
    ASSERT_NE(rockObj, nullptr);
    objectKill(g);
    // The killed generator's record is released during this frame, which makes it available to the
    // next spawn.
    frames(1);
    Object* newcomer = spawn(gen2);
    // Without the reuse the test would prove nothing, because the strike could not reach the
    // newcomer by the old address.
    ASSERT_EQ(newcomer, g) << "the freed record is handed to the next spawn";
    const int32_t holdOff = scriptData<FallGenData>(newcomer).holdOff;
    hero->scale = SVector{4096, 4096, 4096};
    hit(rockObj, kContactHit, 0);
    EXPECT_EQ(scriptData<FallGenData>(newcomer).holdOff, holdOff) << "the strike held the newcomer off";
    // A drop made now by the newcomer holds it off as its own.
    ASSERT_NE(fallgenDrop(newcomer, def(rock), hero), nullptr);
    EXPECT_EQ(scriptData<FallGenData>(newcomer).holdOff, kFallHoldOffDrop);
}

TEST_F(Fall, ADroppedObjectOfAnotherParentLeavesItsParentAlone) {
    const uint32_t other = level().place(type("box", "", {}), 0, 0, 0);
    const uint32_t rockType = type("rock", "fallobj_", {4, 4});
    loadOrFail();
    Object* box = spawn(other);
    // The 1234 is a marker. The falling object's parent is no generator here, so a hold-off
    // written to it blindly could overwrite the parent's own script words.
    box->script[2] = 1234;
    Object* r = objectSpawnChild(box, def(rockType));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(box->script[2], 1234u);
}

class SeeSaw : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
};

TEST_F(SeeSaw, TiltsTowardTheRiderAndSettlesBackWithoutHim) {
    const uint32_t t = level().place(type("teeter", "teeter__", {}), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(t);
    heroAt(400, 0, 40);
    // The contact is reported anew before every frame, because a rider counts only while he is
    // reported.
    for (int i = 0; i < 20; ++i) {
        hit(obj, kContactStoodOn, 0);
        frames(1);
    }
    EXPECT_GT(obj->rot.y, 0);
    EXPECT_LE(obj->rot.y, 320);
    for (int i = 0; i < 600; ++i)
        frames(1);
    EXPECT_LT(std::abs(obj->rot.y), 8);
}

TEST_F(SeeSaw, AWobblerSagsFourTimesHarderOnALandingThanUnderAStander) {
    const uint32_t p = level().place(type("plat", "funplat_", {}), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    heroAt(0, 0, 40);
    // The first contact counts as a landing; the same contact reported again after one frame
    // counts as standing.
    hit(obj, kContactStoodOn, 0);
    EXPECT_EQ(scriptData<FunplatData>(obj).sagForce, kFunplatLanding);
    frames(1);
    hit(obj, kContactStoodOn, 0);
    EXPECT_EQ(scriptData<FunplatData>(obj).sagForce, kFunplatStanding);
    EXPECT_EQ(kFunplatLanding, 4 * kFunplatStanding);
}

// The wobbler's init asks the terrain's line query over its first 128 units of height, as the platform:
// a pass-through face in that span runs its signal (which adds 1 to logic variable 0), one above it not.
// The platform stands off the face's diagonal, so the query crosses one of its two triangles.
struct WobblerQueryCase {
    std::string name;
    int16_t faceZ;
    int32_t runs;
};
class WobblerQuery : public SeeSaw, public ::testing::WithParamInterface<WobblerQueryCase> {};

TEST_P(WobblerQuery, RunsThePassThroughFacesOverItsFirst128Units) {
    const uint32_t effect =
        level().faceSignal(SignalStream().cmd(EV_LOGIC_ADD, {SignalArg::bytes(0, 0, kOne)}).cmd(EV_END));
    const int16_t z = GetParam().faceZ;
    level().world({
        {{{-1000, -1000, -100}, {1000, -1000, -100}, {1000, 1000, -100}, {-1000, 1000, -100}}},
        {{{-200, -200, z}, {200, -200, z}, {200, 200, z}, {-200, 200, z}}, 0x400, effect},
    });
    const uint32_t p = level().place(type("plat", "funplat_", {}), 100, -100, 0);
    loadOrFail();
    // Cleared before the spawn, since the init that runs there makes the query.
    logicVariables[0] = 0;
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(logicVariables[0], GetParam().runs);
    // The face may run its signal but does not become the platform's support: the rest height
    // stays at the placement's 0.
    EXPECT_EQ(scriptData<FunplatData>(obj).restZ, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WobblerQuery,
                         ::testing::Values(WobblerQueryCase{"AFaceWithinTheSpan", 64, 1},
                                           WobblerQueryCase{"AFaceAtItsTop", 127, 1},
                                           WobblerQueryCase{"AFaceAboveIt", 200, 0}),
                         CaseName());

class Block : public ScriptTest {
  protected:
    uint32_t lower = 0, upper = 0, blockType = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    void stack() {
        blockType = type("block", "brkblok_", {});
        lower = level().place(blockType, 0, 0, 0);
        upper = level().place(blockType, 10, 10, 600);
        // The lower block names the upper one as the block on top of it; the upper's own pointer
        // is 0, which ends the stack.
        level().params(lower, ParamBlock().ptr(upper).u32(0));
        level().params(upper, ParamBlock().u32(0).u32(0));
        loadOrFail();
    }
};

TEST_F(Block, ASideWhipBreaksItAndTheSameHitInABounceDiveDoesNot) {
    stack();
    Object* b = spawn(lower);
    heroAt(0, 300, 100); // 100 above its base
    // The refused hit comes first, because the one that breaks the block also hides it and starts
    // its death.
    playerStateWord(hero) = 32;
    hit(b, kContactHit, kAttack);
    EXPECT_EQ(b->flags & OBJ_HIDDEN, 0u);
    playerStateWord(hero) = 0x10;
    hit(b, kContactHit, kAttack);
    EXPECT_NE(b->flags & OBJ_HIDDEN, 0u);
    // A broken block is hidden at once but keeps its record for the death frames; after them its
    // placement is left without a live object.
    EXPECT_EQ(scriptData<BrkblokData>(b).death, kBrkblokDeathFrames);
    frames(kBrkblokDeathFrames);
    EXPECT_EQ(placement(lower)->liveObject(), 0u);
}

TEST_F(Block, AHitBetween500And4000NeverBreaksIt) {
    stack();
    Object* b = spawn(lower);
    for (uint32_t state : {0x10u, 32u, 128u}) {
        heroAt(0, 300, 2000);
        playerStateWord(hero) = state;
        hit(b, kContactHit, kAttack);
        EXPECT_EQ(b->flags & OBJ_HIDDEN, 0u) << state;
    }
}

TEST_F(Block, BreakingTheLowerOfTwoStackedLetsTheUpperFallOntoIt) {
    stack();
    Object* b = spawn(lower);
    heroAt(0, 300, 100);
    playerStateWord(hero) = 0x10;
    hit(b, kContactHit, kAttack);
    // The test spawned only the lower block, so the break itself has to bring the upper one to
    // life.
    ASSERT_NE(placement(upper)->liveObject(), 0u);
    Object* top = ptr32<Object>(placement(upper)->liveObject());
    EXPECT_EQ(scriptData<BrkblokData>(top).falling, 1);
    EXPECT_EQ(scriptData<BrkblokData>(top).floor, 0);
    // 40 frames are enough for the fall from 600. The block ends exactly at 0, not below it, and
    // stops falling.
    frames(40);
    EXPECT_EQ(top->pos.z, 0);
    EXPECT_EQ(scriptData<BrkblokData>(top).falling, 0);
}

} // namespace
