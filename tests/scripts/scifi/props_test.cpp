// The sci-fi props: the rocket ride that starts on the twelfth frame of clinging and carries the hero,
// the dust mote's fall, the beacon ring's ramp and its removal with its carrier, and the blast's growth.
#include "game/scripts/scifi/props.h"

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::ScifiTest;

TEST_F(ScifiTest, TheBlastSwellsForThirteenFramesAndGoes) {
    const uint32_t p = level().place(type("xa", "xa______"), 0, 0, 0);
    ASSERT_TRUE(load());
    Object* blast = spawn(p);
    const int16_t start = blast->scale.x;
    EXPECT_EQ(start, 4096);
    frames(12);
    EXPECT_EQ(blast->scale.x, 4096 + 12 * kXaBlastGrowth);
    EXPECT_EQ(allNamed("xa______").size(), 1u);
    frames(1);
    EXPECT_TRUE(allNamed("xa______").empty());
}

TEST_F(ScifiTest, DustFallsAtItsOwnSpeedAndVanishes400Below) {
    const uint32_t p = level().place(type("dust", "dust____"), 0, 0, 1000);
    ASSERT_TRUE(load());
    Object* dust = spawn(p);
    const int32_t speed = scriptData<DustData>(dust).fallSpeed;
    ASSERT_GE(speed, 6);
    ASSERT_LE(speed, 15);
    const int frames400 = 400 / speed + 1; // the first frame below 600
    frames(frames400 - 1);
    EXPECT_EQ(dust->pos.z, 1000 - (frames400 - 1) * speed);
    EXPECT_EQ(dust->process, dustProcess);
    frames(1);
    EXPECT_NE(dust->process, dustProcess) << "removed once below 600";
}

struct RingCase {
    const char* name;
    std::vector<int16_t> words; // steps, step frames, step rise, offset, phase steps, phase frames
    int frames;
    int16_t z; // above the beacon at 500
};
class BeaconRing : public ScifiTest, public ::testing::WithParamInterface<RingCase> {};
// The ring's height at texture frame t is base + offset + (u x 2 x rise) / stepFrames with u = (t +
// phase) mod (steps x stepFrames / 2); the frame after n process frames was n - 1.
TEST_P(BeaconRing, ClimbsItsShaftInARepeatingRamp) {
    const RingCase& c = GetParam();
    const uint32_t p = level().place(type("beacon", "bldbota_"), 0, 0, 500);
    type("sring___", "", {}, 20, words16(c.words));
    ASSERT_TRUE(load());
    Object* beacon = spawn(p);
    ASSERT_EQ(allNamed("sring___").size(), 1u);
    frames(c.frames);
    EXPECT_EQ(allNamed("sring___")[0]->pos.z, 500 + c.z);
    EXPECT_EQ(beacon->texFrame, c.frames);
}
INSTANTIATE_TEST_SUITE_P(
    Table, BeaconRing,
    ::testing::Values(RingCase{"FirstFrame", {4, 10, 50, 100, 0, 0}, 1, 100},
                      RingCase{"HalfWayUp", {4, 10, 50, 100, 0, 0}, 11, 200},
                      RingCase{"LastStepBeforeTheDrop", {4, 10, 50, 100, 0, 0}, 20, 290},
                      RingCase{"DropsBackAfterTwentyFrames", {4, 10, 50, 100, 0, 0}, 21, 100},
                      RingCase{"PhaseOfOneStep", {4, 10, 50, 100, 1, 0}, 1, 150},
                      RingCase{"PhaseFramesWrap", {4, 10, 50, 100, 0, 25}, 1, 150},
                      // No whole step: the ramp would divide by zero, the ring stays where it was made.
                      RingCase{"NoStepsStays", {0, 10, 50, 100, 0, 0}, 5, 0},
                      RingCase{"NoStepFramesStays", {4, 0, 50, 100, 0, 0}, 5, 0}),
    CaseName());

TEST_F(ScifiTest, ABeaconTakesItsRingAwayWithIt) {
    const uint32_t p = level().place(type("beacon", "bldbotc_"), 0, 0, 0);
    type("sring___", "", {}, 20, words16({4, 10, 50, 100, 0, 0}));
    ASSERT_TRUE(load());
    Object* beacon = spawn(p);
    Object* ring = allNamed("sring___").at(0);
    EXPECT_TRUE(ring->flags & OBJ_KEEP_ALIVE);
    objectKill(beacon);
    frames(1);
    EXPECT_TRUE(allNamed("sring___").empty());
}

class Rocket : public ScifiTest {
  protected:
    Object* rocket = nullptr;
    uint32_t signal = 0;
    void build() {
        const uint32_t p = level().place(type("rocket", "rocket__"), 0, 0, 0);
        signal = countingSignal(0);
        level().params(p, ParamBlock().ptr(signal));
        ASSERT_TRUE(load());
        rocket = spawn(p);
        heroAt(100, 0, 50);
        playerMovementMode(hero) = PLAYER_MODE_WALL;
    }
    // One frame with the hero clinging to the rocket (the collide pass reports him).
    void clingFrame() {
        hit(rocket, kContactHit, 0, hero);
        frames(1);
    }
};

TEST_F(Rocket, TheRideStartsOnTheTwelfthFrameOfClingingAndRunsItsSignalOnce) {
    build();
    for (int i = 0; i < 11; ++i)
        clingFrame();
    EXPECT_EQ(scriptData<RocketData>(rocket).state, ROCKET_WAITING);
    EXPECT_TRUE(captured().signals.empty());
    EXPECT_TRUE(hero->flags & kObjPadByScript) << "the hero's pad is the script's while he clings";
    clingFrame();
    EXPECT_EQ(scriptData<RocketData>(rocket).state, ROCKET_RIDING);
    ASSERT_EQ(signalStreams(), std::vector<Addr32>{streamOf(signal)});
    EXPECT_EQ(captured().sounds().back().id, kRocketSound);
    for (int i = 0; i < 5; ++i)
        clingFrame();
    EXPECT_EQ(captured().signals.size(), 1u);
}

TEST_F(Rocket, LettingGoBeforeTheTwelfthFrameStartsTheCountAgain) {
    build();
    for (int i = 0; i < 8; ++i)
        clingFrame();
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    clingFrame();
    EXPECT_EQ(scriptData<RocketData>(rocket).clingFrames, 0);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    for (int i = 0; i < 11; ++i)
        clingFrame();
    EXPECT_EQ(scriptData<RocketData>(rocket).state, ROCKET_WAITING);
    clingFrame();
    EXPECT_EQ(scriptData<RocketData>(rocket).state, ROCKET_RIDING);
}

TEST_F(Rocket, AHeroWhoLetsGoBeforeTheRideHasHisPadBack) {
    build();
    for (int i = 0; i < 8; ++i)
        clingFrame();
    ASSERT_TRUE(hero->flags & kObjPadByScript);
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    frames(1);
    EXPECT_FALSE(hero->flags & kObjPadByScript);
}

// The rocket goes while the hero rides it or clings to it, in a frame without contact: he is given back.
class RocketRemoval : public Rocket, public ::testing::WithParamInterface<int> {};

TEST_P(RocketRemoval, GivesTheHeroHisPadAndTakesTheStickToAnySurfaceAway) {
    build();
    for (int i = 0; i < GetParam(); ++i)
        clingFrame();
    frames(1); // no contact this frame
    objectKill(rocket);
    frames(1);
    EXPECT_FALSE(hero->flags & kObjPadByScript);
    EXPECT_TRUE(playerFlagsWord(hero) & kPlayerPadInput);
    EXPECT_FALSE(playerFlagsWord(hero) & kPlayerStickAnySurface);
}

INSTANTIATE_TEST_SUITE_P(Rocket, RocketRemoval, ::testing::Values(5, 14),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 12 ? std::string("WhileClinging") : std::string("WhileRiding");
                         });

TEST_F(Rocket, TheRiderKeepsHisPlaceOnTheRocket) {
    build();
    for (int i = 0; i < 12; ++i)
        clingFrame();
    rocket->pos.z = int16_t(rocket->pos.z + 300);
    rocket->rot.z = 1024;
    frames(1);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{0, 100, 350})) << "turned a quarter with the rocket, 300 up";
    EXPECT_TRUE(playerFlagsWord(hero) & kPlayerStickAnySurface);
}

TEST_F(Rocket, RemovalGivesTheHeroHisPadBack) {
    build();
    for (int i = 0; i < 12; ++i)
        clingFrame();
    const uint32_t voice = scriptData<RocketData>(rocket).voice;
    ASSERT_NE(voice, 0u);
    // Removed at the sweep of a frame whose collision pass found the hero on it.
    objectKill(rocket);
    hit(rocket, kContactHit, 0, hero);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(hero->flags & kObjPadByScript);
    EXPECT_FALSE(playerFlagsWord(hero) & kPlayerStickAnySurface);
    EXPECT_TRUE(playerFlagsWord(hero) & kPlayerPadInput);
    EXPECT_EQ(captured().stoppedSounds(), std::vector<uint32_t>{voice});
}

} // namespace
