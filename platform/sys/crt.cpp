#include "platform/sys/crt.h"

namespace crt {
namespace {
uint32_t gState = 1; // the runtime's state before any srand
}

void srand(uint32_t seed) { gState = seed; }

int rand() {
    gState = gState * 214013u + 2531011u;
    return int((gState >> 16) & 0x7FFF);
}

uint32_t randState() { return gState; }

} // namespace crt
