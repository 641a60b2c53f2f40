// The lair robot: its hunt, strike window, ride, squash, stun, fall and knock-back, its leash and the
// lost count; the flipping platform: its ride lengths, flip, fling, attack window and texture frame.
#include "game/scripts/city/lairbots.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr int16_t kStrikeFrames = 12, kSquashFrames = 48;

// Some tests run whole frames, while others call the robot's process directly to take one step of
// the robot alone. The direct calls let a test set a state and an animation frame by hand and see
// exactly what the next step makes of them.
class LairRobot : public ScriptTest {
  protected:
    uint32_t bot = 0, botType = 0;
    std::vector<uint32_t> floorFaces;
    // The hero has to be positioned before this call, because the robot takes its home height from
    // him as it is spawned. A leash of 0 leaves the placement without parameters.
    Object* make(int16_t x, int16_t y, int16_t z, int16_t leash = 0) {
        level().theme("qorop___");
        // A single floor face at height 0, kept so that floorContact() can name a real polygon.
        floorFaces = level().world({WorldFaceSpec{{{-9000, -9000, 0}, {9000, -9000, 0}, {9000, 9000, 0}, {-9000, 9000, 0}}}});
        // The list gives the animation lengths: 12 frames for the strike sets the window in which
        // it hurts, and 48 for the squash leaves room for the held pose at frame 40.
        botType = type("qorbot", "qorbot__", {10, kStrikeFrames, 8, kSquashFrames});
        bot = level().place(botType, x, y, z);
        if (leash != 0) level().params(bot, ParamBlock().i16(leash));
        loadOrFail();
        return spawn(bot);
    }
    // The robot's i16 words after the engine's: ridden, ridden last frame, home height, speed,
    // knock-back heading and speed, stun counter, sink stop.
    static int16_t& word(Object* obj, int i) { return scriptData<std::array<int16_t, 42>>(obj)[size_t(28 + i)]; }
    // The engine's 14 words of 32 bits take up 28 halves, so the home height lies at i16 index 30.
    static int16_t& home(Object* obj) { return word(obj, 2); }
    void floorContact(Object* obj) {
        touch(obj, Touch{.otherKind = CONTACT_TERRAIN, .polygon = floorFaces[0]});
    }
};

TEST_F(LairRobot, ItHoversAHeroHeight642AboveTheHeroItWasMadeNear) {
    heroAt(0, 0, 100);
    Object* obj = make(3000, 0, 500);
    // 100 + 642 = 742. The placement's own height of 500 plays no part.
    EXPECT_EQ(home(obj), 742);
}

TEST_F(LairRobot, FarFromTheHeroItSpeedsUpTo32AndClosesIn) {
    heroAt(0, 0, 0);
    Object* obj = make(4000, 0, 642);
    for (int i = 0; i < 20; ++i)
        frames();
    EXPECT_EQ(word(obj, 3), 32) << "2 a frame from 0, at most 32";
    // The speed reaches 32 on the 16th frame, so 20 frames cover about 272 + 4 * 32 = 400 units.
    // Asking for more than 300 leaves room for turning.
    EXPECT_LT(obj->pos.x, 4000 - 300);
}

struct StrikeCase {
    const char* name;
    int16_t heroZ;
    int16_t heading;
    bool strikes;
};
class LairRobotStrike : public LairRobot, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(LairRobotStrike, StrikesFacingTheHeroFromMoreThan50Above) {
    const StrikeCase& c = GetParam();
    heroAt(0, 100, c.heroZ);
    Object* obj = make(0, 0, 642);
    // Spawning set the home height to heroZ + 642, which differs from case to case. Putting it
    // back to 642 keeps the robot at the height from which the table's distances are counted.
    home(obj) = 642;
    obj->rot.z = c.heading;
    // One step decides it. At 642 the robot is 51 above a hero at 591 and strikes, but only 50
    // above one at 592 and does not.
    obj->process(obj, gs);
    EXPECT_EQ(obj->state(), c.strikes ? QORBOT_STRIKING : QORBOT_HUNT);
    if (c.strikes) {
        EXPECT_EQ(obj->anim, QORBOT_ANIM_STRIKE);
    }
}

// The hero at +y: the robot faces it at heading 2048.
INSTANTIATE_TEST_SUITE_P(Table, LairRobotStrike,
                         ::testing::Values(StrikeCase{"From51Above", 591, 2048, true},
                                           StrikeCase{"From50Above", 592, 2048, false},
                                           StrikeCase{"NotFacing", 0, 1900, false}),
                         CaseName());

struct StrikeHurtCase {
    const char* name;
    int16_t frame;
    bool invulnerable, hurts;
};
class LairRobotStrikeHurt : public LairRobot, public ::testing::WithParamInterface<StrikeHurtCase> {};

TEST_P(LairRobotStrikeHurt, HurtsOnlyInTheStrikesFirstQuarter) {
    const StrikeHurtCase& c = GetParam();
    Object* obj = make(0, 0, 642);
    startHero();
    // State and animation are set by hand to skip the hunt, so the frame tested is exactly the one
    // in the table.
    obj->state() = QORBOT_STRIKING;
    setAnimation(obj, QORBOT_ANIM_STRIKE, c.frame);
    if (c.invulnerable) playerStateOf(gs->player)->setI16(pst::kInvulnerable, 30);
    const int32_t hp = gs->hitPoints;
    obj->process(obj, gs);
    // A strike that lands costs one hit point, and an invulnerable hero loses none even in the
    // first frame.
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
}

// (12 - 1) / 4 = 2: frames 0 to 2.
INSTANTIATE_TEST_SUITE_P(Table, LairRobotStrikeHurt,
                         ::testing::Values(StrikeHurtCase{"Frame0", 0, false, true},
                                           StrikeHurtCase{"Frame2", 2, false, true},
                                           StrikeHurtCase{"Frame3", 3, false, false},
                                           StrikeHurtCase{"Invulnerable", 0, true, false}),
                         CaseName());

TEST_F(LairRobot, RiddenItSinksAndPressedOntoAFloorItIsSquashed) {
    heroAt(0, 0, 1000);
    Object* obj = make(3000, 0, 642);
    hit(obj, kContactStoodOn, 0);
    EXPECT_EQ(obj->state(), QORBOT_RIDDEN);
    frames();
    // Being ridden presses the robot down by 32 a frame.
    EXPECT_EQ(obj->pos.z, 642 - 32);
    // The touch is repeated after the frame so that the robot still counts as ridden when the
    // floor contact comes.
    hit(obj, kContactStoodOn, 0);
    floorContact(obj);
    EXPECT_EQ(obj->state(), QORBOT_SQUASHED);
    EXPECT_EQ(obj->anim, QORBOT_ANIM_SQUASHED);
}

TEST_F(LairRobot, LeftBeforeItsHeldPoseItRecoversAndAfterItIsStunnedFor45Frames) {
    heroAt(0, 0, 1000);
    Object* obj = make(3000, 0, 642);
    obj->state() = QORBOT_SQUASHED;
    setAnimation(obj, QORBOT_ANIM_SQUASHED, 10);
    // No touch came before this step, so the robot counts as left. At frame 10 it has not reached
    // its held pose and can get up at once.
    obj->process(obj, gs);
    EXPECT_EQ(obj->state(), QORBOT_RECOVERING) << "no longer ridden below frame 40";
    obj->state() = QORBOT_SQUASHED;
    setAnimation(obj, QORBOT_ANIM_SQUASHED, kQorbotSquashPose);
    obj->process(obj, gs);
    EXPECT_EQ(obj->state(), QORBOT_STUNNED);
    // 44 steps leave it stunned, and the step after them is the 45th, which ends the stun.
    for (int i = 0; i < 44; ++i)
        obj->process(obj, gs);
    EXPECT_EQ(obj->state(), QORBOT_STUNNED);
    obj->frame = kQorbotSquashPose;
    obj->process(obj, gs);
    EXPECT_EQ(obj->state(), QORBOT_RECOVERING);
}

TEST_F(LairRobot, ABounceSendsItFallingItLandsStunnedAndASecondBounceFinishesIt) {
    heroAt(0, 0, 1000);
    Object* obj = make(3000, 0, 642);
    // The robot looks at the hero's state at the moment of the hit, so the state has to be set
    // first.
    playerStateWord(hero) = PS_BOUNCE;
    hit(obj, kContactHit, 8);
    EXPECT_EQ(obj->state(), QORBOT_FALLING);
    frames();
    // Falling is twice as fast as being ridden down: 64 a frame against 32.
    EXPECT_EQ(obj->pos.z, 642 - 64);
    const int16_t z = obj->pos.z;
    floorContact(obj);
    EXPECT_EQ(obj->state(), QORBOT_STUNNED);
    EXPECT_EQ(obj->frame, kQorbotSquashPose);
    // Landing drops it a further 160 but never below the ground: from 578 that would be 418.
    EXPECT_EQ(obj->pos.z, std::max<int16_t>(int16_t(z - 160), obj->groundZ));
    // A rebound counts as a bounce too, and on a robot that is already stunned it is final.
    playerStateWord(hero) = PS_REBOUND;
    hit(obj, kContactHit, 8);
    EXPECT_NE(obj->process, qorbotProcess) << "finished with the death effect";
}

TEST_F(LairRobot, APlainAttackKnocksItAwayFor40Frames) {
    heroAt(0, 0, 600);
    Object* obj = make(1000, 0, 642);
    // A tail whip is not a bounce, so the robot is knocked away rather than sent falling.
    playerStateWord(hero) = PS_TAIL_WHIP;
    hit(obj, kContactHit, 8);
    EXPECT_EQ(obj->state(), QORBOT_KNOCKED);
    EXPECT_EQ(obj->anim, QORBOT_ANIM_KNOCKED);
    // The speed drops by 2 a step, from 78 to 0 in 40 steps, which adds up to 1560. The next step
    // returns the robot to the hunt.
    for (int i = 0; i < 40; ++i)
        obj->process(obj, gs);
    EXPECT_GT(obj->pos.x, 1000 + 1000) << "78 + 76 + ... away from the hero";
    EXPECT_EQ(obj->state(), QORBOT_KNOCKED);
    obj->process(obj, gs);
    EXPECT_EQ(obj->state(), QORBOT_HUNT);
}

TEST_F(LairRobot, WhileTheHeroClimbsAWallTheHerosContactsPushIt) {
    heroAt(0, 0, 600);
    Object* obj = make(1000, 0, 642);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    hit(obj, kContactStoodOn, 0);
    EXPECT_EQ(obj->state(), QORBOT_HUNT) << "not ridden from a wall";
    // A push from the hero is applied once, at its plain size: 1000 + 5.
    touch(obj, Touch{.otherKind = kContactHit, .otherClass = 3, .push = SVector{5, 0, 0}});
    EXPECT_EQ(obj->pos.x, 1005);
}

TEST_F(LairRobot, APlacedRobotBeyondItsLeashShrinksAway) {
    heroAt(0, 0, 0);
    Object* obj = make(3000, 0, 642, 500);
    // 499 from the placement at 3000 is still within the leash of 500, and exactly 500 is already
    // beyond it.
    obj->pos.x = 3499;
    obj->process(obj, gs);
    EXPECT_EQ(obj->process, qorbotProcess);
    // The step above may have moved the robot, so its position is set afresh for the second case.
    obj->pos.x = 3500;
    obj->process(obj, gs);
    EXPECT_NE(obj->process, qorbotProcess);
}

TEST_F(LairRobot, AChildRobotFalling320BelowItsParentIsCountedLost) {
    heroAt(0, 0, 0);
    Object* parent = make(3000, 0, 642);
    Object* child = objectSpawnChild(parent, def(botType));
    ASSERT_NE(child, nullptr);
    // Exactly 320 below the parent is still allowed, and 321 is not.
    child->pos.z = 642 - 320;
    child->process(child, gs);
    EXPECT_FALSE(child->flags & OBJ_KILLED);
    child->pos.z = 642 - 321 - 0;
    child->state() = QORBOT_FALLING;
    child->process(child, gs);
    // Being killed, being marked or having its process replaced all count as gone.
    EXPECT_TRUE(child->flags & (OBJ_KILLED | OBJ_MARKED) || child->process != qorbotProcess);
    // Word 18 is i16 index 36, just past the robot's own eight, which end at index 35. The count
    // therefore overwrites none of the parent's own values.
    EXPECT_EQ(int32_t(parent->script[18]), 1) << "the parent's lost count";
}

// ---- Flipping platform ---------------------------------------------------------------------------

class FlipPlatform : public ScriptTest {
  protected:
    uint32_t plat = 0;
    Object* make() {
        level().theme("qorop___");
        plat = level().place(type("qorplat", "qorplat_"), 0, 0, 0);
        loadOrFail();
        heroAt(0, 0, 50);
        return spawn(plat);
    }
    // The platform's words after the engine's: ridden, counter, spin step, ride length.
    static int32_t& word(Object* obj, int i) { return scriptData<std::array<int32_t, 21>>(obj)[size_t(14 + i)]; }
    // Each pass gives one touch and then one step. The touch has to come first, since the step is
    // what sees it. After n passes from the first touch the ride counter stands at n, as long as
    // the flip is not over.
    void ride(Object* obj, int n) {
        for (int i = 0; i < n; ++i) {
            hit(obj, kContactStoodOn, 0, nullptr);
            obj->process(obj, gs);
        }
    }
};

TEST_F(FlipPlatform, AFirstRideCarriesNothingAndFlipsFromFrame7For13Frames) {
    Object* obj = make();
    ride(obj, 6);
    EXPECT_EQ(word(obj, 2), 0) << "no spin picked before frame 6";
    EXPECT_EQ(xyz(obj->pos), (std::array<int, 3>{0, 0, 0}));
    ride(obj, 1);
    // The spin may go either way, so only its size is checked.
    EXPECT_EQ(std::abs(word(obj, 2)), kQorplatSpin);
    // No more touches are given: once begun, the flip runs to its end whether or not the hero
    // stays on.
    for (int f = 0; f < 13; ++f) {
        obj->process(obj, gs);
        EXPECT_EQ(obj->state(), QORPLAT_RIDDEN) << f;
    }
    // 7 + 13 + 1 = 21 steps in all, which is why the other tests use ride(obj, 21) to get past a
    // first ride and its flip.
    obj->process(obj, gs);
    EXPECT_EQ(obj->state(), QORPLAT_DRIFT);
    EXPECT_EQ(obj->rot.y, 0);
    EXPECT_EQ(word(obj, 3), kQorplatLateRide);
}

TEST_F(FlipPlatform, ARideSoonAfterAFlipCarriesTheHero20FramesAlongItsHeading) {
    Object* obj = make();
    ride(obj, 21);
    ASSERT_EQ(obj->state(), QORPLAT_DRIFT);
    // The ride and flip may have left the hero elsewhere, so he is put back over the platform.
    heroAt(obj->pos.x, obj->pos.y, 50);
    // The heading is fixed because the direction of the carry depends on it.
    obj->rot.z = 0;
    const SVector start = obj->pos;
    // 25 steps outlast the 20 carrying frames. The extra five must add nothing, so the distance
    // stays at 20 * 24 = 480.
    ride(obj, 25);
    // Heading 0: forward along -y, 24 a frame for 20 frames.
    EXPECT_EQ(obj->pos.x, start.x);
    EXPECT_EQ(obj->pos.y, start.y - 480);
}

// rideFrames is the value the ride counter has reached when the attack comes. The window is a
// single count: 5 is too early, 6 destroys, and by 8 the platform is flipping.
struct FlipAttack {
    const char* name;
    int rideFrames;
    bool destroys;
};
class FlipPlatformAttack : public FlipPlatform, public ::testing::WithParamInterface<FlipAttack> {};

TEST_P(FlipPlatformAttack, AnAttackFromFrame6UntilTheFlipDestroysIt) {
    const FlipAttack& c = GetParam();
    Object* obj = make();
    ride(obj, c.rideFrames);
    hit(obj, kContactHit, 8);
    EXPECT_EQ((obj->flags & (OBJ_KILLED | OBJ_MARKED)) != 0 || obj->process != qorplatProcess, c.destroys);
}

INSTANTIATE_TEST_SUITE_P(Table, FlipPlatformAttack,
                         ::testing::Values(FlipAttack{"Frame5", 5, false}, FlipAttack{"Frame6", 6, true},
                                           FlipAttack{"Flipping", 8, false}),
                         CaseName());

TEST_F(FlipPlatform, FromTheFourthFlipFrameItFlingsATouchingHeroSideways) {
    Object* obj = make();
    startHero();
    // The fixture's hero must be the started player, so that heroAt() and the checks below act on
    // the object the platform flings.
    hero = gs->player;
    heroAt(0, 0, 50);
    ride(obj, 9); // counter 9: the third flip frame
    hit(obj, kContactHit, 3);
    EXPECT_EQ(playerVelocity(hero)[2], 0);
    // The flip starts at count 7, so count 9 is its third frame and this step brings the fourth,
    // from which a touch flings.
    obj->process(obj, gs);
    hit(obj, kContactHit, 3);
    EXPECT_EQ(playerVelocity(hero)[2], kQorplatFling);
    // The hero is also lifted by the same amount at once, on top of the upward speed he is given.
    EXPECT_EQ(hero->pos.z, 50 + kQorplatFling);
    const PlayerState* ps = playerStateOf(hero);
    const int32_t ix = ps->i16(pst::kImpulse), iy = ps->i16(pst::kImpulse + 2);
    // The sideways throw is 160 long in a direction that may vary, so its length is checked and
    // not its parts. The margin is for rounding to whole units.
    EXPECT_NEAR(std::sqrt(double(ix * ix + iy * iy)), 160.0, 1.5);
    int sounds = 0;
    for (const Sound& s : captured().sounds())
        sounds += s.id == kQorplatSound;
    // The earlier touch, which flung nobody, must not have made the sound.
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(playerStateWord(hero), PS_LAUNCH);
}

TEST_F(FlipPlatform, ItsTextureFrameCyclesAndIsBlankWhileRidden) {
    Object* obj = make();
    EXPECT_TRUE(obj->flags & OBJ_SCRIPT_TEX_FRAME);
    std::vector<int16_t> seen;
    for (int i = 0; i < 9; ++i) {
        obj->process(obj, gs);
        seen.push_back(obj->texFrame);
    }
    // The cycle runs from 1 to 8 and skips 0, because 0 is the blank frame.
    EXPECT_EQ(seen, (std::vector<int16_t>{2, 3, 4, 5, 6, 7, 8, 1, 2}));
    ride(obj, 21); // a first ride carries nothing: it shows its frames all along
    EXPECT_NE(obj->texFrame, 0);
    // The first flip is over by now, so this touch begins a late ride, which does carry the hero.
    ride(obj, 1);
    EXPECT_EQ(obj->texFrame, 0) << "blank while it carries the hero";
}

TEST_F(FlipPlatform, AfterDriftingMoreThan60FramesTheFirstRideLengthReturns) {
    Object* obj = make();
    ride(obj, 21);
    ASSERT_EQ(word(obj, 3), kQorplatLateRide);
    // 60 steps of drifting keep the late ride's length, and only the 61st brings the first one
    // back.
    for (int i = 0; i < 60; ++i)
        obj->process(obj, gs);
    EXPECT_EQ(word(obj, 3), kQorplatLateRide);
    obj->process(obj, gs);
    EXPECT_EQ(word(obj, 3), kQorplatFirstRide);
}

} // namespace
