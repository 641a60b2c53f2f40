// Cost of one frame of world drawing on a synthetic world of 5,000 polygons: the visible-leaf walk,
// then the emission of the visible leaves into packets.
#include <benchmark/benchmark.h>

#include "bench/benchscenes.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/render/fogtable.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/worldwriter.h"

namespace {

constexpr int kGrid = 50;    // 50 x 50 tiles, two triangles each
constexpr int kTile = 256;   // world units
constexpr int kLeafSide = 5; // tiles per leaf side: 100 leaves of 50 polygons
constexpr uint32_t kBufferBytes = 2 * 1024 * 1024;

struct WorldFrame {
    WorldFrame() {
        space32::resetScratch();
        memPackInit();
        gameStateReset();
        transformRegsReset();
        fogReset();
        table = allocScratchOrderingTable();
        buffer = ptr32<PrimBuffer>(memPackAlloc(kBufferBytes));
        buffer->end = addr32(buffer) + kBufferBytes;

        ImageWriter w;
        const uint32_t header = w.place(256);
        MaterialSpec m;
        m.uv[1][0] = 255, m.uv[2][1] = 255;
        const uint32_t material = writeMaterial(w, m);
        const int half = kGrid * kTile / 2;
        WorldMesh mesh = benchscenes::fieldMesh(kGrid, kTile, kLeafSide, material, material);
        const uint8_t grey[3] = {90, 100, 120};
        writeLevelFog(w, header, 2000, 8000, 0, grey);
        tree = writeWorldMesh(w, mesh);
        const Addr32 image = loadImageInArena(w);
        tree += image;
        fogFadeUpdate(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 256)));
        list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
        // From one edge of the field, looking across it and down: near polygons are cut, far ones fogged.
        const int16_t eye[3] = {0, int16_t(half - 200), 600};
        writeCameraView(&camera, &view, eye, 0, 150);
    }
    uint32_t frame() {
        clearOrderingTable(table, kOrderingTableEntries);
        primBufferReset(buffer);
        bspCollectVisibleLeaves(tree, &camera, list);
        renderVisibleLeaves(list, tree, &camera, buffer, table);
        return buffer->count;
    }
    OrderingTable* table;
    PrimBuffer* buffer;
    VisibleLeafList* list;
    Addr32 tree;
    CameraState camera{};
    MatrixRecord view{};
};

void BM_WorldFrame5000(benchmark::State& state) {
    WorldFrame f;
    uint32_t packets = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(packets = f.frame());
    state.counters["leaves"] = f.list->count;
    state.counters["packets"] = packets;
}
BENCHMARK(BM_WorldFrame5000)->Unit(benchmark::kMicrosecond);

void BM_VisibleLeafWalk5000(benchmark::State& state) {
    WorldFrame f;
    for (auto _ : state) {
        bspCollectVisibleLeaves(f.tree, &f.camera, f.list);
        benchmark::DoNotOptimize(f.list->count);
    }
}
BENCHMARK(BM_VisibleLeafWalk5000)->Unit(benchmark::kMicrosecond);

} // namespace
