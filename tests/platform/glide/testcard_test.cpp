// Golden test card of the board: every texture format, bilinear magnification, a keyed sprite with its
// filtered edge, every blend row the game uses, Gouraud triangles, lines, planar quads, a perspective
// checkerboard, the dither pattern and a 565 frame-buffer write. The frame's hash is checked; the PNG
// beside it (tests/golden/glide/testcard.png) shows it.
#include "tests/platform/glide/boardfixture.h"

#include "platform/headless/framecapture.h"
#include "support/golden.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace boardtest;

namespace {

// Hash of the whole 512 x 384 frame, so a change to any drawn pixel in any row fails
// MatchesTheGoldenFrame until this value is renewed.
constexpr const char* kTestCardHash = "eeeb0b19bcdc93d6";

// Next free byte of texture memory. It only grows while a card is drawn, and renderTestCard sets
// it back to 0 so that both pipelines find their textures at the same addresses.
uint32_t gNextAddress = 0;

GrTexInfo loadTexture(int lod, int aspect, int format, const std::vector<uint16_t>& texels) {
    GrTexInfo info = useTexture(gNextAddress, lod, aspect, format, texels);
    // Advances only after the upload has used the old address. The size is rounded up to a
    // multiple of 8: 13 would become 16, while the 128 bytes of an 8 x 8 16-bit texture stay 128.
    gNextAddress += (grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info) + 7) & ~7u;
    return info;
}

// The constant alpha of 255 makes the source-alpha blend opaque. Callers that want texture alpha
// call grAlphaCombine again afterwards. The chroma key mode is left as it was.
void textured(int preset) {
    guColorCombineFunction(preset);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    grConstantColorValue4(255, 255, 255, 255);
}

// Row 1: one 8 x 8 texture of each format, magnified to 36 x 36.
void drawFormats() {
    // Glide format codes. Those from 8 up have 16-bit texels, which the texel formula below relies
    // on; the loop bound of 13 must match this list.
    const int formats[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14};
    GuNccTable ncc{};
    for (int i = 0; i < 16; ++i)
        ncc.yRGB[i] = uint8_t(i * 17);
    for (int i = 0; i < 4; ++i) {
        ncc.iRGB[i][0] = int16_t((i - 2) * 40);
        ncc.iRGB[i][2] = int16_t((2 - i) * 40);
        ncc.qRGB[i][1] = int16_t((i - 2) * 30);
    }
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
    GuTexPalette pal{};
    // Red rises, green falls and blue wraps: entry 100 has red 100, green 155 and blue 700 & 255 =
    // 188.
    for (int i = 0; i < 256; ++i)
        pal.data[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 & 255);
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, &pal);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    textured(GR_COLORCOMBINE_DECAL_TEXTURE);
    // Replaces the constant alpha set by textured, so formats that carry alpha show the background
    // through it.
    grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    for (int i = 0; i < 13; ++i) {
        std::vector<uint16_t> t(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Both bytes stay in range (at most 252 and 240), so nothing carries between them.
                // Texel x = 3, y = 2 gives 104 and 80, or 0x5068. The 16-bit formats scramble this
                // further to exercise all their fields.
                uint32_t v = uint32_t(x * 32 + y * 4) | uint32_t(y * 32 + 16) << 8;
                t[size_t(y * 8 + x)] = uint16_t(formats[i] >= 8 ? (v * 0x9E37u) >> 3 ^ v : v);
            }
        loadTexture(GR_LOD_8, GR_ASPECT_1x1, formats[i], t);
        // A step of 39 leaves 3 pixels between squares; the last one spans 472 to 508, just inside
        // the 512-pixel width.
        float x0 = 4 + i * 39.0f;
        rect(x0, 4, x0 + 36, 40, 0, 0, 256, 256);
    }
}

// Row 2: bilinear magnification of a 4 x 4 texture, and a keyed sprite over stripes.
void drawMagnifyAndSprite() {
    std::vector<uint16_t> t4 = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xFFE0, 0xF81F, 0x07FF,
                                0x8410, 0x4208, 0xFC00, 0x03F0, 0x801F, 0xF810, 0x0410, 0xC618};
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    loadTexture(GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, t4);
    textured(GR_COLORCOMBINE_DECAL_TEXTURE);
    rect(4, 48, 100, 144, 0, 0, 256, 256);

    // The stripes go down first, because the sprite needs something behind it to show where the
    // key drops pixels. They cover x 108 to 204.
    for (int i = 0; i < 8; ++i) {
        flatOpaque(i * 30, 80, 255 - i * 30);
        rect(108 + i * 12, 48, 120 + i * 12, 144);
    }
    std::vector<uint16_t> sprite(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Doubled coordinates put the centre between texels 7 and 8 with integers only. The
            // disc covers rows 2 to 13: row 2 has dy = -11, and 121 + dx * dx stays below 150 for
            // dx up to 5 either way. Texels outside are 0.
            int dx = x * 2 - 15, dy = y * 2 - 15;
            sprite[size_t(y * 16 + x)] = dx * dx + dy * dy < 150 ? rgb565(255, 200 - y * 8, 40) : 0;
        }
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    loadTexture(GR_LOD_16, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, sprite);
    textured(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    rect(116, 50, 208, 142, 0, 0, 256, 256);
}

// Row 2, right: every blend row over a grey ramp: textured (4444 alpha texture and opaque) and flat.
void drawBlendRows() {
    for (int i = 0; i < 16; ++i) {
        flatOpaque(i * 17, i * 17, i * 17);
        rect(216 + i * 18, 48, 216 + (i + 1) * 18, 144);
    }
    // src and dst go straight to grAlphaBlendFunction as the colour factors, alpha becomes the
    // constant alpha, and textured picks the combine setup in the loop.
    struct Row {
        int src, dst;
        int alpha;
        bool textured;
    } rows[] = {
        {1, 5, 255, true},  {1, 4, 128, true}, {4, 0, 0, false}, {0, 6, 255, true}, {1, 4, 64, true},
        {1, 1, 128, false}, {4, 4, 0, false},  {0, 6, 0, false}, {1, 5, 128, true},
    };
    std::vector<uint16_t> tex(64);
    // Alpha grows by 2 per column and blue by 2 per row, with red 15 and green 8 fixed. Texel 19
    // is column 3, row 2: 0x6F84.
    for (int i = 0; i < 64; ++i)
        tex[size_t(i)] = uint16_t(((i & 7) * 2) << 12 | 0x0F80 | (i >> 3) << 1);
    GrTexInfo alphaTex = loadTexture(GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_ARGB_4444, tex);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    int i = 0;
    for (const Row& r : rows) {
        // The 10.5 pitch starts every second band on a half pixel, so edge rounding is tested too.
        // The last band ends at 142, still on the ramp.
        float y0 = 50 + i * 10.5f;
        if (r.textured) {
            // The texture just loaded takes 8 * 8 * 2 = 128 bytes, so it starts that far below
            // gNextAddress. Another loadTexture in between, or a different size, would make this
            // point elsewhere.
            grTexSource(GR_TMU0, gNextAddress - 128, GR_MIPMAPLEVELMASK_BOTH, &alphaTex);
            guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
            // Source alpha is the constant alpha times the texel alpha, so one row shows its blend
            // at several strengths.
            grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_TEXTURE_ALPHA,
                           GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_CONSTANT, FXFALSE);
            grConstantColorValue4(float(r.alpha), 255, 160, 255);
        } else {
            guColorCombineFunction(GR_COLORCOMBINE_ITRGB_DELTA0);
            grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                           GR_COMBINE_OTHER_CONSTANT, FXFALSE);
            grConstantColorValue4(float(r.alpha), 60, 200, 120);
        }
        grAlphaBlendFunction(r.src, r.dst, GR_BLEND_ZERO, GR_BLEND_ZERO);
        // 32 of the 256 texture units is one texel row of the 8, so the band varies mostly along
        // its length.
        rect(220, y0, 500, y0 + 8, 0, 0, 256, 32);
        ++i;
    }
}

// Row 3: Gouraud triangles, a fan of lines, planar quads.
void drawShapes() {
    // One and zero switch blending off, so alpha has no effect on these shapes. The chroma key is
    // not set here: it stays disabled from drawBlendRows, which must run first.
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    GrVertex a = vtx(10, 250, 255, 0, 0), b = vtx(60, 154, 0, 255, 0), c = vtx(120, 240, 0, 0, 255);
    grDrawTriangle(&a, &b, &c);
    // The fractional coordinates place corners between pixels, so sub-pixel edge setup affects the
    // hash.
    GrVertex d = vtx(70, 156.3f, 255, 255, 0), e = vtx(126.7f, 160, 0, 0, 0),
             f = vtx(126, 236, 255, 255, 255);
    grDrawTriangle(&d, &e, &f);

    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    // One line every 15 degrees, starting at the shared white centre, covers steep and shallow
    // slopes in both directions as well as the exact horizontals and verticals.
    for (int i = 0; i < 24; ++i) {
        double ang = i * M_PI / 12;
        GrVertex p = vtx(190, 202, 255, 255, 255);
        GrVertex q = vtx(float(190 + 46 * std::cos(ang)), float(202 + 46 * std::sin(ang)), float(i * 10),
                         255 - float(i * 10), 128);
        grDrawLine(&p, &q);
    }

    guColorCombineFunction(GR_COLORCOMBINE_ITRGB_DELTA0);
    for (int i = 0; i < 4; ++i) {
        grConstantColorValue4(255, float(60 * i), 200, float(250 - 60 * i));
        float x = 250 + i * 64.0f;
        // The corners go round the outline in order. The shift by i gives each quad different edge
        // slopes.
        GrVertex q[4] = {vtx(x, 156), vtx(x + 50, 160 + i * 4.0f), vtx(x + 56, 236),
                         vtx(x + 4, 244 - i * 3.0f)};
        grDrawPlanarPolygonVertexList(4, q);
    }
}

// Row 4: perspective checkerboard floor, dither ramps, a frame-buffer write.
void drawFloorDitherLfb() {
    std::vector<uint16_t> checker(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker[size_t(y * 64 + x)] = ((x >> 3) ^ (y >> 3)) & 1 ? 0xFFFF : rgb565(40, 40, 160);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    loadTexture(GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, checker);
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    grConstantColorValue4(255, 255, 255, 255);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    // These hold 1 / w. The far edge has w = 6, so x = 102 +- 98 / 6 gives 118.33 and 85.67, and y
    // = 230 + 150 / 6 = 255. Moving the floor means recomputing the far vertices.
    const float nearW = 1.0f, farW = 1.0f / 6;
    GrVertex v0 = vtx(4, 380, 255, 255, 255, 255, 0, 512, nearW),
             v1 = vtx(200, 380, 255, 255, 255, 255, 512, 512, nearW);
    // A square floor seen in perspective: screen x = 102 +- 98 / w, y = 230 + 150 / w.
    GrVertex v2 = vtx(118.33f, 255, 90, 90, 90, 255, 512, 0, farW),
             v3 = vtx(85.67f, 255, 90, 90, 90, 255, 0, 0, farW);
    // The two triangles share the diagonal v0 to v2, where a seam or a double-drawn pixel would
    // show.
    grDrawTriangle(&v0, &v1, &v2);
    grDrawTriangle(&v0, &v2, &v3);

    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    // One ramp each for red, green and blue, climbing only to 40 over 190 pixels. A 5-bit channel
    // has about 5 steps in that range, roughly 38 pixels each, so the dithering between them is
    // visible.
    for (int i = 0; i < 3; ++i) {
        float y = 256 + i * 20.0f;
        GrVertex p = vtx(210, y, 0, 0, 0),
                 q = vtx(400, y, i == 0 ? 40.f : 0, i == 1 ? 40.f : 0, i == 2 ? 40.f : 0);
        GrVertex r = vtx(400, y + 18, i == 0 ? 40.f : 0, i == 1 ? 40.f : 0, i == 2 ? 40.f : 0),
                 s = vtx(210, y + 18, 0, 0, 0);
        grDrawTriangle(&p, &q, &r);
        grDrawTriangle(&p, &r, &s);
    }
    // Both fills lie between 565 steps of 8 for red and blue and 4 for green: 4 is half way from 0
    // to 8, and 130 half way from 128 to 132. Flat areas then show the dither pattern itself.
    flatOpaque(4, 6, 4);
    rect(210, 320, 400, 340);
    flatOpaque(132, 130, 132);
    rect(210, 342, 400, 360);

    std::vector<uint16_t> image(96 * 64);
    // The size fits the fields exactly: x / 3 ends at 31 and y at 63. Pixel (50, 10) has red 16,
    // green 10 and blue 60 & 31 = 28, or 0x815C.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            image[size_t(y * 96 + x)] = uint16_t((x / 3) << 11 | (y) << 5 | ((x + y) & 31));
    // The stride is in bytes, hence 96 * 2.
    grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 410, 300, GR_LFB_SRC_FMT_565, 96, 64, 96 * 2, image.data());
}

// Draws the whole card from a fresh board. The row functions run in a fixed order because some
// rely on state left by the one before.
std::vector<uint16_t> renderTestCard(bool reference) {
    openBoard();
    gNextAddress = 0;
    glideUseReferencePipeline(reference);
    clearBack(rgb565(24, 24, 32));
    drawFormats();
    drawMagnifyAndSprite();
    drawBlendRows();
    drawShapes();
    drawFloorDitherLfb();
    grBufferSwap(1);
    // Reads the front buffer, so the swap must come first. The copy outlives the next render and
    // glideReset.
    return std::vector<uint16_t>(glideFrontBuffer(), glideFrontBuffer() + 512 * 384);
}

TEST(TestCard, MatchesTheGoldenFrame) {
    std::vector<uint16_t> frame = renderTestCard(false);
    expectGoldenPixels("glide", "testcard", frame.data(), 512, 384, kTestCardHash);
    glideReset();
}

// Compares whole frames rather than hashes, so it still holds when the golden hash is being
// renewed.
TEST(TestCard, ReferencePipelineDrawsTheSameFrame) {
    std::vector<uint16_t> fast = renderTestCard(false);
    std::vector<uint16_t> reference = renderTestCard(true);
    EXPECT_EQ(fast, reference);
    glideReset();
}

} // namespace
