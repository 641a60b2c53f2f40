// 64-bit FNV-1a, the one hash of frames, board table keys and game states.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint64_t kFnv1aBasis = 0xCBF29CE484222325ull;
inline constexpr uint64_t kFnv1aPrime = 0x100000001B3ull;

struct Fnv1a {
    uint64_t h = kFnv1aBasis;

    constexpr Fnv1a() = default;
    // A different starting value (frame hashes keep the one their stored goldens were made with).
    constexpr explicit Fnv1a(uint64_t basis) : h(basis) {}

    constexpr void byte(uint8_t v) { h = (h ^ v) * kFnv1aPrime; }
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            byte(p[i]);
    }
    // The value's bytes as they lie in memory.
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    // The low `count` bytes of v, least significant first, whatever the host's byte order.
    constexpr void little(uint64_t v, int count) {
        for (int i = 0; i < count; ++i)
            byte(uint8_t(v >> (8 * i)));
    }
};
