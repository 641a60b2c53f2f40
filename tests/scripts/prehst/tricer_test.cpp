// Triceratops: it notices only a vulnerable hero, a stun and the second stun that kills, the guard while
// it charges or has just turned, the horn hit that throws the hero, a boulder that kills it, the drop
// below its placement, and idle weights that add up to nothing.
#include "game/scripts/prehst/tricer.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

// Frames of face, run, head down, idle, death, turn, skid, spin end and dazed.
const std::vector<int16_t> kAnims = {6, 8, 6, 10, 8, 6, 6, 4, 6};
constexpr int16_t kNotice = 1500, kThrow = 60, kHeadId = 3;

struct Words {
    int16_t turn = 64, topSpeed = 48, step = 8, notice = kNotice, cone = 1024, brake = 4;
    int16_t w12 = 1, w13 = 1, w14 = 1, spin = 1024, reach = 128, headLength = 12;
    std::vector<int16_t> all() const {
        std::vector<int16_t> v = {turn, 0, topSpeed, 0, 0, 0, step, 0, 0, notice, cone, brake, w12, w13, w14,
                                  kThrow, 0, spin, reach, kHeadId, headLength};
        for (int i = 0; i < headLength; ++i)
            v.push_back(int16_t(100 * (i + 1)));
        return v;
    }
};

class Tricer : public PrehstTest {
  protected:
    uint32_t placement = 0, boulderPlacement = 0;
    Object* obj = nullptr;
    // `nearEdge`: the floor's edge on the -y side; `leash`: the type's alternative cull distance.
    void build(const Words& w = {}, int16_t nearEdge = -4000, int16_t leash = 8000) {
        level().floor(-4000, nearEdge, 4000, 4000, 0);
        ScriptTypeSpec spec;
        spec.name = "tricer";
        spec.script = "tricer__";
        spec.animFrames = kAnims;
        spec.typeData = words16(w.all());
        spec.altCullDistance = leash;
        placement = level().place(level().type(spec), 0, 0, 0);
        boulderPlacement = level().place(type("boulder", "", {1}, 40, {}, 0x1), 3000, 3000, 0);
        loadOrFail();
        startHero();
        obj = spawn(placement);
        ASSERT_NE(obj, nullptr);
    }
    TricerData& data() { return scriptData<TricerData>(obj); }
    void attack() { hitOwn(obj, kContactHit, 8, 0, 0); }
    // Frames until the state and sub-state are reached (at most `limit`); true when they were.
    bool until(int32_t state, int32_t sub, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (obj->state() == state && obj->subState() == sub) return true;
            frames();
        }
        return obj->state() == state && obj->subState() == sub;
    }
};

TEST_F(Tricer, StartsGrazingWithItsHeadEntryAtZero) {
    build();
    EXPECT_EQ(obj->state(), TRICER_GRAZE);
    EXPECT_EQ(obj->subState(), TSUB_IDLE);
    EXPECT_EQ(obj->anim, TRICER_IDLE_ANIM);
    ASSERT_EQ(obj->points, data().head);
    EXPECT_EQ(data().head[0].id, kHeadId);
    EXPECT_EQ(data().head[1].id, kPointTableEnd);
    EXPECT_NE(obj->flags & OBJ_SCRIPT_TEX_FRAME, 0u);
}

TEST_F(Tricer, TurnsToFaceAVulnerableHeroWithinNotice) {
    build();
    heroAt(0, int16_t(-kNotice + 10), 0);
    frames();
    EXPECT_EQ(obj->state(), TRICER_FACE);
    EXPECT_EQ(obj->subState(), TSUB_TURN);
}

TEST_F(Tricer, AnInvulnerableHeroIsNeverNoticed) {
    build();
    heroAt(0, -300, 0);
    playerState(gs)->setI16(pst::kInvulnerable, 100);
    frames(20);
    EXPECT_EQ(obj->state(), TRICER_GRAZE);
}

// Facing the hero it lowers its head along the sequence and charges.
TEST_F(Tricer, FacesLowersItsHeadAndCharges) {
    build();
    heroAt(0, -1000, 0);
    ASSERT_TRUE(until(TRICER_FACE, TSUB_HEAD_DOWN));
    frames();
    EXPECT_EQ(data().head[0].x, 100);
    ASSERT_TRUE(until(TRICER_CHARGE, TSUB_CHARGING, 20));
    const int16_t y = obj->pos.y;
    frames(3);
    EXPECT_LT(obj->pos.y, y);
}

struct ChargeEndCase {
    const char* name;
    int16_t nearEdge, leash;
    int16_t stopsBy; // the charge ends with the triceratops this far along -y at the most
};
class TricerChargeEnd : public Tricer, public ::testing::WithParamInterface<ChargeEndCase> {};

// A charge at a hero 1400 away ends at a ledge, never walking off it, or at the leash (the type's
// alternative cull distance from its placement), overshooting it by no more than a step or two of the
// charge (top speed 48 plus the step 8).
TEST_P(TricerChargeEnd, StopsAtALedgeOrAtItsLeash) {
    const ChargeEndCase& k = GetParam();
    build({}, k.nearEdge, k.leash);
    bool charged = false;
    for (int i = 0; i < 300 && !(charged && obj->state() != TRICER_CHARGE); ++i) {
        heroAt(0, -1400, 0);
        playerState(gs)->setI16(pst::kInvulnerable, 0);
        frames();
        charged = charged || obj->state() == TRICER_CHARGE;
        ASSERT_EQ(obj->pos.z, 0) << "never off the floor";
        ASSERT_GE(obj->pos.y, k.nearEdge);
    }
    ASSERT_TRUE(charged);
    EXPECT_EQ(obj->state(), TRICER_STOP);
    EXPECT_GE(obj->pos.y, -k.stopsBy);
    EXPECT_LT(obj->pos.y, -k.stopsBy + 3 * 56 + 200) << "it got close to where it stops";
}

INSTANTIATE_TEST_SUITE_P(Table, TricerChargeEnd,
                         ::testing::Values(ChargeEndCase{"AtALedge", -800, 8000, 800},
                                           ChargeEndCase{"AtItsLeash", -4000, 600, 600 + 2 * 56}),
                         CaseName());

// The first stun spins it into the dazed animation; the second ends in death.
TEST_F(Tricer, TheFirstStunDazesTheSecondKills) {
    build();
    heroAt(0, -3000, 0);
    attack();
    EXPECT_EQ(obj->state(), TRICER_REACT);
    EXPECT_EQ(obj->subState(), TSUB_STUNNED);
    EXPECT_EQ(obj->anim, TRICER_SKID);
    ASSERT_EQ(captured().sounds().size(), 2u);
    EXPECT_EQ(captured().sounds()[0].id, kTricerSnortSound);
    EXPECT_EQ(captured().sounds()[1].id, kTricerStunSound);
    ASSERT_TRUE(until(TRICER_REACT, TSUB_DAZED));
    EXPECT_NE(data().moveFlags & TRICER_STUNNED_ONCE, 0u);
    ASSERT_TRUE(until(TRICER_GRAZE, TSUB_STAND));
    obj->texFrame = 0;
    captured().clear();
    attack();
    ASSERT_TRUE(until(TRICER_REACT, TSUB_DYING));
    EXPECT_EQ(obj->anim, TRICER_DEATH);
    EXPECT_EQ(captured().sounds().back().id, kTricerDeathSound);
    for (int i = 0; i < 20 && liveNamed("tricer__") > 0; ++i)
        frames();
    EXPECT_EQ(liveNamed("tricer__"), 0);
}

struct GuardCase {
    const char* name;
    int32_t state;
    int16_t texFrame;
    bool stunned;
};
class TricerGuard : public Tricer, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(TricerGuard, IsGuardedWhileChargingFacingOrJustTurned) {
    build();
    obj->state() = GetParam().state;
    obj->texFrame = GetParam().texFrame;
    attack();
    EXPECT_EQ(obj->state() == TRICER_REACT, GetParam().stunned);
}

INSTANTIATE_TEST_SUITE_P(Table, TricerGuard,
                         ::testing::Values(GuardCase{"Grazing", TRICER_GRAZE, 0, true},
                                           GuardCase{"Charging", TRICER_CHARGE, 0, false},
                                           GuardCase{"Facing", TRICER_FACE, 0, false},
                                           GuardCase{"JustTurned", TRICER_GRAZE, 1, false}),
                         CaseName());

// A horn hit while charging hurts the hero and throws him along its heading.
TEST_F(Tricer, AHornHitThrowsTheHero) {
    build();
    obj->state() = TRICER_CHARGE;
    obj->rot.z = 1024;
    gs->hitPoints = 4;
    hitOwn(obj, kContactHit, 3, 9, 5);
    EXPECT_EQ(gs->hitPoints, 3);
    EXPECT_EQ(obj->subState(), TSUB_HORN_HIT);
    PlayerState* ps = playerState(gs);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), kPlayerInvulnerableFrames);
    EXPECT_EQ(playerVelocity(hero)[2], kThrow);
    EXPECT_EQ(ps->i16(pst::kImpulse), kThrow);
    EXPECT_EQ(ps->i16(pst::kImpulseDamping), -kThrow / 10);
    EXPECT_EQ(captured().sounds().back().id, kTricerHornSound);
}

TEST_F(Tricer, ABoulderKillsItAtOnce) {
    build();
    touch(obj, Touch{.other = spawn(boulderPlacement)});
    for (int i = 0; i < 20 && liveNamed("tricer__") > 0; ++i)
        frames();
    EXPECT_EQ(liveNamed("tricer__"), 0);
}

TEST_F(Tricer, IsRemovedMoreThan2048BelowItsPlacement) {
    build();
    heroAt(0, -3000, 0);
    obj->pos.z = -2048;
    frames();
    EXPECT_EQ(liveNamed("tricer__"), 1);
    obj->pos.z = -2049;
    for (int i = 0; i < 20 && liveNamed("tricer__") > 0; ++i) {
        frames();
        if (liveNamed("tricer__") > 0) obj->pos.z = -2049;
    }
    EXPECT_EQ(liveNamed("tricer__"), 0);
}

TEST_F(Tricer, IdleWeightsOfNothingStillGraze) {
    Words w;
    w.w12 = w.w13 = w.w14 = 0;
    build(w);
    heroAt(0, -3000, 0);
    frames(60);
    EXPECT_EQ(obj->state(), TRICER_GRAZE);
}

} // namespace
