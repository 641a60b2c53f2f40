// World polygon emission on one-leaf worlds: packet kinds, buckets, fogged colours, the fog overlay,
// near subdivision and the debug views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/render/fogtable.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "platform/sys/crt.h"
#include "tools/lib/arenaimage.h"
#include "support/packetbytes.h"
#include "tools/lib/worldwriter.h"

namespace {

using namespace world;

// Expected in the upper half of the word at offset 28 of a textured packet, where the material's
// second word is copied.
constexpr uint16_t kTexWord = 0x0123;
// Three different channels, so that a mixed-up channel order shows in the fogged colours.
const uint8_t kFarColour[3] = {90, 100, 120};

// A view of one emitted packet in the arena, together with the ordering table bucket it was found
// in. The first word is the size in bytes, and the first command word sits at offset 8.
struct Packet {
    int bucket;
    Addr32 at;
    const uint8_t* bytes() const { return ptr32<uint8_t>(at, 8); }
    uint32_t size() const { return rd32(bytes()); }
    // The command code is the top byte of its word, so byte 11 of a plain packet. When that byte
    // is a draw mode code, as in the fog overlay, the drawing command is in the next word and its
    // code is byte 15.
    uint8_t code() const { return rd8(bytes() + (rd8(bytes() + 11) == prim::kDrawModeCode ? 15 : 11)); }
    uint32_t word(uint32_t offset) const { return rd32(bytes() + offset); }
    int16_t half(uint32_t offset) const { return rdI16(bytes() + offset); }
};

// The camera stands at the origin looking along -y; a triangle at depth d faces it, `size` across.
std::vector<WorldVertexSpec> facingTriangle(int16_t depth, int16_t size) {
    // All three corners share one depth, so the expected buckets and fog factors can be worked out
    // from that depth alone. Swapping the last two corners turns the triangle away from the
    // camera.
    return {{int16_t(-size), int16_t(-depth), int16_t(-size), 100, 110, 120},
            {0, int16_t(-depth), size, 60, 70, 80},
            {size, int16_t(-depth), int16_t(-size), 30, 40, 50}};
}

struct EmitScene : PacketScene {
    EmitScene() {
        transformRegsReset();
        fogReset();
        const int16_t origin[3] = {0, 0, 0};
        writeCameraView(&camera, &view, origin, 0, 0);
        for (int k = 0; k < 3; ++k)
            gTransformRegs.farColor[k] = kFarColour[k];
        // Placed before anything else, because draw() hands the start of the loaded image to
        // fogFadeUpdate() as the level header.
        header = w.place(128);
    }
    // Fog from the near and far distances; `cueWord` -1 puts the overlay out of reach.
    void fog(uint16_t nearDist, uint16_t farDist, int16_t cueWord = 0) {
        // This writes into the image being built, so fog() has to be called before draw() loads
        // it.
        writeLevelFog(w, header, nearDist, farDist, cueWord, kFarColour);
        fogHeader = true;
    }
    // One leaf of the given polygons (vertex indexes into `vertices`); draws it and returns its packets,
    // farthest bucket first, in drawing order.
    std::vector<Packet> draw(const std::vector<WorldVertexSpec>& vertices, uint16_t flags = 0, int8_t bias = 0) {
        // The material fields get distinct values so that a test comparing whole material words
        // notices a wrong or shifted one.
        MaterialSpec m;
        m.uv[0][0] = 10, m.uv[0][1] = 20, m.uv[1][0] = 200, m.uv[1][1] = 30, m.uv[2][0] = 40, m.uv[2][1] = 250;
        m.texture = kTexWord;
        m.upperA = 0xAAAA;
        m.thirdC = 0xCC;
        m.depthBias = bias;
        const uint32_t material = writeMaterial(w, m);
        const uint32_t verts = writeWorldVertices(w, vertices);
        const uint32_t polys = writeWorldPolygons(w, {{0, 1, 2, flags, material}});
        const uint32_t leaf = writeWorldLeaf(w, {0, 0, 0, 1}, polys, 1);
        const uint32_t tree = writeWorldTree(w, 0, verts, 0);
        image = loadImageInArena(w);
        // The writers return offsets within the image; they become addresses only once the image
        // is loaded and its base is added.
        materialAt = image + material;
        if (fogHeader) fogFadeUpdate(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 128)));
        // The visible list is filled by hand with the one leaf, so these tests do not depend on
        // the tree walk that normally collects leaves.
        VisibleLeafList* list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
        list->count = 1;
        list->leaves[0] = image + leaf;
        renderVisibleLeaves(list, image + tree, &camera, buffer, table);
        return packets();
    }
    std::vector<Packet> packets() const {
        std::vector<Packet> out;
        // Goes from the highest bucket down, which is far to near and so the drawing order. A
        // bucket ends at the end-of-chain mark or at a link whose size word is zero, since that is
        // not a packet.
        for (int e = kOrderingTableEntries - 1; e >= 0; --e) {
            Addr32 at = rd32(ptr32<uint8_t>(entry(e), 8) + prim::kNext);
            while (at != prim::kEndOfChain && rd32(ptr32<uint8_t>(at, 8)) != 0) {
                out.push_back({e, at});
                at = rd32(ptr32<uint8_t>(at, 8) + prim::kNext);
            }
        }
        return out;
    }
    CameraState camera{};
    MatrixRecord view{};
    ImageWriter w;
    uint32_t header;
    bool fogHeader = false;
    Addr32 image = 0, materialAt = 0;
};

// Packs red in the lowest byte and the vertex flags in the top one. In a packet's first colour
// word the top byte holds the command code instead, so tests mask that word to 24 bits before
// comparing.
uint32_t colourWord(const WorldVertexSpec& v) {
    return uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | uint32_t(v.flags) << 24;
}

TEST(RenderVisibleLeaves, MidDistancePolygonIsOneTexturedPacket) {
    EmitScene s;
    const auto tri = facingTriangle(4000, 200);
    const std::vector<Packet> p = s.draw(tri);
    ASSERT_EQ(p.size(), 1u);
    // A bucket covers four units of depth, so depth 4000 lands in 1000.
    EXPECT_EQ(p[0].bucket, 4000 >> 2);
    // The layout is 8 bytes of header, three vertices of 12 bytes (colour, screen point, material
    // word) and three 16-bit depths from offset 44, rounded up to 52.
    EXPECT_EQ(p[0].size(), 52u);
    EXPECT_EQ(p[0].code(), prim::GouraudTexTriDepth);
    EXPECT_EQ(p[0].word(8) & 0xFFFFFF, colourWord(tri[0]));
    EXPECT_EQ(p[0].word(20), colourWord(tri[1]));
    EXPECT_EQ(p[0].word(32), colourWord(tri[2]));
    const uint8_t* mat = ptr32<uint8_t>(s.materialAt, 16);
    EXPECT_EQ(p[0].word(16), rd32(mat));
    EXPECT_EQ(p[0].word(28), rd32(mat + 4));
    EXPECT_EQ(p[0].word(40), rd32(mat + 8));
    EXPECT_EQ(p[0].word(28) >> 16, kTexWord);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(p[0].half(44 + 2 * k), 4000);
    EXPECT_EQ(s.buffer->count, 1u);
}

// With bias 2, depth 4000 gives 1000 + 8 = 1008. Both ends of the range are tried: 500 - 500 = 0
// is kept, 500 - 504 = -4 is dropped, 3000 + 40 = 3040 is kept and 3000 + 80 = 3080 is dropped.
// Out-of-range polygons are dropped, not clamped to the last bucket.
TEST(RenderVisibleLeaves, BucketIsFarthestDepthPlusFourTimesTheBias) {
    struct Case {
        int16_t depth;
        int8_t bias;
        int bucket; // -1: dropped
    };
    for (const Case c : {Case{4000, 0, 1000}, Case{4000, 2, 1008}, Case{4000, -3, 988}, Case{2000, -125, 0},
                         Case{2000, -126, -1}, Case{12000, 10, 3040}, Case{12000, 20, -1}}) {
        EmitScene s;
        const std::vector<Packet> p = s.draw(facingTriangle(c.depth, 100), 0, c.bias);
        if (c.bucket < 0) {
            EXPECT_TRUE(p.empty()) << c.depth << " bias " << int(c.bias);
        } else {
            ASSERT_EQ(p.size(), 1u) << c.depth << " bias " << int(c.bias);
            EXPECT_EQ(p[0].bucket, c.bucket);
        }
    }
}

// The two lowest flag bits of the first vertex are added to the base code 0xB4, so 3 gives 0xB7.
// Higher bits (0xF0) and the flags of the second vertex change nothing.
TEST(RenderVisibleLeaves, CommandTakesRawAndSemiBitsOfVertexA) {
    struct Case {
        uint8_t flagsA, flagsB;
        uint8_t code;
    };
    for (const Case c : {Case{0, 3, 0xB4}, Case{1, 0, 0xB5}, Case{2, 0, 0xB6}, Case{3, 0, 0xB7}, Case{0xF0, 0, 0xB4}}) {
        EmitScene s;
        auto tri = facingTriangle(4000, 100);
        tri[0].flags = c.flagsA;
        tri[1].flags = c.flagsB;
        const std::vector<Packet> p = s.draw(tri);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].code(), c.code) << int(c.flagsA);
    }
}

// Factor of the fog table for near 1000, far 5000: B + A x 4096 / z with B = 5120, A = -1250.
int32_t factorAt(int32_t depth) {
    // The table has one entry for four units of depth, and the added 1 keeps the divisor above
    // zero at depth 0. Depth 4000 gives z = 4001, 5120000 / 4001 = 1279 and a factor of 5120 -
    // 1279 = 3841 out of 4096.
    const int32_t z = 4 * (depth >> 2) + 1;
    return std::clamp(5120 - 1250 * 4096 / z, 0, 4096);
}

// Moves each channel toward the far colour by the factor and keeps the top byte. At depth 4000 a
// red of 60 becomes 60 + (30 * 3841 >> 12) = 88. For a falling channel the shift rounds down: 255
// toward 90 moves by -155 and ends at 100.
uint32_t fogged(uint32_t colour, int32_t depth) {
    uint32_t out = colour & 0xFF000000;
    for (int k = 0; k < 3; ++k) {
        const int32_t c = int32_t(colour >> (8 * k) & 0xFF);
        out |= uint32_t(c + (((kFarColour[k] - c) * factorAt(depth)) >> 12)) << (8 * k);
    }
    return out;
}

TEST(RenderVisibleLeaves, ColoursFadeTowardTheFarColourBeyondFogStart) {
    EmitScene s;
    s.fog(1000, 5000, -1); // cue depth far beyond: no overlay
    const auto tri = facingTriangle(4000, 100);
    const std::vector<Packet> p = s.draw(tri);
    ASSERT_EQ(fogStartDepth, 1000);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].code(), prim::GouraudTexTriDepth);
    EXPECT_EQ(p[0].word(8) & 0xFFFFFF, fogged(colourWord(tri[0]), 4000));
    EXPECT_EQ(p[0].word(20), fogged(colourWord(tri[1]), 4000));
    EXPECT_EQ(p[0].word(32), fogged(colourWord(tri[2]), 4000));
    // Makes sure the fog did change the colour; otherwise the comparisons above could pass with a
    // factor of zero.
    EXPECT_NE(p[0].word(20), colourWord(tri[1]));
}

TEST(RenderVisibleLeaves, BeyondCueDepthAnOverlayIsDrawnFirst) {
    EmitScene s;
    s.fog(1000, 5000); // cue depth = fog start
    const auto tri = facingTriangle(4000, 100);
    const std::vector<Packet> p = s.draw(tri);
    ASSERT_EQ(p.size(), 2u);
    // Both packets belong to the same polygon, and their order matters: the overlay is laid down
    // first, and the textured triangle, now with its semi bit set, is blended over it.
    const Packet& overlay = p[0];
    const Packet& textured = p[1];
    EXPECT_EQ(overlay.bucket, 1000);
    EXPECT_EQ(overlay.size(), 36u);
    // The overlay carries its own draw mode word in front of the command, which moves its colours
    // to offsets 12, 20 and 28.
    EXPECT_EQ(overlay.word(8), 0xE1000040u);
    EXPECT_EQ(overlay.code(), 0x32);
    const uint32_t white = fogged(0xFFFFFF, 4000);
    EXPECT_EQ(overlay.word(12) & 0xFFFFFF, white);
    EXPECT_EQ(overlay.word(20) & 0xFFFFFF, white);
    EXPECT_EQ(overlay.word(28) & 0xFFFFFF, white);
    EXPECT_EQ(overlay.word(16), textured.word(12)) << "same screen points";
    EXPECT_EQ(textured.code(), 0xB6);
    // The texture word is not the material's own here: it is rebuilt with mode 1 for the blend
    // over the overlay.
    EXPECT_EQ(textured.word(28) >> 16, uint32_t(prim::texWord(kTexWord, 1)));
    EXPECT_EQ(textured.word(20), fogged(colourWord(tri[1]), 4000));
    EXPECT_EQ(s.buffer->count, 2u);
}

TEST(RenderVisibleLeaves, NoOverlayFlagKeepsFogButDropsTheOverlay) {
    EmitScene s;
    s.fog(1000, 5000);
    const auto tri = facingTriangle(4000, 100);
    const std::vector<Packet> p = s.draw(tri, POLY_NO_OVERLAY);
    ASSERT_EQ(p.size(), 1u);
    // The textured packet also stays opaque, because its semi bit is set only when there is an
    // overlay to blend with.
    EXPECT_EQ(p[0].code(), prim::GouraudTexTriDepth);
    EXPECT_EQ(p[0].word(20), fogged(colourWord(tri[1]), 4000));
}

// The packets of a cut polygon: the four that tile it come first in emission order; each sliver joins
// an edge and its midpoint and is drawn only when it comes out front-facing on screen.
TEST(RenderVisibleLeaves, NearPolygonIsCutAtItsEdgeMidpoints) {
    struct Case {
        int16_t depth;
        uint8_t flagsA;
        size_t minPackets, maxPackets;
    };
    // Depth 1700 is still drawn whole and 1699 is cut. A cut gives 4 tiling pieces and up to 3
    // slivers, hence 4 to 7 packets; with the semi bit on the first vertex the slivers are left
    // out and exactly 4 remain.
    for (const Case c : {Case{1700, 0, 1, 1}, Case{1699, 0, 4, 7}, Case{1000, 0, 4, 7}, Case{1000, VERTEX_SEMI, 4, 4}}) {
        EmitScene s;
        auto tri = facingTriangle(c.depth, 333);
        tri[0].flags = c.flagsA;
        const std::vector<Packet> p = s.draw(tri);
        EXPECT_GE(p.size(), c.minPackets) << c.depth;
        EXPECT_LE(p.size(), c.maxPackets) << c.depth;
        for (const Packet& q : p)
            EXPECT_EQ(q.word(28) >> 16, kTexWord) << "every piece carries the material's texture word";
    }
}

TEST(RenderVisibleLeaves, SliversAreDrawnWhenTheyFaceTheCamera) {
    EmitScene s;
    // Odd sizes so the midpoints round off the projected edges.
    const std::vector<WorldVertexSpec> tri = {{-301, -900, -157}, {13, -1300, 411}, {377, -700, -203}};
    const std::vector<Packet> p = s.draw(tri);
    // Project the corners and midpoints on their own to count the front-facing slivers.
    auto mid = [&](int i, int j) {
        return std::array<int16_t, 3>{int16_t((tri[i].x + tri[j].x) / 2), int16_t((tri[i].y + tri[j].y) / 2),
                                      int16_t((tri[i].z + tri[j].z) / 2)};
    };
    auto corner = [&](int i) { return std::array<int16_t, 3>{tri[i].x, tri[i].y, tri[i].z}; };
    // Projects with the transform registers as draw() left them, so it must not be called before
    // the scene is drawn.
    auto screen = [&](const std::array<int16_t, 3>& v) {
        uint32_t xy, flags;
        int32_t cue;
        transformPointToScreen(v.data(), &xy, &cue, &flags);
        return xy;
    };
    const auto a = corner(0), b = corner(1), c = corner(2), ab = mid(0, 1), bc = mid(1, 2), ca = mid(2, 0);
    // The corner order within each sliver decides the sign of the clip result, so it has to match
    // the winding used when the slivers are emitted.
    const std::array<std::array<int16_t, 3>, 3> slivers[3] = {{a, b, ab}, {bc, b, c}, {a, ca, c}};
    size_t front = 0;
    for (const auto& t : slivers)
        front += transformNormalClipXY(screen(t[0]), screen(t[1]), screen(t[2])) < 0 ? 1 : 0;
    EXPECT_GT(front, 0u) << "the fixture should show at least one sliver";
    EXPECT_EQ(p.size(), 4 + front);
}

TEST(RenderVisibleLeaves, NearPolygonFacingAwayEmitsNothing) {
    EmitScene s;
    auto tri = facingTriangle(1000, 300);
    // Reverses the winding without moving the triangle, so facing is the only reason left for it
    // to vanish.
    std::swap(tri[1], tri[2]);
    EXPECT_TRUE(s.draw(tri).empty());
}

TEST(RenderVisibleLeaves, HiddenPolygonShowsOnlyInTheWireframeView) {
    for (const uint32_t stateFlags : {0u, uint32_t(STATE_WIREFRAME)}) {
        EmitScene s;
        gGameState->stateFlags = stateFlags;
        const std::vector<Packet> p = s.draw(facingTriangle(4000, 100), POLY_HIDDEN);
        // Checked in both views: the outline is linked into the table but does not raise the
        // buffer's count.
        EXPECT_EQ(s.buffer->count, 0u) << "debug outlines are not counted";
        if (stateFlags == 0) {
            EXPECT_TRUE(p.empty());
        } else {
            ASSERT_EQ(p.size(), 1u);
            EXPECT_EQ(p[0].word(8), kDebugFarColour);
            // The outline of a triangle is a four-point line, with its points at offsets 12 to 24
            // and the end mark at 28.
            EXPECT_EQ(p[0].word(12), p[0].word(24)) << "outline closes on its first point";
            EXPECT_EQ(p[0].word(28), prim::kPolyline4EndMark);
        }
    }
}

TEST(RenderVisibleLeaves, FlatDebugViewDrawsOneGreyPerLeaf) {
    EmitScene s;
    gGameState->stateFlags = STATE_FLAT_DEBUG;
    // The same seed is set twice: first to learn the number, then so that the drawing receives it.
    // This holds only while the leaf's grey is the first random number taken during the draw.
    crt::srand(7);
    const uint32_t grey = uint32_t(crt::rand()) & 255;
    crt::srand(7);
    const std::vector<Packet> p = s.draw(facingTriangle(4000, 100));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 24u);
    // The multiplication copies the grey into all three channels; a grey of 0x5A gives 0x5A5A5A.
    EXPECT_EQ(p[0].word(8), 0x20000000u | grey * 0x010101u);
}

TEST(RenderVisibleLeaves, LeafWithoutRoomIsSkipped) {
    EmitScene s;
    // The cursor is then exactly at end - 52, and that equality already counts as full.
    s.buffer->end = s.buffer->cursor + 52; // the one polygon needs the cursor below end - 52
    EXPECT_TRUE(s.draw(facingTriangle(4000, 100)).empty());
}

TEST(SubdivideTriangle, SixteenPiecesEachCutAgainWhileNearAndLevelsRemain) {
    // One cut makes 16 pieces. A piece is cut again only if it is near and a level is left, so
    // depth 1000 with one level gives 16 * 16 = 256, while depth 4000 stays at 16 even with two
    // levels.
    struct Case {
        const char* what;
        int16_t depth;
        int32_t levels;
        bool backFacing;
        uint32_t stateFlags;
        size_t pieces, outlines;
    } cases[] = {
        {"beyond the near depth: one cut", 4000, 2, false, 0, 16, 0},
        {"near, no level left: one cut", 1000, 0, false, 0, 16, 0},
        {"near with a level left: each piece cut again", 1000, 1, false, 0, 256, 0},
        {"facing away: nothing", 4000, 1, true, 0, 0, 0},
        {"wireframe with 0x800: an outline each", 4000, 1, false, STATE_WIREFRAME | 0x800, 16, 16},
        {"wireframe alone: no outline", 4000, 1, false, STATE_WIREFRAME, 16, 0},
    };
    for (const Case& c : cases) {
        EmitScene s;
        gGameState->stateFlags = c.stateFlags;
        TransformRegs& R = gTransformRegs;
        // subdivideTriangle() is called directly here, so the view has to be loaded into the
        // transform registers by hand.
        std::memcpy(R.rotation, s.view.m, sizeof R.rotation);
        std::memcpy(R.translation, s.view.t, sizeof R.translation);
        const auto tri = facingTriangle(c.depth, 200);
        SubdivideCorner k[3];
        // The fourth field differs in its low half from corner to corner: 0, 40 and 80.
        for (int i = 0; i < 3; ++i)
            k[i] = {tri[size_t(i)].x, tri[size_t(i)].y, tri[size_t(i)].z, 0xAAAA0000u | uint32_t(40 * i),
                    colourWord(tri[size_t(i)])};
        if (c.backFacing) std::swap(k[1], k[2]);
        // Each case starts with a clean stack, so nothing carries over from the one before.
        subdivideStackReset();
        subdivideTriangle(k[0], k[1], k[2], c.levels, s.buffer, s.table);
        size_t pieces = 0, outlines = 0;
        bool cornerA = false;
        for (const Packet& p : s.packets()) {
            // Outlines share the buckets with the pieces and are recognised by their size alone.
            if (p.size() == prim::kPolyline4Size) {
                ++outlines;
                continue;
            }
            ++pieces;
            // The same vertex layout as the 52-byte packet but without the trailing depths: 8 + 3
            // * 12 = 44.
            EXPECT_EQ(p.size(), 44u) << c.what;
            EXPECT_EQ(p.code(), prim::GouraudTexTri) << c.what;
            // Every midpoint keeps the depth of the flat triangle, so all pieces fall into one
            // bucket.
            EXPECT_EQ(p.bucket, c.depth >> 2) << c.what;
            // Looks at the first vertex only and masks off the command byte. A single matching
            // piece is enough.
            cornerA = cornerA || (p.word(8) & 0xFFFFFF) == (k[0].colour & 0xFFFFFF);
        }
        EXPECT_EQ(pieces, c.pieces) << c.what;
        EXPECT_EQ(outlines, c.outlines) << c.what;
        // As in the hidden polygon test, outlines do not count.
        EXPECT_EQ(s.buffer->count, c.pieces) << c.what;
        if (c.pieces != 0) {
            EXPECT_TRUE(cornerA) << c.what << ": the piece at corner a keeps its colour";
        }
    }
}

// A triangle is off screen when all three points lie past the same edge, and one point on the edge
// keeps it. The edges themselves are inside: x of 0 and 512 and y of 384 are kept, while -1, 513
// and 385 are out. The negative values also check that packing two coordinates into one word does
// not let one disturb the other.
TEST(TriangleOffScreen, PackedTestsOnAllThreePoints) {
    struct Case {
        int16_t x[3], y[3];
        bool off;
    };
    for (const Case c : {Case{{-1, -5, -100}, {10, 20, 30}, true}, Case{{-1, 0, -100}, {10, 20, 30}, false},
                         Case{{10, 20, 30}, {-1, -2, -3}, true}, Case{{513, 600, 1000}, {10, 20, 30}, true},
                         Case{{512, 600, 1000}, {10, 20, 30}, false}, Case{{10, 20, 30}, {385, 400, 999}, true},
                         Case{{10, 20, 30}, {384, 400, 999}, false}}) {
        EXPECT_EQ(triangleOffScreen(packScreenXY(c.x[0], c.y[0]), packScreenXY(c.x[1], c.y[1]),
                                    packScreenXY(c.x[2], c.y[2])),
                  c.off)
            << c.x[0] << "," << c.y[0];
    }
}

} // namespace
