// Flying insect, crawler and robot: their paths, their contact tables and the edges of their rules.
#include "game/scripts/common/enemies.h"

#include <gtest/gtest.h>

#include "game/core/fixed.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint8_t kAttack = 8, kBody = 3;

// A kill that asked for the death effect and three collectables: the object waits one frame with the
// request in its death words, its collide operation cleared.
void expectKilledWithDrops(Object* obj) {
    EXPECT_EQ(obj->collide, nullptr);
    EXPECT_EQ(int32_t(obj->script[kDeathMode]), 5);
    EXPECT_EQ(int32_t(obj->script[kDeathCount]), 3);
    EXPECT_EQ(objectDropCount(obj, int32_t(obj->script[kDeathCount])), 3);
}

// Flying insect -----------------------------------------------------------------------------------------

class FlyingInsect : public ScriptTest {
  protected:
    uint32_t bug = 0;
    // An insect at (0, 0, 150) whose rectangle is x -1000..1000, y -2000..2000, height 150, chase speed 40.
    void build(bool withBlock = true) {
        bug = level().place(type("bug", "bug_____", {4}), 0, 0, 150);
        if (withBlock)
            level().params(bug, ParamBlock().i16(150).i16(-1000).i16(-2000).i16(1000).i16(2000).i16(40));
    }
    // The insect of build() chasing the hero, who stands 500 ahead of it (one frame to notice him,
    // eight to turn).
    Object* chasing() {
        build();
        load();
        Object* obj = spawn(bug);
        heroAt(0, 500, 0);
        frames(9);
        return obj;
    }
};

TEST_F(FlyingInsect, WithoutABlockTakesTheRectangleAroundItsPlacement) {
    bug = level().place(type("bug", "bug_____", {4}), 300, -200, 150);
    loadOrFail();
    const BugView v = bugView(spawn(bug));
    EXPECT_EQ(v.height, 150);
    EXPECT_EQ(v.x0, 300 - 1280);
    EXPECT_EQ(v.x1, 300 + 1280);
    EXPECT_EQ(v.y0, -200 - 1920);
    EXPECT_EQ(v.y1, -200 + 1920);
    EXPECT_EQ(v.chaseSpeed, 64);
    EXPECT_EQ(v.speed, 24);
}

TEST_F(FlyingInsect, AChaseSpeedOfZeroInTheBlockMeans64) {
    bug = level().place(type("bug", "bug_____", {4}), 0, 0, 150);
    level().params(bug, ParamBlock().i16(200).i16(-10).i16(-20).i16(10).i16(20).i16(0));
    loadOrFail();
    const BugView v = bugView(spawn(bug));
    EXPECT_EQ(v.height, 200);
    EXPECT_EQ(v.x0, -10);
    EXPECT_EQ(v.y1, 20);
    EXPECT_EQ(v.chaseSpeed, 64);
}

struct EdgeCase {
    const char* name;
    int16_t x, y;
    bool chases;
};
class InsectRectangle : public FlyingInsect, public ::testing::WithParamInterface<EdgeCase> {};

// Only a hero strictly inside the rectangle starts a chase.
TEST_P(InsectRectangle, StartsTurningOnlyForAHeroStrictlyInside) {
    const EdgeCase& c = GetParam();
    build();
    loadOrFail();
    Object* obj = spawn(bug);
    heroAt(c.x, c.y, 0);
    frames();
    EXPECT_EQ(obj->state(), c.chases ? BUG_TURNING : BUG_PATROL);
}

INSTANTIATE_TEST_SUITE_P(Edges, InsectRectangle,
                         ::testing::Values(EdgeCase{"Inside", 999, 1999, true},
                                           EdgeCase{"OnTheLeftEdge", -1000, 0, false},
                                           EdgeCase{"OnTheRightEdge", 1000, 0, false},
                                           EdgeCase{"OnTheNearEdge", 0, -2000, false},
                                           EdgeCase{"OnTheFarEdge", 0, 2000, false},
                                           EdgeCase{"Outside", 1500, 0, false}),
                         CaseName());

// The turn aims away from the hero as seen from the placement, minus a quarter turn: with the hero
// straight ahead along +y, half a turn, reached in steps of 256 (eight frames); then the chase speed.
TEST_F(FlyingInsect, TurnsByAtMost256AndChasesOnceFacing) {
    build();
    loadOrFail();
    Object* obj = spawn(bug);
    heroAt(0, 500, 0);
    frames(1);
    ASSERT_EQ(obj->state(), BUG_TURNING);
    frames(7);
    EXPECT_EQ(obj->state(), BUG_TURNING);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 7 * 256);
    frames(1);
    EXPECT_EQ(obj->state(), BUG_CHASING);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 2048);
    EXPECT_EQ(bugView(obj).speed, 40);
    // Chasing: toward the hero, eased toward its own height.
    frames(1);
    EXPECT_GT(obj->pos.y, 0);
}

TEST_F(FlyingInsect, AChasingInsectOnTheEdgeKeepsChasingAndLeavingEndsTheChase) {
    Object* obj = chasing();
    ASSERT_EQ(obj->state(), BUG_CHASING);
    // The hero stands on the far edge within one step: the insect lands exactly on it.
    obj->pos = SVector{0, 1980, 150};
    heroAt(0, 2000, 0);
    frames(1);
    ASSERT_EQ(obj->pos.y, 2000);
    EXPECT_EQ(obj->state(), BUG_CHASING);
    heroAt(0, 2010, 0);
    frames(1);
    EXPECT_EQ(obj->pos.y, 2010);
    EXPECT_EQ(obj->state(), BUG_PATROL);
    EXPECT_EQ(bugView(obj).delay, 60);
}

// After a hurt the insect patrols and the hero inside its rectangle starts no chase for 90 frames; the
// chase speed runs back down to the patrol speed meanwhile.
TEST_F(FlyingInsect, HurtingTheHeroStopsNewChasesFor90Frames) {
    Object* obj = chasing();
    ASSERT_EQ(obj->state(), BUG_CHASING);
    hitOwn(obj, kContactHit, kBody, 0, 2);
    EXPECT_EQ(obj->state(), BUG_PATROL);
    frames(90);
    EXPECT_EQ(obj->state(), BUG_PATROL);
    EXPECT_EQ(bugView(obj).speed, 24);
    frames(1);
    EXPECT_EQ(obj->state(), BUG_TURNING);
}

TEST_F(FlyingInsect, PatrolsAlongItsTrackAtThePatrolSpeed) {
    build();
    level().keys(bug, {{100, 0, 0, 150}, {100, 0, 1000, 150}, {0, 0, 0, 150}});
    loadOrFail();
    Object* obj = spawn(bug);
    heroAt(5000, 5000, 0);
    frames(20);
    EXPECT_EQ(obj->state(), BUG_PATROL);
    EXPECT_GT(obj->pos.y, 0);
    EXPECT_LE(obj->pos.y, 20 * 24);
    EXPECT_EQ(obj->pos.x, 0);
}

struct InsectContact {
    const char* name;
    uint8_t part, cls;
    int16_t kind;
    bool fromHero;
    bool killed, hurts;
};
class InsectContacts : public FlyingInsect, public ::testing::WithParamInterface<InsectContact> {};

// Parts 0 and 1 die to an attack; parts 0 and 2 hurt at any other touch of the hero's.
TEST_P(InsectContacts, KillsOrHurtsByItsPartAndTheHitsClass) {
    const InsectContact& c = GetParam();
    build();
    const uint32_t other = level().place(type("rock", ""), 5000, 0, 0);
    loadOrFail();
    startHero();
    Object* obj = spawn(bug);
    Object* rock = spawn(other);
    const int32_t hp = gs->hitPoints;
    hitOwn(obj, c.kind, c.cls, c.part, 2, c.fromHero ? nullptr : rock);
    if (c.killed) {
        expectKilledWithDrops(obj);
    } else {
        EXPECT_NE(obj->collide, nullptr);
    }
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InsectContacts,
    ::testing::Values(InsectContact{"Part0Attacked", 0, kAttack, kContactHit, true, true, false},
                      InsectContact{"Part1Attacked", 1, kAttack, kContactHit, true, true, false},
                      InsectContact{"Part2AttackedHurts", 2, kAttack, kContactHit, true, false, true},
                      InsectContact{"Part3AttackedNothing", 3, kAttack, kContactHit, true, false, false},
                      InsectContact{"Part0ClassSixKills", 0, 6, kContactHit, true, true, false},
                      InsectContact{"Part0ClassFiveHurts", 0, 5, kContactHit, true, false, true},
                      InsectContact{"Part1TouchedNothing", 1, kBody, kContactHit, true, false, false},
                      InsectContact{"Part2TouchedHurts", 2, kBody, kContactHit, true, false, true},
                      InsectContact{"StoodOnNothing", 0, kAttack, kContactStoodOn, true, false, false},
                      InsectContact{"OtherObjectNothing", 0, kAttack, kContactHit, false, false, false}),
    CaseName());

TEST_F(FlyingInsect, AKilledInsectIsGoneAfterItsDeathFrame) {
    build();
    loadOrFail();
    Object* obj = spawn(bug);
    hitOwn(obj, kContactHit, kAttack, 0, 2);
    frames(2);
    EXPECT_EQ(placement(bug)->liveObject(), 0u);
}

// Crawler ---------------------------------------------------------------------------------------------

class Crawler : public ScriptTest {
  protected:
    uint32_t crawler = 0;
    static constexpr int16_t kCurlFrames = 4;
    Object* build() {
        level().theme("scifi___");
        crawler = level().place(type("crawler", "crawler_", {6, kCurlFrames}), 0, 0, 0);
        level().keys(crawler, {{100, 0, 0, 0}, {0, 1000, 0, 0}});
        load();
        return spawn(crawler);
    }
};

TEST_F(Crawler, FacesTheWayItsSplineMovesIt) {
    Object* obj = build();
    ASSERT_NE(obj, nullptr);
    frames(3);
    EXPECT_GT(obj->pos.x, 0);
    // Moving along +x: local -y turned a quarter turn.
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 1024);
    EXPECT_EQ(obj->state(), CRAWLER_CRAWLING);
}

TEST_F(Crawler, CurlsAtAnAttackAndIsHarmlessAndUnkillableUntilCurled) {
    Object* obj = build();
    startHero();
    frames(2);
    hit(obj, kContactHit, kAttack);
    EXPECT_EQ(obj->state(), CRAWLER_CURLING);
    EXPECT_EQ(obj->anim, 1);
    EXPECT_EQ(obj->frame, 0);
    EXPECT_NE(obj->flags & OBJ_NOT_KEY_DRIVEN, 0u);
    const SVector stopped = obj->pos;
    const int32_t hp = gs->hitPoints;
    // Frames 0..3 of the curl: still curling at the last frame's arrival.
    for (int i = 0; i < kCurlFrames - 1; ++i) {
        frames(1);
        hit(obj, kContactHit, kAttack);
        hit(obj, kContactHit, kBody);
        EXPECT_EQ(obj->state(), CRAWLER_CURLING);
    }
    EXPECT_EQ(obj->frame, kCurlFrames - 1);
    EXPECT_EQ(gs->hitPoints, hp);
    EXPECT_EQ(obj->pos.x, stopped.x);
    frames(1);
    EXPECT_EQ(obj->state(), CRAWLER_CURLED);
    hit(obj, kContactHit, kBody);
    EXPECT_EQ(gs->hitPoints, hp);
    hit(obj, kContactHit, kAttack);
    expectKilledWithDrops(obj);
}

TEST_F(Crawler, OnlyTheCrawlingCrawlerHurtsOnTouch) {
    Object* obj = build();
    startHero();
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactStoodOn, kBody);
    EXPECT_EQ(gs->hitPoints, hp);
    hit(obj, kContactHit, 5);
    EXPECT_EQ(gs->hitPoints, hp - 1);
    EXPECT_EQ(obj->state(), CRAWLER_CRAWLING);
}

// Robot -----------------------------------------------------------------------------------------------

class Robot : public ScriptTest {
  protected:
    uint32_t robot = 0;
    uint32_t build(std::vector<int16_t> anims = {3, 6, 4, 5}) {
        level().theme("spy_____");
        robot = level().place(type("robot", "gnrobot_", std::move(anims)), 0, 0, 0);
        return robot;
    }
};

struct RobotHit {
    const char* name;
    bool block;
    int16_t hitPoints;
    uint8_t ownClass, otherClass;
    int hits;
    bool dies;
};
class RobotHits : public Robot, public ::testing::WithParamInterface<RobotHit> {};

// Each hit whose class exceeds the robot's own primitive's costs a hit point; at 0 it dies.
TEST_P(RobotHits, DiesWhenItsHitPointsRunOut) {
    const RobotHit& c = GetParam();
    build();
    if (c.block) level().params(robot, ParamBlock().u8(0).u8(0).i16(c.hitPoints).u32(0));
    loadOrFail();
    Object* obj = spawn(robot);
    for (int i = 0; i < c.hits; ++i)
        hitOwn(obj, kContactHit, c.otherClass, 0, c.ownClass);
    EXPECT_EQ(obj->collide == nullptr, c.dies);
}

INSTANTIATE_TEST_SUITE_P(Table, RobotHits,
                         ::testing::Values(RobotHit{"BuiltInOneHitPoint", false, 0, 3, 4, 1, true},
                                           RobotHit{"EqualClassDoesNotCount", false, 0, 4, 4, 3, false},
                                           RobotHit{"LowerClassDoesNotCount", false, 0, 5, 4, 3, false},
                                           RobotHit{"ThreeHitPointsTwoHits", true, 3, 3, 8, 2, false},
                                           RobotHit{"ThreeHitPointsThreeHits", true, 3, 3, 8, 3, true}),
                         CaseName());

TEST_F(Robot, AHitFromAnotherObjectCostsNothing) {
    build();
    const uint32_t rock = level().place(type("rock", ""), 4000, 0, 0);
    loadOrFail();
    Object* obj = spawn(robot);
    hitOwn(obj, kContactHit, 8, 0, 3, spawn(rock));
    EXPECT_EQ(gnrobotHitPoints(obj), 1);
    EXPECT_NE(obj->collide, nullptr);
}

// At the listed key times the animation switches (a later entry for the same time wins); at the last
// frame of any animation it goes back to the base animation.
TEST_F(Robot, SwitchesAnimationsAtItsKeyTimesAndReturnsToItsBase) {
    build();
    level().params(robot, ParamBlock().u8(1).u8(0).i16(2).u32(3).i16(5).u8(2).u8(0).i16(5).u8(3).u8(0).i16(9)
                              .u8(2).u8(0));
    level().keys(robot, {{100, 0, 0, 0}, {0, 500, 0, 0}});
    loadOrFail();
    Object* obj = spawn(robot);
    obj->anim = 1;
    frames(4);
    EXPECT_EQ(obj->anim, 1);
    frames(1); // key time 5: animation 3 from frame 0, stepped once
    EXPECT_EQ(obj->anim, 3);
    EXPECT_EQ(obj->frame, 1);
    frames(2);
    EXPECT_EQ(obj->anim, 3);
    frames(1); // frame 4 of 5 frames: back to the base animation, the frame kept
    EXPECT_EQ(obj->anim, 1);
    EXPECT_EQ(obj->frame, 4);
}

} // namespace
