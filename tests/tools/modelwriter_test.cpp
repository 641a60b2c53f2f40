// The model writer: record layouts at their documented offsets, boxes wound outward, and the jointed
// figure laid out the way the projected path needs.
#include "tools/lib/modelwriter.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "platform/sys/addr32.h"
#include "game/render/model.h"
#include "game/render/segxform.h"

namespace {

// Reads are unsigned, so a signed field needs a cast to int16_t at the caller, or a comparison
// with its bit pattern: a parent of -1 reads as 0xFFFF.
uint16_t at16(const ImageWriter& w, uint32_t offset) {
    return rd16(w.image().data() + offset);
}
uint32_t at32(const ImageWriter& w, uint32_t offset) {
    return rd32(w.image().data() + offset);
}

TEST(ModelWriter, RecordsAtTheirOffsets) {
    ImageWriter w;
    ModelSpec spec;
    spec.vertices = {{1, 2, 3, 7}};
    spec.polygons = {{0, 0, 0, 9, POLY_GOURAUD, 0x30112233}};
    ModelSegmentSpec seg;
    seg.flags = SEG_FACING_BILLBOARD;
    seg.firstPolygon = 0;
    seg.lastPolygon = 0;
    seg.lastVertex = 0;
    seg.pivot = {4, 5, 6};
    seg.parent = -1;
    seg.attachment = 1;
    spec.segments = {seg};
    spec.radius = 77;
    const uint32_t m = placeModel(w, spec);
    // Pointer fields hold plain image offsets until the image is loaded, so each value read here
    // can be passed straight back to at16 or at32 to follow it.
    const uint32_t vertices = at32(w, m + 4), polygons = at32(w, m + 20), segments = at32(w, m + 28);
    EXPECT_EQ(at32(w, m + 16), 1u);
    EXPECT_EQ(at32(w, m + 24), 1u);
    EXPECT_EQ(int16_t(at16(w, m + 36)), 77);
    EXPECT_EQ(at16(w, vertices + 4), 3);
    EXPECT_EQ(at16(w, vertices + 6), 7);
    EXPECT_EQ(w.image()[polygons + 6], 9);
    EXPECT_EQ(w.image()[polygons + 7], POLY_GOURAUD);
    EXPECT_EQ(at32(w, polygons + 8), 0x30112233u);
    // Halfwords 4 and 5 are the first and last vertex, 6 to 8 the pivot, 9 the parent and 10 the
    // attachment. That is 22 bytes, although segment records lie 24 bytes apart.
    const uint16_t expected[] = {SEG_FACING_BILLBOARD, 0, 0, 0, 0, 0, 4, 5, 6, 0xFFFF, 1};
    for (uint32_t k = 0; k < 11; ++k)
        EXPECT_EQ(at16(w, segments + 2 * k), expected[k]) << "halfword " << k;

    AnimationSpec anim;
    anim.frames = 3;
    anim.masks = {CHAN_ROT_X};
    anim.rest = {{{1, 2, 3, 4, 5, 6}}};
    // One mask with a single channel over three frames needs 1 * 3 values. The third one, 30, is
    // therefore read 4 bytes into the channel data.
    anim.channels = {10, 20, 30};
    const uint32_t a = placeAnimation(w, anim);
    EXPECT_EQ(at16(w, a + animrec::kFrameCount), 3);
    EXPECT_EQ(at16(w, at32(w, a + animrec::kMasks)), CHAN_ROT_X);
    EXPECT_EQ(at16(w, at32(w, a + animrec::kRestPose) + 10), 6);
    EXPECT_EQ(at16(w, at32(w, a + animrec::kChannels) + 4), 30);
}

TEST(ModelWriter, BoxFacesWindOutward) {
    ModelSpec spec;
    addBoxSegment(spec, {-10, -20, 0}, {30, 20, 50}, 0x20FFFFFF, 0, -1);
    ASSERT_EQ(spec.vertices.size(), 8u);
    ASSERT_EQ(spec.polygons.size(), 12u);
    // Midpoint of the box, for example (-10 + 30) / 2 = 10 along x. It must follow the corners
    // given above, because the outward test measures from it.
    const double centre[3] = {10, 0, 25};
    for (const ModelPolygonSpec& p : spec.polygons) {
        const ModelVertexSpec &a = spec.vertices[p.a], &b = spec.vertices[p.b], &c = spec.vertices[p.c];
        const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
        const double e2[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // The box is convex, so the vector from its centre to any corner of a face has a positive
        // dot product with that face's outward normal. A triangle wound the other way flips the
        // sign of n and fails.
        const double out = n[0] * (a.x - centre[0]) + n[1] * (a.y - centre[1]) + n[2] * (a.z - centre[2]);
        EXPECT_GT(out, 0.0) << p.a << " " << p.b << " " << p.c;
        // The face normal chosen for flat lighting points the same way.
        const NormalEntry& fn = normalTable()[p.normal];
        EXPECT_GT(fn[0] * n[0] + fn[1] * n[1] + fn[2] * n[2], 0.0);
    }
}

// The front of a triangle: its corners counter-clockwise seen from there (a . n > 0 for n the normal
// of the test).
double facing(const ModelSpec& spec, const ModelPolygonSpec& p, const std::array<double, 3>& n) {
    // Crosses the two edges leaving corner a and takes the dot product with n. The result is not
    // normalised, so only its sign has meaning; a triangle with no area gives 0 and fails the
    // callers' greater-than checks.
    const ModelVertexSpec &a = spec.vertices[p.a], &b = spec.vertices[p.b], &c = spec.vertices[p.c];
    const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double e2[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    const double x[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    return x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
}

TEST(ModelWriter, PolygonRunAndTexturedQuadFaceTheWayTheyAreLaidOut) {
    ModelSpec spec;
    const uint16_t first = addPolygonRunSegment(spec, 5, 0x20102030, POLY_UNLIT, -1);
    EXPECT_EQ(first, 0);
    ASSERT_EQ(spec.polygons.size(), 5u);
    for (const ModelPolygonSpec& p : spec.polygons) {
        EXPECT_GT(facing(spec, p, {0, 0, 1}), 0.0) << "the run faces up";
        EXPECT_EQ(p.colour, 0x20102030u);
        EXPECT_EQ(p.flags, POLY_UNLIT);
    }
    // The quad's corners run counter-clockwise seen from -y: both triangles face -y, light as -y, and
    // each names a material of its own.
    TexturedQuadSpec quad;
    // The first three corners give edges (128, 0, 0) and (128, 0, 128), whose cross product is (0,
    // -16384, 0): facing -y. Listing the corners in the opposite order would turn the quad to +y.
    quad.corners = {{{-64, 0, 0}, {64, 0, 0}, {64, 0, 128}, {-64, 0, 128}}};
    addTexturedQuadSegment(spec, quad, 0);
    ASSERT_EQ(spec.polygons.size(), 7u);
    ASSERT_EQ(spec.segments.size(), 2u);
    // Polygon indices count through the whole model and the last one is inclusive: the run took 0
    // to 4, so the two triangles of the quad are 5 and 6.
    EXPECT_EQ(spec.segments[1].firstPolygon, 5);
    EXPECT_EQ(spec.segments[1].lastPolygon, 6);
    EXPECT_EQ(spec.segments[1].parent, 0);
    for (int t = 5; t < 7; ++t) {
        const ModelPolygonSpec& p = spec.polygons[size_t(t)];
        EXPECT_GT(facing(spec, p, {0, -1, 0}), 0.0) << t;
        EXPECT_EQ(p.normal, nearestNormal(0, -4096, 0)) << t;
        EXPECT_TRUE(p.flags & POLY_TEXTURED) << t;
        EXPECT_EQ(p.ownMaterial, t - 5);
    }
    EXPECT_THROW(addPolygonRunSegment(spec, 0, 0, 0, -1), std::invalid_argument);
}

TEST(ModelWriter, JointedFigureVerticesFollowOnFromSegmentOne) {
    ImageWriter w;
    const uint32_t def = w.place(52);
    const uint32_t m = placeJointedFigure(w, def);
    ASSERT_EQ(at32(w, m + 24), 4u);
    const uint32_t segments = at32(w, m + 28);
    EXPECT_EQ(int16_t(at16(w, segments + 10)), -1); // the root holds no vertices
    // Segment 1 must start at vertex 0, and each later segment one past the last vertex of the
    // segment before it, so the ranges leave no gap and no overlap. The root's last vertex of -1
    // fits the same rule, as -1 + 1 = 0.
    int16_t next = 0;
    for (uint32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(int16_t(at16(w, segments + 24 * i + 8)), next) << i;
        next = int16_t(int16_t(at16(w, segments + 24 * i + 10)) + 1);
        EXPECT_EQ(int16_t(at16(w, segments + 24 * i + 18)), int16_t(i - 1)) << i; // a chain
    }
    EXPECT_EQ(at16(w, def + 10), 1); // one animation
    // Two steps: the field at 16 leads to a table of animation pointers, and the table's first
    // entry leads to the animation record.
    const uint32_t anim = at32(w, at32(w, def + 16));
    EXPECT_EQ(int16_t(at16(w, anim + animrec::kFrameCount)), kJointedFigureFrames);
}

} // namespace
