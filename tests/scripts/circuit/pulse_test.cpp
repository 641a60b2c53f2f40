// The pulse, the resistor and the small resistors: their settings, what destroys them, the pulse's
// respawn, the resistor's bounce and burst, and the resistor's length estimate.
#include <gtest/gtest.h>

#include "game/core/maths.h"
#include "support/casenames.h"
#include "scripts/circuit/circuit_fixture.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

// Animations 0 travel, 1 hit, 2 destroyed, 3 chase: four frames each.
const std::vector<int16_t> kPulseAnims{4, 4, 4, 4};

class Pulse : public CircuitTest {
  protected:
    uint32_t pulse = 0, node = 0;
    void build(int32_t respawn, uint32_t mask = 0, std::vector<int32_t> values = {}) {
        // Type data: wait 5, chases 2, notice 300, base speed 10, limit 40, speed 10, gain 4.
        pulse = level().place(type("pulse", "pulse___", kPulseAnims, 30, words16({5, 2, 300, 10, 40, 10, 4})), 0, 0, 0);
        node = level().place(type("pnode", "", {}, 0), 1000, 0, 0);
        level().group({pulse, pulse, node});
        ParamBlock b;
        b.i32(respawn).u32(mask);
        for (int32_t v : values)
            b.i32(v);
        level().params(pulse, b);
    }
    PulseData& d(Object* o) { return scriptData<PulseData>(o); }
};

TEST_F(Pulse, ABlockOverridesItsFieldsInItsOwnOrder) {
    // Bits 0x1 wait, 0x8 base speed and 0x2 chase count, in that order.
    build(0, 0x1 | 0x8 | 0x2, {30, 25, 7});
    loadOrFail();
    Object* o = spawn(pulse);
    EXPECT_EQ(d(o).wait, 30);
    EXPECT_EQ(d(o).baseSpeed, 25);
    EXPECT_EQ(d(o).chases, 7);
    EXPECT_EQ(d(o).notice, 300);
}

TEST_F(Pulse, HeadsForTheNearestFreeNodeOnItsFirstFrame) {
    build(0);
    loadOrFail();
    heroAt(-8000, 0, 0);
    Object* o = spawn(pulse);
    frames(1);
    EXPECT_EQ(o->state(), PULSE_TRAVEL);
    EXPECT_EQ(d(o).target[0], 1000);
}

struct KillCase {
    const char* name;
    int16_t kind;
    uint8_t part;
    bool destroyed;
};
class PulseContact : public Pulse, public ::testing::WithParamInterface<KillCase> {};

TEST_P(PulseContact, OnlyTheHerosPartNineDestroysIt) {
    const KillCase& c = GetParam();
    build(0);
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(pulse);
    frames(1);
    heroPart(o, c.kind, c.part);
    EXPECT_EQ(o->state() == PULSE_DESTROYED, c.destroyed);
}

INSTANTIATE_TEST_SUITE_P(Table, PulseContact,
                         ::testing::Values(KillCase{"PartNine", kContactHit, 9, true},
                                           KillCase{"Attack", kContactHit, 8, false},
                                           KillCase{"Body", kContactHit, 0, false},
                                           KillCase{"PartNineStandingOn", kContactStoodOn, 9, false}),
                         CaseName());

TEST_F(Pulse, WithRespawnZeroItComesBackAtItsPlacementAfterItsWait) {
    build(0);
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(pulse);
    frames(5);
    heroPart(o, kContactHit, 9);
    frames(4); // the destroyed animation
    ASSERT_EQ(o->state(), PULSE_WAIT);
    EXPECT_TRUE(o->flags & OBJ_HIDDEN);
    frames(5);
    frames(1);
    EXPECT_NE(o->state(), PULSE_WAIT);
    EXPECT_FALSE(o->flags & OBJ_HIDDEN);
    EXPECT_EQ(placement(pulse)->liveObject(), addr32(o));
}

TEST_F(Pulse, WithAnyOtherRespawnValueItIsGoneForGood) {
    build(3);
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(pulse);
    frames(1);
    heroPart(o, kContactHit, 9);
    frames(10);
    EXPECT_EQ(placement(pulse)->liveObject(), 0u);
}

TEST_F(Pulse, ChasesANearbyHeroThenGoesBackToItsTrack) {
    build(0);
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(pulse);
    frames(1);
    o->state() = PULSE_FOLLOW;
    heroAt(100, 0, 0);
    frames(1);
    ASSERT_EQ(o->state(), PULSE_CHASE);
    // Two chase rounds of four frames, then it travels again at its base speed.
    frames(8);
    EXPECT_EQ(o->state(), PULSE_TRAVEL);
    EXPECT_EQ(d(o).speed, 10);
}

struct EstimateCase {
    const char* name;
    int32_t x, y, z, estimate;
};
class ResistEstimate : public ::testing::TestWithParam<EstimateCase> {};

// (30 x smallest + 12 x middle + 9 x largest) / 8 of the absolute components.
TEST_P(ResistEstimate, WeighsTheSmallestMost) {
    const EstimateCase& c = GetParam();
    EXPECT_EQ(resistLengthEstimate(c.x, c.y, c.z), c.estimate);
}

INSTANTIATE_TEST_SUITE_P(Table, ResistEstimate,
                         ::testing::Values(EstimateCase{"OneAxis", 800, 0, 0, 900},
                                           EstimateCase{"Negative", 0, -800, 0, 900},
                                           EstimateCase{"TwoAxes", 400, 800, 0, 1500},
                                           EstimateCase{"Diagonal", 8, 8, 8, 51},
                                           EstimateCase{"Zero", 0, 0, 0, 0}),
                         CaseName());

class Resistor : public CircuitTest {
  protected:
    uint32_t resistor = 0;
    void build() {
        // 13 settings: attack 100, notice 1000, -, extra 5, start speed 8, -, -, baby notice 700, baby
        // speed 6, baby turn 128, acceleration 2, -, cone 1024.
        resistor = level().place(type("resist", "resist__", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 30,
                                      words16({100, 1000, 0, 5, 8, 0, 0, 700, 6, 128, 2, 0, 1024})),
                                 0, 0, 0);
        type("babyres", "babyres_", {4}, 20, words16({200, 0, 10, 3, 64, 0}));
        type("explode", "explode_", {}, 10);
    }
};

TEST_F(Resistor, ItsBlockSetsFieldsByMaskBit) {
    build();
    level().params(resistor, ParamBlock().i16(0x1 | 0x10).i16(55).i16(12));
    loadOrFail();
    Object* o = spawn(resistor);
    const ResistData& r = scriptData<ResistData>(o);
    EXPECT_EQ(r.s[0], 55);
    EXPECT_EQ(r.s[4], 12);
    EXPECT_EQ(r.speed, 12);
    EXPECT_EQ(r.s[1], 1000);
}

TEST_F(Resistor, BurstsIntoAnExplosionAndTwoSmallResistors120Apart) {
    build();
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(resistor);
    o->pos = SVector{500, 0, 0};
    heroPart(o, kContactHit, 9);
    frames(1);
    EXPECT_EQ(placement(resistor)->liveObject(), 0u);
    std::vector<Object*> babies = allNamed("babyres_");
    ASSERT_EQ(babies.size(), 2u);
    std::vector<int> xs{babies[0]->pos.x, babies[1]->pos.x};
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int>{440, 560}));
    // They take the parent's fields 7, 8 and 9 as notice range, speed and turn.
    const BabyresData& b = scriptData<BabyresData>(babies[0]);
    EXPECT_EQ(b.s[0], 700);
    EXPECT_EQ(b.s[3], 6);
    EXPECT_EQ(b.s[4], 128);
    EXPECT_EQ(babies[0]->state(), BABY_WAIT);
}

TEST_F(Resistor, AWallBouncesItAtTheMirrorAngleFromItsStartSpeed) {
    build();
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(resistor);
    ResistData& r = scriptData<ResistData>(o);
    r.speed = 30;
    // Moving straight along +x into a wall whose normal is -x: the motion meets the normal head on.
    r.last[0] = -40;
    Touch t;
    t.otherKind = CONTACT_TERRAIN;
    t.normal = SVector{-4096, 0, 0};
    touch(o, t);
    EXPECT_EQ(o->state(), RESIST_BOUNCE);
    EXPECT_EQ(r.speed, 8);
    // Both vectors over the estimate: 40 x 16384 / 45 and -4096 x 16384 / 4608 (14563 each way); their
    // product, shifted down (floored) to a 1.12 cosine, is -3237.
    EXPECT_EQ(r.bounce, rasin(-3237));
    o->rot.z = 0;
    frames(4);
    EXPECT_EQ(o->rot.z, ((1024 - rasin(-3237)) * 2) & 4095);
    EXPECT_EQ(o->state(), RESIST_CHASE);
}

TEST_F(Resistor, TheHerosReboundStunsIt) {
    build();
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(resistor);
    o->state() = RESIST_CHASE;
    hero->script[8] = 0x80;
    heroPart(o, kContactHit, 0);
    EXPECT_EQ(o->state(), RESIST_STUNNED);
    EXPECT_EQ(o->anim, 10);
}

TEST_F(Resistor, OnlyTheHerosPartNineDestroysTheSmallOnes) {
    build();
    loadWithHero(-8000, 0, 0);
    Object* o = spawn(resistor);
    heroPart(o, kContactHit, 9);
    frames(1);
    std::vector<Object*> babies = allNamed("babyres_");
    ASSERT_EQ(babies.size(), 2u);
    heroPart(babies[0], kContactHit, 8);
    EXPECT_EQ(babies[0]->state(), BABY_CHASE);
    heroPart(babies[0], kContactHit, 9);
    EXPECT_EQ(babies[0]->state(), BABY_DESTROYED);
    frames(1);
    EXPECT_EQ(allNamed("babyres_").size(), 1u);
}

} // namespace
