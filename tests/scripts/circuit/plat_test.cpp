// The path platform: its path, its stops, its fall, its wake-up of the group and its charge gate.
#include <gtest/gtest.h>

#include "scripts/circuit/circuit_fixture.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

// Each test picks the flags, calls build before the level is loaded, and then reads the result
// from the object's position and its PlatData.
class PathPlatform : public CircuitTest {
  protected:
    uint32_t plat = 0, second = 0;
    // A platform at (0, 0, 0) with points at x = 0 and x = 300 (10 frames a leg) and its flags.
    void build(uint32_t flags, bool withSecond = false) {
        const uint32_t d = type("plat", "plat____", {}, 60);
        const uint32_t marker = type("pmark", "", {}, 0);
        plat = level().place(d, 0, 0, 0);
        // The two markers sit 300 apart and each point holds 10 frames, so a leg covers 300 / 10 =
        // 30 units a frame. The expected positions in the tests rest on these numbers.
        const uint32_t a = level().place(marker, 0, 0, 0), b = level().place(marker, 300, 0, 0);
        const uint32_t points = level().block(ParamBlock().ptr(a).u32(0).i32(10).ptr(b).u32(0).i32(10));
        level().params(plat, ParamBlock().i32(2).u32(flags).ptr(points));
        std::vector<uint32_t> group{plat, a, b};
        if (withSecond) {
            second = level().place(d, 0, 500, 0);
            // The second platform shares the first one's points but has its own flags word, so
            // waking it changes nothing in the first one's block.
            level().params(second, ParamBlock().i32(2).u32(PLAT_START_STOPPED).ptr(points));
            group.push_back(second);
        }
        level().group(group);
    }
};

TEST_F(PathPlatform, MovesAlongItsPointsAndCarriesItsRider) {
    build(0);
    loadOrFail();
    Object* p = spawn(plat);
    heroAt(0, 0, 100);
    // The contact has to come before the frame, because that frame moves the platform and takes
    // the hero along by the same 30 units.
    standOn(p);
    frames(1);
    EXPECT_EQ(p->pos.x, 30);
    EXPECT_EQ(hero->pos.x, 30);
    frames(9);
    EXPECT_EQ(p->pos.x, 300);
    // Without flags it turns back at the end.
    frames(5);
    EXPECT_EQ(p->pos.x, 150);
    EXPECT_EQ(scriptData<PlatData>(p).state, PLAT_MOVING);
}

TEST_F(PathPlatform, StoppedAtItsEndItWaitsForTheHeroToStepOffAndOnAgain) {
    build(PLAT_STOP_AT_END);
    loadOrFail();
    Object* p = spawn(plat);
    for (int f = 0; f < 10; ++f) {
        // Contact is renewed before every frame, since a frame without it counts as the hero
        // stepping off.
        standOn(p);
        frames(1);
    }
    ASSERT_EQ(scriptData<PlatData>(p).state, PLAT_STOPPED);
    // Still on it: no restart.
    for (int f = 0; f < 3; ++f) {
        standOn(p);
        frames(1);
    }
    EXPECT_EQ(scriptData<PlatData>(p).state, PLAT_STOPPED);
    EXPECT_EQ(p->pos.x, 300);
    frames(1); // stepped off
    // The restart happens inside the contact itself, so the state is checked without running
    // another frame.
    standOn(p);
    EXPECT_EQ(scriptData<PlatData>(p).state, PLAT_MOVING);
}

TEST_F(PathPlatform, StopsForGoodWhenAskedTo) {
    build(PLAT_STOP_AT_END | PLAT_STOP_FOR_GOOD);
    loadOrFail();
    Object* p = spawn(plat);
    frames(10);
    ASSERT_EQ(scriptData<PlatData>(p).state, PLAT_DONE);
    // A frame without contact makes the next standOn a fresh step, which would restart a platform
    // that had merely stopped.
    frames(1);
    standOn(p);
    frames(3);
    EXPECT_EQ(scriptData<PlatData>(p).state, PLAT_DONE);
    EXPECT_EQ(p->pos.x, 300);
}

TEST_F(PathPlatform, FallsAtItsEndAndGoesFourThousandBelow) {
    build(PLAT_FALL_AT_END);
    loadOrFail();
    Object* p = spawn(plat);
    frames(10);
    ASSERT_EQ(scriptData<PlatData>(p).state, PLAT_FALLING);
    // It first rises: 100 - 15 on the first frame.
    frames(1);
    EXPECT_EQ(p->pos.z, 85);
    int f = 1;
    // The cap of 200 frames ends the loop if the platform never goes, and the last check then
    // fails. The position is read only while the placement still has its object.
    while (placement(plat)->liveObject() != 0 && f < 200) {
        EXPECT_GE(p->pos.z, -kPlatFallDepth - 160);
        frames(1);
        ++f;
    }
    EXPECT_EQ(placement(plat)->liveObject(), 0u);
}

TEST_F(PathPlatform, WakesTheStoppedPlatformsOfItsGroupOnce) {
    build(PLAT_WAKE_GROUP, true);
    loadOrFail();
    Object* p = spawn(plat);
    Object* q = placementLiveObject(placement(second));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(scriptData<PlatData>(q).state, PLAT_STOPPED);
    frames(1);
    EXPECT_EQ(scriptData<PlatData>(q).state, PLAT_MOVING);
    // The flags are the second word of the block, after the point count. The wake bit is cleared
    // in the block itself, which is what keeps the wake-up from repeating.
    EXPECT_EQ(rd32(ptr32<uint8_t>(p->params + 4, 4)) & PLAT_WAKE_GROUP, 0u);
}

TEST_F(PathPlatform, WithItsChargeFlagItIgnoresAnUnchargedHero) {
    build(PLAT_START_STOPPED | PLAT_NEEDS_CHARGE);
    loadWithHero(0, 0, 100);
    Object* p = spawn(plat);
    standOn(p);
    EXPECT_EQ(scriptData<PlatData>(p).state, PLAT_STOPPED);
    EXPECT_EQ(scriptData<PlatData>(p).rider, 0);
    // The same contact is tried before and after charging, so the charge alone accounts for the
    // change in both state and rider.
    charge(500);
    standOn(p);
    EXPECT_EQ(scriptData<PlatData>(p).state, PLAT_MOVING);
    EXPECT_EQ(scriptData<PlatData>(p).rider, 1);
}

TEST_F(PathPlatform, HumsWhileMovingAndFallsSilentWhenStopped) {
    build(PLAT_STOP_AT_END);
    loadOrFail();
    Object* p = spawn(plat);
    frames(1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kPlatSound);
    EXPECT_EQ(captured().sounds()[0].volume, kPlatVolume);
    EXPECT_EQ(captured().sounds()[0].range, kPlatRange);
    // Eleven frames have now run, one more than the leg needs, so the platform is already at rest
    // when the captured sounds are cleared.
    frames(10);
    ASSERT_EQ(scriptData<PlatData>(p).state, PLAT_STOPPED);
    captured().clear();
    frames(3);
    EXPECT_TRUE(captured().sounds().empty());
    EXPECT_EQ(scriptData<PlatData>(p).sound, 0u);
}

} // namespace
