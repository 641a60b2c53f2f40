// The drawing tree the world writer builds over a mesh: each plane must keep the geometry of its front
// subtree on its front side and that of its back subtree on its back side (a point on the plane counts
// for both), or a collision query that follows one side of a plane misses the polygons under a point.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sys/addr32.h"
#include "game/render/worldtree.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/worldwriter.h"

namespace {

using namespace world;

struct TreeReader {
    const std::vector<uint8_t>& image;
    uint32_t vertices;

    uint32_t word(uint32_t at) const { return rd32(image.data() + at); }
    int16_t half(uint32_t at) const { return rdI16(image.data() + at); }
    bool internal(uint32_t node) const { return rd16(image.data() + node + kNodeFlags) & NODE_INTERNAL; }

    // Every vertex of every polygon under `node`.
    void collect(uint32_t node, std::vector<std::array<int16_t, 3>>& out) const {
        if (internal(node)) {
            for (const uint32_t child : {word(node + kNodeFront), word(node + kNodeBack)})
                if (child != 0) collect(child, out);
            return;
        }
        const uint32_t polygons = word(node + kLeafPolygons);
        for (int16_t i = 0; i < half(node + kLeafPolyCount); ++i)
            for (const uint32_t field : {kPolyA, kPolyB, kPolyC}) {
                const uint32_t v =
                    vertices +
                    rd16(image.data() + polygons + uint32_t(i) * kPolygonBytes + field) * kVertexBytes;
                out.push_back({half(v), half(v + 2), half(v + 4)});
            }
    }
    // Signed distance (4.12 normal) of a point from the node's plane.
    int64_t side(uint32_t node, const std::array<int16_t, 3>& p) const {
        int64_t d = 0;
        for (int k = 0; k < 3; ++k)
            d += int64_t(half(node + kNodeNormal + 2 * uint32_t(k))) * p[size_t(k)];
        return (d >> 12) - rdI32(image.data() + node + kNodePlaneD);
    }
    // The number of internal nodes checked; adds a failure for each vertex on the wrong side.
    int check(uint32_t node) const {
        if (!internal(node)) return 0;
        std::vector<std::array<int16_t, 3>> front, back;
        collect(word(node + kNodeFront), front);
        collect(word(node + kNodeBack), back);
        for (const auto& p : front)
            EXPECT_GE(side(node, p), 0) << "front vertex " << p[0] << ", " << p[1] << ", " << p[2];
        for (const auto& p : back)
            EXPECT_LE(side(node, p), 0) << "back vertex " << p[0] << ", " << p[1] << ", " << p[2];
        return 1 + check(word(node + kNodeFront)) + check(word(node + kNodeBack));
    }
};

TEST(WorldWriterTree, PlanesSplitFloorSlabsAtTheirCommonEdges) {
    // Five slabs of floor, 100 deep along y, side by side: the middle slab's centre is no common edge.
    WorldMesh mesh;
    for (int i = 0; i < 5; ++i) {
        const int16_t y0 = int16_t(-100 * i), y1 = int16_t(y0 - 100);
        const uint16_t first = uint16_t(mesh.vertices.size());
        mesh.vertices.push_back({-50, y1, 0});
        mesh.vertices.push_back({50, y1, 0});
        mesh.vertices.push_back({-50, y0, 0});
        mesh.vertices.push_back({50, y0, 0});
        mesh.leaves.push_back({{first, uint16_t(first + 1), uint16_t(first + 2), 0, 0},
                               {uint16_t(first + 1), uint16_t(first + 3), uint16_t(first + 2), 0, 0}});
    }
    ImageWriter w;
    w.place(64);
    const uint32_t tree = writeWorldMesh(w, mesh);
    const TreeReader r{w.image(), rd32(w.image().data() + tree + kVertices)};
    EXPECT_EQ(r.check(r.word(tree + kDrawRoot)), 4);
}

TEST(WorldWriterTree, DemoWorldPlanesKeepEachLeafOnItsSide) {
    ImageWriter w;
    const uint32_t header = w.place(256);
    TexturePackWriter pack;
    const DemoWorld demo = writeDemoWorld(w, header, pack);
    const TreeReader r{w.image(), rd32(w.image().data() + demo.worldTree + kVertices)};
    EXPECT_GT(r.check(r.word(demo.worldTree + kDrawRoot)), 8);
}

} // namespace
