// Model polygon emission: the normal table, back faces and their mirrored inverse, buckets, lighting,
// segment ranges, buffer room and the packet layouts of each emitter.
#include "game/render/model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/model_fixture.h"

namespace {

using modelfix::ModelScene;
using modelfix::packetsOf;
using modelfix::triangleModel;

// Shorthand for the shared transform registers. The ModelScene constructor resets them and loads
// the identity rotation, so a test must set its own depth, lights or screen points after it has
// built its scene.
TransformRegs& R = gTransformRegs;

constexpr uint32_t kFlatGrey = 0x20C8C8C8; // r = g = b = 200, command 0x20
constexpr uint32_t kGouraudGrey = 0x30C8C8C8;

// Model vertices whose projection at depth 1000 runs (256, 192), (256, 224), (288, 192): front-facing.
constexpr std::array<ModelVertexSpec, 3> kFront = {{{0, 0, 0, 0}, {0, 100, 0, 0}, {100, 0, 0, 0}}};
// The front triangle with its last two corners swapped, which reverses the winding on screen.
constexpr std::array<ModelVertexSpec, 3> kBack = {{{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}}};
// Three points on one line, so the projected area is exactly zero and neither winding applies.
constexpr std::array<ModelVertexSpec, 3> kEdgeOn = {{{0, 0, 0, 0}, {50, 0, 0, 0}, {100, 0, 0, 0}}};

// Only the translation is set. With the identity rotation and vertices at z = 0, each vertex lands
// at depth z, and at 1000 a model offset of 100 becomes 100 x 320 / 1000 = 32 pixels.
void atDepth(int32_t z) {
    R.translation[0] = R.translation[1] = 0;
    R.translation[2] = z;
}

// Projects the front triangle at depth 1000 and hands it to emitLitPolygon.
void projectFrontAndEmit(ModelScene& s, const Model* m, uint8_t semi) {
    atDepth(1000);
    for (int k = 0; k < 3; ++k)
        (&R.v0)[k] = {kFront[size_t(k)].x, kFront[size_t(k)].y, kFront[size_t(k)].z};
    // Leaves the three screen points and depths in the registers, where emitLitPolygon picks them
    // up. The polygon's own vertex indices play no part in this set-up.
    transformRotTransPers3();
    const uint32_t tex[3] = {0, 0, 0};
    const int16_t* normals[3] = {normalTable()[0], normalTable()[0], normalTable()[0]};
    emitLitPolygon(modelPolygon(m, 0), normalTable(), s.buffer, s.table, semi, tex, normals);
}

// Checks chosen entries exactly, then the length and the fourth component of every entry.
TEST(NormalTable, FollowsTheTetrahedronRule) {
    const NormalEntry* t = normalTable();
    struct Case {
        int index;
        int16_t x, y, z;
    };
    // Entries 0 to 3 are the corners of a regular tetrahedron with the first on +z. The other
    // three have z = -4096 / 3 = -1365 and lie 3861 from the axis, 120 degrees apart: 3861 x -0.5
    // gives -1930 and 3861 x 0.866 gives 3344.
    const Case cases[] = {{0, 0, 0, 4096},         {1, -1930, -3344, -1365}, {2, 3861, 0, -1365},
                          {3, -1930, 3344, -1365}, {4, -353, -613, 4034},    {64, 364, -631, 4030}};
    for (const Case& c : cases) {
        EXPECT_EQ(t[c.index][0], c.x) << c.index;
        EXPECT_EQ(t[c.index][1], c.y) << c.index;
        EXPECT_EQ(t[c.index][2], c.z) << c.index;
    }
    for (int i = 0; i < kNormalTableSize; ++i) {
        const double len =
            std::sqrt(double(t[i][0]) * t[i][0] + double(t[i][1]) * t[i][1] + double(t[i][2]) * t[i][2]);
        EXPECT_NEAR(len, 4096.0, 4.0) << i; // truncation only shortens, by under a unit per axis
        EXPECT_EQ(t[i][3], 0);
    }
}

// Runs each triangle through both emitters, since each has to invert its face test when
// mirrorDrawing is set: a reflection reverses the winding of everything it shows.
TEST(ModelEmit, BackFaceTestAndItsMirroredInverse) {
    struct Case {
        const std::array<ModelVertexSpec, 3>* v;
        uint32_t mirror;
        size_t drawn;
    };
    // With y down the screen, the cross product of the edges from the first corner is 0 x 0 - 32 x
    // 32 = -1024 for the front triangle, +1024 for the back one and 0 for the edge-on one. Zero is
    // dropped in both modes, so neither comparison may admit equality.
    const Case cases[] = {{&kFront, 0, 1}, {&kBack, 0, 0},   {&kFront, 1, 0},
                          {&kBack, 1, 1},  {&kEdgeOn, 0, 0}, {&kEdgeOn, 1, 0}};
    for (const Case& c : cases) {
        ModelScene s;
        const Model* m = s.load(triangleModel(*c.v, POLY_UNLIT, kFlatGrey));
        gGameState->mirrorDrawing = c.mirror;
        atDepth(1000);
        // This emitter returns the advanced cursor and the caller stores it, whereas
        // emitLitPolygon writes the cursor back itself.
        s.buffer->cursor = emitSegmentPolygons(modelSegment(m, 0), s.buffer, m, s.table);
        EXPECT_EQ(packetsOf(s.table).size(), c.drawn) << "segment emitter, mirror " << c.mirror;

        // The same triangle over projected vertices.
        ModelScene p;
        const Model* pm = p.load(triangleModel(*c.v, POLY_UNLIT, kFlatGrey));
        gGameState->mirrorDrawing = c.mirror;
        ProjectedVertex pv[3];
        for (int k = 0; k < 3; ++k) {
            const ModelVertexSpec& v = (*c.v)[size_t(k)];
            // The boot view's projection done by hand: centre plus offset x 320 / 1000, depth 1000
            // and no flags. This emitter takes finished screen points, so the scene needs no
            // translation.
            pv[k] = {packScreenXY(256 + v.x * 320 / 1000, 192 + v.y * 320 / 1000), 1000, 0, 0};
        }
        emitProjectedModel(pm, pv, p.buffer, p.table);
        EXPECT_EQ(packetsOf(p.table).size(), c.drawn) << "projected emitter, mirror " << c.mirror;
    }
}

// Unlike the two emitters above, emitLitPolygon does not look at mirrorDrawing for its face test:
// a front-facing triangle is still drawn while mirroring is on.
TEST(ModelEmit, LitPolygonKeepsNegativeNormalClipWhileMirrored) {
    ModelScene s;
    const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, kFlatGrey));
    gGameState->mirrorDrawing = 1;
    projectFrontAndEmit(s, m, 0);
    EXPECT_EQ(packetsOf(s.table).size(), 1u);
}

// Calls emitLitPolygon with hand-set registers, so that the three depths vary while the screen
// triangle stays the same.
TEST(ModelEmit, BucketFromLargestOrAverageDepthPlusDepthBias) {
    struct Case {
        uint8_t flags;
        int32_t z[3];
        int8_t bias; // textured cases only
        int bucket;  // -1: dropped
    };
    // The largest depth gives z / 4, so 1400 / 4 = 350; the average gives the sum / 12, so 3600 /
    // 12 = 300. A textured polygon then adds twice its signed bias: 350 - 4 = 346 and 300 + 6 =
    // 306. Bucket 3071 is kept, while 12288 / 4 = 3072 is dropped, as are negative results.
    const Case cases[] = {
        {POLY_UNLIT, {1000, 1200, 1400}, 0, 350},
        {POLY_UNLIT | POLY_AVG_BUCKET, {1000, 1200, 1400}, 0, 300},
        {POLY_UNLIT | POLY_TEXTURED, {1000, 1200, 1400}, -2, 346},
        {POLY_UNLIT | POLY_TEXTURED | POLY_AVG_BUCKET, {1000, 1200, 1400}, 3, 306},
        {POLY_UNLIT | POLY_TEXTURED | POLY_AVG_BUCKET, {8, 8, 8}, -2, -1}, // 24 / 12 - 4 = -2
        {POLY_UNLIT, {12284, 200, 200}, 0, 3071},
        {POLY_UNLIT, {12288, 200, 200}, 0, -1},
        {POLY_UNLIT | POLY_AVG_BUCKET, {-30, 0, 0}, 0, -1}, // signed division: -2
    };
    for (const Case& c : cases) {
        ModelScene s;
        ImageWriter w;
        // The bias is the signed top byte of the third texture word. Going through uint8_t first
        // keeps a negative bias from spreading sign bits over the word: -2 becomes 0xFE000000.
        const uint32_t mat = placeMaterial(w, 0, 0, uint32_t(uint8_t(c.bias)) << 24, kFlatGrey);
        ModelSpec spec = triangleModel(kFront, c.flags, kFlatGrey);
        spec.polygons[0].material = mat;
        const uint32_t at = placeModel(w, spec);
        const Model* m = ptr32<const Model>(modelfix::loadImage(w) + at);
        // These points are the front triangle's projection, so the face and screen tests pass and
        // only the depths decide whether a packet appears.
        R.screenXY0 = packScreenXY(256, 192);
        R.screenXY1 = packScreenXY(256, 224);
        R.screenXY2 = packScreenXY(288, 192);
        R.screenZ0 = c.z[0];
        R.screenZ1 = c.z[1];
        R.screenZ2 = c.z[2];
        R.flags = 0;
        const uint32_t tex[3] = {0, 0, uint32_t(uint8_t(c.bias)) << 24};
        const int16_t* normals[3] = {normalTable()[0], normalTable()[0], normalTable()[0]};
        emitLitPolygon(modelPolygon(m, 0), normalTable(), s.buffer, s.table, 0, tex, normals);
        const auto packets = packetsOf(s.table);
        if (c.bucket < 0) {
            EXPECT_TRUE(packets.empty()) << c.z[0];
        } else {
            ASSERT_EQ(packets.size(), 1u) << c.z[0];
            EXPECT_EQ(packets[0].bucket, c.bucket) << c.z[0];
        }
    }
}

// The polygon does not carry POLY_AVG_BUCKET, yet it lands in 3600 / 12 = 300 and not in 1400 / 4
// = 350.
TEST(ModelEmit, ProjectedModelAlwaysSortsByAverageAndIgnoresOnlyFlag1000) {
    struct Case {
        uint32_t flags;
        int bucket;
    };
    const Case cases[] = {{0, 300}, {0x1000, 300}, {0x40000, -1}, {0x2000, -1}};
    for (const Case& c : cases) {
        ModelScene s;
        const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, kFlatGrey));
        // Only the first vertex carries the flags, which shows that one flagged vertex is enough
        // to drop the whole triangle.
        const ProjectedVertex pv[3] = {{packScreenXY(256, 192), 1000, c.flags, 0},
                                       {packScreenXY(256, 224), 1200, 0, 0},
                                       {packScreenXY(288, 192), 1400, 0, 0}};
        emitProjectedModel(m, pv, s.buffer, s.table);
        const auto packets = packetsOf(s.table);
        if (c.bucket < 0) {
            EXPECT_TRUE(packets.empty()) << std::hex << c.flags;
        } else {
            ASSERT_EQ(packets.size(), 1u) << std::hex << c.flags;
            EXPECT_EQ(packets[0].bucket, c.bucket);
        }
    }
}

// A triangle is dropped when all its points lie beyond the same screen edge; one that merely
// crosses an edge is kept.
TEST(ModelEmit, TrianglesWhollyOffScreenAreDropped) {
    struct Case {
        int16_t dx, dy;
        size_t drawn;
    };
    // The front triangle's points are (0, 0), (0, 32), (32, 0) from its corner.
    const Case cases[] = {{-40, 100, 0}, {100, -40, 0}, {513, 100, 0},
                          {100, 385, 0}, {-20, 100, 1}, {500, 370, 1}};
    for (const Case& c : cases) {
        ModelScene s;
        const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, kFlatGrey));
        const ProjectedVertex pv[3] = {{packScreenXY(c.dx, c.dy), 1000, 0, 0},
                                       {packScreenXY(c.dx, c.dy + 32), 1000, 0, 0},
                                       {packScreenXY(c.dx + 32, c.dy), 1000, 0, 0}};
        emitProjectedModel(m, pv, s.buffer, s.table);
        EXPECT_EQ(packetsOf(s.table).size(), c.drawn) << c.dx << ", " << c.dy;
    }
}

TEST(ModelEmit, LightsFlatAndGouraudPolygonsThroughTheNormalTable) {
    ModelScene s;
    // Vertex normals: 0 faces the light (0, 0, 1); 1 faces away from it.
    const std::array<ModelVertexSpec, 3> v = {{{0, 0, 0, 0}, {0, 100, 0, 1}, {100, 0, 0, 0}}};
    ModelSpec spec = triangleModel(v, 0, kFlatGrey);
    spec.polygons.push_back({0, 1, 2, 0, POLY_GOURAUD, kGouraudGrey});
    spec.polygons.push_back({0, 1, 2, 0, POLY_GOURAUD | POLY_UNLIT, kGouraudGrey});
    // triangleModel ends its segment at polygon 0, so the range has to grow or the two added
    // polygons would not be drawn.
    spec.segments[0].lastPolygon = 2;
    const Model* m = s.load(spec);
    // Each row of the light matrix is one light's direction; each column of the colour matrix is
    // one light's colour, with a row per channel. Light 0 therefore shines along +z in the colour
    // held by column 0.
    R.lightMatrix[0][2] = 4096;
    R.colorMatrix[0][0] = 4096; // light 0: full red, half green, quarter blue
    R.colorMatrix[1][0] = 2048;
    R.colorMatrix[2][0] = 1024;
    R.backColor[0] = R.backColor[1] = R.backColor[2] = 1024;
    atDepth(1000);
    emitSegmentPolygons(modelSegment(m, 0), s.buffer, m, s.table);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 3u);
    // Linked at the head of one bucket: the last polygon comes first.
    const auto& unlit = packets[0];
    const auto& gouraud = packets[1];
    const auto& flat = packets[2];
    // Per channel: 200 x min(ambient 1024 + light, 4096) >> 12.
    EXPECT_EQ(flat.size, 24u);
    // Red: 1024 + 4096 is capped at 4096, giving 200. Green: 1024 + 2048 = 3072, giving 200 x 3072
    // >> 12 = 150. Blue: 1024 + 1024 = 2048, giving 100.
    EXPECT_EQ(flat.word(8), 0x20000000u | 200u | 150u << 8 | 100u << 16);
    EXPECT_EQ(gouraud.size, 32u);
    EXPECT_EQ(gouraud.word(8), 0x30000000u | 200u | 150u << 8 | 100u << 16);
    // Normal 1 has z = -1365, so its product with the light is negative and must count as zero,
    // not darken the ambient part: 200 x 1024 >> 12 = 50. The mask leaves out the top byte, which
    // is not part of the colour.
    EXPECT_EQ(gouraud.word(16) & 0xFFFFFF, 50u | 50u << 8 | 50u << 16); // ambient only
    EXPECT_EQ(gouraud.word(24) & 0xFFFFFF, 200u | 150u << 8 | 100u << 16);
    // POLY_UNLIT wins over the lights: all three corners keep the polygon's own colour.
    EXPECT_EQ(unlit.word(8), kGouraudGrey);
    EXPECT_EQ(unlit.word(16) & 0xFFFFFF, kGouraudGrey & 0xFFFFFF);
    EXPECT_EQ(unlit.word(24) & 0xFFFFFF, kGouraudGrey & 0xFFFFFF);
}

TEST(ModelEmit, SegmentDrawsItsInclusivePolygonRange) {
    struct Case {
        uint16_t first, last;
        size_t drawn;
    };
    // A last index of 0xFFFF means an empty segment and is not cut down to the model's last
    // polygon. Any other last index past the end is: 2..9 in a model of three polygons draws just
    // polygon 2.
    const Case cases[] = {{1, 1, 1}, {0, 2, 3}, {0, 0xFFFF, 0}, {2, 9, 1}};
    for (const Case& c : cases) {
        ModelScene s;
        ModelSpec spec = triangleModel(kFront, POLY_UNLIT, kFlatGrey);
        spec.polygons.push_back(spec.polygons[0]);
        spec.polygons.push_back(spec.polygons[0]);
        spec.segments[0].firstPolygon = c.first;
        spec.segments[0].lastPolygon = c.last;
        const Model* m = s.load(spec);
        atDepth(1000);
        emitSegmentPolygons(modelSegment(m, 0), s.buffer, m, s.table);
        EXPECT_EQ(packetsOf(s.table).size(), c.drawn) << c.first << ".." << c.last;
    }
}

// The large emitter checks for a fixed reserve before each polygon, not for the bytes it is about
// to write.
TEST(ModelEmit, LargeEmitterNeeds104FreeBytesPerPolygon) {
    for (bool large : {false, true}) {
        ModelScene s;
        const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, kFlatGrey));
        // 60 bytes hold the 24-byte flat triangle of the plain emitter. They would also hold the
        // large emitter's 24-byte copy and 28-byte tint, 52 in all, but they fall short of its
        // 104-byte reserve, so it draws nothing.
        s.buffer->cursor = s.buffer->end - 60;
        const ProjectedVertex pv[3] = {{packScreenXY(256, 192), 1000, 0, 0},
                                       {packScreenXY(256, 224), 1000, 0, 0},
                                       {packScreenXY(288, 192), 1000, 0, 0}};
        if (large)
            drawProjectedTrianglesLarge(m, pv, s.buffer, s.table, 255, 255, 255);
        else
            emitProjectedModel(m, pv, s.buffer, s.table);
        EXPECT_EQ(packetsOf(s.table).size(), large ? 0u : 1u);
    }
}

TEST(ModelEmit, TexturedGouraudPacketCarriesTheMaterialWords) {
    ModelScene s;
    ImageWriter w;
    const uint32_t a = 0x00000000, b = 0x0005FF00, c = 0xFE0000FF; // tex index 5 in b; bias -2 in c
    const uint32_t mat = placeMaterial(w, a, b, c, 0x34808080);
    // The polygon's own colour is 0, so the 0x34808080 expected in the packet can only have come
    // from the material.
    ModelSpec spec = triangleModel(kFront, POLY_GOURAUD | POLY_TEXTURED | POLY_UNLIT, 0);
    spec.polygons[0].material = mat;
    const uint32_t at = placeModel(w, spec);
    const Model* m = ptr32<const Model>(modelfix::loadImage(w) + at);
    atDepth(1000);
    emitSegmentPolygons(modelSegment(m, 0), s.buffer, m, s.table);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 1u);
    // 8 bytes of size and link, then colour, screen point and texture word for each corner: 8 + 3
    // x 12 = 44.
    EXPECT_EQ(packets[0].size, 44u);
    // 1000 / 4 = 250, plus twice the bias of -2 held in the top byte of c.
    EXPECT_EQ(packets[0].bucket, 250 - 4);
    EXPECT_EQ(packets[0].word(8), 0x34808080u);
    EXPECT_EQ(packets[0].word(12), packScreenXY(256, 192));
    EXPECT_EQ(packets[0].word(16), a);
    EXPECT_EQ(packets[0].word(24), packScreenXY(256, 224));
    EXPECT_EQ(packets[0].word(28), b);
    EXPECT_EQ(packets[0].word(36), packScreenXY(288, 192));
    // The third texture word is copied whole, with the bias byte still in it.
    EXPECT_EQ(packets[0].word(40), c);
    EXPECT_EQ(s.buffer->count, 1u);
}

// The draw mode packet is written after the polygon but linked into the same bucket later, so the
// chain reaches it first and it takes effect before the polygon is drawn.
TEST(ModelEmit, SemiTransparentLitGouraudIsPrecededByItsDrawMode) {
    ModelScene s;
    const Model* m = s.load(triangleModel(kFront, POLY_GOURAUD | POLY_UNLIT, kGouraudGrey));
    projectFrontAndEmit(s, m, prim::kSemi);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].size, 12u);
    EXPECT_EQ(packets[0].word(8), 0xE1000468u);
    // The semi-transparency bit is added to the polygon's command: 0x30 becomes 0x32.
    EXPECT_EQ(packets[1].code(), 0x32);
    EXPECT_EQ(s.buffer->cursor, packets[0].packet + 12); // the call writes the cursor back
    // In memory the order is the reverse of the drawing order: the 32-byte polygon comes first and
    // the draw mode directly behind it.
    EXPECT_EQ(packets[1].packet + 32, packets[0].packet);
}

// The outline is built and linked first, so it has the lower address but is drawn after the
// polygon, on top of it.
TEST(ModelEmit, DebugOutlineComesBeforeTheLitPolygon) {
    ModelScene s;
    gGameState->stateFlags = 0x801;
    const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, kFlatGrey));
    projectFrontAndEmit(s, m, 0);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].code(), 0x20); // the polygon, linked last
    EXPECT_EQ(packets[1].word(8), 0x4C00FF00u);
    // The end mark follows the colour at 8 and four points at 12 to 24; this outline has no draw
    // mode word, which is why the mark is at 28 and not at 32 as in drawProjectedTriangles.
    EXPECT_EQ(packets[1].word(28), prim::kPolyline4EndMark);
    EXPECT_LT(packets[1].packet, packets[0].packet);
    // The outline is left out of the buffer's count; only the polygon is counted.
    EXPECT_EQ(s.buffer->count, 1u);
}

TEST(ModelEmit, OutlinesAndLargeCopyLayouts) {
    const ProjectedVertex pv[3] = {{packScreenXY(256, 192), 1200, 0, 0},
                                   {packScreenXY(256, 224), 1200, 0, 0},
                                   {packScreenXY(288, 192), 1200, 0, 0}};
    {
        ModelScene s;
        const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, kFlatGrey));
        drawProjectedTriangles(m, pv, s.buffer, s.table, 1, 2, 3);
        const auto p = packetsOf(s.table);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].size, 36u);
        // Averaged depth again: 3 x 1200 / 12 = 300.
        EXPECT_EQ(p[0].bucket, 300);
        EXPECT_EQ(p[0].word(8), 0xE1000228u);
        // The three colour arguments go in as red, green and blue from the low byte up, below the
        // command byte.
        EXPECT_EQ(p[0].word(12), 0x4E030201u);
        EXPECT_EQ(p[0].word(16), pv[0].screenXY);
        EXPECT_EQ(p[0].word(20), pv[1].screenXY);
        EXPECT_EQ(p[0].word(24), pv[2].screenXY);
        // The first point is repeated to close the outline.
        EXPECT_EQ(p[0].word(28), pv[0].screenXY);
        EXPECT_EQ(p[0].word(32), prim::kPolyline4EndMark);
    }
    {
        ModelScene s;
        const Model* m = s.load(triangleModel(kFront, POLY_UNLIT, 0x20C86432)); // r 50, g 100, b 200
        drawProjectedTrianglesLarge(m, pv, s.buffer, s.table, 128, 64, 255);
        const auto p = packetsOf(s.table);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].size, 28u); // the tint, linked after the copy
        EXPECT_EQ(p[0].word(8), 0xE1000248u);
        // The same three factors form the tint's colour: 128, 64 and 255 are 0x80, 0x40 and 0xFF
        // from the low byte up.
        EXPECT_EQ(p[0].word(12), 0x22FF4080u);
        EXPECT_EQ(p[1].size, 24u);
        // 50 x 128 >> 8 = 25, 100 x 64 >> 8 = 25 and 200 x 255 >> 8 = 199: a factor of 255 still
        // loses a little, because the shift divides by 256.
        EXPECT_EQ(p[1].word(8), 0x20000000u | 25u | 25u << 8 | 199u << 16); // each byte x k >> 8
        // Both the copy and its tint are counted, so one polygon adds two.
        EXPECT_EQ(s.buffer->count, 2u);
    }
}

} // namespace
