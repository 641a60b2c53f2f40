// Feeds arbitrary bytes to the level image and texture pack loaders: every input must be loaded or
// refused through the fatal routine, never read or written out of bounds.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "game/core/fatal.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/core/texmem.h"
#include "platform/glide/glide.h"
#include "tools/lib/bytewriter.h"

namespace {

struct Refused : std::exception {};
void refusedTrap(const char*, int) { throw Refused(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_levelfile_" + std::to_string(getpid());
    fatalSetTrap(refusedTrap);
    if (!writeFileBytes(path, std::vector<uint8_t>(data, data + size))) return 0;

    memPackInit();
    try {
        loadRelocatable(path.c_str());
    } catch (const Refused&) {
    }
    memPackInit();
    textureMemoryStart = textureMemoryNext = 0;
    textureMemoryEnd = kGlideTextureMemoryBytes;
    try {
        loadTexturePack(path.c_str());
    } catch (const Refused&) {
    }
    return 0;
}
