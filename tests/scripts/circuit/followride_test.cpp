// The hero's ride along a path-follow trigger's key set, with the real hero and the real trigger: the
// ride from the path's start to its length one key time unit a frame, facing along it and standing on
// nothing; the letting go in the air that hands the landing to the trigger; a death on the path; and the
// ride's hold on the player flag it shares with the slider.
#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/player/playerpath.h"
#include "game/player/playerride.h"
#include "game/scripts/routines/follow.h"
#include "scripts/circuit/circuit_fixture.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

constexpr int16_t kLeg = 10; // frames of each leg: the path is 20 key time units long

class FollowRide : public CircuitTest {
  protected:
    uint32_t triggerAt = 0, landing = 0;
    Object* trigger = nullptr;
    // The path's keys: from its start 400 along the direction at the height of the start, then 400 more
    // while climbing 200.
    SVector start{0, 0, 100}, middle{}, end{};

    // A trigger at the path's start whose parameters name a landing signal (the three-word form).
    void build(int16_t dx = 0, int16_t dy = 1) {
        middle = SVector{int16_t(start.x + 400 * dx), int16_t(start.y + 400 * dy), start.z};
        end = SVector{int16_t(start.x + 800 * dx), int16_t(start.y + 800 * dy), int16_t(start.z + 200)};
        triggerAt = level().place(type("follow", "follow__"), start.x, start.y, 0);
        level().keys(triggerAt, {{kLeg, start.x, start.y, start.z},
                                 {kLeg, middle.x, middle.y, middle.z},
                                 {1, end.x, end.y, end.z}});
        landing = countingSignal(3);
        level().params(triggerAt, ParamBlock().u32(3).u32(0).u32(0).ptr(landing));
        loadWithHero(start.x, start.y, 0);
        trigger = spawn(triggerAt);
        ASSERT_NE(trigger, nullptr);
    }
    FollowData& data() { return scriptData<FollowData>(trigger); }
    void touch() { hit(trigger, CONTACT_SPHERE, 0); }
    // One game frame: the hero's update, the objects, and the interaction pass with the ground right
    // under the hero (where it would stand were it not carried).
    void frame() {
        frames(1);
        hero->groundZ = int16_t(hero->pos.z - 10);
        callPlayerInteract(gs);
    }
    int16_t heading() const { return playerStateOf(hero)->i16(pst::kHeading); }
};

TEST_F(FollowRide, CarriesTheHeroAlongThePathOneKeyUnitAFrameAndNeverGrounded) {
    build();
    touch();
    ASSERT_TRUE(playerFollowing(hero));
    // Frame n of the ride puts the hero at key time n: the keys at 0, 10 and 20.
    const std::pair<int, SVector> keys[] = {{0, start}, {kLeg, middle}, {2 * kLeg, end}};
    size_t next = 0;
    int16_t y = hero->pos.y;
    for (int f = 0; f <= 2 * kLeg; ++f) {
        frame();
        if (next < std::size(keys) && keys[next].first == f) {
            EXPECT_EQ(hero->pos.x, keys[next].second.x) << "frame " << f;
            EXPECT_EQ(hero->pos.y, keys[next].second.y) << "frame " << f;
            EXPECT_EQ(hero->pos.z, keys[next].second.z) << "frame " << f;
            ++next;
        }
        if (f > 0) {
            EXPECT_GT(hero->pos.y, y) << "frame " << f << ": onward every frame";
        }
        y = hero->pos.y;
        EXPECT_FALSE(objectIsGrounded(hero)) << "frame " << f;
        if (f < 2 * kLeg) {
            EXPECT_TRUE(playerFollowing(hero)) << "frame " << f;
            EXPECT_EQ(data().engine.state, FOLLOW_IDLE) << "frame " << f;
        }
    }
    EXPECT_EQ(next, std::size(keys));
}

// The hero faces the way the path takes it: the yaw that faces along (dx, dy) is the bearing + 1024.
struct FacingCase {
    const char* name;
    int16_t dx, dy, yaw;
};
class FollowFacing : public FollowRide, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(FollowFacing, TheHeroFacesAlongThePath) {
    const FacingCase& c = GetParam();
    build(c.dx, c.dy);
    touch();
    for (int f = 0; f < 2 * kLeg; ++f) {
        frame();
        if (f == 0) continue; // the first frame takes the hero onto the path's start
        EXPECT_EQ(heading(), c.yaw) << "frame " << f;
        EXPECT_EQ(hero->rot.z, c.yaw) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FollowFacing,
    ::testing::Values(FacingCase{"AlongPlusY", 0, 1, 2048}, FacingCase{"AlongPlusX", 1, 0, 1024},
                      FacingCase{"AlongMinusY", 0, -1, 0}, FacingCase{"AlongMinusX", -1, 0, 3072}),
    [](const ::testing::TestParamInfo<FacingCase>& i) { return std::string(i.param.name); });

TEST_F(FollowRide, AtThePathsEndTheHeroIsLetGoInTheAirAndTheTriggersLandingRulesFinish) {
    build();
    touch();
    SVector last{};
    for (int f = 0; f <= 2 * kLeg; ++f) {
        last = hero->pos;
        frame();
    }
    // Let go: both ride flags clear, falling on with the last frame's motion, the trigger at -1.
    EXPECT_FALSE(playerFollowing(hero));
    EXPECT_EQ(playerFlagsWord(hero) & (PF_FOLLOW_PATH | PF_RIDING), 0u);
    EXPECT_EQ(playerStateWord(hero), PS_FALL);
    EXPECT_EQ(playerVelocity(hero)[0], hero->pos.x - last.x);
    EXPECT_EQ(playerVelocity(hero)[2], hero->pos.z - last.z);
    EXPECT_GT(playerVelocity(hero)[1], 0);
    EXPECT_EQ(data().engine.state, FOLLOW_ON_PATH);
    // In the air the trigger hands the hero the scripted pad each frame, and no landing signal runs.
    captured().clear();
    for (int f = 0; f < 5; ++f) {
        hero->flags &= ~kPlayerHoldFlag;
        frames(1);
        EXPECT_TRUE(hero->flags & kPlayerHoldFlag) << "frame " << f;
    }
    EXPECT_TRUE(captured().signals.empty());
    EXPECT_LT(playerVelocity(hero)[2], 0) << "falling under gravity";
    // Grounded: the landing signal runs once and the trigger goes idle.
    playerStateOf(hero)->setI16(pst::kContactFlags, CONTACT_ON_GROUND | CONTACT_GROUNDED);
    objectProcessAll(list);
    EXPECT_EQ(signalStreams(), std::vector<Addr32>{streamOf(landing)});
    EXPECT_EQ(data().engine.state, FOLLOW_IDLE);
    objectProcessAll(list);
    EXPECT_EQ(signalStreams().size(), 1u);
}

TEST_F(FollowRide, ADeathOnThePathEndsTheRideWithoutLettingGo) {
    build();
    touch();
    for (int f = 0; f < 5; ++f)
        frame();
    const SVector at = hero->pos;
    playerStartDeath(hero, gs);
    EXPECT_FALSE(playerFollowing(hero));
    EXPECT_EQ(playerFlagsWord(hero) & (PF_FOLLOW_PATH | PF_RIDING), 0u);
    EXPECT_EQ(data().engine.state, FOLLOW_IDLE) << "the trigger is not told of a landing to come";
    frames(3);
    EXPECT_EQ(hero->pos.x, at.x);
    EXPECT_EQ(hero->pos.y, at.y);
}

// Player flag 0x2 is also the slider's "backward along its path": the ride holds 0x1 meanwhile, so no
// slider ride starts on it, and clears 0x2 at its end, so no later slider ride reads it as backward.
TEST_F(FollowRide, TheRideKeepsItsFlagBitFromTheSlidersMeaning) {
    build();
    touch();
    frame();
    playerStateOf(hero)->setU32(pst::kSlider, addr32(trigger));
    playerTryGrabSlider(hero);
    EXPECT_NE(playerStateWord(hero), PS_SLIDER);
    EXPECT_TRUE(playerFollowing(hero));
    for (int f = 1; f <= 2 * kLeg; ++f)
        frame();
    EXPECT_EQ(playerFlagsWord(hero) & PF_RIDE_REVERSED, 0u);
    // A second touch within the lock-out captures nothing; after it, a new ride starts from the path's
    // start.
    frames(kFollowLockOut);
    touch();
    frame();
    EXPECT_TRUE(playerFollowing(hero));
    EXPECT_EQ(hero->pos.x, start.x);
    EXPECT_EQ(hero->pos.y, start.y);
    EXPECT_EQ(hero->pos.z, start.z);
}

} // namespace
