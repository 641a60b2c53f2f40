// The object-script services: angle and distance tables, spring and easing motion, blinking, the
// ground probe and a walker on a floor with a step, and a two-point path.
#include <gtest/gtest.h>

#include <vector>

#include "game/objects/services.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/render/sinetable.h"
#include "objects/collision_fixture.h"

namespace {

using collfix::Terrain;
using objfix::ObjectTest;

// Angles run 0 to 4095 for a full turn and wrap at both ends. From 3900 to 100 the plain
// difference is -3800, but the shorter way is +296, so a step of 200 gives 4100, stored as 4. Once
// the gap is no more than the step the angle lands exactly on the target, which keeps it from
// swinging to and fro around it.
TEST(TurnToward, TakesTheShorterWayAndSnapsWithinAStep) {
    struct Case {
        int16_t from;
        int32_t target, step;
        int16_t after;
    } cases[] = {
        {3900, 100, 200, 4},    // through 0
        {4, 100, 200, 100},     // within a step: onto the target
        {100, 3900, 200, 3996}, // the other way round, through 0
        {0, 2048, 100, 100},    // half a turn: counts as positive
        {500, 500, 10, 500},    {0, 150, 150, 150},
    };
    for (const Case& c : cases) {
        int16_t angle = c.from;
        turnToward(&angle, c.target, c.step);
        EXPECT_EQ(angle, c.after) << c.from << " -> " << c.target;
    }
}

// The result is b minus a, moved by 4096 when it falls outside -2047 to 2048. Half a turn stays
// positive, while one unit more turns negative: 2049 - 4096 = -2047. The order of the arguments
// sets the sign, as the pair 4000 and 100 shows with 196 one way and -196 the other.
TEST(AngleDiff, BringsTheDifferenceIntoHalfATurn) {
    struct Case {
        int32_t a, b, diff;
    } cases[] = {{0, 2048, 2048},  {0, 2049, -2047},  {100, 50, -50},
                 {4000, 100, 196}, {100, 4000, -196}, {7, 7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(angleDiff(c.a, c.b), c.diff) << c.a << ", " << c.b;
}

// Packs x into the low half and y into the high half of one word. Each value goes through uint16_t
// first, because a negative x would otherwise be sign-extended and its ones would overwrite y.
// packXY(-5, 3) gives 0x0003FFFB.
uint32_t packXY(int16_t x, int16_t y) {
    return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

// With r = 10 the bound is 3 * 100 = 300. An offset of 17 gives 289 and passes, 18 gives 324 and
// fails, and (10, 10, 9) gives 281 and passes although its largest parts are equal to r. No case
// lands exactly on 300.
TEST(WithinRange, ComparesTheSquaredDistanceWithThreeRSquared) {
    struct Case {
        int16_t dx, dy, dz;
        bool within;
    } cases[] = {
        {17, 0, 0, true}, {18, 0, 0, false}, {0, -17, 0, true}, {0, 0, 18, false}, {10, 10, 9, true}};
    // The centre is (-5, 3, 100) rather than the origin, so the packed halves carry a negative x
    // and, in the case with dy -17, a negative y. A routine that unpacked them as unsigned values
    // would get these distances wrong.
    for (const Case& c : cases)
        EXPECT_EQ(withinRange(packXY(-5, 3), 100, packXY(int16_t(-5 + c.dx), int16_t(3 + c.dy)),
                              int16_t(100 + c.dz), 10),
                  c.within)
            << c.dx << "," << c.dy << "," << c.dz;
}

TEST(Roots, FloorTheSquareRoot) {
    struct Case {
        uint32_t x, root;
    } cases[] = {{0, 0}, {1, 1}, {15, 3}, {16, 4}, {17, 4}, {0xFFFFFFFFu, 65535}};
    // The largest input is the edge case: 65536 squared is one more than 0xFFFFFFFF, so the root
    // has to stop at 65535. A search that squares 65536 in 32 bits would wrap to 0 and take it for
    // a fit.
    for (const Case& c : cases)
        EXPECT_EQ(isqrt(c.x), c.root) << c.x;
    EXPECT_EQ(sqrtFixedFrac(2, 2), 2u);     // floor(sqrt(2) * 2)
    EXPECT_EQ(sqrtFixedFrac(1, 24), 4096u); // 1.0 with twelve fraction bits
    // f / 2 whole steps of two bits: an odd f adds no half step.
    EXPECT_EQ(sqrtFixedFrac(2, 3), 2u);  // floor(sqrt(2) * 2), not floor(sqrt(2 * 8))
    EXPECT_EQ(sqrtFixedFrac(16, 1), 4u); // floor(sqrt(16)), not floor(sqrt(32))
}

// The last case guards the width of the arithmetic. A difference of 60000 does not fit a 16-bit
// component, and the sum of the three squares is 10.8 thousand million, beyond 32 bits, so both
// must be handled in wider or scaled form.
TEST(ObjectDistance, IsTheIntegerDistanceWithoutOverflow) {
    struct Case {
        SVector a, b;
        int32_t distance;
    } cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 5},
        {{100, 100, 100}, {400, 500, 100}, 500},
        {{0, 0, 0}, {1, 1, 1}, 1},                                 // 1.73 truncated
        {{0, 0, 0}, {1000, 0, 0}, 1000},                           // above 524288: rounded
        {{-30000, -30000, -30000}, {30000, 30000, 30000}, 103923}, // 60000 * sqrt(3)
    };
    for (const Case& c : cases) {
        Object a{}, b{};
        a.pos = c.a;
        b.pos = c.b;
        EXPECT_EQ(objectDistance(&a, &b), c.distance);
    }
}

// The total is 60, so blinking starts below 30 and gets faster below 15. The samples tell the two
// bits apart: 14 is binary 1110, where bit 1 is set but bit 0 is clear, and the object must be
// visible. 13 is 1101 and must be hidden.
TEST(ObjectBlink, FollowsBitOneThenBitZeroInTheLastHalf) {
    struct Case {
        int32_t remaining;
        bool hiddenBefore, hiddenAfter;
    } cases[] = {
        {59, true, true},  {30, false, false}, {30, true, true}, // first half: untouched
        {29, true, false}, {26, false, true},                    // bit 1
        {14, true, false}, {13, false, true},                    // last quarter: bit 0
    };
    // The flag starts out opposite to the expected result in the blinking cases, so a call that
    // leaves it alone cannot pass. In the first half it must keep whichever state it had.
    for (const Case& c : cases) {
        Object obj{};
        obj.flags = c.hiddenBefore ? uint32_t(OBJ_HIDDEN) : 0u;
        objectBlink(&obj, nullptr, 60, c.remaining);
        EXPECT_EQ((obj.flags & OBJ_HIDDEN) != 0, c.hiddenAfter) << "remaining " << c.remaining;
    }
}

// The velocity changes before the position does, so the very first step already moves by -10. The
// limit is given as a positive size and bounds negative velocity too. The limits are set on all
// three axes, yet x stays at 0 because it has no acceleration.
TEST(SpringStep, AcceleratesUpToTheLimit) {
    Object obj{};
    obj.acceleration()[2] = -10;
    for (int k = 0; k < 3; ++k)
        obj.velocityLimit()[k] = 100;
    springStep(&obj, nullptr);
    EXPECT_EQ(obj.velocity()[2], -10);
    EXPECT_EQ(obj.pos.z, -10);
    // Starts at 1 because one step has already run, making fifteen in all. The velocity reaches
    // -100 on the tenth step, after a total of 550, and the last five steps add 500 at the limit,
    // which gives -1050.
    for (int i = 1; i < 15; ++i)
        springStep(&obj, nullptr);
    EXPECT_EQ(obj.velocity()[2], -100);
    EXPECT_EQ(obj.pos.z, -(10 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 90 + 100) - 5 * 100);
    EXPECT_EQ(obj.pos.x, 0);
}

// With a step of 16, a gap above 64 moves by 8, above 32 by 4, above 16 by 2, and a smaller one by
// 1. The bounds are exclusive: exactly 64 already falls into the slower band and moves by 4. A gap
// of 0 must not move, or the object would tremble on its target, and a negative gap mirrors a
// positive one.
TEST(ObjectEaseZ, StepsByAFractionOfTheStepByTheGap) {
    struct Case {
        int16_t gap, moved;
    } cases[] = {{100, 8}, {64, 4}, {40, 4}, {32, 2}, {20, 2}, {16, 1}, {5, 1}, {2, 1}, {0, 0}, {-100, -8}};
    for (const Case& c : cases) {
        Object obj{};
        obj.pos.z = 1000;
        objectEaseZ(16, 1000 + c.gap, &obj);
        EXPECT_EQ(obj.pos.z - 1000, c.moved) << "gap " << c.gap;
    }
}

// The limit is compared with the squared distance from the start, and reaching it exactly counts
// as within. The full move of 100 fits 10000 and returns 1. With 2500 it is halved once to 50, and
// with 2499 even 50 is too far, so it ends at 25. A shortened move returns 0.
TEST(MoveHalfwayToward, HalvesBackUntilWithinTheLimit) {
    SVector p{0, 0, 0};
    EXPECT_EQ(moveHalfwayToward(&p, SVector{100, 0, 0}, 10000), 1);
    EXPECT_EQ(p.x, 100);
    SVector q{0, 0, 0};
    EXPECT_EQ(moveHalfwayToward(&q, SVector{100, 0, 0}, 2500), 0);
    EXPECT_EQ(q.x, 50);
    SVector r{0, 0, 0};
    EXPECT_EQ(moveHalfwayToward(&r, SVector{100, 0, 0}, 2499), 0);
    EXPECT_EQ(r.x, 25);
    // Backward steps shrink to nothing as well: a limit of 0 ends on the start.
    SVector s{10, 10, 10};
    // The x step is -17. Halving toward zero runs -8, -4, -2, -1, 0 and ends, while halving by an
    // arithmetic shift would stay at -1 for good and never come within a limit of 0.
    EXPECT_EQ(moveHalfwayToward(&s, SVector{-7, 10, 3}, 0), 0);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.z, 10);
    SVector t{10, 10, 10};
    // No squared distance is as small as -1, so the limit test can never succeed here. The halving
    // has to end because the step itself has become zero.
    EXPECT_EQ(moveHalfwayToward(&t, SVector{-7, 10, 3}, -1), 0) << "a negative limit ends on the start";
    EXPECT_EQ(t.x, 10);
}

// The four quarter turns fix the heading convention: 0 is -y, 1024 is +x, 2048 is +y and 3072 is
// -x. The distance is added to the position the object already has, hence the start away from the
// origin, and z must not change.
TEST(BlendKeyframe, MovesAlongLocalMinusYTurnedByTheHeading) {
    buildSineTable();
    struct Case {
        int16_t heading;
        int16_t dx, dy;
    } cases[] = {{0, 0, -100}, {1024, 100, 0}, {2048, 0, 100}, {3072, -100, 0}};
    for (const Case& c : cases) {
        Object obj{};
        obj.pos = SVector{10, 20, 30};
        obj.rot.z = c.heading;
        blendKeyframe(&obj, 100);
        EXPECT_EQ(obj.pos.x - 10, c.dx) << "heading " << c.heading;
        EXPECT_EQ(obj.pos.y - 20, c.dy) << "heading " << c.heading;
        EXPECT_EQ(obj.pos.z, 30);
        // The full-rotation form agrees while the object only turns about z.
        Object alt{};
        alt.pos = SVector{10, 20, 30};
        alt.rot.z = c.heading;
        blendKeyframeAlt(&alt, 100);
        EXPECT_EQ(alt.pos.x, obj.pos.x);
        EXPECT_EQ(alt.pos.y, obj.pos.y);
        EXPECT_EQ(alt.pos.z, 30);
    }
}

TEST(BlendKeyframe, FloorsTheTurnedStepAsTheGeometryEngineDoes) {
    buildSineTable();
    // At 45 degrees a step of 10 is (7.07, -7.07): each turned component is shifted down (floored),
    // so x gains 7 and y loses 8, the same as the local point (0, -10, 0) turned out by aimSegments.
    Object obj{};
    obj.pos = SVector{10, 20, 30};
    obj.rot.z = 512;
    SVector ahead;
    // Rounding toward zero would put y at 13 instead of 12. aimSegments and both blend forms have
    // to floor alike, or a point computed ahead of an object would differ by one from where the
    // object really walks.
    aimSegments(&obj, 0, -10, 0, &ahead);
    EXPECT_EQ(ahead.x, 17);
    EXPECT_EQ(ahead.y, 12);
    blendKeyframe(&obj, 10);
    EXPECT_EQ(obj.pos.x, 17);
    EXPECT_EQ(obj.pos.y, 12);
    Object alt{};
    alt.pos = SVector{10, 20, 30};
    alt.rot.z = 512;
    blendKeyframeAlt(&alt, 10);
    EXPECT_EQ(alt.pos.x, 17);
    EXPECT_EQ(alt.pos.y, 12);
    EXPECT_EQ(alt.pos.z, 30);
}

// The results are sums of bits. Each case has 2, facing the target adds 64, arriving adds 8, and
// 16 appears where the object has stepped away from a target behind it with option 64 set. So 74
// is 2 + 8 + 64: facing and arrived. An arrival from behind gives just 10, and the heading jumps
// to 2048 although the turn step is only 10.
TEST(ObjectTurnToPoint, TurnsMovesArrivesAndCorrectsAnOvershoot) {
    buildSineTable();
    // Heading 0 faces -y. Each case starts at the origin with the given heading.
    struct Case {
        const char* what;
        int16_t heading;
        SVector target;
        TurnSpeed speed;
        int32_t step, options;
        int32_t result;
        SVector pos; // where the object ends (x, y)
        int16_t endHeading, endSpeed;
    } cases[] = {
        {"facing, far: one step forward", 0, {0, -1000, 0}, {100, 10, 400}, 64, 0, 66, {0, -100, 0}, 0, 100},
        {"facing, within a step: arrives", 0, {0, -50, 0}, {100, 10, 400}, 64, 0, 74, {0, -50, 0}, 0, 100},
        {"behind, within a step: arrives unfacing", 0, {0, 50, 0}, {100, 10, 400}, 10, 0, 10, {0, 50, 0},
         2048, 100},
        {"accelerating: doubles, capped by the maximum", 0, {0, -1000, 0}, {30, 10, 50}, 64, 64 | 128, 66,
         {0, -50, 0}, 0, 50},
        {"accelerating only once facing", 0, {0, 1000, 0}, {30, 10, 50}, 64, 64 | 128, 2 + 16, {0, -15, 0},
         128, 15},
        {"overshoot: back by half, turn again", 0, {0, 300, 0}, {100, 10, 400}, 10, 64, 2 + 16, {0, -50, 0},
         20, 100},
    };
    for (const Case& c : cases) {
        Object obj{};
        obj.rot.z = c.heading;
        // The call writes the speed back, so each case works on its own copy. In the capped case
        // 30 doubles to 60 and is cut to the maximum of 50. In the one that is not yet facing, it
        // drops to 15.
        TurnSpeed speed = c.speed;
        EXPECT_EQ(objectTurnToPoint(&obj, c.step, &speed, c.target, c.options), c.result) << c.what;
        // The tolerance covers the sideways drift of a step taken after a small turn. At a heading
        // of 64, about 5.6 degrees, a step of 15 already moves x by about 1.5.
        EXPECT_NEAR(obj.pos.x, c.pos.x, 2) << c.what;
        EXPECT_NEAR(obj.pos.y, c.pos.y, 2) << c.what;
        EXPECT_EQ(obj.rot.z, c.endHeading) << c.what;
        EXPECT_EQ(speed.speed, c.endSpeed) << c.what;
    }
    Object still{};
    // A null speed record is accepted: the call returns 2 and neither turns nor moves the object,
    // even though the target lies behind it and a turn step is given.
    EXPECT_EQ(objectTurnToPoint(&still, 64, nullptr, SVector{0, 100, 0}, 0), 2) << "no speed record";
    EXPECT_EQ(still.rot.z, 0);
    EXPECT_EQ(still.pos.y, 0);
}

TEST(AimSegments, TurnsALocalPointOutAndObjectLookAtBringsItBack) {
    buildSineTable();
    Object obj{};
    obj.pos = SVector{100, 200, 300};
    obj.rot = SVector{0, 0, 1024};
    SVector world;
    aimSegments(&obj, 0, -100, 0, &world); // 100 ahead
    // Walks a copy, so that obj keeps its place for the second half of the test. Heading 1024
    // faces +x, and both ways must therefore end at (200, 200, 300).
    Object walked = obj;
    blendKeyframe(&walked, 100);
    EXPECT_EQ(world.x, walked.pos.x);
    EXPECT_EQ(world.y, walked.pos.y);
    EXPECT_EQ(world.z, 300);
    // All three angles are set now, so an inverse that undid the turns in the wrong order would
    // show. The way out and the way back each lose fractions in fixed point, hence the tolerance
    // of 2.
    obj.rot = SVector{300, 700, 1500};
    aimSegments(&obj, 40, -250, 90, &world);
    SVector local;
    objectLookAt(&obj, world, &local);
    EXPECT_NEAR(local.x, 40, 2);
    EXPECT_NEAR(local.y, -250, 2);
    EXPECT_NEAR(local.z, 90, 2);
}

// Gives the tests a level image to build by hand. The order matters: a test writes its terrain,
// types, placements and tracks into img, then calls load(), and only after that resolves offsets
// with img.at and spawns objects.
class ServicesTest : public ObjectTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, so that the margin given here is the value the test sees
        // whatever the base does with it.
        ObjectTest::SetUp();
        collisionMargin = 320;
    }
    void load() {
        img.load();
        gGameState->levelHeader = img.header();
    }
    objfix::LevelImage img;
};

// The probe stores its whole answer on the object: height, normal, polygon and the shade flag. It
// also sets OBJ_GROUND_PROBED, and while that flag stands a further call returns without looking,
// so moving the object does not refresh the answer.
TEST_F(ServicesTest, GroundProbeFindsTheFloorBelowAndRunsOncePerFlag) {
    Terrain t(img);
    std::vector<collfix::Tri> tris = collfix::floorSquare(-1000, -1000, 1000, 1000, 0, TPOLY_SHADE);
    t.finish(t.leaf(tris, collfix::kBigSphere));
    const uint32_t def = img.objectDef(0, "walker__");
    load();
    Object* obj = spawn(img.at<ObjectDef>(def));
    obj->pos = SVector{300, 100, 200};
    objectProbeGround(obj, 256, 1280);
    EXPECT_EQ(obj->groundZ, 0);
    EXPECT_EQ(obj->groundNormal.z, 4096);
    EXPECT_NE(obj->groundPoly, 0u);
    EXPECT_TRUE(obj->flags & OBJ_ON_SHADE_POLY);
    EXPECT_TRUE(obj->flags & OBJ_GROUND_PROBED);

    obj->pos = SVector{5000, 0, 200}; // off the floor, but the flag holds the last answer
    objectProbeGround(obj, 256, 1280);
    EXPECT_EQ(obj->groundZ, 0);
    // Both flag changes are needed. Clearing OBJ_GROUND_PROBED lets the next call look again, and
    // OBJ_PROBE_ALWAYS keeps that call from setting it once more. With nothing below, the height
    // becomes 200 - 1280 = -1080, and the polygon and shade flag of the earlier hit must be
    // cleared.
    obj->flags |= OBJ_PROBE_ALWAYS;
    obj->flags &= ~OBJ_GROUND_PROBED;
    objectProbeGround(obj, 256, 1280);
    EXPECT_EQ(obj->groundZ, 200 - 1280) << "nothing found: the bottom of the probe";
    EXPECT_EQ(obj->groundPoly, 0u);
    EXPECT_FALSE(obj->flags & OBJ_ON_SHADE_POLY);
    EXPECT_FALSE(obj->flags & OBJ_GROUND_PROBED);
}

// The ramp lies above a flat floor at height 0, so the probe has to prefer the higher hit. Since
// the hit is an object's face and not a terrain polygon, groundPoly must be 0, and the normal is
// straight up although the ramp is sloped.
TEST_F(ServicesTest, GroundProbeOnAnObjectFaceTakesAnUpwardNormal) {
    Terrain t(img);
    t.finish(t.leaf(collfix::floorSquare(-2000, -2000, 2000, 2000, 0), collfix::kBigSphere));
    // A ramp rising along +x, in bucket 4 (BucketListQuery).
    const uint32_t faces = writeFaceMesh(img.w, {{{-300, -300, 0}, {300, -300, 200}, {300, 300, 200}},
                                                 {{-300, -300, 0}, {300, 300, 200}, {-300, 300, 0}}});
    const uint32_t ramp = collfix::collidingType(img, DEF_BUCKET_4, 500, {0, faces, 0});
    const uint32_t walker = img.objectDef(0, "walker__");
    load();
    Object* slope = spawn(img.at<ObjectDef>(ramp));
    collfix::Transforms xf;
    xf.place(slope, SVector{0, 0, 0}, SVector{0, 0, 0});
    Object* obj = spawn(img.at<ObjectDef>(walker));
    obj->pos = SVector{150, 0, 300};
    objectProbeGround(obj, 256, 1280);
    EXPECT_EQ(obj->groundNormal.z, 4096) << "a face hit stands for level ground";
    // The ramp climbs 200 over the 600 units from x -300 to 300, so at x 150 its height is 450 /
    // 600 * 200 = 150.
    EXPECT_NEAR(obj->groundZ, 150, 1) << "the ramp's height at x 150 (its plane offset is floored)";
    EXPECT_EQ(obj->groundPoly, 0u);
}

// The fall is the speed times n, here -300. From 500 that leaves 200, while from 150 it would
// reach -150 and is stopped at the floor. An object on the ground or below it stays where it is
// and gets 0 back: the one at -20 is not lifted.
TEST_F(ServicesTest, DropToGroundFallsByTheFallSpeedAndStopsOnTheGround) {
    Terrain t(img);
    t.finish(t.leaf(collfix::floorSquare(-2000, -2000, 2000, 2000, 0), collfix::kBigSphere));
    const uint32_t def = img.objectDef(0, "dropper_");
    load();
    gGameState->fallSpeed = -100;
    struct Case {
        int16_t z;
        int32_t n;
        int16_t after;
        bool returnsZero;
    } cases[] = {{500, 3, 200, false}, {150, 3, 0, false}, {0, 3, 0, true}, {-20, 3, -20, true}};
    for (const Case& c : cases) {
        Object* obj = spawn(img.at<ObjectDef>(def));
        // Without this flag an object keeps its first ground answer. The tests that move objects
        // over terrain set it so that each call measures the ground again.
        obj->flags |= OBJ_PROBE_ALWAYS;
        obj->pos = SVector{0, 0, c.z};
        const int32_t expected = objectDropToGround(obj, gGameState, c.n);
        EXPECT_EQ(obj->pos.z, c.after) << "from " << c.z;
        if (c.returnsZero) {
            EXPECT_EQ(expected, 0) << "from " << c.z;
        }
        // Marks the object dead and sweeps it from the list, so that the next case runs without
        // the one before it.
        objectMarkDead(list, obj);
        objectSweepDead(list, 0);
    }
}

// Two floors meet at x 500, one at height 0 and one at 100. The walker must take the rise if its
// step height allows 100 and otherwise stop on the lower floor, without changing its y or its
// height.
TEST_F(ServicesTest, WalkerOnAFloorClimbsAStepOnlyWithinItsStepHeight) {
    Terrain t(img);
    std::vector<collfix::Tri> tris = collfix::floorSquare(-1000, -1000, 500, 1000, 0);
    for (const collfix::Tri& top : collfix::floorSquare(500, -1000, 2000, 1000, 100))
        tris.push_back(top);
    t.finish(t.leaf(tris, collfix::kBigSphere));
    const uint32_t def = collfix::collidingType(img, 0, 60, {});
    load();
    struct Case {
        int32_t stepHeight;
        bool arrives;
        int16_t x, z;
    } cases[] = {
        {50, false, 450, 0},    // the step at x 500 is 100 high: held back on the last floor point
        {150, true, 1450, 100}, // arrival is reported within one speed of the target
    };
    for (const Case& c : cases) {
        Object* obj = spawn(img.at<ObjectDef>(def));
        obj->flags |= OBJ_PROBE_ALWAYS;
        obj->pos = SVector{0, 0, 0};
        TurnSpeed speed{50, 10, 100};
        const SVector target{1500, 0, 100};
        int32_t result = 0;
        // Stops at the first arrival, since later calls would overwrite the result. At 50 a call,
        // x 1450 is 29 steps away, so 40 calls are enough. The limit also ends the case that stays
        // blocked at 450, where the next step would reach the edge at 500.
        for (int frame = 0; frame < 40 && !(result & PLAY_ARRIVED); ++frame)
            result =
                objectPlayKeyframes(obj, &speed, 4096, 3547, c.stepHeight, &target, PLAY_OPT_STAY_ON_GROUND);
        EXPECT_EQ((result & PLAY_ARRIVED) != 0, c.arrives) << "step height " << c.stepHeight;
        EXPECT_EQ((result & PLAY_BLOCKED) != 0, !c.arrives);
        EXPECT_EQ(obj->pos.x, c.x);
        EXPECT_EQ(obj->pos.y, 0);
        EXPECT_EQ(obj->pos.z, c.z);
        objectMarkDead(list, obj);
        objectSweepDead(list, 0);
    }
}

// With PLAY_OPT_TRACK the path comes from the object's own keys, which is why the target may be
// null. The speed is a distance along the track: one call of 300 puts the object near x 300, not
// at the next key.
TEST_F(ServicesTest, WalkerAlongItsKeyTrackReportsTheTracksEnd) {
    const uint32_t track = img.vectorTrack({{10, 0, 0, 0, {1000, 0, 0}}, {10, 1000, 0, 0, {}, {1000, 0, 0}}});
    const uint32_t def = img.objectDef(0, "railcar_");
    const uint32_t placement = img.placement(def);
    img.placementKeySet(placement, img.keySet(track));
    load();
    Object* obj = spawn(img.at<ObjectDef>(def), img.at<Placement>(placement));
    TurnSpeed speed{300, 0, 0};
    int32_t result = objectPlayKeyframes(obj, &speed, 0, 0, 0, nullptr, PLAY_OPT_TRACK);
    EXPECT_EQ(result, PLAY_MOVED);
    EXPECT_NEAR(obj->pos.x, 300, 6);
    // Together with the first call this asks for 1500 units on a track of 1000. The surplus is
    // dropped, the object stands exactly on the last key, and only then is arrival reported beside
    // the movement.
    for (int frame = 0; frame < 4; ++frame)
        result = objectPlayKeyframes(obj, &speed, 0, 0, 0, nullptr, PLAY_OPT_TRACK);
    EXPECT_EQ(result, PLAY_MOVED | PLAY_ARRIVED) << "the last key of a track that does not loop";
    EXPECT_EQ(obj->pos.x, 1000);
}

// The keys lie at x 0, 1000 and 2000. The expected cursors fit a walk that ends a call on a key
// instead of running past it: 300, 600, 900, 1000 after four calls, and 2000 after eight. Reaching
// the last key counts as arrival only if neither loop flag is set.
TEST_F(ServicesTest, WalkerReportsArrivalOnlyAtTheLastKeyOfATrackThatStops) {
    struct Case {
        const char* what;
        uint8_t endFlags;
        int16_t speed;
        int frames;
        int16_t key; // where the cursor stands after the frames
        bool arrived;
    } cases[] = {
        {"stops: reached the last key", 0, 300, 8, 2, true},
        {"stops: still on the way", 0, 300, 2, 0, false},
        {"loops (0x2): on its last key", 0x2, 300, 8, 2, false},
        {"loops (0x4): on its last key", 0x4, 300, 8, 2, false},
        {"loops: on a key boundary before the last", 0x2, 300, 4, 1, false},
        {"speed 0 leaves the cursor at the start", 0, 0, 1, 0, false},
    };
    // The cases are run in two passes because load() comes between writing and spawning. The
    // offsets of each case are kept under its index, so the second pass can find them again.
    std::vector<uint32_t> defs, places;
    for (const Case& c : cases) {
        const uint32_t track = img.vectorTrack(
            {{10, 0, 0, 0, {1000, 0, 0}}, {10, 1000, 0, 0, {1000, 0, 0}, {1000, 0, 0}}, {10, 2000, 0, 0, {}, {1000, 0, 0}}},
            c.endFlags);
        defs.push_back(img.objectDef(0, "railcar_"));
        places.push_back(img.placement(defs.back()));
        img.placementKeySet(places.back(), img.keySet(track));
    }
    load();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Object* obj = spawn(img.at<ObjectDef>(defs[i]), img.at<Placement>(places[i]));
        TurnSpeed speed{c.speed, 0, 0};
        int32_t result = 0;
        for (int f = 0; f < c.frames; ++f)
            result = objectPlayKeyframes(obj, &speed, 0, 0, 0, nullptr, PLAY_OPT_TRACK);
        int32_t perObject = 0, relative = 0;
        // objectKeySet also fills in perObject and relative, and keyCursorA needs both to pick the
        // right cursor, so this call has to come first.
        KeySet* set = objectKeySet(obj, &perObject, &relative);
        const KeyCursor* a = keyCursorA(obj, set, perObject, relative);
        EXPECT_EQ(a->key(), c.key) << c.what;
        // PLAY_MOVED is set even at speed 0, where the cursor stays on key 0. It therefore does
        // not prove that the object has changed its place.
        EXPECT_EQ(result, PLAY_MOVED | (c.arrived ? PLAY_ARRIVED : 0)) << c.what;
    }
}

// With PLAY_OPT_HOME added, the track only supplies the point to walk to. The cursor must not
// advance, or the target would run ahead of an object that is still on its way to it.
TEST_F(ServicesTest, WalkerHeadingForTheTrackPointLeavesTheCursorAlone) {
    const uint32_t track = img.vectorTrack({{10, 0, 0, 0, {1000, 0, 0}}, {10, 1000, 0, 0, {}, {1000, 0, 0}}});
    const uint32_t def = img.objectDef(0, "railcar_");
    const uint32_t placement = img.placement(def);
    const uint32_t ks = img.keySet(track);
    img.placementKeySet(placement, ks);
    load();
    Object* obj = spawn(img.at<ObjectDef>(def), img.at<Placement>(placement));
    KeyCursor* a = img.at<KeySet>(ks)->cursor(0);
    // The fraction sits above the flag in the low bits, hence the shift by one. 16384 is half of
    // 32768, which gives x 500 between the keys at 0 and 1000.
    a->set(0, uint16_t(16384 << 1 | kCursorFraction)); // half way: the point (500, 0, 0)
    obj->pos = SVector{500, -400, 0};
    TurnSpeed speed{10, 0, 0};
    for (int call = 0; call < 5; ++call) {
        objectPlayKeyframes(obj, &speed, 4096, 0, 0, nullptr, PLAY_OPT_TRACK | PLAY_OPT_HOME);
        EXPECT_EQ(a->key(), 0) << "call " << call;
        EXPECT_EQ(a->timeWord(), uint16_t(16384 << 1 | kCursorFraction)) << "call " << call;
    }
    // Each call walks toward the point at the cursor, along +y.
    EXPECT_EQ(obj->pos.x, 500);
    // Five calls at speed 10 cover 50 of the 400 units: -400 + 50 = -350.
    EXPECT_EQ(obj->pos.y, -350);
}

TEST_F(ServicesTest, WalkerAlongItsTrackPlacesItAsTheKeySetDoes) {
    // Every track holds one value on both keys, so the walk ends on it whatever the distance.
    const uint32_t pos = img.vectorTrack({{4, 100, 0, 0}, {4, 100, 0, 0}});
    // 2896 / 4096 is about 0.7071, the sine and cosine of 45 degrees. As a quaternion this is a
    // turn of 90 degrees about z, or 1024 in the angle units used elsewhere.
    const uint32_t rot = img.rotationTrack({{4, {0, 0, 2896, 2896}}, {4, {0, 0, 2896, 2896}}});
    const uint32_t scl = img.vectorTrack({{4, 4096, 2048, 1024}, {4, 4096, 2048, 1024}});
    struct Case {
        const char* what;
        bool relative;   // the model's key set (keys relative to home, turned by the placement)
        uint32_t rotation, scale;
        SVector pos, scale3;
        bool matrix; // the rotation lands in the key set's matrix, not in the object's angles
    } cases[] = {
        {"shared keys: the value is the position", false, 0, 0, {100, 0, 0}, {0, 0, 0}, false},
        {"relative keys: home plus the turned value", true, 0, 0, {10, 120, 30}, {0, 0, 0}, false},
        {"scale track: components 1 and 2 go to z and y", false, 0, scl, {100, 0, 0}, {4096, 1024, 2048}, false},
        {"matrix form: the rotation goes to the matrix", false, rot, 0, {100, 0, 0}, {0, 0, 0}, true},
    };
    std::vector<uint32_t> defs, places, sets;
    for (const Case& c : cases) {
        defs.push_back(img.objectDef(0, "railcar_"));
        places.push_back(img.placement(defs.back()));
        sets.push_back(img.keySet(pos, c.rotation, c.scale));
        // Where the key set hangs decides how its values are read. On the model they are offsets
        // from home, turned by the placement; on the placement they are positions as they stand.
        if (c.relative) {
            img.modelKeySet(defs.back(), sets.back());
            img.placementRotation(places.back(), 0, 0, 1024);
        } else {
            img.placementKeySet(places.back(), sets.back());
        }
    }
    load();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Object* obj = spawn(img.at<ObjectDef>(defs[i]), img.at<Placement>(places[i]));
        // Home matters only in the relative case. The value (100, 0, 0) turned a quarter about z
        // becomes (0, 100, 0), and adding home gives (10, 120, 30). The other cases must ignore
        // home and end at (100, 0, 0).
        obj->homePos = SVector{10, 20, 30};
        // Starts the scale at zero, so that a case without a scale track shows that the call
        // leaves it alone.
        obj->scale = SVector{0, 0, 0};
        if (c.matrix) obj->flags |= OBJ_KEY_MATRIX;
        TurnSpeed speed{50, 0, 0};
        objectPlayKeyframes(obj, &speed, 0, 0, 0, nullptr, PLAY_OPT_TRACK);
        EXPECT_EQ(obj->pos.x, c.pos.x) << c.what;
        EXPECT_EQ(obj->pos.y, c.pos.y) << c.what;
        EXPECT_EQ(obj->pos.z, c.pos.z) << c.what;
        EXPECT_EQ(obj->scale.x, c.scale3.x) << c.what;
        EXPECT_EQ(obj->scale.y, c.scale3.y) << c.what;
        EXPECT_EQ(obj->scale.z, c.scale3.z) << c.what;
        if (c.matrix) {
            // In matrix form the object's own angle must stay 0, or the turn would be held in two
            // places. The expected matrix is built from the angle 1024, and the tolerance allows
            // for 2896 being a rounded value.
            EXPECT_EQ(obj->rot.z, 0) << c.what;
            int16_t want[3][3];
            matrixIdentity(want);
            rotMatrixZ(1024, want); // the key's quarter turn about z
            const KeySet* set = img.at<KeySet>(sets[i]);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(set->matrix(r, k), want[r][k], 2) << c.what << " " << r << "," << k;
        }
    }
}

// The path has two 12-byte entries, each with a placement pointer at 0 and a frame count at 8.
// Going back and forth, the return leg takes the 4 frames of the point it leaves. Looping, it
// takes the 2 frames of the first entry and moves by 50 a step, and its end at x 0 does not count
// as an end of the path.
TEST_F(ServicesTest, TwoPointPathGoesBackAndForthOrLoops) {
    const uint32_t def = img.objectDef(0, "mover___");
    const uint32_t p0 = img.placement(def, 0, 0, 0), p1 = img.placement(def, 100, 0, 0);
    const uint32_t path = img.w.place(24);
    img.w.pointer(path, p0);
    img.w.putI32(path + 8, 2);
    img.w.pointer(path + 12, p1);
    img.w.putI32(path + 20, 4);
    load();
    struct Case {
        uint32_t flags;
        std::vector<int16_t> xs;
        std::vector<int> ends; // steps (1-based) that set PATH_END_REACHED
    } cases[] = {
        {0, {25, 50, 75, 100, 75, 50, 25, 0, 25, 50, 75, 100}, {4, 8, 12}},
        {PATH_LOOP, {25, 50, 75, 100, 50, 0, 25, 50, 75, 100}, {4, 10}},
    };
    for (const Case& c : cases) {
        Object* obj = spawn(img.at<ObjectDef>(def));
        // The path state lives in the object's script words and has to be filled in before the
        // first step. Index 1 with 4 frames left means the object is already on its way from x 0
        // to the second point, 25 a step.
        int32_t* w = reinterpret_cast<int32_t*>(obj->script);
        w[PATH_INDEX] = 1;
        w[PATH_FRAMES] = 4;
        w[PATH_COUNT] = 2;
        w[PATH_FLAGS] = int32_t(c.flags);
        std::vector<int> ends;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            pathFollowStep(obj, img.base + path);
            EXPECT_EQ(obj->pos.x, c.xs[i]) << "step " << i + 1 << " flags " << c.flags;
            // The flag is read after each step, so this also proves that it is cleared again on
            // the step after an end.
            if (w[PATH_FLAGS] & PATH_END_REACHED) ends.push_back(int(i + 1));
        }
        EXPECT_EQ(ends, c.ends) << "flags " << c.flags;
        objectMarkDead(list, obj);
        objectSweepDead(list, 0);
    }
}

// The push is applied to the object and to its push target alike. A downward part is dropped while
// x and y still count, so (10, -5, -7) moves by (10, -5, 0). A record without a contact, or one
// that names the object itself as the other side, moves nothing.
TEST_F(ServicesTest, PushOutMovesAlongThePushButNeverDown) {
    const uint32_t def = img.objectDef(0, "pushed__");
    load();
    Object* obj = spawn(img.at<ObjectDef>(def));
    Object other{};
    int16_t target[4] = {0, 0, 0, 0};
    obj->pushTarget = target;
    struct Case {
        SVector push;
        int16_t kind;
        Object* other;
        SVector moved;
    } cases[] = {
        {{10, -5, 7}, CONTACT_SPHERE, &other, {10, -5, 7}},
        {{10, -5, -7}, CONTACT_BOX, &other, {10, -5, 0}},
        {{10, -5, 7}, CONTACT_NONE, &other, {0, 0, 0}},
        {{10, -5, 7}, CONTACT_SPHERE, obj, {0, 0, 0}}, // the object itself
    };
    for (const Case& c : cases) {
        obj->pos = SVector{0, 0, 0};
        target[0] = target[1] = target[2] = 0;
        CollisionRecord rec{};
        rec.self = obj;
        rec.other = c.other;
        rec.otherKind = c.kind;
        rec.push = c.push;
        obj->collision = &rec;
        objectPushOut(obj, gGameState);
        EXPECT_EQ(obj->pos.x, c.moved.x);
        EXPECT_EQ(obj->pos.y, c.moved.y);
        EXPECT_EQ(obj->pos.z, c.moved.z);
        EXPECT_EQ(target[0], c.moved.x) << "the push target gets the same push";
        EXPECT_EQ(target[2], c.moved.z);
    }
}

TEST_F(ServicesTest, PushOutFromTerrainMovesSidewaysOnlyOffHighPolygonsAndUpOnlyOffSpecialOnes) {
    Terrain t(img);
    // A wall reaching 100 above the object, a plain floor and a special-surface floor at its height.
    const uint32_t leaf = t.leaf({{{0, 0, 0}, {100, 0, 0}, {0, 0, 100}},
                                  {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}},
                                  {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, 0x1}},
                                 collfix::kBigSphere);
    t.finish(leaf);
    const uint32_t def = img.objectDef(0, "pushed__");
    load();
    Object* obj = spawn(img.at<ObjectDef>(def));
    int16_t target[4];
    obj->pushTarget = target;
    // The ground normal decides whether a push from a high polygon presses the object into the
    // ground. Straight down, (0, 0, -100) opposes it fully and sets bit 0 of the target's fourth
    // word. (100, 0, -20) opposes it by only about a fifth of its length and leaves the word at 0.
    obj->groundNormal = SVector{0, 0, 4096};
    struct Case {
        int polygon;
        SVector push;
        SVector moved;
        int16_t flagWord;
    } cases[] = {
        {0, {10, -5, 7}, {10, -5, 0}, 0},   // high: x and y pushed, z never
        {0, {0, 0, -100}, {0, 0, 0}, 0x1},  // high, pushing against the ground normal
        {0, {100, 0, -20}, {100, 0, 0}, 0}, // high, mostly sideways: not against the ground
        {1, {10, -5, 7}, {0, 0, 0}, 0},     // low and plain: nothing
        {2, {10, -5, 7}, {0, 0, 7}, 0},     // low and special: only upward z
        {2, {10, -5, -7}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        obj->pos = SVector{0, 0, 0};
        // Clears all four words, because the fourth receives the flag and a value left from the
        // second case would spoil the ones after it.
        for (int16_t& v : target)
            v = 0;
        CollisionRecord rec{};
        rec.self = obj;
        rec.thisKind = CONTACT_SPHERE;
        rec.otherKind = CONTACT_TERRAIN;
        // The index picks a polygon in the order the leaf was built: 0 is the wall, 1 the plain
        // floor and 2 the special one. The same push of (10, -5, 7) thus moves the object
        // sideways, not at all, or only upward.
        rec.otherPrim = Terrain::polygonAt(img, leaf, c.polygon);
        rec.push = c.push;
        obj->collision = &rec;
        objectPushOut(obj, gGameState);
        EXPECT_EQ(obj->pos.x, c.moved.x) << "polygon " << c.polygon;
        EXPECT_EQ(obj->pos.y, c.moved.y) << "polygon " << c.polygon;
        EXPECT_EQ(obj->pos.z, c.moved.z) << "polygon " << c.polygon;
        EXPECT_EQ(target[0], c.moved.x) << "the push target gets the sideways push";
        EXPECT_EQ(target[1], c.moved.y);
        EXPECT_EQ(target[3], c.flagWord) << "polygon " << c.polygon << " push z " << c.push.z;
    }
}

} // namespace
