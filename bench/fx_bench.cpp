// The particle system at full load: 512 live particles on 256 emitters, every frame processed (motion,
// life, camera-facing orientation once per emitter) and drawn into the ordering table. Half are
// textured cards, half flat triangles; all spin slowly in front of the camera and never die.
#include <benchmark/benchmark.h>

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
        // One material for the textured half: texels (0, 0), (32, 0), (0, 32).
        const Addr32 material = memPackAlloc(16);
        uint8_t* m = ptr32<uint8_t>(material, 16);
        wr32(m + 0, 0);
        wr32(m + 4, 0x00010020);
        wr32(m + 8, 0x00002000);
        wr32(m + 12, 0x2C808080);
        fx = memPackNew<FxSystem>();
        fxInit(fx);
        for (int i = 0; i < kFxParticles; ++i) {
            FxEmitter* e =
                (i % 2 == 0) ? fxAllocEmitter(fx) : ptr32<FxParticle>(fx->particleActive.next)->owner;
            matrixIdentity(e->matrix.m);
            FxParticle* p = fxAllocParticle(fx);
            p->owner = e;
            p->life = -1;
            p->update = fxUpdateParticle;
            p->position = {int16_t(crt::rand() % 1600 - 800), int16_t(crt::rand() % 1200),
                           int16_t(crt::rand() % 800 - 400)};
            p->velocity = {int16_t(crt::rand() % 5 - 2), 0, int16_t(crt::rand() % 5 - 2)};
            const int16_t corners[4][3] = {{-12, 0, -12}, {12, 0, -12}, {-12, 0, 12}, {12, 0, 12}};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c)
                    p->vertices[k][c] = corners[k][c];
            if (i % 2 == 0) {
                p->flags = FXP_TEXTURED | FXP_CARD | FXP_FAR_DEPTH;
                p->material = material;
                p->packetWord = 0x2C808080;
            } else {
                p->packetWord = 0x2040C0F0;
            }
            fxLinkParticle(p, fx);
        }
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
        if ((++frames & 63) == 0)
            for (FxParticle* p = fxFirst(s.fx); p != nullptr; p = fxNext(p))
                p->velocity = {int16_t(-p->velocity.x), 0, int16_t(-p->velocity.z)};
    }
    state.counters["packets/frame"] = benchmark::Counter(double(packets) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kFxParticles);
}
BENCHMARK(BM_Fx512ProcessAndDraw);

} // namespace
