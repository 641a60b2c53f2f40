// The walking robot and its shot: the shared model shrunk once per level, the hero's approach and the
// keep-away fire, the fuse lit once by the first strike, the red blink undone at removal, the explosion
// that hurts only within its radius and leaves its blast, the placement's signal at removal, the shot's
// flight and contacts, and the leap's guarded landing areas.
#include "game/scripts/scifi/robot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/scifi/air.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::ScifiTest;

// Shot speed 100, shot range 2000, wander speed 10, (three unread words), chase speed 30, chase turn 64,
// sight 4000, wander radius 3000, a fuse of 3 seconds, close range 400, blast radius 1000, one wander
// pick in 4 a pause.
const std::vector<int16_t> kWords = {100, 2000, 10, 0, 0, 0, 30, 64, 4000, 3000, 3, 400, 1000, 4};
// Animations 0..9: fire (to frame 79), wait, chase, knocked back (twice), walk, three unused, fall.
const std::vector<int16_t> kAnims = {80, 6, 20, 8, 8, 10, 2, 2, 2, 10};
constexpr int16_t kBox = 40; // the test model's radius is twice this

// Fixture shared by the tests below. A test sets words or others first if it needs to, calls
// build(), then spawns robots from placed. It steers them by writing state, animation frame,
// position and r(o) directly, and lets frames() run the game from there. Yaws count 4096 to a full
// circle: 0 faces -y, 1024 +x, 2048 +y and 3072 -x.
class FusedRobot : public ScifiTest {
  protected:
    uint32_t rtDef = 0;
    std::vector<uint32_t> placed;
    uint32_t signal = 0;
    std::vector<int16_t> words = kWords; // the type data, changed by a test before build()
    std::vector<std::string> others;     // objects of these types placed too, 500 apart along +x
    std::vector<uint32_t> otherPlaced;
    // Robots at the given points on a floor at height 0 (with a removal signal when asked), the shot,
    // blast and spark types, and the real hero far away.
    void build(const std::vector<std::array<int16_t, 2>>& at, bool withSignal = false) {
        rtDef = type("rt______", "rt______", kAnims, kBox, words16(words));
        const uint32_t shotDef = type("rtblast_", "rtblast_", {1}, 10);
        type("xa______", "", {1}, 10);
        type("remsfx__", "", {1}, 10);
        // The first entry of others stands at x 500, the second at x 1000, and so on; otherPlaced
        // keeps the same order. The shot type is already defined above, so its definition is
        // reused rather than made a second time.
        for (size_t i = 0; i < others.size(); ++i) {
            const uint32_t d = others[i] == "rtblast_" ? shotDef : type(others[i], "", {1}, 40);
            otherPlaced.push_back(level().place(d, int16_t(500 * (i + 1)), 0, 0));
        }
        // The signal has to exist before the placements, since its address is written into each
        // parameter block.
        if (withSignal) signal = countingSignal(0);
        for (const auto& p : at) {
            const uint32_t pl = level().place(rtDef, p[0], p[1], 0);
            // The block holds the signal's address and then a word that starts at 0. That second
            // word, at offset 4, is the done word blockDone() reads back.
            if (withSignal) level().params(pl, ParamBlock().ptr(signal).u32(0));
            placed.push_back(pl);
        }
        // The floor's edges at 8000 and -8000 are used by the tests on falling, wandering and
        // leaping. Moving them breaks the start positions those tests choose.
        level().floor(-8000, -8000, 8000, 8000, 0);
        level().w.putI32(level().root + lvh::kPitDepth, -30000); // the leap tests go far off the floor
        level().start(7000, 7000, 0);
        // A failed ASSERT_ returns from build() only, not from the test that called it, so the
        // hero would then not be started.
        ASSERT_TRUE(load());
        startHero();
        // From a robot at the origin the hero is about 9900 away, well beyond its sight of 4000.
        // Robots therefore ignore him until a test moves him closer.
        heroAt(7000, 7000, 0);
        helmetResetTextureSet(); // a full air meter: the hero does not choke during the test
        gs->hitPoints = 5;
    }
    static RtData& r(Object* o) { return scriptData<RtData>(o); }
    // The model belongs to the type, not to one robot. Its radius and face colours, as the tests
    // read them, are thus common to the robots of the level.
    const Model* model() const { return defModel(def(rtDef), 0); }
    // A strike from the hero's attack on the robot's body.
    void strike(Object* o) {
        // The contact kind together with class 8 makes this the hero's attack. The struck part
        // stays at its default; AHeroAttackOnALimbDoesNotLightTheFuse sends the same kind and
        // class to part 1 and must get no fuse.
        Touch t;
        t.otherKind = kContactHit;
        t.otherClass = 8;
        t.ownClass = 1;
        touch(o, t);
    }
    // A shot's end: its death operation has taken over from its own.
    static bool shotEnded(const Object* shot) { return shot->process != rtblastProcess; }
    uint32_t faceColour(uint32_t i = 0) const { return modelPolygon(model(), i)->word(); }
    uint32_t blockDone(uint32_t pl) const {
        return rd32(ptr32<const uint8_t>(placement(pl)->params(), 8) + 4);
    }
};

TEST_F(FusedRobot, InitTakesThePlacementsAnglesAndZeroesItsPose) {
    build({{0, 0}});
    // The yaw is written into the placement's raw bytes, and must be there before spawn(), because
    // the robot's first operation takes it and clears it.
    wr16(placement(placed[0])->raw + 12, 1000);
    Object* o = spawn(placed[0]);
    EXPECT_EQ(o->rot.z, 1000);
    EXPECT_EQ(placement(placed[0])->yaw(), 0) << "the placement's yaw is taken and cleared";
    // The type data gives the fuse in seconds and the robot keeps it in frames: 3 seconds at 30
    // frames each is 90.
    EXPECT_EQ(r(o).fuse, 3 * 30);
    EXPECT_EQ(o->state(), RT_IDLE);
    EXPECT_EQ(o->anim, RT_ANIM_WALK);
    // The object's point table lies inside the robot's own data, with the lean first, the head
    // second and an end mark third. Other tests read the head's turn from points[1].
    ASSERT_EQ(o->points, r(o).points);
    EXPECT_EQ(o->points[0].id, kRtLeanId);
    EXPECT_EQ(o->points[1].id, kRtHeadId);
    EXPECT_EQ(o->points[2].id, kPointTableEnd);
}

TEST_F(FusedRobot, ShrinksItsSharedModelOncePerLevel) {
    build({{0, 0}, {2000, 0}});
    // With a box of 40 the full radius is 80 and the shrunk one 60. A second shrink by mistake
    // would give 45, which the second check would catch.
    const int16_t full = 2 * kBox;
    spawn(placed[0]);
    EXPECT_EQ(model()->radius(), full * 3 / 4);
    spawn(placed[1]);
    EXPECT_EQ(model()->radius(), full * 3 / 4) << "a second robot of the level does not shrink it again";
    // A fresh load of the level starts from its own model and shrinks that once.
    ASSERT_TRUE(load());
    // Loading again replaces the level's objects, so the hero is started anew before the robot is
    // spawned.
    startHero();
    spawn(placed[0]);
    EXPECT_EQ(model()->radius(), full * 3 / 4);
}

TEST_F(FusedRobot, TurnsToAHeroInSightButNotToAShelteredOne) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    // At 3000 the hero is within the sight of 4000, so only the sheltered flag can keep the robot
    // from noticing him.
    heroAt(0, 3000, 0);
    gs->gameFlags |= kGameHeroSheltered;
    frames(3);
    // The comparison relies on the order of the state values: those below RT_ALERT are the ones in
    // which the robot has not noticed the hero.
    EXPECT_LT(o->state(), RT_ALERT);
    gs->gameFlags &= ~kGameHeroSheltered;
    frames(1);
    EXPECT_EQ(o->state(), RT_ALERT);
    // The robot starts at yaw 0 with the hero behind it along +y, so it needs half a turn. The
    // bound of 60 frames makes a robot that never gets there fail the check below instead of
    // looping for ever.
    for (int i = 0; i < 60 && o->state() != RT_KEEP_AWAY; ++i)
        frames(1);
    EXPECT_EQ(o->state(), RT_KEEP_AWAY) << "head, then body, face the hero";
}

TEST_F(FusedRobot, InTheKeepAwayBandItFiresThreeShotsAlongItsYaw) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    // The keep-away band begins at 1500 (see BacksAwayFromAHeroTooCloseStillFacingHim). At 1530
    // the robot is just outside the distance from which it backs away, so it may fire.
    heroAt(0, 1530, 0);
    o->state() = RT_KEEP_AWAY;
    setAnimation(o, RT_ANIM_WALK, 9); // its last frame
    o->rot.z = 2048;                  // facing +y, the hero
    frames(1);
    ASSERT_EQ(o->state(), RT_FIRE);
    ASSERT_EQ(o->anim, RT_ANIM_FIRE);
    int shots = 0;
    // The loop counts the frames on which shots leave, not the shot objects. A shot outlasts its
    // range in about 13 frames, so those of frames 45 and 56 are past it before the loop ends at
    // frame 79, while the one of frame 74 is still flying.
    for (int i = 0; i < 79; ++i) {
        frames(1);
        if (o->anim == RT_ANIM_FIRE && (o->frame == 45 || o->frame == 56 || o->frame == 74)) ++shots;
    }
    EXPECT_EQ(shots, 3);
    const std::vector<Object*> live = allNamed("rtblast_");
    ASSERT_FALSE(live.empty());
    const RtblastData& s = scriptData<RtblastData>(live.front());
    EXPECT_EQ(s.speed, 100);
    EXPECT_EQ(s.range, 2000);
    EXPECT_EQ(live.back()->pos.z, o->pos.z + kRtShotHeight);
}

TEST_F(FusedRobot, AShotFliesUntilItLeavesItsRange) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    o->state() = RT_FIRE;
    // Frame 44 is one short of the first firing frame, 45, so a single frame of the game makes
    // exactly one shot.
    setAnimation(o, RT_ANIM_FIRE, 44);
    frames(1);
    ASSERT_EQ(allNamed("rtblast_").size(), 1u);
    Object* shot = allNamed("rtblast_")[0];
    const int16_t y0 = shot->pos.y;
    frames(1);
    EXPECT_NE(shot->pos.y, y0) << "it moves along its yaw";
    // 800 from the robot when made, 100 a frame: beyond 2000 from the robot after 13 frames in all.
    frames(10);
    EXPECT_FALSE(shotEnded(shot));
    // By the check above the shot has made 11 or 12 moves, depending on whether it moves on the
    // frame it is made, and is at most 800 + 1200 = 2000 away, not yet beyond its range. Three
    // more moves take it past 2000 either way.
    frames(3);
    EXPECT_TRUE(shotEnded(shot));
}

// One contact of a shot: what it touches, the contact kind, and whether the hero loses a hit point
// and the shot ends. The two results are separate, since a sheltered hero stops the shot unhurt.
struct ShotContact {
    const char* name;
    const char* other; // "hero", "shot", "robotPart", "robotBody", "none"
    int16_t kind;
    bool sheltered;
    bool hurts, dies;
};
class FusedRobotShot : public FusedRobot, public ::testing::WithParamInterface<ShotContact> {};
TEST_P(FusedRobotShot, ContactRules) {
    const ShotContact& c = GetParam();
    // The second robot does the shooting, so the robot at the origin can be the thing touched
    // without being the shot's maker.
    build({{0, 0}, {3000, 3000}});
    Object* robot = spawn(placed[0]);
    Object* shooter = spawn(placed[1]);
    shooter->state() = RT_FIRE;
    setAnimation(shooter, RT_ANIM_FIRE, 44);
    frames(1);
    Object* shot = allNamed("rtblast_").at(0);
    Object* other = nullptr;
    uint8_t part = 0;
    const std::string who = c.other;
    if (who == "hero") other = hero;
    // Both assignments belong to the if, joined by the comma. Part 1 is a limb, which the shot
    // passes; part 0 is the body, which stops it.
    if (who == "robotPart") other = robot, part = 1;
    if (who == "robotBody") other = robot;
    if (who == "shot") {
        // Frame 55 leads to 56, the second firing frame. The shooter then has two shots in flight,
        // and the later one, at index 1, becomes the thing touched.
        shooter->frame = 55;
        frames(1);
        other = allNamed("rtblast_").at(1);
    }
    if (c.sheltered) gs->gameFlags |= kGameHeroSheltered;
    // Read after the set-up, so that only the touch below can account for a lost point.
    const int32_t hp = gs->hitPoints;
    Touch t;
    t.otherKind = c.kind;
    t.otherPart = part;
    t.other = other;
    touch(shot, t);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
    EXPECT_EQ(shotEnded(shot), c.dies);
}
INSTANTIATE_TEST_SUITE_P(
    Table, FusedRobotShot,
    ::testing::Values(ShotContact{"HeroIsHurt", "hero", CONTACT_SPHERE, false, true, true},
                      ShotContact{"ShelteredHeroIsSpared", "hero", CONTACT_SPHERE, true, false, true},
                      ShotContact{"OtherShotsArePassed", "shot", CONTACT_SPHERE, false, false, false},
                      ShotContact{"ARobotsLimbIsPassed", "robotPart", CONTACT_SPHERE, false, false, false},
                      ShotContact{"ARobotsBodyStopsIt", "robotBody", CONTACT_SPHERE, false, false, true},
                      ShotContact{"AWallStopsIt", "none", CONTACT_TERRAIN, false, false, true},
                      ShotContact{"AFaceStopsIt", "robotBody", CONTACT_FACE, false, false, true}),
    CaseName());

TEST_F(FusedRobot, TheFirstStrikeLightsTheFuseOnceAndLaterStrikesOnlyKnockItBack) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 2000, 0);
    strike(o);
    EXPECT_EQ(o->state(), RT_KNOCKED);
    EXPECT_EQ(r(o).lit, 1);
    // A fuse of 90 frames: about (sqrt(8 x 90 + 16) - 4) / 2 = 11 frames between the first red frames.
    EXPECT_EQ(r(o).flashOn, 11);
    EXPECT_EQ(r(o).nextFlash, 90 - 3);
    EXPECT_EQ(faceColour(), kRtColourRed) << "the first strike shows red at once";
    EXPECT_EQ(o->rot.z, 2048) << "it faces the hero (along +y)";
    EXPECT_EQ(r(o).goalHeading, 0) << "and is knocked away from him";
    strike(o);
    EXPECT_EQ(o->state(), RT_KNOCKED) << "a strike while knocked back changes nothing";
    // The knock-back animations are 8 frames long, so 10 frames are enough to see it end. The fuse
    // loses one a frame meanwhile, from 90 to 80.
    frames(10);
    ASSERT_NE(o->state(), RT_KNOCKED);
    const int16_t fuse = r(o).fuse, flashOn = r(o).flashOn;
    EXPECT_EQ(fuse, 90 - 10);
    strike(o);
    EXPECT_EQ(o->state(), RT_KNOCKED) << "struck again once the knock-back is over";
    EXPECT_EQ(r(o).fuse, fuse) << "the fuse is not restarted";
    EXPECT_EQ(r(o).flashOn, flashOn) << "nor the blink's rhythm";
}

TEST_F(FusedRobot, ItsRedFramesComeCloserTogether) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 2000, 0);
    strike(o);
    std::vector<int16_t> red; // fuse values of the frames that flip the blink to red
    // Fifty frames take the fuse from 90 to 40, which leaves time for at least three red flips.
    // The fuse is noted before the hook is called, because the hook changes flashToggle and the
    // parity would then read the other way.
    for (int i = 0; i < 50; ++i) {
        frames(1);
        if (o->draw == rtFlashToggle) {
            if ((r(o).flashToggle & 1) == 0) red.push_back(r(o).fuse);
            rtFlashToggle(nullptr, o, nullptr, nullptr, nullptr); // the draw runs the hook
        }
    }
    ASSERT_GE(red.size(), 3u);
    // The fuse counts down, so the difference of two entries is the number of frames between them.
    // Values of 80, 68 and 57 would pass, for example: gaps of 12 and 11.
    EXPECT_EQ(red[0] - red[1] - 1, red[1] - red[2]) << "each gap one frame shorter than the last";
}

TEST_F(FusedRobot, RemovalUndoesTheRedOfItsSharedModel) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    const uint32_t original = faceColour();
    // The colour read before the strike only shows that the strike turned the face red. The check
    // after removal is against kRtColourDark.
    ASSERT_NE(original, kRtColourRed);
    strike(o);
    ASSERT_EQ(faceColour(), kRtColourRed);
    objectKill(o);
    frames(1);
    EXPECT_EQ(faceColour(), kRtColourDark);
}

// The hero is heroY away from the robot along +y, and the blast radius is 1000: 900 is inside and
// 1100 outside. The sheltered hero stands at 500, well inside, so that only his shelter can spare
// him.
struct BlastCase {
    const char* name;
    int16_t heroY;
    bool sheltered;
    bool hurt;
};
class FusedRobotBlast : public FusedRobot, public ::testing::WithParamInterface<BlastCase> {};
TEST_P(FusedRobotBlast, ExplodesWhenItsFuseRunsOut) {
    const BlastCase& c = GetParam();
    build({{0, 0}}, true);
    Object* o = spawn(placed[0]);
    heroAt(0, c.heroY, 0);
    strike(o);
    if (c.sheltered) gs->gameFlags |= kGameHeroSheltered;
    // Runs the lit fuse down to the meltdown. The limit of 200 frames is more than twice the fuse
    // of 90, and the loop also ends if the robot is killed on the way.
    for (int i = 0; i < 200 && !(o->flags & OBJ_KILLED) && r(o).fuse > kRtMeltdownFuse - 1; ++i) {
        heroAt(0, c.heroY, 0);
        frames(1);
    }
    EXPECT_EQ(o->state(), RT_MELTDOWN);
    EXPECT_EQ(o->anim, RT_ANIM_FALL);
    const int32_t hp = gs->hitPoints;
    // The list of live robots is checked before o is used in the loop's body, so the object is not
    // read again once the explosion has removed it.
    for (int i = 0; i < 60 && allNamed("rt______").size() == 1; ++i) {
        heroAt(o->pos.x, int16_t(o->pos.y + c.heroY), o->pos.z); // the robot chases: keep the distance
        frames(1);
    }
    EXPECT_TRUE(allNamed("rt______").empty());
    EXPECT_EQ(allNamed("xa______").size(), 1u) << "the blast is left whoever is near";
    // The points were read just before the meltdown's last frames, so a difference of exactly one
    // shows that the blast hurts once.
    EXPECT_EQ(gs->hitPoints, c.hurt ? hp - 1 : hp);
    EXPECT_EQ(blockDone(placed[0]), 0u) << "the removal call puts the done word back";
    EXPECT_TRUE(captured().signals.empty()) << "an exploded robot runs no removal signal";
}
INSTANTIATE_TEST_SUITE_P(Table, FusedRobotBlast,
                         ::testing::Values(BlastCase{"HeroInsideIsHurt", 900, false, true},
                                           BlastCase{"HeroOutsideIsSpared", 1100, false, false},
                                           BlastCase{"ShelteredHeroIsSpared", 500, true, false}),
                         CaseName());

TEST_F(FusedRobot, ALiveRobotRemovedRunsItsPlacementsSignal) {
    build({{0, 0}}, true);
    Object* o = spawn(placed[0]);
    objectKill(o);
    frames(1);
    // The expected list has a single entry, so a signal run twice fails as well as one not run at
    // all.
    EXPECT_EQ(signalStreams(), std::vector<Addr32>{streamOf(signal)});
}

TEST_F(FusedRobot, AHeroAttackOnALimbDoesNotLightTheFuse) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    Touch t;
    t.otherKind = kContactHit;
    t.otherClass = 8;
    t.ownPart = 1;
    touch(o, t);
    EXPECT_EQ(r(o).lit, 0);
    EXPECT_NE(o->state(), RT_KNOCKED);
}

TEST_F(FusedRobot, ItsFiringLimbsHurtTheHero) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    // Part 2 hurts the hero here while the firing animation plays; the test sets the animation but
    // leaves the robot's state alone.
    setAnimation(o, RT_ANIM_FIRE, 10);
    const int32_t hp = gs->hitPoints;
    Touch t;
    t.otherKind = CONTACT_SPHERE;
    t.ownPart = 2;
    touch(o, t);
    EXPECT_EQ(gs->hitPoints, hp - 1);
}

TEST_F(FusedRobot, AChasingRobotWithNoGroundUnderItFalls) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(-2000, 0, 0);
    // Only the robot's position is changed, so it stands 100 past the edge with nothing but the
    // pit far below it.
    o->pos = SVector{8100, 0, 0}; // past the floor's edge at x 8000
    o->rot.z = 1024;              // facing +x, away from the hero
    o->state() = RT_CHASE;
    setAnimation(o, RT_ANIM_CHASE, 5); // a frame of the chase that does not turn
    frames(1);
    EXPECT_EQ(o->pos.x, 8100) << "a step with no ground under it is refused";
    frames(1);
    EXPECT_EQ(o->state(), RT_FALL);
    EXPECT_EQ(o->anim, RT_ANIM_FALL);
    const int16_t z = o->pos.z;
    frames(10);
    // More than 100 in ten frames means over 10 a frame on average. The pit at -30000 is far
    // enough down that the fall does not end during the test.
    EXPECT_LT(o->pos.z, z - 100) << "it falls ever faster";
}

struct GuardCase {
    const char* name;
    int16_t x, y;        // where the leap starts (its somersault carries it toward +y)
    bool withBlock;      // the placement has a parameter block
    bool stopped;        // the leap's steps are undone
};
class FusedRobotLeap : public FusedRobot, public ::testing::WithParamInterface<GuardCase> {};
TEST_P(FusedRobotLeap, NeverLandsInsideTheGuardedAreas) {
    const GuardCase& c = GetParam();
    build({{0, 0}}, c.withBlock);
    Object* o = spawn(placed[0]);
    o->pos = SVector{c.x, c.y, 0};
    o->rot = SVector{0, 0, 0};
    // The hero is about 7070 away, out of the robot's sight. Taking 5000 off still fits 16 bits:
    // the lowest start, -26600, gives -31600.
    heroAt(int16_t(c.x - 5000), int16_t(c.y - 5000), 0);
    o->state() = RT_LEAP;
    r(o).goalHeading = 0;
    r(o).hopCount = 0;
    frames(1);
    if (c.stopped) {
        // Only x and y are compared, because it is the step over the ground that is undone; the
        // height is left unchecked.
        EXPECT_EQ(o->pos.x, c.x);
        EXPECT_EQ(o->pos.y, c.y);
    } else {
        // The open-ground start at 20000 is off the floor too. The robot still moves there, so
        // what stops the other rows is the guard and not the lack of ground.
        EXPECT_TRUE(o->pos.x != c.x || o->pos.y != c.y);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, FusedRobotLeap,
                         ::testing::Values(GuardCase{"NearTheFirstArea", 24950, 24300, true, true},
                                           GuardCase{"PastTheFirstEdge", 20000, 25700, true, true},
                                           GuardCase{"NearTheSecondArea", -25755, -26600, true, true},
                                           GuardCase{"PastTheSecondEdge", -20000, -25200, true, true},
                                           GuardCase{"OpenGround", 20000, 20000, true, false}),
                         CaseName());

// ---- The turn, the wander and the pause ---------------------------------------------------------

int32_t angleGap(int32_t a, int32_t b) {
    // Signed shortest way from b to a on a circle of 4096, from -2048 to 2047. For a = 100 and b =
    // 4000: -3900 + 2048 = -1852, masked to 2244, less 2048 is 196, the short way past zero.
    return ((a - b + 2048) & 4095) - 2048;
}

TEST_F(FusedRobot, TurnsItsHeadFirstThenItsBodyToItsGoal) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    o->rot.z = 0;
    r(o).goalHeading = 1000;
    frames(1);
    EXPECT_EQ(o->points[1].z, 8) << "the head turns first, 8 a frame";
    EXPECT_EQ(o->rot.z, 0) << "the body waits for the head";
    // At 8 a frame the head needs at most 125 frames to turn by 1000, so 200 is ample.
    for (int i = 0; i < 200 && o->state() == RT_IDLE; ++i)
        frames(1);
    ASSERT_EQ(o->state(), RT_TURNING) << "once the head looks at the goal, the body turns";
    EXPECT_GT(o->rot.z, 0);
    for (int i = 0; i < 200 && o->state() == RT_TURNING; ++i)
        frames(1);
    EXPECT_EQ(o->rot.z, 1000) << "it leaves the turn only facing its goal";
    // The head's angle is counted from the body, so it has to come back to 0 as the body reaches
    // the goal; otherwise the head would look past it.
    EXPECT_EQ(o->points[1].z, 0) << "with the head straight again";
}

// The two chances take the luck out of the pick: one pick in 1 is a pause each time, and 0 means
// no pause at all.
struct PickCase {
    const char* name;
    int16_t pauseChance;
    int32_t state, anim;
};
class FusedRobotPick : public FusedRobot, public ::testing::WithParamInterface<PickCase> {};
TEST_P(FusedRobotPick, FacingItsGoalAtTheAnimationsEndItPausesOrWanders) {
    const PickCase& c = GetParam();
    words[RT_PAUSE_CHANCE] = c.pauseChance;
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    o->rot.z = 1000;
    r(o).goalHeading = 1000;
    o->state() = RT_TURNING;
    // The walk has 10 frames, 0 to 9. From 7 the first frame of the game reaches 8, where nothing
    // is picked, and the second reaches 9, the last, where the pick is made.
    setAnimation(o, RT_ANIM_WALK, 7);
    frames(1);
    EXPECT_EQ(o->state(), RT_TURNING) << "not at the animation's end yet";
    frames(1);
    EXPECT_EQ(o->state(), c.state);
    EXPECT_EQ(o->anim, c.anim);
    if (c.state == RT_WANDER) {
        EXPECT_GE(r(o).travel, 0);
        EXPECT_LT(r(o).travel, 2 * kWords[RT_WANDER_RADIUS]) << "up to twice its wander radius";
    }
}
INSTANTIATE_TEST_SUITE_P(Table, FusedRobotPick,
                         ::testing::Values(PickCase{"EveryPickPauses", 1, RT_PAUSE, RT_ANIM_FIRE},
                                           PickCase{"NoPauseChanceWanders", 0, RT_WANDER, RT_ANIM_WALK}),
                         CaseName());

TEST_F(FusedRobot, AWandererWalksForwardStandingOnTheGround) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    o->pos = SVector{0, 0, 100}; // a little above the floor
    o->rot.z = 1024;             // facing +x
    o->state() = RT_WANDER;
    r(o).travel = 1000;
    setAnimation(o, RT_ANIM_WALK, 0);
    frames(1);
    EXPECT_EQ(o->pos.z, 0) << "the walk stands it on the floor";
    // Five frames in all, still short of the walk's last frame, so no new pick disturbs the
    // distance.
    frames(4);
    EXPECT_EQ(o->state(), RT_WANDER);
    EXPECT_EQ(o->pos.x, 5 * 10) << "its wander speed a frame, along its heading";
    EXPECT_EQ(o->pos.y, 0);
    EXPECT_EQ(o->pos.z, 0);
    EXPECT_EQ(o->rot.z, 1024) << "the walk does not turn it";
    EXPECT_EQ(r(o).travel, 1000 - 5 * 10);
}

TEST_F(FusedRobot, BacksAwayFromAHeroTooCloseStillFacingHim) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 1000, 0); // inside the keep-away band's 1500
    o->rot.z = 2048;    // facing +y, the hero
    o->state() = RT_KEEP_AWAY;
    setAnimation(o, RT_ANIM_WALK, 0);
    // Three steps of 60 take the hero from 1000 to 1180 away, still nearer than 1500, so the robot
    // has no reason to stop backing off.
    frames(3);
    EXPECT_EQ(o->state(), RT_KEEP_AWAY);
    EXPECT_EQ(o->pos.x, 0);
    EXPECT_EQ(o->pos.y, -3 * 60) << "60 a frame straight back";
    EXPECT_EQ(o->rot.z, 2048) << "the walk backward does not turn it from the hero";
}

TEST_F(FusedRobot, AWandererStoppedAtTheFloorsEdgePicksANewHeading) {
    build({{7950, 0}});
    Object* o = spawn(placed[0]);
    o->rot.z = 1024; // facing +x, toward the edge at x 8000
    o->state() = RT_WANDER;
    r(o).travel = 1000;
    setAnimation(o, RT_ANIM_WALK, 0);
    int16_t farthest = o->pos.x;
    // From 7950 at 10 a frame, five steps reach the edge. The limit of 20 frames leaves room for
    // the refused step and for the stop that follows it.
    for (int i = 0; i < 20 && o->state() == RT_WANDER; ++i) {
        frames(1);
        farthest = std::max(farthest, o->pos.x);
    }
    EXPECT_LE(farthest, 8000) << "a step with no ground under it is refused";
    EXPECT_EQ(o->pos.z, 0);
    EXPECT_EQ(o->state(), RT_IDLE) << "a wanderer that did not move stops";
    EXPECT_EQ(o->anim, RT_ANIM_WALK);
    EXPECT_EQ(r(o).travel, 0);
}

TEST_F(FusedRobot, AWandererTooFarFromWhereItWasMadeTurnsBack) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    o->pos = SVector{3100, 0, 0}; // beyond its wander radius of 3000
    o->rot.z = 1024;
    o->state() = RT_WANDER;
    r(o).travel = 1000;
    setAnimation(o, RT_ANIM_WALK, 8);
    frames(1);
    EXPECT_EQ(o->state(), RT_IDLE);
    // Facing where it was made (-x) is the yaw 3072; the pick lies within 512 of it.
    EXPECT_LE(std::abs(angleGap(r(o).goalHeading, 3072)), 512) << r(o).goalHeading;
}

TEST_F(FusedRobot, APausePlaysTheFiringAnimationOnceInPlace) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    o->state() = RT_PAUSE;
    setAnimation(o, RT_ANIM_FIRE, 0);
    const SVector at = o->pos;
    // The animation has 80 frames. After 78 it shows frame 78 and the pause goes on; the next
    // frame shows 79, the last, and ends it.
    frames(kAnims[RT_ANIM_FIRE] - 2);
    EXPECT_EQ(o->state(), RT_PAUSE);
    frames(1);
    EXPECT_EQ(o->state(), RT_IDLE) << "at the animation's last frame";
    EXPECT_EQ(o->anim, RT_ANIM_WALK);
    EXPECT_EQ(o->pos.x, at.x);
    EXPECT_EQ(o->pos.y, at.y);
}

// ---- Landing ------------------------------------------------------------------------------------

struct FallCase {
    const char* name;
    int16_t height;
    bool lit;
    int32_t state, anim;
};
class FusedRobotFall : public FusedRobot, public ::testing::WithParamInterface<FallCase> {};
TEST_P(FusedRobotFall, LandsOnTheGroundAndGoesOn) {
    const FallCase& c = GetParam();
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 5000, 0);
    // The strike has to come before the state is set: it lights the fuse but also puts the robot
    // in RT_KNOCKED, which RT_FALL below replaces.
    if (c.lit) strike(o);
    o->pos.z = c.height;
    o->state() = RT_FALL;
    setAnimation(o, RT_ANIM_FALL, 0);
    for (int i = 0; i < 200 && o->state() == RT_FALL; ++i) {
        const int16_t z = o->pos.z;
        frames(1);
        // The frame that lands is left out of the check, because it sets the robot on the floor
        // and may lift it back from below.
        if (o->state() == RT_FALL) {
            EXPECT_LT(o->pos.z, z) << "it falls every frame";
        }
    }
    // The hero is 5000 away, beyond the sight of 4000, yet an unlit robot still goes on to keep
    // away. What it does after landing depends on the fuse, not on seeing him.
    EXPECT_EQ(o->state(), c.state);
    EXPECT_EQ(o->anim, c.anim);
    EXPECT_EQ(o->pos.z, 0) << "it stands on the floor";
    // Speed or gravity left over here would carry into the next fall, which would then not start
    // from rest.
    EXPECT_EQ(r(o).velocity[2], 0) << "the fall speed is spent";
    EXPECT_EQ(r(o).gravity[2], 0);
}
INSTANTIATE_TEST_SUITE_P(Table, FusedRobotFall,
                         ::testing::Values(FallCase{"UnlitKeepsAway", 600, false, RT_KEEP_AWAY, RT_ANIM_WALK},
                                           FallCase{"LitChases", 600, true, RT_CHASE, RT_ANIM_CHASE},
                                           // Its last drop overshoots the step height of the walk.
                                           FallCase{"FromHighUp", 5000, false, RT_KEEP_AWAY, RT_ANIM_WALK}),
                         CaseName());

struct LeapCase {
    const char* name;
    int16_t y;        // where the leap starts; it carries the robot toward -y
    bool onTheFloor;  // where it comes down
};
class FusedRobotLeapLanding : public FusedRobot, public ::testing::WithParamInterface<LeapCase> {};
TEST_P(FusedRobotLeapLanding, ComesDownAfterThirtyTwoLeapFrames) {
    const LeapCase& c = GetParam();
    build({{0, c.y}});
    Object* o = spawn(placed[0]);
    heroAt(0, 3000, 0);
    o->rot = SVector{0, 0, 0};
    o->state() = RT_LEAP;
    r(o).goalHeading = 0;
    r(o).hopCount = 0;
    setAnimation(o, RT_ANIM_WAIT, 3);
    // The leap is checked one frame before its end and again at its end, so a leap a frame too
    // short or too long fails.
    frames(kRtLeapFrames - 1);
    EXPECT_EQ(o->state(), RT_LEAP);
    frames(1);
    ASSERT_EQ(o->state(), RT_LAND);
    EXPECT_EQ(o->rot.x, 0);
    EXPECT_EQ(o->rot.y, 0);
    // From -7500 a leap of more than 500 passes the floor's edge at -8000, which is what the
    // second row depends on.
    EXPECT_LT(o->pos.y, c.y - 500) << "carried along its leap";
    for (int i = 0; i < 100 && o->state() == RT_LAND; ++i)
        frames(1);
    if (c.onTheFloor) {
        // Landing may hand over to an ordinary fall before the robot stands, so the fall is let
        // finish first; if there is none, the loop does nothing.
        for (int i = 0; i < 100 && o->state() == RT_FALL; ++i)
            frames(1);
        EXPECT_EQ(o->state(), RT_KEEP_AWAY);
        EXPECT_EQ(o->anim, RT_ANIM_WALK);
        EXPECT_EQ(o->pos.z, 0) << "standing on the floor";
    } else {
        EXPECT_EQ(o->state(), RT_FALL) << "no ground under it";
        const int16_t z = o->pos.z;
        frames(10);
        EXPECT_LT(o->pos.z, z - 100);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, FusedRobotLeapLanding,
                         ::testing::Values(LeapCase{"OnTheFloor", 0, true}, LeapCase{"OffTheEdge", -7500, false}),
                         CaseName());

// ---- Strikes from other objects, sparks and push-outs -------------------------------------------

struct StrikeCase {
    // Both sides of the contact matter. A shot lights the fuse only through the body, part 0. Of
    // the aliens' parts tried, 7 and 9 strike and 6 does not. The crate touches with part 7 as
    // well, to show that the part number alone is not enough.
    const char* name;
    const char* other; // the striking object's type
    uint8_t otherPart, ownPart;
    bool struck;
};
class FusedRobotStrike : public FusedRobot, public ::testing::WithParamInterface<StrikeCase> {};
TEST_P(FusedRobotStrike, ShotsAndAliensLightItsFuse) {
    const StrikeCase& c = GetParam();
    // Set before build(), which places the objects named here.
    others = {c.other};
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    Object* other = spawn(otherPlaced[0]);
    ASSERT_NE(other, nullptr);
    Touch t;
    t.other = other;
    t.otherPart = c.otherPart;
    t.ownPart = c.ownPart;
    touch(o, t);
    EXPECT_EQ(r(o).lit, c.struck ? 1 : 0);
    EXPECT_EQ(o->state() == RT_KNOCKED, c.struck);
}
INSTANTIATE_TEST_SUITE_P(Table, FusedRobotStrike,
                         ::testing::Values(StrikeCase{"AShotOnItsBody", "rtblast_", 0, 0, true},
                                           StrikeCase{"AShotOnALimb", "rtblast_", 0, 1, false},
                                           StrikeCase{"ASplitOffAlienPart", "aliens__", 0, 0, true},
                                           StrikeCase{"AnAliensStrikingPart", "alien___", 7, 0, true},
                                           StrikeCase{"AnAliensLaterPart", "alien___", 9, 0, true},
                                           StrikeCase{"AnAliensOtherPart", "alien___", 6, 0, false},
                                           StrikeCase{"AnotherObject", "crate___", 7, 0, false}),
                         CaseName());

TEST_F(FusedRobot, AStrikeThrowsFortySparksUpAndAbout) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 2000, 0);
    auto count = [] {
        std::vector<const FxParticle*> out;
        // The active particles form a linked list of 32-bit addresses that ends at 0, so each one
        // is turned into a pointer before it is read.
        for (Addr32 a = gFxSystem->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
            out.push_back(ptr32<FxParticle>(a));
        return out;
    };
    const size_t before = count().size();
    strike(o);
    const std::vector<const FxParticle*> now = count();
    ASSERT_EQ(now.size(), before + 40);
    // The checks go over the whole list, so a particle already active before the strike would have
    // to meet them too.
    for (const FxParticle* p : now) {
        EXPECT_EQ(p->position.x, o->pos.x);
        EXPECT_EQ(p->position.y, o->pos.y);
        EXPECT_GE(p->velocity.x, -79);
        EXPECT_LE(p->velocity.x, 80);
        EXPECT_GE(p->velocity.z, 20) << "thrown up";
        EXPECT_LT(p->velocity.z, 40);
        EXPECT_EQ(p->acceleration.z, -2) << "and falling back";
    }
}

struct PushCase {
    const char* name;
    int16_t kind;
    const char* other; // "", "hero", or a type name
    uint8_t ownPart;   // the robot's part that is touched (0 the body)
    bool pushed, strikes;
};
class FusedRobotPush : public FusedRobot, public ::testing::WithParamInterface<PushCase> {};
TEST_P(FusedRobotPush, WallsFacesBoxesAndShotsPushItOut) {
    const PushCase& c = GetParam();
    const std::string who = c.other;
    // Only real type names are placed. The hero comes from build() itself, and an empty name
    // stands for a contact with no object.
    if (!who.empty() && who != "hero") others = {who};
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    Object* other = who == "hero" ? hero : otherPlaced.empty() ? nullptr : spawn(otherPlaced[0]);
    const SVector push{30, -20, 10};
    // The contact record as the collision pass fills it; a sphere contact may have no object.
    CollisionRecord& rec = gCollisionRecord;
    // The record is a global that outlives the test, so it is cleared first and nothing from an
    // earlier row remains in it.
    rec = CollisionRecord{};
    rec.thisKind = CONTACT_SPHERE;
    rec.otherKind = c.kind;
    rec.thisPrim = primitive(c.ownPart, 0);
    // Terrain has no object whose primitive could be touched, so a lone polygon stands for it.
    rec.otherPrim = c.kind == CONTACT_TERRAIN ? lonePolygon(0) : primitive(0, 0);
    rec.self = o;
    rec.other = other;
    // Three different values, one of them negative, so that swapped axes or a lost sign would show
    // in the position.
    rec.push = push;
    // The handler is called directly and no frame is run, so the push is the only thing that can
    // move the robot, even in the row that also strikes it. The record is attached just for the
    // call and taken off after it.
    o->collision = &rec;
    o->collide(o, gs);
    o->collision = nullptr;
    EXPECT_EQ(r(o).pushed, c.pushed ? 1 : 0);
    // The robot was spawned at the origin, so its position afterwards equals the push itself, or
    // stays zero if the contact is ignored.
    const SVector want = c.pushed ? push : SVector{0, 0, 0};
    EXPECT_EQ(o->pos.x, want.x);
    EXPECT_EQ(o->pos.y, want.y);
    EXPECT_EQ(o->pos.z, want.z);
    EXPECT_EQ(r(o).lit, c.strikes ? 1 : 0) << "only a shot on the body strikes it as well";
}
INSTANTIATE_TEST_SUITE_P(
    Table, FusedRobotPush,
    ::testing::Values(PushCase{"AFace", CONTACT_FACE, "crate___", 0, true, false},
                      PushCase{"TheTerrain", CONTACT_TERRAIN, "", 0, true, false},
                      PushCase{"ABox", CONTACT_BOX, "crate___", 0, true, false},
                      PushCase{"ASphereOfNoObject", CONTACT_SPHERE, "", 0, true, false},
                      PushCase{"AShotOnItsBody", CONTACT_SPHERE, "rtblast_", 0, true, true},
                      PushCase{"AShotOnALimb", CONTACT_SPHERE, "rtblast_", 1, true, false},
                      PushCase{"TheHerosBody", CONTACT_SPHERE, "hero", 0, false, false},
                      PushCase{"AnotherObjectsSphere", CONTACT_SPHERE, "crate___", 0, false, false}),
    CaseName());

} // namespace
