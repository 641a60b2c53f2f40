// The C runtime's random numbers as the game was built against them: 15-bit results from the classic
// linear congruential generator. Every subsystem uses these, never the host's rand.
#pragma once

#include <cstdint>

namespace crt {

inline constexpr int kRandMax = 0x7FFF;

void srand(uint32_t seed);
// state = state x 214013 + 2531011; result = (state >> 16) & 0x7FFF.
int rand();
// The current state (for replays and state hashes).
uint32_t randState();

} // namespace crt
