// Shared set-up of the board tests: a fresh board with the game's fixed state, texture upload from
// texel values, vertex builders and pixel readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sys/addr32.h"
#include "game/3dfx/glidestate.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"

namespace boardtest {

// The fixed state the game sets once the window is open.
inline void gameStartState() { setGlideStartState(); }

inline void openBoard() {
    glideReset();
    space32::resetScratch();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    gameStartState();
}

class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override { openBoard(); }
    void TearDown() override { glideReset(); }
};

inline uint16_t rgb565(int r, int g, int b) {
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
inline int red8(uint16_t p) {
    return (p >> 11) << 3 | (p >> 13);
}
inline int green8(uint16_t p) {
    return ((p >> 5) & 63) << 2 | ((p >> 9) & 3);
}
inline int blue8(uint16_t p) {
    return (p & 31) << 3 | ((p & 31) >> 2);
}

// A copy of the back buffer's first `count` pixels. memcpy, not a copy of the range: in the sanitizer
// build a range copy becomes the sanitizer's memmove, which moves a byte at a time, and the tests that
// compare whole pictures copied most of their time away.
inline std::vector<uint16_t> backPixels(size_t count = 512 * 384) {
    std::vector<uint16_t> pixels(count);
    std::memcpy(pixels.data(), glideBackBuffer(), count * sizeof(uint16_t));
    return pixels;
}

inline uint16_t backPixel(int x, int y) {
    return glideBackBuffer()[y * glideScreenWidth() + x];
}

inline GrVertex vtx(float x, float y, float r = 0, float g = 0, float b = 0, float a = 255, float s = 0,
                    float t = 0, float oow = 1) {
    GrVertex v{};
    v.x = x, v.y = y, v.r = r, v.g = g, v.b = b, v.a = a, v.oow = oow;
    v.tmuvtx[0].sow = s * oow;
    v.tmuvtx[0].tow = t * oow;
    v.tmuvtx[0].oow = oow;
    return v;
}

// Texels (all levels, largest first) copied into the 32-bit space, as a texture record holds them.
inline GrTexInfo texInfo(int smallLod, int largeLod, int aspect, int format,
                         const std::vector<uint16_t>& texels) {
    bool wide = format >= 8;
    uint32_t bytes = uint32_t(texels.size() * (wide ? 2 : 1));
    Addr32 at = space32::allocScratch(bytes + 8, 8);
    auto* p = ptr32<uint8_t>(at, bytes);
    for (size_t i = 0; i < texels.size(); ++i) {
        if (wide)
            wr16(p + 2 * i, texels[i]);
        else
            p[i] = uint8_t(texels[i]);
    }
    return GrTexInfo{smallLod, largeLod, aspect, format, at};
}

// Downloads a single-level texture at `address` and makes it the source.
inline GrTexInfo useTexture(uint32_t address, int lod, int aspect, int format,
                            const std::vector<uint16_t>& texels) {
    GrTexInfo info = texInfo(lod, lod, aspect, format, texels);
    grTexDownloadMipMap(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexSource(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
    return info;
}

// An axis-aligned rectangle as two triangles; s and t run from (s0, t0) to (s1, t1).
inline void rect(float x0, float y0, float x1, float y1, float s0 = 0, float t0 = 0, float s1 = 0,
                 float t1 = 0, float r = 255, float g = 255, float b = 255, float a = 255) {
    GrVertex v0 = vtx(x0, y0, r, g, b, a, s0, t0), v1 = vtx(x1, y0, r, g, b, a, s1, t0);
    GrVertex v2 = vtx(x1, y1, r, g, b, a, s1, t1), v3 = vtx(x0, y1, r, g, b, a, s0, t1);
    grDrawTriangle(&v0, &v1, &v2);
    grDrawTriangle(&v0, &v2, &v3);
}

// Fills the back buffer with one exact colour.
inline void clearBack(uint16_t colour) {
    std::vector<uint16_t> row(size_t(glideScreenWidth()), colour);
    for (int y = 0; y < glideScreenHeight(); ++y)
        grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, FxU32(y), GR_LFB_SRC_FMT_565, FxU32(glideScreenWidth()), 1,
                         glideScreenWidth() * 2, row.data());
}

// Flat constant colour, replacing the destination.
inline void flatOpaque(int r, int g, int b) {
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grConstantColorValue4(255, float(r), float(g), float(b));
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB_DELTA0);
}

inline int countPixels(uint16_t colour) {
    int n = 0;
    const uint16_t* p = glideBackBuffer();
    for (int i = 0; i < glideScreenWidth() * glideScreenHeight(); ++i)
        n += p[i] == colour;
    return n;
}

} // namespace boardtest
