#include "game/core/rotation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/core/maths.h"
#include "game/render/geometry.h"
#include "game/render/sinetable.h"

namespace {

using Mat = int16_t[3][3];

class Rotation : public ::testing::Test {
  protected:
    void SetUp() override {
        buildSineTable();
        transformRegsReset();
    }
};

void expectNear(const Mat a, const Mat b, int tolerance, const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(a[r][c] - b[r][c]), tolerance)
                << what << ": entry " << r << "," << c << " is " << a[r][c] << ", want " << b[r][c];
}

void expectQuatNear(const int16_t a[4], const int16_t b[4], int tolerance) {
    for (int n = 0; n < 4; ++n)
        EXPECT_LE(std::abs(a[n] - b[n]), tolerance) << "component " << n;
}

constexpr int16_t kOne = 4096;

TEST_F(Rotation, AxisRotationsOfAQuarterTurn) {
    struct Case {
        void (*rotate)(int32_t, int16_t[3][3]);
        Mat want;
    } cases[] = {
        {rotMatrixX, {{kOne, 0, 0}, {0, 0, -kOne}, {0, kOne, 0}}},
        {rotMatrixY, {{0, 0, kOne}, {0, kOne, 0}, {-kOne, 0, 0}}},
        {rotMatrixZ, {{0, -kOne, 0}, {kOne, 0, 0}, {0, 0, kOne}}},
    };
    for (const auto& c : cases) {
        Mat m;
        matrixIdentity(m);
        c.rotate(1024, m);
        expectNear(m, c.want, 0, "quarter turn");
        // The rotation is left in the geometry engine's registers.
        expectNear(gTransformRegs.rotation, c.want, 0, "registers");
    }
}

TEST_F(Rotation, AxisRotationMultipliesFromTheLeft) {
    // Start from a quarter turn about x, then turn about z: Rz Rx, not Rx Rz.
    Mat m;
    matrixIdentity(m);
    rotMatrixX(1024, m);
    rotMatrixZ(1024, m);
    const Mat want = {{0, 0, kOne}, {kOne, 0, 0}, {0, kOne, 0}};
    expectNear(m, want, 0, "Rz Rx");
}

TEST_F(Rotation, RotMatrixComposesXThenYThenZ) {
    struct Case {
        int16_t angles[3];
        Mat want;
    } cases[] = {
        {{0, 0, 0}, {{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}},
        // Quarter turn about x: the y axis goes to z.
        {{1024, 0, 0}, {{kOne, 0, 0}, {0, 0, -kOne}, {0, kOne, 0}}},
        // Rx(90) Ry(90).
        {{1024, 1024, 0}, {{0, 0, kOne}, {kOne, 0, 0}, {0, kOne, 0}}},
    };
    for (const auto& c : cases) {
        Mat m;
        rotMatrix(c.angles, m);
        expectNear(m, c.want, 0, "rotMatrix");
    }
}

TEST_F(Rotation, ScaleMatrixFloorsAndTruncScaleMatrixTruncates) {
    const int32_t scale[3] = {2048, 4096, 8192};
    Mat floored = {{-4095, 100, 3}, {0, 0, 0}, {0, 0, 0}};
    Mat truncated = {{-4095, 100, 3}, {0, 0, 0}, {0, 0, 0}};
    scaleMatrix(floored, scale);
    scaleMatrixTrunc(truncated, scale);
    // -4095 x 0.5 = -2047.5: floor gives -2048, truncation -2047; column 2 doubles.
    EXPECT_EQ(floored[0][0], -2048);
    EXPECT_EQ(truncated[0][0], -2047);
    EXPECT_EQ(floored[0][1], 100);
    EXPECT_EQ(floored[0][2], 6);
}

TEST_F(Rotation, LookAtMatrixTurnsAboutTheGivenAxis) {
    const int16_t zAxis[3] = {0, 0, kOne};
    const int16_t xAxis[3] = {kOne, 0, 0};
    Mat m;
    matrixIdentity(m);
    lookAtMatrix(xAxis, m, 0);
    Mat id;
    matrixIdentity(id);
    expectNear(m, id, 0, "angle 0 changes nothing");

    struct Case {
        const int16_t* axis;
        void (*reference)(int32_t, int16_t[3][3]);
    } cases[] = {{zAxis, rotMatrixZ}, {xAxis, rotMatrixX}};
    for (const auto& c : cases) {
        Mat got, want;
        matrixIdentity(got);
        matrixIdentity(want);
        lookAtMatrix(c.axis, got, 300);
        c.reference(300, want);
        expectNear(got, want, 2, "lookAt");
    }
}

TEST_F(Rotation, QuatToMatrixOfIdentityAndQuarterTurn) {
    const int16_t identity[4] = {0, 0, 0, kOne};
    Mat m, want;
    quatToMatrix(m, identity);
    matrixIdentity(want);
    expectNear(m, want, 0, "identity");

    // cos 45 deg = 2896.3 / 4096: a quarter turn about z.
    const int16_t quarterZ[4] = {0, 0, 2896, 2896};
    quatToMatrix(m, quarterZ);
    matrixIdentity(want);
    rotMatrixZ(1024, want);
    expectNear(m, want, 2, "quarter turn about z");
}

// Each angle is kept to 1/4096 turn and halved with a flooring shift before its sine is taken, so each
// of the three angles may be off by up to 2 units (0.003 rad), moving an entry by up to 13 units; the
// 1.12 products add a few units of flooring on top.
constexpr int kRoundTripTolerance = 48;

TEST_F(Rotation, EulerRoundTripInEveryOrder) {
    const int16_t anglesTable[][3] = {{0, 0, 0},       {300, 0, 0},       {0, -700, 0},    {0, 0, 1500},
                                      {200, 400, 600}, {-900, 250, 3000}, {1234, -567, 89}};
    for (uint32_t order = 0; order < 24; ++order) {
        for (const auto& angles : anglesTable) {
            Mat m;
            rotMatrix(angles, m);
            EulerAngles e;
            matrixToEuler(m, e, order);
            EXPECT_EQ(e[3], int16_t(order));
            int16_t q[4];
            eulerToQuat(e, q);
            Mat back;
            quatToMatrix(back, q);
            SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << angles[0] << ","
                                              << angles[1] << "," << angles[2]);
            expectNear(back, m, kRoundTripTolerance, "round trip");
        }
    }
}

TEST_F(Rotation, QuatToEulerAnglesRebuildTheQuaternionsMatrix) {
    // The order with rotMatrix's composition: static z, y, x read as a rotating x, y, z.
    constexpr uint32_t kObjectOrder = eulerOrder(2, true, false, true);
    const int16_t angleTable[][3] = {{100, 200, 300}, {-1000, 500, 2000}, {0, 0, 1024}};
    for (const auto& angles : angleTable) {
        const int16_t e[4] = {angles[0], angles[1], angles[2], int16_t(kObjectOrder)};
        int16_t q[4];
        eulerToQuat(e, q);
        Mat fromQuat;
        quatToMatrix(fromQuat, q);
        EulerAngles out;
        quatToEuler(q, out, kObjectOrder);
        Mat fromAngles;
        rotMatrix(out, fromAngles);
        expectNear(fromAngles, fromQuat, kRoundTripTolerance, "quatToEuler");
    }
}

TEST_F(Rotation, GimbalCaseSetsTheThirdAngleToZero) {
    // Order 0 (x, y, z, no repetition) on Ry(90) Rx(300): the first column is the -z axis, so cy is 0.
    Mat m;
    matrixIdentity(m);
    rotMatrixX(300, m);
    rotMatrixY(1024, m);
    EulerAngles e;
    matrixToEuler(m, e, 0);
    EXPECT_EQ(e[2], 0);
    // A repeated order on the identity: sy is 0.
    matrixIdentity(m);
    matrixToEuler(m, e, eulerOrder(0, false, true, false));
    EXPECT_EQ(e[2], 0);
    EXPECT_EQ(e[1], 0);
}

TEST_F(Rotation, SlerpEndsAndMiddle) {
    const int16_t identity[4] = {0, 0, 0, kOne};
    const int16_t quarterZ[4] = {0, 0, 2896, 2896};
    const int16_t negQuarterZ[4] = {0, 0, -2896, -2896};
    int16_t out[4];

    quatSlerp(0, identity, quarterZ, out, 0);
    expectQuatNear(out, identity, 2);
    quatSlerp(4096, identity, quarterZ, out, 0);
    expectQuatNear(out, quarterZ, 4);
    // Half way: an eighth turn about z, {0, 0, sin 22.5, cos 22.5}.
    const int16_t eighthZ[4] = {0, 0, 1567, 3784};
    quatSlerp(2048, identity, quarterZ, out, 0);
    expectQuatNear(out, eighthZ, 8);
    // The negated end is the same orientation: the blend takes the short way to it.
    quatSlerp(2048, identity, negQuarterZ, out, 0);
    expectQuatNear(out, eighthZ, 8);
    // A whole extra turn still ends on q1.
    quatSlerp(4096, identity, quarterZ, out, 1);
    expectQuatNear(out, quarterZ, 8);
}

TEST_F(Rotation, SlerpOfEqualOrientationsBlendsLinearly) {
    // Exactly unit length, so the dot product is 4096: the blend is (4096 - t) q + t q = q.
    const int16_t q[4] = {2048, -2048, 2048, 2048};
    int16_t out[4];
    for (int32_t t : {0, 1000, 4096}) {
        quatSlerp(t, q, q, out, 0);
        expectQuatNear(out, q, 0);
    }
}

TEST_F(Rotation, SlerpOfZeroLengthGivesIdentity) {
    const int16_t zero[4] = {0, 0, 0, 0};
    const int16_t identity[4] = {0, 0, 0, kOne};
    int16_t out[4] = {7, 7, 7, 7};
    quatSlerp(2048, zero, zero, out, 0);
    expectQuatNear(out, identity, 0);
}

} // namespace
