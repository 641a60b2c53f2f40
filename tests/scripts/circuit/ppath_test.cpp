// The rolling-ball path: its schedule, its balls along the track, the markers they light and the hurt a
// ball does to the hero.
#include <gtest/gtest.h>

#include "scripts/circuit/circuit_fixture.h"
#include "tools/lib/citymodels.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

class BallPath : public CircuitTest {
  protected:
    uint32_t track = 0, leader = 0, m1 = 0, m2 = 0;
    // The track holder (4 keys of 10 frames from x = 0 to x = 300), the leader and two markers; the
    // leader's schedule: mask, phase, spawn times; no skipped runs.
    void build(const std::string& pathName, uint32_t mask, uint32_t phase, std::vector<int32_t> times) {
        track = level().place(type("ptrack", "", {}, 0), 0, 0, 0);
        level().keys(track, {{10, 0, 0, 0}, {10, 100, 0, 0}, {10, 200, 0, 0}, {10, 300, 0, 0}});
        // Markers with a flip-book of six texture frames to play while lit.
        ScriptTypeSpec spec;
        spec.name = pathName;
        spec.script = "ppath___";
        spec.models = {cityBuildingModel({20, 20, 20}, 6)};
        const uint32_t path = level().type(spec);
        leader = level().place(path, 0, 0, 0);
        m1 = level().place(path, 100, 0, 0);
        m2 = level().place(path, 200, 0, 0);
        level().group({track, leader, m1, m2});
        ParamBlock b;
        b.i32(0).u32(mask).u32(phase).i32(int32_t(times.size()));
        for (int32_t t : times)
            b.i32(t);
        level().params(leader, b);
        type("pball", "pball___", {}, 20);
    }
    void spawnPath() {
        spawn(leader);
        spawn(m1);
        spawn(m2);
    }
};

TEST_F(BallPath, TheLeaderTimesEachMarkerAlongTheTrack) {
    build("ppath", 0xFFFF, 0, {0});
    loadOrFail();
    spawnPath();
    Object* l = placementLiveObject(placement(leader));
    ASSERT_EQ(scriptData<PpathData>(l).leader, 1);
    gs->frameCount = 1;
    frames(1);
    EXPECT_EQ(scriptData<PpathData>(placementLiveObject(placement(m1))).passTime, 0);
    EXPECT_EQ(scriptData<PpathData>(placementLiveObject(placement(m2))).passTime, 10);
}

TEST_F(BallPath, ANewBallStaysAtTheStartForItsFirstFrame) {
    build("ppath", 0xFFFF, 0, {0});
    loadOrFail();
    spawnPath();
    frames(1);
    std::vector<Object*> balls = allNamed("pball___");
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->pos.x, 0);
    frames(1);
    EXPECT_EQ(balls[0]->pos.x, 0);
    frames(1);
    EXPECT_GT(balls[0]->pos.x, 0);
    EXPECT_LT(balls[0]->pos.x, 100);
}

TEST_F(BallPath, AScheduleOfMaskAndPhaseZeroRestartsEveryFrame) {
    // Spawn times 0 and 1: only time 0 is ever reached.
    build("ppath", 0, 0, {0, 1});
    loadOrFail();
    spawnPath();
    frames(3);
    EXPECT_EQ(liveNamed("pball___"), 3);
}

TEST_F(BallPath, SpawnsAtEachTimeAfterTheRestart) {
    build("ppath", 0xFFFF, 0, {0, 5});
    loadOrFail();
    spawnPath();
    frames(10);
    EXPECT_EQ(liveNamed("pball___"), 2);
}

TEST_F(BallPath, ABallLightsTheMarkerItPassesAndEndsWithTheTrack) {
    build("ppath", 0xFFFF, 0, {0});
    loadOrFail();
    spawnPath();
    Object* marker2 = placementLiveObject(placement(m2));
    // Made on the first frame, the ball steps from the third: on the twelfth it reaches key 1, at track
    // time 10, the second marker's.
    frames(11);
    EXPECT_EQ(marker2->state(), 0);
    frames(1);
    EXPECT_EQ(marker2->state(), 2);
    // It plays its six frames and goes dark.
    frames(6);
    EXPECT_EQ(marker2->state(), 0);
    frames(34);
    EXPECT_EQ(liveNamed("pball___"), 0);
}

TEST_F(BallPath, ABallHurtsTheHeroAndIsGone) {
    build("ppath", 0xFFFF, 0, {0});
    loadWithHero(-4000, 0, 0);
    spawnPath();
    frames(1);
    Object* ball = allNamed("pball___").at(0);
    const int32_t hp = gs->hitPoints;
    heroPart(ball, kContactHit, 0);
    EXPECT_EQ(gs->hitPoints, hp - 1);
    frames(1);
    EXPECT_EQ(liveNamed("pball___"), 0);
}

TEST_F(BallPath, AHiddenPathsBallIsHiddenAndNeverHurts) {
    build("ppathd", 0xFFFF, 0, {0});
    loadWithHero(-4000, 0, 0);
    spawnPath();
    frames(1);
    Object* ball = allNamed("pball___").at(0);
    EXPECT_TRUE(ball->flags & OBJ_HIDDEN);
    const int32_t hp = gs->hitPoints;
    heroPart(ball, kContactHit, 0);
    EXPECT_EQ(gs->hitPoints, hp);
    frames(1);
    EXPECT_EQ(liveNamed("pball___"), 1);
}

} // namespace
