// Cave enemy and cave critter: the enemy's two hits, each a hurt then a strike, the critter it releases
// as it dies, its defaults, its death on a barrier face; the critter's bite, its contact table and its
// hop out.
#include "game/scripts/prehst/cave.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/core/maths.h"

#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

// Frames of walk, turn, hurt, strike and death; the critter's scuttle, bite and death.
const std::vector<int16_t> kCaveAnims = {48, 24, 20, 12, 20};
const std::vector<int16_t> kCritterAnims = {6, 8, 12};

class Cave : public PrehstTest {
  protected:
    uint32_t enemy = 0;
    Object* obj = nullptr;
    void build(bool block = false, uint16_t floorFlags = 0) {
        level().world({{{{-4000, -4000, 0}, {4000, -4000, 0}, {4000, 4000, 0}, {-4000, 4000, 0}}, floorFlags}});
        enemy = level().place(type("cavevuz", "cavevuz_", kCaveAnims), 0, 0, 0);
        if (block) level().params(enemy, ParamBlock().i32(500).i32(700));
        type("cavetl", "cavetl__", kCritterAnims);
        loadOrFail();
        startHero();
        obj = spawn(enemy);
        ASSERT_NE(obj, nullptr);
    }
    CavevuzData& data() { return scriptData<CavevuzData>(obj); }
    void attack() { hitOwn(obj, kContactHit, 8, 0, 0); }
    bool until(int32_t sub, int limit = 200) {
        for (int i = 0; i < limit && obj->subState() != sub; ++i)
            frames();
        return obj->subState() == sub;
    }
};

TEST_F(Cave, DefaultsWithoutABlockAndTheBlocksDistances) {
    build();
    EXPECT_EQ(obj->state(), CAVE_CHASE);
    EXPECT_EQ(data().hitPoints, 2);
    EXPECT_EQ(data().leash2, kCaveLeashDefault * kCaveLeashDefault);
    EXPECT_EQ(data().chaseRange2, kCaveChaseDefault * kCaveChaseDefault);
}

TEST_F(Cave, ReadsItsBlock) {
    build(true);
    EXPECT_EQ(data().leash2, 500 * 500);
    EXPECT_EQ(data().chaseRange2, 700 * 700);
}

struct LeashCase {
    const char* name;
    int16_t y;      // across its heading (+x); home is at the origin, behind it
    int16_t side;   // the turn that brings it round toward home
    int32_t step;   // the yaw's change a frame
};
class CaveLeash : public Cave, public ::testing::WithParamInterface<LeashCase> {};

// A roaming enemy found beyond its leash when its walk wraps turns back: the turn side that swings its
// heading round toward home, 100 of yaw a frame through the turn's first frames.
TEST_P(CaveLeash, TurnsBackTowardHomeBeyondItsLeash) {
    const LeashCase& k = GetParam();
    build(true); // leash 500, chase distance 700
    obj->state() = CAVE_ROAM;
    obj->pos = SVector{1000, k.y, 0};
    obj->rot.z = 1024; // heading +x, away from home
    obj->frame = int16_t(kCaveAnims[0] - 1); // the walk wraps on the next frame
    heroAt(3900, k.y, 0);                     // straight ahead, far beyond the chase distance
    const auto offHome = [&] {
        const int32_t toHome = ratan2(-obj->pos.y, -obj->pos.x);
        return std::abs(int16_t(((obj->rot.z - 1024 - toHome) & 4095) << 4) >> 4);
    };
    frames();
    ASSERT_EQ(obj->subState(), CAVE_TURN);
    EXPECT_EQ(data().turnSide, k.side);
    EXPECT_EQ(obj->state(), CAVE_ROAM);
    const int32_t before = offHome();
    for (int i = 0; i < 10; ++i) {
        const int16_t yaw = obj->rot.z;
        frames();
        EXPECT_EQ(int16_t((obj->rot.z - yaw) & 4095), int16_t(k.step & 4095)) << "frame " << i;
    }
    EXPECT_LT(offHome(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, CaveLeash,
                         ::testing::Values(LeashCase{"HomeBehindToTheLeft", -600, 1, 100},
                                           LeashCase{"HomeBehindToTheRight", 600, 2, -100}),
                         CaseName());

// Each hit plays the hurt animation, then a strike; the second hit kills, and the dying enemy releases a
// cave critter at frame 13 of its death.
TEST_F(Cave, DiesOnItsSecondHitAndReleasesACritter) {
    build();
    heroAt(0, -2500, 0);
    attack();
    EXPECT_EQ(obj->subState(), CAVE_HURT);
    EXPECT_EQ(obj->anim, 2);
    attack(); // no second hit while hurt
    EXPECT_EQ(data().hitPoints, 1);
    ASSERT_TRUE(until(CAVE_STRIKE));
    EXPECT_EQ(captured().sounds().back().id, kCaveStrikeSound);
    ASSERT_TRUE(until(CAVE_WALK));
    attack();
    EXPECT_EQ(data().hitPoints, 0);
    EXPECT_EQ(obj->subState(), CAVE_DYING);
    EXPECT_EQ(obj->anim, 4);
    frames(12);
    EXPECT_EQ(liveNamed("cavetl__"), 0);
    frames();
    EXPECT_EQ(liveNamed("cavetl__"), 1);
    for (int i = 0; i < 40 && liveNamed("cavevuz_") > 0; ++i)
        frames();
    EXPECT_EQ(liveNamed("cavevuz_"), 0);
    EXPECT_EQ(liveNamed("cavetl__"), 1);
}

TEST_F(Cave, TouchingItHurtsTheHero) {
    build();
    gs->hitPoints = 4;
    hitOwn(obj, kContactHit, 3, 0, 0);
    EXPECT_EQ(gs->hitPoints, 3);
    EXPECT_EQ(obj->subState(), CAVE_WALK);
}

// Standing still on a barrier face kills it.
TEST_F(Cave, DiesStandingStillOnABarrierFace) {
    build(false, 0x8);
    heroAt(0, 3500, 0);
    frames();
    EXPECT_EQ(obj->subState(), CAVE_DYING);
}

TEST_F(Cave, FallsToTheFloorBelowAndWalksOn) {
    build();
    heroAt(0, -3000, 0);
    obj->pos.z = 300;
    frames();
    EXPECT_EQ(obj->subState(), CAVE_FALLING);
    for (int i = 0; i < 60 && obj->subState() == CAVE_FALLING; ++i)
        frames();
    EXPECT_EQ(obj->subState(), CAVE_WALK);
    EXPECT_EQ(obj->pos.z, 0);
}

class Critter : public PrehstTest {
  protected:
    Object* critter = nullptr;
    void build() {
        level().floor(-4000, -4000, 4000, 4000, 0);
        const uint32_t p = level().place(type("cavetl", "cavetl__", kCritterAnims), 0, 0, 0);
        loadOrFail();
        startHero();
        critter = spawn(p);
        ASSERT_NE(critter, nullptr);
    }
};

TEST_F(Critter, HopsOutSpinningAndLandsToScuttle) {
    build();
    heroAt(0, -3000, 0);
    EXPECT_EQ(critter->state(), CRITTER_AIRBORNE);
    EXPECT_EQ(critter->velocity()[2], 20);
    const int16_t yaw = critter->rot.z;
    frames();
    EXPECT_EQ(critter->rot.z, (yaw + 600) & 4095);
    EXPECT_EQ(critter->velocity()[2], 18);
    for (int i = 0; i < 60 && critter->state() == CRITTER_AIRBORNE; ++i)
        frames();
    EXPECT_EQ(critter->state(), CRITTER_SCUTTLE);
    EXPECT_EQ(critter->pos.z, 0);
}

TEST_F(Critter, BitesAHeroWithin150) {
    build();
    critter->state() = CRITTER_SCUTTLE;
    heroAt(0, -140, 0);
    frames();
    EXPECT_EQ(critter->state(), CRITTER_BITE);
    EXPECT_EQ(captured().sounds().back().id, kCritterBiteSound);
}

struct CritterCase {
    const char* name;
    int32_t state;
    uint8_t heroPart;
    bool dies, hurts;
};
class CritterContacts : public Critter, public ::testing::WithParamInterface<CritterCase> {};

// The hero's parts of 8 and above kill it; below 7 they are hurt only while it bites; 7 does neither.
TEST_P(CritterContacts, KillsOrBitesByTheHerosPart) {
    const CritterCase& c = GetParam();
    build();
    critter->state() = c.state;
    gs->hitPoints = 4;
    hit(critter, kContactHit, c.heroPart);
    EXPECT_EQ(critter->state() == CRITTER_DYING, c.dies);
    EXPECT_EQ(gs->hitPoints, c.hurts ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Table, CritterContacts,
                         ::testing::Values(CritterCase{"AttackKills", CRITTER_SCUTTLE, 8, true, false},
                                           CritterCase{"BodyWhileScuttlingIsHarmless", CRITTER_SCUTTLE, 3, false,
                                                       false},
                                           CritterCase{"BodyWhileBitingHurts", CRITTER_BITE, 3, false, true},
                                           CritterCase{"PartSevenWhileBitingDoesNeither", CRITTER_BITE, 7, false,
                                                       false}),
                         CaseName());

} // namespace
