/*
 * Checks the integer maths routines against known values. Angles are counted in 4096ths of a turn
 * and fractions have 12 bits, so 4096 is both a full turn and the value 1.0. Many expected values
 * are truncated rather than rounded, and the tests pin that down. The sine table is built before
 * each test because the trigonometric routines depend on it.
 */
#include "game/core/maths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/render/sinetable.h"

namespace {

class MathsTest : public ::testing::Test {
protected:
    void SetUp() override { buildSineTable(); }
};

} // namespace

TEST_F(MathsTest, SineTableHoldsAQuarterTurnIn412) {
    EXPECT_EQ(SineTable[0], 0);
    EXPECT_EQ(SineTable[1], 6);
    EXPECT_EQ(SineTable[512], 2896);
    EXPECT_EQ(SineTable[1023], 4095);
    EXPECT_EQ(SineTable[1024], 4096);
    for (int i = 1; i < kSineTableSize; ++i) EXPECT_GE(SineTable[i], SineTable[i - 1]) << i;
}

// Angles outside one turn wrap: 5120 is 4096 + 1024 and behaves as 1024, and -1024 behaves as
// 3072.
TEST_F(MathsTest, SineAndCosineOverFullAngles) {
    struct Case {
        int32_t angle;
        int16_t sin, cos;
    } cases[] = {
        {0, 0, 4096},        {1024, 4096, 0},       {2048, 0, -4096},     {3072, -4096, 0},
        {-1024, -4096, 0},   {5120, 4096, 0},       {512, 2896, 2896},    {1536, 2896, -2896},
        {2560, -2896, -2896}, {3584, -2896, 2896},  {-512, -2896, 2896},  {4096 * 3 + 1, 6, 4095},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rsin(c.angle), c.sin) << c.angle;
        EXPECT_EQ(rcos(c.angle), c.cos) << c.angle;
    }
    // The most negative angle is reduced without overflow.
    EXPECT_EQ(rsin(INT32_MIN), 0);
    // INT32_MIN is a whole multiple of 4096, so it stands for angle 0.
    EXPECT_EQ(rcos(INT32_MIN), 4096);
}

// Results are signed, from -1024 for straight down to 2048 for the negative x axis. With x at 0
// only the sign of y counts, and 0, 0 gives 1024.
TEST_F(MathsTest, Ratan2OfTheStatedPoints) {
    struct Case {
        int32_t y, x;
        int16_t angle;
    } cases[] = {
        {0, 0, 1024},  {7, 0, 1024},     {-5, 0, -1024}, {0, -3, 2048}, {0, 9, 0},
        {100, 100, 511}, // the divisor lies just above two pi: truncated below 512
        {-100, -1, -1030},
    };
    for (const Case& c : cases) EXPECT_EQ(ratan2(c.y, c.x), c.angle) << c.y << "," << c.x;
}

// Within an octant the angle is 512 times the smaller side over the larger: 1, 2 gives 512 / 2 =
// 256, and 2, 1 gives 1024 - 256 = 768. For -1, 1000 the quotient truncates to 0, which leaves
// 4096, not wrapped to 0. For 5, 0 the result is 1024 - 512 / 5 = 922, as if x were 1.
TEST_F(MathsTest, Ratan2IntDividesOctantsLinearly) {
    struct Case {
        int32_t y, x;
        int32_t angle;
    } cases[] = {
        {0, 0, 0},       {10, 10, 512},    {-1, 1000, 4096}, {0, -4, 2048},  {5, 0, 922},
        {1, 2, 256},     {2, 1, 768},      {1, -2, 1792},    {2, -1, 1280},  {-1, -2, 2304},
        {-2, -1, 2816},  {-2, 1, 3328},    {-1, 2, 3840},
    };
    for (const Case& c : cases) EXPECT_EQ(ratan2Int(c.y, c.x), c.angle) << c.y << "," << c.x;
}

// The result is an arc cosine, falling from 2047 at -4096 to 1 at 4096. The bisection stops one
// step short of 0, 1024 and 2048.
TEST_F(MathsTest, RasinBisectsTheCosineTable) {
    EXPECT_EQ(rasin(4096), 1);
    EXPECT_EQ(rasin(0), 1023);
    EXPECT_EQ(rasin(-4096), 2047);
    EXPECT_EQ(rasin(2896), 512);
    EXPECT_EQ(rasin(-2896), 1536);
    // Any value settles within one step of its true arc cosine.
    for (int x = -4096; x <= 4096; x += 97) {
        // Converts the arc cosine from radians to 4096ths of a turn.
        const double exact = std::acos(x / 4096.0) / (2 * M_PI) * 4096;
        EXPECT_NEAR(rasin(int16_t(x)), exact, 2.0) << x;
    }
}

// sqrtFixed gives the floor of the root of x times 4096: for 2 that is the root of 8192, 90.5, cut
// to 90.
TEST_F(MathsTest, FixedPointRoots) {
    struct Case {
        uint32_t x;
        uint32_t root;
    } cases[] = {{0, 0}, {1, 64}, {2, 90}, {4096, 4096}, {16384, 8192}, {0xFFFFFFFFu, 4194303}};
    for (const Case& c : cases) EXPECT_EQ(sqrtFixed(c.x), c.root) << c.x;
    // The second argument is the number of bits by which the value is scaled up before the root:
    // 4096 with 24 bits is 2 to the 36th, whose root is 262144.
    EXPECT_EQ(sqrtFixedBits(25, 0), 5u);
    EXPECT_EQ(sqrtFixedBits(26, 0), 5u);
    EXPECT_EQ(sqrtFixedBits(1, 12), 64u);
    EXPECT_EQ(sqrtFixedBits(4096, 24), 262144u);
    EXPECT_EQ(sqrtFixedBits(0, 8), 0u);
    EXPECT_EQ(sqrtFixedBits(0xFFFFFFFFu, 32), 0xFFFFFFFFu);
    // Exact floors across the range, against a plain search.
    for (uint32_t x = 1; x < 2000000; x = x * 3 + 1) {
        // r is the exact floor when its square does not exceed the scaled value and the square of
        // r + 1 does.
        const uint64_t r = sqrtFixed(x);
        EXPECT_LE(r * r, uint64_t(x) << 12) << x;
        EXPECT_GT((r + 1) * (r + 1), uint64_t(x) << 12) << x;
    }
}

// The ends come out exactly as 0, 1024 and 2048, where rasin gives 1, 1023 and 2047 for the same
// cosines.
TEST_F(MathsTest, VectorDotCompareGivesTheAngleBetweenUnitVectors) {
    const int16_t x[3] = {4096, 0, 0};
    const int16_t y[3] = {0, 4096, 0};
    const int16_t negX[3] = {-4096, 0, 0};
    EXPECT_EQ(vectorDotCompare(x, x), 0);
    EXPECT_EQ(vectorDotCompare(x, y), 1024);
    EXPECT_EQ(vectorDotCompare(x, negX), 2048);
    const int16_t diag[3] = {2896, 2896, 0};
    EXPECT_NEAR(vectorDotCompare(x, diag), 512, 1);
}

TEST_F(MathsTest, IdentityRecords) {
    int16_t m[3][3];
    matrixIdentity(m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m[r][c], r == c ? 4096 : 0);
    // Starts with non-zero values, so a component left unwritten would show.
    int16_t q[4] = {1, 2, 3, 4};
    quatIdentity(q);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 4096);
}
