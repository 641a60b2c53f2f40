// The quarter-wave sine table: entry i = sin(i x pi / 2048) x 4096 truncated, i = 0..1024.
#pragma once

#include <cstdint>

inline constexpr int kSineTableSize = 1025;
extern int16_t SineTable[kSineTableSize];

// Fills SineTable; run once at boot (tests may run it any time: it is idempotent).
void buildSineTable();
