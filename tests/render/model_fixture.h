// Models for the emitter and object-drawing tests: an image built with the model writer, loaded into
// the arena and relocated, a fresh packet scene, and a walk of the ordering table that says which
// bucket each packet sits in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/render/geometry.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"
#include "game/render/sinetable.h"
#include "support/packetbytes.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"

namespace modelfix {

// Copies an image into the arena and relocates it; returns its address.
inline Addr32 loadImage(const ImageWriter& w) {
    const std::vector<uint8_t>& img = w.image();
    const Addr32 base = memPackAlloc(uint32_t(img.size()));
    std::memcpy(ptr32<uint8_t>(base, uint32_t(img.size())), img.data(), img.size());
    relocatePointers(uint32_t(w.relocations().size()), w.relocations().data(), base, base);
    return base;
}

struct Placed {
    Addr32 packet;
    int bucket;
    uint32_t size;
    uint8_t code() const { return rd8(ptr32<uint8_t>(packet + prim::kCode, 1)); }
    uint32_t word(uint32_t offset) const { return rd32(ptr32<uint8_t>(packet + offset, 4)); }
};

// Every packet in drawing order (far bucket first, within a bucket the last linked first).
inline std::vector<Placed> packetsOf(const OrderingTable* table) {
    std::vector<Placed> out;
    const Addr32 first = orderingEntry(table, 0), last = orderingEntry(table, kOrderingTableEntries - 1);
    int bucket = kOrderingTableEntries - 1;
    for (Addr32 a = last; a != prim::kEndOfChain;) {
        const uint8_t* p = ptr32<uint8_t>(a, 8);
        const uint32_t size = rd32(p);
        if (size == 0)
            bucket = int((a - first) / kOrderingEntryBytes);
        else
            out.push_back({a, bucket, size});
        a = rd32(p + 4);
    }
    return out;
}

// A scene with the boot view loaded: centre (256, 192), projection 320, identity rotation, and the
// model emitters installed in the draw hooks.
struct ModelScene : PacketScene {
    explicit ModelScene(uint32_t bytes = 64 * 1024) : PacketScene(bytes) {
        buildSineTable();
        transformRegsReset();
        for (int k = 0; k < 3; ++k)
            gTransformRegs.rotation[k][k] = 4096;
        gGameState->drawHooks.emitSegmentPolygons = emitSegmentPolygons;
        gGameState->drawHooks.emitProjectedModel = emitProjectedModel;
    }
    const Model* load(const ModelSpec& spec) {
        ImageWriter w;
        const uint32_t at = placeModel(w, spec);
        return ptr32<const Model>(loadImage(w) + at);
    }
};

// One triangle (a, b, c) as the only polygon of a one-segment model.
inline ModelSpec triangleModel(const std::array<ModelVertexSpec, 3>& v, uint8_t flags, uint32_t colour,
                               uint8_t normal = 0) {
    ModelSpec spec;
    spec.vertices.assign(v.begin(), v.end());
    spec.polygons.push_back({0, 1, 2, normal, flags, colour});
    ModelSegmentSpec seg;
    seg.firstPolygon = 0;
    seg.lastPolygon = 0;
    seg.firstVertex = 0;
    seg.lastVertex = 2;
    spec.segments.push_back(seg);
    return spec;
}

} // namespace modelfix

#include "game/camera/camerastate.h"
#include "game/objects/object.h"
#include "game/render/objdraw.h"
#include "game/render/segxform.h"

namespace modelfix {

// A level with objects in front of a camera at the origin that looks along +y (screen y = -world z),
// with wide side planes; the model emitters installed, the matrix arena ready.
struct DrawScene : ModelScene {
    ImageWriter w;
    const uint32_t root = w.place(lvh::kBytes);
    Addr32 base = 0;
    ObjectList* list = nullptr;
    ObjectPool* pool = nullptr;
    CameraState camera{};
    MatrixRecord view{}, unscaled{}, inverse{};

    explicit DrawScene(uint32_t bytes = 256 * 1024) : ModelScene(bytes) {
        list = memPackNew<ObjectList>();
        pool = memPackNew<ObjectPool>();
        objectPoolInit(list, pool);
        gGameState->objectList = list;
        gGameState->objectPool = pool;
        gGameState->primBuffer = buffer;
        gGameState->projectedVertices =
            ptr32<ProjectedVertex>(memPackAlloc(uint32_t(sizeof(ProjectedVertex) * kProjectedVertexCapacity)),
                                   kProjectedVertexCapacity);
        gGameState->camera = &camera;
        camera.identityBase = 1;
        camera.viewScale[0] = camera.viewScale[1] = camera.viewScale[2] = 4096;
        camera.farDistance = 12000;
        camera.viewMatrix = &view;
        camera.viewMatrixUnscaled = &unscaled;
        camera.inverseView = &inverse;
        // Forward +y; the sides at 45 degrees.
        const int16_t planes[2][3][3] = {{{0, 4096, 0}, {2896, 2896, 0}, {-2896, 2896, 0}},
                                         {{0, 2896, 2896}, {0, 2896, -2896}, {0, 0, 0}}};
        std::memcpy(camera.viewPlanes, planes, sizeof planes);
        matrixArenaInstall(gGameState);
        matrixArenaBegin(gGameState);
    }

    // An ObjectDef drawing `model` (image offset), animated when `animations` is not empty.
    uint32_t objectDef(uint32_t model, const std::vector<uint32_t>& animations = {}) {
        const uint32_t def = w.place(52);
        w.putI16(def + 4, -1);
        w.putI16(def + 6, -1);
        setObjectDefModels(w, def, {model}, animations);
        return def;
    }
    Addr32 load() {
        base = loadImage(w);
        gGameState->levelHeader = reinterpret_cast<LevelHeader*>(ptr32<uint8_t>(base + root, lvh::kBytes));
        return base;
    }
    template <class T> T* at(uint32_t offset) const { return ptr32<T>(base + offset); }

    Object* spawn(uint32_t def, SVector pos) {
        Object* obj = objectPoolTake(list);
        objectInit(obj, at<ObjectDef>(def));
        obj->scale = {4096, 4096, 4096};
        obj->pos = pos;
        return obj;
    }
    // The frame's matrices, then the objects.
    void drawFrame() {
        cameraMatrixSetup(&camera);
        segmentMatricesUpdate(gGameState);
        drawInstances(gGameState, table);
    }
};

} // namespace modelfix
