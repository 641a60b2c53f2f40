// Small synthetic terrains and colliding object types for the collision tests: leaves of triangles
// with their collision normals, split by hand-placed planes, and object types whose one-segment model
// carries spheres, faces or boxes; the tests set the segment transforms themselves.
#pragma once

#include <vector>

#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"
#include "objects/object_fixture.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/worldwriter.h"

namespace collfix {

struct Tri {
    Vec3i16 a, b, c; // counter-clockwise seen from the front
    uint16_t flags = 0;
    bool signal = false; // give the polygon a signal record
};

// A square floor at height z, two triangles facing up.
inline std::vector<Tri> floorSquare(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t z,
                                    uint16_t flags = 0) {
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, flags}, {{x0, y0, z}, {x1, y1, z}, {x0, y1, z}, flags}};
}

class Terrain {
  public:
    explicit Terrain(objfix::LevelImage& image) : img(image) {}

    // A leaf of the triangles, its sphere given; returns the leaf's offset. A polygon with a signal
    // gets its own record, listed in `signals` in order.
    uint32_t leaf(const std::vector<Tri>& tris, WorldSphere sphere) {
        std::vector<WorldPolygonSpec> specs;
        for (const Tri& t : tris) {
            const uint16_t base = uint16_t(vertices.size());
            for (const Vec3i16& v : {t.a, t.b, t.c})
                vertices.push_back(WorldVertexSpec{v[0], v[1], v[2]});
            WorldPolygonSpec p{base, uint16_t(base + 1), uint16_t(base + 2), t.flags};
            if (t.signal) {
                p.material = img.w.place(32);
                signals.push_back(p.material);
            }
            specs.push_back(p);
        }
        const uint32_t polys = writeWorldPolygons(img.w, specs);
        for (size_t i = 0; i < tris.size(); ++i)
            writePolygonNormals(img.w, polys + uint32_t(20 * i), tris[i].a, tris[i].b, tris[i].c, normals);
        return writeWorldLeaf(img.w, sphere, polys, int16_t(tris.size()));
    }
    uint32_t node(const int16_t normal[3], int32_t d, uint32_t front, uint32_t back) {
        return writeTreeNode(img.w, {0, 0, 0, 30000}, normal, d, front, back);
    }
    // Writes the vertices, the normal table and the world tree, and points the level header at it.
    void finish(uint32_t root) {
        const uint32_t verts = writeWorldVertices(img.w, vertices);
        worldTree = writeWorldTree(img.w, root, verts, 0);
        setWorldNormals(img.w, worldTree, writeNormalTable(img.w, normals));
        img.w.pointer(img.root + lvh::kWorld, worldTree);
    }
    // The address of polygon i of a leaf, once the image is loaded.
    static Addr32 polygonAt(const objfix::LevelImage& image, uint32_t leafOffset, int i) {
        return rd32(image.at<uint8_t>(leafOffset) + world::kLeafPolygons) + uint32_t(20 * i);
    }

    objfix::LevelImage& img;
    std::vector<WorldVertexSpec> vertices;
    NormalTableSpec normals;
    std::vector<uint32_t> signals;
    uint32_t worldTree = 0;
};

inline constexpr WorldSphere kBigSphere{0, 0, 0, 20000};

// An object type with a one-segment model of the given radius and collision primitives.
inline uint32_t collidingType(objfix::LevelImage& img, uint32_t defFlags, int16_t radius,
                              const SegmentCollisionSpec& prims, const char* name = "thing___") {
    const uint32_t def = img.objectDef(defFlags, name);
    ModelSpec spec;
    spec.segments.push_back(ModelSegmentSpec{});
    spec.radius = radius;
    const uint32_t model = placeModel(img.w, spec);
    writeModelCollision(img.w, model, {prims});
    setObjectDefModels(img.w, def, {model}, {});
    return def;
}

// An object type like collidingType whose one segment has a polygon, so that the segment builder
// gives it the object's own matrix: its position, heading and scale.
inline uint32_t drawnType(objfix::LevelImage& img, uint32_t defFlags, int16_t radius,
                          const SegmentCollisionSpec& prims, const char* name = "drawn___") {
    const uint32_t def = img.objectDef(defFlags, name);
    ModelSpec spec;
    spec.vertices = {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 0, 0, 0}};
    spec.polygons.push_back({0, 1, 2, 0, POLY_UNLIT, 0x20FFFFFF});
    ModelSegmentSpec seg;
    seg.firstPolygon = seg.lastPolygon = 0;
    seg.firstVertex = 0;
    seg.lastVertex = 2;
    spec.segments.push_back(seg);
    spec.radius = radius;
    const uint32_t model = placeModel(img.w, spec);
    writeModelCollision(img.w, model, {prims});
    setObjectDefModels(img.w, def, {model}, {});
    return def;
}

// One drawn frame's segment matrices of every active object: this frame's list becomes the previous.
inline void drawnFrame(GameState* gs) {
    gs->drawParity ^= 1;
    matrixArenaBegin(gs);
    segmentMatricesUpdate(gs);
}
// Both lists of every active object as two drawn frames build them, with the objects where they stand.
inline void drawnMatrices(GameState* gs) {
    drawnFrame(gs);
    drawnFrame(gs);
}

// Segment transforms for an object: both lists hold the identity turned rotation at `at`.
struct Transforms {
    MatrixRecord now{}, before{};
    void place(Object* obj, const SVector& at, const SVector& previous) {
        for (MatrixRecord* r : {&now, &before})
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r->m[i][j] = i == j ? 4096 : 0;
        now.t[0] = at.x, now.t[1] = at.y, now.t[2] = at.z;
        before.t[0] = previous.x, before.t[1] = previous.y, before.t[2] = previous.z;
        obj->pos = at;
        obj->scale = SVector{4096, 4096, 4096}; // drawn at its model's size, as the identity says
        obj->segmentXforms = &now;
        obj->prevSegmentXforms = &before;
    }
};

} // namespace collfix
