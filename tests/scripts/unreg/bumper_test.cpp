// The bumper car: parked, boarded, driven by the pad, bumped, rammed and shattered; wandering.
#include "game/scripts/unreg/bumper.h"

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/objects/objref.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint32_t kRight = 0x8;

class Bumper : public ScriptTest {
  protected:
    std::vector<Object*> cars;
    // `n` cars along x, 2000 apart, placement yaw 0.
    void build(int n = 1) {
        const uint32_t t = type("car", "bumpcar_");
        std::vector<uint32_t> ps;
        for (int i = 0; i < n; ++i)
            ps.push_back(level().place(t, int16_t(2000 * i), 0, 0));
        loadWithReason();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.headingCopy = 0;
        heroAt(0, 0, 50);
        for (uint32_t p : ps)
            cars.push_back(spawn(p));
    }
    BumperCarData& d(int i = 0) { return scriptData<BumperCarData>(cars[size_t(i)]); }
    void board(int i = 0) {
        Touch t;
        t.otherKind = kContactStoodOn;
        touch(cars[size_t(i)], t);
    }
    void ram(int i, Object* by) {
        Touch t;
        t.otherKind = 1;
        t.thisKind = 2;
        t.other = by;
        touch(cars[size_t(i)], t);
    }
};

// Parked, a car does not move; the hero standing in it is seated 100 above it, facing its way, and the
// car becomes driven.
TEST_F(Bumper, ParkedUntilTheHeroStandsInIt) {
    build();
    EXPECT_EQ(d().state, BUMPER_PARKED);
    EXPECT_EQ(d().speed, 112);
    EXPECT_EQ(d().hitPoints, 3);
    frames(5);
    EXPECT_EQ(xyz(cars[0]->pos), (std::array<int, 3>{0, 0, 0}));
    board();
    frames();
    EXPECT_EQ(d().state, BUMPER_DRIVEN);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{0, 0, 100}));
    EXPECT_EQ(hero->rot.z, 1024);
}

// Driven, a held direction turns the car by at most 128 a frame toward camera heading + offset - 1024;
// with no button it keeps its yaw; it moves 112 a frame along its yaw.
TEST_F(Bumper, DrivenCarTurnsTowardThePadAndKeepsItsYawWithout) {
    build();
    d().state = BUMPER_DRIVEN;
    pads(0, kRight); // target 0
    cars[0]->rot.z = 512;
    frames();
    EXPECT_EQ(cars[0]->rot.z, 384);
    frames(3);
    EXPECT_EQ(cars[0]->rot.z, 0);
    pads(0, 0);
    const int16_t x = cars[0]->pos.x;
    frames();
    EXPECT_EQ(cars[0]->rot.z, 0);
    EXPECT_EQ(cars[0]->pos.x - x, 112);
}

// A bump reverses the speed once a frame however many contacts come; the car then speeds up by 8 a frame
// through 0 to 64 and the bump is over.
TEST_F(Bumper, BumpReversesOncePerFrameAndRecoversToSixtyFour) {
    build();
    d().state = BUMPER_DRIVEN;
    Touch wall;
    wall.otherKind = CONTACT_TERRAIN;
    wall.push = SVector{3, -2, 0};
    touch(cars[0], wall);
    touch(cars[0], wall);
    EXPECT_EQ(d().speed, -112);
    EXPECT_EQ(xyz(cars[0]->pos), (std::array<int, 3>{12, -8, 0})) << "twice the push, each contact";
    int n = 0;
    while (d().bump != 0 && n < 100) {
        frames();
        ++n;
    }
    EXPECT_EQ(n, (112 + 64) / 8);
    EXPECT_EQ(d().speed, 64);
}

// Rams count only from a hero-driven car, while this car is younger than 120 frames, once in 10 frames;
// the third shatters and removes it.
TEST_F(Bumper, ThreeRamsFromADrivenCarShatterIt) {
    build(2);
    d(1).state = BUMPER_DRIVEN;
    ram(0, cars[1]);
    EXPECT_EQ(d(0).hitPoints, 2);
    ram(0, cars[1]);
    EXPECT_EQ(d(0).hitPoints, 2) << "cool-down";
    frames(10);
    ram(0, cars[1]);
    EXPECT_EQ(d(0).hitPoints, 1);
    frames(10);
    const ObjectRef ref = [&] { ObjectRef r; objectRefSet(&r, cars[0]); return r; }();
    ram(0, cars[1]);
    frames();
    EXPECT_TRUE(gone(ref));
}

TEST_F(Bumper, RamsCountOnlyFromDrivenCarsOnYoungCars) {
    build(2);
    ram(0, cars[1]);
    EXPECT_EQ(d(0).hitPoints, 3) << "the other car is parked";
    EXPECT_EQ(d(0).speed, -112) << "still a bump";
    d(1).state = BUMPER_DRIVEN;
    frames(120);
    ram(0, cars[1]);
    EXPECT_EQ(d(0).hitPoints, 3) << "120 frames old";
    frames();
    const int32_t speed = d(0).speed;
    Touch heroRam;
    heroRam.otherKind = 1;
    heroRam.thisKind = 2;
    touch(cars[0], heroRam);
    EXPECT_EQ(d(0).bumped, 0) << "the hero is no bump";
    EXPECT_EQ(d(0).speed, speed);
}

// A wandering car recovering from a bump draws a new turn direction when its speed passes exactly 0 and
// turns 64 a frame while the speed is positive.
TEST_F(Bumper, WanderingRecoveryTurnsWhileTheSpeedIsPositive) {
    build();
    d().state = BUMPER_WANDER;
    d().speed = -16;
    d().bump = 1;
    frames();
    EXPECT_EQ(d().speed, -8);
    EXPECT_EQ(cars[0]->rot.z, 0);
    frames();
    EXPECT_EQ(d().speed, 0);
    EXPECT_EQ(cars[0]->rot.z, 0);
    const int32_t dir = d().turnDirection;
    frames();
    EXPECT_EQ(cars[0]->rot.z, dir == 1 ? 64 : -64);
}

} // namespace
