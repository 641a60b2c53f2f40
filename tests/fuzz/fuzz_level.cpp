// A level image of any content, with the demo texture pack, font and hero, through the real level load
// and 30 headless frames: every input plays or is refused through the fatal routine, never read or
// written out of bounds, never hung.
#include "tests/fuzz/fuzzgame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::boot();
    if (!fuzzgame::replaceFile("level/map7.dfx", data, size)) return 0;
    fuzzgame::play(false);
    return 0;
}
