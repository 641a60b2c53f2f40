// The city boss: its start, its phases and damage, the attacks that do nothing, its walk round the
// buildings, its leap onto a roof and its fall with the building, its death and the level's end, and
// the signals of the destroyed buildings.
#include "game/scripts/vuzzil/mecha.h"

#include <gtest/gtest.h>

#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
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
    level().params(near, ParamBlock().u32(kBuildingMaxHits - 1));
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
        frames(1);
    ASSERT_EQ(obj->state(), MECHA_LEAP);
    EXPECT_EQ(m().roofTarget, placement(near));
    for (i = 0; i < 200 && obj->state() == MECHA_LEAP; ++i)
        frames(1);
    EXPECT_EQ(m().standingOn, placement(near));
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->pos.y, 2500);
    EXPECT_GT(obj->pos.z, 200);
    // The building under it goes down (its last hit): the robot falls and takes the fall's hits at
    // frame 21 of its fall.
    Object* roof = ptr32<Object>(placement(near)->liveObject());
    attack(roof);
    ASSERT_EQ(buildingHits(placement(near)), kBuildingMaxHits);
    for (i = 0; i < 60 && obj->state() != MECHA_FALL; ++i)
        frames(1);
    ASSERT_EQ(obj->state(), MECHA_FALL);
    for (i = 0; i < 40 && m().hits == 0; ++i)
        frames(1);
    EXPECT_EQ(m().hits, 2);
    EXPECT_EQ(obj->pos.z, 0);
    EXPECT_EQ(m().destroyed, 1);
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

} // namespace
