/*
 * Builds models in memory and lays them out, with their animations, key tracks and lights, as
 * binary records in a level image. The add functions append vertices, polygons and a segment to a
 * ModelSpec, using indices that count from the start of the whole model. The place functions then
 * reserve blocks through the ImageWriter, fill in their fields and link them by offset, so a block
 * has to be placed before a pointer to it can be written. placeJointedFigure runs the whole path,
 * from boxes to a model and animation hooked to an object definition.
 */
#include "tools/lib/modelwriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "game/camera/cameramode.h"
#include "game/render/model.h"
#include "game/render/segxform.h"

// Picks the table entry with the largest dot product, which is the nearest direction as long as
// the entries have equal length. The input's own length does not change the choice. Ties keep the
// lowest index, and a zero vector yields index 0.
uint16_t nearestNormal(int32_t x, int32_t y, int32_t z) {
    const NormalEntry* table = normalTable();
    int64_t best = INT64_MIN;
    uint16_t index = 0;
    for (int i = 0; i < kNormalTableSize; ++i) {
        // Widened to 64 bits because three products of a table entry and a 32-bit coordinate can
        // exceed 32 bits.
        const int64_t dot = int64_t(table[i][0]) * x + int64_t(table[i][1]) * y + int64_t(table[i][2]) * z;
        if (dot > best) {
            best = dot;
            index = uint16_t(i);
        }
    }
    return index;
}

void addBoxSegment(ModelSpec& spec, const std::array<int16_t, 3>& min, const std::array<int16_t, 3>& max,
                   uint32_t colour, uint8_t flags, int16_t parent) {
    // Indices are taken before anything is appended, so a second box in a model of one box starts
    // at vertex 8 and polygon 12.
    const uint16_t base = uint16_t(spec.vertices.size());
    const uint16_t firstPolygon = uint16_t(spec.polygons.size());
    const int32_t cx = (min[0] + max[0]) / 2, cy = (min[1] + max[1]) / 2, cz = (min[2] + max[2]) / 2;
    // Bits 0, 1 and 2 of i choose the maximum in x, y and z: corner 5 is (max x, min y, max z).
    // Each normal points from the box's centre through the corner, which rounds the shading of
    // Gouraud faces.
    for (int i = 0; i < 8; ++i) {
        const int16_t x = (i & 1) ? max[0] : min[0], y = (i & 2) ? max[1] : min[1],
                      z = (i & 4) ? max[2] : min[2];
        spec.vertices.push_back({x, y, z, nearestNormal(x - cx, y - cy, z - cz)});
    }
    // Faces by corner bits: axis, side; two triangles each.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // For axis 0, side 1 this gives bit 1, u 2, v 4 and the quad {1, 3, 7, 5}, the four
            // corners with x at its maximum, in order around the face.
            const int bit = 1 << axis, u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
            const int s = side ? bit : 0;
            const int quad[4] = {s, s | u, s | u | v, s | v};
            int32_t n[3] = {0, 0, 0};
            n[axis] = side ? 4096 : -4096;
            const uint8_t normal = uint8_t(nearestNormal(n[0], n[1], n[2]));
            const int tris[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
            for (const auto& t : tris) {
                // These references stay valid through the loop because only spec.polygons grows in
                // it.
                const ModelVertexSpec &a = spec.vertices[base + t[0]], &b = spec.vertices[base + t[1]],
                                      &c = spec.vertices[base + t[2]];
                const int32_t e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z},
                              e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
                const int64_t cross[3] = {int64_t(e1[1]) * e2[2] - int64_t(e1[2]) * e2[1],
                                          int64_t(e1[2]) * e2[0] - int64_t(e1[0]) * e2[2],
                                          int64_t(e1[0]) * e2[1] - int64_t(e1[1]) * e2[0]};
                // The corner order circles both sides of an axis in the same sense, so one of the
                // two faces inward. The cross product shows which, and swapping the last two
                // corners turns it round.
                const bool outward = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] > 0;
                const uint16_t i0 = uint16_t(base + t[0]), i1 = uint16_t(base + t[1]),
                               i2 = uint16_t(base + t[2]);
                spec.polygons.push_back(outward ? ModelPolygonSpec{i0, i1, i2, normal, flags, colour}
                                                : ModelPolygonSpec{i0, i2, i1, normal, flags, colour});
            }
        }
    ModelSegmentSpec seg;
    seg.firstPolygon = firstPolygon;
    // Both ranges include their last element: a first box covers polygons 0..11 and vertices 0..7.
    seg.lastPolygon = uint16_t(spec.polygons.size() - 1);
    seg.firstVertex = int16_t(base);
    seg.lastVertex = int16_t(base + 7);
    seg.parent = parent;
    spec.segments.push_back(seg);
}

namespace {

// The 4096-long normal of triangle a, b, c (counter-clockwise from its front) as a table index.
uint8_t faceNormal(const ModelVertexSpec& a, const ModelVertexSpec& b, const ModelVertexSpec& c) {
    const int64_t e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const int64_t n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                          e1[0] * e2[1] - e1[1] * e2[0]};
    // The cross product's length depends on the triangle's size, so it is scaled to 4096. Corners
    // (0, 0, 0), (16, 0, 0), (16, 16, 0) give (0, 0, 256), which becomes (0, 0, 4096).
    const double len = std::sqrt(double(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
    // A triangle without area has no direction; index 0 avoids dividing by zero.
    if (len == 0) return 0;
    return uint8_t(nearestNormal(int32_t(std::lround(n[0] * 4096 / len)), int32_t(std::lround(n[1] * 4096 / len)),
                                 int32_t(std::lround(n[2] * 4096 / len))));
}

// u fills the lowest byte, v the next and `upper` the high half: u 255, v 0, upper 5 give
// 0x000500FF.
uint32_t texWord(uint8_t u, uint8_t v, uint16_t upper) {
    return uint32_t(u) | uint32_t(v) << 8 | uint32_t(upper) << 16;
}

// Ends the segment at the model's last polygon and vertex, so call it after those of this segment
// are appended and before those of the next.
void appendSegment(ModelSpec& spec, uint16_t firstPolygon, uint16_t firstVertex, int16_t parent) {
    ModelSegmentSpec seg;
    seg.firstPolygon = firstPolygon;
    seg.lastPolygon = uint16_t(spec.polygons.size() - 1);
    seg.firstVertex = int16_t(firstVertex);
    seg.lastVertex = int16_t(spec.vertices.size() - 1);
    seg.parent = parent;
    spec.segments.push_back(seg);
}

} // namespace

void addTexturedQuadSegment(ModelSpec& spec, const TexturedQuadSpec& quad, int16_t parent) {
    // The vertices go in with normal 0, since the face normal can only be computed once all the
    // corners are present; the loop at the end fills it in.
    const uint16_t base = uint16_t(spec.vertices.size()), firstPolygon = uint16_t(spec.polygons.size());
    for (const auto& c : quad.corners)
        spec.vertices.push_back({c[0], c[1], c[2], 0});
    // Corner k of the quad shows these corners of each frame's rectangle.
    const auto uv = [](const UVRect& r, int k) {
        // Corners 1 and 2 are on the right and take u1; corners 2 and 3 are at the top and take
        // v0.
        return std::array<uint8_t, 2>{(k == 1 || k == 2) ? r.u1 : r.u0, k >= 2 ? r.v0 : r.v1};
    };
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : tris) {
        ModelMaterialSpec m;
        m.period = quad.period;
        m.colour = quad.colour;
        for (const UVRect& r : quad.frames) {
            const auto a = uv(r, t[0]), b = uv(r, t[1]), c = uv(r, t[2]);
            // Only the second word carries the texture word in its upper half; the other two leave
            // theirs 0. An empty frames list ends up as a material without frames, which
            // placeModel rejects.
            m.frames.push_back({texWord(a[0], a[1], 0), texWord(b[0], b[1], quad.texture), texWord(c[0], c[1], 0)});
        }
        ModelPolygonSpec p{uint16_t(base + t[0]), uint16_t(base + t[1]), uint16_t(base + t[2]), 0,
                           uint8_t(quad.flags | POLY_TEXTURED), quad.colour};
        p.normal = faceNormal(spec.vertices[p.a], spec.vertices[p.b], spec.vertices[p.c]);
        // The index is read before the push, so it names the material appended on the next line.
        p.ownMaterial = int16_t(spec.materials.size());
        spec.materials.push_back(std::move(m));
        spec.polygons.push_back(p);
    }
    // All four corners take the first triangle's normal, so a quad that is not flat is still
    // shaded as one face.
    for (int k = 0; k < 4; ++k)
        spec.vertices[base + k].normal = spec.polygons[firstPolygon].normal;
    appendSegment(spec, firstPolygon, base, parent);
}

uint16_t addPolygonRunSegment(ModelSpec& spec, uint32_t count, uint32_t colour, uint8_t flags, int16_t parent) {
    // Without this check the segment would get two vertices and a polygon range that ends before
    // it starts.
    if (count == 0) throw std::invalid_argument("addPolygonRunSegment: no polygons");
    const uint16_t base = uint16_t(spec.vertices.size()), firstPolygon = uint16_t(spec.polygons.size());
    // A strip along x at z = 0: vertices 2i and 2i + 1 at x = 16 i, y = 0 and 16; triangle i joins
    // three neighbours, facing up.
    const uint16_t normal = nearestNormal(0, 0, 4096);
    // A strip of n triangles needs n + 2 vertices. Up to 4094 triangles the largest x is 16 * 2047
    // = 32752, which still fits 16 bits.
    for (uint32_t i = 0; i < count + 2; ++i)
        spec.vertices.push_back({int16_t(16 * (i / 2)), int16_t(16 * (i % 2)), 0, normal});
    for (uint32_t i = 0; i < count; ++i) {
        // Triangle 0 has a (0, 0), b (0, 16), c (16, 0), and a, c, b turns counter-clockwise seen
        // from +z. Triangle 1 has a (0, 16), b (16, 0), c (16, 16), where a, b, c does so.
        // Alternating the order keeps the whole strip facing up.
        const uint16_t a = uint16_t(base + i), b = uint16_t(base + i + 1), c = uint16_t(base + i + 2);
        // Even triangles run (a, b, c) counter-clockwise from above, odd ones need (a, c, b).
        spec.polygons.push_back(i % 2 == 0 ? ModelPolygonSpec{a, c, b, uint8_t(normal), flags, colour}
                                           : ModelPolygonSpec{a, b, c, uint8_t(normal), flags, colour});
    }
    appendSegment(spec, firstPolygon, base, parent);
    return firstPolygon;
}

// Materials go first because textured polygons point at them. The model record is reserved before
// its arrays but linked to them last, when their offsets are known. Returns the record's offset.
uint32_t placeModel(ImageWriter& w, const ModelSpec& spec) {
    // Each own material: its block, then (for a flip-book) its frames right after it.
    std::vector<uint32_t> materials;
    std::vector<std::array<uint32_t, 3>> uvEntries; // {target, frames, period}
    for (const ModelMaterialSpec& m : spec.materials) {
        if (m.frames.empty()) throw std::invalid_argument("placeModel: a material without frames");
        const bool book = m.frames.size() > 1;
        // A block is 16 bytes: three texture words and a colour. A flip-book of 3 frames takes 64
        // bytes: the target block, then the three frames.
        const uint32_t at = w.place(uint32_t(16 * (book ? 1 + m.frames.size() : 1)));
        for (size_t f = 0; f < (book ? 1 + m.frames.size() : 1); ++f) {
            // The target block starts as a copy of frame 0, so the polygon already has a valid
            // picture before any animation step. Block f then holds frame f - 1.
            const auto& words = m.frames[f == 0 ? 0 : f - 1];
            for (uint32_t k = 0; k < 3; ++k)
                w.put32(at + uint32_t(16 * f) + 4 * k, words[k]);
            w.put32(at + uint32_t(16 * f) + 12, m.colour);
        }
        // One offset is kept per material, in order, so that ownMaterial can index this list
        // directly.
        materials.push_back(at);
        if (book) uvEntries.push_back({at, uint32_t(m.frames.size()), m.period});
    }
    const uint32_t model = w.place(44);
    // Room for at least one record is reserved even for an empty list, so the pointer to the array
    // has a block of its own. The polygon and segment arrays do the same.
    const uint32_t vertices = w.place(uint32_t(12 * std::max<size_t>(spec.vertices.size(), 1)));
    for (size_t i = 0; i < spec.vertices.size(); ++i) {
        const ModelVertexSpec& v = spec.vertices[i];
        const uint32_t at = vertices + uint32_t(12 * i);
        w.putI16(at + 0, v.x);
        w.putI16(at + 2, v.y);
        w.putI16(at + 4, v.z);
        w.put16(at + 6, v.normal);
    }
    const uint32_t polygons = w.place(uint32_t(12 * std::max<size_t>(spec.polygons.size(), 1)));
    for (size_t i = 0; i < spec.polygons.size(); ++i) {
        const ModelPolygonSpec& p = spec.polygons[i];
        const uint32_t at = polygons + uint32_t(12 * i);
        w.put16(at + 0, p.a);
        w.put16(at + 2, p.b);
        w.put16(at + 4, p.c);
        w.put8(at + 6, p.normal);
        w.put8(at + 7, p.flags);
        // The last word has two meanings, and the textured flag decides which: a pointer to a
        // material or the colour itself. An own material takes precedence over `material`, and an
        // index past the list throws.
        if (p.flags & POLY_TEXTURED)
            w.pointer(at + 8, p.ownMaterial >= 0 ? materials.at(size_t(p.ownMaterial)) : p.material);
        else
            w.put32(at + 8, p.colour);
    }
    const uint32_t segments = w.place(uint32_t(24 * std::max<size_t>(spec.segments.size(), 1)));
    for (size_t i = 0; i < spec.segments.size(); ++i) {
        const ModelSegmentSpec& s = spec.segments[i];
        const uint32_t at = segments + uint32_t(24 * i);
        w.put16(at + 0, s.flags);
        w.put16(at + 4, s.firstPolygon);
        w.put16(at + 6, s.lastPolygon);
        w.putI16(at + 8, s.firstVertex);
        w.putI16(at + 10, s.lastVertex);
        for (int k = 0; k < 3; ++k)
            w.putI16(at + 12 + 2 * uint32_t(k), s.pivot[size_t(k)]);
        w.putI16(at + 18, s.parent);
        w.putI16(at + 20, s.attachment);
        // The 0x100 bit tells kind 0 apart from no kind at all: kind 9 is written as 0x109, while
        // -1 leaves the field alone.
        if (s.kind >= 0) w.put16(at + 22, uint16_t(0x100 | (s.kind & 0xFF)));
    }
    w.pointer(model + 4, vertices);
    // Polygons and segments get a count in the record. Vertices do not; their ranges are given by
    // the segments.
    w.put32(model + 16, uint32_t(spec.polygons.size()));
    w.pointer(model + 20, polygons);
    w.put32(model + 24, uint32_t(spec.segments.size()));
    w.pointer(model + 28, segments);
    w.putI16(model + 36, spec.radius);
    // The table is a count followed by 12-byte entries: target block, number of frames, period.
    // Still materials have no entry, and a model with none but these gets no table.
    if (!uvEntries.empty()) {
        const uint32_t table = w.place(uint32_t(4 + 12 * uvEntries.size()));
        w.put32(table, uint32_t(uvEntries.size()));
        for (size_t i = 0; i < uvEntries.size(); ++i) {
            w.pointer(table + 4 + uint32_t(12 * i), uvEntries[i][0]);
            w.put32(table + 8 + uint32_t(12 * i), uvEntries[i][1]);
            w.put32(table + 12 + uint32_t(12 * i), uvEntries[i][2]);
        }
        w.pointer(model + 32, table);
    }
    if (!spec.keys.empty()) w.pointer(model + 40, placePositionKeySet(w, spec.keys, spec.keysLoop));
    return model;
}

namespace {
// Vector keys are 32 bytes apart although only the first 8 are filled here, the rest being room
// for tangents. A rotation key is exactly its five 16-bit values.
constexpr uint32_t kKeyBytes = 32, kRotationKeyBytes = 10, kKeySetBytes = 64;
constexpr uint8_t kTrackLoops = 0x2, kRotationKeys = 1;

// Writes the key array, then the track header that points at it: key count at +4, kind at +6, end
// flags at +7. Element 0 of each key is its duration. `trackBytes` may exceed the 8 bytes of the
// header when the track's user needs extra room behind it.
template <size_t N>
uint32_t placeTrack(ImageWriter& w, const std::vector<std::array<int16_t, N>>& keys, uint32_t keyBytes,
                    uint8_t kind, bool loops, uint32_t trackBytes = 8) {
    const uint32_t arr = w.place(uint32_t(keyBytes * keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        for (uint32_t a = 0; a < N; ++a)
            w.putI16(arr + uint32_t(keyBytes * i) + 2 * a, keys[i][a]);
    const uint32_t track = w.place(trackBytes);
    w.pointer(track, arr);
    w.put16(track + 4, uint16_t(keys.size()));
    w.put8(track + 6, kind);
    if (loops) w.put8(track + 7, kTrackLoops);
    return track;
}
} // namespace

uint32_t placeKeySet(ImageWriter& w, uint32_t placement, const KeySetSpec& spec) {
    // Offset 0 stands for a track that is left out, and its slot in the set is then not written.
    // Slots are fixed: position at +0, rotation at +4, scale at +8.
    const uint32_t position = spec.position.empty() ? 0 : placeTrack(w, spec.position, kKeyBytes, 0, spec.positionLoops);
    const uint32_t rotation = spec.rotation.empty()
                                  ? 0
                                  : placeTrack(w, spec.rotation, kRotationKeyBytes, kRotationKeys, spec.rotationLoops);
    const uint32_t scale = spec.scale.empty() ? 0 : placeTrack(w, spec.scale, kKeyBytes, 0, spec.scaleLoops);
    const uint32_t set = w.place(kKeySetBytes);
    if (position != 0) w.pointer(set, position);
    if (rotation != 0) w.pointer(set + 4, rotation);
    if (scale != 0) w.pointer(set + 8, scale);
    // With placement 0 nothing points at the set yet, so the caller has to link the returned
    // offset itself, as placeModel does for a model's default keys.
    if (placement != 0) w.pointer(placement + 40, set);
    return set;
}

uint32_t placeCameraSpline(ImageWriter& w, const std::vector<VectorKeySpec>& keys) {
    return placeTrack(w, keys, kKeyBytes, 0, false, kCameraSplineBytes);
}

uint32_t placePositionKeySet(ImageWriter& w, const std::vector<VectorKeySpec>& keys, bool loops) {
    KeySetSpec spec;
    spec.position = keys;
    spec.positionLoops = loops;
    return placeKeySet(w, 0, spec);
}

// The same 16-byte layout that placeModel gives its own materials. The returned offset can serve
// as a polygon's `material`, which lets several polygons or models share one block.
uint32_t placeMaterial(ImageWriter& w, uint32_t texA, uint32_t texB, uint32_t texC, uint32_t colour) {
    const uint32_t m = w.place(16);
    w.put32(m + 0, texA);
    w.put32(m + 4, texB);
    w.put32(m + 8, texC);
    w.put32(m + 12, colour);
    return m;
}

// Masks and rest poses are indexed by segment, so both lists need one entry per segment of the
// model, in the same order. The channel data has no index of its own: each bit set in a mask
// stands for one run of `frames` values, and the runs must follow the masks' order.
uint32_t placeAnimation(ImageWriter& w, const AnimationSpec& spec) {
    const uint32_t rec = w.place(16);
    w.putI16(rec + 2, spec.frames);
    const uint32_t masks = w.place(uint32_t(2 * std::max<size_t>(spec.masks.size(), 1)));
    for (size_t i = 0; i < spec.masks.size(); ++i)
        w.put16(masks + uint32_t(2 * i), spec.masks[i]);
    const uint32_t rest = w.place(uint32_t(12 * std::max<size_t>(spec.rest.size(), 1)));
    for (size_t i = 0; i < spec.rest.size(); ++i)
        for (int k = 0; k < 6; ++k)
            w.putI16(rest + uint32_t(12 * i + 2 * k), spec.rest[i][size_t(k)]);
    const uint32_t data = w.place(uint32_t(2 * std::max<size_t>(spec.channels.size(), 1)));
    for (size_t i = 0; i < spec.channels.size(); ++i)
        w.putI16(data + uint32_t(2 * i), spec.channels[i]);
    w.pointer(rec + 4, masks);
    w.pointer(rec + 8, rest);
    w.pointer(rec + 12, data);
    return rec;
}

// The definition keeps the counts at +8 and +10 and the table pointers at +12 and +16. Without
// animations the fields at +10 and +16 keep what they held before.
void setObjectDefModels(ImageWriter& w, uint32_t def, const std::vector<uint32_t>& models,
                        const std::vector<uint32_t>& animations) {
    const uint32_t table = w.place(uint32_t(4 * models.size()));
    for (size_t i = 0; i < models.size(); ++i)
        w.pointer(table + uint32_t(4 * i), models[i]);
    w.pointer(def + 12, table);
    w.put16(def + 8, uint16_t(models.size()));
    if (animations.empty()) return;
    const uint32_t anims = w.place(uint32_t(4 * animations.size()));
    for (size_t i = 0; i < animations.size(); ++i)
        w.pointer(anims + uint32_t(4 * i), animations[i]);
    w.put16(def + 10, uint16_t(animations.size()));
    w.pointer(def + 16, anims);
}

// The number of sets is not stored in the block, so whoever selects a set has to know how many
// there are.
uint32_t placeLightBlock(ImageWriter& w, const std::array<uint8_t, 3>& ambient,
                         const std::vector<LightSetSpec>& sets) {
    const uint32_t block = w.place(12);
    for (int k = 0; k < 3; ++k)
        w.put8(block + uint32_t(k), ambient[size_t(k)]);
    const uint32_t array = w.place(uint32_t(64 * std::max<size_t>(sets.size(), 1)));
    for (size_t i = 0; i < sets.size(); ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Rows are 6 bytes, with directions at the start of a set and colours 32 bytes in.
                // For set 1, channel 2, light 1 the colour is at 64 + 32 + 12 + 2 = 110.
                w.putI16(array + uint32_t(64 * i + 6 * r + 2 * c), sets[i].directions[size_t(r)][size_t(c)]);
                w.putI16(array + uint32_t(64 * i + 32 + 6 * r + 2 * c),
                         sets[i].colours[size_t(r)][size_t(c)]);
            }
    w.pointer(block + 4, array);
    return block;
}

uint32_t placeJointedFigure(ImageWriter& w, uint32_t def) {
    ModelSpec spec;
    // Segment indices follow the order of these calls: root 0, body 1, upper arm 2, forearm 3.
    // Each parent argument names the segment appended just before.
    spec.segments.push_back({}); // the root: no polygons, no vertices
    addBoxSegment(spec, {-60, -40, 0}, {60, 40, 120}, 0x30E08040, POLY_GOURAUD, 0); // body, blue
    addBoxSegment(spec, {-15, -15, 0}, {15, 15, 110}, 0x2040A0E0, 0, 1);            // upper arm, orange flat
    addBoxSegment(spec, {-12, -12, 0}, {12, 12, 90}, 0x3060E040, POLY_GOURAUD, 2);  // forearm, green
    // Fully stretched out, the shoulder at 125 from the origin, the arm's 110 and the lengthened
    // forearm's 108 or so reach about 343, within this radius.
    spec.radius = 360;
    const uint32_t model = placeModel(w, spec);

    AnimationSpec anim;
    anim.frames = kJointedFigureFrames;
    // One mask per segment, root first. They call for four channels in this order: body turn, arm
    // swing, forearm bend, forearm stretch. The loops below must append their eight values each in
    // that same order.
    anim.masks = {0, CHAN_ROT_Z, CHAN_ROT_Y, CHAN_ROT_Y | CHAN_SCALE_Z};
    // Rest poses: the arm sits on the body's right shoulder, the forearm at the arm's end.
    anim.rest = {{{0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0}}, {{75, 0, 100, 0, 0, 0}}, {{0, 0, 110, 0, 0, 0}}};
    // A full turn is 4096 units, so the last frame stands at 3584 and the step back to 0 is as
    // large as the others.
    for (int f = 0; f < kJointedFigureFrames; ++f) // body: a full turn over the cycle, in eighths
        anim.channels.push_back(int16_t(f * 512));
    // The swing is centred on 500 and runs from 200 at frame 6 to 800 at frame 2.
    for (int f = 0; f < kJointedFigureFrames; ++f) // arm: raised sideways and swinging
        anim.channels.push_back(
            int16_t(std::lround(300 * std::sin(f * 2 * M_PI / kJointedFigureFrames)) + 500));
    for (int f = 0; f < kJointedFigureFrames; ++f) // forearm: bends further each frame
        anim.channels.push_back(int16_t(400 + 40 * f));
    // Scale is 4.12 fixed point: 4096 is full size and the largest value, 4864, is 1.1875 times
    // that. The stretch repeats every four frames, twice in a cycle.
    for (int f = 0; f < kJointedFigureFrames; ++f) // forearm: stretches along its length
        anim.channels.push_back(int16_t(4096 + 256 * (f % 4)));
    setObjectDefModels(w, def, {model}, {placeAnimation(w, anim)});
    return model;
}
