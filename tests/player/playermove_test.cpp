#include "game/player/playermove.h"

#include <gtest/gtest.h>

#include "player/hero_fixture.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "game/camera/cameramath.h"
#include "game/core/input.h"
#include "game/core/maths.h"
#include "game/core/window.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/services.h"
#include "game/player/playercontact.h"
#include "game/render/geometry.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "game/render/worldtree.h"
#include "platform/sys/keys.h"
#include "platform/sys/window.h"
#include "support/casenames.h"

namespace {

// A hero whose speed curve steps one speed index a frame: thresholds 2..7 over six steps, so that the
// step frame k (1..6) selects index k - 1. It runs from index 4 (limit 5), and a light push of the
// stick holds it below the middle threshold (index 3). Its body sphere (centre 200 up, radius 130) is
// clear of the floor it stands on and meets a ceiling while its feet are within 256 of it, as the
// wall-mode entry from a jump expects.
HeroSpec moveHeroSpec() {
    HeroSpec s = referenceHeroSpec();
    s.spheres[kHeroBodySegment] = {CollisionSphereSpec{0x2000, 0, 0, {0, 0, 200}, 130}};
    s.speedTable = {4, 8, 12, 16, 20, 24};
    s.jumpTable = {30, 32, 34, 36, 38, 40};
    s.thresholdTable = {2, 3, 4, 5, 6, 7};
    s.speedLimit = 5;
    return s;
}
constexpr int kSteps = 6;
constexpr int kSpeeds[kSteps] = {4, 8, 12, 16, 20, 24};

// The hero tests' level (floor square, wall along x = 512 facing -x, an edge at y = 512) with a second
// room far away: a sticky wall along x = 4512 facing -x and, short of it, a sticky ceiling at z = 600.
LevelSpec moveLevelSpec() {
    LevelSpec s = heroTestLevelSpec();
    WorldMesh& m = s.world;
    const auto v = [&m](int16_t x, int16_t y, int16_t z) {
        m.vertices.push_back({x, y, z});
        return uint16_t(m.vertices.size() - 1);
    };
    // Floor of the second room: 3000..4512 on x, -1024..1024 on y.
    const uint16_t f0 = v(3000, -1024, 0), f1 = v(4512, -1024, 0), f2 = v(4512, 1024, 0), f3 = v(3000, 1024, 0);
    // The sticky wall at x = 4512 facing -x, up to z = 2000.
    const uint16_t w0 = v(4512, -1024, 0), w1 = v(4512, 1024, 0), w2 = v(4512, 1024, 2000), w3 = v(4512, -1024, 2000);
    // The sticky ceiling at z = 600 over 3000..4000 on x, facing down.
    const uint16_t c0 = v(3000, -1024, 600), c1 = v(4000, -1024, 600), c2 = v(4000, 1024, 600), c3 = v(3000, 1024, 600);
    m.leaves.push_back({{f0, f1, f2},
                        {f0, f2, f3},
                        {w0, w2, w1, SURFACE_STICKY},
                        {w0, w3, w2, SURFACE_STICKY},
                        {c0, c2, c1, SURFACE_STICKY},
                        {c0, c3, c2, SURFACE_STICKY}});
    return s;
}
constexpr int16_t kStickyWallX = 4512;

class HeroMove : public Hero {
  protected:
    void begin(const HeroSpec& spec = moveHeroSpec(), const LevelSpec& level = moveLevelSpec()) {
        collisionMargin = 320; // a level load elsewhere may have left its own
        start(spec, level);
        objectListPush(gs->objectList, hero);
        gs->camera->rotation[2] = 0;
    }
    // One frame of the parts of the game frame that move the hero.
    void step(int32_t x = 0, int32_t y = 0, uint32_t pressed = 0, uint32_t held = 0) {
        heroMoveFrame(gs, x, y, pressed, held);
        gs->drawParity ^= 1;
    }
    void place(int16_t x, int16_t y, int16_t z, int16_t heading) {
        hero->pos = hero->refPos = SVector{x, y, z};
        hero->rot.z = heading;
        ps->setI16(pst::kHeading, heading);
        ps->setI16(pst::kTargetHeading, heading);
        for (int a = 0; a < 3; ++a)
            ps->setI16(pst::kPrevRotation + 2 * uint32_t(a), (&hero->rot.x)[a]);
    }
    int32_t vz() { return playerVelocity(hero)[2]; }
    bool grounded() { return ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND; }
};

// Falling, landing, standing -------------------------------------------------------------------------

TEST_F(HeroMove, FallsUnderGravityToTheTerminalSpeedThenLandsAndStands) {
    begin();
    place(0, 0, 3000, 2048);
    playerStateWord(hero) = PS_FALL;
    ps->setI16(pst::kContactFlags, 0);
    int32_t z = 3000, speed = 0;
    int frames = 0;
    while (z + std::max(speed - 4, -60) > 200 && frames < 200) {
        step();
        speed = std::max(speed - 4, -60); // gravity -4 a frame, never faster than the terminal 60
        z += speed;
        ASSERT_EQ(vz(), speed) << "frame " << frames;
        ASSERT_EQ(hero->pos.z, z) << "frame " << frames;
        ASSERT_FALSE(grounded());
        ++frames;
    }
    EXPECT_EQ(speed, -60);
    for (int i = 0; i < 6; ++i)
        step();
    EXPECT_EQ(hero->pos.z, 0);
    EXPECT_TRUE(grounded());
    // Standing: frame after frame the hero stays where it is, on the floor.
    for (int i = 0; i < 20; ++i) {
        step();
        ASSERT_EQ(hero->pos.x, 0);
        ASSERT_EQ(hero->pos.y, 0);
        ASSERT_EQ(hero->pos.z, 0);
        ASSERT_TRUE(grounded());
    }
    EXPECT_NE(hero->groundPoly, 0u); // the floor it stands on
}

struct GravityCase {
    const char* name;
    uint32_t state;
    uint32_t playerFlags;
    uint32_t objectFlags;
    uint32_t held;
    int32_t expected;
};
class Gravity : public HeroMove, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(Gravity, EachStateFallsByItsOwnGravity) {
    const GravityCase& c = GetParam();
    begin();
    ps->setI16(pst::kGravityDuckJump, -3);
    ps->setI16(pst::kGravityLaunch, -7);
    hero->script[kPlayerGravityWord] = uint32_t(-99);
    playerStateWord(hero) = c.state;
    playerFlagsWord(hero) |= c.playerFlags;
    hero->flags |= c.objectFlags;
    PadState pad{c.held, 0, 0, 0, 0};
    playerSelectGravity(hero, gs, ps, &pad);
    EXPECT_EQ(int32_t(hero->script[kPlayerGravityWord]), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Gravity,
                         ::testing::Values(GravityCase{"Walk", PS_WALK, 0, 0, PAD_JUMP, -4},
                                           GravityCase{"JumpHeld", PS_JUMP, 0, 0, PAD_JUMP, -2},
                                           GravityCase{"JumpLetGo", PS_JUMP, 0, 0, 0, -4},
                                           GravityCase{"FallHeld", PS_FALL, 0, 0, PAD_JUMP, -2},
                                           GravityCase{"ReboundHeld", PS_REBOUND, 0, 0, PAD_JUMP, -2},
                                           GravityCase{"JumpGravityFlag", PS_WALK, PF_JUMP_GRAVITY, 0, 0, -2},
                                           GravityCase{"DuckJump", PS_DUCK_JUMP, 0, 0, PAD_JUMP, -3},
                                           GravityCase{"KnockBack", PS_KNOCK_BACK, 0, 0, 0, -7},
                                           GravityCase{"SecondFall", PS_FALL_2, 0, 0, 0, -7},
                                           GravityCase{"GravitySuspended", PS_WALK, 0, 0x400000, 0, -99}),
                         CaseName());

// Walking and running --------------------------------------------------------------------------------

struct SteerCase {
    const char* name;
    int16_t cameraHeading;
    int32_t stickX, stickY;
    int32_t dx, dy; // the direction the hero must walk
};
class Steering : public HeroMove, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, WalksAlongTheSpeedCurveInTheStickDirectionSeenFromTheCamera) {
    const SteerCase& c = GetParam();
    begin();
    gs->camera->rotation[2] = c.cameraHeading;
    // Already facing the way the stick points: the walk needs no turn.
    const int16_t heading = int16_t(ratan2(c.dy, c.dx) + 1024);
    // Clear of the floor's diagonal seam and of the wall.
    const int16_t x0 = 200, y0 = -200;
    place(x0, y0, 0, heading);
    int32_t distance = 0;
    for (int f = 0; f < kSteps; ++f) {
        step(c.stickX, c.stickY);
        distance += kSpeeds[f];
        ASSERT_EQ(ps->i16(pst::kSpeedIndex), f) << "frame " << f;
        ASSERT_EQ(hero->pos.x, x0 + c.dx * distance) << "frame " << f;
        ASSERT_EQ(hero->pos.y, y0 + c.dy * distance) << "frame " << f;
        ASSERT_EQ(hero->pos.z, 0);
    }
    // The distance of the first six frames is the sum of the speed table; then the top speed holds.
    EXPECT_EQ(distance, std::accumulate(kSpeeds, kSpeeds + kSteps, 0));
    step(c.stickX, c.stickY);
    EXPECT_EQ(std::abs(hero->pos.x - x0) + std::abs(hero->pos.y - y0), distance + kSpeeds[kSteps - 1]);
    // Run speed: the index reached the run limit (limit - 1).
    EXPECT_GE(ps->i16(pst::kSpeedIndex), ps->i16(pst::kSpeedLimit) - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Steering,
                         ::testing::Values(SteerCase{"UpCameraNorth", 0, 0, -128, 0, 1},
                                           SteerCase{"UpCameraTurnedLeft", 1024, 0, -128, -1, 0},
                                           SteerCase{"UpCameraTurnedRight", 3072, 0, -128, 1, 0},
                                           SteerCase{"DownCameraNorth", 0, 0, 127, 0, -1},
                                           SteerCase{"RightCameraNorth", 0, 127, 0, 1, 0},
                                           SteerCase{"RightCameraBehind", 2048, 127, 0, -1, 0}),
                         CaseName());

TEST_F(HeroMove, OnTheGroundTheHeadingTurnsTowardTheStickByTheTurnRate) {
    begin();
    place(0, 0, 0, 2048);
    // Turn rate ((top step frame - step frame) + A) x B: top 7, A = 8 / B, B = (40 - 8) / 7 = 4.
    const int32_t b = (40 - 8) / 7, a = 8 / b;
    step(127, 0); // wanted heading 1024, a quarter turn away
    EXPECT_EQ(ps->i16(pst::kTargetHeading), 2048 - ((7 - 0) + a) * b + 4096);
    EXPECT_EQ(hero->rot.z, ps->i16(pst::kHeading));
    EXPECT_EQ(ps->i16(pst::kWantedHeading), 1024);
}

struct PushCase {
    const char* name;
    int32_t x, y;
    bool light;
};
class LightPush : public HeroMove, public ::testing::WithParamInterface<PushCase> {};

TEST_P(LightPush, AStickPushBelow96CapsTheSpeedAtWalking) {
    const PushCase& c = GetParam();
    begin();
    place(0, 0, 0, int16_t(ratan2(-c.y, c.x) + 1024));
    int32_t top = 0;
    for (int f = 0; f < 12; ++f) {
        step(c.x, c.y);
        top = std::max<int32_t>(top, ps->i16(pst::kSpeedIndex));
    }
    // The cap holds the step frame below the middle threshold (index 6 / 2 = 3): index 3 at most, short
    // of the run limit (5 - 1).
    if (c.light) {
        EXPECT_EQ(top, 3);
        EXPECT_LT(top, ps->i16(pst::kSpeedLimit) - 1);
    } else {
        EXPECT_EQ(top, kSteps - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LightPush,
                         ::testing::Values(PushCase{"Straight95", 0, -95, true}, PushCase{"Straight96", 0, -96, false},
                                           PushCase{"Diagonal67x68", 67, -68, true},
                                           PushCase{"Diagonal68x68", 68, -68, false}),
                         CaseName());

// Two stick directions whose stick angles differ by exactly `difference`.
bool sticksApart(int32_t difference, int32_t out[4]) {
    const auto angle = [](int32_t x, int32_t y) { return ratan2(-y, x) + 1024; };
    for (int32_t x = -128; x <= 127; x += 1)
        for (int32_t y : {-128, 127}) {
            const int32_t a1 = angle(0, -128), a2 = angle(x, y);
            if (std::abs(angleDiff(a2, a1)) == difference) {
                out[0] = 0, out[1] = -128, out[2] = x, out[3] = y;
                return true;
            }
        }
    for (int32_t y = -128; y <= 127; ++y)
        for (int32_t x : {-128, 127}) {
            if (std::abs(angleDiff(angle(x, y), angle(0, -128))) == difference) {
                out[0] = 0, out[1] = -128, out[2] = x, out[3] = y;
                return true;
            }
        }
    return false;
}

struct SkidCase {
    const char* name;
    int32_t difference;
    bool skids;
};
class SkidAngles : public HeroMove, public ::testing::WithParamInterface<SkidCase> {};

TEST_P(SkidAngles, TheLastTwoGroundStickAnglesAreKeptForTheSkidTest) {
    const SkidCase& c = GetParam();
    int32_t s[4];
    ASSERT_TRUE(sticksApart(c.difference, s));
    begin();
    place(0, 0, 0, 2048);
    playerStateWord(hero) = PS_RUN;
    step(s[0], s[1]);
    step(s[2], s[3]);
    // The skid test compares this frame's stick angle (+120) with the last ground frame's (+122) and
    // skids at 1422 or more.
    const int32_t now = ps->i16(pst::kStickAngle), last = ps->i16(pst::kStickAngle2);
    EXPECT_NE(now, 0);
    EXPECT_NE(last, 0);
    EXPECT_EQ(std::abs(angleDiff(now, last)), c.difference);
    EXPECT_EQ(std::abs(angleDiff(now, last)) >= 1422, c.skids);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkidAngles,
                         ::testing::Values(SkidCase{"Apart1421", 1421, false}, SkidCase{"Apart1422", 1422, true}),
                         CaseName());

TEST_F(HeroMove, WalkingIntoAWallPushesAtTheFixedMiddleSpeed) {
    begin();
    place(300, 0, 0, 1024); // facing +x, the wall at x = 512 faces -x
    // A light push of the stick keeps the hero walking: at full push it would reach the run before the
    // wall, and a running hero does not push.
    for (int f = 0; f < 30; ++f)
        step(90, 0);
    EXPECT_TRUE(ps->u16(pst::kContactFlags) & CONTACT_WALL_PUSH);
    EXPECT_TRUE(ps->u16(pst::kContactFlags) & CONTACT_SIDE);
    EXPECT_LT(hero->pos.x, 512);
    EXPECT_EQ(playerStateWord(hero), PS_PUSH);
    // Walk and push keep step frame threshold[4] against a wall, above the light push's cap.
    step(90, 0);
    EXPECT_EQ(playerStateWord(hero), PS_PUSH);
    EXPECT_EQ(ps->i16(pst::kSpeedStepFrame), 6);
}

TEST_F(HeroMove, SlidingOnFlatGroundReadsNoSlopeAndLeavesTheStepFrame) {
    begin();
    place(0, 0, 0, 2048);
    playerStateWord(hero) = PS_SLIDE;
    gPlayerContact.normal = SVector{0, 0, 4096};
    ps->setI16(pst::kSpeedStepFrame, 5);
    gs->rawPads[0] = PadState{0, 0, 0, 0, -128};
    playerSteer(hero, gs, ps, &gs->pads[0]);
    playerSpeedUpdate(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(ps->i16(pst::kSlopeAngle), 4096);
    EXPECT_EQ(ps->i16(pst::kSpeedStepFrame), 5);
}

struct SlideCase {
    const char* name;
    int32_t stickX, stickY; // the slope falls toward -y
    int16_t stepBefore, stepAfter;
};
class SlopeSlide : public HeroMove, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlopeSlide, SteeringAgainstTheSlopeBrakesTheSlideDownToStep3) {
    const SlideCase& c = GetParam();
    begin();
    place(0, 0, 0, 2048);
    playerStateWord(hero) = PS_SLIDE;
    ps->setI16(pst::kSlopePushLength, 64);
    gPlayerContact.normal = SVector{0, -1500, 3811}; // a slope facing -y: the slide goes -y
    ps->setI16(pst::kSpeedStepFrame, c.stepBefore);
    gs->rawPads[0] = PadState{0, 0, 0, c.stickX, c.stickY};
    playerSteer(hero, gs, ps, &gs->pads[0]);
    playerSpeedUpdate(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(ps->i16(pst::kSpeedStepFrame), c.stepAfter);
    EXPECT_LT(ps->i16(pst::kSlopePush + 2), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopeSlide,
                         ::testing::Values(SlideCase{"DownTheSlopeSpeedsUp", 0, 127, 4, 5},
                                           SlideCase{"AgainstTheSlopeBrakes", 0, -128, 5, 4},
                                           SlideCase{"AgainstTheSlopeStopsBrakingAt3", 0, -128, 3, 3},
                                           SlideCase{"SlowSlidesSpeedUpAnyway", 0, -128, 1, 2}),
                         CaseName());

TEST_F(HeroMove, TheHeadTurnsTowardTheCameraByAtMost128AFrame) {
    begin();
    place(0, 0, 0, 0);
    gs->camera->position = SVector{1000, 0, 0}; // at +x: a quarter turn from heading 0
    for (int i = 1; i <= 10; ++i) {
        playerFaceTarget(hero, gs, ps, 0);
        ASSERT_EQ(ps->i16(pst::kExitWord), std::min(128 * i, 1024)) << "call " << i;
    }
}

// The move step's arithmetic -------------------------------------------------------------------------

struct WrapCase {
    const char* name;
    uint8_t level;
    int16_t startX;
    int16_t heading;
    int16_t expectedX;
};
class PositionWrap : public HeroMove, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(PositionWrap, OutsideLevels4And5And7ThePositionWrapsAt16Bits) {
    const WrapCase& c = GetParam();
    begin();
    gs->currentLevel = c.level;
    place(c.startX, 0, 0, c.heading);
    playerStateWord(hero) = PS_RUN;
    ps->setI16(pst::kStickAngle, 1024);
    ps->setI16(pst::kSpeedStepFrame, 6); // top speed, 24
    PadState pad{};
    playerMoveStep(hero, gs, ps, &pad);
    EXPECT_EQ(hero->pos.x, c.expectedX);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionWrap,
                         ::testing::Values(WrapCase{"Level0Wraps", 0, 32760, 1024, -32752},
                                           WrapCase{"Level6Wraps", 6, 32760, 1024, -32752},
                                           WrapCase{"Level4Stops", 4, 30160, 1024, 30167},
                                           WrapCase{"Level5Stops", 5, 30160, 1024, 30167},
                                           WrapCase{"Level7Stops", 7, 30160, 1024, 30167},
                                           WrapCase{"Level7StopsBelow", 7, -30160, 3072, -30168},
                                           WrapCase{"Level0WrapsBelow", 0, -32760, 3072, 32752}),
                         CaseName());

struct DecayCase {
    const char* name;
    int32_t velocity;
    int32_t after;
};
class PushVelocity : public HeroMove, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(PushVelocity, ThePushVelocityMovesTheHeroAndDecaysByAQuarterAtLeastOne) {
    const DecayCase& c = GetParam();
    begin();
    place(0, 0, 0, 2048);
    playerVelocity(hero)[0] = c.velocity;
    playerVelocity(hero)[1] = -c.velocity;
    PadState pad{};
    playerMoveStep(hero, gs, ps, &pad);
    EXPECT_EQ(hero->pos.x, c.velocity);
    EXPECT_EQ(hero->pos.y, -c.velocity);
    EXPECT_EQ(playerVelocity(hero)[0], c.after);
    EXPECT_EQ(playerVelocity(hero)[1], -c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, PushVelocity,
                         ::testing::Values(DecayCase{"MinusOne", -1, 0}, DecayCase{"MinusEight", -8, -6},
                                           DecayCase{"PlusOne", 1, 0}, DecayCase{"PlusEight", 8, 6},
                                           DecayCase{"PlusThree", 3, 2}),
                         CaseName());

TEST_F(HeroMove, AStepFramePastEveryThresholdTakesTheLastSpeed) {
    begin();
    place(0, 0, 0, 1024);
    playerStateWord(hero) = PS_RUN;
    ps->setI16(pst::kStickAngle, 1024);
    ps->setI16(pst::kSpeedStepFrame, 30000);
    PadState pad{};
    playerMoveStep(hero, gs, ps, &pad);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), kSteps - 1);
    EXPECT_EQ(hero->pos.x, kSpeeds[kSteps - 1]);
    // Out-of-range indexes read the nearest entry, never past the table.
    EXPECT_EQ(playerSpeedEntry(ps, 99), kSpeeds[kSteps - 1]);
    EXPECT_EQ(playerSpeedEntry(ps, -5), kSpeeds[0]);
}

TEST_F(HeroMove, AFullStickPushDoesNotOverflowTheSquaredPush) {
    begin();
    place(0, 0, 0, 2048);
    step(-128, -128); // 2 x 128 squared: a full push, no light-push cap
    EXPECT_FALSE(playerFlagsWord(hero) & PF_FRAME_20);
    EXPECT_EQ(ps->i16(pst::kStickAngle), ratan2(128, -128) + 1024);
}

TEST_F(HeroMove, AJumpAcrossTheWholeMapMeasuresWithoutOverflow) {
    begin();
    place(30000, 30000, 0, 2048);
    ps->setI16(pst::kTakeOff, -30000);
    ps->setI16(pst::kTakeOff + 2, -30000);
    ps->setI16(pst::kContactFlags, CONTACT_ON_GROUND); // landing now, in the air last frame
    PadState pad{};
    playerLandOrWalk(hero, gs, ps, &pad);
    EXPECT_EQ(ps->i16(pst::kJumpDistance), INT16_MAX); // 84852 units, as far as the word holds
    place(300, 400, 0, 2048);
    ps->setI16(pst::kTakeOff, 0);
    ps->setI16(pst::kTakeOff + 2, 0);
    playerLandOrWalk(hero, gs, ps, &pad);
    EXPECT_EQ(ps->i16(pst::kJumpDistance), 500);
}

// Wall mode ------------------------------------------------------------------------------------------

struct EntryCase {
    const char* name;
    uint32_t state;
    int16_t normalZ;
    bool sticky;
    uint32_t playerFlags;
    int32_t mode;
    uint32_t stateAfter;
    int16_t anim;
};
class WallEntry : public HeroMove, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(WallEntry, ASurfaceEntersWallWalkingOrRecoversOntoASteepFloor) {
    const EntryCase& c = GetParam();
    begin();
    place(0, 0, 0, 2048);
    playerStateWord(hero) = c.state;
    static Addr32 plain = space32::allocStatic(16, 4);
    gPlayerContact.surface = c.sticky ? stickyBoxSurface() : plain;
    gPlayerContact.normal = SVector{0, int16_t(-isqrt(uint32_t(4096 * 4096 - c.normalZ * c.normalZ))), c.normalZ};
    playerFlagsWord(hero) |= c.playerFlags;
    PadState pad{};
    playerEnterWallMode(hero, gs, ps, &pad);
    EXPECT_EQ(playerMovementMode(hero), c.mode);
    EXPECT_EQ(playerStateWord(hero), c.stateAfter);
    if (c.mode == PLAYER_MODE_WALL) {
        EXPECT_EQ(hero->anim, c.anim);
        EXPECT_EQ(vz(), 0);
        if (c.anim == 38) {
            EXPECT_EQ(hero->frame, animFrameCount(hero) - 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallEntry,
    ::testing::Values(EntryCase{"WalkNormalZ2800", PS_WALK, 2800, true, 0, PLAYER_MODE_WALL, PS_WALK, 12},
                      EntryCase{"WalkNormalZ2801", PS_WALK, 2801, true, 0, PLAYER_MODE_WALL, PS_RECOVER, 38},
                      EntryCase{"RunNormalZ2801", PS_RUN, 2801, true, 0, PLAYER_MODE_WALL, PS_RECOVER, 38},
                      EntryCase{"JumpNormalZ2801", PS_JUMP, 2801, true, 0, PLAYER_MODE_WALL, PS_WALK, 12},
                      EntryCase{"NotSticky", PS_WALK, 0, false, 0, PLAYER_MODE_NORMAL, PS_WALK, 0},
                      EntryCase{"StickToAnything", PS_WALK, 0, false, PF_STICK_ANY, PLAYER_MODE_WALL, PS_WALK, 12}),
    CaseName());

TEST_F(HeroMove, ANormalStraightUpGetsAnXBeforeItsAnglesAreTaken) {
    begin();
    place(0, 0, 0, 2048);
    gPlayerContact.surface = stickyBoxSurface();
    gPlayerContact.normal = SVector{0, 0, 4096};
    PadState pad{};
    playerEnterWallMode(hero, gs, ps, &pad);
    EXPECT_EQ(gPlayerContact.normal.x, 125);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL);
}

TEST_F(HeroMove, ANormalOfNoLengthLeavesTheOrientationAsItWas) {
    begin();
    place(0, 0, 0, 2048);
    hero->rot = SVector{100, 200, 2048};
    gPlayerContact.surface = stickyBoxSurface();
    gPlayerContact.normal = SVector{0, 0, 0};
    PadState pad{};
    playerEnterWallMode(hero, gs, ps, &pad);
    EXPECT_EQ(hero->rot.x, 100);
    EXPECT_EQ(hero->rot.y, 200);
    EXPECT_EQ(hero->rot.z, 2048);
    gPlayerContact.normal = SVector{0, 0, 0};
    playerOrientToSurface(hero, gs);
    EXPECT_EQ(hero->rot.x, 100);
    EXPECT_EQ(hero->rot.y, 200);
}

TEST_F(HeroMove, AStickyWallStandingOnTheFloorIsNoWallToClimb) {
    begin();
    place(kStickyWallX - 200, 0, 0, 1024);
    for (int f = 0; f < 30; ++f)
        step(127, 0);
    // The floor under the hero is its surface while it stands: it stays on the floor against the wall.
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(hero->pos.x, kStickyWallX - 130); // the body sphere's radius from the wall
}

TEST_F(HeroMove, JumpsOntoAStickyWallAndWalksUpItStayingOnTheWall) {
    begin();
    gs->camera->identityBase = 1; // the wall view: the surface frame follows the wall at once
    place(kStickyWallX - 140, 0, 600, 1024);
    playerStateWord(hero) = PS_FALL;
    ps->setI16(pst::kContactFlags, 0);
    for (int f = 0; f < 30 && playerMovementMode(hero) != PLAYER_MODE_WALL; ++f)
        step(127, 0);
    ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "never took hold of the wall";
    // Up the wall: with the surface frame of a wall facing -x, the stick's forward is world up.
    int16_t lastZ = hero->pos.z;
    int climbed = 0;
    for (int i = 0; i < 40; ++i) {
        step(0, -128);
        ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "frame " << i;
        ASSERT_NEAR(hero->pos.x, kStickyWallX, 4) << "frame " << i;
        if (hero->pos.z > lastZ) ++climbed;
        lastZ = hero->pos.z;
    }
    EXPECT_GT(climbed, 30);
    EXPECT_GT(hero->pos.z, 800);
    EXPECT_EQ(gPlayerContact.normal.x, -4096);
}

TEST_F(HeroMove, JumpsAgainstAStickyCeilingAndWalksAlongItUpsideDown) {
    begin();
    gs->camera->identityBase = 1;
    place(3500, 0, 200, 2048);
    playerStateWord(hero) = PS_JUMP;
    playerVelocity(hero)[2] = 40;
    ps->setI16(pst::kContactFlags, 0);
    for (int f = 0; f < 20 && playerMovementMode(hero) != PLAYER_MODE_WALL; ++f)
        step();
    ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "never took hold of the ceiling";
    const SVector at = hero->pos;
    for (int i = 0; i < 30; ++i) {
        step(0, -128);
        ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "frame " << i;
        ASSERT_NEAR(hero->pos.z, 600, 4) << "frame " << i;
    }
    EXPECT_EQ(gPlayerContact.normal.z, -4096);
    const int32_t moved = std::abs(hero->pos.x - at.x) + std::abs(hero->pos.y - at.y);
    EXPECT_GT(moved, 300);
}

// Steering under the wall view, judged in the picture --------------------------------------------------

// A sticky surface of its own, far from the rest: a panel 3000 wide whose normal points at the heading
// `facing` (the direction (sin h, -cos h)), leaning back by `lean` units over its height (0: upright),
// or a ceiling at z = 600 facing down.
struct PanelSpec {
    int16_t x, y;   // centre of the panel's foot (or of the ceiling)
    int32_t facing; // heading the normal points at; ignored for the ceiling
    int16_t lean;
    bool ceiling;
};

// The move level with four upright walls facing into each quadrant, off the axes (headings 800, 1400,
// 2500 and 3250), a wall leaning back (a steep sticky slope) and a ceiling.
constexpr PanelSpec kPanels[] = {
    {-12000, 12000, 800, 0, false}, {-6000, 12000, 1400, 0, false},   {0, 12000, 2500, 0, false},
    {6000, 12000, 3250, 0, false},  {12000, 12000, 900, 2000, false}, {0, -12000, 0, 0, true},
};
enum Panel { WALL_Q1, WALL_Q2, WALL_Q3, WALL_Q4, SLOPE, CEILING };
constexpr int16_t kPanelFoot = -1500, kPanelTop = 3500, kPanelHalf = 1500, kPanelCeilingZ = 600;

LevelSpec wallSteerLevelSpec() {
    LevelSpec s = moveLevelSpec();
    WorldMesh& m = s.world;
    const auto v = [&m](int32_t x, int32_t y, int32_t z) {
        m.vertices.push_back({int16_t(x), int16_t(y), int16_t(z)});
        return uint16_t(m.vertices.size() - 1);
    };
    for (const PanelSpec& p : kPanels) {
        if (p.ceiling) {
            // Counter-clockwise seen from below.
            const uint16_t a = v(p.x - 2000, p.y - 2000, kPanelCeilingZ),
                           b = v(p.x + 2000, p.y - 2000, kPanelCeilingZ),
                           c = v(p.x + 2000, p.y + 2000, kPanelCeilingZ),
                           d = v(p.x - 2000, p.y + 2000, kPanelCeilingZ);
            m.leaves.push_back({{a, c, b, SURFACE_STICKY}, {a, d, c, SURFACE_STICKY}});
            continue;
        }
        // Along the panel (x axis of the surface frame): (-ny, nx) with n = (sin h, -cos h).
        const double h = p.facing * 2 * 3.14159265358979 / 4096;
        const double nx = std::sin(h), ny = -std::cos(h), tx = -ny, ty = nx;
        const auto at = [&](int side, bool top) {
            const double back = top ? p.lean : 0;
            return v(int32_t(std::lround(p.x + side * kPanelHalf * tx - back * nx)),
                     int32_t(std::lround(p.y + side * kPanelHalf * ty - back * ny)),
                     top ? kPanelTop : kPanelFoot);
        };
        // Counter-clockwise seen from the front.
        const uint16_t a = at(-1, false), b = at(1, false), c = at(1, true), d = at(-1, true);
        m.leaves.push_back({{a, b, c, SURFACE_STICKY}, {a, c, d, SURFACE_STICKY}});
    }
    return s;
}

// A way to push: arrow keys held through the window's key messages and the input poll, or the stick's
// axes put on the pads directly, at angles the keys cannot give.
struct Push {
    const char* name;
    std::vector<uint32_t> keys; // virtual keys; empty: the stick
    int32_t x, y;               // the direction in the picture (screen y down): the keys' or the stick's
};
const Push kPushes[] = {
    {"Up", {VK_UP}, 0, -1},
    {"Down", {VK_DOWN}, 0, 1},
    {"Left", {VK_LEFT}, -1, 0},
    {"Right", {VK_RIGHT}, 1, 0},
    {"UpLeft", {VK_UP, VK_LEFT}, -1, -1},
    {"DownRight", {VK_DOWN, VK_RIGHT}, 1, 1},
    {"UpRight", {VK_UP, VK_RIGHT}, 1, -1},
    {"DownLeft", {VK_DOWN, VK_LEFT}, -1, 1},
    {"StickUpAndABitRight", {}, 55, -115},
    {"StickLeftAndABitDown", {}, -118, 40},
};

// The hero on a panel under the wall view, with the keyboard on the input poll and the renderer's view.
class WallSteerView : public HeroMove {
  protected:
    FakeBackend backend;

    void SetUp() override {
        resetGameAndPlatform(&backend);
        HeroMove::SetUp();
    }
    void TearDown() override {
        HeroMove::TearDown();
        sysSetBackend(nullptr);
    }
    // One frame from the input poll on, with the keys held (pressed the first frame).
    void keyFrame() {
        inputPoll(gs);
        heroMoveFrameOnPads(gs);
        gs->drawParity ^= 1;
    }
    // The follow view under the wall view: upright, at the style's tilt, on its orbit around the hero
    // at the zoom distance, turned to `heading`; the renderer's view matrices from it.
    void look(int32_t heading) {
        CameraState* c = gs->camera;
        const int16_t angles[3] = {kCameraTiltDefault, 0, int16_t(heading)};
        for (int k = 0; k < 3; ++k)
            c->rotation[k] = c->desiredRotation[k] = c->viewAngles[k] = angles[k];
        cameraPlaceOnOrbit(c, &c->position, hero->pos, angles, 2250);
        cameraMatrixSetup(c);
    }
    // Where the hero's feet are in the picture, through the renderer's view and the geometry engine.
    std::array<double, 2> onScreen() {
        const MatrixRecord& v = *gs->camera->viewMatrix;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                gTransformRegs.rotation[i][j] = v.m[i][j];
            gTransformRegs.translation[i] = v.t[i];
        }
        const int16_t p[3] = {hero->pos.x, hero->pos.y, hero->pos.z};
        uint32_t xy = 0, flags = 0;
        int32_t cue = 0;
        transformPointToScreen(p, &xy, &cue, &flags);
        EXPECT_EQ(flags & (XFORM_Z_OUTSIDE | XFORM_Z_NEAR | XFORM_SCREEN_X_CLAMP | XFORM_SCREEN_Y_CLAMP), 0u);
        return {double(screenX(xy)), double(screenY(xy))};
    }
    // Takes hold of the panel: falling toward it from 140 units out (or jumping up under the ceiling),
    // with the stick toward it.
    void takeHold(const PanelSpec& p) {
        gs->camera->identityBase = 1; // request 10: the wall view
        if (p.ceiling) {
            place(p.x, p.y, 200, 2048);
            playerStateWord(hero) = PS_JUMP;
            playerVelocity(hero)[2] = 40;
        } else {
            // The panel at height 1000 lies `back` behind its foot; the hero 140 out from it.
            const double h = p.facing * 2 * 3.14159265358979 / 4096;
            const double out = 140 - double(p.lean) * (1000 - kPanelFoot) / (kPanelTop - kPanelFoot);
            place(int16_t(std::lround(p.x + out * std::sin(h))),
                  int16_t(std::lround(p.y - out * std::cos(h))), 1000, int16_t((p.facing + 2048) & 4095));
            playerStateWord(hero) = PS_FALL;
            gs->camera->rotation[2] = int16_t(p.facing); // stick up: toward the panel
        }
        ps->setI16(pst::kContactFlags, 0);
        for (int f = 0; f < 30 && playerMovementMode(hero) != PLAYER_MODE_WALL; ++f)
            step(0, p.ceiling ? 0 : -128);
        ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "never took hold";
    }
};

// On each panel, with the view turned to a heading within an eighth of a turn of straight out from it
// (where the wall view keeps it) or, on the ceiling, to any heading, every way of pushing moves the hero
// that way in the picture: held for 12 frames, the hero's feet move on the screen by 8 pixels or more,
// in a direction within the case's tolerance of the push's. A wall faces the view: 20 degrees. The
// ceiling is seen from above at the view's shallow tilt, which shortens the steps toward and away from
// the camera to about a quarter on the screen and so bends a diagonal push toward the screen's
// horizontal by up to 38 degrees: 45.
struct WallSteerCase {
    const char* name;
    Panel panel;
    int32_t cameraHeading;
    double tolerance; // degrees
};
class WallSteer : public WallSteerView, public ::testing::WithParamInterface<WallSteerCase> {};

TEST_P(WallSteer, EachPushMovesTheHeroThatWayInThePicture) {
    const WallSteerCase& c = GetParam();
    begin(moveHeroSpec(), wallSteerLevelSpec());
    takeHold(kPanels[c.panel]);
    for (int f = 0; f < 4; ++f)
        step();
    for (const Push& push : kPushes) {
        look(c.cameraHeading);
        const auto from = onScreen();
        for (uint32_t key : push.keys)
            mainWindowProc(WM_KEYDOWN, key, 0);
        for (int f = 0; f < 12; ++f) {
            if (push.keys.empty())
                step(push.x, push.y);
            else
                keyFrame();
            ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << push.name << " frame " << f;
        }
        const auto to = onScreen();
        for (uint32_t key : push.keys)
            mainWindowProc(WM_KEYUP, key, 0);
        for (int f = 0; f < 4; ++f)
            keyFrame();
        const double dx = to[0] - from[0], dy = to[1] - from[1];
        const double moved = std::hypot(dx, dy), wanted = std::hypot(push.x, push.y);
        const double cosine = moved > 0 ? (dx * push.x + dy * push.y) / (moved * wanted) : -1;
        EXPECT_GE(moved, 8) << push.name;
        EXPECT_GT(cosine, std::cos(c.tolerance * 3.14159265358979 / 180))
            << push.name << ": moved (" << dx << ", " << dy << ") on the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallSteer,
    ::testing::Values(WallSteerCase{"WallInQuadrant1ViewedFromHeading1250", WALL_Q1, 1250, 20},
                      WallSteerCase{"WallInQuadrant1ViewedFromHeading500", WALL_Q1, 500, 20},
                      WallSteerCase{"WallInQuadrant2ViewedFromHeading1100", WALL_Q2, 1100, 20},
                      WallSteerCase{"WallInQuadrant2ViewedFromHeading1850", WALL_Q2, 1850, 20},
                      WallSteerCase{"WallInQuadrant3ViewedStraightOn", WALL_Q3, 2500, 20},
                      WallSteerCase{"WallInQuadrant3ViewedFromHeading2900", WALL_Q3, 2900, 20},
                      WallSteerCase{"WallInQuadrant4ViewedFromHeading2950", WALL_Q4, 2950, 20},
                      WallSteerCase{"WallInQuadrant4ViewedFromHeading3650", WALL_Q4, 3650, 20},
                      WallSteerCase{"SlopeViewedFromHeading600", SLOPE, 600, 20},
                      WallSteerCase{"CeilingViewedFromHeading500", CEILING, 500, 45},
                      WallSteerCase{"CeilingViewedFromHeading1700", CEILING, 1700, 45},
                      WallSteerCase{"CeilingViewedFromHeading2900", CEILING, 2900, 45},
                      WallSteerCase{"CeilingViewedFromHeading3500", CEILING, 3500, 45}),
    CaseName());

struct JumpOffCase {
    const char* name;
    SVector normal;
    int16_t extraZ;
};
class JumpOff : public HeroMove, public ::testing::WithParamInterface<JumpOffCase> {};

TEST_P(JumpOff, JumpingOffAWallPushesAwayAlongTheSummedNormals) {
    const JumpOffCase& c = GetParam();
    begin();
    place(1000, 1000, 1000, 2048);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    playerStateWord(hero) = PS_WALK;
    gPlayerContact.surface = stickyBoxSurface();
    gPlayerContact.normal = c.normal;
    for (int i : {0, 6, 7})
        gPlayerProbes[i].surface = stickyBoxSurface(), gPlayerProbes[i].normal = c.normal;
    PadState pad{PAD_JUMP, PAD_JUMP, 0, 0, 0};
    playerWallTest(hero, gs, ps, &pad);
    // The summed normal normalised the approximate way: 4096 x 16384 / (30 x 4096 / 8) = 4369 per unit
    // axis; the push is (d >> 4) + (d >> 6).
    const int32_t d[3] = {c.normal.x * 4369 / 4096, c.normal.y * 4369 / 4096, c.normal.z * 4369 / 4096};
    int32_t push[3];
    for (int k = 0; k < 3; ++k)
        push[k] = (d[k] >> 4) + (d[k] >> 6);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(hero->pos.x, 1000 + push[0]);
    EXPECT_EQ(hero->pos.y, 1000 + push[1]);
    EXPECT_EQ(hero->pos.z, 1000 + push[2] + c.extraZ);
    EXPECT_EQ(ps->i16(pst::kImpulse), push[0] >> 4);
    EXPECT_EQ(ps->i16(pst::kImpulse + 4), push[2] >> 4);
    EXPECT_EQ(ps->i16(pst::kImpulseDamping), -((push[0] >> 4) >> 3));
    EXPECT_EQ(ps->i16(pst::kImpulseDamping + 4), 0);
    EXPECT_EQ(gPlayerContact.surface, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpOff,
                         ::testing::Values(JumpOffCase{"WallFacingMinusX", {-4096, 0, 0}, 0},
                                           JumpOffCase{"WallFacingPlusY", {0, 4096, 0}, 0},
                                           JumpOffCase{"Ceiling", {0, 0, -4096}, -64}),
                         CaseName());

TEST_F(HeroMove, LosingEverySurfaceInWallModeDropsIntoAJump) {
    begin();
    place(1000, 1000, 1000, 2048);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    playerProbesReset();
    gPlayerContact.surface = 0;
    PadState pad{};
    playerWallTest(hero, gs, ps, &pad);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(playerStateWord(hero), PS_JUMP);
}

// Contact ----------------------------------------------------------------------------------------------

struct AheadCase {
    const char* name;
    int16_t y;
    bool floor;
};
class FloorAhead : public HeroMove, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(FloorAhead, TheIdleHeroProbesTheFloor64UnitsAhead) {
    const AheadCase& c = GetParam();
    begin();
    place(0, c.y, 0, 2048); // facing +y, the floor ends at y = 512
    playerStateWord(hero) = PS_IDLE;
    step();
    step();
    EXPECT_EQ(bool(ps->u16(pst::kContactFlags) & CONTACT_FLOOR_AHEAD), c.floor);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloorAhead,
                         ::testing::Values(AheadCase{"FloorAhead", 400, true}, AheadCase{"EdgeAhead", 480, false}),
                         CaseName());

CollisionRecord gSeen;
int gBumps = 0;
void recordBump(Object* self, GameState*) {
    gSeen = *self->collision;
    ++gBumps;
}

TEST_F(HeroMove, ABumpTellsTheObjectUnderTheHeroWithTheNegatedPush) {
    begin();
    Object other{};
    other.collide = recordBump;
    gBumps = 0;
    CollisionProbe query{};
    query.state = CONTACT_SPHERE;
    query.hitObject = &other;
    playerSendBump(&query, SVector{1, -2, 30});
    ASSERT_EQ(gBumps, 1);
    EXPECT_EQ(gSeen.thisKind, CONTACT_SPHERE);
    EXPECT_EQ(gSeen.otherKind, kContactStanding);
    EXPECT_EQ(gSeen.other, hero);
    EXPECT_EQ(gSeen.self, &other);
    EXPECT_EQ(gSeen.push.x, -1);
    EXPECT_EQ(gSeen.push.y, 2);
    EXPECT_EQ(gSeen.push.z, -30);
    EXPECT_EQ(other.collision, nullptr);
}

struct StandCase {
    const char* name;
    int16_t otherKind;
    uint16_t faceFlags;
    uint16_t expected;
};
class Standing : public HeroMove, public ::testing::WithParamInterface<StandCase> {};

TEST_P(Standing, AStandingContactSetsGroundAndSlipperyFromTheSurface) {
    const StandCase& c = GetParam();
    begin();
    place(0, 0, 10, 2048);
    ps->setI16(pst::kContactFlags, 0);
    const Addr32 prim = space32::allocStatic(20, 4);
    wr16(ptr32<uint8_t>(prim, 20), 0x2000);
    wr16(ptr32<uint8_t>(prim + 6, 2), c.faceFlags);
    CollisionRecord r{};
    r.thisKind = kContactStanding;
    r.otherKind = c.otherKind;
    r.otherPrim = prim;
    r.self = hero;
    r.push = SVector{0, 0, -10};
    hero->collision = &r;
    playerCollide(hero, gs);
    hero->collision = nullptr;
    EXPECT_EQ(ps->u16(pst::kContactFlags) & 0x7F, c.expected);
    EXPECT_EQ(hero->pos.z, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Standing,
                         ::testing::Values(StandCase{"Face", CONTACT_FACE, 0, CONTACT_ON_GROUND},
                                           StandCase{"SlipperyFace", CONTACT_FACE, 0x1,
                                                     CONTACT_ON_GROUND | CONTACT_SLIPPERY},
                                           StandCase{"Box", CONTACT_BOX, 0x1, CONTACT_ON_GROUND},
                                           StandCase{"ObjectSphere", CONTACT_SPHERE, 0, CONTACT_ON_GROUND}),
                         CaseName());

TEST_F(HeroMove, NoContactIsTakenInWallMode) {
    begin();
    place(0, 0, 10, 2048);
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    ps->setI16(pst::kContactFlags, 0);
    CollisionRecord r{};
    r.thisKind = kContactStanding;
    r.otherKind = CONTACT_SPHERE;
    r.push = SVector{0, 0, -10};
    hero->collision = &r;
    playerCollide(hero, gs);
    hero->collision = nullptr;
    EXPECT_EQ(ps->u16(pst::kContactFlags), 0);
    EXPECT_EQ(hero->pos.z, 10);
}

} // namespace
