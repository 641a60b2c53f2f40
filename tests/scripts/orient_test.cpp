#include "game/scripts/routines/orient.h"

#include <cstring>

#include "game/core/rotation.h"
#include "game/player/player.h"
#include "game/scripts/routines/steer.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using scriptfix::RoutineTest;
using scriptfix::xyz;

// A flyer and the hero.
class Orient : public RoutineTest {
  protected:
    Object* flyer = nullptr;
    Object* hero = nullptr;
    void SetUp() override {
        RoutineTest::SetUp();
        const uint32_t def = img.objectDef(0, "flyer___");
        load({def});
        flyer = spawn(img.at<ObjectDef>(def));
        hero = playerObject();
        std::memset(static_cast<void*>(hero), 0, sizeof(Object));
        gGameState->player = hero;
    }
};

struct SideCase {
    const char* name;
    SVector hero;
    int16_t yaw;
    int32_t onSide, ahead, aheadFlat;
};
// The flyer at the origin; d = flyer - hero. Under Rz(-yaw) the local y of d decides the side, its local
// x whether the hero lies ahead.
const SideCase kSideCases[] = {
    {"HeroAtMinusY", {0, -500, 0}, 0, 1, 0, 0},
    {"HeroAtPlusY", {0, 500, 0}, 0, 0, 0, 0},
    {"HeroAtPlusX", {500, 0, 0}, 0, 0, 1, 1},
    {"HeroAtMinusX", {-500, 0, 0}, 0, 0, 0, 0},
    {"QuarterTurnPutsPlusXOnTheSide", {500, 0, 0}, 1024, 1, 0, 0},
    {"QuarterTurnPutsPlusYAhead", {0, 500, 0}, 1024, 0, 1, 1},
};

class OrientSides : public Orient, public ::testing::WithParamInterface<SideCase> {};

TEST_P(OrientSides, PlayerOnSideAndAhead) {
    const SideCase& c = GetParam();
    hero->pos = c.hero;
    flyer->rot.z = c.yaw;
    EXPECT_EQ(objectPlayerOnSide(flyer, gGameState), c.onSide);
    EXPECT_EQ(objectPlayerAhead(flyer, gGameState), c.ahead);
    EXPECT_EQ(objectPlayerAheadFlat(flyer, gGameState), c.aheadFlat);
}

INSTANTIATE_TEST_SUITE_P(Table, OrientSides, ::testing::ValuesIn(kSideCases), CaseName());

TEST_F(Orient, ApproachSpeedSlowsWithTheHeroBehindButNotBelowTheMinimum) {
    struct Case {
        int16_t heroY;
        int16_t expected;
    } cases[] = {
        {-100, 60},  // e = 100 > 0: ahead, the base
        {0, 60},     // e = 0 takes the slow branch: base + 0
        {104, 40},   // e = -104: base + (-104 / 5 = -20)
        {400, 20},   // base - 80 is below the minimum
        {200, 20},   // base + (-40) equals the minimum
    };
    for (const Case& c : cases) {
        hero->pos = SVector{0, c.heroY, 0};
        EXPECT_EQ(objectApproachSpeed(flyer, gGameState, 60, 20, 0), c.expected) << c.heroY;
    }
}

TEST_F(Orient, FlippedAndUpright) {
    flyer->rot = SVector{2048, 0, 300};
    EXPECT_EQ(objectIsFlipped(flyer), 1);
    flyer->rot = SVector{0, 0, 300};
    EXPECT_EQ(objectIsFlipped(flyer), 0);
    flyer->rot = SVector{4096, -4096, 7};
    EXPECT_EQ(objectIsUpright(flyer), 1);
    EXPECT_EQ(flyer->rot.x, 0) << "masked and stored back";
    flyer->rot = SVector{5000, 0, 0};
    EXPECT_EQ(objectIsUpright(flyer), 0);
    EXPECT_EQ(flyer->rot.x, 5000 & 4095);
}

TEST_F(Orient, PointsAlongTheLocalVertical) {
    flyer->pos = SVector{100, 200, 300};
    flyer->rot = SVector{1024, 0, 0}; // a quarter turn about x: local up points along -y
    SVector up{}, down{};
    objectPointAlongUp(&up, flyer, 400);
    objectPointAlongDown(&down, flyer, 400);
    EXPECT_EQ(xyz(up), (std::array<int, 3>{100, 200 - 400, 300}));
    EXPECT_EQ(xyz(down), (std::array<int, 3>{100, 200 + 400, 300}));
}

// Sixteen steps of 64 turn the flyer a quarter turn about its own x axis around a pivot `arm` along its
// local up axis; a step of 0 only re-places it at the arm's end.
TEST_F(Orient, LoopStepsTurnAboutThePivot) {
    const int16_t arm = 1000;
    flyer->pos = SVector{0, 0, 0};
    const uint32_t pivot = 0; // x 0, y 0
    objectLoopBackward(flyer, pivot, arm, arm, 0);
    EXPECT_EQ(xyz(flyer->pos), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(xyz(flyer->rot), (std::array<int, 3>{0, 0, 0}));
    // Each step's products are truncated, so sixteen steps drift by a few units.
    for (int i = 0; i < 16; ++i)
        objectLoopBackward(flyer, pivot, arm, arm, 64);
    EXPECT_NEAR((flyer->rot.x + 4096) % 4096, 4096 - 1024, 16);
    EXPECT_NEAR(flyer->pos.y, -arm, 24) << "a quarter of the loop swings it to the side";
    EXPECT_NEAR(flyer->pos.z, arm, 24);
    // The forward loop mirrors it: the pivot below, the turn the other way.
    Object* other = spawn(flyer->def);
    for (int i = 0; i < 16; ++i)
        objectLoopForward(other, pivot, int16_t(-arm), arm, 64);
    EXPECT_NEAR(other->rot.x, 1024, 16);
    EXPECT_NEAR(other->pos.y, -arm, 24);
    EXPECT_NEAR(other->pos.z, -arm, 24);
}

TEST_F(Orient, ApproachHeightStepsOrArrives) {
    struct Case {
        int16_t z, target, step, after;
    } cases[] = {{0, 100, 30, 30}, {0, 30, 30, 30}, {100, 0, 30, 70}, {10, 0, 30, 0}};
    for (const Case& c : cases) {
        flyer->pos.z = c.z;
        objectApproachHeight(flyer, c.target, c.step);
        EXPECT_EQ(flyer->pos.z, c.after) << c.z << " to " << c.target;
    }
}

TEST_F(Orient, TurnTowardThePlayerFacesItWithinSteps) {
    hero->pos = SVector{1000, 0, 0}; // facing +x is the yaw 1024 (forward is local -y)
    int turns = 0;
    while (turnTowardPlayer(flyer, gGameState, 100) == 0 && turns < 20)
        ++turns;
    EXPECT_EQ(turns, 10);
    EXPECT_EQ(flyer->rot.z, 1024);
    EXPECT_EQ(yawFacing(0, -5), 0);
}

TEST_F(Orient, ClampRadiusKeepsAPointInTheRing) {
    struct Case {
        const char* name;
        SVector point;
        int32_t result;
        SVector after;
    } cases[] = {
        {"Inside", {500, 0, 7}, RING_INSIDE, {500, 0, 7}},
        {"PushedOut", {0, 100, 7}, RING_PUSHED_OUT, {0, 300, 7}},
        {"PulledIn", {-3000, 0, 7}, RING_PULLED_IN, {-800, 0, 7}},
        {"OnTheCentre", {0, 0, 7}, RING_INSIDE, {0, 0, 7}},
    };
    for (Case c : cases) {
        EXPECT_EQ(clampRadius2D(&c.point, SVector{0, 0, 99}, 300, 800), c.result) << c.name;
        EXPECT_EQ(xyz(c.point), xyz(c.after)) << c.name;
    }
}

TEST_F(Orient, MoveTowardAPointStepsThenSnaps) {
    flyer->pos = SVector{0, 0, 0};
    EXPECT_EQ(moveTowardPoint(flyer, gGameState, SVector{300, 400, 0}, 100), 0);
    EXPECT_EQ(xyz(flyer->pos), (std::array<int, 3>{60, 80, 0}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(moveTowardPoint(flyer, gGameState, SVector{300, 400, 0}, 100), 0);
    EXPECT_EQ(moveTowardPoint(flyer, gGameState, SVector{300, 400, 0}, 100), 0) << "exactly one step left";
    EXPECT_EQ(moveTowardPoint(flyer, gGameState, SVector{300, 400, 0}, 100), 1);
    EXPECT_EQ(xyz(flyer->pos), (std::array<int, 3>{300, 400, 0}));
}

} // namespace
