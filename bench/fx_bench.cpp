// The particle system at full load: 512 live particles on 256 emitters, every frame processed (motion,
// life, camera-facing orientation once per emitter) and drawn into the ordering table. Half are
// textured cards, half flat triangles; all spin slowly in front of the camera and never die.
#include <benchmark/benchmark.h>

#include "bench/benchscenes.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/mempack.h"
#include "game/render/fx.h"
#include "game/render/geometry.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/sinetable.h"
#include "platform/sys/crt.h"

namespace {

struct Scene {
    OrderingTable* table = nullptr;
    PrimBuffer* buffer = nullptr;
    FxSystem* fx = nullptr;
    CameraState camera{};
    MatrixRecord view{}, unscaled{};

    Scene() {
        space32::resetScratch();
        memPackInit();
        gameStateReset();
        buildSineTable();
        transformRegsReset();
        crt::srand(7);
        table = allocScratchOrderingTable();
        const uint32_t bytes = 256 * 1024;
        buffer = ptr32<PrimBuffer>(memPackAlloc(bytes));
        buffer->end = addr32(buffer) + bytes;
        gGameState->primBuffer = buffer;
        gGameState->camera = &camera;
        camera.identityBase = 1;
        camera.viewScale[0] = camera.viewScale[1] = camera.viewScale[2] = 4096;
        camera.viewMatrix = &view;
        camera.viewMatrixUnscaled = &unscaled;
        camera.position = {0, -1200, 0};
        cameraMatrixSetup(&camera);
        fx = benchscenes::driftingParticles(0, 1, -400, 800);
    }
};

void BM_Fx512ProcessAndDraw(benchmark::State& state) {
    Scene s;
    int64_t packets = 0, frames = 0;
    for (auto _ : state) {
        clearOrderingTable(s.table, kOrderingTableEntries);
        primBufferReset(s.buffer);
        fxProcessAll(s.fx);
        fxDrawAll(s.fx, gGameState, s.table);
        packets += s.buffer->count;
        // Keep the particles in front of the camera: reverse the drift every 64 frames.
        if ((++frames & 63) == 0) benchscenes::reverseDrift(s.fx);
    }
    state.counters["packets/frame"] = benchmark::Counter(double(packets) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kFxParticles);
}
BENCHMARK(BM_Fx512ProcessAndDraw);

} // namespace
