// Named helpers for the recurring fixed-point operations. Angles are 12-bit (4096 a turn); sines,
// unit vectors and matrix entries are 1.12 (4096 = 1.0). Where the game's 32-bit arithmetic wraps, it
// wraps here on purpose; right shifts of signed values are arithmetic (flooring).
#pragma once

#include <cstdint>

namespace fx {

inline constexpr int32_t kOne = 4096;       // 1.0 in 1.12
inline constexpr int32_t kTurn = 4096;      // one full turn
inline constexpr int32_t kAngleMask = 4095;

// Two's-complement 32-bit wrap of a wider value.
constexpr int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// 32-bit products and sums as the original computed them: wrapping, never undefined.
constexpr int32_t mulWrap(int32_t a, int32_t b) { return wrap32(int64_t(a) * b); }
constexpr int32_t addWrap(int32_t a, int32_t b) { return wrap32(int64_t(a) + b); }
constexpr int32_t subWrap(int32_t a, int32_t b) { return wrap32(int64_t(a) - b); }
// Arithmetic (flooring) right shift.
constexpr int32_t asr(int32_t v, int n) { return v >> n; }
// The 1.12 product of a 32-bit multiply: (a x b) >> 12, the product wrapping at 32 bits.
constexpr int32_t mul12(int32_t a, int32_t b) { return mulWrap(a, b) >> 12; }
// Truncation to 16 bits (the value a 16-bit field keeps).
constexpr int16_t trunc16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }
// Angle reduced to 0..4095.
constexpr int32_t angleWrap(int32_t a) { return a & kAngleMask; }

} // namespace fx
