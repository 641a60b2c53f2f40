// Movie files of any content: the reader plays them to their end or stops at a fault, never reading or
// writing outside its buffers, and never plays more steps than the file has chunks.
#include "game/audio/movie.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_jam_" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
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
