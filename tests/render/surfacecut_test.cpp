// The surface cut: pieces above the surface opaque, below semi-transparent or dropped, and triangles
// that cross it cut along it with their texels interpolated.
#include "game/render/surfacecut.h"

#include <gtest/gtest.h>

#include "game/render/segxform.h"
#include "render/model_fixture.h"

namespace {

using modelfix::ModelScene;
using modelfix::packetsOf;

constexpr uint32_t kTexIndex = 7;
constexpr uint32_t kMatA = 0x00000000;                   // u 0, v 0
constexpr uint32_t kMatB = 0x0000C800 | kTexIndex << 16; // u 0, v 200, texture 7
constexpr uint32_t kMatC = 0x000000C8;                   // u 200, v 0

// The camera looks straight down at the surface from 1000 units above it.
MatrixRecord lookDown() {
    return MatrixRecord{{{4096, 0, 0}, {0, -4096, 0}, {0, 0, -4096}}, 0, {0, 0, 1000}};
}

uint32_t screenOf(int32_t x, int32_t y, int32_t z) {
    const int32_t depth = 1000 - z;
    return packScreenXY(256 + x * 320 / depth, 192 + (-y) * 320 / depth);
}

struct Cut {
    ModelScene scene;
    const Model* model;
    ProjectedVertex surface[3];

    explicit Cut(const int16_t (&v)[3][3]) {
        ImageWriter w;
        const uint32_t mat = placeMaterial(w, kMatA, kMatB, kMatC, 0x24808080);
        ModelSpec spec = modelfix::triangleModel({{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
                                                 POLY_TEXTURED | POLY_UNLIT, 0);
        spec.polygons[0].material = mat;
        const uint32_t at = placeModel(w, spec);
        model = ptr32<const Model>(modelfix::loadImage(w) + at);
        for (int k = 0; k < 3; ++k) {
            surface[k] = {};
            int16_t* e = reinterpret_cast<int16_t*>(&surface[k]);
            for (int c = 0; c < 3; ++c)
                e[c] = v[k][c];
        }
    }
    std::vector<modelfix::Placed> draw(uint32_t below) {
        belowSurfaceSwitch = below;
        const MatrixRecord m = lookDown();
        scene.buffer->cursor = drawModelPolygons(model, nullptr, surface, &m, scene.buffer, scene.table);
        return packetsOf(scene.table);
    }
};

int semiCount(const std::vector<modelfix::Placed>& packets) {
    int n = 0;
    for (const auto& p : packets)
        n += (p.code() & prim::kSemi) ? 1 : 0;
    return n;
}

TEST(SurfaceCut, PiecesBySideOfTheSurface) {
    struct Case {
        const char* name;
        int16_t v[3][3];
        uint32_t below;
        int opaque, semi;
    };
    const Case cases[] = {
        {"on the surface", {{0, 0, 0}, {0, -400, 0}, {400, 0, 0}}, 1, 1, 0},
        {"one corner just below", {{0, 0, 50}, {0, -400, 50}, {400, 0, -1}}, 1, 2, 1},
        {"one corner just below, lower part dropped", {{0, 0, 50}, {0, -400, 50}, {400, 0, -1}}, 0, 2, 0},
        {"one corner above", {{0, 0, 50}, {0, -400, -50}, {400, 0, -50}}, 1, 1, 2},
        {"one corner above, lower part dropped", {{0, 0, 50}, {0, -400, -50}, {400, 0, -50}}, 0, 1, 0},
        {"wholly below", {{0, 0, -5}, {0, -400, -5}, {400, 0, -5}}, 1, 0, 1},
        {"wholly below, dropped", {{0, 0, -5}, {0, -400, -5}, {400, 0, -5}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Cut cut(c.v);
        const auto packets = cut.draw(c.below);
        EXPECT_EQ(int(packets.size()) - semiCount(packets), c.opaque) << c.name;
        EXPECT_EQ(semiCount(packets), c.semi) << c.name;
    }
}

TEST(SurfaceCut, CrossingTriangleIsCutAlongTheSurface) {
    // a and b above, c below: the lone corner L = c, then M = a, N = b. Q lies on c-a at
    // a + 50 (c - a) / 100 = (200, 0), P on c-b at b + 50 (c - b) / 100 = (200, -200).
    const int16_t v[3][3] = {{0, 0, 50}, {0, -400, 50}, {400, 0, -50}};
    Cut cut(v);
    const auto packets = cut.draw(1);
    ASSERT_EQ(packets.size(), 3u);
    struct Piece {
        int32_t p[3][3];
        uint32_t uv[3];
        bool semi;
    };
    // Texels interpolate the same way: Q (100, 0), P (100, 100).
    const Piece expected[] = {
        {{{0, 0, 50}, {0, -400, 50}, {200, -200, 0}}, {0x0000, 0xC800, 0x6464}, false}, // M, N, P
        {{{0, 0, 50}, {200, -200, 0}, {200, 0, 0}}, {0x0000, 0x6464, 0x0064}, false},   // M, P, Q
        {{{200, 0, 0}, {200, -200, 0}, {400, 0, -50}}, {0x0064, 0x6464, 0x00C8}, true}, // Q, P, L
    };
    const uint32_t upper[3] = {kMatA & 0xFFFF0000u, kMatB & 0xFFFF0000u, kMatC & 0xFFFF0000u};
    for (const Piece& e : expected) {
        bool found = false;
        for (const auto& p : packets) {
            if (p.word(12) != screenOf(e.p[0][0], e.p[0][1], e.p[0][2]) ||
                p.word(20) != screenOf(e.p[1][0], e.p[1][1], e.p[1][2]))
                continue;
            found = true;
            EXPECT_EQ(p.word(28), screenOf(e.p[2][0], e.p[2][1], e.p[2][2]));
            EXPECT_EQ(p.code(), e.semi ? 0x26 : 0x24);
            EXPECT_EQ(p.word(16), e.uv[0] | upper[0]);
            EXPECT_EQ(p.word(24), e.uv[1] | upper[1]);
            EXPECT_EQ(p.word(32), e.uv[2] | upper[2]);
        }
        EXPECT_TRUE(found) << "piece starting at " << e.p[0][0] << ", " << e.p[0][1];
    }
}

} // namespace
