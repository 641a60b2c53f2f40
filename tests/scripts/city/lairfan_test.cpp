// The lair fan: its timers, the ramp, the particles, the air stream and its bounds, its sounds and its
// removal; the leaping bull: the signal, the wind-up, the leap's arc, the knock-back and the faces that
// destroy it.
#include "game/scripts/city/lairfan.h"

#include <gtest/gtest.h>

#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Each test calls make() once, runs frames() to bring the fan to a known point in its cycle, then
// reads its state, its script words and the captured sounds. Tests that need one exact step call
// obj->process directly.
class LairFan : public ScriptTest {
  protected:
    uint32_t fan = 0;
    // A fan at the origin blowing toward +y (its placement's yaw 0: the stream runs along its local y).
    Object* make(int16_t delay, int16_t off, int16_t on, int16_t reach = 0) {
        level().theme("qorop___");
        fan = level().place(type("qorfan", "qorfan__"), 0, 0, 0);
        // The words in order are start delay, off time, on time, reach and two zeros. A reach of 0
        // sets no limit of its own: a hero at 400 is flung with 0 and missed with 300.
        level().params(fan, ParamBlock().i16(delay).i16(off).i16(on).i16(reach).i16(0).i16(0));
        loadOrFail();
        heroAt(0, -6000, 0);
        return spawn(fan);
    }
    // The fan's words after the engine's: counter, speed.
    static int32_t speed(Object* obj) { return int32_t(obj->script[15]); }
    // A sound with the right id but another range or volume is not counted, so it shows up as a
    // missing one.
    int sounds(int32_t id) const {
        int n = 0;
        for (const Sound& s : captured().sounds())
            n += s.id == id && s.range == kQorfanSoundRange && s.volume == 100;
        return n;
    }
};

TEST_F(LairFan, WithoutAStartDelayItTurnsOnInItsFirstFrame) {
    Object* obj = make(0, 30, 90);
    frames();
    EXPECT_EQ(obj->state(), QORFAN_ON);
    EXPECT_EQ(sounds(kQorfanStartSound), 1);
}

TEST_F(LairFan, AStartDelayHoldsItOffFirst) {
    Object* obj = make(10, 30, 90);
    EXPECT_EQ(obj->state(), QORFAN_DELAY);
    // Nine of the ten delay frames change nothing and the tenth ends the delay. A delayed fan then
    // enters its off phase, while one without a delay goes straight to on.
    frames(9);
    EXPECT_EQ(obj->state(), QORFAN_DELAY);
    frames();
    EXPECT_EQ(obj->state(), QORFAN_OFF);
}

TEST_F(LairFan, ItSpinsUpBy14AFrameToFullSpeedAndStartsItsLoop) {
    Object* obj = make(0, 30, 90);
    frames();
    std::vector<int32_t> ramp;
    for (int i = 0; i < 3; ++i) {
        frames();
        ramp.push_back(speed(obj));
    }
    EXPECT_EQ(ramp, (std::vector<int32_t>{14, 28, 42}));
    // 16 more frames make 19 steps, 19 x 14 = 266. The next would give 280 and is held at 272, so
    // top speed falls on frame 21, the count used by the tests that need a running stream.
    frames(16);
    EXPECT_EQ(speed(obj), 19 * kQorfanRamp);
    EXPECT_EQ(sounds(kQorfanLoopSound), 0);
    frames();
    EXPECT_EQ(speed(obj), kQorfanTopSpeed) << "capped at 272";
    EXPECT_EQ(sounds(kQorfanLoopSound), 1) << "the loop starts at full speed";
    EXPECT_EQ(obj->script[16], uint32_t(captured().sounds().size() % 32 + 1)) << "its handle is kept";
}

TEST_F(LairFan, ItWindsDownInItsLastThirdAndGoesOffAtTheEndOfItsOnTime) {
    Object* obj = make(0, 30, 90);
    frames(62); // on for 61 frames: its counter has reached 61
    EXPECT_EQ(speed(obj), kQorfanTopSpeed);
    EXPECT_EQ(sounds(kQorfanStopSound), 0);
    frames();
    EXPECT_EQ(speed(obj), kQorfanTopSpeed - kQorfanRamp);
    EXPECT_EQ(sounds(kQorfanStopSound), 1) << "the loop stops and the wind-down sounds";
    frames(27);
    EXPECT_EQ(obj->state(), QORFAN_ON);
    // 62 + 1 + 27 + 1 = 91 frames in all: one to turn on and 90 in the on phase.
    frames();
    EXPECT_EQ(obj->state(), QORFAN_OFF) << "on for 90 frames";
}

TEST_F(LairFan, AtFullSpeedTheStreamFlingsAHeroInFrontOfIt) {
    Object* obj = make(0, 30, 90);
    startHero();
    hero = gs->player;
    frames(21);
    ASSERT_EQ(speed(obj), kQorfanTopSpeed);
    heroAt(0, 400, 0); // within 40 x the on-phase frame count
    playerMovementMode(hero) = PLAYER_MODE_NORMAL; // it fell through the empty world meanwhile
    playerStateWord(hero) = PS_IDLE;
    // The fan's process is called alone. A whole frame would also run the hero and could change
    // its state before the check.
    obj->process(obj, gs);
    EXPECT_EQ(playerStateWord(hero), PS_LAUNCH);
    const PlayerState* ps = playerStateOf(hero);
    EXPECT_EQ(ps->i16(pst::kImpulse + 2), 64) << "along yaw + 1024: +y";
    EXPECT_EQ(ps->i16(pst::kImpulseDamping + 2), -4);
}

struct StreamCase {
    const char* name;
    int16_t x, y, z;
    int16_t reach;
    bool flung;
};
class LairFanStream : public LairFan, public ::testing::WithParamInterface<StreamCase> {};

// Across, 279 is inside and 280 outside. Height is judged at the raised point: feet at 152 give
// 152 + 128 = 280, too high, and feet at -408 give -280, too low.
TEST_P(LairFanStream, TheStreamHasItsBounds) {
    const StreamCase& c = GetParam();
    Object* obj = make(0, 30, 90, c.reach);
    startHero();
    hero = gs->player;
    // The direct call below is the fan's 22nd step, which makes the reach 880: a hero at 400 is
    // inside it and one at 900 is not.
    frames(21);
    // The stream's reach this frame: 40 x 22. The fan's spin about its axis turns the stream's cross
    // section: it stands square this frame.
    heroAt(c.x, c.y, c.z);
    playerMovementMode(hero) = PLAYER_MODE_NORMAL; // it fell through the empty world meanwhile
    playerStateWord(hero) = PS_IDLE;
    // The process adds the speed to this angle, so from -272 it comes to 0 by the time the stream
    // is tested.
    obj->rot.y = int16_t(-speed(obj));
    obj->process(obj, gs);
    EXPECT_EQ(playerStateWord(hero) == PS_LAUNCH, c.flung);
}

// The hero's point is taken 128 above its feet.
INSTANTIATE_TEST_SUITE_P(Table, LairFanStream,
                         ::testing::Values(StreamCase{"InFront", 0, 400, 0, 0, true},
                                           StreamCase{"Behind", 0, -400, 0, 0, false},
                                           StreamCase{"BeyondThisFramesReach", 0, 900, 0, 0, false},
                                           StreamCase{"BeyondItsReachWord", 0, 400, 0, 300, false},
                                           StreamCase{"At279Across", 279, 400, 0, 0, true},
                                           StreamCase{"At280Across", 280, 400, 0, 0, false},
                                           StreamCase{"TooHigh", 0, 400, 152, 0, false},
                                           StreamCase{"TooLow", 0, 400, -408, 0, false}),
                         CaseName());

TEST_F(LairFan, AHeroClimbingAWallInTheStreamIsMarkedNotFlung) {
    Object* obj = make(0, 30, 90);
    startHero();
    hero = gs->player;
    frames(21);
    heroAt(0, 400, 0);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    // Wall mode turns the fling into a flag. The state word is saved here because the step must
    // leave it as it was.
    const uint32_t state = playerStateWord(hero);
    obj->process(obj, gs);
    EXPECT_TRUE(playerFlagsWord(hero) & kPlayerFlagInStream);
    EXPECT_EQ(playerStateWord(hero), state);
}

TEST_F(LairFan, BelowFullSpeedThereIsNoStream) {
    Object* obj = make(0, 30, 90);
    startHero();
    hero = gs->player;
    // After five frames the speed is 4 x 14 = 56. The hero at 100 is within 40 x 6 = 240, so it is
    // the low speed, not the distance, that spares it.
    frames(5);
    heroAt(0, 100, 0);
    obj->process(obj, gs);
    EXPECT_NE(playerStateWord(hero), PS_LAUNCH);
}

TEST_F(LairFan, AtFullSpeedItBlowsAParticleEveryFrame) {
    level().theme("qorop___");
    Object* obj = make(0, 30, 90);
    frames(21);
    int before = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        ++before;
    obj->process(obj, gs);
    int after = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        ++after;
    EXPECT_EQ(after, before + 1);
}

TEST_F(LairFan, RemovingItStopsItsLoopAtOnce) {
    Object* obj = make(0, 30, 90);
    frames(21);
    ASSERT_EQ(sounds(kQorfanLoopSound), 1);
    // The handle is copied out now because obj is killed and swept before the comparison.
    const uint32_t loop = obj->script[16];
    busySound = loop;
    objectKill(obj);
    objectSweepDead(list, kSweepMaskCull);
    const std::vector<uint32_t> stopped = captured().stoppedSounds();
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.back(), loop);
}

// ---- Bull ----------------------------------------------------------------------------------------

class Bull : public ScriptTest {
  protected:
    uint32_t bull = 0, signal = 0;
    Object* make(int16_t yaw = 0) {
        level().theme("qorop___");
        bull = level().place(type("qorbull", "qorbull_", {4, 16}), 0, 0, 1000);
        level().w.putI16(bull + 12, yaw);
        signal = countingSignal(kOne);
        loadOrFail();
        heroAt(0, 5000, 0);
        return spawn(bull);
    }
    // Writes the signal's address into the placement word the bull watches. The bull waits until
    // then, and clears the word when its wind-up starts.
    void go() { wr32(placement(bull)->raw + 44, addr(signal)); }
};

TEST_F(Bull, ItWaitsForItsSignalThenWindsUpAndLeapsAtFrame12) {
    Object* obj = make();
    frames(5);
    EXPECT_EQ(obj->state(), QORBULL_WAITING);
    go();
    frames();
    EXPECT_EQ(obj->state(), QORBULL_WINDUP);
    EXPECT_EQ(rd32(placement(bull)->raw + 44), 0u);
    // The frame that saw the signal left the animation at frame 0, so 11 more reach frame 11 and
    // the one after starts the leap.
    frames(11);
    EXPECT_EQ(obj->frame, 11);
    EXPECT_EQ(obj->state(), QORBULL_WINDUP);
    frames();
    EXPECT_EQ(obj->state(), QORBULL_LEAP);
}

TEST_F(Bull, TheLeapRisesFallsAtMost80AFrameAndRunsDownItsSpeed) {
    Object* obj = make();
    obj->state() = QORBULL_LEAP;
    std::vector<int> rise;
    for (int i = 0; i < 4; ++i) {
        const int16_t z = obj->pos.z;
        frames();
        rise.push_back(obj->pos.z - z);
    }
    // The vertical speed drops by 15 a frame, so the bull peaks 45 + 30 + 15 = 90 above its start.
    // It then falls by 15, 30, 45, 60, 75 and from there 80, well before the 20 frames below are
    // over.
    EXPECT_EQ(rise, (std::vector<int>{45, 30, 15, 0}));
    frames(20);
    const int16_t z = obj->pos.z;
    frames();
    EXPECT_EQ(obj->pos.z - z, -80) << "no landing: it falls on";
    frames(60);
    const SVector at = obj->pos;
    frames();
    EXPECT_EQ(obj->pos.x, at.x);
    EXPECT_EQ(obj->pos.y, at.y) << "its forward speed has run down to 0";
}

TEST_F(Bull, ItLeapsAlongItsPlacementsYawNotItsHeading) {
    Object* obj = make(1024);
    obj->rot.z = 1024;
    obj->state() = QORBULL_LEAP;
    frames();
    // Yaw 1024: forward (cos 0, sin 0) = +x, 59 the first frame.
    EXPECT_EQ(obj->pos.x, 59);
    EXPECT_EQ(obj->pos.y, 0);
}

TEST_F(Bull, AnAttackKnocksItAwayFor32FramesThenItSinks) {
    Object* obj = make();
    heroAt(-500, 0, 1000);
    hit(obj, kContactHit, 8);
    EXPECT_EQ(obj->state(), QORBULL_KNOCKED);
    frames(32);
    EXPECT_GT(obj->pos.x, 400);
    EXPECT_EQ(obj->pos.z, 1000 - 32 * 8);
    frames();
    EXPECT_EQ(obj->state(), QORBULL_SINKING);
    frames();
    // 34 frames have lowered it by 33 x 8 = 264, to 736: one of the last two, around the change to
    // sinking, did not move it.
    EXPECT_EQ(obj->pos.z, 1000 - 33 * 8);
}

TEST_F(Bull, ASecondAttackRestartsTheKnockBackInTheNewDirection) {
    Object* obj = make();
    heroAt(-500, 0, 1000);
    hit(obj, kContactHit, 8);
    frames(10);
    // The hero now stands on the +y side, ten frames into a push toward +x. The next step is 31
    // toward -y and 0 in x, so nothing of the first push is carried over.
    heroAt(obj->pos.x, obj->pos.y + 500, 1000);
    hit(obj, kContactHit, 8);
    const SVector at = obj->pos;
    frames();
    EXPECT_EQ(obj->pos.x, at.x);
    EXPECT_EQ(obj->pos.y, at.y - 31);
}

TEST_F(Bull, AFaceFlaggedToKillBurstsItAndOtherContactsDoNothing) {
    Object* obj = make();
    // Three contacts must leave it alone: terrain whose face carries another flag, a hit of class
    // 3, and class 8 arriving as a stood-on contact instead of a hit.
    touch(obj, Touch{.otherKind = CONTACT_TERRAIN, .polygonFlags = 0x1});
    hit(obj, kContactHit, 3);
    hit(obj, kContactStoodOn, 8);
    EXPECT_EQ(obj->state(), QORBULL_WAITING);
    EXPECT_EQ(obj->process, qorbullProcess);
    touch(obj, Touch{.otherKind = CONTACT_TERRAIN, .polygonFlags = kQorbullKillFace});
    // No frame has run since the spawn, so the bull is still at 1000 when the contact lifts it by
    // 1280 and replaces its process.
    EXPECT_EQ(obj->pos.z, 1000 + 1280);
    EXPECT_NE(obj->process, qorbullProcess);
}

} // namespace
