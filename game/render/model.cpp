/*
 * Turns the polygons of a model into drawing packets in a primitive buffer and links them into
 * ordering-table buckets by depth. One path projects a segment's vertices through the shared
 * transform registers polygon by polygon; another reads points from an array projected earlier.
 * Both then run the room, rejection, facing and bucket tests before a callback lights the polygon
 * and writes its packets. Those emitters return the advanced cursor without storing it, whereas
 * the single-polygon emitter stores it itself. Lighting takes its normals from a table built once
 * on a subdivided tetrahedron.
 */
#include "game/render/model.h"

#include <algorithm>
#include <cmath>

#include "game/core/gamestate.h"
#include "game/render/primpacket.h"

// Used here by the two projected-model emitters that light their polygons, so it must hold the
// current instance's value before either is called.
int32_t instanceDepthCue;

namespace {

// Inputs and results of the transform calls share this one global register set. A result must be
// read, or used by the next step, before another call overwrites it.
TransformRegs& R = gTransformRegs;

// ---- The normal table -------------------------------------------------------------------------

struct Vec {
    double x, y, z;
};

// Interpolates along the great circle, so the result keeps unit length. The clamp stops rounding
// from pushing the dot product past 1, where acos gives NaN. The directions must be neither equal
// nor opposite, since the sine of their angle is the divisor.
Vec slerp(const Vec& p, const Vec& q, double t) {
    const double dot = std::clamp(p.x * q.x + p.y * q.y + p.z * q.z, -1.0, 1.0);
    const double omega = std::acos(dot);
    const double s = std::sin(omega);
    const double a = std::sin((1 - t) * omega) / s, b = std::sin(t * omega) / s;
    return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}

// Builds the normals from a tetrahedron whose edges are cut into 11 steps: 4 corners, 6 x 10 edge
// points and 4 x 45 face points make 244. Models name normals by index, so the order in which
// points are generated must not change.
struct NormalTableBuilder {
    NormalEntry entries[kNormalTableSize] = {};

    NormalTableBuilder() {
        const double r2 = std::sqrt(2.0), r23 = std::sqrt(2.0 / 3.0);
        // Unit vectors of the tetrahedron's corners, used in full precision for interpolation; the
        // rounded integer corners below go only into the table.
        const Vec t[4] = {
            {0, 0, 1}, {-r2 / 3, -r23, -1.0 / 3}, {2 * r2 / 3, 0, -1.0 / 3}, {-r2 / 3, r23, -1.0 / 3}};
        int n = 0;
        // The corners are stored as given rather than recomputed, so their rounding is fixed.
        const int16_t corners[4][3] = {
            {0, 0, 4096}, {-1930, -3344, -1365}, {3861, 0, -1365}, {-1930, 3344, -1365}};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k)
                entries[n][k] = c[k];
            ++n;
        }
        // The order of the pairs and the direction of each pair fix the indices. Entries 4..13 run
        // from corner 0 to corner 1, and entries 54..63 from corner 3 to corner 1.
        const int edges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}};
        for (const auto& e : edges)
            for (int s = 1; s <= 10; ++s)
                store(n++, slerp(t[e[0]], t[e[1]], s / 11.0));
        // Corner 0 or 1 comes first in each triple and is the apex from which the rows are
        // counted. Reordering a triple would renumber the 45 entries of that face.
        const int faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
        for (const auto& f : faces)
            for (int r = 1; r <= 9; ++r) {
                // Row r lies r + 1 steps from the apex, with a and b on the two edges. Both ends
                // are already stored as edge points, so k runs over the r points between them: row
                // 1 adds one point, row 9 adds nine, 45 in total.
                const Vec a = slerp(t[f[0]], t[f[1]], (r + 1) / 11.0);
                const Vec b = slerp(t[f[0]], t[f[2]], (r + 1) / 11.0);
                for (int k = 1; k <= r; ++k)
                    store(n++, slerp(a, b, double(k) / (r + 1)));
            }
    }
    // Converts to 4.12, where 4096 is 1.0, cutting towards zero: -1/3 gives -1365.33 and is stored
    // as -1365. Rounding to nearest would change many entries by one.
    void store(int i, const Vec& v) {
        entries[i][0] = int16_t(std::trunc(4096 * v.x));
        entries[i][1] = int16_t(std::trunc(4096 * v.y));
        entries[i][2] = int16_t(std::trunc(4096 * v.z));
        entries[i][3] = 0;
    }
};

// A normal index past the table names entry 0 rather than reading beyond it.
const NormalEntry& normalAt(const NormalEntry* table, uint32_t i) {
    // A polygon's own normal index is a byte, so 244..255 can occur in the data and land on entry
    // 0; a vertex index has 16 bits and gets the same treatment.
    return table[i < uint32_t(kNormalTableSize) ? i : 0];
}

// Takes the first three values and leaves the entry's zero pad unread.
void loadVector(SVector& v, const int16_t* n) {
    v = {n[0], n[1], n[2]};
}

// ---- Shared rules ----------------------------------------------------------------------------

constexpr int32_t kLastBucket = kOrderingTableEntries - 1;
// Projection flag bits that drop a polygon when any of them is set after its three points are
// projected.
constexpr uint32_t kProjectionReject = 0x60000;
constexpr uint32_t kScreenBounds = 0x01800200; // (384 << 16) | 512

// All three points left of / above the screen, or all beyond x 512 / y 384 (sign bits of the packed
// words and of their differences from the far corner).
bool offScreen(const uint32_t xy[3]) {
    // A sign bit survives the AND only if all three points have it: bit 15 for x, bit 31 for y. A
    // triangle with points off different sides therefore passes.
    const uint32_t all = xy[0] & xy[1] & xy[2];
    if (all & 0x8000 || all & 0x80000000u) return true;
    // At x 600 the low half is 512 - 600, which is negative and sets bit 15; x 512 gives 0 and
    // still counts as inside. The subtraction covers the whole word, so an x outside 0..512
    // borrows one from the y half, and such a point at y 384 already counts as beyond.
    const uint32_t beyond = (kScreenBounds - xy[0]) & (kScreenBounds - xy[1]) & (kScreenBounds - xy[2]);
    return (beyond & 0x8000) != 0 || (beyond & 0x80000000u) != 0;
}

// Front-facing: negative normal clip, or positive while a mirrored copy is drawn; zero never.
bool frontFacing(int32_t normalClip, bool mirrorAware) {
    // Without a game state, or when the caller is not mirror-aware, the ordinary negative test
    // applies.
    if (mirrorAware && gGameState != nullptr && gGameState->mirrorDrawing != 0) return normalClip > 0;
    return normalClip < 0;
}

bool isTextured(const ModelPolygon* p) {
    return (p->flags() & POLY_TEXTURED) != 0;
}

// Valid only for a textured polygon; otherwise the last word is a colour and not an address, so
// callers test isTextured first.
const uint8_t* materialOf(const ModelPolygon* p) {
    return ptr32<const uint8_t>(p->word(), material::kBytes);
}

// The result holds the drawing command in its top byte and the base colour in the lower three,
// wherever it is stored.
uint32_t colourWordOf(const ModelPolygon* p) {
    return isTextured(p) ? rd32(materialOf(p) + material::kColour) : p->word();
}

// The ordering-table bucket, or -1 when the polygon falls outside the table.
int32_t bucketOf(const ModelPolygon* p, const int32_t z[3], bool average) {
    // Both forms yield a quarter of a depth. Depths 100, 200, 300 give 600 / 12 = 50 by average
    // and 300 >> 2 = 75 by the farthest point. The 64-bit sum cannot overflow.
    int32_t bucket =
        average ? int32_t((int64_t(z[0]) + z[1] + z[2]) / 12) : std::max({z[0], z[1], z[2]}) >> 2;
    // The material's signed bias moves the polygon two buckets per unit: -3 turns bucket 50 into
    // 44. It is added before the range test, so it can push a polygon out of the table, which
    // drops it instead of clamping it.
    if (isTextured(p)) bucket += int8_t(rd8(materialOf(p) + material::kDepthBias)) * 2;
    return bucket < 0 || bucket > kLastBucket ? -1 : bucket;
}

uint32_t rgbOf(const ColorRGB& c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

// Colours of a, b, c: colour[0] carries the colour word's command byte.
void shade(const ModelPolygon* p, const NormalEntry* table, const int16_t* const vertexNormals[3],
           uint32_t colour[3]) {
    // The command byte is set aside here because lighting returns only red, green and blue; it is
    // put back into the first colour afterwards.
    const uint32_t word = colourWordOf(p);
    const uint32_t command = word & 0xFF000000u;
    // Unlit wins over Gouraud: all three corners get the stored colour and neither the normals nor
    // the transform registers are touched.
    if (p->flags() & POLY_UNLIT) {
        colour[0] = word;
        colour[1] = colour[2] = word & 0xFFFFFF;
        return;
    }
    // The base colour must be loaded before the light call, which overwrites the same register
    // with its result.
    R.color = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
    if (p->flags() & POLY_GOURAUD) {
        loadVector(R.v0, vertexNormals[0]);
        loadVector(R.v1, vertexNormals[1]);
        loadVector(R.v2, vertexNormals[2]);
        transformLightColor3();
        colour[0] = rgbOf(R.color) | command;
        colour[1] = rgbOf(R.color1);
        colour[2] = rgbOf(R.color2);
    } else {
        // A flat polygon uses its own normal index, not those of its vertices, and repeats the
        // single result for all corners.
        loadVector(R.v0, normalAt(table, p->normal()));
        transformLightColor();
        colour[0] = rgbOf(R.color) | command;
        colour[1] = colour[2] = rgbOf(R.color);
    }
}

// Hands out pointers into the normal table, so they stay valid after the call. The vertex index
// itself is not bounded here and must lie within the model.
void modelVertexNormals(const Model* m, const ModelPolygon* p, const int16_t* out[3]) {
    for (int k = 0; k < 3; ++k)
        out[k] = normalAt(normalTable(), modelVertex(m, p->vertex(k))->normal());
}

// Copies the words unchanged, including the depth bias in the top byte of the third.
void materialWords(const ModelPolygon* p, uint32_t tex[3]) {
    const uint8_t* mat = materialOf(p);
    tex[0] = rd32(mat + material::kTexA);
    tex[1] = rd32(mat + material::kTexB);
    tex[2] = rd32(mat + material::kTexC);
}

// Writes the packet of the polygon's kind from `body` (the command word) on; returns its bytes after
// the size and link words.
uint32_t writeBody(uint8_t* body, uint8_t flags, const uint32_t colour[3], const uint32_t xy[3],
                   const uint32_t tex[3]) {
    const bool gouraud = flags & POLY_GOURAUD, textured = flags & POLY_TEXTURED;
    // Each corner is written as colour, point, texture word, where flat kinds have a colour only
    // at the first corner. The body is 16 bytes flat, 24 Gouraud, 28 flat textured and 36 Gouraud
    // textured.
    uint32_t at = 0;
    for (int k = 0; k < 3; ++k) {
        if (gouraud || k == 0) {
            wr32(body + at, colour[k]);
            at += 4;
        }
        wr32(body + at, xy[k]);
        at += 4;
        if (textured) {
            wr32(body + at, tex[k]);
            at += 4;
        }
    }
    return at;
}

// The Gouraud and textured bits have the values 1 and 2, so together they index the table
// directly. The 8 bytes taken off are the size and link words; the rest must match what writeBody
// writes.
uint32_t bodySize(uint8_t flags) {
    static constexpr uint32_t kSizes[4] = {prim::kFlatTriSize, prim::kGouraudTriSize, prim::kFlatTexTriSize,
                                           prim::kGouraudTexTriSize};
    return kSizes[flags & (POLY_GOURAUD | POLY_TEXTURED)] - 8;
}

// The size counts the whole packet with its header. The link word stays unset until link is
// called.
uint8_t* packetAt(Addr32 cursor, uint32_t size) {
    uint8_t* p = ptr32<uint8_t>(cursor, size);
    wr32(p + prim::kSize, size);
    return p;
}

void link(OrderingTable* ot, int32_t bucket, Addr32 packet) {
    linkPacket(orderingEntry(ot, bucket), packet);
}

// Testing end against room first keeps the unsigned subtraction from wrapping. The loops ask once
// per polygon, so room must cover all packets the callback writes for that polygon.
bool roomFor(Addr32 cursor, const PrimBuffer* b, uint32_t room) {
    return b->end >= room && cursor <= b->end - room;
}

// The polygon's packet at the cursor, linked into its bucket and counted; returns the new cursor.
Addr32 emitPacket(Addr32 cursor, PrimBuffer* b, OrderingTable* ot, int32_t bucket, uint8_t flags,
                  const uint32_t colour[3], const uint32_t xy[3], const uint32_t tex[3]) {
    const uint32_t size = bodySize(flags) + 8;
    uint8_t* p = packetAt(cursor, size);
    writeBody(p + prim::kColour, flags, colour, xy, tex);
    link(ot, bucket, cursor);
    b->count += 1;
    return cursor + size;
}

// The outline polyline a, b, c, a (optionally after a draw-mode word).
Addr32 emitOutline(Addr32 cursor, OrderingTable* ot, int32_t bucket, uint32_t drawMode, uint32_t colour,
                   const uint32_t xy[3]) {
    // A draw mode of 0 means no mode word. The packet then starts with the colour and is smaller
    // by that word.
    const uint32_t size = prim::kPolyline4Size + (drawMode ? prim::kDrawModeBytes : 0);
    uint8_t* p = packetAt(cursor, size);
    uint32_t at = prim::kColour;
    if (drawMode) {
        wr32(p + at, drawMode);
        at += 4;
    }
    wr32(p + at, colour);
    // Index 3 wraps to point 0 and closes the triangle. The end mark follows the colour and four
    // points, 20 bytes after the colour. The packet is not counted here; the outline emitters do
    // that in their callbacks.
    for (int k = 0; k < 4; ++k)
        wr32(p + at + 4 + 4 * k, xy[k % 3]);
    wr32(p + at + 20, prim::kPolyline4EndMark);
    link(ot, bucket, cursor);
    return cursor + size;
}

uint32_t outlineColour(uint8_t r, uint8_t g, uint8_t b, uint8_t code) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(code) << 24;
}

// Loads the three model vertices of a polygon and projects them with the loaded matrix.
void projectPolygon(const Model* m, const ModelPolygon* p, uint32_t xy[3], int32_t z[3]) {
    // The projection also leaves its flags and screen points in the registers, where the rejection
    // test and transformNormalClip expect them, so no other transform may come between.
    SVector* v[3] = {&R.v0, &R.v1, &R.v2};
    for (int k = 0; k < 3; ++k) {
        const ModelVertex* mv = modelVertex(m, p->vertex(k));
        *v[k] = {mv->x(), mv->y(), mv->z()};
    }
    transformRotTransPers3();
    xy[0] = R.screenXY0;
    xy[1] = R.screenXY1;
    xy[2] = R.screenXY2;
    z[0] = R.screenZ0;
    z[1] = R.screenZ1;
    z[2] = R.screenZ2;
}

// The three projected entries of a polygon; false when an index lies past the scratch array.
bool projectedCorners(const ModelPolygon* p, const ProjectedVertex* pv, uint32_t xy[3], int32_t z[3],
                      uint32_t* flags) {
    *flags = 0;
    // On a false return the outputs may be partly filled and must not be used. The flags of the
    // three corners are ORed, so one marked corner marks the polygon.
    for (int k = 0; k < 3; ++k) {
        const uint32_t i = p->vertex(k);
        if (i >= kProjectedVertexCapacity) return false;
        xy[k] = pv[i].screenXY;
        z[k] = pv[i].screenZ;
        *flags |= pv[i].flags;
    }
    return true;
}

// Inclusive polygon range of a segment, clamped to the model's polygons.
bool segmentRange(const ModelSegment* s, const Model* m, uint32_t* first, uint32_t* last) {
    // The zero count is tested first because polygonCount() - 1 would wrap. With 15 polygons, a
    // stored range of 10..20 becomes 10..14; a range starting past the end fails the final
    // comparison.
    if (!s->hasPolygons() || m->polygonCount() == 0) return false;
    *first = s->firstPolygon();
    *last = std::min<uint32_t>(s->lastPolygon(), m->polygonCount() - 1);
    return *first <= *last;
}

// This bit alone does not reject a projected vertex; any other flag bit does when the rejection
// tests are on.
constexpr uint32_t kProjectedFlagIgnored = 0x1000;
constexpr uint32_t kOutlineModeWord = 0xE1000228;
constexpr uint32_t kTintModeWord = 0xE1000248;
constexpr uint32_t kSemiModeWord = 0xE1000468;
constexpr uint32_t kDebugOutlineColour = 0x4C00FF00;
// Both bits must be set in the state flags for the debug outline to appear.
constexpr uint32_t kDebugOutlineFlags = 0x1 | 0x800;
constexpr uint8_t kOutlineCode = 0x4E;
constexpr uint8_t kTintCode = 0x22;
constexpr uint8_t kLargeGouraudCode = 0x32;
// 8 header bytes, a mode word, a colour word and three points of 4 bytes each.
constexpr uint32_t kTintSize = 28;

} // namespace

ModelBox modelBoundingBox(const Model* model) {
    ModelBox box{{0, 0, 0}, {0, 0, 0}};
    bool any = false;
    // The first vertex replaces the zero box, so the origin is not included unless a vertex lies
    // there. Vertices named more than once do no harm.
    const auto take = [&](uint32_t i) {
        const ModelVertex* v = modelVertex(model, i);
        const SVector p{v->x(), v->y(), v->z()};
        if (!any) {
            box = {p, p};
            any = true;
            return;
        }
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    };
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        const ModelSegment* seg = modelSegment(model, s);
        // The 32-bit counter can step past a last index of 32767 and end the loop. A last index of
        // -1, or a negative first one, gives no pass.
        for (int32_t i = seg->firstVertex(); i >= 0 && i <= seg->lastVertex(); ++i)
            take(uint32_t(i));
    }
    // Also takes vertices that polygons use but no segment range covers.
    for (uint32_t p = 0; p < model->polygonCount(); ++p)
        for (int k = 0; k < 3; ++k)
            take(modelPolygon(model, p)->vertex(k));
    return box;
}

// Built on the first call and kept for the life of the program, so the returned pointer and the
// normal pointers taken from it stay valid.
const NormalEntry* normalTable() {
    static const NormalTableBuilder table;
    return table.entries;
}

namespace {

// Polygons first..last of a segment projected with the loaded matrix; `emit` (cursor, polygon, points,
// depths, bucket) writes the packets of each one that passes the room, rejection, back-face and bucket
// tests and returns the new cursor.
template <class Emit>
Addr32 forSegmentPolygons(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                          bool screenTests, Emit emit) {
    Addr32 cursor = primBuffer->cursor;
    uint32_t first, last;
    if (!segmentRange(segment, model, &first, &last)) return cursor;
    for (uint32_t i = first; i <= last; ++i) {
        // Stops the segment when the buffer is nearly full; the failed tests below skip just the
        // one polygon.
        if (!roomFor(cursor, primBuffer, prim::kRoomOne)) break;
        const ModelPolygon* p = modelPolygon(model, i);
        uint32_t xy[3];
        int32_t z[3];
        projectPolygon(model, p, xy, z);
        if (R.flags & kProjectionReject || (screenTests && offScreen(xy))) continue;
        // Works on the points projectPolygon has just left in the registers. The callback may
        // overwrite those registers with normals for lighting, because the next polygon loads its
        // vertices again.
        transformNormalClip();
        if (!frontFacing(R.normalClip, true)) continue;
        const int32_t bucket = bucketOf(p, z, p->flags() & POLY_AVG_BUCKET);
        if (bucket < 0) continue;
        cursor = emit(cursor, p, xy, z, bucket);
    }
    return cursor;
}

// The polygons of a model's segments over projected vertices, sorted by average depth; with
// `rejectTests` the vertex flags and screen tests apply too. Only the polygon ranges the segments name
// are taken: a segment whose range was emptied (the hero's tail and tongue between uses) keeps its
// polygons in the array, and their corners would come from whatever the scratch array last held.
template <class Emit>
Addr32 forProjectedPolygons(const Model* model, const ProjectedVertex* projected, PrimBuffer* primBuffer,
                            uint32_t room, bool rejectTests, Emit emit) {
    Addr32 cursor = primBuffer->cursor;
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        uint32_t first, last;
        if (!segmentRange(modelSegment(model, s), model, &first, &last)) continue;
        for (uint32_t i = first; i <= last; ++i) {
            // Lack of room ends the whole model, not just this segment; the packets already linked
            // stay.
            if (!roomFor(cursor, primBuffer, room)) return cursor;
            const ModelPolygon* p = modelPolygon(model, i);
            uint32_t xy[3], flags;
            int32_t z[3];
            if (!projectedCorners(p, projected, xy, z, &flags)) continue;
            if (rejectTests && ((flags & ~kProjectedFlagIgnored) != 0 || offScreen(xy))) continue;
            // Takes the points as arguments, because the registers do not hold this polygon's
            // projection here.
            if (!frontFacing(transformNormalClipXY(xy[0], xy[1], xy[2]), true)) continue;
            const int32_t bucket = bucketOf(p, z, true);
            if (bucket < 0) continue;
            cursor = emit(cursor, p, xy, z, bucket);
        }
    }
    return cursor;
}

// The lit colours and texture words of a polygon whose vertex normals come from the model.
void shadeModelPolygon(const Model* model, const ModelPolygon* p, uint32_t colour[3], uint32_t tex[3]) {
    const int16_t* normals[3];
    modelVertexNormals(model, p, normals);
    shade(p, normalTable(), normals, colour);
    // Untextured polygons get zero words, so the array is defined even though writeBody does not
    // read it for them.
    tex[0] = tex[1] = tex[2] = 0;
    if (isTextured(p)) materialWords(p, tex);
}

} // namespace

Addr32 emitSegmentPolygons(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                           OrderingTable* orderingTable) {
    return forSegmentPolygons(
        segment, primBuffer, model, true,
        [&](Addr32 cursor, const ModelPolygon* p, const uint32_t* xy, const int32_t*, int32_t bucket) {
            uint32_t colour[3], tex[3];
            shadeModelPolygon(model, p, colour, tex);
            return emitPacket(cursor, primBuffer, orderingTable, bucket, p->flags(), colour, xy, tex);
        });
}

Addr32 emitProjectedModel(const Model* model, const ProjectedVertex* projected, PrimBuffer* primBuffer,
                          OrderingTable* orderingTable) {
    return forProjectedPolygons(
        model, projected, primBuffer, prim::kRoomOne, true,
        [&](Addr32 cursor, const ModelPolygon* p, const uint32_t* xy, const int32_t*, int32_t bucket) {
            uint32_t colour[3], tex[3];
            // The vertices were projected earlier, so the register may hold another cue by now; it
            // is set again before each polygon is lit.
            R.depthCue = instanceDepthCue;
            shadeModelPolygon(model, p, colour, tex);
            return emitPacket(cursor, primBuffer, orderingTable, bucket, p->flags(), colour, xy, tex);
        });
}

void emitLitPolygon(const ModelPolygon* polygon, const NormalEntry* normals, PrimBuffer* primBuffer,
                    OrderingTable* orderingTable, uint8_t semiBits, const uint32_t tex[3],
                    const int16_t* const vertexNormals[3]) {
    Addr32 cursor = primBuffer->cursor;
    // This and the later early returns leave the buffer's cursor as it was, so a rejected polygon
    // takes no space.
    if (!roomFor(cursor, primBuffer, prim::kRoomOne)) return;
    const uint32_t xy[3] = {R.screenXY0, R.screenXY1, R.screenXY2};
    const int32_t z[3] = {R.screenZ0, R.screenZ1, R.screenZ2};
    if (R.flags & kProjectionReject || offScreen(xy)) return;
    transformNormalClip();
    // Mirror drawing is ignored here: only a negative clip passes.
    if (!frontFacing(R.normalClip, false)) return;
    const int32_t bucket = bucketOf(polygon, z, polygon->flags() & POLY_AVG_BUCKET);
    if (bucket < 0) return;
    uint32_t colour[3];
    shade(polygon, normals, vertexNormals, colour);
    // The bits go into the command byte, which only the first colour carries.
    colour[0] |= uint32_t(semiBits) << 24;
    uint32_t words[3] = {};
    if (isTextured(polygon)) {
        uint32_t mat[3];
        materialWords(polygon, mat);
        // The caller supplies u and v while the material keeps its upper halves. The third word is
        // the caller's in full, so nothing of the material's third word, depth bias included,
        // enters the packet.
        words[0] = (tex[0] & 0xFFFF) | (mat[0] & 0xFFFF0000u);
        words[1] = (tex[1] & 0xFFFF) | (mat[1] & 0xFFFF0000u);
        words[2] = tex[2];
    }
    // Linked before the triangle into the same bucket, the outline is met after it and so appears
    // on top.
    if (gGameState != nullptr && (gGameState->stateFlags & kDebugOutlineFlags) == kDebugOutlineFlags)
        cursor = emitOutline(cursor, orderingTable, bucket, 0, kDebugOutlineColour, xy);
    const uint8_t flags = polygon->flags();
    cursor = emitPacket(cursor, primBuffer, orderingTable, bucket, flags, colour, xy, words);
    if (semiBits != 0 && (flags & (POLY_GOURAUD | POLY_TEXTURED)) == POLY_GOURAUD) {
        // The draw mode the semi-transparent triangle needs; linked last, so it is met first.
        uint8_t* p = packetAt(cursor, 12);
        wr32(p + prim::kColour, kSemiModeWord);
        link(orderingTable, bucket, cursor);
        cursor += 12;
    }
    // Stored once at the end, covering the optional outline, the triangle and the optional
    // draw-mode packet.
    primBuffer->cursor = cursor;
}

Addr32 drawModelTriangleRange(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                              OrderingTable* orderingTable, uint8_t r, uint8_t g, uint8_t b) {
    // Skips the off-screen test but keeps the projection flags, facing and bucket tests, so the
    // outlines follow the order of the filled polygons.
    return forSegmentPolygons(
        segment, primBuffer, model, false,
        [&](Addr32 cursor, const ModelPolygon*, const uint32_t* xy, const int32_t*, int32_t bucket) {
            primBuffer->count += 1;
            return emitOutline(cursor, orderingTable, bucket, 0, outlineColour(r, g, b, kOutlineCode), xy);
        });
}

Addr32 drawProjectedTriangles(const Model* model, const ProjectedVertex* projected, PrimBuffer* primBuffer,
                              OrderingTable* orderingTable, uint8_t r, uint8_t g, uint8_t b) {
    // Neither vertex flags nor screen bounds are tested here; an index past the scratch array, a
    // back face or a bucket outside the table still drops the polygon.
    return forProjectedPolygons(
        model, projected, primBuffer, prim::kRoomOne, false,
        [&](Addr32 cursor, const ModelPolygon*, const uint32_t* xy, const int32_t*, int32_t bucket) {
            primBuffer->count += 1;
            return emitOutline(cursor, orderingTable, bucket, kOutlineModeWord,
                               outlineColour(r, g, b, kOutlineCode), xy);
        });
}

Addr32 drawProjectedTrianglesLarge(const Model* model, const ProjectedVertex* projected,
                                   PrimBuffer* primBuffer, OrderingTable* orderingTable, uint8_t r, uint8_t g,
                                   uint8_t b) {
    // Widened to 32 bits as factors for the channel products below.
    const uint32_t k[3] = {r, g, b};
    auto emit = [&](Addr32 cursor, const ModelPolygon* p, const uint32_t* xy, const int32_t*,
                    int32_t bucket) {
        uint32_t colour[3], tex[3];
        R.depthCue = instanceDepthCue;
        shadeModelPolygon(model, p, colour, tex);
        // Scales each lit channel by its factor over 256: 200 with factor 128 gives 100, and 255
        // with 255 gives 254. The command byte is kept.
        for (uint32_t& c : colour) {
            uint32_t scaled = c & 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch)
                scaled |= ((c >> (8 * ch) & 0xFF) * k[ch] >> 8) << (8 * ch);
            c = scaled;
        }
        const uint8_t kind = p->flags() & (POLY_GOURAUD | POLY_TEXTURED);
        if (kind & POLY_TEXTURED) {
            // Sets the semi-transparency bit in the command and rebuilds the packet texture word
            // in the upper half of the second texture word. The texture index and the u and v in
            // the low half are kept.
            colour[0] |= uint32_t(prim::kSemi) << 24;
            const uint16_t texWord = uint16_t(tex[1] >> 16);
            tex[1] = (tex[1] & 0xFFFF) | uint32_t(prim::texWord(prim::texIndex(texWord), 1)) << 16;
        }
        // Remembers where the triangle's packet starts, since the cursor has moved past it by the
        // time it is linked.
        const Addr32 copy = cursor;
        if (kind == POLY_GOURAUD) {
            // Gouraud untextured: a draw-mode word, then the triangle as semi-transparent.
            colour[0] = (colour[0] & 0xFFFFFF) | uint32_t(kLargeGouraudCode) << 24;
            const uint32_t size = prim::kGouraudTriSize + prim::kDrawModeBytes;
            uint8_t* pk = packetAt(cursor, size);
            wr32(pk + prim::kColour, kOutlineModeWord);
            writeBody(pk + prim::kColour + 4, kind, colour, xy, tex);
            cursor += size;
        } else {
            const uint32_t size = bodySize(kind) + 8;
            uint8_t* pk = packetAt(cursor, size);
            writeBody(pk + prim::kColour, kind, colour, xy, tex);
            cursor += size;
        }
        link(orderingTable, bucket, copy);
        primBuffer->count += 1;
        // A plain triangle over the same points in the unlit r, g, b. Linked after the copy into
        // the same bucket, it is met first, and the shaded copy is drawn over it.
        uint8_t* tint = packetAt(cursor, kTintSize);
        wr32(tint + 8, kTintModeWord);
        wr32(tint + 12, outlineColour(r, g, b, kTintCode));
        for (int c = 0; c < 3; ++c)
            wr32(tint + 16 + 4 * c, xy[c]);
        link(orderingTable, bucket, cursor);
        primBuffer->count += 1;
        return cursor + kTintSize;
    };
    // Asks for the larger room because each polygon writes two packets; the check runs only once
    // before both.
    return forProjectedPolygons(model, projected, primBuffer, prim::kRoomTwo, false, emit);
}

void drawHookNone(GameState*, Addr32, PrimBuffer*, OrderingTable*) {}
