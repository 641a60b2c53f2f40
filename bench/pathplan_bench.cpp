// Cost of the city boss's path planner: 1,000 calls on a city of 30 buildings (a 6 x 5 grid of blocks
// 600 apart), each from another point of a walk across the city toward a goal on its far side.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/scripts/vuzzil/pathplan.h"

namespace {

constexpr int kColumns = 6, kRows = 5, kSpacing = 600, kHalf = 200 + kPathCornerMargin;
constexpr int kCalls = 1000;

std::vector<PathSite> city() {
    std::vector<PathSite> sites;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int16_t x = int16_t(c * kSpacing), y = int16_t(r * kSpacing);
            sites.push_back(PathSite{true,
                                     BuildingBounds{int16_t(x - kHalf), int16_t(x + kHalf), int16_t(y - kHalf),
                                                    int16_t(y + kHalf), 0, 800},
                                     x, y});
        }
    return sites;
}

void BM_FindPath1000CallsOn30Buildings(benchmark::State& state) {
    const std::vector<PathSite> sites = city();
    PathWorkspace ws(sites.size());
    const PathPoint goal{int16_t(kColumns * kSpacing), int16_t(kRows * kSpacing), 0};
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            // Starts along the streets between the blocks, from the corner of the city to its far side.
            const PathPoint from{int16_t(-kSpacing / 2 + (i * 37) % (kColumns * kSpacing)),
                                 int16_t(-kSpacing / 2 + ((i / 7) % kRows) * kSpacing), 0};
            benchmark::DoNotOptimize(findPathSites(from, goal, sites, ws));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_FindPath1000CallsOn30Buildings)->Unit(benchmark::kMillisecond);

} // namespace
