// The ball lobber and its balls; the turret, its shots and their impacts.
#include "game/scripts/unreg/lobber.h"

#include <gtest/gtest.h>

#include "game/objects/objref.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Lobber : public ScriptTest {
  protected:
    // The shooter at the origin with its block word; the types of its missiles by their spawn names.
    Object* build(const char* script, int32_t word, std::vector<int16_t> anims = {}) {
        const uint32_t p = level().place(type("shooter", script, anims), 0, 0, 1000);
        level().params(p, ParamBlock().i32(word));
        type("sparka__", "lobball_");
        type("sparkd__", "turshot_");
        type("deqor___", "");
        loadWithReason();
        heroAt(0, -1000, 0);
        return spawn(p);
    }
    std::vector<Object*> named(const char* name) {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, name) && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    }
};

// A ball every 30 frames, thrown with speed 256, range 2700, the floor from the block, in a direction
// within 384 of the bearing away from the hero (+ 3072).
TEST_F(Lobber, ThrowsABallEveryThirtyFrames) {
    build("lobber__", 600);
    frames(29);
    EXPECT_TRUE(named("sparka__").empty());
    frames();
    ASSERT_EQ(named("sparka__").size(), 1u);
    const LobBallData& b = scriptData<LobBallData>(named("sparka__")[0]);
    EXPECT_EQ(b.range, 2700);
    EXPECT_EQ(b.floor, 600);
    EXPECT_EQ(b.gravity, -16);
    EXPECT_EQ(b.across, 32);
    const int32_t centre = 1024 + 3072; // ratan2(1000, 0) + 3072
    EXPECT_GE(b.direction, centre + 384 - 767);
    EXPECT_LE(b.direction, centre + 384);
    frames(30);
    EXPECT_EQ(named("sparka__").size(), 2u);
}

// The ball rises, tops out, falls to its floor height, stays there and slides on until it leaves its
// range; a push contact stops its fall and lifts it by the push.
TEST_F(Lobber, BallArcsLandsAndLeavesItsRange) {
    build("lobber__", 600);
    frames(30);
    Object* ball = named("sparka__")[0];
    LobBallData& b = scriptData<LobBallData>(ball);
    b.direction = 0;
    int16_t top = 0;
    for (int i = 0; i < 60; ++i) {
        frames();
        top = std::max(top, ball->pos.z);
        if (b.engine.state == 1 && ball->pos.z <= 600) break;
    }
    EXPECT_EQ(b.engine.state, 1);
    EXPECT_GT(top, 1000 + 1000);
    frames();
    EXPECT_EQ(ball->pos.z, 600);
    ObjectRef ref;
    objectRefSet(&ref, ball);
    frames(100);
    EXPECT_TRUE(gone(ref)) << "beyond 2700 from the lobber";
}

TEST_F(Lobber, PushContactStopsTheBall) {
    build("lobber__", 0);
    frames(30);
    Object* ball = named("sparka__")[0];
    scriptData<LobBallData>(ball).speed = -40;
    const int16_t z = ball->pos.z;
    Touch t;
    t.otherKind = CONTACT_FACE;
    t.push = SVector{0, 0, 12};
    touch(ball, t);
    EXPECT_EQ(scriptData<LobBallData>(ball).speed, 0);
    EXPECT_EQ(ball->pos.z, z + 12);
    t.otherKind = CONTACT_SPHERE;
    scriptData<LobBallData>(ball).speed = -40;
    touch(ball, t);
    EXPECT_EQ(scriptData<LobBallData>(ball).speed, -40) << "other kinds do nothing";
}

// Every 15 sweeping frames the turret fires: the fire heading moves on a quarter turn each volley, the
// shot goes out on frame 6 of the firing animation, 512 ahead, and the turret sweeps again after it.
TEST_F(Lobber, TurretFiresAQuarterTurnOnEachVolley) {
    Object* t = build("turret__", 300, {4, 10});
    TurretData& d = scriptData<TurretData>(t);
    EXPECT_EQ(d.target, 1024);
    frames(15);
    frames();
    EXPECT_EQ(d.engine.state, 2);
    EXPECT_EQ(t->rot.z, 1024);
    while (named("sparkd__").empty())
        frames();
    Object* shot = named("sparkd__")[0];
    const TurretShotData& s = scriptData<TurretShotData>(shot);
    EXPECT_EQ(s.direction, 0);
    EXPECT_EQ(s.drop, 300);
    EXPECT_EQ(s.speed, -8);
    EXPECT_EQ(shot->pos.x, 512);
    while (d.engine.state == 2)
        frames();
    EXPECT_EQ(t->anim, 0);
    for (int i = 0; i < 40 && d.engine.state == 0; ++i)
        frames();
    EXPECT_EQ(d.heading, 2048) << "the next volley";
}

// The sweep target drifts by -800 and +2000 in turn: +1200 for each back-and-forth.
TEST_F(Lobber, TurretSweepCreepsRound) {
    Object* t = build("turret__", 300, {4, 10});
    TurretData& d = scriptData<TurretData>(t);
    d.counter = -100000; // keep it sweeping
    std::vector<int32_t> targets{d.target};
    for (int i = 0; i < 400; ++i) {
        frames();
        if (d.target != targets.back()) targets.push_back(d.target);
    }
    ASSERT_GE(targets.size(), 3u);
    EXPECT_EQ(targets[1], 1024 - 800);
    EXPECT_EQ(targets[2], 1024 - 800 + 2000);
}

// The shot flies 64 a frame and falls 8; below its placement height less the drop depth it leaves the
// impact 150 up and goes.
TEST_F(Lobber, ShotLeavesAnImpactAtItsDropDepth) {
    Object* t = build("turret__", 40, {4, 10});
    (void)t;
    frames(16);
    while (named("sparkd__").empty())
        frames();
    Object* shot = named("sparkd__")[0];
    const int16_t x = shot->pos.x;
    frames();
    EXPECT_EQ(shot->pos.x - x, 64);
    for (int i = 0; i < 10 && !named("sparkd__").empty(); ++i)
        frames();
    EXPECT_TRUE(named("sparkd__").empty());
    ASSERT_EQ(named("deqor___").size(), 1u);
    EXPECT_EQ(named("deqor___")[0]->pos.z, 1000 - 48 + 150);
}

} // namespace
