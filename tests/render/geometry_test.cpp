/*
 * Checks the fixed-point transform, fog and lighting routines that work on the global register
 * block gTransformRegs, then the sine table. A test loads inputs such as v0, translation or
 * rotation into the block, calls a transform function and reads the results back from the same
 * block. The fixture resets the block and loads an identity rotation first, since values written
 * by one call stay there for the next. Rounding differs by step: projection quotients truncate
 * toward zero, while shifts right by 12 floor.
 */
#include <gtest/gtest.h>

#include "game/render/geometry.h"
#include "game/render/sinetable.h"

namespace {

TransformRegs& R = gTransformRegs;

class Geometry : public ::testing::Test {
  protected:
    void SetUp() override {
        transformRegsReset();
        // 4096 stands for 1.0 in the matrices, so this is the identity and a vertex passes through
        // unchanged: 100 x 4096 >> 12 = 100.
        for (int i = 0; i < 3; ++i)
            R.rotation[i][i] = 4096;
    }
};

constexpr uint32_t ANY = XFORM_ANY;

struct ProjectCase {
    const char* what;
    int32_t tx, ty, tz; // translation
    SVector v;
    int16_t sx, sy;
    // A quarter of the depth, truncated toward zero: 320 gives 80, and -5 gives -1, where a shift
    // right by 2 would give -2.
    int32_t otz;
    // Compared as a whole word, so an extra bit fails a row just as a missing one does.
    uint32_t flags;
};

// Screen point = centre + coordinate x 320 / depth, truncated toward zero, clamped to -1024..1023.
const ProjectCase kProjectCases[] = {
    {"centre distance", 0, 0, 0, {100, 50, 320}, 356, 242, 80, 0},
    {"twice as far", 0, 0, 0, {-100, -50, 640}, 206, 167, 160, 0},
    {"quotient truncates toward zero", 0, 0, 0, {-1, 1, 640}, 256, 192, 160, 0},
    {"translation is added", 10, 20, 300, {90, 30, 20}, 356, 242, 80, 0},
    {"depth 0 keeps camera-space x, y", 0, 0, 0, {7, -3, 0}, 7, -3, 0, XFORM_Z_NEAR | ANY},
    {"behind the camera", 0, 0, 0, {10, 10, -5}, -384, -448, -1, XFORM_Z_OUTSIDE | XFORM_Z_NEAR | ANY},
    {"nearer than the limit", 0, 0, 0, {0, 0, 100}, 256, 192, 25, XFORM_Z_NEAR | ANY},
    {"x clamped high", 0, 0, 0, {2000, 0, 200}, 1023, 192, 50, XFORM_SCREEN_X_CLAMP | ANY},
    {"x clamped low", 0, 0, 0, {-2000, 0, 200}, -1024, 192, 50, XFORM_SCREEN_X_CLAMP | ANY},
    {"y clamped", 0, 0, 0, {0, 2000, 200}, 256, 1023, 50, XFORM_SCREEN_Y_CLAMP | ANY},
    {"x past 16 bits", 40000, 0, 0, {0, 0, 400}, 1023, 192, 100, XFORM_X_RANGE | XFORM_SCREEN_X_CLAMP | ANY},
    {"depth past 65535", 0, 0, 70000, {0, 0, 0}, 256, 192, 17500, XFORM_Z_RANGE | XFORM_Z_OUTSIDE | ANY},
};

TEST_F(Geometry, ProjectsAndClampsPoints) {
    for (const auto& c : kProjectCases) {
        SCOPED_TRACE(c.what);
        // gtest runs SetUp once per test, not per row; without this call a row would start from
        // the registers the previous projection left behind.
        SetUp();
        R.translation[0] = c.tx;
        R.translation[1] = c.ty;
        R.translation[2] = c.tz;
        R.v0 = c.v;
        R.depthCue = 1234;
        transformRotTransPers();
        EXPECT_EQ(screenX(R.screenXY0), c.sx);
        EXPECT_EQ(screenY(R.screenXY0), c.sy);
        // mac[0] and mac[1] end up holding the clamped screen position, not the raw sum: 256 +
        // 2000 x 320 / 200 = 3456 reads back as 1023.
        EXPECT_EQ(R.mac[0], c.sx);
        EXPECT_EQ(R.mac[1], c.sy);
        // The depth is stored unclamped even when it is flagged: the last row keeps 70000.
        EXPECT_EQ(R.screenZ0, c.tz + c.v.z);
        EXPECT_EQ(R.otz, c.otz);
        EXPECT_EQ(R.flags, c.flags);
    }
}

// A depth of 0 gives no quotient to blend with, so the old cue survives; a negative depth
// overwrites it with 0. Both points run on the same registers, so the 0 must come from the second
// call.
TEST_F(Geometry, DepthZeroLeavesDepthCueAndBehindCameraZeroesIt) {
    R.depthCue = 1234;
    R.v0 = {7, -3, 0};
    transformRotTransPers();
    EXPECT_EQ(R.depthCue, 1234);
    R.v0 = {0, 0, -5};
    transformRotTransPers();
    EXPECT_EQ(R.depthCue, 0);
}

TEST_F(Geometry, DepthCueFactorRunsFromFogNearToFogFar) {
    transformSetFogRange(1000, 2000);
    // A = -(1000 x 2000 / 1000) << 12, B = 2000 x 4096 / 1000; P = B + A / z clamped to 0..4096.
    EXPECT_EQ(R.depthCueA, -2000 * 4096);
    EXPECT_EQ(R.depthCueB, 8192);
    // With A / z truncated, z = 1500 gives -8192000 / 1500 = -5461 and P = 2731. The outer rows
    // reach the clamps: z = 500 gives 8192 - 16384, held at 0, and z = 4000 gives 8192 - 2048 =
    // 6144, held at 4096.
    const struct {
        int16_t z;
        int32_t p;
    } cases[] = {{500, 0}, {1000, 0}, {1500, 8192 - 5461}, {2000, 4096}, {4000, 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        R.v0 = {0, 0, c.z};
        transformRotTransPers();
        EXPECT_EQ(R.depthCue, c.p);
    }
}

// 30000 x 30001 / 1 is about 900 million, which times 4096 would not fit 32 bits. Clamping to
// -32768 first keeps the product in range. B needs no clamp for these distances.
TEST_F(Geometry, FogCoefficientAIsClampedBeforeTheShift) {
    transformSetFogRange(30000, 30001);
    EXPECT_EQ(R.depthCueA, -32768 * 4096);
    EXPECT_EQ(R.depthCueB, 30001 * 4096);
}

TEST_F(Geometry, EqualFogDistancesMoveFarByAQuarterOfNear) {
    // far = near + near / 4, one more while still equal; A = -(near x far / (far - near)) clamped,
    // then x 4096; B = far x 4096 / (far - near).
    const struct {
        uint16_t nearDist;
        // a is written before its x 4096, which the check applies; b is the final register value.
        // For near 500: 500 x 625 / 125 = 2500 and 625 x 4096 / 125 = 20480.
        int32_t a, b;
    } cases[] = {
        {500, -2500, 5 * 4096}, // far 625
        {3, -12, 4 * 4096},     // far 3, then 4
        {0, 0, 4096},           // far 1
        {65535, -32768, 20480}, // far 81918: 64-bit product, clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nearDist);
        transformSetFogRange(c.nearDist, c.nearDist);
        EXPECT_EQ(R.depthCueA, c.a * 4096);
        EXPECT_EQ(R.depthCueB, c.b);
    }
}

// Three different depths show that the cue comes from their average, 903 / 3 = 301: P = 5461 -
// 1809 = 3652. Using the last vertex's 302 would give 3658.
TEST_F(Geometry, TriangleAverageDepthGivesOtzAndDepthCue) {
    transformSetFogRange(100, 400);
    R.v0 = {0, 0, 300};
    R.v1 = {320, 0, 301};
    R.v2 = {0, -320, 302};
    transformRotTransPers3();
    EXPECT_EQ(R.flags, 0u);
    EXPECT_EQ(R.screenZ0, 300);
    EXPECT_EQ(R.screenZ1, 301);
    EXPECT_EQ(R.screenZ2, 302);
    EXPECT_EQ(R.otz, 75); // average 301, >> 2
    // A = -(100 x 400 / 300) << 12 = -133 x 4096, B = 400 x 4096 / 300 = 5461; P = B + A / 301.
    EXPECT_EQ(R.depthCue, 5461 - (133 * 4096) / 301);
    EXPECT_EQ(R.screenXY0, packScreenXY(256, 192));
    EXPECT_EQ(R.screenXY1, packScreenXY(256 + 320 * 320 / 301, 192));
    EXPECT_EQ(R.screenXY2, packScreenXY(256, 192 - 320 * 320 / 302));
}

// The vertices land thousands of pixels off screen (5000 x 320 / 200 = 8000) and are clamped as
// for a single point, but the triangle routine reports no clamp bits, so a caller can't learn of
// the clamping from the flags.
TEST_F(Geometry, TriangleClampsWithoutFlags) {
    R.v0 = {5000, 0, 200};
    R.v1 = {-5000, 0, 200};
    R.v2 = {0, 5000, 200};
    transformRotTransPers3();
    EXPECT_EQ(R.flags, 0u);
    EXPECT_EQ(R.screenXY0, packScreenXY(1023, 192));
    EXPECT_EQ(R.screenXY1, packScreenXY(-1024, 192));
    EXPECT_EQ(R.screenXY2, packScreenXY(256, 1023));
}

TEST_F(Geometry, TriangleWithNearSecondVertexStopsEarly) {
    R.v0 = {0, 0, 300};
    R.v1 = {0, 0, 300};
    R.v2 = {0, 0, 300};
    transformRotTransPers3();
    // A snapshot of a completed triangle, against which the refused one is compared to see which
    // registers it left alone.
    const TransformRegs before = R;
    R.v0 = {10, 10, 500};
    R.v1 = {10, 10, 159};
    R.v2 = {10, 10, 900};
    transformRotTransPers3();
    EXPECT_EQ(R.flags, uint32_t(XFORM_Z_OUTSIDE));
    EXPECT_EQ(R.screenZ0, 500);
    EXPECT_EQ(R.screenZ1, 159);
    EXPECT_EQ(R.screenZ2, before.screenZ2);
    // The first vertex is itself deep enough, yet its screen position is not written: the depth
    // test on the second vertex comes before the output. A partial result thus mixes new depths
    // with old positions.
    EXPECT_EQ(R.screenXY0, before.screenXY0);
    EXPECT_EQ(R.screenXY2, before.screenXY2);
    EXPECT_EQ(R.otz, before.otz);
    EXPECT_EQ(R.depthCue, before.depthCue);
    // Depth past 65535 is refused the same way.
    R.translation[2] = 70000;
    // The first vertex now lies at 500 + 70000. Its depth is stored before the test refuses it, so
    // screenZ0 changes although the triangle is dropped.
    transformRotTransPers3();
    EXPECT_EQ(R.flags, uint32_t(XFORM_Z_OUTSIDE));
    EXPECT_EQ(R.screenZ0, 70500);
}

// Dividing -2^31 by -1 gives 2^31, which int32_t can't hold; in C++ that division is undefined and
// on x86 it traps, so the routine has to avoid a plain 32-bit divide.
TEST_F(Geometry, QuotientThatDoesNotFitWrapsInsteadOfTrapping) {
    // x x projection = -2^31 over a depth of -1: the quotient wraps to -2^31 and the screen x clamps.
    R.projection = 1;
    R.translation[0] = INT32_MIN;
    R.translation[2] = -1;
    R.v0 = {0, 0, 0};
    transformRotTransPers();
    EXPECT_EQ(screenX(R.screenXY0), -1024);
    EXPECT_EQ(screenY(R.screenXY0), 192);
    EXPECT_EQ(R.flags, XFORM_X_RANGE | XFORM_Z_OUTSIDE | XFORM_Z_NEAR | XFORM_SCREEN_X_CLAMP | ANY);
}

// The expected 7, -3 also shows that the screen centre is not added to an undivided vertex; with
// it the point would be 263, 189.
TEST_F(Geometry, TriangleAtDepthZeroIsNotDividedWhenTheNearLimitIsZero) {
    // With no near limit a depth of 0 passes the test: x and y stay in camera space, the average
    // depth 0 leaves the depth cue as it was.
    R.nearLimit = 0;
    R.depthCue = 1234;
    R.v0 = {7, -3, 0};
    R.v1 = {0, 0, 0};
    R.v2 = {-5, 9, 0};
    transformRotTransPers3();
    EXPECT_EQ(R.flags, 0u);
    EXPECT_EQ(R.screenXY0, packScreenXY(7, -3));
    EXPECT_EQ(R.screenXY2, packScreenXY(-5, 9));
    EXPECT_EQ(R.otz, 0);
    EXPECT_EQ(R.depthCue, 1234);
}

TEST_F(Geometry, RotationsFloorAndKeepSixteenBitsInPlace) {
    // A quarter turn about z: (x, y) -> (-y, x).
    const int16_t quarter[3][3] = {{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}};
    // Copies the nine entries in one run, row by row; rotation holds them in the same
    // [row][column] order.
    std::copy(&quarter[0][0], &quarter[0][0] + 9, &R.rotation[0][0]);
    R.v0 = {100, 7, -3};
    R.longVector[0] = 100000;
    R.longVector[1] = -70000;
    R.longVector[2] = 5;
    // One call rotates both v0 into rotated and longVector into longRotated; the long result holds
    // values beyond 16 bits, such as 100000.
    transformRotate();
    EXPECT_EQ(R.rotated[0], -7);
    EXPECT_EQ(R.rotated[1], 100);
    EXPECT_EQ(R.rotated[2], -3);
    EXPECT_EQ(R.longRotated[0], 70000);
    EXPECT_EQ(R.longRotated[1], 100000);

    // >> 12 floors: -1 x 1 / 4096 is -1, not 0.
    const int16_t tiny[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::copy(&tiny[0][0], &tiny[0][0] + 9, &R.rotation[0][0]);
    R.v0 = {-1, 1, 0};
    transformRotate();
    EXPECT_EQ(R.rotated[0], -1);
    EXPECT_EQ(R.rotated[1], 0);

    // A row summing to 40960 x 4096: mac keeps 40960, the vector keeps its low 16 bits.
    const int16_t sum[3][3] = {{4096, 4096, 4096}, {0, 4096, 0}, {0, 0, 4096}};
    std::copy(&sum[0][0], &sum[0][0] + 9, &R.rotation[0][0]);
    R.inPlaceVector[0] = 20000;
    R.inPlaceVector[1] = 20000;
    R.inPlaceVector[2] = 960;
    // The narrow result wraps instead of saturating: 40960 - 65536 = -24576. Code that needs the
    // full sum has to read mac.
    transformRotateInPlace();
    EXPECT_EQ(R.mac[0], 40960);
    EXPECT_EQ(R.inPlaceVector[0], -24576);
    EXPECT_EQ(R.inPlaceVector[1], 20000);
    EXPECT_EQ(R.inPlaceVector[2], 960);
}

// One call transforms v0 and longVector and merges their flags. v0 at depth 1030 raises none, so
// the bits seen come from the long vector: 100000 + 1000 = 101000 is past 65535.
TEST_F(Geometry, RotTransFlagsBothVectors) {
    R.translation[0] = 1;
    R.translation[1] = 2;
    R.translation[2] = 1000;
    R.v0 = {10, 20, 30};
    R.longVector[2] = 100000;
    transformRotTrans();
    EXPECT_EQ(R.rotated[0], 11);
    EXPECT_EQ(R.rotated[1], 22);
    EXPECT_EQ(R.rotated[2], 1030);
    EXPECT_EQ(R.longRotated[2], 101000);
    EXPECT_EQ(R.flags, XFORM_Z_RANGE | XFORM_Z_OUTSIDE | ANY);

    R.longVector[2] = -1100;
    transformRotTrans();
    EXPECT_EQ(R.flags, XFORM_Z_OUTSIDE | XFORM_Z_NEAR | ANY);
    // Back in range at depth 1000, the flags read 0, so a call replaces the bits of the previous
    // one instead of adding to them.
    R.longVector[2] = 0;
    transformRotTrans();
    EXPECT_EQ(R.flags, 0u);
}

// The value is the cross product of two edges, twice the signed area: 10 x 10 - 0 x 0 = 100 for
// the first row. The last row's product is far beyond 16 bits, so the result needs 32.
TEST_F(Geometry, NormalClipSignFollowsWinding) {
    const struct {
        int16_t x0, y0, x1, y1, x2, y2;
        int32_t clip;
    } cases[] = {
        {0, 0, 10, 0, 0, 10, 100},    // clockwise on screen (y down)
        {0, 0, 0, 10, 10, 0, -100},   // the same, other winding
        {-5, -5, 5, -5, -5, 5, 100},  // negative coordinates unpack with their sign
        {-1024, 0, 1023, 0, 0, 0, 0}, // collinear
        {0, -1024, 0, 1023, 1023, 0, -2047 * 1023},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transformNormalClipXY(packScreenXY(c.x0, c.y0), packScreenXY(c.x1, c.y1),
                                        packScreenXY(c.x2, c.y2)),
                  c.clip);
    }
}

class Lighting : public Geometry {
  protected:
    void SetUp() override {
        // Must come first: the reset inside it would wipe light and colour values set earlier.
        Geometry::SetUp();
        // One light along +z; it adds full red, half green and no blue.
        R.lightMatrix[0][2] = 4096;
        R.colorMatrix[0][0] = 4096;
        R.colorMatrix[1][0] = 2048;
        R.backColor[0] = 0;
        R.backColor[1] = 1024;
        R.backColor[2] = 512;
        R.color = {200, 200, 201};
    }
};

// The lit result overwrites R.color, its own input, so the colour is loaded again before the next
// call; otherwise the second normal would be lit from an already darkened colour.
TEST_F(Lighting, LitColourIsAmbientPlusLightTimesColour) {
    // Facing the light: intensity (4096, 1024 + 2048, 512): 200, 150, 201 x 512 >> 12 = 25.
    R.v0 = {0, 0, 4096};
    transformLightColorSingle();
    EXPECT_EQ(R.color.r, 200);
    EXPECT_EQ(R.color.g, 150);
    EXPECT_EQ(R.color.b, 25);
    // Facing away: the negative light term is dropped, leaving the ambient only.
    R.color = {200, 200, 201};
    R.v0 = {0, 0, -4096};
    transformLightColorSingle();
    EXPECT_EQ(R.color.r, 0);
    EXPECT_EQ(R.color.g, 50);
    EXPECT_EQ(R.color.b, 25);
    // Intensity never passes 4096.
    R.color = {200, 200, 201};
    // Ambient 4096 plus light 4096 makes 8192; unclamped, red would come out as 200 x 2 = 400, too
    // large for a byte.
    R.backColor[0] = 4096;
    R.v0 = {0, 0, 4096};
    transformLightColorSingle();
    EXPECT_EQ(R.color.r, 200);
}

TEST_F(Lighting, LightColourDepthCuesTowardFarColour) {
    R.v0 = {0, 0, 4096};
    R.depthCue = 2048;
    R.farColor[0] = 100;
    R.farColor[1] = 100;
    R.farColor[2] = 100;
    transformLightColor();
    // Lit 200, 150, 25, then c + ((100 - c) x 2048 >> 12).
    EXPECT_EQ(R.color.r, 150);
    EXPECT_EQ(R.color.g, 125);
    EXPECT_EQ(R.color.b, 62);
}

// The first result replaces R.color, so the source colour must be kept for the other two normals.
// Lit from the overwritten green of 150, the second would read 37 instead of 50.
TEST_F(Lighting, ThreeNormalsLitFromOneColour) {
    R.v0 = {0, 0, 4096};
    R.v1 = {0, 0, -4096};
    R.v2 = {0, 0, 2048};
    R.depthCue = 0;
    transformLightColor3();
    EXPECT_EQ(R.color.r, 200);
    EXPECT_EQ(R.color.g, 150);
    EXPECT_EQ(R.color1.r, 0);
    EXPECT_EQ(R.color1.g, 50);
    // Half-strength light: red intensity 2048, green 1024 + 1024.
    EXPECT_EQ(R.color2.r, 100);
    EXPECT_EQ(R.color2.g, 100);
}

// The cue runs from 0, which keeps the own colour, to 4096, which gives exactly the far colour. In
// the last row green rises by 80 x 1024 >> 12 = 20.
TEST_F(Geometry, DepthCueEndsAtOwnAndFarColour) {
    const struct {
        int32_t p;
        ColorRGB in, out;
    } cases[] = {
        {0, {10, 200, 255}, {10, 200, 255}},
        {4096, {10, 200, 255}, {90, 80, 70}},
        {1024, {201, 0, 70}, {173, 20, 70}}, // 201 + (-111 x 1024 >> 12) floors to 173
    };
    R.farColor[0] = 90;
    R.farColor[1] = 80;
    R.farColor[2] = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        R.depthCue = c.p;
        R.color = c.in;
        transformDepthCue();
        EXPECT_EQ(R.color.r, c.out.r);
        EXPECT_EQ(R.color.g, c.out.g);
        EXPECT_EQ(R.color.b, c.out.b);
        EXPECT_EQ(R.mac[0], c.out.r);
    }
}

TEST_F(Geometry, PointWrapperHandsBackProjection) {
    const int16_t v[3] = {100, 50, -8};
    uint32_t xy = 0, flags = 0;
    // Starts at a value the call must replace, so the 0 expected for a point behind the camera is
    // known to have been written.
    int32_t p = -1;
    EXPECT_EQ(transformPointToScreen(v, &xy, &p, &flags), -2);
    EXPECT_EQ(xy, R.screenXY0);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(flags, R.flags);
    EXPECT_NE(flags & XFORM_Z_OUTSIDE, 0u);
}

TEST(SineTable, QuarterWaveEntries) {
    buildSineTable();
    EXPECT_EQ(SineTable[0], 0);
    EXPECT_EQ(SineTable[1], 6);
    EXPECT_EQ(SineTable[512], 2896);
    EXPECT_EQ(SineTable[1023], 4095);
    EXPECT_EQ(SineTable[1024], 4096);
}

} // namespace
