/*
 * Follows a remote from lying in a level to the end of the prize it gives. Each test declares
 * types and placements, loads the level, and then spawns objects and runs frames. Touching a
 * remote sets the masks and leaves a prize pending on the hero; the prize sequence is then tested
 * apart, started by hand from that pending state. Calls for sounds, camera modes, voices and
 * shards are read back from captured().
 */
#include <gtest/gtest.h>

#include "game/camera/cameramode.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "game/shell/collect.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Seen in the hero's flags once the prize sequence has finished and the pending flag is gone.
constexpr uint32_t kPrizeEnded = 0x400000;

class Remote : public ScriptTest {
  protected:
    // Returned by reference, so tests can set the flags as well as read them.
    uint32_t& heroFlags() { return playerFlagsWord(hero); }
    Addr32 prize() const { return hero->script[kPlayerPrizeWord]; }
};

// A placed remote touched by the hero: the prize is pending and the remote's bits are set.
struct TakeCase {
    const char* name;
    uint32_t kind;
    uint8_t level;
    uint32_t silver, gold; // masks after the touch
    uint32_t tier1;        // tierCounters[1] after the touch
    int16_t ending;        // tallyEndingWord after the touch
};

class RemoteTake : public Remote, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(RemoteTake, TheHeroTakesARemoteAndItsPrizeIsPending) {
    const TakeCase& c = GetParam();
    const uint32_t d = type("remote__", "remsilv_", {}, 25, {c.kind});
    const uint32_t p = level().place(d, 0, 0, 0);
    loadOrFail();
    gs->currentLevel = c.level;
    // Cleared so that a value found after the touch was written by the touch.
    gs->tallyEndingWord = 0;
    Object* obj = spawn(p);
    // The object's memory can still be read after it is removed, so a changed serial is what tells
    // that it is gone.
    const uint32_t serial = obj->serial;
    hit(obj, kContactStoodOn, 0);
    EXPECT_TRUE(heroFlags() & PF_PRIZE_PENDING);
    // What the hero remembers is the remote's type, not the placed object, which disappears in the
    // next frame.
    EXPECT_EQ(prize(), addr(d));
    EXPECT_EQ(gs->silverMask, c.silver);
    EXPECT_EQ(gs->goldMask, c.gold);
    EXPECT_EQ(gs->tierCounters[1], c.tier1);
    EXPECT_EQ(gs->tallyEndingWord, c.ending);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kCollectSound);
    EXPECT_EQ(captured().sounds()[0].pitch, -150);
    // Kind 2 is the ending remote. The flags on its type and placement are set for it alone, so
    // the other kinds must leave both clear.
    const bool ending = c.kind == 2;
    EXPECT_EQ((def(d)->flags2() & DEF2_KEEP_SPAWNED) != 0, ending) << "a respawn keeps the ending remote taken";
    EXPECT_EQ((placement(p)->flags() & PLACE_REMOVE_AT_ONCE) != 0, ending);
    frames(1);
    EXPECT_NE(obj->serial, serial) << "the remote is gone";
}

// Silver sets a bit in level 5 but none in bonus level 16. Gold adds one to the tier counter in
// both levels and sets a mask bit in level 16 alone. The ending remote writes its level, 24, and
// touches neither mask.
INSTANTIATE_TEST_SUITE_P(Kinds, RemoteTake,
                         ::testing::Values(TakeCase{"SilverMainLevel", 0, 5, 1u << 10, 0, 0, 0},
                                           TakeCase{"SilverBonusLevelNoBit", 0, 16, 0, 0, 0, 0},
                                           TakeCase{"GoldBonusLevel", 1, 16, 0, 1u << 2, 1, 0},
                                           TakeCase{"GoldMainLevelCountsOnly", 1, 3, 0, 0, 1, 0},
                                           TakeCase{"EndingRemote", 2, 24, 0, 0, 0, 24}),
                         CaseName());

TEST_F(Remote, ARemoteIsNotTakenWhileAPrizeIsPendingOrByAnotherObject) {
    const uint32_t p = level().place(type("remsilv_", "remsilv_", {}, 25, {0}), 0, 0, 0);
    const uint32_t q = level().place(type("enemy___", ""), 0, 500, 0);
    loadOrFail();
    Object* obj = spawn(p);
    // The last argument is the toucher. Here it is the enemy, so the hero must get nothing.
    hit(obj, kContactStoodOn, 0, spawn(q));
    EXPECT_FALSE(heroFlags() & PF_PRIZE_PENDING);
    // Set by hand, so that the hero's own touch below is refused for this reason and no other.
    heroFlags() |= PF_PRIZE_PENDING;
    hit(obj, kContactStoodOn, 0);
    EXPECT_EQ(prize(), 0u);
    EXPECT_EQ(gs->silverMask, 0u);
}

// A remote already taken in an earlier visit shows its taken model.
struct ModelCase {
    const char* name;
    uint32_t kind;
    uint32_t heroFlags;
    int16_t model;
};

class RemoteModel : public Remote, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(RemoteModel, ShowsTheTakenModelWhenTheHeroHasIt) {
    const ModelCase& c = GetParam();
    const uint32_t p = level().place(type("remote__", "remsilv_", {}, 25, {c.kind}), 0, 0, 0);
    loadOrFail();
    // Set before the spawn, because the model is picked when the object appears.
    heroFlags() = c.heroFlags;
    EXPECT_EQ(spawn(p)->model, c.model);
}

// The silver flag has to be the one for this remote: with PF_SILVER_2 instead of PF_SILVER_1 it
// still looks new. The ending remote keeps model 0 even with both kinds of flag set.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RemoteModel,
    ::testing::Values(ModelCase{"SilverTaken", 0, PF_SILVER_1, 1}, ModelCase{"SilverNew", 0, PF_SILVER_2, 0},
                      ModelCase{"GoldWithPower", 1, PF_POWER_UNLOCKED, 1}, ModelCase{"GoldNew", 1, 0, 0},
                      ModelCase{"EndingNeverTaken", 2, PF_SILVER_1 | PF_POWER_UNLOCKED, 0}),
    CaseName());

// An idle silver remote sparkles: one shard pair of "remsfx__" a frame, moving; a remote already taken
// (its taken model shown) does not.
TEST_F(Remote, AnIdleRemoteSparklesUnlessTaken) {
    const uint32_t p = level().place(type("remsilv_", "remsilv_", {}, 25, {0}), 0, 0, 0);
    type("remsfx__", "", {}, 10);
    loadOrFail();
    Object* obj = spawn(p);
    const int32_t before = listCount(&gFxSystem->particleActive);
    frames(3);
    // Three frames at one pair each make 6 shards.
    EXPECT_EQ(listCount(&gFxSystem->particleActive) - before, 6);
    obj->model = 1;
    const int32_t taken = listCount(&gFxSystem->particleActive);
    frames(3);
    // At most as many as before, since the earlier shards may run out while no new ones come.
    EXPECT_LE(listCount(&gFxSystem->particleActive), taken);
}

TEST_F(Remote, AGoldRemoteInABossLevelMarksTheLevel) {
    const uint32_t p = level().place(type("remgold_", "remsilv_", {}, 25, {1}), 0, 0, 0);
    loadOrFail();
    gs->currentLevel = 27;
    // Spawning is enough to set the mask bit; nothing touches the remote here.
    spawn(p);
    EXPECT_EQ(gs->goldMask, 1u << 27);
}

// The prize sequence as the hero's code starts it: the prize is the hero's child in phase 1 while the
// hero shows its prize animation (52). Here the hero's animation stands ended, as it does once played.
class PrizeSequence : public Remote {
  protected:
    Object* prizeObj = nullptr;
    uint32_t serial = 0;
    // Call it after loadOrFail, since the type is looked up and spawned here. The hero's animation
    // and flags are put in place before the child appears, and the child is then set to phase 1 by
    // hand. The camera mode is a parameter because the sequence treats base and fixed modes
    // differently.
    void start(uint32_t prizeDef, int32_t cameraMode) {
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.mode = cameraMode;
        gCamera.position = SVector{0, 2000, 500};
        heroAt(0, 0, 0);
        hero->anim = 52;
        // With the animation already over, the sequence ends in the first frame of the fly-in. A
        // test that needs a longer fly-in has to clear this flag again.
        hero->flags2 |= OBJ2_ANIM_ENDED;
        heroFlags() |= PF_PRIZE_PENDING;
        prizeObj = objectSpawnChild(hero, def(prizeDef));
        ASSERT_NE(prizeObj, nullptr);
        prizeObj->flags |= OBJ_KEEP_ALIVE;
        prizeObj->state() = 1;
        // Kept for prizeLive, which takes a different serial in the same object to mean that the
        // prize was removed.
        serial = prizeObj->serial;
    }
    bool prizeLive() const { return prizeObj->serial == serial; }
};

TEST_F(PrizeSequence, AnExtraLifeCirclesTheHeroFliesInAndAddsALife) {
    const uint32_t oneup = type("oneup___", "remsilv_", {}, 25);
    loadOrFail();
    gs->lives = 3;
    start(oneup, 12);
    EXPECT_EQ(prizeObj->scale.x, 0) << "a prize grows from nothing";
    // The first frame moves the prize from phase 1 to 2, sets its scale to 2048 and takes over the
    // camera.
    frames(1);
    EXPECT_EQ(captured().voices(), std::vector<int32_t>{0});
    EXPECT_EQ(gCamera.mode, 0) << "the camera follows the sequence";
    EXPECT_TRUE(gCamera.lock & 0x100);
    EXPECT_TRUE(captured().cameraModes().empty()) << "a base mode is not pushed";
    EXPECT_EQ(prizeObj->state(), 2);
    EXPECT_EQ(prizeObj->scale.x, 2048);
    // 96 frames of circling, closer and higher each frame.
    int32_t lastHeight = -1;
    for (int f = 1; f <= 96; ++f) {
        frames(1);
        ASSERT_TRUE(prizeLive());
        EXPECT_GT(prizeObj->pos.z, lastHeight) << f;
        lastHeight = prizeObj->pos.z;
        EXPECT_FALSE(prizeObj->flags & OBJ_HIDDEN);
        // The 96th frame is left out, because phase 3 begins at its end.
        if (f < 96) {
            EXPECT_EQ(prizeObj->state(), 2) << f;
        }
    }
    EXPECT_EQ(prizeObj->state(), 3);
    // Still 3 at the start of the fly-in. The life is added in the next frame, the one that also
    // ends the sequence.
    EXPECT_EQ(gs->lives, 3);
    frames(1);
    EXPECT_EQ(gs->lives, 4);
    bool lifeShown = false;
    // Looks for a call whose first value is 0 and whose second is the new number of lives, 4.
    for (const auto& h : captured().hud())
        lifeShown = lifeShown || (h[0] == 0 && h[1] == 4);
    EXPECT_TRUE(lifeShown);
    EXPECT_FALSE(prizeLive()) << "the hero's played animation ends the sequence";
    EXPECT_FALSE(heroFlags() & PF_PRIZE_PENDING);
    EXPECT_TRUE(heroFlags() & kPrizeEnded);
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_WALK));
    EXPECT_FALSE(gCamera.lock & 0x100) << "the camera is given back";
}

TEST_F(PrizeSequence, AFixedCameraModeIsPushedAndLivesStopAt99) {
    const uint32_t oneup = type("oneup___", "remsilv_", {}, 25);
    loadOrFail();
    gs->lives = 99;
    start(oneup, 7);
    frames(1);
    ASSERT_EQ(captured().cameraModes().size(), 1u);
    // Mode 7 is handed to the camera as a pushed mode, where mode 12 in the test above was not.
    EXPECT_EQ(captured().cameraModes()[0][0], 7);
    // One frame has run already and the sequence needs 97 more, so 120 leaves room to spare.
    frames(120);
    EXPECT_FALSE(prizeLive());
    EXPECT_EQ(gs->lives, 99);
}

// With a "whacka__" type the circling prize leaves a shard pair every other step (48 over the 96 frames),
// and the fly-in throws a ring of 16 pairs each frame from its fourth frame until the hero's animation
// has played.
TEST_F(PrizeSequence, TheCirclingAndTheFlyInThrowWhackaShards) {
    const uint32_t oneup = type("oneup___", "remsilv_", {}, 25);
    type("whacka__", "", {}, 10);
    loadOrFail();
    start(oneup, 0);
    // Undoes what start() set, so the fly-in goes on long enough to throw its rings.
    hero->flags2 &= ~OBJ2_ANIM_ENDED;
    frames(1);
    // Emptied between the stretches, so that each count belongs to one stretch alone.
    captured().clear();
    frames(96);
    EXPECT_EQ(captured().emitters, 48);
    captured().clear();
    frames(4);
    EXPECT_EQ(captured().emitters, 0) << "the prize grows and shrinks first";
    frames(3);
    // Three frames and one ring in each, a ring counting as a single emitter.
    EXPECT_EQ(captured().emitters, 3);
    EXPECT_TRUE(prizeLive()) << "it waits for the hero's animation";
    hero->flags2 |= OBJ2_ANIM_ENDED;
    frames(1);
    EXPECT_FALSE(prizeLive());
}

TEST_F(PrizeSequence, AGoldRemoteCompletesTheLevel) {
    const uint32_t gold = type("remgold_", "remsilv_", {}, 25, {1});
    loadOrFail();
    gs->lives = 3;
    start(gold, 0);
    // More than the 98 frames the sequence takes when the hero's animation is already over.
    frames(120);
    EXPECT_FALSE(prizeLive());
    EXPECT_EQ(gs->lives, 3) << "a remote is no extra life";
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_LEVEL_COMPLETE));
}

} // namespace
