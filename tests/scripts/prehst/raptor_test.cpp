// Raptor: standing until the hero comes near, the chase, the leap's start and its end at frame 22, the
// leap range worked out from the leap animation, a blocked raptor that never leaps, and its contacts.
#include "game/scripts/prehst/raptor.h"

#include <gtest/gtest.h>

#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

// Frame counts of run, death, idle and leap.
const std::vector<int16_t> kAnims = {12, 8, 6, 30};
constexpr int16_t kNotice = 1000, kLeap = 400, kCone = 512;

class Raptor : public PrehstTest {
  protected:
    uint32_t def = 0, raptor = 0;
    Object* obj = nullptr;
    void build(int16_t step = 0, int16_t leap = kLeap, bool floor = true, int16_t step2 = 64) {
        if (floor) level().floor(-4000, -4000, 4000, 4000, 0);
        def = type("raptor", "raptor__", kAnims, 40, words16({step, step2, kNotice, leap, kCone}));
        raptor = level().place(def, 0, 0, 0);
    }
    void spawnIt() {
        obj = spawn(raptor);
        ASSERT_NE(obj, nullptr);
    }
    int32_t state() { return scriptData<RaptorData>(obj).engine.state; }
    int16_t typeWord3() { return rdI16(ptr32<uint8_t>(obj->typeData + 6, 2)); }
    // The hero straight ahead of a raptor with yaw 0 (forward is -y).
    void heroAhead(int16_t d) { heroAt(0, int16_t(-d), 0); }
};

TEST_F(Raptor, StandsInItsIdleAnimationUntilTheHeroComesWithinNotice) {
    build();
    loadOrFail();
    spawnIt();
    EXPECT_EQ(state(), RAPTOR_STAND);
    EXPECT_EQ(obj->anim, RAPTOR_IDLE);
    heroAhead(kNotice + 1);
    frames(5);
    EXPECT_EQ(state(), RAPTOR_STAND);
    heroAhead(kNotice);
    frames();
    EXPECT_EQ(state(), RAPTOR_CHASE);
    EXPECT_EQ(obj->anim, RAPTOR_RUN);
}

TEST_F(Raptor, RunsAtTheHeroByItsStep) {
    build(20);
    loadOrFail();
    spawnIt();
    heroAhead(900);
    frames(); // turns to chase
    const int16_t y = obj->pos.y;
    frames();
    EXPECT_EQ(obj->pos.y, y - 20);
    EXPECT_EQ(state(), RAPTOR_CHASE);
}

TEST_F(Raptor, LeapsFromFrameTenAndLandsAtFrameTwentyTwo) {
    build();
    loadOrFail();
    spawnIt();
    heroAhead(kLeap);
    frames(2); // notices, then leaps
    ASSERT_EQ(state(), RAPTOR_LEAP);
    EXPECT_EQ(obj->anim, RAPTOR_LEAP_ANIM);
    EXPECT_EQ(obj->frame, kRaptorLeapStartFrame);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kRaptorLeapSound);
    captured().clear();
    frames(kRaptorLeapLastFrame - kRaptorLeapStartFrame - 1);
    EXPECT_EQ(state(), RAPTOR_LEAP);
    EXPECT_EQ(obj->frame, kRaptorLeapLastFrame - 1);
    frames();
    EXPECT_EQ(state(), RAPTOR_STAND);
    EXPECT_EQ(obj->anim, RAPTOR_IDLE);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kRaptorStepSound);
}

struct LeapCase {
    const char* name;
    int16_t hx, hy; // the hero, the raptor at the origin with yaw 0
    bool leaps;
};
class RaptorLeapEdge : public Raptor, public ::testing::WithParamInterface<LeapCase> {};

// The leap needs the hero within the leap range and within half the cone (256) of the heading.
TEST_P(RaptorLeapEdge, LeapsOnlyInRangeAndFacing) {
    build();
    loadOrFail();
    spawnIt();
    heroAt(GetParam().hx, GetParam().hy, 0);
    frames(2);
    EXPECT_EQ(state() == RAPTOR_LEAP, GetParam().leaps);
}

INSTANTIATE_TEST_SUITE_P(Table, RaptorLeapEdge,
                         ::testing::Values(LeapCase{"AtTheLeapRange", 0, -kLeap, true},
                                           LeapCase{"JustBeyondIt", 0, -kLeap - 1, false},
                                           // 45 degrees to the side: 512 off the heading.
                                           LeapCase{"OutsideTheCone", 200, -200, false},
                                           // About 11 degrees off the heading: within 256.
                                           LeapCase{"InsideTheCone", 60, -300, true}),
                         CaseName());

// With leap range 0 the first raptor writes one leap animation's distance into the shared type data.
TEST_F(Raptor, LeapRangeZeroBecomesOneLeapAnimationsDistance) {
    build(10, 0);
    loadOrFail();
    spawnIt();
    EXPECT_EQ(typeWord3(), (kAnims[RAPTOR_LEAP_ANIM] - 1) * 10);
}

// Without ground under it every move is blocked: the raptor plays its idle animation in the chase and
// never leaps, however close the hero.
TEST_F(Raptor, ABlockedRaptorInItsIdleAnimationNeverLeaps) {
    build(10, kLeap, false);
    loadOrFail();
    spawnIt();
    heroAhead(100);
    frames(2 * kAnims[RAPTOR_IDLE] + 3);
    EXPECT_EQ(state(), RAPTOR_CHASE);
    EXPECT_EQ(obj->anim, RAPTOR_IDLE);
}

TEST_F(Raptor, DiesAtTheEndOfItsDeathAnimation) {
    build();
    loadOrFail();
    startHero();
    spawnIt();
    heroAhead(3000);
    hitOwn(obj, kContactHit, 8, 0, 3);
    ASSERT_EQ(state(), RAPTOR_DYING);
    EXPECT_EQ(captured().sounds().back().id, kRaptorDeathSound);
    frames(kAnims[RAPTOR_DEATH] - 1);
    EXPECT_EQ(liveNamed("raptor__"), 1);
    frames(3);
    EXPECT_EQ(liveNamed("raptor__"), 0);
}

struct ContactCase {
    const char* name;
    uint8_t ownPart, heroPart; // the part bytes (byte 5) of both primitives
    int16_t kind;
    bool dies, hurts;
};
class RaptorContacts : public Raptor, public ::testing::WithParamInterface<ContactCase> {};

// A contact of kind 1 whose own part is below the hero's kills it; any other contact with the hero hurts.
TEST_P(RaptorContacts, KillOrHurt) {
    const ContactCase& c = GetParam();
    build();
    loadOrFail();
    startHero();
    spawnIt();
    gs->hitPoints = 4;
    Touch t;
    t.otherKind = c.kind;
    t.otherClass = c.heroPart;
    t.ownClass = c.ownPart;
    touch(obj, t);
    EXPECT_EQ(state() == RAPTOR_DYING, c.dies);
    EXPECT_EQ(gs->hitPoints, c.hurts ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Table, RaptorContacts,
                         ::testing::Values(ContactCase{"AttackKills", 3, 8, kContactHit, true, false},
                                           ContactCase{"EqualPartsHurt", 3, 3, kContactHit, false, true},
                                           ContactCase{"BodyOfOtherKindHurts", 0, 8, CONTACT_BOX, false, true}),
                         CaseName());

TEST_F(Raptor, IgnoresOtherObjectsAndContactsWhileDying) {
    build();
    const uint32_t rock = level().place(type("rock", ""), 3000, 0, 0);
    loadOrFail();
    startHero();
    spawnIt();
    gs->hitPoints = 4;
    touch(obj, Touch{.otherClass = 8, .other = spawn(rock)});
    EXPECT_EQ(state(), RAPTOR_STAND);
    hitOwn(obj, kContactHit, 8, 0, 0);
    ASSERT_EQ(state(), RAPTOR_DYING);
    touch(obj, Touch{.otherKind = CONTACT_BOX});
    EXPECT_EQ(gs->hitPoints, 4);
}

} // namespace
