/*
 * Builds rotations and converts them between matrices, Euler angles and quaternions in 1.12 fixed
 * point. Turns about an axis multiply a matrix from the left using the shared gTransformRegs, so
 * they overwrite its rotation and in-place vector. Both Euler conversions decode the same order
 * word, which travels as the fourth element of the angles so that the quaternion conversion can
 * read it back. Quaternions become Euler angles by way of a matrix.
 */
#include "game/core/rotation.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/render/geometry.h"

namespace {

// Two order bits can select entry 3, which falls back to axis 0. kEulNext also has a fourth entry
// because its index reaches 3 when the first axis is 2.
constexpr int kEulSafe[4] = {0, 1, 2, 0};
constexpr int kEulNext[4] = {1, 2, 0, 1};

// M becomes R M through the geometry engine: R is loaded into the rotation registers and each column
// of M goes through the rotate-in-place step. R stays in the registers afterwards.
void rotateColumns(const int16_t r[3][3], int16_t m[3][3]) {
    TransformRegs& regs = gTransformRegs;
    std::memcpy(regs.rotation, r, sizeof regs.rotation);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 3; ++i)
            regs.inPlaceVector[i] = m[i][c];
        transformRotateInPlace();
        for (int i = 0; i < 3; ++i)
            m[i][c] = regs.inPlaceVector[i];
    }
}

// A positive angle turns the first axis of the plane toward the second; about z, x turns toward y.
void axisRotation(int axis, int32_t angle, int16_t r[3][3]) {
    const int16_t s = rsin(angle);
    const int16_t c = rcos(angle);
    matrixIdentity(r);
    // The two axes of the rotation plane in cyclic order (y, z for x; z, x for y; x, y for z).
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    r[a][a] = c;
    r[a][b] = int16_t(-s);
    r[b][a] = s;
    r[b][b] = c;
}

void rotateAbout(int axis, int32_t angle, int16_t m[3][3]) {
    int16_t r[3][3];
    axisRotation(axis, angle, r);
    rotateColumns(r, m);
}

struct EulerAxes {
    int i, j, k;
    bool odd, repeat, rotating;
};

// Derives the three axes from the order word. With first axis 0, even parity gives 0, 1, 2 and odd
// parity gives 0, 2, 1.
EulerAxes eulerAxes(uint32_t order) {
    EulerAxes e;
    e.rotating = (order & kEulerFrameRotating) != 0;
    e.repeat = (order & kEulerRepeat) != 0;
    e.odd = (order & kEulerParityOdd) != 0;
    const int parity = e.odd ? 1 : 0;
    e.i = kEulSafe[(order >> 3) & 3];
    e.j = kEulNext[e.i + parity];
    e.k = kEulNext[e.i + 1 - parity];
    return e;
}

int32_t sq(int32_t v) {
    return fx::mulWrap(v, v);
}

// Each column has its own factor, with 4096 leaving it unchanged, so the scaling acts on a vector
// before the rotation does.
template <class Round> void scaleColumns(int16_t m[3][3], const int32_t scale[3], Round round) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = fx::trunc16(int32_t(int64_t(round(double(m[r][c]) * double(scale[c]) / 4096.0))));
}

} // namespace

void rotMatrixX(int32_t angle, int16_t m[3][3]) {
    rotateAbout(0, angle, m);
}
void rotMatrixY(int32_t angle, int16_t m[3][3]) {
    rotateAbout(1, angle, m);
}
void rotMatrixZ(int32_t angle, int16_t m[3][3]) {
    rotateAbout(2, angle, m);
}

// Each call multiplies from the left, so the result is X times Y times Z and a vector is turned
// about z first, then y, then x.
void rotMatrix(const int16_t angles[3], int16_t m[3][3]) {
    matrixIdentity(m);
    rotMatrixZ(angles[2], m);
    rotMatrixY(angles[1], m);
    rotMatrixX(angles[0], m);
}

// The pitch turn about y acts before the yaw turn about z. The combined matrix is then split in
// the kEulerRotMatrixOrder order, and the order word in e[3] is not passed on.
void anglesFromPitchYaw(int32_t pitch, int32_t yaw, int16_t out[3]) {
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixY(pitch, m);
    rotMatrixZ(yaw, m);
    EulerAngles e;
    matrixToEuler(m, e, kEulerRotMatrixOrder);
    for (int k = 0; k < 3; ++k)
        out[k] = e[k];
}

// Floor and truncation differ only for negative results: -1 scaled by 2048 is -0.5, which becomes
// -1 here and 0 in scaleMatrixTrunc.
void scaleMatrix(int16_t m[3][3], const int32_t scale[3]) {
    scaleColumns(m, scale, [](double v) { return std::floor(v); });
}

void scaleMatrixTrunc(int16_t m[3][3], const int32_t scale[3]) {
    scaleColumns(m, scale, [](double v) { return std::trunc(v); });
}

// Turns m about an arbitrary axis: the axis is brought onto z, the turn is made there, and the
// axis is brought back.
void lookAtMatrix(const int16_t axis[3], int16_t m[3][3], int16_t angle) {
    if (angle == 0) return;
    // Length of the axis in the y-z plane; 2048 rounds the shift to nearest.
    const int32_t r =
        int32_t(sqrtFixed(uint32_t(fx::addWrap(fx::addWrap(sq(axis[1]), sq(axis[2])), 2048)) >> 12));
    const int16_t angles[3] = {int16_t(-ratan2(axis[1], axis[2])), ratan2(axis[0], r), 0};
    int16_t rot[3][3];
    rotMatrix(angles, rot);
    int16_t rotT[3][3];
    // The transpose of a rotation is its inverse, so rotT takes the axis onto z and rot undoes
    // that.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            rotT[a][b] = rot[b][a];
    rotateColumns(rotT, m);
    rotMatrixZ(angle, m);
    rotateColumns(rot, m);
}

// Expects a unit quaternion with w last. With z = w = 2896, zz and wz are both 4095, so the
// upper-left block is 1, -4095, 4095, 1: a quarter turn about z.
void quatToMatrix(int16_t m[3][3], const int16_t q[4]) {
    const int32_t x = q[0], y = q[1], z = q[2], w = q[3];
    // Each product doubled and brought back to 1.12 in one shift.
    const int32_t xx = (x * x) >> 11, yy = (y * y) >> 11, zz = (z * z) >> 11;
    const int32_t xy = (x * y) >> 11, xz = (x * z) >> 11, yz = (y * z) >> 11;
    const int32_t wx = (w * x) >> 11, wy = (w * y) >> 11, wz = (w * z) >> 11;
    const int32_t e[3][3] = {{4096 - (yy + zz), xy - wz, xz + wy},
                             {xy + wz, 4096 - (xx + zz), yz - wx},
                             {xz - wy, yz + wx, 4096 - (xx + yy)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = fx::trunc16(e[r][c]);
}

void matrixToEuler(const int16_t m[3][3], EulerAngles out, uint32_t order) {
    const EulerAxes ax = eulerAxes(order);
    const int i = ax.i, j = ax.j, k = ax.k;
    int32_t a0, a1, a2;
    if (ax.repeat) {
        const int32_t sy = int32_t(sqrtFixed(uint32_t(fx::addWrap(sq(m[i][j]), sq(m[i][k]))) >> 12));
        a1 = ratan2(sy, m[i][i]);
        // Below 17/4096, about a quarter of a degree, the first and last axes nearly coincide and
        // only their combined turn can be recovered. It all goes into a0, and a2 is set to 0.
        if (sy < 17) {
            a0 = ratan2(-m[j][k], m[j][j]);
            a2 = 0;
        } else {
            a0 = ratan2(m[i][j], m[i][k]);
            a2 = ratan2(m[j][i], -m[k][i]);
        }
    } else {
        const int32_t cy = int32_t(sqrtFixed(uint32_t(fx::addWrap(sq(m[i][i]), sq(m[j][i]))) >> 12));
        a1 = ratan2(-m[k][i], cy);
        // Here the same loss occurs when the middle angle is near a quarter turn either way.
        if (cy < 17) {
            a0 = ratan2(-m[j][k], m[j][j]);
            a2 = 0;
        } else {
            a0 = ratan2(m[k][j], m[k][k]);
            a2 = ratan2(m[j][i], m[i][i]);
        }
    }
    if (ax.odd) {
        a0 = -a0;
        a1 = -a1;
        a2 = -a2;
    }
    // The angles were worked out for fixed axes; a rotating frame lists the same turns in reverse
    // order.
    if (ax.rotating) std::swap(a0, a2);
    out[0] = int16_t(a0);
    out[1] = int16_t(a1);
    out[2] = int16_t(a2);
    out[3] = int16_t(order);
}

void quatToEuler(const int16_t q[4], EulerAngles out, uint32_t order) {
    int16_t m[3][3];
    quatToMatrix(m, q);
    matrixToEuler(m, out, order);
}

void eulerToQuat(const EulerAngles e, int16_t q[4]) {
    // The cast stops a set top bit in the stored order from being sign-extended.
    const EulerAxes ax = eulerAxes(uint16_t(e[3]));
    int32_t e0 = e[0], e1 = e[1], e2 = e[2];
    if (ax.rotating) std::swap(e0, e2);
    if (ax.odd) e1 = -e1;
    // Quaternions use half angles; the shift rounds down, so an odd angle loses half a unit.
    const int32_t ti = e0 >> 1, tj = e1 >> 1, th = e2 >> 1;
    const int32_t ci = rcos(ti), cj = rcos(tj), ch = rcos(th);
    const int32_t si = rsin(ti), sj = rsin(tj), sh = rsin(th);
    const int32_t cc = (ci * ch) >> 12, cs = (ci * sh) >> 12, sc = (si * ch) >> 12, ss = (si * sh) >> 12;
    int32_t a[3];
    int32_t w;
    if (ax.repeat) {
        a[ax.i] = (cj * (cs + sc)) >> 12;
        a[ax.j] = (sj * (cc + ss)) >> 12;
        a[ax.k] = (sj * (cs - sc)) >> 12;
        w = (cj * (cc - ss)) >> 12;
    } else {
        a[ax.i] = (cj * sc - sj * cs) >> 12;
        a[ax.j] = (cj * ss + sj * cc) >> 12;
        a[ax.k] = (cj * cs - sj * sc) >> 12;
        w = (cj * cc + sj * ss) >> 12;
    }
    // Pairs with the negated middle angle above; for odd parity both signs must flip together.
    if (ax.odd) a[ax.j] = -a[ax.j];
    q[0] = int16_t(a[0]);
    q[1] = int16_t(a[1]);
    q[2] = int16_t(a[2]);
    q[3] = int16_t(w);
}

// Blends from q0 at t = 0 to q1 at t = 4096 and rescales the result to unit length. Each spin adds
// a whole 4096 to the arc, so the path is longer but still ends on q1's rotation.
void quatSlerp(int32_t t, const int16_t q0[4], const int16_t q1[4], int16_t out[4], uint32_t spins) {
    int64_t dot = 0;
    for (int n = 0; n < 4; ++n)
        dot += int64_t(q0[n]) * q1[n];
    int32_t d = fx::trunc16(fx::wrap32(dot) >> 12);
    // q and -q are the same rotation, so a negative dot product is handled by negating q1's
    // weight, which takes the shorter arc.
    const bool flip = d < 0;
    if (flip) d = -d;
    int32_t alpha, beta;
    if (d < 4096) {
        // rasin gives the angle whose cosine is d; it is never 0 below 4096, so sinom is not 0.
        const int32_t omega = rasin(int16_t(d));
        const int32_t phi = fx::trunc16(fx::addWrap(omega, fx::mulWrap(int32_t(spins), 4096)));
        const int32_t tp = fx::mulWrap(t, phi) >> 12;
        const int32_t sinom = rsin(omega);
        // For d = 0 and t = 2048 without spins, omega is 1023 and tp is 511, giving weights of
        // about 2896 and 2892.
        alpha = fx::mulWrap(rsin(omega - tp), 4096) / sinom;
        beta = fx::mulWrap(rsin(tp), 4096) / sinom;
    } else {
        // At a dot product of 1.0 or more the ends practically coincide, so linear weights do and
        // no sine is divided by.
        alpha = 4096 - t;
        beta = t;
    }
    if (flip) beta = -beta;
    int16_t blend[4];
    for (int n = 0; n < 4; ++n)
        blend[n] = fx::trunc16(fx::addWrap(fx::mulWrap(beta, q1[n]) >> 12, fx::mulWrap(alpha, q0[n]) >> 12));
    int64_t len2 = 2048;
    for (int n = 0; n < 4; ++n)
        len2 += int64_t(blend[n]) * blend[n];
    const int32_t len = int32_t(sqrtFixed(uint32_t(len2 >> 12)));
    // A blend that cancels out has no direction to rescale, so the identity is returned instead of
    // dividing by zero.
    if (len == 0) {
        out[0] = out[1] = out[2] = 0;
        out[3] = 4096;
        return;
    }
    for (int n = 0; n < 4; ++n)
        out[n] = fx::trunc16(int32_t(int64_t(blend[n]) * 4096 / len));
}
