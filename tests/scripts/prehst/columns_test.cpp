// Seesaw columns, the launcher flower and the breakable bone: the pair's limits and the freeze of the
// partner, the return to rest, the flower's bounce in place, its big launch and the hop that follows,
// the launch impulse along the hero's heading, and the bone's break.
#include "game/scripts/prehst/columns.h"

#include <gtest/gtest.h>

#include "game/core/pad.h"
#include "game/player/player.h"
#include "game/player/playerride.h"
#include "game/player/playerstate.h"
#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

// Seesaw columns --------------------------------------------------------------------------------------

class Columns : public PrehstTest {
  protected:
    // The two columns of a pair; each test stands on a and reads the effect on b.
    Object* a = nullptr;
    Object* b = nullptr;
    // Each block holds one i32, the column's rest height. With blocks false neither placement gets
    // one and restA and restB go unused.
    void build(int32_t restA, int32_t restB, bool blocks = true) {
        const uint32_t def = type("ttplat", "ttplat__");
        const uint32_t pa = level().place(def, 0, 0, 0), pb = level().place(def, 600, 0, 0);
        if (blocks) {
            level().params(pa, ParamBlock().i32(restA));
            level().params(pb, ParamBlock().i32(restB));
        }
        // One group lists both placements and each placement's pointer at offset 4 leads to it.
        // Nothing else in this set-up ties the columns together, so the partner's movement in
        // these tests rests on it.
        const uint32_t group = level().group({pa, pb});
        level().w.pointer(pa + 4, group);
        level().w.pointer(pb + 4, group);
        loadOrFail();
        a = spawn(pa);
        b = spawn(pb);
        ASSERT_NE(b, nullptr);
    }
    // A contact counts for one frame only, so a test that keeps the hero on a column must call
    // this again before each frames().
    void standOn(Object* column) { touch(column, Touch{.otherKind = kContactStoodOn}); }
    TtplatData& data(Object* c) { return scriptData<TtplatData>(c); }
};

TEST_F(Columns, StartAtTheirRestHeightsCoasting) {
    // The rests differ so that a column taking its partner's block would fail.
    build(2048, 3000);
    EXPECT_EQ(a->scale.z, 2048);
    EXPECT_EQ(b->scale.z, 3000);
    EXPECT_EQ(data(a).engine.state, COLUMN_COASTING);
    EXPECT_EQ(data(a).heightAccel, 2);
}

// The column stood on sinks at 33 and more a frame (up to 48), its partner rises as fast; the first
// sinks to 512 first here and then holds the partner where it stands.
TEST_F(Columns, TheSunkColumnStopsAt512AndFreezesItsPartner) {
    build(2048, 2048);
    standOn(a);
    frames();
    EXPECT_EQ(a->scale.z, 2048 - 33);
    EXPECT_EQ(b->scale.z, 2048 + 33);
    // From 2048 down to 512 is 1536 units, which at 33 to 48 a frame takes 32 to 47 frames, so 60
    // are enough to reach the limit.
    for (int i = 0; i < 60; ++i) {
        standOn(a);
        frames();
    }
    EXPECT_EQ(a->scale.z, kColumnLowest);
    const int16_t frozen = b->scale.z;
    // Moving as far up as its partner moved down, b would stand near 2048 + 1536 = 3584, still
    // short of its own limit of 4096. It is held by the partner's stop, not by its own.
    EXPECT_LT(frozen, kColumnHighest);
    EXPECT_EQ(data(b).engine.subState, 1);
    for (int i = 0; i < 10; ++i) {
        standOn(a);
        frames();
    }
    EXPECT_EQ(a->scale.z, kColumnLowest);
    EXPECT_EQ(b->scale.z, frozen);
}

TEST_F(Columns, ThePartnerRisesTo4096AtMost) {
    // Starting at 3800, b has only 296 units left to rise while a has 3288 to sink, so here the
    // upper limit is met first. Even at 48 a frame, 40 frames are too few for a to reach 512.
    build(3800, 3800);
    for (int i = 0; i < 40; ++i) {
        standOn(a);
        frames();
        // Checked on every frame, so that an overshoot put right a frame later still fails.
        ASSERT_LE(b->scale.z, kColumnHighest);
    }
    EXPECT_EQ(b->scale.z, kColumnHighest);
    EXPECT_GE(a->scale.z, kColumnLowest);
}

// Stepped off, both coast until their speed runs out, then go back to rest 32 a frame and stop within 32.
TEST_F(Columns, LeftAloneTheyCoastThenReturnToRest) {
    build(2048, 2048);
    for (int i = 0; i < 10; ++i) {
        standOn(a);
        frames();
    }
    const int16_t low = a->scale.z;
    // The first frame without a contact: the state turns to coasting at once, but the speed
    // gathered while ridden still carries the column down.
    frames();
    EXPECT_EQ(data(a).engine.state, COLUMN_COASTING);
    EXPECT_LT(a->scale.z, low); // still sinking
    for (int i = 0; i < 40 && data(a).engine.state == COLUMN_COASTING; ++i)
        frames();
    ASSERT_EQ(data(a).engine.state, COLUMN_RETURNING);
    // Read only once the state has changed, so the next frame is a full return step. The column
    // lies below its rest, hence the plus sign.
    const int16_t from = a->scale.z;
    frames();
    EXPECT_EQ(a->scale.z, from + kColumnReturn);
    for (int i = 0; i < 100 && data(a).engine.state == COLUMN_RETURNING; ++i)
        frames();
    EXPECT_EQ(data(a).engine.state, COLUMN_AT_REST);
    // The return stops as soon as less than one step remains and does not snap to the rest height,
    // so a small offset is correct. Column a comes from below and b from above.
    EXPECT_LT(std::abs(a->scale.z - 2048), kColumnReturn);
    EXPECT_LT(std::abs(b->scale.z - 2048), kColumnReturn);
}

TEST_F(Columns, StopWithinThirtyTwoOfRest) {
    build(2048, 2048);
    // Setting the state directly skips the ride and the coasting, which makes the distance to rest
    // exact.
    data(a).engine.state = COLUMN_RETURNING;
    a->scale.z = 2048 - 100;
    // Three steps of 32 cover 96 of the 100 units and leave a gap of 4. The fourth frame finds the
    // gap under 32 and only changes the state, without moving the column.
    frames(3);
    EXPECT_EQ(a->scale.z, 2048 - 4);
    EXPECT_EQ(data(a).engine.state, COLUMN_RETURNING);
    frames();
    EXPECT_EQ(a->scale.z, 2048 - 4);
    EXPECT_EQ(data(a).engine.state, COLUMN_AT_REST);
}

TEST_F(Columns, AColumnWithoutItsBlockStaysAsPlaced) {
    // The pair is still grouped and a is still stood on, so the lack of a block alone must keep
    // both still.
    build(0, 0, false);
    const int16_t h = a->scale.z;
    standOn(a);
    frames(5);
    EXPECT_EQ(a->scale.z, h);
    EXPECT_EQ(b->scale.z, h);
}

// Launcher flower -------------------------------------------------------------------------------------

constexpr FlowerLaunch kHop{40, 30, 10, 4}, kBig{60, 50, 20, 3};

class Flower : public PrehstTest {
  protected:
    Object* flower = nullptr;
    void build() {
        level().floor(-4000, -4000, 4000, 4000, 0);
        // Two leading words, then two rows of four words each: row 0 is the hop and row 1 the big
        // launch.
        std::vector<int16_t> t = {1, 0, kHop.liftStart, kHop.launchSpeed, kHop.liftFrames, kHop.liftDecrement,
                                  kBig.liftStart, kBig.launchSpeed, kBig.liftFrames, kBig.liftDecrement};
        const uint32_t p = level().place(type("zviolet", "zviolet_", {6, 10}, 40, words16(t)), 0, 0, 0);
        loadOrFail();
        startHero(heroStatesSpec());
        flower = spawn(p);
        ASSERT_NE(flower, nullptr);
    }
    ZvioletData& data() { return scriptData<ZvioletData>(flower); }
    // The hero in `state` lands on the flower (its own face, kind 2), then the flower's process runs.
    void land(uint32_t state) {
        // The state goes in before the contact because the flower's response depends on it.
        // Calling the process directly, not through frames(), gives exactly one flower step for
        // each landing.
        playerStateWord(hero) = state;
        touch(flower, Touch{.otherKind = kContactStoodOn, .thisKind = 2});
        zvioletProcess(flower, gs);
    }
};

TEST_F(Flower, ReadsItsTypeData) {
    build();
    EXPECT_NE(flower->flags2 & OBJ2_DEF_8, 0u);
    EXPECT_EQ(data().rows[1].launchSpeed, kBig.launchSpeed);
    EXPECT_EQ(flower->anim, 1);
}

TEST_F(Flower, AHeroWhoWalksOnBouncesInPlaceWithoutALaunch) {
    build();
    // With an animation of n frames, the first n - 1 landings show hero frames 0 to n - 2 in
    // silence; the n-th plays the sound and sets the count back to 0.
    const int32_t frames49 = heroStateAnimFrames(kFlowerBounceAnim);
    for (int i = 0; i < frames49 - 1; ++i) {
        land(PS_WALK);
        EXPECT_EQ(hero->anim, kFlowerBounceAnim);
        EXPECT_EQ(hero->frame, i);
    }
    EXPECT_TRUE(captured().sounds().empty());
    land(PS_WALK);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kFlowerBounceSound);
    EXPECT_EQ(data().bounceFrame, 0);
    // The bounce changes only the hero's animation and the on-flower flag; the player state stays
    // at walking.
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_WALK));
    EXPECT_NE(playerFlagsWord(hero) & kHeroOnFlower, 0u);
}

TEST_F(Flower, ABounceDiveLaunchesHighThenTheNextLandingHops) {
    build();
    const int16_t z = hero->pos.z;
    land(PS_BOUNCE);
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_LAUNCH));
    // Row 1 is the big launch, and pending marks that the next landing is to hop with row 0.
    EXPECT_EQ(data().row, 1);
    EXPECT_EQ(data().pending, 1);
    // The lift moves the hero's position directly, so vertical velocity is zeroed and gravity is
    // switched off meanwhile.
    EXPECT_EQ(playerVelocity(hero)[2], 0);
    EXPECT_EQ(hero->pos.z, z + kBig.liftStart);
    // The first lift step is taken in the same call as the launch, which leaves 19 of the 20
    // frames.
    EXPECT_EQ(data().liftLeft, kBig.liftFrames - 1);
    EXPECT_NE(hero->flags & kObjNoGravity, 0u);
    EXPECT_EQ(flower->anim, 0);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kFlowerLaunchSound);
    zvioletProcess(flower, gs);
    // Each step is smaller by the decrement: 60, then 57, so the hero is now 117 above its start.
    EXPECT_EQ(hero->pos.z, z + kBig.liftStart + kBig.liftStart - kBig.liftDecrement);
    // Down again on the flower: the lift ends where the hero is at the flower's height.
    hero->pos.z = -1000;
    // The lift ends here with frames still to go, because the hero is below the flower; gravity
    // comes back with it.
    zvioletProcess(flower, gs);
    EXPECT_EQ(flower->flags & OBJ_KEEP_ALIVE, 0u);
    EXPECT_EQ(hero->flags & kObjNoGravity, 0u);
    zvioletProcess(flower, gs); // the contact is over
    // A falling hero without JUMP held is not launched by itself, as the NotHeld case below shows,
    // so this launch can only come from pending. Clearing it keeps the hops from chaining.
    land(PS_FALL);
    EXPECT_EQ(data().row, 0);
    EXPECT_EQ(data().pending, 0);
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_LAUNCH));
}

struct JumpCase {
    const char* name;
    bool heldJump, skipFlag;
    bool launches;
};
class FlowerJump : public Flower, public ::testing::WithParamInterface<JumpCase> {};

// Landing with JUMP held throws the hero, unless its object flag 0x40000 is set.
TEST_P(FlowerJump, HeldJumpOnLandingLaunches) {
    build();
    if (GetParam().heldJump) pads(0, PAD_JUMP);
    if (GetParam().skipFlag) hero->flags |= kHeroSkipsBounce;
    land(PS_FALL);
    EXPECT_EQ(playerStateWord(hero) == PS_LAUNCH, GetParam().launches);
}

INSTANTIATE_TEST_SUITE_P(Table, FlowerJump,
                         ::testing::Values(JumpCase{"Held", true, false, true},
                                           JumpCase{"NotHeld", false, false, false},
                                           JumpCase{"HeldButSkipped", true, true, false}),
                         CaseName());

// Angles run 4096 to a full turn; ix and iy are the expected push in x and y.
struct ImpulseCase {
    const char* name;
    int16_t yaw, wanted;
    int16_t ix, iy;
};
class FlowerImpulse : public Flower, public ::testing::WithParamInterface<ImpulseCase> {};

// The launch pushes the hero along its heading (sin yaw, -cos yaw) by the row's speed only while the
// wanted heading is set and equals the yaw.
TEST_P(FlowerImpulse, PushesAlongTheHeadingTheHeroWants) {
    const ImpulseCase& c = GetParam();
    build();
    hero->rot.z = c.yaw;
    PlayerState* ps = playerState(gs);
    ps->setI16(pst::kWantedHeading, c.wanted);
    // A leftover value, so that the cases expecting 0 prove the launch writes the impulse and does
    // not merely leave it alone.
    ps->setI16(pst::kImpulse, 99);
    land(PS_BOUNCE);
    EXPECT_EQ(ps->i16(pst::kImpulse), c.ix);
    EXPECT_EQ(ps->i16(pst::kImpulse + 2), c.iy);
    EXPECT_EQ(ps->i16(pst::kImpulse + 4), 0);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), ps->i16(pst::kSpeedSteps) - 1);
}

// At yaw 1024, a quarter turn, (sin, -cos) is (1, 0) and the push is (50, 0); at 2048 it is (0,
// 1), giving (0, 50). In the last case the wanted heading equals the yaw, yet 0 counts as not set,
// so no push of (0, -50) appears.
INSTANTIATE_TEST_SUITE_P(Table, FlowerImpulse,
                         ::testing::Values(ImpulseCase{"East", 1024, 1024, kBig.launchSpeed, 0},
                                           ImpulseCase{"South", 2048, 2048, 0, kBig.launchSpeed},
                                           ImpulseCase{"WantedElsewhere", 1024, 2048, 0, 0},
                                           ImpulseCase{"NoWantedHeading", 0, 0, 0, 0}),
                         CaseName());

// Breakable bone --------------------------------------------------------------------------------------

class Bone : public PrehstTest {
  protected:
    Object* bone = nullptr;
    // Makes the bone with the given number of identical box models, since the break shows only in
    // the model index.
    void build(int models) {
        ScriptTypeSpec spec;
        spec.name = "brkbone";
        spec.script = "brkbone_";
        ModelSpec m;
        addBoxSegment(m, {-20, -20, -20}, {20, 20, 20}, 0x00FFFFFF, 0, -1);
        spec.models.assign(size_t(models), m);
        const uint32_t p = level().place(level().type(spec), 0, 0, 0);
        loadOrFail();
        startHero();
        bone = spawn(p);
        ASSERT_NE(bone, nullptr);
    }
};

TEST_F(Bone, BreaksToItsSecondModelAndGoesWhenAttacked) {
    build(2);
    // Part 3 of the hero leaves the bone whole; part 8 breaks it. The model changes within the hit
    // itself, while the object's removal takes some frames more.
    hit(bone, kContactHit, 3);
    EXPECT_EQ(bone->model, 0);
    EXPECT_EQ(liveNamed("brkbone_"), 1);
    hit(bone, kContactHit, 8);
    EXPECT_EQ(bone->model, 1);
    for (int i = 0; i < 60 && liveNamed("brkbone_") > 0; ++i)
        frames();
    EXPECT_EQ(liveNamed("brkbone_"), 0);
}

// With no second model to change to, the index must stay at 0 and not run past the type's models.
TEST_F(Bone, AOneModelBoneKeepsItsModel) {
    build(1);
    hit(bone, kContactHit, 8);
    EXPECT_EQ(bone->model, 0);
}

} // namespace
