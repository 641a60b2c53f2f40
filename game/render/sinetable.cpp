#include "game/render/sinetable.h"

#include <cmath>

int16_t SineTable[kSineTableSize];

void buildSineTable() {
    // The constant is the one the table has always been built with; truncation toward zero.
    for (int i = 0; i < kSineTableSize; ++i) {
        SineTable[i] = int16_t(std::sin(double(i) * 3.141592654 / 2048.0) * 4096.0);
    }
}
