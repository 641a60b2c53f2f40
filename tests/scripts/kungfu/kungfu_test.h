// Helpers of the kung-fu script tests.
#pragma once

#include <cstdint>

namespace scriptfix {

// Two i16 fields of type data as the one 32-bit word the level writer lays out.
inline uint32_t words(int16_t lo, int16_t hi) {
    return uint16_t(lo) | uint32_t(uint16_t(hi)) << 16;
}

} // namespace scriptfix
