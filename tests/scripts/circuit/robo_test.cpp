// The bomb-laying robot and its bombs: the program, waking, bombs at points, knocks, arming, ticking and
// the burst of explosions.
#include <gtest/gtest.h>

#include "game/scripts/routines/explode.h"
#include "scripts/circuit/circuit_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

// Animations: 0 drop (40 frames), 1 walk, 2 bump, 3 destroyed (60), 4 knock, 5 get up, 6 descend,
// 7 stop, 8 sleep, 9 wake.
const std::vector<int16_t> kRoboAnims{40, 4, 4, 60, 4, 4, 4, 1, 1, 4};

// Holds the robot, its points and the bomb type for the tests below. Many of them write RoboData
// or BombData directly to reach a late moment without playing all the frames before it.
class BombRobot : public CircuitTest {
  protected:
    uint32_t robot = 0, bombType = 0;
    // Level placements in path order, so an index here is the point number that legFrom, legTo and
    // the bomb mask use.
    std::vector<uint32_t> points;
    // A robot at the first of `count` points 100 apart along x, with one program step over them all.
    void build(uint32_t stepFlags, int32_t count = 3, uint32_t bombTicks = 3, uint32_t jump = 0,
               uint32_t framesPerLeg = 10) {
        robot = level().place(type("robo", "robo____", kRoboAnims, 40, words16({10, 0})), 0, 0, 0);
        const uint32_t marker = type("rmark", "", {}, 0);
        std::vector<uint32_t> group{robot};
        for (int32_t i = 0; i < count; ++i) {
            points.push_back(level().place(marker, int16_t(100 * i), 0, 0));
            group.push_back(points.back());
        }
        level().group(group);
        // One leading word is followed by a single program step of five words: point count, flags,
        // frames per leg, jump target and bomb ticks. The order must match what the robot's script
        // reads.
        level().params(robot, ParamBlock()
                                  .i32(0)
                                  .u32(uint32_t(count))
                                  .u32(stepFlags)
                                  .u32(framesPerLeg)
                                  .u32(jump)
                                  .u32(bombTicks));
        // The first value, 50, is the delay a fresh bomb starts with, as the lone bomb tests
        // check. The explosion type is also needed, because a bursting bomb makes objects of it.
        bombType = type("bomb", "bomb____", {}, 10, words16({50, 200, 0}));
        type("explode", "explode_", {}, 10);
    }
    RoboData& d(Object* r) { return scriptData<RoboData>(r); }
    // A bomb placed on its own at (x, 0, z), its block giving the tick count.
    uint32_t loneBomb(int32_t ticks, int16_t x = 0, int16_t z = 0) {
        // The build has to come first because it creates bombType. It also appends to the points,
        // so a test should call this helper only once.
        build(0);
        const uint32_t b = level().place(bombType, x, 0, z);
        level().params(b, ParamBlock().i32(ticks));
        return b;
    }
};

TEST_F(BombRobot, TheStepOfAPointIsTheOneWhoseRangeHoldsIt) {
    ParamBlock b;
    b.i32(0);
    // Counts of 2, 3, 1 and 4 give the steps points 0-1, 2-4, 5 and 6-9. The cases below try the
    // first and last point of each range.
    for (uint32_t count : {2u, 3u, 1u, 4u})
        b.u32(count).u32(0).u32(10).u32(0).u32(0);
    const uint32_t block = level().block(b);
    loadOrFail();
    // The block is written before loading, but its address can only be taken from the loaded
    // level. The first step starts 4 bytes in, after the leading word.
    const Addr32 program = addr(block);
    struct Case {
        int32_t point, step;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 1}, Case{5, 2}, Case{6, 3}, Case{9, 3}})
        EXPECT_EQ(roboStepAt(program, c.point), program + 4 + kRoboStepBytes * uint32_t(c.step)) << c.point;
}

TEST_F(BombRobot, AnAsleepRobotWakesOnlyForAChargedHero) {
    build(ROBO_STEP_SLEEP);
    loadWithHero(0, 500, 0);
    Object* r = spawn(robot);
    ASSERT_EQ(r->state(), ROBO_ASLEEP);
    hit(r, kContactHit, 0);
    EXPECT_EQ(r->subState(), 0);
    // The hit is the same as before, so only the charge explains the waking. The wake animation
    // lasts four frames, after which the robot starts on its first leg.
    charge(400);
    hit(r, kContactHit, 0);
    EXPECT_EQ(r->subState(), 1);
    EXPECT_EQ(r->anim, 9);
    frames(4);
    EXPECT_EQ(r->state(), ROBO_WALKING);
    EXPECT_EQ(d(r).legFrom, 0);
    EXPECT_EQ(d(r).legTo, 1);
}

TEST_F(BombRobot, WalksItsLegsAndStopsAtTheLastPoint) {
    build(0);
    loadOrFail();
    Object* r = spawn(robot);
    ASSERT_EQ(r->state(), ROBO_WALKING);
    // Points are 100 apart and a leg takes 10 frames, so 5 frames bring it to 50. Three points
    // make two legs, or 20 frames in all.
    frames(5);
    EXPECT_EQ(r->pos.x, 50);
    frames(5);
    EXPECT_EQ(d(r).legFrom, 1);
    EXPECT_EQ(r->pos.x, 100);
    frames(10);
    EXPECT_EQ(r->state(), ROBO_STOPPED);
    EXPECT_EQ(r->anim, 7);
}

// The leg that ends at the last point still moves the robot onto that point on the frame it stops.
struct LastLegCase {
    const char* name;
    int32_t points;
    uint32_t framesPerLeg;
};
class BombRobotLastLeg : public BombRobot, public ::testing::WithParamInterface<LastLegCase> {};

TEST_P(BombRobotLastLeg, StopsOnItsLastPoint) {
    const LastLegCase& c = GetParam();
    build(0, c.points, 3, 0, c.framesPerLeg);
    loadOrFail();
    Object* r = spawn(robot);
    // Legs are one fewer than points: 13 points at 2 frames a leg give 12 x 2 = 24 frames.
    // Stopping one frame short of this shows that the stop falls exactly on the last frame.
    const int32_t walk = (c.points - 1) * int32_t(c.framesPerLeg);
    frames(walk - 1);
    ASSERT_EQ(r->state(), ROBO_WALKING);
    frames(1);
    EXPECT_EQ(r->state(), ROBO_STOPPED);
    EXPECT_EQ(r->pos.x, 100 * (c.points - 1));
    frames(5);
    EXPECT_EQ(r->pos.x, 100 * (c.points - 1)) << "and stays there";
}

INSTANTIATE_TEST_SUITE_P(Legs, BombRobotLastLeg,
                         ::testing::Values(LastLegCase{"TenFrameLegs", 3, 10},
                                           LastLegCase{"TwoFrameLegs", 13, 2},
                                           LastLegCase{"OneFrameLegs", 4, 1}),
                         CaseName());

TEST_F(BombRobot, AJumpStepSendsItStraightToItsTarget) {
    build(ROBO_STEP_JUMP, 4, 3, 3);
    loadOrFail();
    Object* r = spawn(robot);
    // The first leg still ends at point 1; the jump shows in the next one, which aims at point 3
    // instead of point 2.
    frames(10);
    EXPECT_EQ(d(r).legFrom, 1);
    EXPECT_EQ(d(r).legTo, 3);
}

TEST_F(BombRobot, DropsOneBombAPointUntilThatBombHasBurst) {
    build(ROBO_STEP_BOMBS);
    loadOrFail();
    Object* r = spawn(robot);
    frames(10);
    ASSERT_EQ(r->state(), ROBO_DROPPING);
    frames(20);
    EXPECT_EQ(liveNamed("bomb____"), 1);
    EXPECT_EQ(r->state(), ROBO_WALKING);
    // Bit 1 stands for point 1, where the bomb was laid. While it is set, arriving there again
    // lays nothing.
    EXPECT_EQ(d(r).bombMask, 1u << 1);
    // Back at point 1 while its bomb is out: no second bomb.
    d(r).legTo = 1;
    // With 10 frames a leg, a count of 9 leaves the robot one frame from arrival, so a single
    // frame brings it to point 1.
    d(r).frames = 9;
    frames(1);
    EXPECT_EQ(r->state(), ROBO_WALKING);
    // The bomb bursts (armed at once, it ticks to 0), and gives the point back.
    Object* b = allNamed("bomb____").at(0);
    scriptData<BombData>(b).ticksLeft = 0;
    scriptData<BombData>(b).frame = 0;
    // A walking robot could lay further bombs at later points and spoil the count of live bombs.
    r->state() = ROBO_STOPPED; // hold the robot while the bomb goes
    // The five explosions come on frames 0, 10, 20, 30 and 40, so the whole burst needs 41 frames.
    frames(41);
    EXPECT_EQ(liveNamed("bomb____"), 0);
    EXPECT_EQ(d(r).bombMask, 0u);
    r->state() = ROBO_WALKING;
    d(r).legTo = 1;
    d(r).frames = 9;
    frames(1);
    EXPECT_EQ(r->state(), ROBO_DROPPING);
}

TEST_F(BombRobot, PointsBeyondTheMaskDropNoBombs) {
    // Three points beyond the mask leave one more after the point tested, so the robot walks on
    // there instead of stopping at the end of its path.
    build(ROBO_STEP_BOMBS, kRoboMaskPoints + 3);
    loadOrFail();
    Object* r = spawn(robot);
    d(r).legTo = kRoboMaskPoints + 1;
    d(r).frames = 9;
    frames(1);
    EXPECT_EQ(d(r).legFrom, kRoboMaskPoints + 1);
    EXPECT_EQ(r->state(), ROBO_WALKING);
    EXPECT_EQ(d(r).bombMask, 0u);
}

TEST_F(BombRobot, AHitWhileDownDestroysItAHitWhileGettingUpKnocksItAgain) {
    build(0);
    loadWithHero(0, 500, 0);
    Object* r = spawn(robot);
    // A knock goes through substates 4, 5 and 6. A hit in 6 starts again at 4, while a hit in 5
    // destroys the robot, so the frame counts below matter: they place each hit in the intended
    // substate.
    heroPart(r, kContactHit, 8);
    ASSERT_EQ(r->state(), ROBO_KNOCKED);
    EXPECT_EQ(r->subState(), 4);
    frames(4);
    ASSERT_EQ(r->subState(), 5);
    frames(10);
    ASSERT_EQ(r->subState(), 6);
    heroPart(r, kContactHit, 8);
    EXPECT_EQ(r->state(), ROBO_KNOCKED);
    EXPECT_EQ(r->subState(), 4);
    frames(4);
    ASSERT_EQ(r->subState(), 5);
    heroPart(r, kContactHit, 8);
    EXPECT_EQ(r->state(), ROBO_DESTROYED);
    // Checked before another frame runs: the hit itself sets the animation frame, so the destroyed
    // animation does not begin at its start.
    EXPECT_EQ(r->frame, kRoboDestroyFrame);
}

// Adds nothing to the robot fixture; it only gives the bomb tests a name of their own.
class LaidBomb : public BombRobot {};

TEST_F(LaidBomb, FarFromTheHeroItsDelayRunsDownUntilItArmsItself) {
    const uint32_t lone = loneBomb(3, 0, 0);
    loadWithHero(5000, 5000, 0);
    Object* b = spawn(lone);
    BombData& data = scriptData<BombData>(b);
    EXPECT_EQ(data.ticks, 3);
    EXPECT_EQ(data.ticksLeft, 50);
    // The delay drops by one a frame: 50 - 46 = 4.
    frames(46);
    EXPECT_EQ(data.ticksLeft, 4);
    frames(1);
    EXPECT_EQ(data.ticksLeft, 3); // armed: the tick count
}

TEST_F(LaidBomb, ArmsAtOnceNearTheHero) {
    const uint32_t lone = loneBomb(3, 0, 0);
    loadWithHero(100, 0, 0);
    Object* b = spawn(lone);
    frames(1);
    // A bomb still waiting out its delay would read close to 50 here, so 3 or less means it has
    // armed. The bound leaves room for a tick already spent.
    EXPECT_LE(scriptData<BombData>(b).ticksLeft, 3);
}

TEST_F(LaidBomb, ATickCountOfZeroTakesTheDefault) {
    const uint32_t lone = loneBomb(0, 0, 0);
    loadOrFail();
    EXPECT_EQ(scriptData<BombData>(spawn(lone)).ticks, kBombDefaultTicks);
}

TEST_F(LaidBomb, BurstsIntoFiveExplosionsTenFramesApart) {
    const uint32_t lone = loneBomb(3, 1000, 500);
    loadOrFail();
    Object* b = spawn(lone);
    scriptData<BombData>(b).ticksLeft = 0;
    std::vector<std::array<int, 3>> at;
    // The last explosion comes at f = 40, so 45 frames are enough, and the limit also ends the
    // loop if the bomb never goes.
    for (int f = 0; f < 45 && placement(lone)->liveObject() != 0; ++f) {
        const int before = liveNamed("explode_");
        frames(1);
        // A rise in the live count marks a new explosion, and the front of the list is read as the
        // newest one.
        if (liveNamed("explode_") > before) {
            at.push_back(xyz(allNamed("explode_").front()->pos));
            EXPECT_EQ(f % 10, 0) << f;
        }
    }
    // The first explosion is at the bomb itself, the others 60 away in both x and z: 1000 - 60 =
    // 940 and 500 - 60 = 440. One diagonal is finished before the other begins.
    EXPECT_EQ(at, (std::vector<std::array<int, 3>>{
                      {1000, 0, 500}, {940, 0, 440}, {1060, 0, 560}, {940, 0, 560}, {1060, 0, 440}}));
    EXPECT_EQ(placement(lone)->liveObject(), 0u);
}

TEST_F(LaidBomb, GivesItsPointBackOnlyToTheRobotThatLaidIt) {
    build(ROBO_STEP_BOMBS);
    loadOrFail();
    Object* r = spawn(robot);
    // Ten frames reach point 1 and twenty more see the bomb laid, as in the robot's own bomb test.
    frames(30);
    Object* b = allNamed("bomb____").at(0);
    ASSERT_EQ(d(r).bombMask, 1u << 1);
    // The robot goes and its record is taken by another object: the bomb leaves that one alone.
    r->flags &= ~OBJ_KEEP_ALIVE;
    objectKill(r);
    frames(1);
    Object* other = spawn(points[0]);
    // The check means something only if the new object occupies the very record the bomb
    // remembers, so the test stops here if it does not.
    ASSERT_EQ(other, r); // the robot's record, taken again
    // Ties the raw index 19 used below to the mask's place in RoboData, so a change of layout
    // fails to compile instead of testing the wrong word.
    static_assert(offsetof(RoboData, bombMask) == 19 * 4);
    other->script[19] = 0xA5A5A5A5u; // where the robot kept its bomb mask
    scriptData<BombData>(b).ticksLeft = 0;
    scriptData<BombData>(b).frame = 0;
    frames(45);
    EXPECT_EQ(allNamed("bomb____").size(), 0u);
    EXPECT_EQ(other->script[19], 0xA5A5A5A5u);
}

} // namespace
