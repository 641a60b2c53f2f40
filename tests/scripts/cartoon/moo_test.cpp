// The cow boss and its arena: the lever shocks that beat it, the remote it hands over, its triumph over
// a beaten hero, the bars' ends, and the lever, tower and zapper on their own.
#include "game/scripts/cartoon/moo.h"

#include <gtest/gtest.h>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/scripts/cartoon/moolevr.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/routines/ebolt.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint8_t kAttack = 8;

class Moo : public ScriptTest {
  protected:
    uint32_t cow = 0, lever = 0, tower = 0, grate = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("mooshu__");
    }
    // Animations: 0 run, 2 charge, 3 shocked, 4 lever pull (its frame 11 throws the lever), 6 and 8
    // strikes (8 also the start), 7 triumph, 9 the final shock (longer than its 30 frames of hold).
    void arena(bool track = true) {
        cow = level().place(type("cow", "moo_____", {20, 4, 20, 6, 24, 4, 30, 10, 30, 40}), 0, 0, 0);
        lever = level().place(type("lever", "moolevr_", {}), 0, 800, 0);
        tower = level().place(type("tower", "jacob___", {}), 0, 1200, 0);
        grate = level().place(type("grate", "grate___", {}), -500, 0, 0);
        type("moobar", "moobar__", {});
        type("mooelec", "", {1});
        type("ebolt", "ebolt___", {});
        level().group({cow, lever, tower, grate});
        // A run of 40 frames along -x.
        if (track) level().keys(cow, {{40, 0, 0, 0}, {40, -2000, 0, 0}});
        lightAt = level().light({40, 40, 40}, {0, 1200, 500}, 1000);
        level().lightGroup(7, {lightAt});
        level().params(tower, ParamBlock().i16(7).i16(0).u32(0));
        loadOrFail();
        gs->hitPoints = 5;
        gs->lives = 3;
        heroAt(5000, -200, 0);
    }
    Object* cowObj() const { return ptr32<Object>(placement(cow)->liveObject()); }
    uint32_t lightAt = 0;
    uint8_t* towerLight() const { return at<uint8_t>(lightAt + 8); }
    Object* leverObj() const { return ptr32<Object>(placement(lever)->liveObject()); }
};

TEST_F(Moo, FourLeverShocksWinAndHandOverTheGoldRemote) {
    arena();
    Object* c = spawn(cow);
    spawn(lever);
    spawn(tower);
    spawn(grate);
    MooBossData* d = mooData(c);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->hitPoints, kMooHitPoints);
    EXPECT_NE(playerFlagsWord(hero) & 0x1000000u, 0u); // the hero's death waits for the cow
    int hits = 0, burstFrame = -1, goldFrame = -1, gratesGoneAt = -1;
    std::vector<int16_t> hitPoints;
    for (int f = 0; f < 6000 && goldFrame < 0; ++f) {
        Object* l = leverObj();
        if (d->hitPoints > 0 && d->shockPhase == MOO_SHOCK_NONE && lever != 0 && l->rot.x == 0 &&
            scriptData<LeverData>(l).state == LEVER_REST) {
            hit(l, kContactHit, kAttack);
            ++hits;
            hitPoints.push_back(d->hitPoints);
        }
        frames(1);
        if (burstFrame < 0 && d->action == MOO_END) burstFrame = f;
        if (gratesGoneAt < 0 && placement(grate)->liveObject() == 0) gratesGoneAt = d->hitPoints;
        if (goldFrame < 0 && (playerFlagsWord(hero) & PF_PRIZE_PENDING)) goldFrame = f;
    }
    EXPECT_EQ(hits, 4);
    EXPECT_EQ(gratesGoneAt, 1) << "the third shock breaks the grates";
    EXPECT_EQ(hitPoints, (std::vector<int16_t>{3, 2, 1, 0}));
    ASSERT_GE(burstFrame, 0);
    EXPECT_EQ(goldFrame - burstFrame, kMooEndFrames);
    EXPECT_NE(c->flags & OBJ_HIDDEN, 0u);
    // The music moved on after the first and the third shock.
    std::vector<std::array<int32_t, 2>> music;
    for (const ServiceCall& call : captured().of(Svc::Music))
        music.push_back({call.n[0], call.n[1]});
    EXPECT_EQ(music, (std::vector<std::array<int32_t, 2>>{{0, 1}, {0, 2}}));
}

TEST_F(Moo, ALeverHitWhileShockedIsIgnored) {
    arena();
    Object* c = spawn(cow);
    Object* l = spawn(lever);
    spawn(tower);
    MooBossData* d = mooData(c);
    hit(l, kContactHit, kAttack);
    ASSERT_EQ(d->shockPhase, MOO_SHOCKED);
    EXPECT_EQ(d->hitPoints, 3);
    mooShockFromLever(c, gs);
    EXPECT_EQ(d->hitPoints, 3);
}

TEST_F(Moo, ABeatenHeroWaitsForTheCowsTriumph) {
    arena(false);
    Object* c = spawn(cow);
    MooBossData* d = mooData(c);
    frames(1);
    gs->hitPoints = 0;
    heroAt(-3000, 0, 0); // behind the cow: it has to turn
    frames(1);
    EXPECT_EQ(d->pendingAction, MOO_TRIUMPH);
    EXPECT_EQ(d->action, MOO_TURN);
    int f = 0;
    while (d->action != MOO_TRIUMPH && f++ < 100)
        frames(1);
    ASSERT_EQ(d->action, MOO_TRIUMPH);
    EXPECT_EQ(c->anim, MOO_ANIM_TRIUMPH);
    EXPECT_NE(playerMovementMode(hero), 2);
    frames(10);
    EXPECT_EQ(d->action, MOO_FINISHED);
    EXPECT_EQ(playerMovementMode(hero), 2);
    EXPECT_EQ(playerFlagsWord(hero) & 0x1000000u, 0u);
}

// Through the hero's own death: killed by the cow's strike, he lies in the dying mode (never the held
// mode) while the cow turns and plays its triumph; it lets go at the end of the triumph, and the death
// ends as every death: the death wait, a life fewer and the hero back at the level's start.
TEST_F(Moo, AHeroTheCowBeatsComesBackWithALifeFewerAfterItsTriumph) {
    level().start(5000, -200, 0);
    arena(false);
    startHero();
    // The arena has no floor: no pit either, so that the hero's death is the cow's.
    wr32(reinterpret_cast<uint8_t*>(gs->levelHeader) + lvh::kPitDepth, uint32_t(kNoPit));
    Object* c = spawn(cow);
    MooBossData* d = mooData(c);
    ASSERT_NE(playerFlagsWord(hero) & 0x1000000u, 0u);
    heroAt(-3000, 0, 0); // behind the cow: it has to turn
    frames(1);
    gs->hitPoints = 1;
    playerHurtForced(c, gs);
    ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    ASSERT_NE(hero->anim, 19) << "not a fall into a pit";
    bool held = false, triumphed = false;
    int f = 0;
    for (; f < 1000 && playerMovementMode(hero) != PLAYER_MODE_NORMAL; ++f) {
        frames(1);
        held = held || playerMovementMode(hero) == PLAYER_MODE_HELD;
        triumphed = triumphed || d->action == MOO_FINISHED;
    }
    EXPECT_TRUE(triumphed);
    EXPECT_FALSE(held);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(gs->lives, 2);
    EXPECT_EQ(hero->pos.x, 5000);
    EXPECT_EQ(hero->pos.y, -200);
}

// At the cow's removal the hero keeps the boss-fight bit (his death waits for the cow) only while he
// has lives left and the cow is not beaten (action 5, the countdown to the remote).
struct RemovalCase {
    const char* name;
    int32_t lives;
    int16_t action;
    bool keepsBossFight;
};
class MooRemoval : public Moo, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(MooRemoval, ClearsTheHerosBossFightBitUnlessTheFightGoesOn) {
    const RemovalCase& rc = GetParam();
    arena(false);
    Object* c = spawn(cow);
    ASSERT_NE(playerFlagsWord(hero) & 0x1000000u, 0u);
    gs->lives = rc.lives;
    mooData(c)->action = rc.action;
    objectKill(c);
    frames(1);
    EXPECT_EQ(playerFlagsWord(hero) & 0x1000000u, rc.keepsBossFight ? 0x1000000u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MooRemoval,
                         ::testing::Values(RemovalCase{"FightGoesOn", 3, MOO_RUN, true},
                                           RemovalCase{"CowBeaten", 3, MOO_END, false},
                                           RemovalCase{"NoLivesLeft", 0, MOO_RUN, false},
                                           RemovalCase{"BeatenWithNoLivesLeft", 0, MOO_END, false}),
                         CaseName());

TEST_F(Moo, TouchingABarMakesAnIdleCowCharge) {
    arena(false);
    Object* c = spawn(cow);
    MooBossData* d = mooData(c);
    while (d->action != MOO_RUN)
        frames(1);
    heroAt(-1000, 0, 0); // straight ahead of a cow facing -x (yaw 3072)
    c->rot.z = 3072;
    Object* bar = objectRefGet(d->bars[0]);
    ASSERT_NE(bar, nullptr);
    hit(bar, kContactHit, 0);
    EXPECT_NE(d->flags & MOO_HERO_HURT, 0);
    frames(1);
    EXPECT_EQ(d->action, MOO_CHARGE);
    EXPECT_EQ(d->charges, 0);
    EXPECT_EQ(c->anim, MOO_ANIM_CHARGE);
    // No charge left: a touch lets it run on.
    while (d->action == MOO_CHARGE)
        frames(1);
    hit(objectRefGet(d->bars[0]), kContactHit, 0);
    frames(1);
    EXPECT_NE(d->action, MOO_CHARGE);
}

TEST_F(Moo, LockedBarsHurtNobody) {
    arena(false);
    Object* c = spawn(cow);
    MooBossData* d = mooData(c);
    hit(objectRefGet(d->bars[6]), kContactHit, 0);
    EXPECT_EQ(d->flags & MOO_HERO_HURT, 0);
    EXPECT_NE(d->flags & MOO_HERO_BUMPED, 0);
}

struct ClampCase {
    const char* name;
    SVector point, nearEnd, farEnd;
};
class MooClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(MooClamp, PutsTheBarsFromTheInnerBoxOutward) {
    const ClampCase& k = GetParam();
    SVector n{}, f{};
    mooClampToArena(k.point, &n, &f);
    EXPECT_EQ(n.x, k.nearEnd.x);
    EXPECT_EQ(n.y, k.nearEnd.y);
    EXPECT_EQ(f.x, k.farEnd.x);
    EXPECT_EQ(f.y, k.farEnd.y);
    EXPECT_EQ(n.z, k.point.z + 180);
    EXPECT_EQ(f.z, k.point.z + 180);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MooClamp,
    ::testing::Values(ClampCase{"SouthSide", {100, 0, 10}, {100, -640, 0}, {100, -1920, 0}},
                      ClampCase{"NorthSide", {100, 1, 10}, {100, 640, 0}, {100, 1920, 0}},
                      ClampCase{"EastEnd", {3000, 100, 0}, {2240, 100, 0}, {3520, 100, 0}},
                      ClampCase{"WestEnd", {-3000, -100, 0}, {-2880, -100, 0}, {-4160, -100, 0}},
                      // Beyond the north-east corner by (400, 200): the larger component reaches 1280.
                      ClampCase{"NorthEastCorner", {2640, 840, 0}, {2240, 640, 0}, {3520, 1280, 0}}),
    CaseName());

class MooLever : public Moo {};

TEST_F(MooLever, AHitAtRestSwingsItUpAndItStaysUp) {
    arena();
    Object* l = spawn(lever);
    hit(l, kContactHit, kAttack);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_SWINGING);
    hit(l, kContactHit, kAttack); // not at rest: nothing
    EXPECT_EQ(scriptData<LeverData>(l).mark, kLeverHeroMark);
    frames(40);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_HELD);
    EXPECT_EQ(l->rot.x, kLeverTop);
    frames(300);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_HELD);
    moolevrRelease(l);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_FALLING);
    frames(60);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_REST);
    EXPECT_EQ(l->rot.x, 0);
}

TEST_F(MooLever, RaisedByTheCowItFlashesTheTowerAndFallsAfter150Frames) {
    arena();
    Object* l = spawn(lever);
    Object* t = spawn(tower);
    moolevrFlip(l);
    int f = 0;
    while (scriptData<LeverData>(l).state == LEVER_SWINGING && f++ < 100)
        frames(1);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_FALLING);
    EXPECT_EQ(scriptData<LeverData>(l).timer, kLeverUpFrames - 1 + 0);
    // The tower flashed: its light at 250 and its lace counting down from 16.
    EXPECT_GE(scriptData<TowerData>(t).lace, 15);
    EXPECT_EQ(towerLight()[0], 250);
    frames(kLeverUpFrames - 2);
    EXPECT_EQ(l->rot.x, kLeverTop);
    frames(60);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_REST);
}

TEST_F(MooLever, WithoutItsTowerItFlipsButShocksNothing) {
    arena();
    Object* c = spawn(cow);
    Object* l = spawn(lever); // the tower is not live
    hit(l, kContactHit, kAttack);
    EXPECT_EQ(scriptData<LeverData>(l).state, LEVER_SWINGING);
    EXPECT_EQ(mooData(c)->hitPoints, kMooHitPoints);
}

} // namespace
