// Orientation in its three forms: Euler angles (12-bit, any of the 24 axis orders), 3 x 3 rotation
// matrices of 1.12 entries (row-major, acting on column vectors: v' = M v) and unit quaternions of
// 1.12 components {x, y, z, w}.
#pragma once

#include <cstdint>

// Euler order code: bit 0 rotating frame (first and third angles swap), bit 1 the first axis repeats
// as the third, bit 2 odd axis permutation, bits 3-4 the first axis (0 x, 1 y, 2 z).
inline constexpr uint32_t kEulerFrameRotating = 0x1;
inline constexpr uint32_t kEulerRepeat = 0x2;
inline constexpr uint32_t kEulerParityOdd = 0x4;
constexpr uint32_t eulerOrder(uint32_t firstAxis, bool oddParity, bool repeat, bool rotatingFrame) {
    return firstAxis << 3 | (oddParity ? kEulerParityOdd : 0) | (repeat ? kEulerRepeat : 0) |
           (rotatingFrame ? kEulerFrameRotating : 0);
}

// Euler angles with their order: {a0, a1, a2, order}.
using EulerAngles = int16_t[4];

// M becomes R M, R the rotation by `angle` about x, y or z; the product is taken through the geometry
// engine, whose rotation registers hold R afterwards.
void rotMatrixX(int32_t angle, int16_t m[3][3]);
void rotMatrixY(int32_t angle, int16_t m[3][3]);
void rotMatrixZ(int32_t angle, int16_t m[3][3]);
// M = Rx(angles x) Ry(angles y) Rz(angles z).
void rotMatrix(const int16_t angles[3], int16_t m[3][3]);
// M becomes M diag(scale): floored (scaleMatrix) or truncated toward zero (scaleMatrixTrunc).
void scaleMatrix(int16_t m[3][3], const int32_t scale[3]);
void scaleMatrixTrunc(int16_t m[3][3], const int32_t scale[3]);
// Rotates M by `angle` about the unit direction `axis`; an angle of 0 leaves M alone. The rotation
// registers are left holding the frame that carries z onto the axis.
void lookAtMatrix(const int16_t axis[3], int16_t m[3][3], int16_t angle);

// The Euler order code with which matrixToEuler gives back the x, y and z angles of rotMatrix.
inline constexpr uint32_t kEulerRotMatrixOrder = 21;
// The x, y and z angles of Rz(yaw) Ry(pitch): turned to look along a direction of that pitch and yaw.
void anglesFromPitchYaw(int32_t pitch, int32_t yaw, int16_t out[3]);

void quatToMatrix(int16_t m[3][3], const int16_t q[4]);
void matrixToEuler(const int16_t m[3][3], EulerAngles out, uint32_t order);
void quatToEuler(const int16_t q[4], EulerAngles out, uint32_t order);
void eulerToQuat(const EulerAngles e, int16_t q[4]);
// Spherical blend from q0 (t = 0) to q1 (t = 4096) along the shorter arc, with `spins` extra turns,
// normalised; a blend of zero length gives the identity.
void quatSlerp(int32_t t, const int16_t q0[4], const int16_t q1[4], int16_t out[4], uint32_t spins);
