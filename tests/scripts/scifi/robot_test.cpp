// The walking robot and its shot: the shared model shrunk once per level, the hero's approach and the
// keep-away fire, the fuse lit once by the first strike, the red blink undone at removal, the explosion
// that hurts only within its radius and leaves its blast, the placement's signal at removal, the shot's
// flight and contacts, and the leap's guarded landing areas.
#include "game/scripts/scifi/robot.h"

#include <gtest/gtest.h>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/anim.h"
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

class FusedRobot : public ScifiTest {
  protected:
    uint32_t rtDef = 0;
    std::vector<uint32_t> placed;
    uint32_t signal = 0;
    // Robots at the given points on a floor at height 0 (with a removal signal when asked), the shot
    // and blast types, and the real hero far away.
    void build(const std::vector<std::array<int16_t, 2>>& at, bool withSignal = false) {
        rtDef = type("rt______", "rt______", kAnims, kBox, words16(kWords));
        type("rtblast_", "rtblast_", {1}, 10);
        type("xa______", "", {1}, 10);
        if (withSignal) signal = countingSignal(0);
        for (const auto& p : at) {
            const uint32_t pl = level().place(rtDef, p[0], p[1], 0);
            if (withSignal) level().params(pl, ParamBlock().ptr(signal).u32(0));
            placed.push_back(pl);
        }
        level().floor(-8000, -8000, 8000, 8000, 0);
        level().w.putI32(level().root + lvh::kPitDepth, -30000); // the leap tests go far off the floor
        level().start(7000, 7000, 0);
        ASSERT_TRUE(load());
        startHero();
        heroAt(7000, 7000, 0);
        helmetResetTextureSet(); // a full air meter: the hero does not choke during the test
        gs->hitPoints = 5;
    }
    static RtData& r(Object* o) { return scriptData<RtData>(o); }
    const Model* model() const { return defModel(def(rtDef), 0); }
    // A strike from the hero's attack on the robot's body.
    void strike(Object* o) {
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
    wr16(placement(placed[0])->raw + 12, 1000);
    Object* o = spawn(placed[0]);
    EXPECT_EQ(o->rot.z, 1000);
    EXPECT_EQ(placement(placed[0])->yaw(), 0) << "the placement's yaw is taken and cleared";
    EXPECT_EQ(r(o).fuse, 3 * 30);
    EXPECT_EQ(o->state(), RT_IDLE);
    EXPECT_EQ(o->anim, RT_ANIM_WALK);
    ASSERT_EQ(o->points, r(o).points);
    EXPECT_EQ(o->points[0].id, kRtLeanId);
    EXPECT_EQ(o->points[1].id, kRtHeadId);
    EXPECT_EQ(o->points[2].id, kPointTableEnd);
}

TEST_F(FusedRobot, ShrinksItsSharedModelOncePerLevel) {
    build({{0, 0}, {2000, 0}});
    const int16_t full = 2 * kBox;
    spawn(placed[0]);
    EXPECT_EQ(model()->radius(), full * 3 / 4);
    spawn(placed[1]);
    EXPECT_EQ(model()->radius(), full * 3 / 4) << "a second robot of the level does not shrink it again";
    // A fresh load of the level starts from its own model and shrinks that once.
    ASSERT_TRUE(load());
    startHero();
    spawn(placed[0]);
    EXPECT_EQ(model()->radius(), full * 3 / 4);
}

TEST_F(FusedRobot, TurnsToAHeroInSightButNotToAShelteredOne) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 3000, 0);
    gs->gameFlags |= kGameHeroSheltered;
    frames(3);
    EXPECT_LT(o->state(), RT_ALERT);
    gs->gameFlags &= ~kGameHeroSheltered;
    frames(1);
    EXPECT_EQ(o->state(), RT_ALERT);
    for (int i = 0; i < 60 && o->state() != RT_KEEP_AWAY; ++i)
        frames(1);
    EXPECT_EQ(o->state(), RT_KEEP_AWAY) << "head, then body, face the hero";
}

TEST_F(FusedRobot, InTheKeepAwayBandItFiresThreeShotsAlongItsYaw) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    heroAt(0, 1530, 0);
    o->state() = RT_KEEP_AWAY;
    setAnimation(o, RT_ANIM_WALK, 9); // its last frame
    o->rot.z = 2048;                  // facing +y, the hero
    frames(1);
    ASSERT_EQ(o->state(), RT_FIRE);
    ASSERT_EQ(o->anim, RT_ANIM_FIRE);
    int shots = 0;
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
    frames(3);
    EXPECT_TRUE(shotEnded(shot));
}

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
    if (who == "robotPart") other = robot, part = 1;
    if (who == "robotBody") other = robot;
    if (who == "shot") {
        shooter->frame = 55;
        frames(1);
        other = allNamed("rtblast_").at(1);
    }
    if (c.sheltered) gs->gameFlags |= kGameHeroSheltered;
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
    for (int i = 0; i < 50; ++i) {
        frames(1);
        if (o->draw == rtFlashToggle) {
            if ((r(o).flashToggle & 1) == 0) red.push_back(r(o).fuse);
            rtFlashToggle(nullptr, o, nullptr, nullptr, nullptr); // the draw runs the hook
        }
    }
    ASSERT_GE(red.size(), 3u);
    EXPECT_EQ(red[0] - red[1] - 1, red[1] - red[2]) << "each gap one frame shorter than the last";
}

TEST_F(FusedRobot, RemovalUndoesTheRedOfItsSharedModel) {
    build({{0, 0}});
    Object* o = spawn(placed[0]);
    const uint32_t original = faceColour();
    ASSERT_NE(original, kRtColourRed);
    strike(o);
    ASSERT_EQ(faceColour(), kRtColourRed);
    objectKill(o);
    frames(1);
    EXPECT_EQ(faceColour(), kRtColourDark);
}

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
    for (int i = 0; i < 200 && !(o->flags & OBJ_KILLED) && r(o).fuse > kRtMeltdownFuse - 1; ++i) {
        heroAt(0, c.heroY, 0);
        frames(1);
    }
    EXPECT_EQ(o->state(), RT_MELTDOWN);
    EXPECT_EQ(o->anim, RT_ANIM_FALL);
    const int32_t hp = gs->hitPoints;
    for (int i = 0; i < 60 && allNamed("rt______").size() == 1; ++i) {
        heroAt(o->pos.x, int16_t(o->pos.y + c.heroY), o->pos.z); // the robot chases: keep the distance
        frames(1);
    }
    EXPECT_TRUE(allNamed("rt______").empty());
    EXPECT_EQ(allNamed("xa______").size(), 1u) << "the blast is left whoever is near";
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
    heroAt(int16_t(c.x - 5000), int16_t(c.y - 5000), 0);
    o->state() = RT_LEAP;
    r(o).goalHeading = 0;
    r(o).hopCount = 0;
    frames(1);
    if (c.stopped) {
        EXPECT_EQ(o->pos.x, c.x);
        EXPECT_EQ(o->pos.y, c.y);
    } else {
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

} // namespace
