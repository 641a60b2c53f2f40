// Baselines for the arena and the fixed-point helpers.
#include <benchmark/benchmark.h>

#include "game/core/maths.h"
#include "game/core/mempack.h"
#include "game/render/sinetable.h"

// Times the arena and the fixed-point functions one by one in loops driven by Google Benchmark.
// Setup such as building the sine table stays outside the timed loop, and results pass through
// DoNotOptimize so that the compiler cannot drop the calls.
static void BM_MemPackAlloc(benchmark::State& state) {
    memPackInit();
    const uint32_t size = uint32_t(state.range(0));
    for (auto _ : state) {
        // The push and pop bracket each batch, so the arena returns to the same level and does not
        // fill up however many iterations run.
        memPackPush();
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(memPackAlloc(size));
        memPackPop();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MemPackAlloc)->Arg(16)->Arg(256);

static void BM_SinCos(benchmark::State& state) {
    buildSineTable();
    int32_t a = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rsin(a) + rcos(a));
        a += 37;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SinCos);

static void BM_Ratan2(benchmark::State& state) {
    // x reaches 0 after 1000 passes, when y is 13001, so the sweep covers both signs of x.
    int32_t y = 1, x = -7000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ratan2(y, x));
        y += 13;
        x += 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ratan2);

static void BM_Ratan2Int(benchmark::State& state) {
    int32_t y = 1, x = -7000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ratan2Int(y, x));
        y += 13;
        x += 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ratan2Int);

static void BM_Rasin(benchmark::State& state) {
    buildSineTable();
    int32_t x = -4096;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rasin(int16_t(x)));
        x = x >= 4096 ? -4096 : x + 3;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rasin);

static void BM_SqrtFixed(benchmark::State& state) {
    uint32_t x = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sqrtFixed(x));
        // Unsigned arithmetic wraps modulo 2^32, which scatters the inputs over the range: 1 is
        // followed by 1015568748.
        x = x * 1664525u + 1013904223u;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqrtFixed);
