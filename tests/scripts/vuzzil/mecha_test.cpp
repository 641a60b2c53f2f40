// The city boss: its start, its phases and damage, the attacks that do nothing, its walk round the
// buildings, its leap onto a roof and its fall with the building, its death and the level's end, and
// the signals of the destroyed buildings.
#include "game/scripts/vuzzil/mecha.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/vuzzil/building.h"
#include "scripts/vuzzil/city_fixture.h"
#include "support/casenames.h"

namespace {

using namespace cityfix;

struct PhaseCase {
    std::string name;
    int32_t hits, perPhase;
    int16_t phase;
};
class MechaPhaseOf : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(MechaPhaseOf, IsHitsOverAThirdClampedTo2) {
    EXPECT_EQ(mechaPhaseOf(GetParam().hits, GetParam().perPhase), GetParam().phase);
}

INSTANTIATE_TEST_SUITE_P(Table, MechaPhaseOf,
                         ::testing::Values(PhaseCase{"Start", 0, 3, 0}, PhaseCase{"BelowAThird", 2, 3, 0},
                                           PhaseCase{"AThird", 3, 3, 1}, PhaseCase{"TwoThirds", 6, 3, 2},
                                           PhaseCase{"AllHits", 9, 3, 2},
                                           // Fewer than three max hits: the divisor is 1.
                                           PhaseCase{"ZeroDivisor", 1, 0, 1}, PhaseCase{"ZeroDivisorClamped", 5, 0, 2}),
                         CaseName());

class Mecha : public MechaTest {
  protected:
    MechaData& m() { return mechaRecord(); }
    // Loads the level with the effect types, puts the hero at (x, y) with 5 hit points and makes the
    // robot of `placement`.
    Object* begin(uint32_t placement, int16_t heroX, int16_t heroY) {
        effectTypes();
        if (!load()) return nullptr;
        heroAt(heroX, heroY, 0);
        gs->hitPoints = 5;
        return spawn(placement);
    }
    // Runs frames until the robot is in `state`, at most `limit`.
    void until(Object* obj, int32_t state, int limit = 200) {
        for (int i = 0; i < limit && obj->state() != state; ++i)
            frames(1);
    }
    // What the game frame runs after the objects for these tests: the segment matrices (through which
    // the collision passes meet the objects' primitives), then the passes of the objects against each
    // other and against the terrain.
    void contactPasses() {
        segmentMatricesUpdate(gs);
        collideObjectsWithPlayer(list);
        collideObjectsWithTerrain(list, gs);
    }
    // Segment records for the robot's model that all stand at `at`, turned a quarter about z (x -> y).
    static std::vector<MatrixRecord> quarterTurnedSegments(const Object* obj, std::array<int32_t, 3> at) {
        std::vector<MatrixRecord> segments(objectModel(obj)->segmentCount());
        for (MatrixRecord& x : segments) {
            x = MatrixRecord{};
            x.m[0][1] = -4096, x.m[1][0] = 4096, x.m[2][2] = 4096;
            x.t[0] = at[0], x.t[1] = at[1], x.t[2] = at[2];
        }
        return segments;
    }
    // Game frames with the contact passes.
    void play(int n = 1) {
        for (int i = 0; i < n; ++i) {
            matrixArenaBegin(gs);
            frames(1);
            contactPasses();
            gs->drawParity ^= 1;
        }
    }
    // The robot in the air on its way to the roof `roof` (2500 ahead, the hero 500 beyond it), at frame
    // `frame` of the leap, with no contact on the way.
    Object* leapTo(uint32_t roof, int16_t frame) {
        MechaSpec s;
        s.buildings = {roof};
        Object* obj = begin(mechaAt(0, 0, s), 0, 3000);
        if (obj == nullptr) return nullptr;
        spawn(roof);
        obj->state() = MECHA_DECIDE;
        setAnimation(obj, 6, 0);
        until(obj, MECHA_LEAP);
        for (int i = 0; i < 100 && obj->state() == MECHA_LEAP && obj->frame < frame; ++i)
            frames(1);
        return obj;
    }
};

TEST_F(Mecha, InitTakesItsParametersAndStartsTheFight) {
    const uint32_t b = buildingAt(buildingType(), 1000, 0);
    MechaSpec s;
    s.buildings = {b};
    const uint32_t r = mechaAt(0, -1000, s);
    effectTypes();
    loadOrFail();
    heroAt(0, 1000, 0);
    Object* obj = spawn(r);
    ASSERT_TRUE(m().active);
    EXPECT_EQ(m().maxHits, 9);
    EXPECT_EQ(m().hitsPerPhase, 3);
    EXPECT_EQ(m().invulnerableFrames, mechaparam::kDefaultInvulnerable);
    EXPECT_EQ(m().blinkFrames, mechaparam::kDefaultBlink);
    EXPECT_EQ(m().aimHeight, mechaparam::kDefaultAimHeight);
    ASSERT_EQ(m().buildings.size(), 1u);
    EXPECT_EQ(m().buildings[0], placement(b));
    EXPECT_EQ(obj->state(), MECHA_IDLE);
    EXPECT_TRUE(playerFlagsWord(hero) & kHeroBossFight);
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"disable 1", "disable 2", "disable 3", "disable 6"}));
    EXPECT_TRUE(obj->flags & OBJ_CLEANUP_INIT);
}

TEST_F(Mecha, ThePhaseRisesExactlyWhenHitsCrossAThird) {
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    effectTypes();
    loadOrFail();
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    std::vector<int> phases;
    for (int i = 0; i < 8; ++i) {
        mechaTakeHit(obj, m(), 1, gs);
        phases.push_back(m().phase);
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2}));
    std::vector<std::array<int32_t, 2>> music;
    for (const ServiceCall& c : captured().of(Svc::Music))
        music.push_back({c.n[0], c.n[1]});
    EXPECT_EQ(music, (std::vector<std::array<int32_t, 2>>{{0, 2}, {0, 2}}));
    EXPECT_EQ(m().blink, mechaparam::kDefaultBlink);
}

TEST_F(Mecha, AHitWhileTheHeroHasNoHitPointsDoesNothing) {
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    effectTypes();
    loadOrFail();
    gs->hitPoints = 0;
    Object* obj = spawn(r);
    mechaTakeHit(obj, m(), 1, gs);
    EXPECT_EQ(m().hits, 0);
}

struct GuardCase {
    std::string name;
    int32_t state, mode, nextState;
    bool hurts;
};
class MechaGuard : public Mecha, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(MechaGuard, AHeroAttackHurtsOnlyWhenTheRobotCanBeHurt) {
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    effectTypes();
    loadOrFail();
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    obj->state() = GetParam().state;
    m().mode = GetParam().mode;
    m().nextState = GetParam().nextState;
    attack(obj);
    EXPECT_EQ(m().hits, GetParam().hurts ? 1 : 0);
    if (GetParam().hurts) {
        EXPECT_EQ(m().mode, kMechaModeHit);
        EXPECT_EQ(m().invulnerable, mechaparam::kDefaultInvulnerable);
        EXPECT_EQ(obj->anim, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MechaGuard,
    ::testing::Values(GuardCase{"Walking", MECHA_WALK, kMechaModeNormal, 0, true},
                      GuardCase{"Charging", MECHA_CHARGING, kMechaModeNormal, 0, true},
                      GuardCase{"Leaping", MECHA_LEAP, kMechaModeNormal, 0, false},
                      GuardCase{"Falling", MECHA_FALL, kMechaModeNormal, 0, false},
                      GuardCase{"Shooting", MECHA_SHOOT, kMechaModeNormal, 0, false},
                      GuardCase{"Deciding", MECHA_DECIDE, kMechaModeNormal, 0, false},
                      GuardCase{"TurningToShoot", MECHA_TURN, kMechaModeNormal, MECHA_DECIDE, false},
                      GuardCase{"InTheHitReaction", MECHA_WALK, kMechaModeHit, 0, false}),
    CaseName());

TEST_F(Mecha, DestroyingItDestroysEveryTankAndChopper) {
    MechaSpec s;
    s.maxHits = 3;
    const uint32_t r = mechaAt(0, 0, s);
    effectTypes();
    const uint32_t tank = level().place(type("tankb", ""), 2000, 0, 0);
    const uint32_t chopper = level().place(type("choppa", ""), -2000, 0, 0);
    const uint32_t other = level().place(type("crate", ""), 0, 2000, 0);
    loadOrFail();
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    Object* t = spawn(tank);
    Object* c = spawn(chopper);
    Object* o = spawn(other);
    mechaTakeHit(obj, m(), 2, gs);
    EXPECT_FALSE(t->flags & OBJ_KILLED);
    mechaTakeHit(obj, m(), 1, gs);
    EXPECT_EQ(m().mode, kMechaModeHit);
    EXPECT_EQ(obj->anim, 9);
    // Each is given its death (debris kind 5) and is gone within its death motion.
    for (int i = 0; i < 100 && (placement(tank)->liveObject() != 0 || placement(chopper)->liveObject() != 0); ++i)
        frames(1);
    EXPECT_EQ(placement(tank)->liveObject(), 0u);
    EXPECT_EQ(placement(chopper)->liveObject(), 0u);
    EXPECT_EQ(placement(other)->liveObject(), addr32(o));
    (void)t;
    (void)c;
}

// Whether the point lies inside the box (edges out).
bool inside(const SVector& p, const BuildingBounds& b) {
    return p.x > b.minX && p.x < b.maxX && p.y > b.minY && p.y < b.maxY;
}

TEST_F(Mecha, WalksRoundABuildingTowardTheHero) {
    const uint32_t b = buildingAt(buildingType("bldg", {300, 100, 200}), 0, 0);
    MechaSpec s;
    s.buildings = {b};
    s.phases[0].chargeDistance = 600;
    const uint32_t r = mechaAt(0, -1500, s);
    effectTypes();
    loadOrFail();
    heroAt(0, 1500, 0);
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    spawn(b);
    BuildingBounds box{};
    ASSERT_EQ(buildingComputeBounds(placement(b), &box, 0), 1);
    int32_t widest = 0;
    bool walked = false;
    for (int i = 0; i < 400 && !(obj->state() >= MECHA_CHARGE_WAIT && obj->state() <= 14); ++i) {
        frames(1);
        EXPECT_FALSE(inside(obj->pos, box)) << "frame " << i << " at " << obj->pos.x << ", " << obj->pos.y;
        widest = std::max<int32_t>(widest, std::abs(obj->pos.x));
        walked = walked || obj->state() == MECHA_WALK;
    }
    EXPECT_TRUE(walked);
    // Round the building's side (half width 300, corners 120 further out), then near the hero: it charges.
    EXPECT_GE(widest, 300 + kPathCornerMargin - 10);
    EXPECT_GT(obj->pos.y, 0);
    EXPECT_GE(obj->state(), MECHA_TURN);
}

TEST_F(Mecha, LeapsOntoTheRoofNearestTheHeroAndFallsWhenItCollapses) {
    const uint32_t near = buildingAt(buildingType(), 0, 2500);
    const uint32_t far = buildingAt(buildingType(), 0, -2500);
    MechaSpec s;
    s.buildings = {far, near};
    s.fallDamage = 2;
    level().params(near, ParamBlock().u32(kBuildingMaxHits - 2));
    const uint32_t r = mechaAt(0, 0, s);
    effectTypes();
    loadOrFail();
    heroAt(0, 3000, 0);
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    spawn(near);
    spawn(far);
    // Deciding with the hero 3000 away: it roars for the leap delay, then leaps.
    obj->state() = MECHA_DECIDE;
    setAnimation(obj, 6, 0);
    int i = 0;
    for (; i < 200 && obj->state() != MECHA_LEAP; ++i)
        play();
    ASSERT_EQ(obj->state(), MECHA_LEAP);
    EXPECT_EQ(m().roofTarget, placement(near));
    for (i = 0; i < 200 && obj->state() == MECHA_LEAP; ++i)
        play();
    EXPECT_EQ(m().standingOn, placement(near));
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->pos.y, 2500);
    EXPECT_GT(obj->pos.z, 200);
    // It came down onto the roof's box, a body contact with the building: one hit.
    EXPECT_EQ(buildingHits(placement(near)), kBuildingMaxHits - 1);
    // The building under it goes down (its last hit): the robot falls and takes the fall's hits at
    // frame 21 of its fall.
    Object* roof = ptr32<Object>(placement(near)->liveObject());
    play(kBuildingHitLock);
    attack(roof);
    ASSERT_EQ(buildingHits(placement(near)), kBuildingMaxHits);
    for (i = 0; i < 60 && obj->state() != MECHA_FALL; ++i)
        play();
    ASSERT_EQ(obj->state(), MECHA_FALL);
    for (i = 0; i < 40 && m().hits == 0; ++i)
        play();
    EXPECT_EQ(m().hits, 2);
    EXPECT_EQ(obj->pos.z, 0);
    EXPECT_EQ(m().destroyed, 1);
}

// The leap's flight lasts launch speed / |g| frames plus the whole square root of 4800 / (16 |g|), 7 at
// g = -5: a roof 2500 away and 300 up (launch speed the square root of 2 x 5 x (300 + 150), 67) takes
// 13 + 7 = 20 frames, so the robot flies at 125 a frame and comes down on the roof by its own flight
// (touching the roof's box ends it): the landing frame closes no more than its own step and the one
// the landing comes early by.
TEST_F(Mecha, ALeapFliesAtTheGroundDistanceOverItsFlightFramesOntoTheRoof) {
    const uint32_t roof = buildingAt(buildingType(), 0, 2500);
    MechaSpec s;
    s.buildings = {roof};
    Object* obj = begin(mechaAt(0, 0, s), 0, 3000);
    ASSERT_NE(obj, nullptr);
    spawn(roof);
    BuildingBounds box{};
    ASSERT_EQ(buildingComputeBounds(placement(roof), &box, 0), 1);
    ASSERT_EQ(box.maxZ, 300);
    obj->state() = MECHA_DECIDE;
    setAnimation(obj, 6, 0);
    until(obj, MECHA_LEAP);
    ASSERT_EQ(obj->state(), MECHA_LEAP);
    EXPECT_EQ(m().launchSpeed, 67);
    EXPECT_EQ(m().forwardSpeed, 125);
    int32_t lastStep = -1;
    for (int i = 0; i < 200 && m().standingOn == nullptr; ++i) {
        const SVector before = obj->pos;
        play();
        const int64_t dx = obj->pos.x - before.x, dy = obj->pos.y - before.y;
        lastStep = int32_t(std::sqrt(double(dx * dx + dy * dy)));
    }
    ASSERT_EQ(m().standingOn, placement(roof));
    EXPECT_EQ(obj->pos.y, 2500);
    EXPECT_LE(lastStep, 2 * m().forwardSpeed + 1);
}

// After a volley the roof is the building nearest the robot itself; deciding, the one nearest the hero.
TEST_F(Mecha, AfterAVolleyItLeapsToTheRoofNearestItselfNotTheHero) {
    const uint32_t byRobot = buildingAt(buildingType(), 0, -2500);
    const uint32_t byHero = buildingAt(buildingType(), 0, 2500);
    MechaSpec s;
    s.buildings = {byHero, byRobot};
    Object* obj = begin(mechaAt(0, -1000, s), 0, 3000);
    ASSERT_NE(obj, nullptr);
    spawn(byRobot);
    spawn(byHero);
    // The last shot of the volley lowers its arm: at the end of animation 14 the robot leaps.
    obj->state() = MECHA_SHOOT;
    m().boltsFired = s.phases[0].bolts;
    setAnimation(obj, 14, 0);
    until(obj, MECHA_LEAP, 40);
    ASSERT_EQ(obj->state(), MECHA_LEAP);
    EXPECT_EQ(m().roofTarget, placement(byRobot));
}

// The hero is defeated: at the end of the robot's animation the hero's animation-ended bit (0x10 of his
// second flag word) is set, his boss-fight flag cleared, and the robot stops.
TEST_F(Mecha, AtTheHerosDefeatItMarksHisAnimationEndedAndStops) {
    Object* obj = begin(mechaAt(0, 0, MechaSpec{}), 0, 1000);
    ASSERT_NE(obj, nullptr);
    obj->state() = MECHA_WALK;
    hero->flags2 &= ~OBJ2_ANIM_ENDED;
    playerFlagsWord(hero) |= kHeroDefeated;
    frames(1);
    ASSERT_EQ(obj->state(), MECHA_HERO_DEFEATED);
    EXPECT_FALSE(hero->flags2 & OBJ2_ANIM_ENDED);
    until(obj, MECHA_DONE, 100);
    EXPECT_EQ(obj->state(), MECHA_DONE);
    EXPECT_TRUE(hero->flags2 & OBJ2_ANIM_ENDED);
    EXPECT_FALSE(playerFlagsWord(hero) & kHeroBossFight);
}

// Each life meter is a row of icons, one per point left, laid right to left from its x, then its closing
// icon (the icon type's second picture) one icon width further on.
TEST_F(Mecha, EachLifeMeterEndsInItsClosingIcon) {
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    type("mechlif", "");
    type("vuzlif", "");
    Object* obj = begin(r, 0, 1000);
    ASSERT_NE(obj, nullptr);
    gs->hitPoints = 3;
    mechaTakeHit(obj, m(), 2, gs);
    obj->state() = MECHA_STAND;
    m().mode = kMechaModeNormal;
    captured().clear();
    frames(1);
    std::vector<std::array<int32_t, 4>> icons;
    for (const ServiceCall& c : captured().of(Svc::HudIcon))
        icons.push_back(c.n);
    // The robot: 9 max hits, 2 taken: 7 icons from x = (9 / 2) x 16 + 128 = 192; the hero: 3 from 2 x 16 +
    // 128.
    const std::vector<std::array<int32_t, 4>> want = {
        {-1, 0, 192, 24}, {-1, 0, 176, 24}, {-1, 0, 160, 24}, {-1, 0, 144, 24},
        {-1, 0, 128, 24}, {-1, 0, 112, 24}, {-1, 0, 96, 24},  {-1, 1, 80, 24},
        {-1, 0, 160, 44}, {-1, 0, 144, 44}, {-1, 0, 128, 44}, {-1, 1, 112, 44},
    };
    EXPECT_EQ(icons, want);
}

// The jet is held at the robot from the matrix of the robot's model segment: the segment's place plus
// the offset (0, 8, 116) turned by its matrix, plus how far the robot moved this frame; turned as the
// segment, tipped by 2560 about its x axis.
TEST_F(Mecha, TheJetIsHeldAtTheSegmentByItsMatrix) {
    Object* obj = begin(mechaAt(0, 0, MechaSpec{}), 0, 3000);
    ASSERT_NE(obj, nullptr);
    // The segment turned a quarter about z (x -> y), at (1000, 2000, 50).
    std::vector<MatrixRecord> segments = quarterTurnedSegments(obj, {1000, 2000, 50});
    obj->segmentXforms = segments.data();
    // Charging: the jet burns; the charge has not yet moved the robot this frame.
    obj->state() = MECHA_CHARGE_START;
    setAnimation(obj, 1, 0);
    frames(1);
    Object* jet = objectRefGet(m().jet);
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(obj->pos.x, obj->refPos.x);
    EXPECT_EQ(obj->pos.y, obj->refPos.y);
    // (0, 8, 116) turned a quarter about z is (-8, 0, 116).
    EXPECT_EQ(jet->pos.x, 1000 - 8);
    EXPECT_EQ(jet->pos.y, 2000);
    EXPECT_EQ(jet->pos.z, 50 + 116);
    // Its rotation: the segment's, then 2560 about the segment's x axis.
    int16_t want[3][3], tip[3][3], got[3][3];
    matrixIdentity(tip);
    rotMatrixX(2560, tip);
    matrixMultiply(want, segments[0].m, tip);
    const int16_t angles[3] = {jet->rot.x, jet->rot.y, jet->rot.z};
    rotMatrix(angles, got);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(got[a][b], want[a][b], 16) << a << "," << b;
    obj->segmentXforms = nullptr;
}

// The bolt's beam. The robot stands at the origin facing +y and fires one bolt; the real hero stands
// on the floor ahead. Each frame also runs the parts of the game frame that keep the hero standing
// and give him his segment matrices (which the beam's probe meets): he is in the object list, as a
// level load puts him there.
class MechaBeam : public Mecha {
  protected:
    Object* robot = nullptr;

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            matrixArenaBegin(gs);
            Mecha::frames();
            contactPasses();
            instanceShadowGroundUpdate(gs);
            callPlayerInteract(gs);
            gs->drawParity ^= 1;
            gs->stateFlags &= ~STATE_ONE_FRAME;
        }
    }

    // A two-sided wall across the robot's line of fire at y, 600 high, over the floor.
    void wallAt(int16_t y) {
        level().world({
            {{{-6000, -6000, 0}, {6000, -6000, 0}, {6000, 6000, 0}, {-6000, 6000, 0}}},
            {{{500, y, 0}, {-500, y, 0}, {-500, y, 600}, {500, y, 600}}},
            {{{-500, y, 0}, {500, y, 0}, {500, y, 600}, {-500, y, 600}}},
        });
    }
    void start(uint32_t robotPlacement, int16_t heroX, int16_t heroY) {
        effectTypes();
        loadOrFail();
        // No pit: the hero set down just over the floor dips below it as he lands.
        wr32(at(lvh::kPitDepth), uint32_t(kNoPitDepth));
        startHero();
        heroAt(heroX, heroY, 40);
        collisionMargin = kHeroMargin; // a level loaded by an earlier test may have left its own
        objectListPush(list, hero);
        robot = spawn(robotPlacement);
        robot->state() = MECHA_DONE;
        frames(30);
        ASSERT_EQ(hero->pos.z, 0);
        gs->hitPoints = 4;
        robot->rot.z = 2048;
        m().heading = 2048;
        // The shot: the bolt is fired at the end of animation 12.
        robot->state() = MECHA_SHOOT;
        setAnimation(robot, 12, 0);
    }
    // Plays the shot until its bolt is withdrawn; the bolt's last aim point is kept.
    void shoot() {
        bool fired = false;
        for (int i = 0; i < 60 && !(fired && objectRefGet(m().bolt) == nullptr); ++i) {
            frames(1);
            if (Object* b = objectRefGet(m().bolt)) {
                const BoltData& d = scriptData<BoltData>(b);
                boltEnd = SVector{int16_t(d.fixed[0]), int16_t(d.fixed[1]), int16_t(d.fixed[2])};
                if (!fired) firstEnd = boltEnd;
                fired = true;
            }
        }
        ASSERT_TRUE(fired);
    }
    SVector boltEnd{}, firstEnd{}; // where the beam ended on the bolt's last and first frames
    static constexpr int32_t kHeroMargin = 320, kNoPitDepth = -20000;
};

TEST_F(MechaBeam, HurtsTheHeroItReachesInTheOpen) {
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    start(r, 0, 1500);
    shoot();
    EXPECT_LT(gs->hitPoints, 4);
    // The bolt was drawn to the hero when it was fired: where the beam met his spheres, which lie
    // within 130 of his feet on the ground (his tail's, radius 40, stands 90 behind him).
    EXPECT_NEAR(firstEnd.x, 0, 130);
    EXPECT_NEAR(firstEnd.y, 1500, 130);
}

TEST_F(MechaBeam, AWallTheTerrainLineQuerySeesStopsItShortOfTheHero) {
    wallAt(800);
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    start(r, 0, 1500);
    shoot();
    EXPECT_EQ(gs->hitPoints, 4);
    EXPECT_EQ(boltEnd.y, 800);
}

// The beam leaves from the head's point (16 above the head segment, 766 above the street here) along
// the head's aim, down at the hero: a wall across its way at y 800 stops it where that line meets the
// wall, 800 tan(pitch) below the head's point, the pitch the arctangent of the aim point's height
// under the head's point over the 1500 to the hero.
TEST_F(MechaBeam, LeavesFromTheHeadPoint) {
    wallAt(800);
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    start(r, 0, 1500);
    shoot();
    const int32_t eye = cityRobotHeadHinge(kMechaHeight) + 16;
    const int32_t pitch = ratan2(mechaparam::kDefaultAimHeight - eye, 1500);
    const double tangent = std::tan(pitch * 2 * M_PI / 4096);
    EXPECT_EQ(boltEnd.y, 800);
    EXPECT_NEAR(boltEnd.z, eye + 800 * tangent, 4);
}

TEST_F(MechaBeam, MissesAHeroOffItsLine) {
    // The hero stands square to the robot's side: the head turns at most 819 toward him and the beam
    // passes him by.
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    start(r, 1500, 0);
    shoot();
    EXPECT_EQ(gs->hitPoints, 4);
}

TEST_F(MechaBeam, TheNearestBuildingCrossedTakesTheHitInsteadOfTheHero) {
    // Both buildings taller than the beam at their places (it comes down from the head at 766).
    const uint32_t tall = buildingType("bldg", {100, 50, 450});
    const uint32_t near = buildingAt(tall, 0, 700);
    const uint32_t far = buildingAt(tall, 0, 1100);
    MechaSpec s;
    s.buildings = {far, near};
    const uint32_t r = mechaAt(0, 0, s);
    start(r, 0, 1500);
    spawn(near);
    spawn(far);
    shoot();
    EXPECT_EQ(gs->hitPoints, 4);
    EXPECT_GE(buildingHits(placement(near)), 1);
    EXPECT_EQ(buildingHits(placement(far)), 0);
    // Stopped where it enters the near building's model box, which reaches 52 before its centre (its
    // damage quad stands 2 in front of its face, half depth 50).
    EXPECT_NEAR(boltEnd.y, 700 - 52, 2);
}

TEST_F(MechaBeam, ABuildingBeyondTheHeroIsNotReached) {
    const uint32_t beyond = buildingAt(buildingType(), 0, 2000);
    MechaSpec s;
    s.buildings = {beyond};
    const uint32_t r = mechaAt(0, 0, s);
    start(r, 0, 1500);
    spawn(beyond);
    shoot();
    EXPECT_LT(gs->hitPoints, 4);
    EXPECT_EQ(buildingHits(placement(beyond)), 0);
}

TEST_F(Mecha, ADestroyedBuildingRunsTheSignalOfItsCount) {
    const uint32_t b1 = buildingAt(buildingType(), 1500, 0);
    const uint32_t b2 = buildingAt(buildingType(), -1500, 0);
    const uint32_t first = countingSignal(40), second = countingSignal(41);
    MechaSpec s;
    s.buildings = {b1, b2};
    s.pairs = {{2, second}, {1, first}};
    const uint32_t r = mechaAt(0, 0, s);
    effectTypes();
    loadOrFail();
    spawn(r);
    Object* one = spawn(b1);
    for (int k = 0; k < kBuildingMaxHits; ++k) {
        attack(one);
        frames(18);
    }
    frames(20);
    EXPECT_EQ(m().destroyed, 1);
    EXPECT_EQ(signalStreams(), (std::vector<Addr32>{streamOf(first)}));
}

TEST_F(Mecha, DiesHandsOverTheGoldRemoteAndEndsTheLevelAtMap5) {
    MechaSpec s;
    s.maxHits = 3;
    const uint32_t r = mechaAt(0, 0, s);
    effectTypes();
    loadOrFail();
    heroAt(0, 1000, 0);
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    obj->state() = MECHA_WALK;
    mechaTakeHit(obj, m(), 3, gs);
    int i = 0;
    for (; i < 200 && obj->state() != MECHA_DYING; ++i)
        frames(1);
    ASSERT_EQ(obj->state(), MECHA_DYING);
    for (i = 0; i < 200 && !(playerFlagsWord(hero) & PF_PRIZE_PENDING); ++i)
        frames(1);
    EXPECT_EQ(m().deathCounter, 115);
    EXPECT_TRUE(obj->flags & OBJ_HIDDEN);
    EXPECT_TRUE(captured().of(Svc::Level).empty());
    // The prize's show ends: the level changes.
    playerFlagsWord(hero) |= kHeroRewardEnded;
    frames(1);
    const std::vector<ServiceCall> levels = captured().of(Svc::Level);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].text, "map/map5");
    EXPECT_EQ(obj->state(), MECHA_DONE);
}

TEST_F(Mecha, ALevelLoadClearsTheRecord) {
    const uint32_t r = mechaAt(0, 0, MechaSpec{});
    effectTypes();
    loadOrFail();
    gs->hitPoints = 5;
    Object* obj = spawn(r);
    mechaTakeHit(obj, m(), 2, gs);
    ASSERT_EQ(m().hits, 2);
    loadOrFail();
    EXPECT_FALSE(m().active);
    EXPECT_EQ(m().hits, 0);
}

// ---- The jet ------------------------------------------------------------------------------------------

// The jet burns in the charge (animation 1) and through frames 13 to 53 of the leap (animation 0);
// outside them its state word is set to 2 and it plays out, backwards, and is killed when it wraps:
// whether it was still burning (state 0) or its own process already held its last frame (state 1).
struct JetOutCase {
    std::string name;
    int burnFrames;      // frames in the charge before the robot moves on (the jet's animation has 12)
    int32_t jetState;    // the jet's own state then
    int16_t anim, frame; // where the robot's animation stands next
    bool out;            // the jet plays out
};
class MechaJetOut : public Mecha, public ::testing::WithParamInterface<JetOutCase> {};

TEST_P(MechaJetOut, OutsideTheChargeAndTheLeapsMiddleItPlaysOut) {
    const JetOutCase& c = GetParam();
    Object* obj = begin(mechaAt(0, 0, MechaSpec{}), 0, 3000);
    ASSERT_NE(obj, nullptr);
    obj->state() = MECHA_STAND; // a state with no step of its own
    setAnimation(obj, 1, 0);
    frames(c.burnFrames);
    Object* jet = objectRefGet(m().jet);
    ASSERT_NE(jet, nullptr);
    ASSERT_EQ(jet->state(), c.jetState);
    setAnimation(obj, c.anim, c.frame - 1); // the robot's own animation step brings it to c.frame
    frames(1);
    ASSERT_EQ(obj->frame, c.frame);
    ASSERT_EQ(objectRefGet(m().jet), jet);
    if (!c.out) {
        EXPECT_NE(jet->state(), 2);
        return;
    }
    EXPECT_EQ(jet->state(), 2);
    // Played backwards from where it stood, it is gone within its animation's frames (the robot standing
    // meanwhile, so that no new jet is lit).
    setAnimation(obj, 6, 0);
    frames(kJetFrames + 1);
    EXPECT_EQ(objectRefGet(m().jet), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, MechaJetOut,
                         ::testing::Values(JetOutCase{"BurningThenStanding", 3, 0, 6, 1, true},
                                           JetOutCase{"HeldThenStanding", 20, 1, 6, 1, true},
                                           JetOutCase{"HeldThenTheLeapsFrame54", 20, 1, 0, 54, true},
                                           JetOutCase{"HeldThenTheLeapsFrame53", 20, 1, 0, 53, false},
                                           JetOutCase{"HeldThenTheLeapsFrame12", 20, 1, 0, 12, true}),
                         CaseName());

// ---- The leap's end ------------------------------------------------------------------------------------

// Touching anything ends the flight (frame 47): on a roof target the robot lands on the waypoint, faces
// the jump heading and notes the building as the one it stands on. What it touches is what the
// collision passes report: the terrain or another object, not a world polygon with flag 0x80 and not
// the hero; and before the launch (frame 19) there is no flight to end.
struct TouchCase {
    std::string name;
    int16_t atFrame;
    int16_t kind;       // the other party's contact kind
    uint16_t polyFlags; // of a terrain polygon
    bool byHero;
    bool ends;
};
class MechaTouch : public Mecha, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(MechaTouch, TouchingAnythingEndsTheFlightOnTheRoofTarget) {
    const TouchCase& c = GetParam();
    const uint32_t roof = buildingAt(buildingType(), 0, 2500);
    Object* obj = leapTo(roof, c.atFrame);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->state(), MECHA_LEAP);
    ASSERT_EQ(obj->frame, c.atFrame);
    const SVector wp{m().waypoint[0], m().waypoint[1], m().waypoint[2]};
    ASSERT_EQ(wp.y, 2500);
    Touch t;
    t.otherKind = c.kind;
    t.polygonFlags = c.polyFlags;
    t.other = c.byHero                    ? hero
              : c.kind == CONTACT_TERRAIN ? nullptr
                                          : ptr32<Object>(placement(roof)->liveObject());
    touch(obj, t);
    frames(1);
    if (!c.ends) {
        EXPECT_NE(obj->frame, 47);
        EXPECT_EQ(m().standingOn, nullptr);
        for (int i = 0; i < 30 && obj->frame <= 20; ++i)
            frames(1);
        EXPECT_TRUE(m().flags & MF_AIRBORNE) << "launched and flying";
        EXPECT_GT(obj->pos.z, 0);
        return;
    }
    EXPECT_EQ(obj->state(), MECHA_LEAP);
    EXPECT_EQ(obj->frame, 47);
    EXPECT_EQ(obj->pos.x, wp.x);
    EXPECT_EQ(obj->pos.y, wp.y);
    EXPECT_EQ(obj->pos.z, wp.z);
    EXPECT_EQ(obj->rot.z, m().jumpHeading);
    EXPECT_EQ(m().standingOn, placement(roof));
    // Standing, it falls no more.
    frames(5);
    EXPECT_EQ(obj->pos.z, wp.z);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MechaTouch,
    ::testing::Values(TouchCase{"TheTerrain", 25, CONTACT_TERRAIN, 0, false, true},
                      TouchCase{"AnObject", 25, CONTACT_BOX, 0, false, true},
                      TouchCase{"AWorldPolygonWithFlag80", 25, CONTACT_TERRAIN, 0x80, false, false},
                      TouchCase{"TheHero", 25, CONTACT_SPHERE, 0, true, false},
                      TouchCase{"BeforeTheLaunch", 10, CONTACT_TERRAIN, 0, false, false}),
    CaseName());

// A jump down from a roof toward the hero ends where the robot touches the street, whatever the hero's
// height: in the air above it, or below the street (where the jump's waypoint lies under the floor).
// It then walks on the street. A touch of the terrain in mid-air with no ground under the robot (a
// wall beside the jump) ends the flight (frame 47) but not the fall: the robot still comes down onto
// the street, never hanging at the height where it touched.
struct JumpDownCase {
    std::string name;
    int16_t heroZ;
    int16_t wallAtFrame; // 0: nothing touched on the way down
};
class MechaJumpDown : public Mecha, public ::testing::WithParamInterface<JumpDownCase> {};

TEST_P(MechaJumpDown, EndsOnTheStreetItTouches) {
    const JumpDownCase& c = GetParam();
    const uint32_t b = buildingAt(buildingType(), 0, 0);
    MechaSpec s;
    s.buildings = {b};
    const uint32_t r = mechaAt(0, 0, s);
    Object* obj = begin(r, 0, 1500);
    ASSERT_NE(obj, nullptr);
    spawn(b);
    hero->pos.z = c.heroZ;
    // On the roof (its box 300 high) at the end of a volley: it jumps down toward the hero.
    obj->pos.z = 300;
    obj->rot.z = 2048;
    m().heading = 2048;
    m().standingOn = placement(b);
    obj->state() = MECHA_SHOOT;
    m().boltsFired = s.phases[0].bolts;
    setAnimation(obj, 14, 0);
    for (int i = 0; i < 40 && obj->state() != MECHA_LEAP; ++i)
        play();
    ASSERT_EQ(obj->state(), MECHA_LEAP);
    ASSERT_TRUE(m().flags & MF_JUMP_DOWN);
    ASSERT_EQ(m().waypoint[2], c.heroZ);
    if (c.wallAtFrame != 0) {
        for (int i = 0; i < 40 && obj->frame < c.wallAtFrame; ++i)
            play();
        ASSERT_TRUE(m().flags & MF_AIRBORNE);
        ASSERT_GT(obj->pos.z, 128) << "more than 128 above the street";
        Touch wall;
        wall.otherKind = CONTACT_TERRAIN;
        touch(obj, wall);
        play();
        EXPECT_EQ(obj->frame, 47);
        EXPECT_TRUE(m().flags & MF_AIRBORNE) << "the flight is over, the fall is not";
    }
    for (int i = 0; i < 200 && obj->state() == MECHA_LEAP; ++i)
        play();
    ASSERT_NE(obj->state(), MECHA_LEAP);
    EXPECT_EQ(obj->pos.z, 0);
    EXPECT_EQ(m().standingOn, nullptr);
    play(20);
    EXPECT_EQ(obj->pos.z, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, MechaJumpDown,
                         ::testing::Values(JumpDownCase{"HeroInTheAir", 300, 0},
                                           JumpDownCase{"HeroBelowTheStreet", -200, 0},
                                           JumpDownCase{"AWallTouchedInMidAir", 0, 22}),
                         CaseName());

// ---- The head, the beam and the bubble -------------------------------------------------------------------

// The head aims from the place of the robot's head segment, 16 above it: at a hero on the street in
// front of the robot (aim point 85 above his feet) it looks down, by the arctangent of the height
// difference over the ground distance.
TEST_F(Mecha, TheHeadLooksDownAtAHeroInFrontFromTheHeadSegment) {
    Object* obj = begin(mechaAt(0, 0, MechaSpec{}), 0, 1000);
    ASSERT_NE(obj, nullptr);
    obj->rot.z = 2048; // facing the hero (+y)
    m().heading = 2048;
    obj->state() = MECHA_SHOOT; // the head tracks the hero through the aim (animation 10, 10 frames)
    setAnimation(obj, 10, 0);
    play(9);
    ASSERT_EQ(obj->anim, 10);
    const int32_t eye = cityRobotHeadHinge(kMechaHeight) + 16;
    const int32_t want = ratan2(mechaparam::kDefaultAimHeight - eye, 1000);
    ASSERT_LT(want, 0);
    EXPECT_EQ(m().headPitch & 4095, want & 4095);
    EXPECT_EQ(m().headYaw, 0);
}

// The bubble of the wind-up and the shot stands at the place and angles of the robot's head segment
// when the robot has segment records; without them, 256 above the robot.
struct BubbleCase {
    std::string name;
    bool records;
};
class MechaBubble : public Mecha, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(MechaBubble, StandsAtTheHeadSegmentOrAboveTheRobot) {
    type("blububl", "", {}, 10);
    Object* obj = begin(mechaAt(100, -200, MechaSpec{}), 0, 3000);
    ASSERT_NE(obj, nullptr);
    // Segment 3 turned a quarter about z, at (400, 500, 650).
    std::vector<MatrixRecord> segments = quarterTurnedSegments(obj, {400, 500, 650});
    obj->segmentXforms = GetParam().records ? segments.data() : nullptr;
    obj->state() = MECHA_STAND;
    setAnimation(obj, 11, 0);
    frames(1);
    Object* bubble = objectRefGet(m().bubble);
    ASSERT_NE(bubble, nullptr);
    if (GetParam().records) {
        EXPECT_EQ(xyz(bubble->pos), (std::array<int, 3>{400, 500, 650}));
        EXPECT_EQ(xyz(bubble->rot), (std::array<int, 3>{0, 0, 1024}));
    } else {
        EXPECT_EQ(xyz(bubble->pos), (std::array<int, 3>{100, -200, 256}));
    }
    obj->segmentXforms = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Table, MechaBubble,
                         ::testing::Values(BubbleCase{"WithSegmentRecords", true},
                                           BubbleCase{"WithoutThem", false}),
                         CaseName());

// ---- The boss camera ---------------------------------------------------------------------------------

// Where a world point falls on the 512 x 384 screen through the camera's view matrix, as the renderer
// projects it (distance 320 from the centre (256, 192)); the third value is its depth.
std::array<int64_t, 3> onScreen(const CameraState& c, const SVector& p) {
    const MatrixRecord& v = *c.viewMatrix;
    int64_t q[3];
    for (int r = 0; r < 3; ++r)
        q[r] =
            ((int64_t(v.m[r][0]) * p.x + int64_t(v.m[r][1]) * p.y + int64_t(v.m[r][2]) * p.z) >> 12) + v.t[r];
    return {256 + q[0] * 320 / q[2], 192 + q[1] * 320 / q[2], q[2]};
}

// The robot at (0, -1000) and the hero at (0, 1000), both on the street. The look point lies 15/16 of
// the way from the robot to the hero, (0, 875), at the mean of the hero's height and the robot's 600
// above its feet, 300. The distance is half their 2000, 1000, times 320 / 192: 1666. The heading is the
// bearing from the robot to the hero (1024) + 1024, 2048, and the tilt -372: the camera stands 1666 from
// the look point at those angles, 1666 cos 372 = 1402 beyond it along the line and 1666 sin 372 = 900
// above it. Position, look-at point, desired position and rotation are set, the mode is 8, and the view
// has the look point at its centre and the robot and the hero in the picture.
TEST_F(Mecha, TheBossCameraLooksPastTheHeroAtTheRobot) {
    Object* obj = begin(mechaAt(0, -1000, MechaSpec{}), 0, 1000);
    ASSERT_NE(obj, nullptr);
    cameraInit(&gCamera);
    gs->camera = &gCamera;
    obj->state() = MECHA_STAND;
    frames(1);
    const CameraState& c = gCamera;
    EXPECT_EQ(c.mode, CAMERA_MODE_HELD);
    EXPECT_EQ(xyz(c.lookAt), (std::array<int, 3>{0, 875, 300}));
    EXPECT_EQ(c.position.x, 0);
    EXPECT_NEAR(c.position.y, 875 + 1402, 2);
    EXPECT_NEAR(c.position.z, 300 + 900, 2);
    EXPECT_EQ(xyz(c.secondPosition), xyz(c.position));
    for (const int16_t* r : {c.viewAngles, c.rotation, c.desiredRotation})
        EXPECT_EQ((std::array<int, 3>{r[0], r[1], r[2]}), (std::array<int, 3>{-372, 0, 2048}));
    cameraMatrixSetup(&gCamera);
    const auto centre = onScreen(c, c.lookAt);
    EXPECT_NEAR(centre[0], 256, 2);
    EXPECT_NEAR(centre[1], 192, 2);
    for (const SVector& p : {obj->pos, SVector{0, -1000, 300}, hero->pos}) {
        const auto at = onScreen(c, p);
        EXPECT_GT(at[2], 0);
        EXPECT_TRUE(at[0] >= 0 && at[0] < 512 && at[1] >= 0 && at[1] < 384)
            << p.y << " " << p.z << " at " << at[0] << ", " << at[1];
    }
}

} // namespace
