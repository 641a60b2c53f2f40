// Movie files of any content: the reader plays them to their end or stops at a fault, never reading or
// writing outside its buffers, and never plays more steps than the file has chunks.
#include "game/audio/movie.h"
#include "tools/lib/bytewriter.h"

#include <cstdint>
#include <string>
#include <vector>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_jam_" + std::to_string(getpid());
    if (!writeFileBytes(path, std::vector<uint8_t>(data, data + size))) return 0;
    JamMovie movie;
    if (jamOpen(movie, path.c_str())) {
        if (movie.width == 0 || movie.width > 320 || movie.height == 0 || movie.height > 240)
            __builtin_trap();
        uint32_t n = 0;
        while (jamReadChunk(movie, n) == 1)
            if (++n > size / 16) __builtin_trap(); // every step takes a 16-byte chunk header at least
    }
    jamClose(movie);
    return 0;
}
