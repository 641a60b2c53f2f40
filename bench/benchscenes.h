// Scene pieces the benchmarks share, built with the writers: the animated chain object, the field of
// world polygons and the drifting particles.
#pragma once

#include <cstring>
#include <vector>

#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "platform/sys/crt.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/worldwriter.h"

namespace benchscenes {

inline constexpr int kSegments = 10;
inline constexpr int16_t kFrames = 8;

// An empty root and a chain of nine Gouraud boxes (108 triangles), animated over kFrames frames, as an
// object definition relocated into the arena.
inline ObjectDef* chainObjectDef() {
    ImageWriter w;
    w.place(lvh::kBytes);
    const uint32_t def = w.place(52);
    ModelSpec spec;
    spec.segments.push_back({});
    for (int i = 1; i < kSegments; ++i) {
        const int16_t size = int16_t(30 - 2 * i);
        addBoxSegment(spec, {int16_t(-size), int16_t(-size), 0}, {size, size, 40}, 0x30C08040, POLY_GOURAUD,
                      int16_t(i - 1));
    }
    spec.radius = 400;
    AnimationSpec anim;
    anim.frames = kFrames;
    for (int i = 0; i < kSegments; ++i) {
        anim.masks.push_back(CHAN_ROT_X | CHAN_ROT_Z);
        anim.rest.push_back({0, 0, int16_t(i == 0 ? 0 : 40), 0, 0, 0});
    }
    for (int c = 0; c < 2 * kSegments; ++c)
        for (int f = 0; f < kFrames; ++f)
            anim.channels.push_back(int16_t(40 * f + 17 * c));
    setObjectDefModels(w, def, {placeModel(w, spec)}, {placeAnimation(w, anim)});
    const std::vector<uint8_t>& img = w.image();
    const Addr32 base = memPackAlloc(uint32_t(img.size()));
    std::memcpy(ptr32<uint8_t>(base, uint32_t(img.size())), img.data(), img.size());
    relocatePointers(uint32_t(w.relocations().size()), w.relocations().data(), base, base);
    return ptr32<ObjectDef>(base + def);
}

// A flat field of grid x grid tiles of `tile` units centred on the origin, two triangles a tile facing
// up (+z), leafSide x leafSide tiles a leaf.
inline WorldMesh fieldMesh(int grid, int tile, int leafSide, uint32_t lowerMaterial, uint32_t upperMaterial) {
    WorldMesh mesh;
    const int half = grid * tile / 2;
    for (int y = 0; y <= grid; ++y)
        for (int x = 0; x <= grid; ++x)
            mesh.vertices.push_back({int16_t(x * tile - half), int16_t(y * tile - half), 0, uint8_t(60 + x),
                                     uint8_t(60 + y), 100});
    auto at = [grid](int x, int y) { return uint16_t(y * (grid + 1) + x); };
    for (int ly = 0; ly < grid; ly += leafSide)
        for (int lx = 0; lx < grid; lx += leafSide) {
            std::vector<WorldPolygonSpec> leaf;
            for (int y = ly; y < ly + leafSide; ++y)
                for (int x = lx; x < lx + leafSide; ++x) {
                    // Facing up: (b - a) x (c - a) points along +z.
                    leaf.push_back({at(x, y), at(x + 1, y), at(x, y + 1), 0, lowerMaterial});
                    leaf.push_back({at(x + 1, y), at(x + 1, y + 1), at(x, y + 1), 0, upperMaterial});
                }
            mesh.leaves.push_back(std::move(leaf));
        }
    return mesh;
}

// A full particle system: kFxParticles live particles on half as many emitters, half textured cards,
// half flat triangles, that never die, drifting slowly. Positions: x within +-800, y at y0 plus
// yDirection x 0..1199, z at z0 plus 0..zSpan - 1.
inline FxSystem* driftingParticles(int y0, int yDirection, int z0, int zSpan) {
    // One material for the textured half: texels (0, 0), (32, 0), (0, 32).
    const Addr32 material = memPackAlloc(16);
    uint8_t* m = ptr32<uint8_t>(material, 16);
    wr32(m + 0, 0);
    wr32(m + 4, 0x00010020);
    wr32(m + 8, 0x00002000);
    wr32(m + 12, 0x2C808080);
    FxSystem* fx = memPackNew<FxSystem>();
    fxInit(fx);
    for (int i = 0; i < kFxParticles; ++i) {
        FxEmitter* e = (i % 2 == 0) ? fxAllocEmitter(fx) : ptr32<FxParticle>(fx->particleActive.next)->owner;
        matrixIdentity(e->matrix.m);
        FxParticle* p = fxAllocParticle(fx);
        p->owner = e;
        p->life = -1;
        p->update = fxUpdateParticle;
        const int x = crt::rand() % 1600 - 800, y = y0 + yDirection * (crt::rand() % 1200);
        p->position = {int16_t(x), int16_t(y), int16_t(z0 + crt::rand() % zSpan)};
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
    return fx;
}

// Reverses the particles' drift, to keep them in view.
inline void reverseDrift(FxSystem* fx) {
    for (FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
        p->velocity = {int16_t(-p->velocity.x), 0, int16_t(-p->velocity.z)};
}

} // namespace benchscenes
