// Fill rate of the board's hot modes on triangles of 200-2000 pixels, and the cost of grTexSource and
// of texture downloads.
#include <benchmark/benchmark.h>

#include "platform/sys/addr32.h"
#include "platform/glide/glide.h"

#include <random>
#include <vector>

namespace {

// Each value picks the board state that setMode programs, and each benchmark opens the board, sets
// that state, then cycles through a batch of triangles built beforehand, so the timed loop holds
// little but draw calls. kPerspective also has its vertices rewritten in BM_GlideFill, because its
// depth lives in the vertices and not in the state.
enum Mode { kOpaqueTextured, kKeyedTextured, kBlendedTextured, kGouraud, kPerspective };

// The area is kept from the acceptance test in triangles(), so the timed loop adds up pixels
// without recomputing them.
struct Tri {
    GrVertex v[3];
    double area;
};

// Every vertex starts at the same depth, w = 16, so texture mapping is affine. Glide takes s/w and
// t/w: s = 160 is stored as 10, and dividing by oow = 1/16 gives 160 back.
GrVertex vertex(float x, float y, float r, float g, float b, float s, float t) {
    GrVertex v{};
    v.x = x, v.y = y, v.r = r, v.g = g, v.b = b, v.a = 255, v.oow = 1.0f / 16;
    v.tmuvtx[0].sow = s / 16, v.tmuvtx[0].tow = t / 16, v.tmuvtx[0].oow = 1.0f / 16;
    return v;
}

// Triangles of minArea to maxArea pixels, wholly on the 512 x 384 screen.
std::vector<Tri> triangles(double minArea = 200, double maxArea = 2000) {
    // The fixed seed gives the same batch on every run, so timings can be compared.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Tri> out;
    // Rejected candidates are simply redrawn, so the area range must be one that the chosen reach
    // can produce, or this loop never ends.
    while (out.size() < 2000) {
        float x = 50 + unit(rng) * 400, y = 50 + unit(rng) * 280;
        Tri t;
        // About one texel a pixel, as world textures are mapped at this screen size.
        float s0 = unit(rng) * 255, t0 = unit(rng) * 255;
        for (GrVertex& v : t.v) {
            // Offsets run to half the reach either way. At 90 that is 45 pixels, keeping x within
            // 5 to 495 and y within 5 to 375. The batch of 10 to 40 pixels uses 12, as most
            // triangles of the wide reach would be too big for it.
            float reach = maxArea > 100 ? 90.0f : 12.0f;
            float dx = (unit(rng) - 0.5f) * reach, dy = (unit(rng) - 0.5f) * reach;
            v = vertex(x + dx, y + dy, 64 + unit(rng) * 191, 64 + unit(rng) * 191, 64 + unit(rng) * 191,
                       s0 + dx, t0 + dy);
        }
        // Half the cross product of two edges; the absolute value is needed because the random
        // corners come in either winding.
        double area = std::abs((t.v[1].x - t.v[0].x) * (t.v[2].y - t.v[0].y) -
                               (t.v[2].x - t.v[0].x) * (t.v[1].y - t.v[0].y)) /
                      2;
        if (area < minArea || area > maxArea) continue;
        t.area = area;
        out.push_back(t);
    }
    return out;
}

// Fills one 256 x 256 level with repeatable noise: 65,536 bytes for one-byte formats, 131,072 for
// formats from 8 up, which take two bytes a texel. The texels live in the static space that
// openBoard resets, so call this after openBoard.
GrTexInfo texture(int format) {
    std::vector<uint8_t> texels(256 * 256 * (format >= 8 ? 2 : 1));
    std::mt19937 rng(5);
    for (auto& b : texels)
        b = uint8_t(rng());
    Addr32 at = space32::allocStatic(uint32_t(texels.size()), 8);
    std::copy(texels.begin(), texels.end(), ptr32<uint8_t>(at, uint32_t(texels.size())));
    return GrTexInfo{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, at};
}

// Puts the board in a known state before each benchmark. The chroma key of 0 (black) set here is
// the one the keyed mode relies on, since setMode only switches keying on or off.
void openBoard() {
    glideReset();
    space32::resetStatics();
    grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 0);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    grChromakeyValue(0);
}

void setMode(Mode m) {
    GuNccTable ncc{};
    for (int i = 0; i < 16; ++i)
        ncc.yRGB[i] = uint8_t(i * 16);
    switch (m) {
    case kOpaqueTextured:
    case kKeyedTextured:
    case kBlendedTextured:
    case kPerspective: {
        // Static so that the record outlives this call; each textured setMode overwrites it.
        static GrTexInfo info;
        info = texture(m == kKeyedTextured ? GR_TEXFMT_YIQ_422 : GR_TEXFMT_RGB_332);
        grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
        // The download and the source must name the same start address, here 0.
        grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        grChromakeyMode(m == kKeyedTextured ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
        // Alpha comes from the constant colour alone: 128 in the blended mode, 255 in the others.
        grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
        grConstantColorValue4(m == kBlendedTextured ? 128 : 255, 200, 220, 240);
        // The DELTA0 form modulates by the constant colour 200, 220, 240; the perspective mode
        // modulates by the interpolated vertex colours instead.
        guColorCombineFunction(m == kPerspective ? GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB
                                                 : GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
        // Blended adds about half the source (128/255) to the screen. The other modes keep a blend
        // function set, but at alpha 255 it works out as source x 1 + destination x 0, an opaque
        // result.
        if (m == kBlendedTextured)
            grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
        else
            grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE,
                                 GR_BLEND_ZERO);
        break;
    }
    case kGouraud:
        // Vertex colours are at least 64 a channel, so no interpolated colour equals the key of 0.
        grChromakeyMode(GR_CHROMAKEY_ENABLE);
        grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
        break;
    }
}

void BM_GlideFill(benchmark::State& state, Mode m) {
    openBoard();
    setMode(m);
    std::vector<Tri> tris = triangles();
    if (m == kPerspective) {
        // Depth-textured triangles: each vertex at its own depth, s/w and t/w divided accordingly.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> depth(1, 4);
        for (Tri& t : tris)
            for (GrVertex& v : t.v) {
                // Undoes the w of 16 from vertex() before applying the new depth. With sow = 6.25
                // and w = 2, s is 100, oow becomes 0.5 and sow 50. Screen positions stay put, so
                // the stored areas still hold.
                float w = depth(rng), s = v.tmuvtx[0].sow * 16, tt = v.tmuvtx[0].tow * 16;
                v.oow = 1 / w, v.tmuvtx[0].sow = s / w, v.tmuvtx[0].tow = tt / w;
            }
    }
    double pixels = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Tri& t = tris[i++ % tris.size()];
        grDrawTriangle(&t.v[0], &t.v[1], &t.v[2]);
        pixels += t.area;
    }
    // Geometric area divided by elapsed time, not a count of pixels written.
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    glideReset();
}
BENCHMARK_CAPTURE(BM_GlideFill, opaque_bilinear_modulated, kOpaqueTextured);
BENCHMARK_CAPTURE(BM_GlideFill, keyed_yiq_bilinear, kKeyedTextured);
BENCHMARK_CAPTURE(BM_GlideFill, blended_bilinear, kBlendedTextured);
BENCHMARK_CAPTURE(BM_GlideFill, untextured_gouraud, kGouraud);
BENCHMARK_CAPTURE(BM_GlideFill, perspective_gouraud_textured, kPerspective);

// Small triangles (10 to 40 pixels): the cost of setting up a triangle.
void BM_GlideSmallTriangles(benchmark::State& state) {
    openBoard();
    setMode(kOpaqueTextured);
    // A maximum of 40 selects the short reach in triangles(). With so few pixels each, the time
    // per iteration is mostly set-up.
    std::vector<Tri> tris = triangles(10, 40);
    size_t i = 0;
    for (auto _ : state) {
        const Tri& t = tris[i++ % tris.size()];
        grDrawTriangle(&t.v[0], &t.v[1], &t.v[2]);
    }
    glideReset();
}
BENCHMARK(BM_GlideSmallTriangles);

void BM_GlideTexSource(benchmark::State& state) {
    openBoard();
    GrTexInfo info = texture(GR_TEXFMT_YIQ_422);
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    GuNccTable ncc{};
    // A triangle of two pixels' area, so that filling adds almost nothing to the cost of the state
    // calls.
    GrVertex a = vertex(0, 0, 0, 0, 0, 0, 0), b = vertex(2, 0, 0, 0, 0, 0, 0),
             c = vertex(0, 2, 0, 0, 0, 0, 0);
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    for (auto _ : state) {
        // As the translator issues it per textured packet: table, source, then a (tiny) draw.
        grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
        grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        grDrawTriangle(&a, &b, &c);
    }
    glideReset();
}
BENCHMARK(BM_GlideTexSource);

void BM_GlideDownload(benchmark::State& state) {
    openBoard();
    GrTexInfo info = texture(int(state.range(0)));
    // Taken once, outside the loop, for the throughput figure. The time it is divided by also
    // covers the source call and the draw.
    uint32_t bytes = grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    GrVertex a = vertex(0, 0, 0, 0, 0, 0, 0), b = vertex(2, 0, 0, 0, 0, 0, 0),
             c = vertex(0, 2, 0, 0, 0, 0, 0);
    for (auto _ : state) {
        // A download, then one draw from it (which decodes the new texels).
        grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        grDrawTriangle(&a, &b, &c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    glideReset();
}
// One format of one byte a texel and one of two.
BENCHMARK(BM_GlideDownload)->Arg(GR_TEXFMT_RGB_332)->Arg(GR_TEXFMT_ARGB_4444);

} // namespace
