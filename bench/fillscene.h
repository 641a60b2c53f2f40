// What the fill-rate benchmarks share: the board opened on a 512 x 384 screen, a 256 x 256 texture of
// random texels, the draw modes of the game's hot paths, and random triangles of a chosen area.
#pragma once

#include "platform/sys/addr32.h"
#include "platform/glide/glide.h"

#include <cmath>
#include <random>
#include <vector>

namespace fillscene {

// opaque: bilinear texture x constant colour; keyed: the same on a YIQ texture with the chroma key;
// blended: texture x constant colour, added at half alpha; gouraud: iterated colour, no texture;
// affine: texture x iterated colour at one depth; perspective: the same with a depth per vertex.
enum class Mode { kOpaque, kKeyed, kBlended, kGouraud, kAffine, kPerspective };

struct Tri {
    GrVertex v[3];
    double area;
};

// A vertex at depth w: s and t in texels (about one texel a pixel), colours 0..255.
inline GrVertex vertex(float x, float y, float r, float g, float b, float s, float t, float w = 16) {
    GrVertex v{};
    v.x = x, v.y = y, v.r = r, v.g = g, v.b = b, v.a = 255, v.oow = 1.0f / w;
    v.tmuvtx[0].sow = s / w, v.tmuvtx[0].tow = t / w, v.tmuvtx[0].oow = 1.0f / w;
    return v;
}

inline double triangleArea(const GrVertex* v) {
    return std::abs((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y)) / 2;
}

// `count` random triangles of exactly `area` pixels (not too thin), wholly on the screen; in
// perspective mode each vertex has its own depth between 1 and 4.
inline std::vector<Tri> trianglesOfArea(double area, bool perspective, int count = 2000) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Tri> out;
    while (int(out.size()) < count) {
        float px[3], py[3];
        for (int i = 0; i < 3; ++i)
            px[i] = unit(rng) - 0.5f, py[i] = unit(rng) - 0.5f;
        double a = std::abs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0])) / 2;
        if (a < 0.12) continue;
        float k = float(std::sqrt(area / a));
        float reach = 0.5f * k * 1.5f;
        float cx = reach + unit(rng) * (512 - 2 * reach), cy = reach + unit(rng) * (384 - 2 * reach);
        if (cx < reach || cy < reach) continue; // larger than the screen allows
        float s0 = unit(rng) * 255, t0 = unit(rng) * 255;
        Tri t;
        for (int i = 0; i < 3; ++i) {
            float dx = px[i] * k, dy = py[i] * k;
            float w = perspective ? 1 + 3 * unit(rng) : 16;
            t.v[i] = vertex(cx + dx, cy + dy, 64 + unit(rng) * 191, 64 + unit(rng) * 191,
                            64 + unit(rng) * 191, s0 + dx, t0 + dy, w);
        }
        t.area = triangleArea(t.v);
        out.push_back(t);
    }
    return out;
}

// 256 x 256 texels of random bytes in the 32-bit space.
inline GrTexInfo texture(int format) {
    std::vector<uint8_t> texels(256 * 256 * (format >= 8 ? 2 : 1));
    std::mt19937 rng(5);
    for (auto& b : texels)
        b = uint8_t(rng());
    Addr32 at = space32::allocScratch(uint32_t(texels.size()), 8);
    std::copy(texels.begin(), texels.end(), ptr32<uint8_t>(at, uint32_t(texels.size())));
    return GrTexInfo{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, at};
}

inline void openBoard() {
    glideReset();
    space32::resetScratch();
    grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 0);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    grChromakeyValue(0);
}

inline void setMode(Mode m) {
    GuNccTable ncc{};
    for (int i = 0; i < 16; ++i)
        ncc.yRGB[i] = uint8_t(i * 16);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    if (m == Mode::kGouraud) {
        grChromakeyMode(GR_CHROMAKEY_ENABLE); // never applies to untextured draws
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
        return;
    }
    static GrTexInfo info;
    info = texture(m == Mode::kKeyed ? GR_TEXFMT_YIQ_422 : GR_TEXFMT_RGB_332);
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    grChromakeyMode(m == Mode::kKeyed ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
    grConstantColorValue4(m == Mode::kBlended ? 128 : 255, 200, 220, 240);
    bool iterated = m == Mode::kAffine || m == Mode::kPerspective;
    guColorCombineFunction(iterated ? GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB
                                    : GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    if (m == Mode::kBlended)
        grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
    else
        grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
}

} // namespace fillscene
