/*
 * Supplies the fixed-point trigonometry and roots that the rotation code builds on, with 4096
 * units to a turn and 4096 standing for 1.0. Sine and cosine fold the angle onto one quarter-wave
 * table, and the inverse cosine searches that cosine. The fixed-point roots all reduce to one
 * exact 64-bit integer root.
 */
#include "game/core/maths.h"

#include <cmath>
#include <cstdlib>

#include "game/core/fixed.h"
#include "game/render/sinetable.h"

namespace {

// Angles below zero mirror: |a| as a 64-bit value so that INT32_MIN is safe.
inline int32_t reduce(int64_t a) { return int32_t(a & 4095); }

// Reads the table at 0..1024 inclusive, so it needs 1025 entries. An angle of 3000 lies in the
// third quarter and gives -T[952].
int16_t sinOfReduced(int32_t r) {
    const int16_t* T = SineTable;
    if (r < 1024) return T[r];
    if (r < 2048) return T[2048 - r];
    if (r < 3072) return int16_t(-T[r - 2048]);
    return int16_t(-T[4096 - r]);
}

int16_t cosOfReduced(int32_t r) {
    const int16_t* T = SineTable;
    if (r < 1024) return T[1024 - r];
    if (r < 2048) return int16_t(-T[r - 1024]);
    if (r < 3072) return int16_t(-T[3072 - r]);
    return T[r - 3072];
}

} // namespace

int16_t rsin(int32_t angle) {
    // Sine is odd, so the mirrored angle flips the sign; cosine is even and keeps it.
    if (angle < 0) return int16_t(-sinOfReduced(reduce(-int64_t(angle))));
    return sinOfReduced(reduce(angle));
}

int16_t rcos(int32_t angle) {
    if (angle < 0) return cosOfReduced(reduce(-int64_t(angle)));
    return cosOfReduced(reduce(angle));
}

int16_t ratan2(int32_t y, int32_t x) {
    if (x == 0) return y >= 0 ? 1024 : -1024;
    if (y == 0) return x > 0 ? 0 : 2048;
    // The divisor lies just above two pi; the result is truncated toward zero.
    return int16_t(std::atan2(double(y), double(x)) / 6.283185308 * 4096.0);
}

// The smaller magnitude is divided by the larger, so part stays within 0..512. For y = 200, x =
// 100, part is 256 and the result 1024 - 256 = 768.
int32_t ratan2Int(int32_t y, int32_t x) {
    if (x == 0) x = 1;
    if (y == 0) return x > 0 ? 0 : 2048;
    const int64_t ax = std::llabs(int64_t(x));
    const int64_t ay = std::llabs(int64_t(y));
    const bool wide = ax >= ay;
    const int32_t part = int32_t(wide ? (ay * 512) / ax : (ax * 512) / ay);
    if (x > 0 && y > 0) return wide ? part : 1024 - part;
    if (x < 0 && y > 0) return wide ? 2048 - part : 1024 + part;
    if (x < 0 && y < 0) return wide ? 2048 + part : 3072 - part;
    return wide ? 4096 - part : 3072 + part;
}

// Starts at 512 and halves the step from 256 to 1, so the search stays within 1..1023 and never
// returns 0. Cosine falls as the angle grows, hence a larger cosine moves the angle up. A negative
// x is mirrored about 1024.
int16_t rasin(int16_t x) {
    const int32_t target = x < 0 ? -int32_t(x) : x;
    int32_t a = 512;
    for (int32_t step = 256; step != 0; step >>= 1) {
        const int32_t c = rcos(a);
        if (c == target) break;
        if (c > target) {
            a += step;
        } else {
            a -= step;
        }
    }
    return int16_t(x >= 0 ? a : 2048 - a);
}

uint64_t isqrt64(uint64_t v) {
    // A floating estimate corrected to the exact floor, the result a digit-by-digit root gives. Roots
    // stay below 2^32, so the squares cannot wrap.
    constexpr uint64_t kMaxRoot = 0xFFFFFFFFu;
    uint64_t r = uint64_t(std::sqrt(double(v)));
    // For inputs near 2^64 the estimate can round to 2^32, whose square would wrap to 0.
    if (r > kMaxRoot) r = kMaxRoot;
    while (r * r > v) --r;
    while (r < kMaxRoot && (r + 1) * (r + 1) <= v) ++r;
    return r;
}

uint32_t sqrtFixed(uint32_t x) { return uint32_t(isqrt64(uint64_t(x) << 12)); }

uint32_t sqrtFixedBits(uint32_t x, int32_t bits) {
    if (bits < 0) bits = 0;
    if (bits > 32) bits = 32;
    return uint32_t(isqrt64(uint64_t(x) << bits));
}

int16_t vectorDotCompare(const int16_t a[3], const int16_t b[3]) {
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) return 0;
    const int64_t dot = int64_t(a[0]) * b[0] + int64_t(a[1]) * b[1] + int64_t(a[2]) * b[2] + 2048;
    int32_t d = fx::wrap32(dot) >> 12;
    // The clamp keeps the value under the root from going negative before its unsigned cast. A dot
    // product of 0 gives a root of 4096 and an angle of 1024, a quarter turn.
    if (d < -4096) d = -4096;
    if (d > 4096) d = 4096;
    return ratan2(int32_t(sqrtFixed(uint32_t(4096 - ((d * d) >> 12)))), d);
}

void matrixIdentity(int16_t m[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 4096 : 0;
}

void quatIdentity(int16_t q[4]) {
    q[0] = q[1] = q[2] = 0;
    q[3] = 4096;
}
