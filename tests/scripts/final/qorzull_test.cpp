// The final boss's first stage: the ring routines, a scripted fight of three hits that hands over to the
// second stage, its contact rules, the bounded drift after a knock-back, and its removal.
#include "game/scripts/final/qorzull.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/objects/anim.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/final/final_fixture.h"
#include "support/casenames.h"

namespace {

using namespace finalfix;

class Qorzull : public FinalTest {
  protected:
    QorzullRecord& r() { return qorzullRecord(); }
    Object* boss = nullptr;
    void startFight(int16_t x = kArenaX - 3000, int16_t y = kArenaY) {
        const uint32_t v = villainAt(x, y, 600, {});
        effectTypes();
        loadOrFail();
        heroAt(kArenaX + 2000, kArenaY, 0);
        boss = spawn(v);
        ASSERT_NE(boss, nullptr);
    }
    // The hero stands across the centre from the boss, so that the next swoop crosses the inner circle.
    void heroAcrossTheCentre() {
        const int32_t dx = boss->pos.x - kArenaX, dy = boss->pos.y - kArenaY;
        const int32_t l = std::max<int32_t>(1, int32_t(std::sqrt(double(dx) * dx + double(dy) * dy)));
        heroAt(int16_t(kArenaX - dx * 2000 / l), int16_t(kArenaY - dy * 2000 / l), 0);
    }
};

TEST_F(Qorzull, InitTakesTheCameraAndKeepsItsStartHeight) {
    startFight();
    EXPECT_EQ(r().baseZ, 600);
    EXPECT_EQ(finalBossObject(), boss);
    EXPECT_NE(r().bombType, 0u);
    EXPECT_EQ(gCamera.projection, kQorProjection);
    EXPECT_TRUE(gCamera.lock & CAMERA_LOCK_NO_LOOK);
    EXPECT_TRUE(boss->flags & OBJ_KEEP_ALIVE);
    EXPECT_TRUE(boss->flags & OBJ_CLEANUP_INIT);
}

// Hover, swoop across the centre (a hit), hit reaction, retreat, barrage: three times, then the float to
// the centre and the collapse, which leaves the second stage 1450 units below the boss.
TEST_F(Qorzull, AScriptedFightTakesThreeHitsThenHandsOverToTheSecondStage) {
    startFight();
    std::vector<uint16_t> hitsAtBarrage;
    uint16_t last = r().state;
    int swoops = 0;
    for (int f = 0; f < 4000 && liveNamed("fqor____") == nullptr; ++f) {
        if (r().state == QOR_HOVER && r().nextState == QOR_SWOOP) heroAcrossTheCentre();
        frames(1);
        if (r().state != last) {
            if (r().state == QOR_SWOOP) ++swoops;
            if (r().state == QOR_BARRAGE) hitsAtBarrage.push_back(uint16_t(r().hits));
            last = r().state;
        }
    }
    frames(1); // the second stage's first frame
    EXPECT_EQ(swoops, 3);
    EXPECT_EQ(hitsAtBarrage, (std::vector<uint16_t>{1, 2})); // the third hit goes straight to the float
    EXPECT_EQ(r().hits, 3u);
    Object* second = liveNamed("fqor____");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pos.x, kArenaX);
    EXPECT_EQ(second->pos.y, kArenaY);
    EXPECT_EQ(second->pos.z, 0 - 300 - 1450); // the centre's height, its own 300 lower, then 1450
    EXPECT_EQ(liveNamed("qorzull_"), nullptr);
    EXPECT_EQ(finalBossObject(), second);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
}

TEST_F(Qorzull, ASwoopThatReachesTheRimEarlyTurnsBackWithoutAHit) {
    startFight(kArenaX - 1500, kArenaY);
    heroAt(kArenaX - 4000, kArenaY, 0); // the swoop heads away from the centre
    r().state = QOR_SWOOP;
    r().entry = 1;
    for (int f = 0; f < 40 && r().state == QOR_SWOOP; ++f)
        frames(1);
    EXPECT_EQ(r().state, QOR_TURN_BACK);
    EXPECT_LT(boss->frame, 40);
    EXPECT_EQ(r().hits, 0u);
}

TEST_F(Qorzull, OutsideTheDrivenStatesTheInnerCircleOnlyPushesTheBossOut) {
    startFight();
    r().state = QOR_HOVER;
    r().entry = 1;
    r().nextState = QOR_SWOOP;
    r().ticks = 5;
    boss->pos = SVector{int16_t(kArenaX + 100), kArenaY, 600};
    frames(1);
    EXPECT_EQ(r().state, QOR_HOVER);
    EXPECT_EQ(r().hits, 0u);
    EXPECT_EQ(boss->pos.x, kArenaX + kQorInner);
}

struct ContactCase {
    std::string name;
    uint16_t state;
    uint8_t cls, ownClass;
    uint16_t after;
    std::vector<int32_t> sounds;
    bool hurts;
};
class QorzullContact : public Qorzull, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(QorzullContact, OnlyTheRecoveryAndTheTurnBackCanBeKnockedAway) {
    const ContactCase& c = GetParam();
    startFight();
    realHeroAt(int16_t(boss->pos.x + 300), boss->pos.y, 0);
    r().state = c.state;
    r().entry = 0;
    hitOwn(boss, kContactHit, c.cls, 0, c.ownClass);
    EXPECT_EQ(r().state, c.after);
    std::vector<int32_t> ids;
    for (const Sound& s : captured().sounds())
        ids.push_back(s.id);
    EXPECT_EQ(ids, c.sounds);
    EXPECT_EQ(gs->hitPoints < 4, c.hurts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QorzullContact,
    ::testing::Values(
        // Knocked away from the hero (who stands on +x): toward -x, the bearing's half of state 14.
        ContactCase{"RecoveryStruck", QOR_RECOVER, kAttack, 0, QOR_KNOCKED_A, {2319}, false},
        ContactCase{"TurnBackStruck", QOR_TURN_BACK, kAttack, 0, QOR_KNOCKED_A, {2319}, false},
        ContactCase{"SwoopStruckOnlySounds", QOR_SWOOP, kAttack, 0, QOR_SWOOP, {2322}, false},
        ContactCase{"HoverStruckOnlySounds", QOR_HOVER, kAttack, 0, QOR_HOVER, {2322}, false},
        ContactCase{"DriftStruckNothing", QOR_DRIFT, kAttack, 0, QOR_DRIFT, {}, false},
        ContactCase{"WeakTouchNothing", QOR_RECOVER, 5, 0, QOR_RECOVER, {}, false},
        ContactCase{"SwoopBodyHurtsTheHero", QOR_SWOOP, 0, 9, QOR_SWOOP, {}, true},
        ContactCase{"CollapseIgnoresEverything", QOR_COLLAPSE, kAttack, 9, QOR_COLLAPSE, {}, false}),
    CaseName());

TEST_F(Qorzull, AKnockBackTowardTheCentreIsAHit) {
    startFight(kArenaX + 2000, kArenaY);
    r().state = QOR_RECOVER;
    heroAt(kArenaX + 2400, kArenaY, 0); // the hero outside the boss: knocked toward the centre
    attack(boss);
    EXPECT_EQ(r().state, QOR_KNOCKED_A);
    for (int f = 0; f < 200 && r().state != QOR_HIT; ++f)
        frames(1);
    EXPECT_EQ(r().state, QOR_HIT);
    frames(1);
    EXPECT_EQ(r().hits, 1u);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_HELD);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_HELD);
}

// The knock-back turns into the drift at frame 15; a boss that comes into the inner circle on that very
// frame is hit as on any other frame of the two states.
TEST_F(Qorzull, ReachingTheCentreAsTheKnockBackTurnsIntoTheDriftIsAHit) {
    startFight(kArenaX, kArenaY - 2000);
    r().state = QOR_KNOCKED_A;
    r().entry = 1;
    scriptData<QorzullWords>(boss).velocity[0] = 0;
    scriptData<QorzullWords>(boss).velocity[1] = 0;
    frames(14);
    ASSERT_EQ(r().state, QOR_KNOCKED_A);
    ASSERT_EQ(boss->frame, 14);
    // The boss stands inside the inner circle when its next frame ends the knock-back.
    boss->pos.x = kArenaX;
    boss->pos.y = int16_t(kArenaY - 100);
    r().fixedPos[0] = boss->pos.x * 4096;
    r().fixedPos[1] = boss->pos.y * 4096;
    frames(1);
    EXPECT_EQ(r().state, QOR_HIT);
    frames(1);
    EXPECT_EQ(r().hits, 1u);
}

// Knocked away from the hero: d = boss - hero scaled by 16384 over (30 max + 12 mid + 9 min) / 8 of its
// components, then by 16 (units x 4096 a frame).
struct KnockCase {
    const char* name;
    int16_t dx, dy;
    int32_t vx, vy;
};
class QorzullKnock : public Qorzull, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(QorzullKnock, TheKnockBackSpeedComesFromTheOctagonalLength) {
    const KnockCase& c = GetParam();
    startFight();
    realHeroAt(int16_t(boss->pos.x - c.dx), int16_t(boss->pos.y - c.dy), 0);
    r().state = QOR_RECOVER;
    r().entry = 0;
    attack(boss);
    const QorzullWords& w = scriptData<QorzullWords>(boss);
    EXPECT_EQ(w.velocity[0], c.vx);
    EXPECT_EQ(w.velocity[1], c.vy);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QorzullKnock,
    ::testing::Values(
        // n = 30 x 300 / 8 = 1125: 300 x 16384 / 1125 = 4369, x 16.
        KnockCase{"AlongX", 300, 0, 4369 * 16, 0},
        // n = (30 x 400 + 12 x 300) / 8 = 1950: 2520 and 3360, x 16; truncated toward zero.
        KnockCase{"Diagonal", -300, 400, -2520 * 16, 3360 * 16}),
    CaseName());

// The pull toward the centre has no damping: a knock-back across the line to the centre would orbit in
// the drift for ever. The drift is given up after a few loops and the boss turns back at the rim.
TEST_F(Qorzull, ADriftThatNeverReachesTheCentreIsGivenUp) {
    startFight(kArenaX, kArenaY - 2000);
    r().state = QOR_KNOCKED_A;
    r().entry = 1;
    scriptData<QorzullWords>(boss).velocity[0] = 60 * 4096; // sideways: round the centre
    scriptData<QorzullWords>(boss).velocity[1] = 0;
    std::vector<uint16_t> states;
    for (int f = 0; f < 400; ++f) {
        frames(1);
        if (states.empty() || states.back() != r().state) states.push_back(r().state);
        if (r().state == QOR_TURN_BACK) break;
    }
    EXPECT_EQ(r().hits, 0u);
    EXPECT_EQ(states, (std::vector<uint16_t>{QOR_KNOCKED_A, QOR_DRIFT, QOR_TURN_BACK}));
    EXPECT_EQ(r().driftLoops, kQorDriftLoops);
}

TEST_F(Qorzull, RemovalStopsBothLoopingSounds) {
    startFight();
    r().deathSound = 5;
    r().hurtSound = 7;
    boss->flags |= OBJ_IN_CLEANUP;
    qorzullInit(boss, gs);
    EXPECT_EQ(captured().stoppedSounds(), (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(r().deathSound, 0u);
    EXPECT_EQ(r().hurtSound, 0u);
}

} // namespace
