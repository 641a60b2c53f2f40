// Model records of level and object images (vertices, polygons, segments), the fixed table of 244 unit
// normals that lights them, and the family of emitters that turn a model's polygons into drawing
// packets. Every emitter shares one rule set (packet kind by the polygon's flags, lighting through the
// normal table, ordering-table bucket, back-face test) and differs in where its screen points come from.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/render/geometry.h"

struct PrimBuffer;
struct OrderingTable;

// A mesh record (image, little-endian, 44 bytes).
struct Model {
    uint8_t raw[44];

    Addr32 vertices() const { return rd32(raw + 4); } // 12 bytes a vertex
    uint32_t polygonCount() const { return rd32(raw + 16); }
    Addr32 polygons() const { return rd32(raw + 20); }
    uint32_t segmentCount() const { return rd32(raw + 24); }
    Addr32 segments() const { return rd32(raw + 28); }
    Addr32 uvAnimTable() const { return rd32(raw + 32); } // 0 when none
    int16_t radius() const { return rdI16(raw + 36); }
};
static_assert(sizeof(Model) == 44 && alignof(Model) == 1);

// A vertex: i16 x, y, z; u16 normal index; 4 bytes the drawing code does not read.
struct ModelVertex {
    uint8_t raw[12];

    int16_t x() const { return rdI16(raw + 0); }
    int16_t y() const { return rdI16(raw + 2); }
    int16_t z() const { return rdI16(raw + 4); }
    uint16_t normal() const { return rd16(raw + 6); }
};
static_assert(sizeof(ModelVertex) == 12);

// Polygon flags.
enum ModelPolygonFlags : uint8_t {
    POLY_GOURAUD = 0x01,    // one normal per vertex
    POLY_TEXTURED = 0x02,   // the last word points to a PolygonMaterial
    POLY_AVG_BUCKET = 0x04, // bucket from the average depth
    POLY_UNLIT = 0x08,
};

struct ModelPolygon {
    uint8_t raw[12];

    uint16_t vertex(int k) const { return rd16(raw + 2 * k); }
    uint8_t normal() const { return rd8(raw + 6); }
    uint8_t flags() const { return rd8(raw + 7); }
    uint32_t word() const { return rd32(raw + 8); } // colour word, or the material when textured
};
static_assert(sizeof(ModelPolygon) == 12);

// A segment: a run of polygons and vertices moved by one segment matrix.
inline constexpr uint16_t kSegmentNoPolygons = 0xFFFF;
enum ModelSegmentFlags : uint16_t {
    SEG_AXIAL_BILLBOARD = 0x1,
    SEG_FACING_BILLBOARD = 0x2,
};
struct ModelSegment {
    uint8_t raw[24];

    uint16_t flags() const { return rd16(raw + 0); }
    uint16_t firstPolygon() const { return rd16(raw + 4); }
    uint16_t lastPolygon() const { return rd16(raw + 6); } // inclusive; 0xFFFF none
    int16_t firstVertex() const { return rdI16(raw + 8); }
    int16_t lastVertex() const { return rdI16(raw + 10); } // inclusive; -1 none
    int16_t pivot(int k) const { return rdI16(raw + 12 + 2 * k); }
    int16_t parent() const { return rdI16(raw + 18); } // -1: the object's root
    int16_t attachment() const { return rdI16(raw + 20); }
    bool hasPolygons() const { return lastPolygon() != kSegmentNoPolygons; }
};
static_assert(sizeof(ModelSegment) == 24);

// PolygonMaterial (shared with world polygons): three texture words (u8 u, u8 v, u16 upper half; the
// upper half of the second is the packet texture word, the top byte of the third a signed depth bias),
// then the colour word of model polygons.
namespace material {
inline constexpr uint32_t kTexA = 0;
inline constexpr uint32_t kTexB = 4;
inline constexpr uint32_t kTexC = 8;
inline constexpr uint32_t kDepthBias = 11;
inline constexpr uint32_t kColour = 12;
inline constexpr uint32_t kBytes = 16;
} // namespace material

inline const ModelSegment* modelSegment(const Model* m, uint32_t i) {
    return ptr32<const ModelSegment>(m->segments() + 24 * i);
}
inline const ModelPolygon* modelPolygon(const Model* m, uint32_t i) {
    return ptr32<const ModelPolygon>(m->polygons() + 12 * i);
}
inline const ModelVertex* modelVertex(const Model* m, uint32_t i) {
    return ptr32<const ModelVertex>(m->vertices() + 12 * i);
}

// A model's bounding box. The record stores none: it is the per-axis minimum and maximum of the
// vertices its segments and polygons name, each as stored (in its segment's space, no pose applied).
// A model that names no vertex has the box {0, 0, 0}-{0, 0, 0}.
struct ModelBox {
    SVector min, max;
};
ModelBox modelBoundingBox(const Model* model);

// The 244 fixed unit normals: i16 x, y, z and a zero pad each.
inline constexpr int kNormalTableSize = 244;
using NormalEntry = int16_t[4];
const NormalEntry* normalTable();

// An entry of the object-drawing scratch array: a projected vertex (or, for the surface cut, i16 x, y,
// z in the surface frame at its start).
struct ProjectedVertex {
    uint32_t screenXY;
    int32_t screenZ;
    uint32_t flags;
    uint32_t spare;
};
static_assert(sizeof(ProjectedVertex) == 16);
inline constexpr uint32_t kProjectedVertexCapacity = 410;

// The depth-cue factor after the last vertex projected for the current instance; the projected-model
// emitters light with it.
extern int32_t instanceDepthCue;

// The emitters. Each works from the buffer's cursor, counts its packets in the buffer and returns the
// new cursor, which the caller stores (emitLitPolygon stores it itself).
Addr32 emitSegmentPolygons(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                           OrderingTable* orderingTable);
Addr32 emitProjectedModel(const Model* model, const ProjectedVertex* projected, PrimBuffer* primBuffer,
                          OrderingTable* orderingTable);
// One polygon the caller has just projected with transformRotTransPers3. `tex` holds u and v in the
// low halves of a and b and the whole word of c; `normals` are the Gouraud normals of a, b, c.
void emitLitPolygon(const ModelPolygon* polygon, const NormalEntry* normals, PrimBuffer* primBuffer,
                    OrderingTable* orderingTable, uint8_t semiBits, const uint32_t tex[3],
                    const int16_t* const vertexNormals[3]);
Addr32 drawModelTriangleRange(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                              OrderingTable* orderingTable, uint8_t r, uint8_t g, uint8_t b);
Addr32 drawProjectedTriangles(const Model* model, const ProjectedVertex* projected, PrimBuffer* primBuffer,
                              OrderingTable* orderingTable, uint8_t r, uint8_t g, uint8_t b);
Addr32 drawProjectedTrianglesLarge(const Model* model, const ProjectedVertex* projected,
                                   PrimBuffer* primBuffer, OrderingTable* orderingTable, uint8_t r, uint8_t g,
                                   uint8_t b);

// The frame's empty world hook.
struct GameState;
struct OrderingTable;
void drawHookNone(GameState* gameState, Addr32 world, PrimBuffer* primBuffer, OrderingTable* orderingTable);
