// Decoding a 320 x 240 movie from its file: every chunk read and every frame decoded, cycling through
// the three methods. The counter "fps" is frames decoded per second of one core; the movie itself
// plays at 15 frames per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/audio/movie.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/jamwriter.h"

namespace {

// The sample picture with one pixel in `every` replaced by noise: the LZ frames turn literal-heavy.
std::vector<uint8_t> noisyMovie(uint32_t frames, uint32_t every) {
    JamWriter w(320, 240);
    w.palette(std::vector<uint8_t>(jam::kPaletteBytes, 90));
    uint32_t seed = 1;
    for (uint32_t k = 0; k < frames; ++k) {
        std::vector<uint8_t> p = jamSamplePicture(320, 240, k);
        for (size_t i = 0; i < p.size(); i += every) {
            seed = seed * 1664525u + 1013904223u;
            p[i + (seed >> 28) % every] = uint8_t(seed >> 20);
        }
        const uint32_t methods[] = {jam::kMethodRaw, jam::kMethodDelta, jam::kMethodSelf};
        w.frame(methods[k % 3], p);
    }
    return w.file();
}

// arg: one noisy pixel in so many (0: the clean sample movie; 2: so noisy that the writer stores every
// frame raw).
void BM_DecodeMovie320x240(benchmark::State& state) {
    const uint32_t frames = 60;
    const uint32_t every = uint32_t(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vuz_bench_" + std::to_string(::getpid()) + ".jam"))
            .string();
    if (!writeFileBytes(path, every == 0 ? jamSampleMovie(320, 240, frames) : noisyMovie(frames, every))) {
        state.SkipWithError("cannot write the movie");
        return;
    }
    int64_t decoded = 0;
    for (auto _ : state) {
        JamMovie movie;
        if (!jamOpen(movie, path.c_str())) {
            state.SkipWithError(movie.error.c_str());
            break;
        }
        uint32_t n = 0;
        while (jamReadChunk(movie, n) == 1)
            ++n;
        benchmark::DoNotOptimize(movie.frames[0].data());
        jamClose(movie);
        if (n != frames) {
            state.SkipWithError("the movie did not play to its end");
            break;
        }
        decoded += n;
    }
    std::filesystem::remove(path);
    state.counters["fps"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMovie320x240)->Arg(0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
