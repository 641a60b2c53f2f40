// Particle scenes: the object-drawing scene with a level FxSystem in the arena, the camera's matrices
// set up, and small effect models (a two-triangle card, textured or flat, with an optional UV
// animation) placed with the model writer. Also a helper that registers an effect type in a SpawnTable
// row, as the level load does for the types a level has.
#pragma once

#include <vector>

#include "game/objects/script.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/renderservices.h"
#include "platform/sys/crt.h"
#include "render/model_fixture.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/worldwriter.h"

namespace fxfix {

// The effect card of the writer: corners (-s, 0, s), (s, 0, s), (s, 0, -s), (-s, 0, -s) as vertices 0
// to 3; polygons (0, 3, 2) and (0, 2, 1).
inline ModelSpec cardSpec(int16_t s, uint32_t colour, uint8_t flags = POLY_UNLIT, uint32_t material = 0) {
    return effectCardSpec(s, colour, flags, material);
}

struct FxScene : modelfix::DrawScene {
    FxSystem* fx = nullptr;

    explicit FxScene(uint32_t bytes = 512 * 1024) : DrawScene(bytes) {
        fx = memPackNew<FxSystem>();
        fxInit(fx);
        gFxSystem = fx;
        spawnTableClear();
        crt::srand(1);
        gRenderServices = RenderServices{};
    }
    ~FxScene() {
        gFxSystem = nullptr;
        spawnTableClear();
        gRenderServices = RenderServices{};
    }
    // Camera matrices for the draw pass (camera at its position, looking along +y).
    void setupCamera() { cameraMatrixSetup(&camera); }

    // A model placed in the image; the UV table (image offset) is pointed at when not 0.
    uint32_t model(const ModelSpec& spec, uint32_t uvTable = 0) {
        const uint32_t m = placeModel(w, spec);
        if (uvTable != 0) w.pointer(m + 32, uvTable);
        return m;
    }
    // A type whose model table holds `models` (image offsets).
    uint32_t type(const std::vector<uint32_t>& models) { return placeEffectType(w, "effect__", models); }
    // After load(): makes `def` the level's type of SpawnTable row `row`.
    void registerType(int row, uint32_t def) { SpawnTable[row].def = at<ObjectDef>(def); }

    int activeCount() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
    int activeEmitters() const { return listCount(&fx->emitterActive); }
};

} // namespace fxfix
