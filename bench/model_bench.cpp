// Segment matrices and model emission for a full pool: 90 animated objects of 10 segments each
// (an empty root and a chain of nine boxes, 108 triangles an object), all in view.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/benchscenes.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/sinetable.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"

namespace {

// Both benchmarks build a Scene, which wires a camera, pools and buffers into gGameState. One
// times the matrix pass; the other runs that pass once and then times only drawing.
constexpr int kObjects = 90;
using benchscenes::kFrames;
using benchscenes::kSegments;

// gGameState and the camera keep raw pointers into this object, so it must stay in place, neither
// copied nor moved, while the game code runs.
struct Scene {
    OrderingTable* table = nullptr;
    PrimBuffer* buffer = nullptr;
    CameraState camera{};
    MatrixRecord view{}, unscaled{};
    // Room for every object's matrices: the game's 300-record area holds fewer than 90 x 11.
    std::vector<MatrixRecord> matrices = std::vector<MatrixRecord>(kObjects * (kSegments + 1) + 1);

    Scene() {
        space32::resetScratch();
        memPackInit();
        gameStateReset();
        buildSineTable();
        transformRegsReset();
        table = allocScratchOrderingTable();
        const uint32_t bytes = 2 * 1024 * 1024;
        buffer = ptr32<PrimBuffer>(memPackAlloc(bytes));
        // The end is measured from the start of the block, so the PrimBuffer header counts towards
        // the 2 MB.
        buffer->end = addr32(buffer) + bytes;
        auto* list = memPackNew<ObjectList>();
        auto* pool = memPackNew<ObjectPool>();
        // The list must be initialised over its pool before objectPoolTake can hand out objects
        // below.
        objectPoolInit(list, pool);
        gGameState->objectList = list;
        gGameState->objectPool = pool;
        gGameState->primBuffer = buffer;
        gGameState->projectedVertices =
            ptr32<ProjectedVertex>(memPackAlloc(sizeof(ProjectedVertex) * kProjectedVertexCapacity));
        gGameState->camera = &camera;
        gGameState->drawHooks.emitSegmentPolygons = emitSegmentPolygons;
        gGameState->drawHooks.emitProjectedModel = emitProjectedModel;
        camera.identityBase = 1;
        camera.viewScale[0] = camera.viewScale[1] = camera.viewScale[2] = 4096;
        camera.farDistance = 12000;
        camera.viewMatrix = &view;
        camera.viewMatrixUnscaled = &unscaled;
        // Vectors of length 4096: 2896 is 4096 x cos 45°. The first looks along +y, the next two
        // lean 45° to either side and the following two 45° up and down; the last row is padding.
        const int16_t planes[2][3][3] = {{{0, 4096, 0}, {2896, 2896, 0}, {-2896, 2896, 0}},
                                         {{0, 2896, 2896}, {0, 2896, -2896}, {0, 0, 0}}};
        std::memcpy(camera.viewPlanes, planes, sizeof planes);

        ObjectDef* def = benchscenes::chainObjectDef();
        for (int i = 0; i < kObjects; ++i) {
            Object* obj = objectPoolTake(list);
            objectInit(obj, def);
            obj->scale = {4096, 4096, 4096};
            // Ten columns 200 apart and nine rows 150 apart, with seven heights. Object 47 lands
            // at x = 500, y = 2600, z = -50. Even the widest near object, x = -900 at y = 2000,
            // lies inside the 45° sides.
            obj->pos = {int16_t(-900 + 200 * (i % 10)), int16_t(2000 + 150 * (i / 10)),
                        int16_t(-200 + 30 * (i % 7))};
            // Differing rotations and frames keep the objects from sharing one pose; the largest
            // angle, 97 x 89 = 8633, fits in int16_t.
            obj->rot = {0, 0, int16_t(97 * i)};
            obj->frame = int16_t(i % kFrames);
        }
        // Runs last, once the scale and matrix pointers it works from are set.
        cameraMatrixSetup(&camera);
    }
    // Rewinds the arena on every call, so repeated passes reuse the same records instead of
    // running out. The end is set to the last record, which leaves one spare beyond the 90 x 11
    // needed.
    void matrices90() {
        gGameState->matrixArenaCursor = matrices.data();
        gGameState->matrixArenaEnd = matrices.data() + matrices.size() - 1;
        segmentMatricesUpdate(gGameState);
    }
};

void BM_SegmentMatrices90x10(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.matrices90();
        benchmark::DoNotOptimize(gGameState->matrixArenaCursor);
    }
    // Items are objects, not segments; multiply by ten for segments.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SegmentMatrices90x10)->Unit(benchmark::kMicrosecond);

void BM_DrawInstances90x10(benchmark::State& state) {
    Scene s;
    // Done once outside the loop, as the poses never change, so the timing leaves the matrix pass
    // out.
    s.matrices90();
    uint32_t packets = 0;
    for (auto _ : state) {
        // Both resets are needed each frame: otherwise packets of earlier frames would stay linked
        // and the buffer would fill up.
        clearOrderingTable(s.table, kOrderingTableEntries);
        primBufferReset(s.buffer);
        drawInstances(gGameState, s.table);
        packets = s.buffer->count;
    }
    state.counters["packets"] = packets;
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DrawInstances90x10)->Unit(benchmark::kMicrosecond);

} // namespace
