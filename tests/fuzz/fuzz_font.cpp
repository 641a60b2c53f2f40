// Feeds arbitrary bytes to the font loader as "font.3df": every input must be loaded and downloaded or
// refused through the fatal routine, never read or written out of bounds.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "game/core/fatal.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/render/text.h"
#include "platform/glide/glide.h"
#include "tools/lib/bytewriter.h"

namespace {

struct Refused : std::exception {};
void refusedTrap(const char*, int) { throw Refused(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = "/tmp/vuz_fuzz_font_" + std::to_string(getpid());
    static const bool made = std::filesystem::create_directories(dir) || true;
    (void)made;
    fatalSetTrap(refusedTrap);
    if (!writeFileBytes(dir + "/font.3df", std::vector<uint8_t>(data, data + size))) return 0;
    std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.c_str());
    memPackInit();
    textureMemoryStart = textureMemoryNext = 0;
    textureMemoryEnd = kGlideTextureMemoryBytes;
    try {
        loadFont();
    } catch (const Refused&) {
    }
    memPackSetOutOfMemoryReport(nullptr);
    return 0;
}
