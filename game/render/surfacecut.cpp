/*
 * Sorts a model's triangles by which side of z = 0 their corners lie on and emits them whole or in
 * pieces. drawModelPolygons loads the surface-to-camera transform into gTransformRegs, gathers
 * three Corners per polygon and hands the resulting triangles to Piece::emit, which projects them
 * and passes them to emitLitPolygon. Cutting happens before projection, in the surface frame, so
 * finding a crossing is a plain interpolation on z. belowSurfaceSwitch is read during the call and
 * must be set beforehand.
 */
#include "game/render/surfacecut.h"

#include <cstring>

#include "game/render/geometry.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"

uint32_t belowSurfaceSwitch;

namespace {

TransformRegs& R = gTransformRegs;

constexpr uint8_t kOpaque = 0;
constexpr uint8_t kBelow = prim::kSemi;

// A corner of a piece: position in the surface frame, texel u, v and its Gouraud normal.
struct Corner {
    int32_t x, y, z;
    int32_t u, v;
    const int16_t* normal;
};

// Value at z = 0 on the edge, truncated: up 0, down 100, zUp 30, zDown -70 gives 30 * 100 / 100 =
// 30. The divisor is at least 1 because zUp >= 0 > zDown. With 16-bit coordinates the product fits
// in 32 bits, being at most 32767 * 65535.
int32_t along(int32_t up, int32_t down, int32_t zUp, int32_t zDown) {
    return up + zUp * (down - up) / (zUp - zDown);
}

// The point where the edge from U (z >= 0) to D (z < 0) meets the surface; it takes the normal of
// `normalFrom`, the edge's end that is not the lone corner.
Corner cut(const Corner& a, const Corner& b, const Corner& normalFrom) {
    // Ordering the ends by side makes the result independent of the argument order, so two
    // triangles sharing an edge are cut at the same point and leave no gap.
    const Corner& u = a.z >= 0 ? a : b;
    const Corner& d = a.z >= 0 ? b : a;
    return {along(u.x, d.x, u.z, d.z), along(u.y, d.y, u.z, d.z), 0,
            along(u.u, d.u, u.z, d.z), along(u.v, d.v, u.z, d.z), normalFrom.normal};
}

struct Piece {
    const ModelPolygon* polygon;
    uint32_t texUpper[3]; // upper halves of the material's three words
    PrimBuffer* buffer;
    OrderingTable* table;

    void emit(const Corner& a, const Corner& b, const Corner& c, uint8_t semi) const {
        const Corner* k[3] = {&a, &b, &c};
        SVector* v[3] = {&R.v0, &R.v1, &R.v2};
        for (int i = 0; i < 3; ++i)
            *v[i] = {int16_t(k[i]->x), int16_t(k[i]->y), int16_t(k[i]->z)};
        // The projected corners stay in the registers; emitLitPolygon is given no positions, so no
        // other transform may run between the two calls.
        transformRotTransPers3();
        uint32_t tex[3];
        for (int i = 0; i < 3; ++i)
            tex[i] = (uint32_t(k[i]->u) & 0xFF) | (uint32_t(k[i]->v) & 0xFF) << 8 | texUpper[i];
        const int16_t* normals[3] = {a.normal, b.normal, c.normal};
        emitLitPolygon(polygon, normalTable(), buffer, table, semi, tex, normals);
    }
};

} // namespace

Addr32 drawModelPolygons(const Model* model, const Object*, const ProjectedVertex* surface,
                         const MatrixRecord* toCamera, PrimBuffer* primBuffer, OrderingTable* orderingTable) {
    std::memcpy(R.rotation, toCamera->m, sizeof R.rotation);
    for (int k = 0; k < 3; ++k)
        R.translation[k] = toCamera->t[k];
    const NormalEntry* normals = normalTable();
    for (uint32_t i = 0; i < model->polygonCount(); ++i) {
        const ModelPolygon* p = modelPolygon(model, i);
        Piece piece{p, {0, 0, 0}, primBuffer, orderingTable};
        uint32_t words[3] = {0, 0, 0};
        // The word is followed as a material address for textured polygons alone; otherwise the
        // texture words stay 0.
        if (p->flags() & POLY_TEXTURED) {
            const uint8_t* mat = ptr32<const uint8_t>(p->word(), material::kBytes);
            for (int k = 0; k < 3; ++k) {
                words[k] = rd32(mat + 4 * k);
                piece.texUpper[k] = words[k] & 0xFFFF0000u;
            }
        }
        Corner c[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const uint32_t vi = p->vertex(k);
            // Tested before surface is indexed; one bad index drops the whole triangle.
            if (vi >= kProjectedVertexCapacity) valid = false;
            if (!valid) break;
            const int16_t* s = reinterpret_cast<const int16_t*>(&surface[vi]);
            const uint16_t n = modelVertex(model, vi)->normal();
            c[k] = {s[0],
                    s[1],
                    s[2],
                    int32_t(words[k] & 0xFF),
                    int32_t(words[k] >> 8 & 0xFF),
                    normals[n < kNormalTableSize ? n : 0]};
        }
        if (!valid) continue;
        // Bit k is set when corner k is at or above the surface, zero included: z of 5, -3, 0
        // gives mask 5, and the loop below then finds corner 1 alone on its side.
        const uint32_t mask = (c[0].z >= 0) | (c[1].z >= 0) << 1 | (c[2].z >= 0) << 2;
        if (mask == 7) {
            piece.emit(c[0], c[1], c[2], kOpaque);
            continue;
        }
        if (mask == 0) {
            if (belowSurfaceSwitch == 1) piece.emit(c[0], c[1], c[2], kBelow);
            continue;
        }
        // The lone corner: the one whose side no other corner shares.
        int lone = 0;
        for (int k = 0; k < 3; ++k) {
            const bool above = (mask >> k) & 1;
            const bool next = (mask >> ((k + 1) % 3)) & 1, prev = (mask >> ((k + 2) % 3)) & 1;
            if (above != next && above != prev) lone = k;
        }
        const Corner& l = c[lone];
        const Corner& m = c[(lone + 1) % 3];
        const Corner& n = c[(lone + 2) % 3];
        // l, m, n keep the polygon's cyclic order, and the pieces below keep its winding. The lone
        // corner's side is one triangle; the other side is a four-cornered piece split into two.
        if (l.z >= 0) {
            const Corner pm = cut(l, m, m), qn = cut(l, n, n);
            piece.emit(l, pm, qn, kOpaque);
            if (belowSurfaceSwitch == 1) {
                piece.emit(pm, m, qn, kBelow);
                piece.emit(qn, m, n, kBelow);
            }
        } else {
            const Corner qm = cut(l, m, m), pn = cut(l, n, n);
            piece.emit(m, n, pn, kOpaque);
            piece.emit(m, pn, qm, kOpaque);
            if (belowSurfaceSwitch == 1) piece.emit(qm, pn, l, kBelow);
        }
    }
    return primBuffer->cursor;
}
