// Fill rate of the board's hot modes on triangles of 200-2000 pixels, and the cost of grTexSource and
// of texture downloads.
#include <benchmark/benchmark.h>

#include "bench/fillscene.h"

namespace {

using namespace fillscene;

// Triangles of 200 to 2000 pixels (or 10 to 40), wholly on the 512 x 384 screen.
std::vector<Tri> triangles(double minArea = 200, double maxArea = 2000) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Tri> out;
    while (out.size() < 2000) {
        float x = 50 + unit(rng) * 400, y = 50 + unit(rng) * 280;
        Tri t;
        // About one texel a pixel, as world textures are mapped at this screen size.
        float s0 = unit(rng) * 255, t0 = unit(rng) * 255;
        for (GrVertex& v : t.v) {
            float reach = maxArea > 100 ? 90.0f : 12.0f;
            float dx = (unit(rng) - 0.5f) * reach, dy = (unit(rng) - 0.5f) * reach;
            v = vertex(x + dx, y + dy, 64 + unit(rng) * 191, 64 + unit(rng) * 191, 64 + unit(rng) * 191,
                       s0 + dx, t0 + dy);
        }
        double area = triangleArea(t.v);
        if (area < minArea || area > maxArea) continue;
        t.area = area;
        out.push_back(t);
    }
    return out;
}

void BM_GlideFill(benchmark::State& state, Mode m) {
    openBoard();
    setMode(m);
    std::vector<Tri> tris = triangles();
    if (m == Mode::kPerspective) {
        // Depth-textured triangles: each vertex at its own depth, s/w and t/w divided accordingly.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> depth(1, 4);
        for (Tri& t : tris)
            for (GrVertex& v : t.v) {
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
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    glideReset();
}
BENCHMARK_CAPTURE(BM_GlideFill, opaque_bilinear_modulated, Mode::kOpaque);
BENCHMARK_CAPTURE(BM_GlideFill, keyed_yiq_bilinear, Mode::kKeyed);
BENCHMARK_CAPTURE(BM_GlideFill, blended_bilinear, Mode::kBlended);
BENCHMARK_CAPTURE(BM_GlideFill, untextured_gouraud, Mode::kGouraud);
BENCHMARK_CAPTURE(BM_GlideFill, perspective_gouraud_textured, Mode::kPerspective);

// Small triangles (10 to 40 pixels): the cost of setting up a triangle.
void BM_GlideSmallTriangles(benchmark::State& state) {
    openBoard();
    setMode(Mode::kOpaque);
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
BENCHMARK(BM_GlideDownload)->Arg(GR_TEXFMT_RGB_332)->Arg(GR_TEXFMT_ARGB_4444);

} // namespace
