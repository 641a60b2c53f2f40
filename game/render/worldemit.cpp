/*
 * Turns world triangles into drawing packets and links them into the depth buckets of an ordering
 * table. renderVisibleLeaves loads the camera, projects a leaf's polygons and picks a path by the
 * farthest depth: cut into pieces when near, emitted whole, or faded and overlaid when far. These
 * paths meet in emitProjected, which reads the last projection straight from gTransformRegs, so
 * nothing may project another triangle between transform and emit. Apart from them,
 * subdivideTriangle cuts recursively and emits through emitSubdividedPiece, keeping its corners in
 * a static work area.
 */
#include "game/render/worldemit.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/render/fogtable.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/worldtree.h"
#include "platform/sys/crt.h"

namespace {

using namespace world;

TransformRegs& R = gTransformRegs;

constexpr uint32_t kDrawModeFogOverlay = 0xE1000040; // semi-transparency mode 2
constexpr uint8_t kFogOverlayCode = prim::GouraudTri | prim::kSemi;
constexpr uint32_t kFogOverlaySize = prim::kDrawModeBytes + prim::kGouraudTriSize;
constexpr uint8_t kFlatDebugCode = prim::FlatTri;

int32_t largestDepth() {
    return std::max({R.screenZ0, R.screenZ1, R.screenZ2});
}

uint32_t withCode(uint32_t colour, uint8_t code) {
    return (colour & 0xFFFFFF) | uint32_t(code) << 24;
}

// A packet of `size` bytes at the cursor when it fits in the buffer (null otherwise): every write of
// this module stays inside the buffer, whatever the leaf's room test reserved.
uint8_t* claim(PrimBuffer* buffer, uint32_t size, Addr32* at) {
    *at = primBufferClaim(buffer, size);
    if (*at == 0) return nullptr;
    uint8_t* p = ptr32<uint8_t>(*at, size);
    wr32(p + prim::kSize, size);
    return p;
}

// The colour a vertex at `depth` gets when `colour` fades toward the far colour.
uint32_t depthCued(uint32_t colour, int32_t depth) {
    R.color = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
    R.depthCue = fogFactorAt(depth);
    transformDepthCue();
    return (colour & 0xFF000000) | uint32_t(R.color.b) << 16 | uint32_t(R.color.g) << 8 | R.color.r;
}

// The 52-byte textured Gouraud packet with the three depths.
void writeTexturedPacket(uint8_t* p, uint8_t code, const uint32_t xy[3], const uint32_t tex[3],
                         const uint32_t colour[3]) {
    const int32_t z[3] = {R.screenZ0, R.screenZ1, R.screenZ2};
    wr32(p + 8, withCode(colour[0], code));
    for (int k = 0; k < 3; ++k) {
        // The first colour word went out above with the packet code in its top byte; the other two
        // keep their flag bytes. The stride of 12 ends the third vertex at 44, where the depths
        // begin.
        if (k > 0) wr32(p + 8 + 12 * k, colour[k]);
        wr32(p + 12 + 12 * k, xy[k]);
        wr32(p + 16 + 12 * k, tex[k]);
        wr16(p + 44 + 2 * k, uint16_t(z[k]));
    }
    wr16(p + 50, 0);
}

int32_t emitProjected(Addr32 polygon, const uint32_t* texA, const uint32_t* texB, const uint32_t* texC,
                      uint32_t colourA, uint32_t colourB, uint32_t colourC, PrimBuffer* buffer,
                      OrderingTable* table, uint32_t debugColour, bool cued) {
    // A failed projection reports 1, not 0: subdivideNear takes 0 to mean the polygon faces away
    // and stops, and one piece that cannot be projected must not cost the others.
    if (R.flags & kTransformRejectMask) return 1;
    transformNormalClip();
    // Zero is dropped as well, so a triangle that collapses to a line on screen ends here.
    if (R.normalClip >= 0) return 0;
    const uint8_t* poly = ptr32<uint8_t>(polygon, kPolygonBytes);
    const uint8_t* material = ptr32<uint8_t>(rd32(poly + kPolyMaterial), kMaterialBytes);
    const int32_t bias = int8_t(rd8(material + kMaterialBias));
    // Four depth units share a bucket, and one step of the signed material bias moves the triangle
    // four buckets: depth 6000 with bias -2 gives 1500 - 8 = 1492. The range test follows because
    // the bias can push a valid depth past either end.
    const int32_t bucket = (largestDepth() >> 2) + bias * 4;
    if (bucket < 0 || bucket >= kOrderingTableEntries) return 1;
    const Addr32 entry = orderingEntry(table, bucket);
    const uint32_t xy[3] = {R.screenXY0, R.screenXY1, R.screenXY2};
    const uint32_t stateFlags = gGameState->stateFlags;
    Addr32 at;
    // Debug packets are linked but not counted.
    if (stateFlags & STATE_WIREFRAME) {
        if (uint8_t* p = claim(buffer, prim::kPolyline4Size, &at)) {
            writePolylineOutline(p, debugColour, xy);
            linkPacket(entry, at);
            buffer->cursor += prim::kPolyline4Size;
        }
    }
    if (stateFlags & STATE_FLAT_DEBUG) {
        if (uint8_t* p = claim(buffer, prim::kFlatTriSize, &at)) {
            wr32(p + 8, withCode(debugColour, kFlatDebugCode));
            for (int k = 0; k < 3; ++k)
                wr32(p + 12 + 4 * k, xy[k]);
            linkPacket(entry, at);
            buffer->cursor += prim::kFlatTriSize;
        }
        return 1;
    }
    if ((rd16(poly + kPolyFlags) & POLY_HIDDEN) || triangleOffScreen(xy[0], xy[1], xy[2])) return 1;
    const uint32_t tex[3] = {*texA, *texB, *texC};
    const uint32_t colour[3] = {colourA, colourB, colourC};
    // The raw and semi bits of the first vertex's flag byte decide for the whole triangle; the
    // other two flag bytes are not consulted.
    const uint8_t rawSemi = uint8_t(colourA >> 24) & (prim::kRaw | prim::kSemi);
    if (!cued) {
        uint8_t* p = claim(buffer, prim::kGouraudTexTriDepthSize, &at);
        if (p == nullptr) return 1;
        writeTexturedPacket(p, prim::GouraudTexTriDepth | rawSemi, xy, tex, colour);
        linkPacket(entry, at);
        primBufferCommit(buffer, prim::kGouraudTexTriDepthSize);
        return 1;
    }
    // Both packets or neither.
    if (primBufferClaim(buffer, prim::kGouraudTexTriDepthSize + kFogOverlaySize) == 0) return 1;
    // No null test is needed here or for the overlay: the joint claim found room for both, and the
    // cursor moves by just the first packet in between.
    uint8_t* p = claim(buffer, prim::kGouraudTexTriDepthSize, &at);
    uint32_t semiTex[3] = {tex[0], tex[1], tex[2]};
    semiTex[1] = (semiTex[1] & 0x3FFFFFFF) | uint32_t(prim::texWord(0, 1)) << 16;
    writeTexturedPacket(p, prim::GouraudTexTriDepth | prim::kSemi | rawSemi, xy, semiTex, colour);
    linkPacket(entry, at);
    primBufferCommit(buffer, prim::kGouraudTexTriDepthSize);

    // The overlay fades white toward the far colour per vertex; linked last, it is drawn first.
    const int32_t z[3] = {R.screenZ0, R.screenZ1, R.screenZ2};
    uint8_t* o = claim(buffer, kFogOverlaySize, &at);
    wr32(o + 8, kDrawModeFogOverlay);
    for (int k = 0; k < 3; ++k) {
        const uint32_t white = depthCued(0xFFFFFF, z[k]);
        wr32(o + 12 + 8 * k, k == 0 ? withCode(white, kFogOverlayCode) : white);
        wr32(o + 16 + 8 * k, xy[k]);
    }
    linkPacket(entry, at);
    primBufferCommit(buffer, kFogOverlaySize);
    return 1;
}

// One corner of a polygon being cut: position, texture word and colour word.
struct Corner {
    int16_t x, y, z;
    uint32_t tex;
    uint32_t colour;
};

uint32_t withUpper(uint32_t tex, uint32_t upper) {
    return (tex & 0xFFFF) | upper << 16;
}

// The midpoint of an edge: halves truncated toward zero, the given texture upper half and the flag
// byte of the edge's first corner.
Corner midpoint(const Corner& p, const Corner& q, uint32_t upper) {
    Corner m;
    // The sum is formed in int, so it cannot overflow 16 bits before the halving: 30000 and 20000
    // give 25000, and -3 and 0 give -1.
    m.x = int16_t((p.x + q.x) / 2);
    m.y = int16_t((p.y + q.y) / 2);
    m.z = int16_t((p.z + q.z) / 2);
    const uint32_t u = ((p.tex & 0xFF) + (q.tex & 0xFF)) / 2;
    const uint32_t v = ((p.tex >> 8 & 0xFF) + (q.tex >> 8 & 0xFF)) / 2;
    m.tex = u | v << 8 | upper << 16;
    m.colour = p.colour & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        m.colour |= (((p.colour >> shift & 0xFF) + (q.colour >> shift & 0xFF)) / 2) << shift;
    return m;
}

// Holds what the pieces of one polygon share, so a call names just three corners. A call projects
// afresh and overwrites v0 to v2 and the screen results. The pieces share the polygon's flags and
// depth bias, but each is sorted by its own farthest corner.
struct Piece {
    Addr32 polygon;
    PrimBuffer* buffer;
    OrderingTable* table;
    uint32_t debugColour;

    int32_t operator()(const Corner& a, const Corner& b, const Corner& c) const {
        R.v0 = {a.x, a.y, a.z};
        R.v1 = {b.x, b.y, b.z};
        R.v2 = {c.x, c.y, c.z};
        transformRotTransPers3();
        return emitPolygonDepth(polygon, &a.tex, &b.tex, &c.tex, a.colour, b.colour, c.colour, buffer, table,
                                debugColour);
    }
};

// Seven pieces: four that tile the polygon, then three slivers along its own edges that fill the pixel
// gaps the projected midpoints leave. A piece that faces away ends the tiling early.
void subdivideNear(Addr32 polygon, Corner a, Corner b, Corner c, PrimBuffer* buffer, OrderingTable* table,
                   uint32_t debugColour) {
    // A packet needs the upper half of a's texture word in its first slot and of b's in its
    // second, whichever corners fill them. A midpoint is therefore stamped again when it changes
    // slot: ab sits second in the first piece, then leads the third and fourth.
    const uint32_t first = a.tex >> 16, second = b.tex >> 16;
    Corner ab = midpoint(a, b, second);
    Corner bc = midpoint(b, c, second);
    Corner ca = midpoint(c, a, first);
    const Piece piece{polygon, buffer, table, debugColour};
    if (!piece(a, ab, ca)) return;
    if (!piece(ca, bc, c)) return;
    ab.tex = withUpper(ab.tex, first);
    ca.tex = withUpper(ca.tex, second);
    if (!piece(ab, bc, ca)) return;
    piece(ab, b, bc);
    // Slivers can cover pixels the tiles already drew, which would blend a translucent polygon
    // twice there, so it stops at the four tiles.
    if ((a.colour >> 24) & VERTEX_SEMI) return;
    // A sliver has the polygon's winding when the projected midpoint falls inside the edge, which
    // is where a gap opens. With the midpoint on or outside the edge the winding is flat or
    // reversed, and emitProjected drops the sliver.
    piece(a, b, ab);
    bc.tex = withUpper(bc.tex, first);
    piece(bc, b, c);
    piece(a, ca, c);
}

} // namespace

bool triangleOffScreen(uint32_t xy0, uint32_t xy1, uint32_t xy2) {
    // The signs of x and y sit at bits 15 and 31, and the AND keeps a bit when the three points
    // agree. One point to the left and another above is not enough to reject, as such a triangle
    // may still cross the screen.
    const uint32_t negative = xy0 & xy1 & xy2;
    if (negative & 0x80008000u) return true;
    // 384 << 16 | 512 minus each point: a borrow into bit 15 or 31 means beyond the right or bottom.
    const uint32_t beyond = (0x01800200u - xy0) & (0x01800200u - xy1) & (0x01800200u - xy2);
    return (beyond & 0x80008000u) != 0;
}

void writePolylineOutline(uint8_t* p, uint32_t colour, const uint32_t xy[3]) {
    wr32(p + prim::kSize, prim::kPolyline4Size);
    wr32(p + 8, colour);
    wr32(p + 12, xy[0]);
    wr32(p + 16, xy[1]);
    wr32(p + 20, xy[2]);
    wr32(p + 24, xy[0]);
    wr32(p + 28, prim::kPolyline4EndMark);
}

int32_t emitPolygonDepth(Addr32 polygon, const uint32_t* texA, const uint32_t* texB, const uint32_t* texC,
                         uint32_t colourA, uint32_t colourB, uint32_t colourC, PrimBuffer* buffer,
                         OrderingTable* table, uint32_t debugColour) {
    return emitProjected(polygon, texA, texB, texC, colourA, colourB, colourC, buffer, table, debugColour, false);
}

void emitPolygonDepthCued(Addr32 polygon, const uint32_t* texA, const uint32_t* texB, const uint32_t* texC,
                          uint32_t colourA, uint32_t colourB, uint32_t colourC, PrimBuffer* buffer,
                          OrderingTable* table, uint32_t debugColour) {
    emitProjected(polygon, texA, texB, texC, colourA, colourB, colourC, buffer, table, debugColour, true);
}

namespace {

constexpr uint32_t kSubdivideOutlineFlags = STATE_WIREFRAME | 0x800;
// Fifteen grid corners a level, kept while the level's pieces are cut further.
constexpr int kGridCorners = 15;
// Holds 15 * 4 = 60 corners: one grid for the first cut and one for each of three further cuts
// open at the same time. Parent grids must survive, since nested calls hold references into them.
SubdivideCorner subdivideStack[kGridCorners * (kSubdivideMaxLevels + 1)];
int subdivideTop = 0;

// a + (b - a) * i / 4 + (c - a) * j / 4, truncated toward zero.
int32_t mix(int32_t a, int32_t b, int32_t c, int i, int j) {
    // Multiplying first keeps the quarter steps: from 0 to 10, i = 1 gives 2 and i = 3 gives 7. i
    // = 4 gives exactly b and j = 4 exactly c. With i + j at most 4 the result stays within the
    // range of the three inputs, so a mixed byte cannot spill into its neighbour.
    return a + (b - a) * i / 4 + (c - a) * j / 4;
}
int32_t byteOf(uint32_t word, int k) {
    return int32_t(word >> (8 * k) & 0xFF);
}

// The grid corner i quarters along a->b and j quarters along a->c: position, u, v and r, g, b mixed
// alike; the texture upper half and the colour flag byte are a's.
SubdivideCorner gridCorner(const SubdivideCorner& a, const SubdivideCorner& b, const SubdivideCorner& c, int i,
                           int j) {
    SubdivideCorner g;
    g.x = int16_t(mix(a.x, b.x, c.x, i, j));
    g.y = int16_t(mix(a.y, b.y, c.y, i, j));
    g.z = int16_t(mix(a.z, b.z, c.z, i, j));
    g.tex = a.tex & 0xFFFF0000;
    g.colour = a.colour & 0xFF000000;
    for (int k = 0; k < 3; ++k) {
        g.colour |= uint32_t(mix(byteOf(a.colour, k), byteOf(b.colour, k), byteOf(c.colour, k), i, j)) << (8 * k);
        if (k < 2) g.tex |= uint32_t(mix(byteOf(a.tex, k), byteOf(b.tex, k), byteOf(c.tex, k), i, j)) << (8 * k);
    }
    return g;
}

// Rows shrink by one as j grows and start at 0, 5, 9, 12 and 14, filling the 15 slots without
// holes; i = 1, j = 2 lands at 9 + 1 = 10.
int gridIndex(int i, int j) {
    // Rows of j: row j holds i = 0 .. 4 - j.
    return j * 5 - j * (j - 1) / 2 + i;
}

} // namespace

void subdivideStackReset() {
    subdivideTop = 0;
}

int32_t emitSubdividedPiece(const uint32_t tex[3], const uint32_t colour[3], PrimBuffer* buffer,
                            OrderingTable* table) {
    if (R.flags & kTransformRejectMask) return 1;
    transformNormalClip();
    if (R.normalClip >= 0) return 0;
    const int32_t bucket = largestDepth() >> 2;
    if (bucket < 0 || bucket >= kOrderingTableEntries) return 1;
    const Addr32 entry = orderingEntry(table, bucket);
    const uint32_t xy[3] = {R.screenXY0, R.screenXY1, R.screenXY2};
    Addr32 at;
    if ((gGameState->stateFlags & kSubdivideOutlineFlags) == kSubdivideOutlineFlags) {
        if (uint8_t* p = claim(buffer, prim::kPolyline4Size, &at)) {
            writePolylineOutline(p, kDebugNearColour, xy);
            linkPacket(entry, at);
            buffer->cursor += prim::kPolyline4Size;
        }
    }
    if (triangleOffScreen(xy[0], xy[1], xy[2])) return 1;
    uint8_t* p = claim(buffer, prim::kGouraudTexTriSize, &at);
    if (p == nullptr) return 1;
    for (int k = 0; k < 3; ++k) {
        // The code replaces the first corner's flag byte, so raw or semi bits in the colour word
        // have no effect here.
        wr32(p + 8 + 12 * k, k == 0 ? withCode(colour[0], prim::GouraudTexTri) : colour[k]);
        wr32(p + 12 + 12 * k, xy[k]);
        wr32(p + 16 + 12 * k, tex[k]);
    }
    linkPacket(entry, at);
    primBufferCommit(buffer, prim::kGouraudTexTriSize);
    return 1;
}

void subdivideTriangle(const SubdivideCorner& a, const SubdivideCorner& b, const SubdivideCorner& c,
                       int32_t levels, PrimBuffer* buffer, OrderingTable* table) {
    // A triangle that finds no room for its fifteen corners is dropped whole.
    if (subdivideTop + kGridCorners > int(std::size(subdivideStack))) return;
    SubdivideCorner* grid = subdivideStack + subdivideTop;
    subdivideTop += kGridCorners;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i + j <= 4; ++i)
            grid[gridIndex(i, j)] = gridCorner(a, b, c, i, j);
    auto piece = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
        const SubdivideCorner& p = grid[gridIndex(i0, j0)];
        const SubdivideCorner& q = grid[gridIndex(i1, j1)];
        const SubdivideCorner& r = grid[gridIndex(i2, j2)];
        R.v0 = {p.x, p.y, p.z};
        R.v1 = {q.x, q.y, q.z};
        R.v2 = {r.x, r.y, r.z};
        transformRotTransPers3();
        if (levels > 0 && largestDepth() < kNearSubdivideDepth) {
            // p, q and r refer into this level's grid, which the nested call leaves alone by
            // taking the slots above it. The clamp ends larger counts after three further cuts: 10
            // becomes 2, then 1, then 0.
            subdivideTriangle(p, q, r, std::min(levels, kSubdivideMaxLevels) - 1, buffer, table);
            return;
        }
        const uint32_t tex[3] = {p.tex, q.tex, r.tex}, colour[3] = {p.colour, q.colour, r.colour};
        emitSubdividedPiece(tex, colour, buffer, table);
    };
    // Ten pieces pointing like the triangle, six upside down between them: sixteen.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i + j < 4; ++i) {
            piece(i, j, i + 1, j, i, j + 1);
            // Both kinds of piece keep the winding of a, b, c, so the facing test treats them
            // alike. Along the slanted edge, where i + j is 3, there is no upside-down piece.
            if (i + j < 3) piece(i + 1, j, i + 1, j + 1, i, j + 1);
        }
    subdivideTop -= kGridCorners;
}

Addr32 renderVisibleLeaves(const VisibleLeafList* list, Addr32 worldTree, const CameraState* camera,
                           PrimBuffer* buffer, OrderingTable* table) {
    const MatrixRecord* view = camera->viewMatrix;
    // Loaded here because the visibility tests put frustum planes into the same rotation
    // registers.
    std::memcpy(R.rotation, view->m, sizeof(R.rotation));
    std::memcpy(R.translation, view->t, sizeof(R.translation));
    uint32_t nearColour = kDebugNearColour, farColour = kDebugFarColour;
    const Addr32 vertices = rd32(ptr32<uint8_t>(worldTree, kWorldTreeBytes) + kVertices);
    const uint32_t stateFlags = gGameState->stateFlags;
    const uint32_t leaves = std::min(list->count, kVisibleLeafMax);
    for (uint32_t i = 0; i < leaves; ++i) {
        const uint8_t* leaf = ptr32<uint8_t>(list->leaves[i], kNodeBytes);
        // bspCollectVisibleLeaves lists nodes that merely lack the internal flag; those that are
        // not draw leaves drop out here.
        if (!(rd16(leaf + kNodeFlags) & NODE_DRAW_LEAF)) continue;
        if (stateFlags & STATE_FLAT_DEBUG) {
            const uint32_t grey = uint32_t(crt::rand()) & 255;
            nearColour = farColour = 0x4C000000u + grey * 0x010101u;
        }
        const int32_t count = rdI16(leaf + kLeafPolyCount);
        if (count <= 0) continue;
        // Reckons one 52-byte packet a polygon, so 100 polygons need 5200 bytes. A leaf that may
        // not fit is passed over whole, and a smaller one after it can still be drawn. Pieces,
        // overlays and debug packets exceed this estimate, which is why claim tests again.
        if (uint64_t(buffer->cursor) + uint64_t(count) * prim::kGouraudTexTriDepthSize >= buffer->end) continue;
        const Addr32 polys = rd32(leaf + kLeafPolygons);
        for (int32_t k = 0; k < count; ++k) {
            const Addr32 polygon = polys + uint32_t(k) * kPolygonBytes;
            const uint8_t* poly = ptr32<uint8_t>(polygon, kPolygonBytes);
            const uint16_t flags = rd16(poly + kPolyFlags);
            if ((flags & POLY_HIDDEN) && !(stateFlags & STATE_WIREFRAME)) continue;
            const uint8_t* v[3];
            SVector* in[3] = {&R.v0, &R.v1, &R.v2};
            for (int j = 0; j < 3; ++j) {
                v[j] = ptr32<uint8_t>(vertices + uint32_t(rd16(poly + kPolyA + 2 * j)) * kVertexBytes, kVertexBytes);
                *in[j] = {rdI16(v[j]), rdI16(v[j] + 2), rdI16(v[j] + 4)};
            }
            transformRotTransPers3();
            // The farthest vertex decides, so a long triangle that starts at the camera but ends
            // at depth 1700 or beyond is not cut.
            const int32_t m = largestDepth();
            const uint8_t* material = ptr32<uint8_t>(rd32(poly + kPolyMaterial), kMaterialBytes);
            const uint32_t tex[3] = {rd32(material), rd32(material + 4), rd32(material + 8)};
            uint32_t colour[3] = {rd32(v[0] + kVertexColour), rd32(v[1] + kVertexColour), rd32(v[2] + kVertexColour)};
            if (m < kNearSubdivideDepth) {
                // The corners are copied out of the registers first, since projecting a piece
                // overwrites v0 to v2. Near polygons leave the loop here, before the fog steps.
                Corner c[3];
                for (int j = 0; j < 3; ++j)
                    c[j] = {in[j]->x, in[j]->y, in[j]->z, tex[j], colour[j]};
                subdivideNear(polygon, c[0], c[1], c[2], buffer, table, nearColour);
                continue;
            }
            if (m >= fogStartDepth) {
                // Fading runs between the projection and the emit, so it has to leave the screen
                // points and depths in the registers for emitProjected.
                const int32_t z[3] = {R.screenZ0, R.screenZ1, R.screenZ2};
                for (int j = 0; j < 3; ++j)
                    colour[j] = depthCued(colour[j], z[j]);
            }
            // A polygon marked POLY_NO_OVERLAY keeps the fade of its vertex colours but goes out
            // as a single textured packet.
            if (m >= fogCueDepth && !(flags & POLY_NO_OVERLAY))
                emitPolygonDepthCued(polygon, &tex[0], &tex[1], &tex[2], colour[0], colour[1], colour[2], buffer,
                                     table, farColour);
            else
                emitPolygonDepth(polygon, &tex[0], &tex[1], &tex[2], colour[0], colour[1], colour[2], buffer, table,
                                 farColour);
        }
    }
    return buffer->cursor;
}
