// Angle and root functions in 12-bit angles and 1.12 fixed point.
#pragma once

#include <cstdint>

int16_t rsin(int32_t angle);
int16_t rcos(int32_t angle);
// Precise arctangent of y / x in 12-bit units, -2048..2048 (truncated toward zero).
int16_t ratan2(int32_t y, int32_t x);
// Integer approximation, 0..4096, each octant divided linearly into 512 units.
int32_t ratan2Int(int32_t y, int32_t x);
// The angle 0..2048 whose cosine is x (1.12), by bisection over the table.
int16_t rasin(int16_t x);
// Floored integer square root of a 64-bit value.
uint64_t isqrt64(uint64_t v);
// floor(sqrt(x x 4096)): the 1.12 root of a 1.12 value.
uint32_t sqrtFixed(uint32_t x);
// floor(sqrt(x x 2^bits)) for an even fraction count `bits` (0..32).
uint32_t sqrtFixedBits(uint32_t x, int32_t bits);
// The angle (0..2048) between two 1.12 unit vectors.
int16_t vectorDotCompare(const int16_t a[3], const int16_t b[3]);
void matrixIdentity(int16_t m[3][3]);
void quatIdentity(int16_t q[4]);
