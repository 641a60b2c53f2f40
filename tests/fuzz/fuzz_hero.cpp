// The hero's model file of any content, then the demo level and 30 headless frames: every input plays
// or is refused through the fatal routine, never read or written out of bounds, never hung.
#include "tests/fuzz/fuzzgame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::boot();
    if (!fuzzgame::replaceFile("vuz.dfx", data, size)) return 0;
    fuzzgame::play(true);
    return 0;
}
