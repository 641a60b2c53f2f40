// The board's rasteriser and pixel pipeline: coverage, snapping, lines, sampling, combine, key, blend,
// dither, and the span loops against the reference walker.
#include "tests/platform/glide/boardfixture.h"

#include "platform/glide/simd.h"

#include <cmath>
#include <random>

using namespace boardtest;

namespace {

class Raster : public BoardTest {};

constexpr uint16_t kWhite = 0xFFFF;

// Pixels drawn white by `draw` on a black back buffer.
template <class F> int coverage(F draw) {
    clearBack(0);
    flatOpaque(255, 255, 255);
    draw();
    return countPixels(kWhite);
}

TEST_F(Raster, PixelCentresInsideOrOnTopLeftEdgesAreCovered) {
    struct Case {
        float x0, y0, x1, y1;
        int pixels;
    } cases[] = {
        {0, 0, 2, 2, 4},             // integer corners: centres 0.5 and 1.5 in each direction
        {0.5f, 0.5f, 2.5f, 2.5f, 4}, // centres on the left and top edges are in, on the right and bottom out
        {10, 10, 10.53f, 20, 0},     // 10.53 snaps to 10.5: the column's centre is on the right edge
        {10, 10, 10.54f, 20, 10},    // 10.54 snaps to 10.5625, past the centre
    };
    for (const Case& c : cases) {
        int n = coverage([&] { rect(c.x0, c.y0, c.x1, c.y1); });
        EXPECT_EQ(n, c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST_F(Raster, TrianglesSharingEdgesCoverEachPixelOnce) {
    // A fan of triangles around a centre: each pixel of the whole must be drawn by exactly one of them.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.49f, 0.49f);
    for (int round = 0; round < 5; ++round) {
        GrVertex centre = vtx(100 + 10 * jitter(rng), 100 + 10 * jitter(rng));
        std::vector<GrVertex> ring;
        for (int i = 0; i < 7; ++i) {
            double a = i * 2 * M_PI / 7 + jitter(rng) * 0.5;
            ring.push_back(vtx(float(100 + 60 * std::cos(a) + jitter(rng)),
                               float(100 + 60 * std::sin(a) + jitter(rng))));
        }
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += coverage([&] { grDrawTriangle(&centre, &ring[size_t(i)], &ring[size_t((i + 1) % 7)]); });
        // All at once, each adding one unit: any pixel drawn twice would reach 2.
        clearBack(0);
        flatOpaque(8, 0, 0);
        grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
        for (int i = 0; i < 7; ++i)
            grDrawTriangle(&centre, &ring[size_t(i)], &ring[size_t((i + 1) % 7)]);
        EXPECT_EQ(countPixels(rgb565(8, 0, 0)), sum);
        EXPECT_EQ(countPixels(0) + sum, 512 * 384);
    }
}

TEST_F(Raster, DegenerateAndOffScreenPrimitivesAreClipped) {
    EXPECT_EQ(coverage([] { rect(-100, -100, 2, 3); }), 6);
    EXPECT_EQ(coverage([] { rect(510, 382, 900, 900); }), 4);
    EXPECT_EQ(coverage([] {
                  GrVertex a = vtx(5, 5), b = vtx(50, 50), c = vtx(95, 95);
                  grDrawTriangle(&a, &b, &c);
              }),
              0);
}

TEST_F(Raster, LinesDrawOnePixelPerMajorStepWithoutTheEndPixel) {
    struct Case {
        float x0, y0, x1, y1;
        int pixels;
    } cases[] = {
        {10.5f, 20.5f, 30.5f, 20.5f, 20}, {30.5f, 20.5f, 10.5f, 20.5f, 20}, {5.5f, 5.5f, 5.5f, 25.5f, 20},
        {0.5f, 0.5f, 10.5f, 10.5f, 10},   {0.5f, 0.5f, 10.5f, 4.5f, 10},    {7, 7, 7, 7, 0},
    };
    for (const Case& c : cases) {
        GrVertex a = vtx(c.x0, c.y0), b = vtx(c.x1, c.y1);
        EXPECT_EQ(coverage([&] { grDrawLine(&a, &b); }), c.pixels) << c.x0 << "," << c.y0;
    }
    // The x-major diagonal has exactly one pixel in each column it crosses.
    GrVertex a = vtx(0.5f, 0.5f), b = vtx(40.5f, 13.5f);
    coverage([&] { grDrawLine(&a, &b); });
    for (int x = 0; x < 40; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 20; ++y)
            inColumn += backPixel(x, y) == kWhite;
        EXPECT_EQ(inColumn, 1) << x;
    }
    // Two joined lines draw the shared point once.
    GrVertex p0 = vtx(10.5f, 50.5f), p1 = vtx(20.5f, 50.5f), p2 = vtx(30.5f, 50.5f);
    clearBack(0);
    flatOpaque(8, 0, 0);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grDrawLine(&p0, &p1);
    grDrawLine(&p1, &p2);
    EXPECT_EQ(countPixels(rgb565(8, 0, 0)), 20);
}

TEST_F(Raster, PlanarQuadCoversItsAreaOnce) {
    GrVertex quad[4] = {vtx(10, 10), vtx(50, 12), vtx(48, 40), vtx(12, 38)};
    clearBack(0);
    flatOpaque(8, 0, 0);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grDrawPlanarPolygonVertexList(4, quad);
    int once = countPixels(rgb565(8, 0, 0));
    EXPECT_EQ(once + countPixels(0), 512 * 384);
    // Shoelace area of the quad: 1092 pixels; pixel counts of a polygon stay within its perimeter.
    EXPECT_NEAR(once, 1092, 70);
    EXPECT_EQ(coverage([] {
                  GrVertex q[4] = {vtx(0, 0), vtx(16, 0), vtx(16, 8), vtx(0, 8)};
                  grDrawPlanarPolygonVertexList(4, q);
              }),
              128);
}

TEST_F(Raster, GouraudColourIsInterpolatedAcrossTheTriangle) {
    // Red rises from 0 at x = 0 to 255 at x = 256 along the top; each pixel is within one step of the
    // value at its centre.
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    GrVertex a = vtx(0, 0, 0, 0, 0), b = vtx(256, 0, 255, 0, 0), c = vtx(0, 256, 0, 0, 0);
    grDrawTriangle(&a, &b, &c);
    for (int x = 0; x < 250; x += 7) {
        double expected = (x + 0.5) * 255.0 / 256.0;
        EXPECT_NEAR(red8(backPixel(x, 0)), expected, 8.5) << x;
    }
}

TEST_F(Raster, ExactColoursPassTheDitherUnchanged) {
    // Every 5-bit red level, every 6-bit green level.
    for (int q = 0; q < 64; ++q) {
        int r8 = ((q & 31) << 3) | ((q & 31) >> 2), g8 = (q << 2) | (q >> 4);
        flatOpaque(r8, g8, 0);
        rect(0, 0, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(backPixel(x, y), ((q & 31) << 11) | (q << 5)) << q;
    }
}

TEST_F(Raster, InBetweenColoursDitherInAFourByFourPattern) {
    // Red 4 lies halfway between the 565 levels 0 and 1 (8 in 8 bits): half the pixels of each 4 x 4
    // cell take each level, in the same places in every cell.
    flatOpaque(4, 0, 0);
    rect(0, 0, 16, 16);
    int ones = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int level = backPixel(x, y) >> 11;
            ASSERT_LE(level, 1);
            ones += level;
            EXPECT_EQ(backPixel(x, y), backPixel(x & 3, y & 3));
        }
    EXPECT_EQ(ones, 128);
    // A darker value sets fewer pixels of a cell, a lighter one more.
    auto setInCell = [](int red) {
        flatOpaque(red, 0, 0);
        rect(0, 0, 4, 4);
        int n = 0;
        for (int i = 0; i < 16; ++i)
            n += backPixel(i & 3, i >> 2) >> 11;
        return n;
    };
    EXPECT_LT(setInCell(2), 8);
    EXPECT_GT(setInCell(6), 8);
}

// 8 x 8 RGB565 texture (LOD 8): texels 0..3 of each row black, 4..7 white.
std::vector<uint16_t> halfWhite() {
    std::vector<uint16_t> t(64);
    for (int i = 0; i < 64; ++i)
        t[size_t(i)] = (i & 7) >= 4 ? 0xFFFF : 0;
    return t;
}

TEST_F(Raster, BilinearMagnificationBlendsNeighbourTexelsAndWraps) {
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    useTexture(0, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, halfWhite());
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    // 16 pixels a texel, shifted half a pixel so that pixel x samples texel coordinate x / 16.
    rect(0.5f, 0, 128.5f, 16, 0, 0, 256, 256);
    struct Probe {
        int x, grey;
    } probes[] = {
        {56, 0},    // centre of texel 3
        {72, 255},  // centre of texel 4
        {64, 128},  // halfway between them
        {60, 64},   // a quarter of the way
        {0, 128},   // texel coordinate 0: halfway between texel 7 (wrapped) and texel 0
        {120, 255}, // centre of texel 7
    };
    for (const Probe& p : probes)
        EXPECT_NEAR(red8(backPixel(p.x, 8)), p.grey, 8.5) << p.x;
}

TEST_F(Raster, BilinearWeightsKeepEachChannelToItself) {
    // A checkerboard of two colours, sampled three quarters of the way into each texel in s and t:
    // weights 16, 48, 48 and 144 of 256, the case whose weights sum past 256 before the shared term
    // is added back. Each pixel must show exactly the filtered colour, channel by channel, as a flat
    // draw of that colour shows it (the same dither at the same place).
    const uint16_t a = 10 << 11 | 31, b = 20 << 11; // red 82, blue 255; red 165, blue 0 (8-bit)
    std::vector<uint16_t> texels(64);
    for (int i = 0; i < 64; ++i)
        texels[size_t(i)] = ((i & 7) + (i >> 3)) % 2 == 0 ? a : b;
    useTexture(0, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    // 32 units of s a texel; pixel x's centre less half a texel lies at texel x + 0.75. Drawn by the
    // reference walker and by the span loops on every vector path.
    std::vector<std::vector<uint16_t>> drawn;
    for (int path = -1; path <= glideBestSimdLevel(); ++path) {
        glideUseReferencePipeline(path < 0);
        glideUseSimdLevel(path);
        rect(0, 0, 8, 8, 32 * 0.75f, 32 * 0.75f, 32 * 8.75f, 32 * 8.75f);
        drawn.push_back(backPixels());
    }
    glideUseReferencePipeline(false);

    const int f = 192, w11 = f * f / 256, w10 = f - w11, w01 = f - w11, w00 = 256 - 2 * f + w11;
    auto filtered = [&](int c00, int c10, int c01, int c11) {
        return (c00 * w00 + c10 * w10 + c01 * w01 + c11 * w11) / 256;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Texel (x, y) and (x + 1, y + 1) have one colour, the other two the other.
            bool even = (x + y) % 2 == 0;
            int r0 = even ? 82 : 165, r1 = even ? 165 : 82, b0 = even ? 255 : 0, b1 = even ? 0 : 255;
            flatOpaque(filtered(r0, r1, r1, r0), 0, filtered(b0, b1, b1, b0));
            rect(float(x), float(y), float(x + 1), float(y + 1));
            for (size_t path = 0; path < drawn.size(); ++path)
                EXPECT_EQ(drawn[path][size_t(y * 512 + x)], backPixel(x, y)) << x << "," << y << " path " << path;
        }
}

TEST_F(Raster, PointSamplingTakesTheTexelUnderTheCentre) {
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    useTexture(0, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, halfWhite());
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    rect(0, 0, 128, 16, 0, 0, 256, 256);
    EXPECT_EQ(backPixel(63, 8), 0);
    EXPECT_EQ(backPixel(64, 8), kWhite);
}

TEST_F(Raster, TextureCoordinatesArePerspectiveCorrect) {
    // A 256 x 32 texture whose texel x has the 565 value x. Across the span, 1/w falls from 1 to 1/3:
    // the texel at screen fraction f is 256 f / (3 - 2 f), not 256 f.
    std::vector<uint16_t> texels(256 * 32);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint16_t(i & 255);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    useTexture(0, GR_LOD_256, GR_ASPECT_8x1, GR_TEXFMT_RGB_565, texels);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    const float far = 1.0f / 3.0f;
    GrVertex v0 = vtx(0, 0, 0, 0, 0, 255, 0, 0, 1), v1 = vtx(256, 0, 0, 0, 0, 255, 256, 0, far);
    GrVertex v2 = vtx(256, 16, 0, 0, 0, 255, 256, 16, far), v3 = vtx(0, 16, 0, 0, 0, 255, 0, 16, 1);
    grDrawTriangle(&v0, &v1, &v2);
    grDrawTriangle(&v0, &v2, &v3);
    int checked = 0;
    for (int x = 0; x < 256; ++x) {
        double f = (x + 0.5) / 256.0;
        double s = 256.0 * f / (3.0 - 2.0 * f);
        if (std::fabs(s - std::round(s)) < 0.01) continue; // on a texel boundary
        EXPECT_EQ(backPixel(x, 2), int(std::floor(s))) << x;
        ++checked;
    }
    EXPECT_GT(checked, 200);
    EXPECT_EQ(backPixel(128, 2), 64); // the middle of the screen shows a quarter of the texture
}

struct FormatCase {
    int format;
    uint16_t texel;
    int r, g, b; // expected 8-bit colour, by bit replication of each field
};

// A one-texel texture of each format drawn with the decal preset.
const FormatCase kFormats[] = {
    {GR_TEXFMT_RGB_332, 0xE3, 255, 0, 255},
    {GR_TEXFMT_RGB_332, 0x49, 73, 73, 85},
    {GR_TEXFMT_ALPHA_8, 0x80, 128, 128, 128},
    {GR_TEXFMT_INTENSITY_8, 0x40, 64, 64, 64},
    {GR_TEXFMT_ALPHA_INTENSITY_44, 0x3C, 204, 204, 204},
    {GR_TEXFMT_ARGB_8332, 0x12E3, 255, 0, 255},
    {GR_TEXFMT_RGB_565, 0xF81F, 255, 0, 255},
    {GR_TEXFMT_RGB_565, 0x07E0, 0, 255, 0},
    {GR_TEXFMT_ARGB_1555, 0xFC00, 255, 0, 0},
    {GR_TEXFMT_ARGB_1555, 0x001F, 0, 0, 255},
    {GR_TEXFMT_ARGB_4444, 0xF0F8, 0, 255, 136},
    {GR_TEXFMT_ALPHA_INTENSITY_88, 0x7F90, 144, 144, 144},
};

TEST_F(Raster, TexelCoordinatesFarOutsideTheTextureStillDrawItsTexels) {
    // A one-texel texture is one colour wherever s and t point, however far they run.
    useTexture(0, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, {0xFFFF});
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    for (bool reference : {false, true}) {
        glideUseReferencePipeline(reference);
        clearBack(0);
        rect(0, 0, 500, 380, 0, 0, 1e17f, -1e17f);
        EXPECT_EQ(countPixels(0xFFFF), 500 * 380) << reference;
    }
}

TEST_F(Raster, TexelFormatsDecodeToTheirColours) {
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    uint32_t address = 0;
    for (const FormatCase& c : kFormats) {
        useTexture(address, GR_LOD_1, GR_ASPECT_1x1, c.format, {c.texel});
        address += 8;
        rect(0, 0, 4, 4, 0, 0, 256, 256);
        uint16_t p = backPixel(1, 1);
        EXPECT_NEAR(red8(p), c.r, 8.5) << c.format << " " << c.texel;
        EXPECT_NEAR(green8(p), c.g, 4.5) << c.format << " " << c.texel;
        EXPECT_NEAR(blue8(p), c.b, 8.5) << c.format << " " << c.texel;
    }
}

TEST_F(Raster, YiqTexelsTakeTheirColourFromTheNccTable) {
    GuNccTable ncc{};
    for (int i = 0; i < 16; ++i)
        ncc.yRGB[i] = uint8_t(i * 16);
    ncc.iRGB[1][0] = 40;    // I = 1 adds red
    ncc.qRGB[2][2] = 0x1F0; // 9-bit -16: Q = 2 takes blue away
    ncc.qRGB[3][1] = 200;
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    struct Case {
        uint8_t texel;
        int r, g, b;
    } cases[] = {
        {0x86, 168, 128, 112}, // Y 8 (128), I 1 (+40 red), Q 2 (-16 blue)
        {0xF3, 240, 255, 240}, // Y 15 (240), Q 3: green 440 clamps to 255
        {0x02, 0, 0, 0},       // blue -16 clamps to 0
    };
    uint32_t address = 0;
    for (const Case& c : cases) {
        useTexture(address, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_YIQ_422, {c.texel});
        address += 8;
        rect(0, 0, 4, 4, 0, 0, 256, 256);
        EXPECT_NEAR(red8(backPixel(1, 1)), c.r, 8.5) << int(c.texel);
        EXPECT_NEAR(green8(backPixel(1, 1)), c.g, 4.5) << int(c.texel);
        EXPECT_NEAR(blue8(backPixel(1, 1)), c.b, 8.5) << int(c.texel);
    }
    // The same texture read through another table gives another colour.
    ncc.yRGB[0] = 100;
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
    rect(0, 0, 4, 4, 0, 0, 256, 256);
    EXPECT_NEAR(red8(backPixel(1, 1)), 100, 8.5);
    EXPECT_NEAR(blue8(backPixel(1, 1)), 84, 8.5);
}

TEST_F(Raster, PaletteTexelsTakeTheirColourFromThePalette) {
    GuTexPalette pal{};
    pal.data[7] = 0xFF10E020;
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, &pal);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    useTexture(0, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_P_8, {7});
    rect(0, 0, 4, 4, 0, 0, 256, 256);
    EXPECT_NEAR(red8(backPixel(1, 1)), 0x10, 8.5);
    EXPECT_NEAR(green8(backPixel(1, 1)), 0xE0, 4.5);
    EXPECT_NEAR(blue8(backPixel(1, 1)), 0x20, 8.5);
}

TEST_F(Raster, ChromaKeyDropsKeyColouredTexelsAfterFiltering) {
    // An 8 x 8 sprite: black border of two texels, red inside. Magnified 8 times over green.
    std::vector<uint16_t> sprite(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            sprite[size_t(y * 8 + x)] = (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0xF800 : 0;
    clearBack(rgb565(0, 255, 0));
    useTexture(0, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, sprite);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    rect(0, 0, 64, 64, 0, 0, 256, 256);
    EXPECT_EQ(backPixel(2, 32), rgb565(0, 255, 0));  // pure black texels: background stays
    EXPECT_EQ(backPixel(32, 32), rgb565(255, 0, 0)); // inside: red
    // At the border the filter mixes red and black (pixel 18 samples 0.81 of the way into red): a darker
    // red is drawn, not the key.
    uint16_t edge = backPixel(18, 32);
    EXPECT_GT(red8(edge), 0);
    EXPECT_LT(red8(edge), 255);
    EXPECT_EQ(green8(edge), 0);

    // With the key off the black border is drawn.
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    rect(0, 0, 64, 64, 0, 0, 256, 256);
    EXPECT_EQ(backPixel(2, 32), 0);
}

TEST_F(Raster, ChromaKeyNeverAppliesToUntexturedDraws) {
    clearBack(rgb565(0, 255, 0));
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    flatOpaque(0, 0, 0);
    rect(0, 0, 8, 8);
    EXPECT_EQ(countPixels(0), 64);
    // The key compares the texel, not the modulated result: a white texel modulated to black is drawn.
    useTexture(0, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, {0xFFFF});
    grConstantColorValue4(255, 0, 0, 0);
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    clearBack(rgb565(0, 255, 0));
    rect(0, 0, 8, 8, 0, 0, 256, 256);
    EXPECT_EQ(countPixels(0), 64);
}

struct BlendCase {
    const char* name;
    int src, dst;
    int alpha;                  // constant alpha of the source
    int sr, sg, sb, dr, dg, db; // source colour, destination colour
    int er, eg, eb;             // expected: src x srcFactor + dst x dstFactor, saturated
};

// The blend rows the game uses, with exact 565 destinations.
const BlendCase kBlends[] = {
    {"opaque textured", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, 255, 200, 100, 50, 0, 0, 255, 200,
     100, 50},
    {"half alpha", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, 128, 255, 255, 255, 0, 0, 0, 128, 128,
     128},
    {"add scaled", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, 128, 200, 100, 50, 41, 40, 41, 141, 90, 66},
    {"replace", GR_BLEND_ONE, GR_BLEND_ZERO, 0, 200, 100, 50, 255, 255, 255, 200, 100, 50},
    {"subtractive", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 0, 255, 128, 0, 206, 206, 206, 0, 103, 206},
    {"quarter add", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, 64, 255, 255, 255, 0, 0, 0, 64, 64, 64},
    {"both alpha", GR_BLEND_SRC_ALPHA, GR_BLEND_SRC_ALPHA, 128, 200, 100, 50, 99, 101, 99, 150, 101, 75},
    {"additive saturates", GR_BLEND_ONE, GR_BLEND_ONE, 0, 200, 100, 50, 99, 202, 255, 255, 255, 255},
};

TEST_F(Raster, BlendRowsCombineSourceAndDestination) {
    for (const BlendCase& c : kBlends) {
        clearBack(rgb565(c.dr, c.dg, c.db));
        ASSERT_EQ(red8(backPixel(0, 0)), c.dr) << c.name;
        grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
        grAlphaBlendFunction(c.src, c.dst, GR_BLEND_ZERO, GR_BLEND_ZERO);
        grConstantColorValue4(float(c.alpha), float(c.sr), float(c.sg), float(c.sb));
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB_DELTA0);
        rect(0, 0, 4, 4);
        for (int i = 0; i < 16; ++i) {
            uint16_t p = backPixel(i & 3, i >> 2);
            EXPECT_NEAR(red8(p), c.er, 8.5) << c.name;
            EXPECT_NEAR(green8(p), c.eg, 4.5) << c.name;
            EXPECT_NEAR(blue8(p), c.eb, 8.5) << c.name;
        }
    }
}

TEST_F(Raster, AlphaCombineScalesTextureAlpha) {
    // ARGB 4444 white with alpha 8 (136) over black, alpha = texture alpha x constant alpha (255, then 128).
    useTexture(0, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_ARGB_4444, {0x8FFF});
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_TEXTURE_ALPHA,
                   GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    struct Case {
        float constantAlpha;
        int grey;
    } cases[] = {{255, 136}, {128, 68}, {0, 0}};
    for (const Case& c : cases) {
        clearBack(0);
        grConstantColorValue4(c.constantAlpha, 255, 255, 255);
        rect(0, 0, 4, 4, 0, 0, 256, 256);
        EXPECT_NEAR(red8(backPixel(1, 1)), c.grey, 8.5) << c.constantAlpha;
    }
    // Iterated alpha as the other input (the Gouraud alpha-texture row).
    grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_TEXTURE_ALPHA,
                   GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_ITERATED, FXFALSE);
    grConstantColorValue4(255, 255, 255, 255);
    clearBack(0);
    rect(0, 0, 4, 4, 0, 0, 256, 256, 255, 255, 255, 128);
    EXPECT_NEAR(red8(backPixel(1, 1)), 68, 8.5);
}

TEST_F(Raster, LinearFrameBufferWritesStorePixelsAsGiven) {
    std::vector<uint16_t> image(8 * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(i * 0x0843 + 1);
    image[5] = 0; // the key colour is written too
    clearBack(0xFFFF);
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 508, 10, GR_LFB_SRC_FMT_565, 6, 3, 16, image.data()));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(backPixel(508 + x, 10 + y), image[size_t(y * 8 + x)]);
        EXPECT_EQ(backPixel(507, 10 + y), 0xFFFF);
    }
    EXPECT_EQ(backPixel(508, 13), 0xFFFF);
    EXPECT_EQ(glideFrontBuffer()[10 * 512 + 508], 0); // the front buffer is untouched
    EXPECT_FALSE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, 5, 1, 1, 2, image.data()));
}

// ---------------------------------------------------------------- span loops against the reference

struct Mode {
    const char* name;
    int preset;
    int blendSrc, blendDst;
    int aFunc, aFactor, aLocal, aOther;
    bool textured, key, bilinear, perspective;
    int format;
    int aspect = GR_ASPECT_1x1;
};

const Mode kModes[] = {
    {"textured opaque", 7, 1, 5, 1, 0, 1, 2, true, false, true, false, GR_TEXFMT_RGB_565},
    {"textured opaque keyed", 7, 1, 5, 1, 0, 1, 2, true, true, true, false, GR_TEXFMT_RGB_565},
    {"alpha texture", 7, 1, 5, 3, 4, 1, 2, true, false, true, false, GR_TEXFMT_ARGB_4444},
    {"textured gouraud", 6, 1, 5, 1, 0, 0, 2, true, true, true, false, GR_TEXFMT_RGB_565},
    {"textured gouraud alpha", 6, 1, 5, 3, 4, 1, 0, true, false, true, false, GR_TEXFMT_ARGB_4444},
    {"textured semi", 7, 1, 4, 1, 0, 1, 2, true, true, true, false, GR_TEXFMT_RGB_565},
    {"textured subtract", 7, 0, 6, 1, 0, 1, 2, true, false, true, false, GR_TEXFMT_RGB_565},
    {"point sampled", 7, 1, 5, 1, 0, 1, 2, true, true, false, false, GR_TEXFMT_RGB_565},
    {"perspective", 6, 1, 5, 1, 0, 1, 2, true, false, true, true, GR_TEXFMT_RGB_565},
    {"decal", 4, 1, 1, 1, 0, 1, 2, true, true, true, false, GR_TEXFMT_RGB_565},
    {"gouraud", 2, 4, 0, 1, 0, 1, 2, false, true, true, false, 0},
    {"flat", 3, 4, 0, 1, 0, 1, 2, false, false, true, false, 0},
    {"flat semi", 3, 1, 1, 1, 0, 1, 2, false, false, true, false, 0},
    {"gouraud additive", 2, 4, 4, 1, 0, 1, 2, false, false, true, false, 0},
    {"wide texture", 7, 1, 5, 1, 0, 1, 2, true, true, true, false, GR_TEXFMT_RGB_565, GR_ASPECT_4x1},
    {"perspective blended keyed", 7, 1, 4, 1, 0, 1, 2, true, true, true, true, GR_TEXFMT_RGB_565},
    {"perspective point", 7, 1, 5, 1, 0, 1, 2, true, true, false, true, GR_TEXFMT_RGB_565},
    {"perspective alpha texture", 6, 1, 5, 3, 4, 1, 0, true, false, true, true, GR_TEXFMT_ARGB_4444},
    {"perspective gouraud keyed", 6, 1, 5, 1, 0, 1, 2, true, true, true, true, GR_TEXFMT_RGB_565},
    {"perspective constant tall", 7, 1, 5, 1, 0, 1, 2, true, false, true, true, GR_TEXFMT_RGB_565, GR_ASPECT_1x8},
    {"perspective gouraud additive", 6, 1, 4, 1, 0, 0, 2, true, false, true, true, GR_TEXFMT_RGB_565},
    {"tall texture blended", 6, 1, 4, 1, 0, 0, 2, true, false, true, false, GR_TEXFMT_RGB_565, GR_ASPECT_1x8},
};

class SpanVersusReference : public BoardTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(SpanVersusReference, SamePixelsOnRandomTriangles) {
    const Mode& m = GetParam();
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint16_t> texels(64 * 64);
    for (auto& t : texels)
        t = uint16_t(byte(rng) << 8 | byte(rng));
    for (size_t i = 0; i < texels.size(); i += 5)
        texels[i] = 0; // some key-coloured texels
    if (m.textured) useTexture(0, GR_LOD_64, m.aspect, m.format, texels);
    guColorCombineFunction(m.preset);
    grAlphaBlendFunction(m.blendSrc, m.blendDst, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grAlphaCombine(m.aFunc, m.aFactor, m.aLocal, m.aOther, FXFALSE);
    grChromakeyMode(m.key ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
    int filter = m.bilinear ? GR_TEXTUREFILTER_BILINEAR : GR_TEXTUREFILTER_POINT_SAMPLED;
    grTexFilterMode(GR_TMU0, filter, filter);

    std::vector<uint16_t> background(512 * 384);
    for (auto& p : background)
        p = uint16_t(byte(rng) << 8 | byte(rng));
    std::uniform_real_distribution<float> pos(-40.0f, 560.0f), size(1.0f, 90.0f), st(-300.0f, 600.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 200; ++round) {
        float cx = pos(rng), cy = pos(rng) * 0.75f, sz = round % 10 == 0 ? 400.0f : size(rng);
        // Some triangles far out in texture space, past 2^15 texels.
        float far = round % 7 == 3 ? 100.0f : 1.0f;
        GrVertex v[3];
        for (GrVertex& x : v) {
            float oow = m.perspective ? 0.05f + unit(rng) : 1.0f;
            x = vtx(cx + sz * (unit(rng) - 0.5f), cy + sz * (unit(rng) - 0.5f), float(byte(rng)),
                    float(byte(rng)), float(byte(rng)), float(byte(rng)), far * st(rng), far * st(rng), oow);
        }
        // Some with a horizontal edge, which bounds rows rather than spans: on a row of pixel centres
        // (where the top-left rule decides) or between rows.
        if (round % 5 == 1) v[0].y = v[1].y = std::floor(v[0].y) + 0.5f;
        if (round % 5 == 2) v[2].y = v[1].y;
        grConstantColorValue4(float(byte(rng)), float(byte(rng)), float(byte(rng)), float(byte(rng)));
        // The reference walker, then the span loops on every vector path this CPU has.
        auto draw = [&](bool reference, int simd) {
            grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, GR_LFB_SRC_FMT_565, 512, 384, 1024, background.data());
            glideUseReferencePipeline(reference);
            glideUseSimdLevel(simd);
            grDrawTriangle(&v[0], &v[1], &v[2]);
            return backPixels();
        };
        const std::vector<uint16_t> reference = draw(true, 0);
        for (int simd = 0; simd <= glideBestSimdLevel(); ++simd)
            ASSERT_EQ(draw(false, simd), reference) << m.name << " round " << round << " vector path " << simd;
        glideUseReferencePipeline(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SpanVersusReference, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// Iterated colours far past 255 leave the 32-bit lanes of the vector loops on some rows and not on
// others; those rows take the wider loops, and every pixel is still the reference walker's, clamped.
TEST_F(Raster, IteratedColoursPastTheLanesDrawAsTheReference) {
    struct Case {
        const char* name;
        int preset, blendSrc, blendDst;
        float oow1;
    };
    const Case cases[] = {
        {"gouraud", GR_COLORCOMBINE_ITRGB, GR_BLEND_ONE, GR_BLEND_ZERO, 1.0f},
        {"gouraud additive", GR_COLORCOMBINE_ITRGB, GR_BLEND_ONE, GR_BLEND_ONE, 1.0f},
        {"textured perspective", GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, GR_BLEND_ONE, GR_BLEND_ZERO, 0.5f},
    };
    std::vector<uint16_t> texels(64 * 64, 0xFFFF); // white: the texture leaves the colour as it is
    useTexture(0, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    for (const Case& k : cases) {
        guColorCombineFunction(k.preset);
        grAlphaBlendFunction(k.blendSrc, k.blendDst, GR_BLEND_ZERO, GR_BLEND_ZERO);
        // Red from -40000 at the top to 0 on the middle rows to 40000 at the bottom: 16.16 values
        // past 2^31 at both ends.
        GrVertex v[3] = {vtx(20, 10, -40000, 100, 0, 255, 0, 0), vtx(300, 150, 0, 100, 0, 255, 60, 0, k.oow1),
                         vtx(40, 290, 40000, 100, 0, 255, 0, 60)};
        auto draw = [&](bool reference, int simd) {
            clearBack(0x0841);
            glideUseReferencePipeline(reference);
            glideUseSimdLevel(simd);
            grDrawTriangle(&v[0], &v[1], &v[2]);
            return backPixels();
        };
        const std::vector<uint16_t> reference = draw(true, 0);
        glideUseReferencePipeline(false);
        // Both clamps show: no red at the top, full red at the bottom.
        EXPECT_EQ(reference[size_t(14 * 512 + 24)] >> 11, k.blendDst == GR_BLEND_ONE ? 1 : 0) << k.name;
        EXPECT_EQ(reference[size_t(284 * 512 + 40)] >> 11, 31) << k.name;
        for (int simd = 0; simd <= glideBestSimdLevel(); ++simd)
            EXPECT_EQ(draw(false, simd), reference) << k.name << " vector path " << simd;
    }
}

// The vector loops read and write whole groups of eight pixels; on the largest screen a row ending at
// the last pixel of the buffer has its group reach past it. Those pixels keep what they held, and
// every pixel drawn is the reference walker's, in the modes of each loop (replace, blended, keyed).
TEST_F(Raster, SpansEndingAtTheBuffersLastPixelDrawAsTheReference) {
    glideReset();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    gameStartState();
    ASSERT_EQ(glideScreenWidth(), 640);
    ASSERT_EQ(glideScreenHeight(), 480);
    struct Case {
        const char* name;
        int preset, blendSrc, blendDst;
        bool key;
    };
    const Case cases[] = {
        {"textured gouraud", GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, GR_BLEND_ONE, GR_BLEND_ZERO, false},
        {"textured additive", GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, GR_BLEND_ONE, GR_BLEND_ONE, false},
        {"textured keyed", GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, GR_BLEND_ONE, GR_BLEND_ZERO, true},
        {"gouraud", GR_COLORCOMBINE_ITRGB, GR_BLEND_ONE, GR_BLEND_ZERO, false},
    };
    std::vector<uint16_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = i % 3 == 0 ? 0 : uint16_t(i * 2654435761u >> 7);
    useTexture(0, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    grChromakeyValue(0);
    for (const Case& k : cases) {
        guColorCombineFunction(k.preset);
        grAlphaBlendFunction(k.blendSrc, k.blendDst, GR_BLEND_ZERO, GR_BLEND_ZERO);
        grChromakeyMode(k.key ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
        // Rows from 1 to 40 pixels wide, each ending at the screen's right edge, the last row the
        // buffer's last.
        GrVertex v[3] = {vtx(640, 440, 200, 40, 90, 255, 0, 0, 0.5f), vtx(640, 480, 30, 220, 60, 255, 40, 40),
                         vtx(600, 480, 90, 90, 250, 255, 0, 40, 0.8f)};
        auto draw = [&](bool reference, int simd) {
            clearBack(0x7BEF);
            glideUseReferencePipeline(reference);
            glideUseSimdLevel(simd);
            grDrawTriangle(&v[0], &v[1], &v[2]);
            return backPixels(640 * 480);
        };
        const std::vector<uint16_t> reference = draw(true, 0);
        glideUseReferencePipeline(false);
        EXPECT_NE(reference[size_t(479 * 640 + 639)], 0x7BEF) << k.name; // the last pixel is drawn
        EXPECT_EQ(reference[size_t(479 * 640 + 598)], 0x7BEF) << k.name; // left of the span is not
        for (int simd = 0; simd <= glideBestSimdLevel(); ++simd)
            EXPECT_EQ(draw(false, simd), reference) << k.name << " vector path " << simd;
    }
}

} // namespace
