// The orbiting platform and its poles: the orbit, the throw, the straight flight, walls and captures.
#include <gtest/gtest.h>

#include "game/core/maths.h"
#include "scripts/circuit/circuit_fixture.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

// Flies one platform between two poles of the same group and checks its state, angle and radius
// against the states of the poles. Set-up leaves it circling the first pole, which starts as the
// holder, while the second stands idle 3000 away. A throw releases the holder and sends the
// platform off in a straight line, and a touch reported to a pole can capture it again.
class Orbit : public CircuitTest {
  protected:
    uint32_t plat = 0, pole0 = 0, pole1 = 0;
    Object *p = nullptr, *a = nullptr, *b = nullptr;
    void SetUp() override {
        CircuitTest::SetUp();
        plat = level().place(type("orbplat", "orbplat_", {}, 60), 0, 0, 0);
        const uint32_t pole = type("orbpole", "orbpole_", {}, 30);
        pole0 = level().place(pole, 0, 0, 0);
        pole1 = level().place(pole, 3000, 0, 0);
        // The first word starts as -5, which is no pole's number, so the 0 and 1 read back later
        // must have been written over it.
        level().params(pole0, ParamBlock().i32(-5).i32(POLE_HOLDING));
        level().params(pole1, ParamBlock().i32(-5).i32(POLE_IDLE));
        level().group({plat, pole0, pole1});
        loadOrFail();
        a = spawn(pole0);
        b = spawn(pole1);
        p = spawn(plat);
    }
    OrbplatData& d() { return scriptData<OrbplatData>(p); }
    void wall() {
        Touch t;
        t.otherKind = CONTACT_TERRAIN;
        touch(p, t);
    }
    // The rider's tail whip throws the platform off its first pole.
    void throwOff() {
        // The rider has to be on the platform before the button is read. The pad is cleared
        // afterwards so that later frames see no second whip.
        standOn(p);
        pads(PAD_TAIL_WHIP);
        frames(1);
        pads(0);
    }
    // The pole receives this contact, with the platform as the other object.
    void poleTouched(Object* pole) {
        Touch t;
        t.other = p;
        touch(pole, t);
    }
};

TEST_F(Orbit, PolesTakeTheirNumbersFromTheirPlaceInTheGroup) {
    EXPECT_EQ(rdI32(ptr32<uint8_t>(a->params, 4)), 0);
    EXPECT_EQ(rdI32(ptr32<uint8_t>(b->params, 4)), 1);
    EXPECT_EQ(a->state(), POLE_HOLDING);
}

TEST_F(Orbit, CirclesItsFirstPoleCarryingItsRider) {
    // The orbit starts at angle -1024, a quarter turn back, with radius 800: the cosine is 0 and
    // the sine -1, hence y = -800.
    EXPECT_EQ(xyz(p->pos), (std::array<int, 3>{0, -800, 0}));
    heroAt(0, -800, 50);
    standOn(p);
    frames(1);
    EXPECT_EQ(d().angle, -1024 + kOrbitStep);
    EXPECT_EQ(p->pos.x, (rcos(-992) * 800) >> 12);
    EXPECT_EQ(p->pos.y, (rsin(-992) * 800) >> 12);
    EXPECT_EQ(hero->pos.x, p->pos.x);
    EXPECT_EQ(hero->pos.y, p->pos.y);
}

TEST_F(Orbit, ATailWhipThrowsItAlongTheTangentUntilAPoleCatchesIt) {
    standOn(p);
    pads(PAD_TAIL_WHIP);
    captured().clear();
    frames(1);
    ASSERT_EQ(p->state(), ORBIT_STRAIGHT);
    // The platform first takes its orbit step to -992, then turns a quarter circle onto the
    // tangent, giving 32.
    EXPECT_EQ(d().angle, -992 + 1024);
    EXPECT_EQ(a->state(), POLE_RELEASED);
    EXPECT_EQ(captured().sounds().at(0).id, kOrbitThrowSound);
    pads(0);
    const SVector before = p->pos;
    frames(10);
    EXPECT_EQ(p->state(), ORBIT_STRAIGHT);
    // The speed is 56 a frame, and the shift truncates each frame's x step to 55, so the sum is
    // taken per frame and then multiplied by ten.
    EXPECT_EQ(p->pos.x - before.x, 10 * ((rcos(32) * 56) >> 12));
    // The released pole is idle again after 30 frames.
    frames(20);
    EXPECT_EQ(a->state(), POLE_IDLE);
}

TEST_F(Orbit, AWallTurnsItBackAtMostOnceInFourFrames) {
    throwOff();
    const int32_t angle = d().angle;
    captured().clear();
    wall();
    EXPECT_EQ(d().angle, (angle + 2048) & 4095);
    EXPECT_EQ(d().pole, -1);
    EXPECT_EQ(captured().sounds().at(0).id, kOrbitWallSound);
    // Three frames after the first turn a wall is still ignored, and the fourth allows it. The
    // angle goes from 32 to 2080 and back to 32, wrapped at 4096.
    frames(3);
    wall();
    EXPECT_EQ(d().angle, (angle + 2048) & 4095);
    frames(1);
    wall();
    EXPECT_EQ(d().angle, angle & 4095);
}

TEST_F(Orbit, ACapturedOrbitStartsAtTheTouchingDistanceAndShrinksToItsRadius) {
    throwOff();
    p->pos = SVector{1800, 0, 0};
    poleTouched(b);
    EXPECT_EQ(b->state(), POLE_HOLDING);
    EXPECT_EQ(p->state(), ORBIT_CIRCLING);
    EXPECT_EQ(d().pole, 1);
    EXPECT_EQ(d().radius, 1200);
    frames(1);
    EXPECT_EQ(d().radius, 1200 - 32);
    // From 1200, steps of 32 would pass 800 on the thirteenth frame and reach 784, so the radius
    // must be held at its final value.
    frames(20);
    EXPECT_EQ(d().radius, kOrbitRadius);
}

TEST_F(Orbit, NoCaptureByThePoleItJustLeft) {
    throwOff();
    poleTouched(a);
    EXPECT_EQ(p->state(), ORBIT_STRAIGHT);
    EXPECT_EQ(a->state(), POLE_RELEASED);
}

TEST_F(Orbit, ItsDeathSignalSendsItHomeThroughAShrink) {
    throwOff();
    p->pos = SVector{1800, 0, 0};
    poleTouched(b);
    // This word of the platform's placement record is its death signal, and the next frame acts on
    // it.
    wr32(placement(plat)->raw + 44, 1);
    frames(1);
    ASSERT_EQ(p->state(), ORBIT_SHRINKING);
    frames(20);
    EXPECT_EQ(p->state(), ORBIT_STRAIGHT);
    EXPECT_TRUE(p->flags & OBJ_HIDDEN);
    EXPECT_EQ(b->state(), POLE_RELEASED);
}

} // namespace
