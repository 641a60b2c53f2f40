// The camera's easing family, lengths, angles, orbit placement, wall clipping, motion tracking and
// the up-frame blend.
#include "game/camera/cameramath.h"

#include <cstdlib>

#include "camera/camera_fixture.h"

namespace {

using CameraMath = CameraTest;

// A speed of 0 takes effect ahead of the mode: the value jumps to its target even in mode 2, which
// leaves a vector alone at other speeds, and whatever velocity was left over, here 7, does not
// shift the landing.
TEST(CameraEase, SpeedZeroLandsOnTheTargetInOneCall) {
    for (int32_t mode : {0, 1, 2, 3, 4}) {
        int16_t v = -300, vel = 7, acc = 0;
        approach16(mode, &v, 1234, &vel, &acc, 0);
        EXPECT_EQ(v, 1234) << "mode " << mode;
        int32_t v32 = 5, vel32 = 0, acc32 = 0;
        approach32(mode, &v32, 100000, &vel32, &acc32, 0);
        EXPECT_EQ(v32, 100000) << "mode " << mode;
        SVector p{1, 2, 3}, pv{}, pa{};
        approachVec(mode, &p, SVector{-400, 500, 600}, &pv, &pa, 0);
        EXPECT_EQ(p.x, -400);
        EXPECT_EQ(p.z, 600);
    }
}

// Each call sets acceleration to (gap >> 2) - velocity, adds it to the velocity, then adds that to
// the value. From 0 toward 100 the first step is 25. The second sees a gap of 75, so 18 - 25 = -7
// brings the velocity to 18 and the value to 43.
TEST(CameraEase, SpringTakesAQuarterOfTheGapLessTheVelocity) {
    int16_t v = 0, vel = 0, acc = 0;
    approach16(EASE_SPRING, &v, 100, &vel, &acc, 1);
    EXPECT_EQ(acc, 25);
    EXPECT_EQ(vel, 25);
    EXPECT_EQ(v, 25);
    approach16(EASE_SPRING, &v, 100, &vel, &acc, 1);
    EXPECT_EQ(acc, (75 >> 2) - 25);
    EXPECT_EQ(vel, 18);
    EXPECT_EQ(v, 43);
}

// A positive speed is the limit itself. For a negative one the expected limits fit 4096 divided by
// its magnitude, truncated: -64 gives 64, -16 gives 256, and -5000 gives 0, which holds the value
// still.
TEST(CameraEase, LimitedSpringClampsTheVelocity) {
    struct Case {
        int32_t speed, limit;
    } cases[] = {{10, 10}, {-64, 64}, {-16, 256}, {-5000, 0}};
    for (const Case& c : cases) {
        int32_t v = 0, vel = 0, acc = 0;
        // A quarter of this gap is 25000, far past each limit in the table, so the velocity after
        // one call is the limit itself.
        approach32(EASE_SPRING_LIMIT, &v, 100000, &vel, &acc, c.speed);
        EXPECT_EQ(vel, c.limit) << "speed " << c.speed;
        EXPECT_EQ(v, c.limit);
        int16_t a = 0, av = 0, aa = 0;
        // The same limit must hold for downward motion and in the 16-bit routine, where a quarter
        // of the gap is -5000.
        approach16(EASE_SPRING_LIMIT, &a, -20000, &av, &aa, c.speed);
        EXPECT_EQ(a, -c.limit);
    }
}

TEST(CameraEase, AngleTurnsTheShortWayThroughZero) {
    int16_t a = 4000, vel = 0, acc = 0;
    approachAngle(EASE_SPRING_LIMIT, &a, 100, &vel, &acc, 64);
    EXPECT_EQ(a, 4000 + (196 >> 2)); // upward, not down through 2048
    for (int i = 0; i < 60; ++i) {
        approachAngle(EASE_SPRING_LIMIT, &a, 100, &vel, &acc, 64);
        // The way from 4000 up through 4096 to 100 leaves only these two bands open. An angle
        // between them would mean a turn the long way round or a bad wrap.
        EXPECT_TRUE(a >= 4000 || a <= 200) << "frame " << i << " angle " << a;
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 4095);
    }
    EXPECT_NEAR(a, 100, 3); // the spring stops once a quarter of the gap rounds to 0
}

TEST(CameraEase, VectorSpringLimitsTheVelocityLength) {
    SVector p{0, 0, 0}, vel{}, acc{};
    // A quarter of the gap is (750, 1000, 0), 1250 long. Scaling the whole vector to 50 gives (30,
    // 40, 0), so the direction is kept, which a clamp on each axis would not do.
    approachVec(EASE_SPRING_LIMIT, &p, SVector{3000, 4000, 0}, &vel, &acc, 50);
    EXPECT_EQ(vecLength(vel), 50);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
}

TEST(CameraEase, SteadyVectorMovesByTheLimitThenLands) {
    SVector p{0, 0, 0}, vel{}, acc{};
    // The gap is 500 long and the step 100, so a fifth of each component is covered: 300 becomes
    // 60 and 400 becomes 80.
    approachVec(EASE_STEADY, &p, SVector{300, 400, 0}, &vel, &acc, 100);
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 80);
    p = {250, 350, 0};
    approachVec(EASE_STEADY, &p, SVector{300, 400, 0}, &vel, &acc, 100); // 71 away: lands
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 400);
}

TEST(CameraEase, SettleNeverPullsAwayAndNeverOvershoots) {
    // A velocity already larger than a quarter of the gap is not braked by a pull away from the target.
    SVector p{0, 0, 0}, vel{400, 0, 0}, acc{};
    // A plain spring would give 1000 / 4 - 400 = -150 here and slow down. This mode holds such a
    // backward acceleration at 0, so the velocity of 400 carries through unchanged.
    approachVec(EASE_SETTLE, &p, SVector{1000, 0, 0}, &vel, &acc, 1000);
    EXPECT_EQ(acc.x, 0);
    EXPECT_EQ(vel.x, 400);
    EXPECT_EQ(p.x, 400);
    // A velocity longer than the gap lands on the target.
    p = {0, 0, 0};
    vel = {50, 0, 0};
    approachVec(EASE_SETTLE, &p, SVector{10, 0, 0}, &vel, &acc, 1000);
    EXPECT_EQ(p.x, 10);
    // Approaching from any side it ends on the target without passing it.
    p = {-500, 800, 60};
    // Velocity and acceleration carry over between calls, so both are cleared before a run from a
    // new place.
    vel = acc = {};
    for (int i = 0; i < 200; ++i) {
        approachVec(EASE_SETTLE, &p, SVector{0, 0, 0}, &vel, &acc, -16);
        // The start lies at negative x and positive y and z, so a sign change on an axis at any
        // frame would be an overshoot.
        EXPECT_LE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_GE(p.z, 0);
    }
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(CameraEase, OtherVectorModesDoNothing) {
    SVector p{5, 6, 7}, vel{1, 1, 1}, acc{};
    // The speed must not be 0 here, since that would land on the target whatever the mode.
    approachVec(2, &p, SVector{100, 100, 100}, &vel, &acc, 10);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.z, 7);
}

TEST(CameraLength, RoundsToTheNearestUnitOverTheWholeRange) {
    struct Case {
        SVector v;
        int32_t length;
    } cases[] = {
        {{3, 4, 0}, 5},
        {{0, 0, 0}, 0},
        {{1, 1, 0}, 1}, // 1.41
        {{1, 1, 1}, 2}, // 1.73
        {{-20000, 0, 0}, 20000},
        {{0, 30000, 0}, 30000},            // past the 16384 of 32-bit sums
        {{32767, 32767, 32767}, 56754},    // 56754.3
        {{-32768, -32768, -32768}, 56756}, // 56755.8
    };
    // Both length routines must give the same rounded result. The largest case sums three squares
    // of 32768, 3221225472, which is past a signed 32-bit integer, and its length of 56756 no
    // longer fits 16 bits.
    for (const Case& c : cases) {
        EXPECT_EQ(vecLength(c.v), c.length) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(vecLengthCoarse(c.v), c.length) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST(CameraLength, NormalizeGivesLength4096AndLeavesZero) {
    SVector v{300, -400, 0};
    // The length is 500, so the components become 300 * 4096 / 500 = 2457.6 and -3276.8. Both are
    // cut toward zero; rounding down would give -3277 for the second.
    vecNormalize(&v);
    EXPECT_EQ(v.x, 2457);
    EXPECT_EQ(v.y, -3276);
    SVector z{0, 0, 0};
    // A zero vector has no direction and its length cannot be divided by, so it has to come back
    // unchanged.
    vecNormalize(&z);
    EXPECT_EQ(z.x | z.y | z.z, 0);
}

// The sign is positive when the first angle is ahead of the second by the shorter way: 100 is 196
// ahead of 4000 through zero. At exactly half a turn both ways are equal, and the sign is then the
// opposite of the plain difference: 3072 - 1024 gives -1.
TEST(CameraAngles, DistanceAndTurnSign) {
    struct Case {
        int32_t a, b, distance, sign;
    } cases[] = {
        {100, 100, 0, 0},    {200, 100, 100, 1},     {100, 200, 100, -1},   {4000, 100, 196, -1},
        {100, 4000, 196, 1}, {3072, 1024, 2048, -1}, {1024, 3072, 2048, 1}, {0, 2048, 2048, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(angleDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(angleTurnSign(c.a, c.b), c.sign) << c.a << " " << c.b;
    }
}

// A full turn is 4096. Heading 0 points along -y and grows through +x, +y and -x by 1024 each.
// Tilt is negative toward a higher point, so a rise equal to the horizontal distance gives -512.
TEST(CameraAngles, AnglesToPointTiltAndHeading) {
    struct Case {
        SVector to;
        int16_t tilt, heading;
    } cases[] = {
        {{0, -1000, 0}, 0, 0},    {{1000, 0, 0}, 0, 1024},     {{0, 1000, 0}, 0, 2048},
        {{-1000, 0, 0}, 0, 3072}, {{0, -1000, 1000}, -512, 0}, {{0, -1000, -1000}, 512, 0},
    };
    for (const Case& c : cases) {
        // The array starts with non-zero values so that the check on the middle angle proves the
        // routine writes it.
        int16_t a[3] = {9, 9, 9};
        anglesToPoint(a, SVector{0, 0, 0}, c.to);
        EXPECT_NEAR(a[0], c.tilt, 1) << c.to.x << "," << c.to.y << "," << c.to.z; // arctangent truncates
        EXPECT_EQ(a[1], 0);
        EXPECT_EQ(a[2], c.heading) << c.to.x << "," << c.to.y << "," << c.to.z;
        int16_t h = 0, t = 0;
        // The single-angle routines must agree exactly with the combined one, including its
        // truncation, so the tilt is compared with the computed a[0] and not with the table.
        headingToPoint(&h, SVector{0, 0, 0}, c.to);
        pitchToPoint(&t, SVector{0, 0, 0}, c.to);
        EXPECT_EQ(h, c.heading);
        EXPECT_EQ(t, a[0]);
    }
}

TEST_F(CameraMath, OrbitPlacementIsUndoneByTheAnglesToThePoint) {
    const SVector centre{100, -200, 50};
    // The tilts stay within a quarter turn either way, 3925 being the same as -171. Past 1024 the
    // point would swing over the top, and the angles read back would name the opposite heading.
    const int16_t angles[][3] = {{0, 0, 0}, {3925, 0, 0}, {-300, 0, 700}, {200, 0, 3000}, {-900, 0, 2048}};
    for (const auto& a : angles) {
        SVector p;
        cameraPlaceOnOrbit(cam, &p, centre, a, 2000);
        int16_t back[3];
        anglesToPoint(back, centre, p);
        // The comparison goes round the circle because the angles read back may differ from those
        // put in by a whole turn, as -171 and 3925 do.
        EXPECT_LE(angleDistance(back[0], a[0]), 3) << a[0] << " " << a[2];
        EXPECT_LE(angleDistance(back[2], a[2]), 3) << a[0] << " " << a[2];
        const SVector d{int16_t(p.x - centre.x), int16_t(p.y - centre.y), int16_t(p.z - centre.z)};
        EXPECT_NEAR(vecLength(d), 2000, 4);
        int16_t up[3];
        anglesToPointUp(cam, up, centre, p); // the up matrix is the identity at set-up
        EXPECT_EQ(up[2], back[2]);
    }
    // The set-up tilt puts the camera above what it looks at.
    SVector p;
    const int16_t start[3] = {kCameraTiltDefault, 0, 0};
    cameraPlaceOnOrbit(cam, &p, centre, start, 2000);
    EXPECT_GT(p.z, centre.z);
    EXPECT_LT(p.y, centre.y);
}

TEST_F(CameraMath, OrbitIsPulledBackInsideTheWorldAlongTheLine) {
    const SVector centre{32000, 1000, 0};
    const int16_t angles[3] = {0, 0, 1024}; // the camera east of the centre
    SVector p;
    // Unclipped, x would be 32000 + 5000 = 37000, which a 16-bit coordinate would wrap to the far
    // side of the world. The line runs along x, so pulling the point back must leave y alone.
    cameraPlaceOnOrbit(cam, &p, centre, angles, 5000);
    EXPECT_LE(std::abs(32767 - p.x), 2);
    EXPECT_EQ(p.y, centre.y);
}

TEST(CameraClip, MovesAlongTheLineOntoTheFaceAndSkipsAxesEqualToTheTarget) {
    const int32_t lo[3] = {-32768, -32768, -32768}, hi[3] = {32767, 32767, 32767};
    int32_t p[3] = {40000, 20000, 0};
    const int32_t t[3] = {0, 0, 0};
    // The point is scaled toward the target by about 32767 / 40000, which takes y from 20000 to
    // about 16383. Rounding may leave x a few units short of the face but never beyond it.
    EXPECT_EQ(cameraClipToWalls(lo, hi, p, t), 1);
    EXPECT_LE(p[0], 32767);
    EXPECT_GE(p[0], 32767 - 8);
    EXPECT_NEAR(p[1] * 2, p[0], 4); // still on the line to the target
    int32_t q[3] = {50000, 10, 0};
    const int32_t same[3] = {50000, 0, 0};
    // The point and target share x = 50000, so moving along the line cannot bring x inside. The
    // axis is skipped, avoiding a division by zero, and the result 0 reports that nothing moved.
    EXPECT_EQ(cameraClipToWalls(lo, hi, q, same), 0);
    EXPECT_EQ(q[0], 50000);
    int32_t in[3] = {5, 6, 7};
    EXPECT_EQ(cameraClipToWalls(lo, hi, in, t), 0);
}

TEST(CameraClip, LerpKeepsTheFractionOfTheWay) {
    int32_t a[3] = {1000, -1000, 10};
    const int32_t b[3] = {0, 0, 10};
    // The fraction is out of 4096 and is the share of the distance from b that a keeps: 1024 is a
    // quarter, so 1000 becomes 250.
    cameraLerp(a, b, 1024);
    EXPECT_EQ(a[0], 250);
    EXPECT_EQ(a[1], -250);
    EXPECT_EQ(a[2], 10);
}

// The result is the last argument times the first, divided by the second: 500 * 2000 / 1000 =
// 1000. With a divisor of 0 or the no-scale lock set, the last argument comes back as it is.
TEST_F(CameraMath, ScaleDistanceUnlessLockedOrDivisorZero) {
    EXPECT_EQ(cameraScaleDistance(cam, 2000, 1000, 500), 1000);
    EXPECT_EQ(cameraScaleDistance(cam, 16000, 1000, 200000), 3200000); // no 32-bit product overflow
    EXPECT_EQ(cameraScaleDistance(cam, 2000, 0, 500), 500);
    cameraLock(cam, CAMERA_LOCK_NO_SCALE);
    EXPECT_EQ(cameraScaleDistance(cam, 2000, 1000, 500), 500);
}

TEST_F(CameraMath, PlayerMotionAndTheLeadDistance) {
    cameraTrackPlayerMotion(cam, gs); // first call takes the player's place
    player->pos.x += 30;
    player->pos.y += 40;
    // These are read after the first call, which may already have changed them, so the expected
    // spring step starts from the values the second call sees.
    const int32_t lead = cam->leadDistance, vel = cam->leadVelocity;
    cameraTrackPlayerMotion(cam, gs);
    EXPECT_EQ(cam->playerMotion.x, 30);
    EXPECT_EQ(cam->playerMotion.y, 40);
    EXPECT_EQ(cam->playerMotionLength, 50);
    // The lead aims at the hero's speed, 50 for a (30, 40) step, plus a hundredth of the camera
    // distance but at least 20. It then follows the same quarter-of-the-gap spring as the easing
    // routines.
    const int32_t target = 50 + std::max(20, cam->distance / 100);
    const int32_t acc = ((target - lead) >> 2) - vel;
    EXPECT_EQ(cam->leadDistance, lead + vel + acc);
}

TEST_F(CameraMath, UpBlendStepsByTheAngle) {
    struct Case {
        int32_t angle, minFrames, maxFrames;
    } cases[] = {{1024, 12, 14}, {2048, 14, 16}, {0, 1, 1}};
    for (const Case& c : cases) {
        // Each case follows a finished blend, so setting the step must also restart the fraction;
        // otherwise the loop would end at once and miss the minimum.
        cameraSetBlendStep(cam, c.angle);
        int frames = 0;
        // The cap of 100 turns a blend that never ends into a failed maximum instead of a hang.
        while (cam->blendFraction < 4096 && frames < 100) {
            cameraBlendRotation(cam);
            ++frames;
        }
        // An angle of 0 may leave the blend already complete, which counts the same as finishing
        // in one frame.
        if (frames == 0) frames = 1;
        EXPECT_GE(frames, c.minFrames) << c.angle;
        EXPECT_LE(frames, c.maxFrames) << c.angle;
    }
}

TEST_F(CameraMath, UpBlendTurnsTheFrameOntoTheNewNormal) {
    cameraBlendUp(cam, SVector{0, 0, 4096}, SVector{4096, 0, 0});
    // Forty calls are more than the 16 frames a half turn may take, so this also checks that calls
    // after the end leave the fraction at exactly 4096.
    for (int i = 0; i < 40; ++i)
        cameraBlendRotation(cam);
    EXPECT_EQ(cam->blendFraction, 4096);
    SVector up;
    cameraUpOffset(cam, &up, 4096);
    EXPECT_NEAR(up.x, 4096, 64);
    EXPECT_NEAR(up.y, 0, 64);
    EXPECT_NEAR(up.z, 0, 64);
}

TEST_F(CameraMath, WallViewTakesTheLevelFramesAtOnce) {
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, 1);
    // The normal is slightly off straight down, yet the frame must come out exact: a half turn
    // about x, with no blend calls in between.
    cameraBlendUp(cam, SVector{0, 0, 4096}, SVector{0, 3, -4096}); // a ceiling
    EXPECT_EQ(cam->upMatrix[0][0], 4096);
    EXPECT_EQ(cam->upMatrix[1][1], -4096);
    EXPECT_EQ(cam->upMatrix[2][2], -4096);
    EXPECT_EQ(cam->values[CAMERA_VALUE_TILTED_FRAME], 0);
    cameraBlendUp(cam, SVector{0, 0, -4096}, SVector{0, 4096, 0}); // a wall facing +y
    // The third column of the matrix is the frame's up direction, so it must equal the wall's
    // normal.
    EXPECT_EQ(cam->upMatrix[0][2], 0);
    EXPECT_EQ(cam->upMatrix[1][2], 4096);
    EXPECT_EQ(cam->upMatrix[2][2], 0);
    // The first column must stay at right angles to the up column, or the frame would skew the
    // view.
    const int32_t dot = cam->upMatrix[0][0] * cam->upMatrix[0][2] +
                        cam->upMatrix[1][0] * cam->upMatrix[1][2] + cam->upMatrix[2][0] * cam->upMatrix[2][2];
    EXPECT_EQ(dot, 0);
    EXPECT_EQ(cam->values[CAMERA_VALUE_TILTED_FRAME], 1);
    cameraBlendUp(cam, SVector{0, 4096, 0}, SVector{2, -1, 4096}); // back on the floor
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cam->upMatrix[r][c], r == c ? 4096 : 0);
}

TEST_F(CameraMath, SetUpBlendsBackToTheIdentity) {
    cameraBlendUp(cam, SVector{0, 0, 4096}, SVector{0, 4096, 0});
    for (int i = 0; i < 40; ++i)
        cameraBlendRotation(cam);
    // The argument is the normal of the surface being left. The first blend has to be run to its
    // end beforehand so that the return starts from the full wall frame.
    cameraSetUp(cam, SVector{0, 4096, 0});
    for (int i = 0; i < 40; ++i)
        cameraBlendRotation(cam);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cam->upMatrix[r][c], r == c ? 4096 : 0, 16);
}

} // namespace
