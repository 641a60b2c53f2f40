// The cartoon's ride-on rocket: armed by its logic variable, it takes a hero who clings to it for eleven
// frames, runs its boarding and launch signals, flies off with him in his place on it, and at its removal
// gives him back his pad and takes itself off the camera.
#include "game/scripts/cartoon/frocket.h"

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/camera/camerastate.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "tools/lib/demo_cartoon.h"

namespace {

using namespace scriptfix;

// rocket stays null until build() or ready() has run, so data() and state() may only be used after
// one of them.
class CartoonRocket : public ScriptTest {
  protected:
    Object* rocket = nullptr;
    uint32_t boarding = 0, launch = 0;
    // A rocket at the origin with a 24-frame animation and both signals; the hero clings to its side.
    void build(bool armedRocket = true) {
        level().theme("looney__");
        const uint32_t p = level().place(type("rocket", "frocket_", {24}), 0, 0, 0);
        boarding = countingSignal(1);
        launch = countingSignal(2);
        level().params(p, ParamBlock().ptr(boarding).ptr(launch));
        ready(p, armedRocket);
    }
    // Loads the level, makes the rocket and puts the hero clinging to its side.
    void ready(uint32_t placement, bool armedRocket = true) {
        loadOrFail();
        // gCamera is a global that outlives each test, so it is set up again here; otherwise a
        // ride object from an earlier test could show up in the checks.
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        logicVariables[kFrocketArmVariable] = armedRocket ? 1 : 0;
        rocket = spawn(placement);
        // With the rocket at the origin, 100, 0, 50 is also the hero's offset from it, the place
        // he has to keep during the ride.
        heroAt(100, 0, 50);
        playerMovementMode(hero) = PLAYER_MODE_WALL;
    }
    FrocketData& data() { return scriptData<FrocketData>(rocket); }
    int32_t state() { return data().engine.state; }
    // One frame with the hero touching the rocket (the collide pass reports him).
    void clingFrames(int n) {
        for (int i = 0; i < n; ++i) {
            // The contact lasts for one frame, so it is reported again before each; a frame
            // without it adds nothing to the touch count.
            hit(rocket, kContactHit, 0, hero);
            frames(1);
        }
    }
    void board() {
        // The rocket still waits after kFrocketClingFrames frames and takes him on the one after.
        clingFrames(kFrocketClingFrames + 1);
        // A failed ASSERT returns from board() only; the calling test goes on.
        ASSERT_EQ(state(), FROCKET_BOARDING);
    }
    int soundsOf(int32_t id) const {
        int n = 0;
        for (const Sound& s : captured().sounds())
            n += s.id == id;
        return n;
    }
};

TEST_F(CartoonRocket, WaitsWithItsKeysStoppedAndIgnoresTheHeroUntilArmed) {
    build(false);
    EXPECT_FALSE(rocket->flags & keysPlaying) << "it flies only once launched";
    EXPECT_TRUE(rocket->flags & OBJ_CLEANUP_INIT);
    EXPECT_TRUE(rocket->flags2 & OBJ2_DEF_8);
    clingFrames(30);
    EXPECT_EQ(state(), FROCKET_WAITING);
    EXPECT_EQ(data().touchFrames, 0);
    EXPECT_FALSE(hero->flags & kPlayerHoldFlag);
    EXPECT_TRUE(captured().signals.empty());
    EXPECT_EQ(gCamera.rideObject, nullptr);
}

TEST_F(CartoonRocket, TakesTheHeroOnTheEleventhFrameOfClingingAndNamesItselfToTheCamera) {
    build();
    clingFrames(kFrocketClingFrames);
    EXPECT_EQ(state(), FROCKET_WAITING);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag) << "his pad is ignored while he clings";
    EXPECT_TRUE(captured().signals.empty());
    EXPECT_EQ(gCamera.rideObject, nullptr);
    clingFrames(1);
    EXPECT_EQ(state(), FROCKET_BOARDING);
    EXPECT_EQ(gCamera.rideObject, rocket);
    EXPECT_EQ(signalStreams(), std::vector<Addr32>{streamOf(boarding)});
    EXPECT_EQ(std::vector<int16_t>(data().rider, data().rider + 3), (std::vector<int16_t>{100, 0, 50}));
}

TEST_F(CartoonRocket, AHeroWhoLetsGoBeforeBoardingStartsAgainWithHisPadBack) {
    build();
    clingFrames(8);
    // The contact is still reported below, but in the normal mode it does not count as clinging
    // and the rocket lets go of his pad.
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    clingFrames(1);
    EXPECT_EQ(data().touchFrames, 0);
    EXPECT_FALSE(hero->flags & kPlayerHoldFlag);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    // Had the earlier eight frames been kept, he would be on board well before this count ends.
    clingFrames(kFrocketClingFrames);
    EXPECT_EQ(state(), FROCKET_WAITING);
    clingFrames(1);
    EXPECT_EQ(state(), FROCKET_BOARDING);
}

TEST_F(CartoonRocket, ClingingToSomethingElseNeitherCountsNorResets) {
    build();
    clingFrames(5);
    frames(20); // still clinging, but not to the rocket
    EXPECT_EQ(data().touchFrames, 5);
    EXPECT_EQ(state(), FROCKET_WAITING);
}

TEST_F(CartoonRocket, LaunchesAtTheAnimationsFifteenthFrameAndFliesFromItsLast) {
    build();
    board();
    // The cap of 100 makes a rocket that never launches fail the next check instead of hanging the
    // test.
    int boardingFrames = 0;
    while (state() == FROCKET_BOARDING && boardingFrames < 100) {
        frames(1);
        ++boardingFrames;
    }
    ASSERT_EQ(state(), FROCKET_LAUNCHING);
    EXPECT_EQ(rocket->frame, kFrocketLaunchFrame);
    EXPECT_TRUE(rocket->flags & OBJ_KEEP_ALIVE);
    EXPECT_EQ(signalStreams(), (std::vector<Addr32>{streamOf(boarding), streamOf(launch)}));
    // launch is a one-frame mark: set on the change of state and cleared by the first launching
    // frame, which starts the keys and the engine sound. Both are therefore still off here.
    EXPECT_EQ(data().launch, 1);
    EXPECT_FALSE(rocket->flags & keysPlaying);
    EXPECT_EQ(soundsOf(kFrocketSound), 0);

    frames(1); // the first launching frame
    EXPECT_EQ(data().launch, 0);
    EXPECT_TRUE(rocket->flags & keysPlaying) << "it takes off along its keys";
    EXPECT_TRUE(playerFlagsWord(hero) & PF_STICK_ANY);
    ASSERT_EQ(soundsOf(kFrocketSound), 1);
    const Sound s = captured().sounds().back();
    EXPECT_EQ(s.obj, rocket);
    EXPECT_EQ(s.pitch, kFrocketSoundPitch);
    EXPECT_EQ(s.volume, kFrocketSoundVolume);
    EXPECT_EQ(s.range, kFrocketSoundRange);

    int launchingFrames = 1;
    while (state() == FROCKET_LAUNCHING && launchingFrames < 100) {
        frames(1);
        ++launchingFrames;
    }
    EXPECT_EQ(state(), FROCKET_FLYING);
    EXPECT_EQ(rocket->frame, 23) << "the last frame of its 24";
    frames(30);
    EXPECT_EQ(state(), FROCKET_FLYING);
    EXPECT_EQ(rocket->frame, 23) << "it no longer animates";
    EXPECT_EQ(soundsOf(kFrocketSound), 1) << "the engine starts once";
    EXPECT_EQ(captured().signals.size(), 2u);
}

TEST_F(CartoonRocket, AnAnimationShorterThanTheLaunchFrameLaunchesAtItsEnd) {
    level().theme("looney__");
    // ready() is called directly, with no parameter block, so the rocket has neither signal to
    // run.
    ready(level().place(type("rocket", "frocket_", {6}), 0, 0, 0));
    board();
    // From frame 0, five frames reach frame 5, the last of six, before kFrocketLaunchFrame; the
    // end of the animation has to trigger the launch instead.
    frames(5);
    EXPECT_EQ(state(), FROCKET_LAUNCHING) << "frame 5 is its last";
    EXPECT_TRUE(captured().signals.empty()) << "a rocket without a block runs no signal";
}

TEST_F(CartoonRocket, TheDemoRocketLoadsAndClimbsItsKeysWithTheHeroOnBoard) {
    level().theme("looney__");
    boarding = countingSignal(1);
    launch = countingSignal(2);
    ready(demoPlaceRideRocket(level(), {0, 0, 0}, 2000, boarding, launch));
    // A whole flight's time passes before he clings: had the keys been playing, the rocket would
    // have left height 0.
    frames(kDemoRocketFlight);
    EXPECT_EQ(rocket->pos.z, 0) << "it waits for its launch";
    board();
    for (int i = 0; i < 100 && state() != FROCKET_FLYING; ++i)
        frames(1);
    ASSERT_EQ(state(), FROCKET_FLYING);
    EXPECT_EQ(signalStreams(), (std::vector<Addr32>{streamOf(boarding), streamOf(launch)}));
    frames(kDemoRocketFlight + 10);
    EXPECT_EQ(xyz(rocket->pos), (std::array<int, 3>{0, 0, 2000})) << "at the top of its climb";
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{100, 0, 2050})) << "the hero where he clung";
}

TEST_F(CartoonRocket, TheRiderKeepsHisPlaceAsTheRocketTurnsAndClimbs) {
    build();
    board();
    rocket->pos.z = int16_t(rocket->pos.z + 300);
    rocket->rot.z = 1024; // a quarter turn
    frames(1);
    // The quarter turn about z carries the offset (100, 0, 50) to (0, 100, 50), and the rocket's
    // height of 300 is then added, giving 350.
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{0, 100, 350}));
    // 40 frames see the rest of the 24-frame animation through, so the same rule is checked again
    // in flight.
    for (int i = 0; i < 40; ++i)
        frames(1);
    ASSERT_EQ(state(), FROCKET_FLYING);
    rocket->pos.x = int16_t(rocket->pos.x + 1000);
    frames(1);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{1000, 100, 350}));
}

TEST_F(CartoonRocket, RemovalGivesTheFarRiderBackAtTheRocketAndClearsTheCamera) {
    build();
    board();
    frames(40);
    ASSERT_EQ(state(), FROCKET_FLYING);
    // The handle is read now, because the rocket's record is gone after the sweep.
    const uint32_t sound = data().sound;
    ASSERT_NE(sound, 0u);
    // This puts the rocket about 3600 from the hero, too far for him to be left where he is, so
    // removal moves him to it.
    rocket->pos = SVector{3000, 0, 2000};
    heroAt(0, 0, 0); // left behind
    objectKill(rocket);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(hero->flags & kPlayerHoldFlag);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_STICK_ANY);
    EXPECT_TRUE(playerFlagsWord(hero) & kFrocketRideOver);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{3000, 0, 2000}));
    EXPECT_EQ(gCamera.rideObject, nullptr);
    EXPECT_EQ(captured().stoppedSounds(), std::vector<uint32_t>{sound});
}

TEST_F(CartoonRocket, ARiderWithinReachStaysWhereHeIs) {
    build();
    board();
    // 900 is within reach. Together with the test above, the limit lies somewhere between 900 and
    // about 3600.
    rocket->pos = SVector{900, 0, 0};
    heroAt(0, 0, 0);
    objectKill(rocket);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(gCamera.rideObject, nullptr);
}

TEST_F(CartoonRocket, ARocketTheHeroNeverTouchedLeavesHimAndTheCameraAlone) {
    build();
    Object other{};
    // No contact was ever reported, so the rocket is still waiting and holds nothing. Its removal
    // must not undo a ride or a pad hold that it did not set up.
    gCamera.rideObject = &other; // another rocket's ride
    hero->flags |= kPlayerHoldFlag; // someone else holds his pad
    playerFlagsWord(hero) |= PF_STICK_ANY;
    objectKill(rocket);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_EQ(gCamera.rideObject, &other);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_STICK_ANY);
    EXPECT_FALSE(playerFlagsWord(hero) & kFrocketRideOver);
    // other lives on this test's stack, so the global camera must not keep pointing to it.
    gCamera.rideObject = nullptr;
}

} // namespace
