// The air-stealer: its perch and home, the take-off when the hero comes near, the cling that drains
// air only while the meter runs, the shakes that must fall within their window, strikes that release
// bubbles and the last one that kills, a shot that throws it off, the group's turn-taking and the air
// pod's shelter.
#include "game/scripts/scifi/mylot.h"

#include <gtest/gtest.h>

#include "game/objects/anim.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/scifi/air.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::kFullAir;
using scififix::ScifiTest;

// Arm 100, sight 3000, leap range 600, leash 5000, climb pitch 256, speed 40, least speed 20, return
// speed 30, (two unread words), bubble air 25, three shakes within one second, three hit points,
// cling height 200, cling radius 300.
const std::vector<int16_t> kWords = {100, 3000, 600, 5000, 256, 40, 20, 30, 0, 0, 25, 3, 1, 3, 200, 300};
// Animations 0..8: attack run, flight and rest of the last hit point; leap, cling, struck; attack run,
// flight, rest.
const std::vector<int16_t> kAnims = {10, 10, 4, 12, 8, 6, 10, 10, 4};

// Builds a small level of creatures around the hero and puts them into a chosen state by hand, so
// a test need not fly through take-off, circling and leap first. Call build once, then spawn from
// placed; latch, whip and strike work on what has been spawned, and frames then runs the scripts.
class AirStealer : public ScifiTest {
  protected:
    uint32_t def = 0;
    // Placements in the order of the points given to build, so placed[i] is the creature at point
    // i.
    std::vector<uint32_t> placed;
    // Creatures at the given points (one group when there are several), with the bubble type.
    void build(const std::vector<std::array<int16_t, 3>>& at, int16_t rotX = 0, int16_t rotY = 0) {
        def = type("mylot", "mylot___", kAnims, 40, words16(kWords));
        type("bub", "bub_____", {4});
        // Placed far from the creatures; the shot test spawns it by name and reports its contact
        // by hand.
        level().place(type("rtblast", ""), 5000, 5000, 0);
        for (const auto& p : at) {
            const uint32_t pl = level().place(def, p[0], p[1], p[2]);
            // The angles must be in the placement before the creature spawns, because the perch
            // kind is worked out from them.
            level().w.putI16(pl + 8, rotX);
            level().w.putI16(pl + 10, rotY);
            placed.push_back(pl);
        }
        // A lone creature keeps no group pointer. With several, every placement has to point at
        // the same group, or they could not take turns.
        if (placed.size() > 1) {
            const uint32_t g = level().group(placed);
            for (uint32_t pl : placed)
                level().w.pointer(pl + 4, g);
        }
        loadWithAir();
    }
    static MylotData& m(Object* o) { return scriptData<MylotData>(o); }
    // Puts the creature on the hero's head as a finished leap does.
    void latch(Object* o) {
        o->state() = MYLOT_CLING;
        setAnimation(o, MYLOT_ANIM_CLING, 0);
        m(o).counter = 0;
        m(o).drainCount = 0;
        // Seeded with the present supply, so that only air lost after the latch can look like a
        // running meter.
        m(o).lastAir = airFramesLeft();
    }
    // Each frame run with the whip on counts as one shake: one frame leaves the counter at 1,
    // three reach the limit in kWords. Turning it off clears the hero's whole state word.
    void whip(bool on) {
        playerStateWord(hero) = on ? uint32_t(PS_TAIL_WHIP) : 0u;
        hero->frame = 0;
    }
    // A strike from the hero's attack sphere.
    void strike(Object* o) {
        // Names no other object, which stands for the hero; class 8 is his attack sphere.
        Touch t;
        t.otherKind = kContactHit;
        t.otherClass = 8;
        t.ownClass = 1;
        touch(o, t);
    }
};

struct PerchCase {
    const char* name;
    int16_t rotX, rotY;
    int16_t kind;
    // Angles run 4096 to a turn, so 2048 is upside down and 1024 a quarter turn. From z 1000 the
    // home lies 200 above a floor perch, 200 below a ceiling perch and 100 below a wall perch.
    int16_t homeZ; // from a perch at z 1000
};
class AirStealerPerch : public AirStealer, public ::testing::WithParamInterface<PerchCase> {};
TEST_P(AirStealerPerch, KnowsItsPerchAndHome) {
    const PerchCase& c = GetParam();
    build({{0, 0, 1000}}, c.rotX, c.rotY);
    Object* o = spawn(placed[0]);
    EXPECT_EQ(m(o).perchKind, c.kind);
    EXPECT_EQ(m(o).home[2], c.homeZ);
    EXPECT_EQ(o->state(), MYLOT_PERCHED);
    EXPECT_TRUE(o->flags & OBJ_NO_BUCKET_1);
    EXPECT_EQ(placement(placed[0])->rotX(), 0) << "the placement's angles are taken";
}
INSTANTIATE_TEST_SUITE_P(Table, AirStealerPerch,
                         ::testing::Values(PerchCase{"Floor", 0, 0, MYLOT_FLOOR, 1200},
                                           PerchCase{"Ceiling", 0, 2048, MYLOT_CEILING, 800},
                                           PerchCase{"Wall", 1024, 0, MYLOT_WALL, 900}),
                         CaseName());

TEST_F(AirStealer, StaysPerchedWhileTheHeroIsFarOrSheltered) {
    build({{0, 0, 0}});
    Object* o = spawn(placed[0]);
    // One unit beyond the sight distance of 3000.
    heroAt(3001, 0, 0);
    frames(10);
    EXPECT_EQ(o->state(), MYLOT_PERCHED);
    // Well within sight, so the shelter flag alone keeps it perched.
    heroAt(500, 0, 0);
    gs->gameFlags |= kGameHeroSheltered;
    frames(10);
    EXPECT_EQ(o->state(), MYLOT_PERCHED);
}

TEST_F(AirStealer, TakesOffWhenItsRestEndsAndClearsItsPerchFlag) {
    build({{0, 0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(500, 0, 0);
    frames(2);
    EXPECT_EQ(o->state(), MYLOT_PERCHED) << "the rest animation of four frames finishes first";
    frames(1);
    // Either take-off is accepted, as a floor creature may use one or the other.
    EXPECT_TRUE(o->state() == MYLOT_FLOOR_HALF_LOOP || o->state() == MYLOT_FLOOR_S_BEND) << o->state();
    // 32 steps of 64 make 2048, half a turn. The perch flag is still set after the last step and
    // is cleared on the following frame, when the state changes.
    frames(32);
    EXPECT_TRUE(o->flags & OBJ_NO_BUCKET_1) << "thirty-two loop steps of 64: half a turn";
    frames(1);
    EXPECT_TRUE(o->state() == MYLOT_PITCH_OVER || o->state() == MYLOT_PITCH_OVER_OTHER) << o->state();
    EXPECT_FALSE(o->flags & OBJ_NO_BUCKET_1);
}

TEST_F(AirStealer, AWallCreatureWaitsInItsTakeOffOnceTheHeroIsNear) {
    build({{0, 0, 0}}, 1024);
    Object* o = spawn(placed[0]);
    heroAt(500, 0, 0);
    // Five times the length of the rest animation, so it has left its perch, yet it goes no
    // further than the take-off.
    frames(20);
    EXPECT_EQ(o->state(), MYLOT_WALL_TAKE_OFF);
}

struct DrainCase {
    const char* name;
    bool meterRuns;
    // With the meter running, eight frames cost 8 by themselves, and the drains on every fourth
    // frame take 9 twice: 26 in all.
    int32_t left; // after eight frames of clinging
};
class AirStealerDrain : public AirStealer, public ::testing::WithParamInterface<DrainCase> {};
// One percent of the full supply (9 frames here) every fourth frame, only while the meter runs down.
TEST_P(AirStealerDrain, DrainsOnlyWhileTheMeterRunsDown) {
    build({{0, 0, 300}});
    Object* o = spawn(placed[0]);
    heroAt(0, 0, 0);
    latch(o);
    for (int i = 0; i < 8; ++i) {
        // Lowered before the frame runs, so that the creature finds less air than at its last
        // reading.
        if (GetParam().meterRuns) airAddFrames(-1);
        frames(1);
    }
    EXPECT_EQ(o->state(), MYLOT_CLING);
    EXPECT_EQ(airFramesLeft(), GetParam().left);
}
INSTANTIATE_TEST_SUITE_P(Table, AirStealerDrain,
                         ::testing::Values(DrainCase{"MeterRunning", true, kFullAir - 8 - 2 * 9},
                                           DrainCase{"MeterIdle", false, kFullAir}),
                         CaseName());

TEST_F(AirStealer, ThreeWhipsWithinTheWindowThrowItOff) {
    build({{0, 0, 300}});
    Object* o = spawn(placed[0]);
    heroAt(0, 0, 0);
    latch(o);
    whip(true);
    frames(3);
    EXPECT_EQ(o->state(), MYLOT_CLING);
    // The third shake is already counted here, but the throw-off shows one frame later, even with
    // the whip over.
    whip(false);
    frames(1);
    EXPECT_EQ(o->state(), MYLOT_THROWN_OFF);
    EXPECT_EQ(o->anim, MYLOT_ANIM_STRUCK);
}

TEST_F(AirStealer, AShakeWindowThatRunsOutClearsTheShakes) {
    build({{0, 0, 300}});
    Object* o = spawn(placed[0]);
    heroAt(0, 0, 0);
    latch(o);
    whip(true);
    frames(1);
    whip(false);
    // With the whip frame before them these make 30 frames, one second; the shake is still held
    // and goes on the 31st.
    frames(29);
    EXPECT_EQ(m(o).counter, 1) << "thirty frames of a one-second window";
    frames(1);
    EXPECT_EQ(m(o).counter, 0);
    EXPECT_EQ(o->state(), MYLOT_CLING) << "it keeps clinging";
}

TEST_F(AirStealer, StrikesReleaseBubblesAndTheLastKillsAtOnce) {
    build({{0, 0, 300}});
    Object* o = spawn(placed[0]);
    heroAt(0, -500, 300);
    // Set by hand before each strike that should count, since a struck creature ignores further
    // strikes.
    o->state() = MYLOT_CIRCLE_FIRST;
    strike(o);
    EXPECT_EQ(o->state(), MYLOT_STRUCK);
    EXPECT_EQ(m(o).hits, 1);
    // Yaw 0 faces -y, so 2048, half a turn on, faces +y.
    EXPECT_EQ(m(o).strikeHeading, 2048) << "facing +y, away from the hero, who lies along -y";
    ASSERT_EQ(allNamed("bub_____").size(), 1u);
    EXPECT_EQ(scriptData<BubData>(allNamed("bub_____")[0]).air, 25);
    strike(o);
    EXPECT_EQ(m(o).hits, 1) << "no strike counts while it is knocked away";
    o->state() = MYLOT_CIRCLE_FIRST;
    strike(o);
    o->state() = MYLOT_CIRCLE_FIRST;
    strike(o);
    EXPECT_NE(o->collide, mylotCollide) << "the third strike kills it";
    EXPECT_NE(o->state(), MYLOT_STRUCK) << "without the knock-back";
    // Four strikes but three bubbles: the ignored one released none, and the killing one still
    // did.
    EXPECT_EQ(allNamed("bub_____").size(), 3u);
}

struct ShotCase {
    const char* name;
    int32_t state;
    int32_t after;
};
class AirStealerShot : public AirStealer, public ::testing::WithParamInterface<ShotCase> {};
TEST_P(AirStealerShot, AShotThrowsOffALeapingOrClingingCreatureWithoutAHit) {
    build({{0, 0, 300}});
    Object* o = spawn(placed[0]);
    Object* shot = spawnNamed("rtblast_");
    heroAt(0, 0, 0);
    o->state() = GetParam().state;
    // The shot is passed as the other object, with class 0, so this contact cannot be taken for
    // the hero's class 8 attack.
    hit(o, kContactHit, 0, shot);
    EXPECT_EQ(o->state(), GetParam().after);
    EXPECT_EQ(m(o).hits, 0);
}
INSTANTIATE_TEST_SUITE_P(Table, AirStealerShot,
                         ::testing::Values(ShotCase{"Leaping", MYLOT_LEAP, MYLOT_THROWN_OFF},
                                           ShotCase{"Clinging", MYLOT_CLING, MYLOT_THROWN_OFF},
                                           ShotCase{"CirclingIsPushed", MYLOT_CIRCLE_FIRST, MYLOT_PUSHED}),
                         CaseName());

TEST_F(AirStealer, AGroupLeapsOneAtATime) {
    build({{0, 0, 300}, {400, 0, 300}, {-400, 0, 300}});
    Object* a = spawn(placed[0]);
    Object* b = spawn(placed[1]);
    Object* c = spawn(placed[2]);
    heroAt(0, 0, 0);
    // One member clings before the frame runs; the other two must each give way to it within that
    // single frame, whichever state they are in.
    latch(a);
    b->state() = MYLOT_CIRCLE_FIRST;
    c->state() = MYLOT_LEAP;
    setAnimation(c, MYLOT_ANIM_LEAP, 0);
    frames(1);
    EXPECT_EQ(b->state(), MYLOT_WIDE_FIRST) << "circles wide while another clings";
    EXPECT_EQ(c->state(), MYLOT_BACK_OFF) << "a leap gives way to the one that clings";
}

TEST_F(AirStealer, TheShelterOfAnAirPodMakesItLetGo) {
    build({{0, 0, 300}});
    Object* o = spawn(placed[0]);
    heroAt(0, 0, 0);
    latch(o);
    // Set after the latch, so the shelter has to break a cling already under way, not just prevent
    // a take-off.
    gs->gameFlags |= kGameHeroSheltered;
    frames(1);
    EXPECT_EQ(o->state(), MYLOT_BACK_OFF);
    EXPECT_EQ(airFramesLeft(), kFullAir);
}

} // namespace
