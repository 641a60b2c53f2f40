// Mutant and its shot: the wake by reach and height, rise, charge with its sparks, fire and sink; the
// contact table of both; the death that keeps its placement spent; the shot's flight.
#include "game/scripts/city/mutant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerdeath.h"
#include "game/render/fx.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Animation frame counts by index: death, charge, rise, fire, walk.
constexpr int16_t kDeathFrames = 40, kChargeFrames = 8, kRiseFrames = 6, kFireFrames = 12, kWalkFrames = 60;

// The states these tests step through run from walk to rise, charge and fire. After the fire the
// mutant charges again if the hero is still in its window, or else sinks back to the walk; an
// attack outside the charge leads to dying. The helpers below bring it to a given state and
// collect the shots and sparks it has made.
class Mutant : public ScriptTest {
  protected:
    // shotType is kept so that the shot tests can spawn a shot themselves, without running the
    // mutant up to its fire.
    uint32_t mutant = 0, shotType = 0;
    // A mutant at the origin (heading 0: facing -y), its block's radius (none: no block), with or
    // without the spark type.
    Object* make(uint32_t radiusSq = 0, bool sparks = true, bool block = false) {
        level().theme("qorop___");
        mutant = level().place(type("mutant", "mutant__", {kDeathFrames, kChargeFrames, kRiseFrames, kFireFrames,
                                                          kWalkFrames}),
                               0, 0, 0);
        // A radius other than 0 brings a block by itself. The block argument exists for the case
        // of a block whose radius is 0, which must differ from no block at all in the level but
        // not in behaviour.
        if (block || radiusSq != 0) level().params(mutant, ParamBlock().u32(radiusSq));
        shotType = type("mtntsht", "mtntsht_");
        if (sparks) type("mtntfx", "");
        loadOrFail();
        return spawn(mutant);
    }
    // Runs frames until the mutant's state changes (at most n); the frames run.
    int untilState(Object* obj, int n) {
        // The result is the number of the frame in which the state changed, counted from 1, or -1
        // if it held for all n. Callers allow a frame or two more than they expect, so a late
        // change gives a different number.
        const int32_t s = obj->state();
        for (int i = 1; i <= n; ++i) {
            frames();
            if (obj->state() != s) return i;
        }
        return -1;
    }
    // A shot is recognised by its process. One that has died has another process and drops out of
    // the count even if it is still in the active list.
    std::vector<Object*> shots() const {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->process == mtntshtProcess) out.push_back(o);
        return out;
    }
    // Only one shard of each pair has mutantFxCallback as its update, so a spark gives one entry
    // here and not two.
    std::vector<int16_t> sparkLives() const {
        std::vector<int16_t> out;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            if (p->update == mutantFxCallback) out.push_back(p->life);
        return out;
    }
    // Wakes the mutant with the hero beside it and runs it into the charge.
    void toCharge(Object* obj) {
        heroAt(1000, 0, 0);
        frames();
        // ASSERT needs a function that returns void, and a failure leaves only this helper: the
        // calling test goes on.
        ASSERT_EQ(obj->state(), MUTANT_RISE);
        ASSERT_EQ(untilState(obj, kRiseFrames + 1), kRiseFrames);
        ASSERT_EQ(obj->state(), MUTANT_CHARGE);
    }
};

// radiusSq is the square of the reach, so 1000000 stands for 1000, and 0 selects the default of
// 1920. The hero's y stays 0, which makes x the whole horizontal distance.
struct WakeCase {
    const char* name;
    uint32_t radiusSq;
    int16_t x, z;
    bool wakes;
};
class MutantWake : public Mutant, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(MutantWake, RisesWithTheHeroInReachAndWithin256InHeight) {
    const WakeCase& c = GetParam();
    Object* obj = make(c.radiusSq);
    heroAt(c.x, 0, c.z);
    frames();
    EXPECT_EQ(obj->state(), c.wakes ? MUTANT_RISE : MUTANT_WALK);
    EXPECT_EQ(obj->anim, c.wakes ? MUTANT_ANIM_RISE : MUTANT_ANIM_WALK);
}

// Each bound is checked on both sides and the bound itself still wakes the mutant: 1920 does and
// 1921 does not, 256 up or down does and 257 does not.
INSTANTIATE_TEST_SUITE_P(Table, MutantWake,
                         ::testing::Values(WakeCase{"AtTheDefaultReach", 0, 1920, 0, true},
                                           WakeCase{"PastTheDefaultReach", 0, 1921, 0, false},
                                           WakeCase{"At256Above", 0, 1000, 256, true},
                                           WakeCase{"At257Above", 0, 1000, 257, false},
                                           WakeCase{"At256Below", 0, 1000, -256, true},
                                           WakeCase{"At257Below", 0, 1000, -257, false},
                                           WakeCase{"AtTheBlocksReach", 1000000, 1000, 0, true},
                                           WakeCase{"PastTheBlocksReach", 1000000, 1001, 0, false}),
                         CaseName());

TEST_F(Mutant, AZeroRadiusInItsBlockMeansTheDefaultReach) {
    Object* obj = make(0, true, true);
    heroAt(1900, 0, 0);
    frames();
    EXPECT_EQ(obj->state(), MUTANT_RISE);
}

TEST_F(Mutant, WalksItsPathAndLoopsTheWalkFrames) {
    level().theme("qorop___");
    mutant = level().place(
        type("mutant", "mutant__", {kDeathFrames, kChargeFrames, kRiseFrames, kFireFrames, kWalkFrames}), 0, 0, 0);
    // The path's points have to be set before the load, so this test builds its level itself
    // instead of calling make(). The path leads from the origin to y = -3000 and back.
    level().keys(mutant, {{30, 0, 0, 0}, {30, 0, -3000, 0}, {30, 0, 0, 0}});
    loadOrFail();
    Object* obj = spawn(mutant);
    EXPECT_TRUE(obj->flags & OBJ_NOT_KEY_DRIVEN) << "it walks its path itself";
    // Far outside the default reach of 1920, so the mutant keeps walking for the whole test.
    heroAt(8000, 8000, 0);
    // Starting at 49 saves running the walk up to its loop. From 50 the frame goes to 17 and steps
    // to 18, so the loop covers frames 18 to 50, 33 in all, although the animation has 60.
    obj->frame = 49;
    frames();
    EXPECT_EQ(obj->frame, 50);
    frames();
    EXPECT_EQ(obj->frame, 18) << "frame 50 goes back to 17 before the step";
    frames(20);
    EXPECT_LT(obj->pos.y, -200) << "it walks toward its path's points";
    EXPECT_EQ(obj->state(), MUTANT_WALK);
}

TEST_F(Mutant, TheRiseEndsInTheChargeAtItsLastFrame) {
    Object* obj = make();
    heroAt(1000, 0, 0);
    frames();
    // The waking frame leaves the rise at frame 0. Five steps bring it to frame 5, its last, and
    // the sixth starts the charge.
    for (int f = 1; f < kRiseFrames; ++f) {
        frames();
        EXPECT_EQ(obj->state(), MUTANT_RISE) << f;
    }
    EXPECT_EQ(obj->frame, kRiseFrames - 1);
    frames();
    EXPECT_EQ(obj->state(), MUTANT_CHARGE);
    EXPECT_EQ(obj->anim, MUTANT_ANIM_CHARGE);
    EXPECT_EQ(obj->frame, 0);
}

TEST_F(Mutant, EachChargeFrameSendsOneSparkTimedToArriveWithTheOthers) {
    Object* obj = make();
    toCharge(obj);
    // The list gives the newest spark first. Spark 1 is sent in frame 1 with a life of 40 and
    // spark 3 in frame 3 with 38, so both run out at frame 41.
    frames(3);
    // Spark k lives 41 - k frames: every spark's last ten frames fall on the same frames.
    EXPECT_EQ(sparkLives(), (std::vector<int16_t>{38, 39, 40}));
    int shards = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        ++shards;
    EXPECT_EQ(shards, 6) << "each spark is a pair of shards";
}

TEST_F(Mutant, ASparkOpensOutThenFliesToTheGatheringPoint) {
    Object* obj = make();
    toCharge(obj);
    frames();
    FxParticle* spark = nullptr;
    for (FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        if (p->update == mutantFxCallback) spark = p;
    ASSERT_NE(spark, nullptr);
    FxParticle* partner = fxNext(spark);
    ASSERT_NE(partner, nullptr);
    // The gathering point is 160 in front (heading 0: toward -y) and 320 up.
    const SVector v = spark->velocity;
    EXPECT_EQ(partner->velocity.x, v.x);
    const SVector start = spark->position;
    const int16_t corner = spark->vertices[0][0];
    // The callback takes 1 off the life before it chooses what to do. From 12 the first call works
    // at 11 and only moves the corners; the second works at 10 and adds the velocity to the
    // position.
    spark->life = 12;
    mutantFxCallback(spark, gFxSystem);
    EXPECT_EQ(spark->vertices[0][0], corner - 4) << "life 11: still opening out";
    EXPECT_EQ(xyz(spark->position), xyz(start));
    mutantFxCallback(spark, gFxSystem);
    EXPECT_EQ(xyz(spark->position), (std::array<int, 3>{start.x + v.x, start.y + v.y, start.z + v.z}));
    // The velocity is held in whole units, so each step can be off by up to 1. Over nine steps
    // that makes up to 9, which is the tolerance used below.
    const int32_t px = 0, py = -160, pz = 320;
    EXPECT_NEAR(start.x + 9 * v.x, px, 9);
    EXPECT_NEAR(start.y + 9 * v.y, py, 9);
    EXPECT_NEAR(start.z + 9 * v.z, pz, 9);
}

// The spark type is optional. Without it the charge still takes its 8 animation frames, so its
// length does not depend on the sparks.
TEST_F(Mutant, WithoutTheSparkTypeTheChargeRunsItsFullLength) {
    Object* obj = make(0, false);
    toCharge(obj);
    EXPECT_EQ(untilState(obj, kChargeFrames + 2), kChargeFrames);
    EXPECT_EQ(obj->state(), MUTANT_FIRE);
    EXPECT_TRUE(sparkLives().empty());
}

struct ChargeEndCase {
    const char* name;
    int16_t x, z;
    int32_t next;
};
class MutantChargeEnd : public Mutant, public ::testing::WithParamInterface<ChargeEndCase> {};

TEST_P(MutantChargeEnd, FiresAtAHeroUpTo1024AboveElseSinks) {
    const ChargeEndCase& c = GetParam();
    Object* obj = make();
    toCharge(obj);
    // The hero is moved once the charge has begun, because the choice between fire and sink is
    // made when the charge ends.
    heroAt(c.x, 0, c.z);
    EXPECT_EQ(untilState(obj, kChargeFrames + 2), kChargeFrames);
    EXPECT_EQ(obj->state(), c.next);
    if (c.next == MUTANT_SINK) {
        // The sink has no animation of its own. It plays the rise backwards, so it starts at the
        // rise's last frame, 5.
        EXPECT_EQ(obj->anim, MUTANT_ANIM_RISE);
        EXPECT_EQ(obj->frame, kRiseFrames - 1);
    }
}

// The window at the end of the charge is lopsided: a hero 1024 above is still fired at, while one
// 257 below is not. 3000 is past the default reach of 1920.
INSTANTIATE_TEST_SUITE_P(Table, MutantChargeEnd,
                         ::testing::Values(ChargeEndCase{"Level", 1000, 0, MUTANT_FIRE},
                                           ChargeEndCase{"At1024Above", 1000, 1024, MUTANT_FIRE},
                                           ChargeEndCase{"At1025Above", 1000, 1025, MUTANT_SINK},
                                           ChargeEndCase{"At257Below", 1000, -257, MUTANT_SINK},
                                           ChargeEndCase{"OutOfReach", 3000, 0, MUTANT_SINK}),
                         CaseName());

TEST_F(Mutant, TheFireSendsOneShotAtFrameSixAlongItsHeading) {
    Object* obj = make();
    toCharge(obj);
    untilState(obj, kChargeFrames + 2);
    ASSERT_EQ(obj->state(), MUTANT_FIRE);
    frames(5);
    EXPECT_TRUE(shots().empty());
    frames();
    ASSERT_EQ(shots().size(), 1u);
    Object* shot = shots()[0];
    EXPECT_EQ(shot->rot.z, obj->rot.z);
    EXPECT_EQ(shot->pos.z, obj->pos.z + kMutantShotRise);
    // The shot shares the mutant's placement and its init writes its rotation there, so a yaw of 0
    // here means the word was cleared again after the spawn.
    EXPECT_EQ(placement(mutant)->yaw(), 0) << "the shot flies along its own heading";
    frames(3);
    EXPECT_EQ(shots().size(), 1u) << "one shot a fire";
}

TEST_F(Mutant, WhileFiringItTurnsTowardTheHeroAboutThePivot) {
    Object* obj = make();
    heroAt(0, -1000, 0); // straight ahead (heading 0 faces -y): no turn while it rises and charges
    frames();
    untilState(obj, kRiseFrames + 1);
    untilState(obj, kChargeFrames + 2);
    ASSERT_EQ(obj->state(), MUTANT_FIRE);
    ASSERT_EQ(obj->rot.z, 0);
    heroAt(1000, 0, 0); // a quarter turn to the side
    frames();
    EXPECT_EQ(std::abs(obj->rot.z), 64) << "it turns by 64 a frame";
    // Four frames at 64 turn it by 256, a sixteenth of a full turn of 4096. On a circle of 320
    // that puts it about 122 to the side, and the tolerance of 2 covers rounding to whole units.
    frames(3);
    // The pivot was fixed 320 behind it, at (0, 320); it stays 320 from the pivot.
    const int64_t dx = obj->pos.x - 0, dy = obj->pos.y - 320;
    EXPECT_NEAR(std::sqrt(double(dx * dx + dy * dy)), 320.0, 2.0);
    EXPECT_NE(obj->pos.x, 0) << "it swings about the pivot";
}

TEST_F(Mutant, AfterTheFireItChargesAgainOrSinksBackToItsWalk) {
    Object* obj = make();
    toCharge(obj);
    untilState(obj, kChargeFrames + 2);
    ASSERT_EQ(obj->state(), MUTANT_FIRE);
    untilState(obj, kFireFrames + 2);
    EXPECT_EQ(obj->state(), MUTANT_CHARGE) << "the hero stays near";
    untilState(obj, kChargeFrames + 2);
    ASSERT_EQ(obj->state(), MUTANT_FIRE);
    // 1000 above lies inside the 1024 allowed at the end of a charge but outside the 256 used
    // after a fire, so the mutant sinks instead of charging again.
    heroAt(1000, 0, 1000); // the fire's window is 256 again
    untilState(obj, kFireFrames + 2);
    ASSERT_EQ(obj->state(), MUTANT_SINK);
    EXPECT_EQ(untilState(obj, kRiseFrames + 2), kRiseFrames);
    EXPECT_EQ(obj->state(), MUTANT_WALK);
    EXPECT_EQ(obj->anim, MUTANT_ANIM_WALK);
}

struct MutantContact {
    const char* name;
    int32_t state;
    uint8_t cls;
    bool hurts, dies;
};
class MutantContacts : public Mutant, public ::testing::WithParamInterface<MutantContact> {};

TEST_P(MutantContacts, OnlyTheChargeProtectsItAndHurtsTheHero) {
    const MutantContact& c = GetParam();
    Object* obj = make();
    startHero();
    obj->state() = c.state;
    // Read after startHero(), so that whatever the start does to the hit points stays out of the
    // comparison.
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactHit, c.cls);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
    EXPECT_EQ(obj->state() == MUTANT_DYING, c.dies);
    if (c.dies) {
        EXPECT_EQ(obj->anim, MUTANT_ANIM_DEATH);
    }
}

// Classes 6 and 8 are attacks and 3 is a plain touch. While it charges, both a touch and an attack
// cost the hero 1 point and leave the mutant unharmed.
INSTANTIATE_TEST_SUITE_P(Table, MutantContacts,
                         ::testing::Values(MutantContact{"TouchWhileCharging", MUTANT_CHARGE, 3, true, false},
                                           MutantContact{"AttackWhileCharging", MUTANT_CHARGE, 8, true, false},
                                           MutantContact{"TouchWhileWalking", MUTANT_WALK, 3, false, false},
                                           MutantContact{"AttackWhileWalking", MUTANT_WALK, 8, false, true},
                                           MutantContact{"AttackWhileRising", MUTANT_RISE, 6, false, true},
                                           MutantContact{"AttackWhileFiring", MUTANT_FIRE, 8, false, true},
                                           MutantContact{"AttackWhileSinking", MUTANT_SINK, 8, false, true}),
                         CaseName());

TEST_F(Mutant, OtherObjectsAndOtherContactKindsDoNothing) {
    Object* obj = make();
    startHero();
    // The charge is the state in which a hit by the hero would cost a point, so it is the one that
    // shows these two contacts being ignored: a stood-on contact, and a hit whose other party is
    // not the hero.
    obj->state() = MUTANT_CHARGE;
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactStoodOn, 8);
    hit(obj, kContactHit, 8, obj);
    EXPECT_EQ(gs->hitPoints, hp);
    EXPECT_EQ(obj->state(), MUTANT_CHARGE);
}

TEST_F(Mutant, AHitAfterFrame20OfTheDeathRestartsItAndAnEarlierOneDoesNot) {
    Object* obj = make();
    hit(obj, kContactHit, 8);
    ASSERT_EQ(obj->state(), MUTANT_DYING);
    // Frame 20 is the last at which a new hit is ignored; from 21 the death starts over at 0. The
    // 45 frames run afterwards are more than its 40, so the frame must stop at 39.
    obj->frame = 20;
    hit(obj, kContactHit, 8);
    EXPECT_EQ(obj->frame, 20);
    obj->frame = 21;
    hit(obj, kContactHit, 8);
    EXPECT_EQ(obj->frame, 0);
    frames(kDeathFrames + 5);
    EXPECT_EQ(obj->frame, kDeathFrames - 1) << "the body holds its last frame";
}

class MutantRemoval : public Mutant, public ::testing::WithParamInterface<bool> {};

TEST_P(MutantRemoval, ADeadMutantStaysGoneAndALivingOneComesBack) {
    const bool dead = GetParam();
    Object* obj = make();
    if (dead) hit(obj, kContactHit, 8);
    objectKill(obj);
    objectSweepDead(list, kSweepMaskCull); // removed by distance: the placement may spawn again
    // The sweep frees a living mutant's placement by clearing this bit. A mutant that was killed
    // keeps it set, so its placement cannot spawn another.
    EXPECT_EQ(placement(mutant)->flags() & PLACE_SPAWNED, dead ? PLACE_SPAWNED : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MutantRemoval, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Dead" : "Living"; });

class MutantShot : public Mutant {
  protected:
    Object* shot = nullptr;
    Object* shooter = nullptr;
    // Spawns a shot from a mutant that is not firing, and fills in by hand what the shot needs for
    // its flight.
    void fire(int16_t heading = 0) {
        shooter = make();
        shooter->rot.z = heading;
        shot = objectSpawnChild(shooter, def(shotType));
        ASSERT_NE(shot, nullptr);
        shot->rot.z = heading;
        // The spawn has copied the shooter's rotation into the shared placement. Clearing the yaw
        // gives the state the mutant's own fire leaves, where the shot's heading comes from rot.z
        // alone.
        wr16(placement(mutant)->raw + 12, 0);
        scriptData<std::array<int16_t, 4>>(shot)[2] = kMutantShotSpeed;
        scriptData<std::array<int16_t, 4>>(shot)[3] = kMutantShotRange;
        // Too far away and too high to wake the mutant or to meet the shot.
        heroAt(8000, 8000, 3000);
    }
};

TEST_F(MutantShot, FliesStraightAndEnds7680FromItsStart) {
    fire(1024); // a quarter turn: toward +x
    frames();
    EXPECT_EQ(xyz(shot->pos), (std::array<int, 3>{64, 0, 0}));
    // At 64 a frame, 120 frames make exactly 7680. The range is tested before the move and must be
    // exceeded: frame 121 still flies on to 7744, and frame 122 finds it past the limit.
    frames(119);
    EXPECT_EQ(shot->pos.x, 7680);
    EXPECT_EQ(shot->process, mtntshtProcess);
    frames();
    EXPECT_EQ(shot->pos.x, 7744);
    frames();
    EXPECT_NE(shot->process, mtntshtProcess) << "past 7680 from its start it dies";
}

TEST_F(MutantShot, ItsInitCopiesItsRotationIntoThePlacementItShares) {
    // fire() is not used here because it clears the placement's yaw after the spawn, and that
    // would wipe out the value this test looks for.
    shooter = make();
    shooter->rot = SVector{10, 20, 300};
    shot = objectSpawnChild(shooter, def(shotType));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(placement(mutant)->rotX(), 10);
    EXPECT_EQ(placement(mutant)->rotY(), 20);
    EXPECT_EQ(placement(mutant)->yaw(), 300);
    EXPECT_TRUE(shot->flags & OBJ_NOT_KEY_DRIVEN);
}

struct ShotContact {
    const char* name;
    int16_t kind;
    bool byHero, byMutant, heroDying;
    bool hurts, dies;
};
class MutantShotContacts : public MutantShot, public ::testing::WithParamInterface<ShotContact> {};

TEST_P(MutantShotContacts, DiesOnAnythingButAMutant) {
    const ShotContact& c = GetParam();
    fire();
    startHero();
    if (c.heroDying) gs->gameFlags |= kGamePlayerDying;
    const int32_t hp = gs->hitPoints;
    // With neither flag set, a second shot from the same mutant serves as the other object.
    // Terrain has no object behind it, so that case goes through touch() and ignores this pointer.
    Object* other = c.byHero ? gs->player : c.byMutant ? shooter : objectSpawnChild(shooter, def(shotType));
    if (c.kind == CONTACT_TERRAIN)
        touch(shot, Touch{.otherKind = CONTACT_TERRAIN});
    else
        hit(shot, c.kind, 3, other);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
    EXPECT_EQ(shot->process != mtntshtProcess, c.dies);
}

// Only a hit on a hero who is not dying costs a point. A stood-on contact or a dying hero still
// ends the shot, and the mutant is the one object here that it passes through.
INSTANTIATE_TEST_SUITE_P(
    Table, MutantShotContacts,
    ::testing::Values(ShotContact{"HitsTheHero", kContactHit, true, false, false, true, true},
                      ShotContact{"SparesADyingHero", kContactHit, true, false, true, false, true},
                      ShotContact{"TouchedByTheHero", kContactStoodOn, true, false, false, false, true},
                      ShotContact{"PassesThroughAMutant", kContactHit, false, true, false, false, false},
                      ShotContact{"AnotherObject", kContactHit, false, false, false, false, true},
                      ShotContact{"TheTerrain", CONTACT_TERRAIN, false, false, false, false, true}),
    CaseName());

} // namespace
