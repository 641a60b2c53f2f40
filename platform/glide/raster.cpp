// The rasteriser and pixel pipeline of the board.
//
// Vertices are snapped to 12.4 fixed point; a pixel is covered when its centre lies inside the
// triangle, or on a top or left edge. Colour and alpha are interpolated affinely, s/w, t/w and 1/w
// perspective-correctly. Every pixel goes through one pipeline in the board's order: texel fetch
// (bilinear, wrap), colour and alpha combine, chroma key, blend (saturating), 4 x 4 ordered dither to
// RGB 565, write.
//
// Two walkers drive the pipeline: the reference walker tests every pixel of the bounding box against
// the edge functions and evaluates every attribute from its plane; the span walker solves each row's
// span from the edges and steps the attributes along it, with loops specialised for the hot modes.
// Both produce the same pixels: coverage is exact integer arithmetic, attributes are planes in
// integer fixed point (or, for perspective, the same floating-point expression), and the per-pixel
// arithmetic is shared.
#include "platform/glide/board.h"
#include "platform/glide/simd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h> // SSE2 always; the AVX2 functions carry their own target
#define VUZ_GLIDE_SSE2 1
#else
#define VUZ_GLIDE_SSE2 0
#endif

namespace glideboard {

namespace {

// ---------------------------------------------------------------- arithmetic shared by both walkers

// a x b / 255 for 8-bit values, as (a b + 255) / 256: exact when either is 0 or 255, otherwise
// within one of the true product.
inline uint32_t mul8(uint32_t a, uint32_t b) {
    return (a * b + 255) >> 8;
}

inline uint32_t clamp8(int64_t fixed16) {
    int64_t v = fixed16 >> 16;
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline uint32_t expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
inline uint32_t expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

// 4 x 4 ordered dither: a channel v quantised to n levels is (v (n - 1) + T) / 255 rounded down, with
// the threshold T of the pixel's place in the 4 x 4 pattern. The thresholds span the middle of a step
// (58/255 to 208/255), so a colour that RGB 565 represents exactly is written unchanged, and other
// colours mix their two neighbours in the pattern.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr int ditherThreshold(int d) {
    return 53 + 5 * (2 * d + 1);
}

struct DitherTables {
    uint16_t r[16][256], g[16][256], b[16][256];
    DitherTables() {
        for (int d = 0; d < 16; ++d) {
            for (int v = 0; v < 256; ++v) {
                int q5 = (v * 31 + ditherThreshold(d)) / 255;
                int q6 = (v * 63 + ditherThreshold(d)) / 255;
                r[d][v] = uint16_t(q5 << 11);
                g[d][v] = uint16_t(q6 << 5);
                b[d][v] = uint16_t(q5);
            }
        }
    }
};
const DitherTables kDither;

// The thresholds (plus the rounding 1) of four pixels from a place in the 4 x 4 pattern, for the
// vector loops: entry 4 (py & 3) + (xl & 3) holds pixels xl..xl + 3 of row py as (b g r 0) lanes.
struct ThresholdRows {
    alignas(32) int16_t lanes[16][16];
    constexpr ThresholdRows() : lanes{} {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int j = 0; j < 4; ++j) {
                    const int16_t t = int16_t(ditherThreshold(kBayer[y][(x + j) & 3]) + 1);
                    int16_t* lane = lanes[4 * y + x] + 4 * j;
                    lane[0] = lane[1] = lane[2] = t, lane[3] = 0;
                }
    }
};
constexpr ThresholdRows kThresholdRows;

inline uint16_t dither565(uint32_t r, uint32_t g, uint32_t b, int px, int py) {
    int d = kBayer[py & 3][px & 3];
    return uint16_t(kDither.r[d][r] | kDither.g[d][g] | kDither.b[d][b]);
}

// ---------------------------------------------------------------- primitive set-up

struct Plane {
    int64_t base = 0, gx = 0, gy = 0; // value at pixel (px, py) = base + gy py + gx px
    int64_t at(int px, int py) const { return base + gy * py + gx * px; }
};
struct PlaneD {
    double base = 0, gx = 0, gy = 0;
};
// A perspective attribute: a row's value at px = 0 is evaluated in double and rounded to single
// precision; along the row each pixel adds gx px in single precision. Every step is one IEEE
// single-precision operation, so the vector loops reproduce it lane by lane.
struct PlaneF {
    double base = 0, gy = 0;
    float gx = 0;
    PlaneF() = default;
    explicit PlaneF(const PlaneD& d) : base(d.base), gy(d.gy), gx(float(d.gx)) {}
    float row(int py) const { return float(base + gy * py); }
    float at(float row, int px) const { return row + gx * float(px); }
    float at(int px, int py) const { return at(row(py), px); }
};

enum class ColSrc { Zero, Constant, Iterated, White };
struct PresetRow {
    ColSrc colour;
    bool texture; // the texel colour is multiplied in
};
// guColorCombineFunction presets 0..7; any other preset draws black.
constexpr PresetRow kPresets[8] = {
    {ColSrc::Zero, false}, {ColSrc::Constant, false}, {ColSrc::Iterated, false}, {ColSrc::Constant, false},
    {ColSrc::White, true}, {ColSrc::Constant, true},  {ColSrc::Iterated, true},  {ColSrc::Constant, true},
};

enum TexMode { kTexNone = 0, kTexBilinear = 1, kTexPoint = 2, kTexPerspective = 3 };

// Everything the pixel pipeline needs for one primitive.
struct Ctx {
    uint16_t* fb = nullptr;
    int width = 0, height = 0;

    ColSrc colour = ColSrc::Zero;
    bool colourTex = false; // texel colour enters the colour combine
    bool needTex = false;   // any texel is fetched
    bool bilinear = true;
    bool perspective = false;
    bool keyOn = false;
    uint64_t keyWide = 0;  // key colour as a widened texel
    uint32_t constant = 0; // ARGB
    int aFunc = 0, aFactor = 0, aLocal = 0, aOther = 0, aInvert = 0;
    int bSrc = GR_BLEND_ONE, bDst = GR_BLEND_ZERO;
    bool replace = false;       // the blend writes the source colour unchanged
    bool alphaConstant = false; // every pixel has alpha alphaValue
    uint32_t alphaValue = 0;

    Texture tex;
    uint32_t wmask = 0, hmask = 0;
    double texScale = 1; // texels per unit of s and t
    int simd = 0;        // the vector path of the span loops: 0 scalar, 1 SSE2, 2 AVX2

    Plane r, g, b, a;
    bool colourFits = false; // r, g and b stay in the int32 range over the whole screen
    Plane s, t;        // texel units, 16 fractional bits (affine)
    PlaneF sw, tw, ow; // perspective: (s/w, t/w) x texScale, and 1/w
};

struct Snapped {
    int32_t x, y; // 12.4
    const GrVertex* v;
};

int32_t snap(float f) {
    return int32_t(std::floor(double(f) * 16.0 + 0.5));
}

// Plane of one attribute through three snapped points; `scale` is the fixed-point factor.
struct PlaneSolver {
    double x0, y0, e1x, e1y, e2x, e2y, det;
    PlaneSolver(const Snapped& p0, const Snapped& p1, const Snapped& p2) {
        x0 = p0.x / 16.0;
        y0 = p0.y / 16.0;
        e1x = (p1.x - p0.x) / 16.0;
        e1y = (p1.y - p0.y) / 16.0;
        e2x = (p2.x - p0.x) / 16.0;
        e2y = (p2.y - p0.y) / 16.0;
        det = e1x * e2y - e2x * e1y;
    }
    PlaneD solve(double a0, double a1, double a2) const {
        double d1 = a1 - a0, d2 = a2 - a0;
        PlaneD p;
        p.gx = (d1 * e2y - d2 * e1y) / det;
        p.gy = (d2 * e1x - d1 * e2x) / det;
        // value at the centre of pixel (0, 0)
        p.base = a0 + p.gx * (0.5 - x0) + p.gy * (0.5 - y0);
        return p;
    }
    Plane solveFixed(double a0, double a1, double a2, double scale) const {
        PlaneD d = solve(a0, a1, a2);
        auto fix = [&](double v) {
            double f = v * scale;
            // Below 2^50, base + gy py + gx px cannot overflow for any pixel of the screen.
            if (!(std::fabs(f) < 0x1p50)) return int64_t(0); // also NaN
            return int64_t(f < 0 ? f - 0.5 : f + 0.5);       // to nearest, halves away from zero
        };
        return Plane{fix(d.base), fix(d.gx), fix(d.gy)};
    }
};

int bestSimdLevel();

// Builds the pipeline state from the registers. False when the primitive draws nothing.
bool buildCtxFresh(Ctx& c) {
    Board& bd = board();
    const Registers& r = bd.reg;
    c.simd = std::min(bestSimdLevel(), bd.simdLimit);
    c.fb = bd.back();
    c.width = bd.width;
    c.height = bd.height;
    PresetRow p = (r.colorCombine >= 0 && r.colorCombine < 8) ? kPresets[r.colorCombine] : PresetRow{};
    c.colour = p.colour;
    c.colourTex = p.texture;
    c.constant = r.constantColor;
    c.aFunc = r.alphaFunction;
    c.aFactor = r.alphaFactor;
    c.aLocal = r.alphaLocal;
    c.aOther = r.alphaOther;
    c.aInvert = r.alphaInvert;
    c.bSrc = r.blendSrc;
    c.bDst = r.blendDst;
    bool alphaTex = c.aFunc == GR_COMBINE_FUNCTION_SCALE_OTHER &&
                    (c.aOther == GR_COMBINE_OTHER_TEXTURE || c.aFactor == GR_COMBINE_FACTOR_TEXTURE_ALPHA);
    c.needTex = c.colourTex || alphaTex;
    if (c.needTex) {
        c.tex = currentTexture();
        if (c.tex.texels == nullptr) {
            // No texture to sample: a draw that shows texels draws nothing; one that only takes the
            // texture's alpha reads it as full.
            if (c.colourTex) return false;
            c.needTex = false;
        }
    }
    if (c.needTex) {
        c.wmask = uint32_t(c.tex.width - 1);
        c.hmask = uint32_t(c.tex.height - 1);
        c.texScale = c.tex.longSide / 256.0;
        c.bilinear = r.magFilter == GR_TEXTUREFILTER_BILINEAR;
    }
    c.keyOn = r.chromakeyOn && c.colourTex;
    c.keyWide = widenTexel(r.chromakeyValue & 0xFFFFFF);
    return true;
}

// The pipeline state of the last primitive and what it was built from: the registers, the tables
// the texture was decoded with, the decoded textures' generation and the buffer. Primitives of the
// same state (most of a frame's runs) copy it instead of building it again.
struct CtxCache {
    bool valid = false, draws = false;
    Registers reg;
    uint64_t nccKey[2] = {0, 0}, paletteKey = 0, textures = 0;
    const uint16_t* fb = nullptr;
    int width = 0, simdLimit = 0;
    Ctx ctx;
};
CtxCache gCtxCache;

// The cache, built again unless it holds the pipeline state of the registers as they are now.
const CtxCache& currentCtx() {
    Board& bd = board();
    CtxCache& k = gCtxCache;
    if (k.valid && k.fb == bd.back() && k.width == bd.width && k.simdLimit == bd.simdLimit &&
        k.textures == textureGeneration() && k.nccKey[0] == bd.nccKey[0] && k.nccKey[1] == bd.nccKey[1] &&
        k.paletteKey == bd.paletteKey && std::memcmp(&k.reg, &bd.reg, sizeof k.reg) == 0)
        return k;
    k.ctx = Ctx{};
    k.draws = buildCtxFresh(k.ctx);
    // The texture lookup may have decoded, and so moved the generation on: read it after.
    k.valid = true;
    k.reg = bd.reg;
    k.nccKey[0] = bd.nccKey[0], k.nccKey[1] = bd.nccKey[1], k.paletteKey = bd.paletteKey;
    k.textures = textureGeneration();
    k.fb = bd.back(), k.width = bd.width, k.simdLimit = bd.simdLimit;
    return k;
}

bool buildCtx(Ctx& c) {
    const CtxCache& k = currentCtx();
    c = k.ctx;
    return k.draws;
}

// Alpha combine of one pixel.
inline uint32_t combineAlpha(const Ctx& c, uint32_t iterA, uint32_t texA) {
    uint32_t constA = c.constant >> 24;
    uint32_t local = c.aLocal == GR_COMBINE_LOCAL_CONSTANT ? constA : iterA;
    uint32_t other = c.aOther == GR_COMBINE_OTHER_TEXTURE    ? texA
                     : c.aOther == GR_COMBINE_OTHER_CONSTANT ? constA
                                                             : iterA;
    uint32_t a;
    switch (c.aFunc) {
    case GR_COMBINE_FUNCTION_ZERO:
        a = 0;
        break;
    case GR_COMBINE_FUNCTION_SCALE_OTHER: {
        uint32_t f;
        switch (c.aFactor) {
        case GR_COMBINE_FACTOR_ZERO:
            f = 0;
            break;
        case GR_COMBINE_FACTOR_LOCAL:
        case GR_COMBINE_FACTOR_LOCAL_ALPHA:
            f = local;
            break;
        case GR_COMBINE_FACTOR_OTHER_ALPHA:
            f = other;
            break;
        case GR_COMBINE_FACTOR_TEXTURE_ALPHA:
            f = texA;
            break;
        default:
            f = 255;
            break;
        }
        a = mul8(other, f);
        break;
    }
    default: // LOCAL, LOCAL_ALPHA and the functions the game does not use
        a = local;
        break;
    }
    return c.aInvert ? 255 - a : a;
}

// A blend factor for one channel. `other` is the colour the factor may name: the destination's for
// the source factor (DST_COLOR), the source's for the destination factor (SRC_COLOR); both names share
// a value.
inline uint32_t blendFactor(int f, uint32_t a, uint32_t other) {
    switch (f) {
    case GR_BLEND_ZERO:
        return 0;
    case GR_BLEND_SRC_ALPHA:
        return a;
    case GR_BLEND_SRC_COLOR:
        return other;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA:
        return 255 - a;
    case GR_BLEND_ONE_MINUS_SRC_COLOR:
        return 255 - other;
    case GR_BLEND_ONE_MINUS_DST_ALPHA:
        return 0; // no alpha buffer: destination alpha reads as 255
    default:
        return 255; // ONE, DST_ALPHA
    }
}
inline uint32_t blendChannel(const Ctx& c, uint32_t s, uint32_t d, uint32_t a) {
    uint32_t v = mul8(s, blendFactor(c.bSrc, a, d)) + mul8(d, blendFactor(c.bDst, a, s));
    return v > 255 ? 255 : v;
}

// Whether the alpha of every pixel is one value, and which.
bool constantAlpha(const Ctx& c, uint32_t& value) {
    bool iterUsed = c.aLocal == GR_COMBINE_LOCAL_ITERATED || c.aOther == GR_COMBINE_OTHER_ITERATED;
    bool texUsed = c.needTex && c.tex.hasAlpha;
    if (iterUsed && !(c.a.gx == 0 && c.a.gy == 0)) return false;
    if (texUsed && c.aFunc == GR_COMBINE_FUNCTION_SCALE_OTHER) return false;
    value = combineAlpha(c, clamp8(c.a.base), 255);
    return true;
}

// Channels of a widened texel.
inline uint32_t texA(uint64_t x) {
    return uint32_t(x >> 48);
}
inline uint32_t texR(uint64_t x) {
    return uint32_t(x >> 32) & 255;
}
inline uint32_t texG(uint64_t x) {
    return uint32_t(x >> 16) & 255;
}
inline uint32_t texB(uint64_t x) {
    return uint32_t(x) & 255;
}
constexpr uint64_t kTexRGB = 0x000000FF00FF00FFull;

// The texture as the sampler reads it; a small value the span loops keep in registers.
struct Sampler {
    const uint64_t* texels;
    uint32_t wmask, hmask, stride;
};

inline Sampler samplerOf(const Ctx& c) {
    return Sampler{c.tex.texels, c.wmask, c.hmask, uint32_t(c.tex.stride)};
}

// s and t in texel units with 16 fractional bits, wrapped modulo 2^32.
inline uint64_t samplePoint(Sampler sp, uint32_t s, uint32_t t) {
    return sp.texels[((t >> 16) & sp.hmask) * sp.stride + ((s >> 16) & sp.wmask)];
}

// Texel centres sit at half-texel positions, so the bilinear footprint starts half a texel back: the
// filter takes s and t less half a texel.
constexpr uint32_t kHalfTexel = 0x8000;

// Bilinear filter with 8-bit fractions of s and t less half a texel: the four weights sum to 256, each
// channel is (sum of weight x texel) / 256 rounded down.
inline uint64_t sampleBilinear(Sampler sp, uint32_t sh, uint32_t th) {
    uint32_t fu = (sh >> 8) & 255, fv = (th >> 8) & 255;
    uint32_t at = ((th >> 16) & sp.hmask) * sp.stride + ((sh >> 16) & sp.wmask);
    // The weights in 32 bits, each at most 256; widened only for the multiply, so that no lane of a
    // texel reaches the next.
    uint32_t w11 = (fu * fv) >> 8, w10 = fu - w11, w01 = fv - w11, w00 = 256 - fu - fv + w11;
    const uint64_t* p = sp.texels + at;
    uint64_t sum = p[0] * uint64_t(w00) + p[1] * uint64_t(w10) + p[sp.stride] * uint64_t(w01) +
                   p[sp.stride + 1] * uint64_t(w11);
    return (sum >> 8) & 0x00FF00FF00FF00FFull;
}

inline uint64_t sampleTexel(Sampler sp, uint32_t s, uint32_t t, bool bilinear) {
    return bilinear ? sampleBilinear(sp, s - kHalfTexel, t - kHalfTexel) : samplePoint(sp, s, t);
}

// Float to int32 with truncation, as the x86 conversion instruction does it: NaN and values outside
// the int32 range give INT32_MIN.
inline int32_t truncToInt(float v) {
    return (v >= -2147483648.0f && v < 2147483648.0f) ? int32_t(v) : INT32_MIN;
}

// A texel coordinate to 16.16 fixed point. It is first reduced modulo 2^15 texels (exact in single
// precision: past 2^15 the value has no bits below 2^-8), so any coordinate up to 2^46 texels keeps
// the fractional bits the sampler reads; textures are at most 256 texels a side, so the reduction
// never changes which texel is read.
inline uint32_t toFixedTexel(float v) {
    int32_t k = truncToInt(v * 0x1p-15f);
    float r = v - float(k) * 0x1p15f;
    return uint32_t(truncToInt(r * 65536.0f));
}

// The per-pixel divide: one single-precision reciprocal of 1/w, two multiplies.
inline void perspectiveCoords(float sw, float tw, float ow, uint32_t& s, uint32_t& t) {
    float w = 1.0f / ow;
    s = toFixedTexel(sw * w);
    t = toFixedTexel(tw * w);
}

// One pixel of the generic pipeline: colour components and alpha are 16.16 plane values, s and t the
// fixed texel coordinates. Writes the back buffer unless the chroma key discards the pixel.
inline void shadePixel(const Ctx& c, int px, int py, int64_t ir, int64_t ig, int64_t ib, int64_t ia,
                       uint32_t s, uint32_t t) {
    uint64_t texel = 0x00FF00FF00FF00FFull;
    if (c.needTex) texel = sampleTexel(samplerOf(c), s, t, c.bilinear);
    if (c.keyOn && (texel & kTexRGB) == c.keyWide) return;
    uint32_t cr, cg, cb;
    switch (c.colour) {
    case ColSrc::Constant:
        cr = (c.constant >> 16) & 255, cg = (c.constant >> 8) & 255, cb = c.constant & 255;
        break;
    case ColSrc::Iterated:
        cr = clamp8(ir), cg = clamp8(ig), cb = clamp8(ib);
        break;
    case ColSrc::White:
        cr = cg = cb = 255;
        break;
    default:
        cr = cg = cb = 0;
        break;
    }
    if (c.colourTex) {
        cr = mul8(cr, texR(texel));
        cg = mul8(cg, texG(texel));
        cb = mul8(cb, texB(texel));
    }
    uint16_t* dst = c.fb + py * c.width + px;
    if (!c.replace) {
        uint32_t a = combineAlpha(c, clamp8(ia), texA(texel));
        uint32_t d = *dst;
        uint32_t dr = expand5(d >> 11), dg = expand6((d >> 5) & 63), db = expand5(d & 31);
        cr = blendChannel(c, cr, dr, a);
        cg = blendChannel(c, cg, dg, a);
        cb = blendChannel(c, cb, db, a);
    }
    *dst = dither565(cr, cg, cb, px, py);
}

// ---------------------------------------------------------------- coverage

// Edge function of a -> b at pixel centres, oriented so the inside is >= 0 (after the fill-rule bias).
struct Edge {
    int64_t e0 = 0, ex = 0, ey = 0; // value at pixel (0, 0), step per pixel in x and in y
    int64_t at(int px, int py) const { return e0 + ex * px + ey * py; }
};

Edge makeEdge(const Snapped& a, const Snapped& b) {
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    // E(p) = dx (p.y - a.y) - dy (p.x - a.x), at p = (16 px + 8, 16 py + 8).
    Edge e;
    e.ex = -16 * dy;
    e.ey = 16 * dx;
    e.e0 = dx * (8 - int64_t(a.y)) - dy * (8 - int64_t(a.x));
    // Top edge (horizontal, inside below) and left edges (going up) own their boundary pixels.
    bool topLeft = (dy == 0 && dx > 0) || dy < 0;
    if (!topLeft) e.e0 -= 1;
    return e;
}

int64_t floorDiv(int64_t a, int64_t b) { // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

struct Triangle {
    Edge e[3];
    int x0, x1, y0, y1; // inclusive pixel bounds, clipped to the screen; empty when x0 > x1
};

bool makeTriangle(Snapped p0, Snapped p1, Snapped p2, int width, int height, Triangle& tri) {
    int64_t area = int64_t(p1.x - p0.x) * (p2.y - p0.y) - int64_t(p2.x - p0.x) * (p1.y - p0.y);
    if (area == 0) return false;
    if (area < 0) std::swap(p1, p2);
    tri.e[0] = makeEdge(p0, p1);
    tri.e[1] = makeEdge(p1, p2);
    tri.e[2] = makeEdge(p2, p0);
    int32_t minx = std::min({p0.x, p1.x, p2.x}), maxx = std::max({p0.x, p1.x, p2.x});
    int32_t miny = std::min({p0.y, p1.y, p2.y}), maxy = std::max({p0.y, p1.y, p2.y});
    tri.x0 = int(std::max<int64_t>(0, floorDiv(minx, 16)));
    tri.x1 = int(std::min<int64_t>(width - 1, floorDiv(maxx, 16)));
    tri.y0 = int(std::max<int64_t>(0, floorDiv(miny, 16)));
    tri.y1 = int(std::min<int64_t>(height - 1, floorDiv(maxy, 16)));
    return tri.x0 <= tri.x1 && tri.y0 <= tri.y1;
}

// The covered spans of the rows from one to the next, stepped in integers. A horizontal edge bounds
// the rows (v = e0 + ey py >= 0), so it narrows the first and last row once. Every other edge bounds
// a row at the smallest px with v + ex px >= 0 (ex > 0, a left bound) or the largest (ex < 0, a right
// bound): with d = |ex|, px >= -floor(v / d) or px <= floor(v / d). The quotient is kept with its
// remainder in [0, d), and each row adds ey to them: no division and no floating point per row. A
// triangle has at most two bounds on a side; a side with one takes a second that never binds.
class RowSpans {
  public:
    explicit RowSpans(const Triangle& tri) : x0_(tri.x0), x1_(tri.x1) {
        int64_t first = tri.y0, last = tri.y1;
        for (const Edge& e : tri.e) {
            if (e.ex != 0) continue;
            if (e.ey > 0)
                first = std::max(first, -floorDiv(e.e0, e.ey));
            else if (e.ey < 0)
                last = std::min(last, floorDiv(e.e0, -e.ey));
            else if (e.e0 < 0)
                last = first - 1;
        }
        first_ = int(std::min<int64_t>(first, tri.y1 + 1)), last_ = int(std::max<int64_t>(last, tri.y0 - 1));
        int nl = 0, nr = 0;
        for (const Edge& e : tri.e) {
            if (e.ex == 0) continue;
            Bound& b = e.ex > 0 ? left_[nl++] : right_[nr++];
            const int64_t v = e.e0 + e.ey * first_;
            b.d = e.ex > 0 ? e.ex : -e.ex;
            b.q = floorDiv(v, b.d);
            b.r = v - b.q * b.d;
            b.dq = floorDiv(e.ey, b.d);
            b.dr = e.ey - b.dq * b.d;
        }
        for (; nl < 2; ++nl)
            left_[nl] = Bound{-x0_, 0, 1, 0, 0};
        for (; nr < 2; ++nr)
            right_[nr] = Bound{x1_, 0, 1, 0, 0};
    }
    int first() const { return first_; }
    int last() const { return last_; }
    // The span of the current row: [xl, xr], empty when xl > xr.
    void span(int& xl, int& xr) const {
        const int64_t lo = std::max({x0_, -left_[0].q, -left_[1].q});
        const int64_t hi = std::min({x1_, right_[0].q, right_[1].q});
        if (lo > hi) {
            xl = 1, xr = 0;
            return;
        }
        xl = int(lo), xr = int(hi); // inside [x0, x1]
    }
    // Moves to the next row.
    void next() {
        step(left_[0]), step(left_[1]), step(right_[0]), step(right_[1]);
    }
    // The four bounds' quotients, remainders, divisors and steps, left bounds first; and the
    // primitive's columns (for a walker that steps them its own way, as next() and span() do).
    void bounds(int64_t q[4], int64_t r[4], int64_t d[4], int64_t dq[4], int64_t dr[4]) const {
        const Bound* all[4] = {&left_[0], &left_[1], &right_[0], &right_[1]};
        for (int i = 0; i < 4; ++i)
            q[i] = all[i]->q, r[i] = all[i]->r, d[i] = all[i]->d, dq[i] = all[i]->dq, dr[i] = all[i]->dr;
    }
    int64_t x0() const { return x0_; }
    int64_t x1() const { return x1_; }

  private:
    struct Bound {
        int64_t q, r, d, dq, dr; // floor(v / d), v - q d, and their steps per row
    };
    static void step(Bound& b) {
        b.r += b.dr;
        const bool carry = b.r >= b.d;
        b.r -= carry ? b.d : 0;
        b.q += b.dq + carry;
    }
    Bound left_[2], right_[2];
    int64_t x0_, x1_;
    int first_, last_;
};

// ---------------------------------------------------------------- walkers

void referenceWalk(const Ctx& c, const Triangle& tri) {
    for (int py = tri.y0; py <= tri.y1; ++py) {
        for (int px = tri.x0; px <= tri.x1; ++px) {
            if (tri.e[0].at(px, py) < 0 || tri.e[1].at(px, py) < 0 || tri.e[2].at(px, py) < 0) continue;
            uint32_t s = 0, t = 0;
            if (c.needTex) {
                if (c.perspective) {
                    perspectiveCoords(c.sw.at(px, py), c.tw.at(px, py), c.ow.at(px, py), s, t);
                } else {
                    s = uint32_t(uint64_t(c.s.at(px, py)));
                    t = uint32_t(uint64_t(c.t.at(px, py)));
                }
            }
            shadePixel(c, px, py, c.r.at(px, py), c.g.at(px, py), c.b.at(px, py), c.a.at(px, py), s, t);
        }
    }
}

// Generic span loop: every mode, attributes stepped along the span.
void spanGeneric(const Ctx& c, int py, int xl, int xr) {
    int64_t r = c.r.at(xl, py), g = c.g.at(xl, py), b = c.b.at(xl, py), a = c.a.at(xl, py);
    uint32_t s = uint32_t(uint64_t(c.s.at(xl, py))), t = uint32_t(uint64_t(c.t.at(xl, py)));
    float swRow = c.sw.row(py), twRow = c.tw.row(py), owRow = c.ow.row(py);
    for (int px = xl; px <= xr; ++px) {
        uint32_t ss = s, tt = t;
        if (c.needTex && c.perspective)
            perspectiveCoords(c.sw.at(swRow, px), c.tw.at(twRow, px), c.ow.at(owRow, px), ss, tt);
        shadePixel(c, px, py, r, g, b, a, ss, tt);
        r += c.r.gx, g += c.g.gx, b += c.b.gx, a += c.a.gx;
        s += uint32_t(uint64_t(c.s.gx)), t += uint32_t(uint64_t(c.t.gx));
    }
}

// Texels of a span, filtered, into `out`. Kept scalar: GCC would otherwise vectorise the 64-bit
// multiplies with SSE2, whose emulation of them is slower than the scalar ones.
template <bool BILINEAR>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void fetchSpan(Sampler sp, uint32_t s, uint32_t t, uint32_t sgx, uint32_t tgx, int n, uint64_t* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = BILINEAR ? sampleBilinear(sp, s, t) : samplePoint(sp, s, t);
        s += sgx, t += tgx;
    }
}

// Dither tables of one pixel position: the three channel tables of its threshold.
struct DitherCell {
    const uint16_t *r, *g, *b;
};

// The blend rows the game uses, as (source factor, destination factor) pairs.
enum BlendPair { kAddScaled, kOver, kDarken, kAdd, kBothAlpha, kPairCount };
struct BlendPairRow {
    int src, dst;
};
constexpr BlendPairRow kBlendPairs[kPairCount] = {
    {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE},
    {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA},
    {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR},
    {GR_BLEND_ONE, GR_BLEND_ONE},
    {GR_BLEND_SRC_ALPHA, GR_BLEND_SRC_ALPHA},
};

// ---------------------------------------------------------------- vector paths
//
// The span loops' texel fetch (perspective or affine coordinates, bilinear filter) and their combine
// have vector versions: SSE2, four pixels at a time, and AVX2, eight, chosen at run time from the CPU;
// the portable scalar loops serve other machines. All compute the reference arithmetic lane by lane:
// single-precision IEEE operations for the perspective divide, and for the filter and combine the
// same integer steps in 16- and 32-bit lanes, which never overflow.

#if VUZ_GLIDE_SSE2
#define VUZ_GLIDE_INLINE inline __attribute__((always_inline))

int detectSimd() {
#if defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return 2;
#endif
    return 1;
}

// toFixedTexel in four lanes.
VUZ_GLIDE_INLINE __m128i toFixedTexel4(__m128 v) {
    __m128i k = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(0x1p-15f)));
    __m128 r = _mm_sub_ps(v, _mm_mul_ps(_mm_cvtepi32_ps(k), _mm_set1_ps(0x1p15f)));
    return _mm_cvttps_epi32(_mm_mul_ps(r, _mm_set1_ps(65536.0f)));
}

// The row values of the three perspective planes and their steps.
struct PerspectiveRow {
    float sw, tw, ow, gsw, gtw, gow;
    PerspectiveRow(const Ctx& c, int py)
        : sw(c.sw.row(py)), tw(c.tw.row(py)), ow(c.ow.row(py)), gsw(c.sw.gx), gtw(c.tw.gx), gow(c.ow.gx) {}
};

// perspectiveCoords of the four pixels whose x (as floats) are in `px`.
VUZ_GLIDE_INLINE void perspective4(const PerspectiveRow& r, __m128 px, __m128i& s, __m128i& t) {
    __m128 ow = _mm_add_ps(_mm_set1_ps(r.ow), _mm_mul_ps(_mm_set1_ps(r.gow), px));
    __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), ow);
    __m128 sw = _mm_add_ps(_mm_set1_ps(r.sw), _mm_mul_ps(_mm_set1_ps(r.gsw), px));
    __m128 tw = _mm_add_ps(_mm_set1_ps(r.tw), _mm_mul_ps(_mm_set1_ps(r.gtw), px));
    s = toFixedTexel4(_mm_mul_ps(sw, w));
    t = toFixedTexel4(_mm_mul_ps(tw, w));
}

// Texel offsets and bilinear weights of four pixels (s and t less half a texel). Each 32-bit lane of
// w0 holds (w00, w10) and of w1 (w01, w11) as 16-bit halves, ready for a multiply-add against two
// interleaved texels.
struct Footprint4 {
    __m128i at, w0, w1;
};
VUZ_GLIDE_INLINE __m128i texelOffsets4(const Sampler& sp, __m128i s, __m128i t) {
    __m128i col = _mm_and_si128(_mm_srli_epi32(s, 16), _mm_set1_epi32(int(sp.wmask)));
    __m128i row = _mm_and_si128(_mm_srli_epi32(t, 16), _mm_set1_epi32(int(sp.hmask)));
    // row < 256 and stride <= 257: the 16-bit multiply-add gives the whole product.
    return _mm_add_epi32(_mm_madd_epi16(row, _mm_set1_epi32(int(sp.stride))), col);
}
VUZ_GLIDE_INLINE Footprint4 footprint4(const Sampler& sp, __m128i s, __m128i t) {
    const __m128i m255 = _mm_set1_epi32(255);
    __m128i fu = _mm_and_si128(_mm_srli_epi32(s, 8), m255), fv = _mm_and_si128(_mm_srli_epi32(t, 8), m255);
    __m128i w11 = _mm_srli_epi32(_mm_mullo_epi16(fu, fv), 8); // fu fv < 2^16: the low half is exact
    __m128i w10 = _mm_sub_epi32(fu, w11), w01 = _mm_sub_epi32(fv, w11);
    __m128i w00 = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(256), fu), fv), w11);
    return Footprint4{texelOffsets4(sp, s, t), _mm_or_si128(w00, _mm_slli_epi32(w10, 16)),
                      _mm_or_si128(w01, _mm_slli_epi32(w11, 16))};
}

// Interleaves the channels of two neighbouring widened texels: (b0 b1 g0 g1 r0 r1 a0 a1).
VUZ_GLIDE_INLINE __m128i texelPair(const uint64_t* p) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_unpacklo_epi16(x, _mm_srli_si128(x, 8));
}

// The filtered texel of lane J as four 32-bit channels (b g r a).
template <int J> VUZ_GLIDE_INLINE __m128i bilinearLane(const Sampler& sp, const Footprint4& f) {
    int at = _mm_cvtsi128_si32(_mm_shuffle_epi32(f.at, J * 0x55));
    const uint64_t* p = sp.texels + at;
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(texelPair(p), _mm_shuffle_epi32(f.w0, J * 0x55)),
                                _mm_madd_epi16(texelPair(p + sp.stride), _mm_shuffle_epi32(f.w1, J * 0x55)));
    return _mm_srli_epi32(sum, 8);
}

VUZ_GLIDE_INLINE void bilinear4(const Sampler& sp, __m128i s, __m128i t, uint64_t* out) {
    Footprint4 f = footprint4(sp, s, t);
    __m128i t01 = _mm_packs_epi32(bilinearLane<0>(sp, f), bilinearLane<1>(sp, f));
    __m128i t23 = _mm_packs_epi32(bilinearLane<2>(sp, f), bilinearLane<3>(sp, f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), t01);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), t23);
}

VUZ_GLIDE_INLINE void point4(const Sampler& sp, __m128i s, __m128i t, uint64_t* out) {
    __m128i at = texelOffsets4(sp, s, t);
    out[0] = sp.texels[_mm_cvtsi128_si32(at)];
    out[1] = sp.texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0x55))];
    out[2] = sp.texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xAA))];
    out[3] = sp.texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xFF))];
}

// The span's texels, filtered, four at a time: `out` receives n rounded up to a multiple of 4.
template <bool PERSPECTIVE, bool BILINEAR>
void fetchSse2(const Ctx& c, int py, int xl, int n, uint64_t* out) {
    const Sampler sp = samplerOf(c);
    const __m128i half = _mm_set1_epi32(BILINEAR ? int(kHalfTexel) : 0);
    if constexpr (PERSPECTIVE) {
        const PerspectiveRow row(c, py);
        __m128 px = _mm_add_ps(_mm_set1_ps(float(xl)), _mm_set_ps(3, 2, 1, 0));
        for (int i = 0; i < n; i += 4) {
            __m128i s, t;
            perspective4(row, px, s, t);
            px = _mm_add_ps(px, _mm_set1_ps(4));
            s = _mm_sub_epi32(s, half), t = _mm_sub_epi32(t, half);
            BILINEAR ? bilinear4(sp, s, t, out + i) : point4(sp, s, t, out + i);
        }
    } else {
        uint32_t s0 = uint32_t(uint64_t(c.s.at(xl, py))), t0 = uint32_t(uint64_t(c.t.at(xl, py)));
        uint32_t ds = uint32_t(uint64_t(c.s.gx)), dt = uint32_t(uint64_t(c.t.gx));
        __m128i s = _mm_sub_epi32(
            _mm_add_epi32(_mm_set1_epi32(int(s0)), _mm_set_epi32(int(3 * ds), int(2 * ds), int(ds), 0)),
            half);
        __m128i t = _mm_sub_epi32(
            _mm_add_epi32(_mm_set1_epi32(int(t0)), _mm_set_epi32(int(3 * dt), int(2 * dt), int(dt), 0)),
            half);
        const __m128i s4 = _mm_set1_epi32(int(4 * ds)), t4 = _mm_set1_epi32(int(4 * dt));
        for (int i = 0; i < n; i += 4) {
            BILINEAR ? bilinear4(sp, s, t, out + i) : point4(sp, s, t, out + i);
            s = _mm_add_epi32(s, s4), t = _mm_add_epi32(t, t4);
        }
    }
}

// The same with the perspective divide eight lanes wide.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i toFixedTexel8(__m256 v) {
    __m256i k = _mm256_cvttps_epi32(_mm256_mul_ps(v, _mm256_set1_ps(0x1p-15f)));
    __m256 r = _mm256_sub_ps(v, _mm256_mul_ps(_mm256_cvtepi32_ps(k), _mm256_set1_ps(0x1p15f)));
    return _mm256_cvttps_epi32(_mm256_mul_ps(r, _mm256_set1_ps(65536.0f)));
}

template <bool PERSPECTIVE, bool BILINEAR>
__attribute__((target("avx2"))) void fetchAvx2(const Ctx& c, int py, int xl, int n, uint64_t* out) {
    if constexpr (!PERSPECTIVE) {
        fetchSse2<false, BILINEAR>(c, py, xl, n, out);
    } else {
        const Sampler sp = samplerOf(c);
        const __m128i half = _mm_set1_epi32(BILINEAR ? int(kHalfTexel) : 0);
        const PerspectiveRow r(c, py);
        const __m256 rsw = _mm256_set1_ps(r.sw), rtw = _mm256_set1_ps(r.tw), row = _mm256_set1_ps(r.ow);
        const __m256 gsw = _mm256_set1_ps(r.gsw), gtw = _mm256_set1_ps(r.gtw), gow = _mm256_set1_ps(r.gow);
        __m256 px = _mm256_add_ps(_mm256_set1_ps(float(xl)), _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0));
        for (int i = 0; i < n; i += 8) {
            __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(row, _mm256_mul_ps(gow, px)));
            __m256i s = toFixedTexel8(_mm256_mul_ps(_mm256_add_ps(rsw, _mm256_mul_ps(gsw, px)), w));
            __m256i t = toFixedTexel8(_mm256_mul_ps(_mm256_add_ps(rtw, _mm256_mul_ps(gtw, px)), w));
            px = _mm256_add_ps(px, _mm256_set1_ps(8));
            __m128i slo = _mm_sub_epi32(_mm256_castsi256_si128(s), half);
            __m128i tlo = _mm_sub_epi32(_mm256_castsi256_si128(t), half);
            __m128i shi = _mm_sub_epi32(_mm256_extracti128_si256(s, 1), half);
            __m128i thi = _mm_sub_epi32(_mm256_extracti128_si256(t, 1), half);
            if constexpr (BILINEAR) {
                bilinear4(sp, slo, tlo, out + i);
                if (i + 4 < n) bilinear4(sp, shi, thi, out + i + 4);
            } else {
                point4(sp, slo, tlo, out + i);
                if (i + 4 < n) point4(sp, shi, thi, out + i + 4);
            }
        }
    }
}

// Iterated colour of four pixels in 32-bit lanes (16.16), when the whole span's values fit.
struct IterLanes {
    __m128i r, g, b, dr, dg, db;
    static bool fits(const Plane& p, int x0, int x1, int py) {
        int64_t a = p.at(x0, py), z = p.at(x1, py);
        return a >= INT32_MIN && a <= INT32_MAX && z >= INT32_MIN && z <= INT32_MAX;
    }
    static __m128i start(const Plane& p, int x, int py) {
        int64_t v = p.at(x, py);
        auto lane = [&](int j) { return int(uint32_t(uint64_t(v + j * p.gx))); };
        return _mm_set_epi32(lane(3), lane(2), lane(1), lane(0));
    }
    static __m128i step(const Plane& p) { return _mm_set1_epi32(int(uint32_t(uint64_t(4 * p.gx)))); }
    // Whether the three colour planes of `c` stay in 32-bit lanes over [x0, x1] of row py.
    static bool fitsColour(const Ctx& c, int x0, int x1, int py) {
        return c.colourFits || (fits(c.r, x0, x1, py) && fits(c.g, x0, x1, py) && fits(c.b, x0, x1, py));
    }
    static IterLanes of(const Ctx& c, int x, int py) {
        return IterLanes{start(c.r, x, py), start(c.g, x, py), start(c.b, x, py),
                         step(c.r),         step(c.g),         step(c.b)};
    }
    // clamp8 of the next four pixels' colours into `col` as (b0 g0 r0 0 b1 g1 r1 0) and
    // (b2 g2 r2 0 b3 g3 r3 0), then a step of four; the 16-bit saturation keeps the clamp's result.
    VUZ_GLIDE_INLINE void next(__m128i col[2]) {
        const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
        __m128i rg = _mm_packs_epi32(_mm_srai_epi32(r, 16), _mm_srai_epi32(g, 16));
        __m128i bz = _mm_packs_epi32(_mm_srai_epi32(b, 16), zero);
        rg = _mm_min_epi16(_mm_max_epi16(rg, zero), c255);
        bz = _mm_min_epi16(_mm_max_epi16(bz, zero), c255);
        __m128i bg = _mm_unpacklo_epi16(bz, _mm_unpackhi_epi64(rg, rg));
        __m128i r0 = _mm_unpacklo_epi16(rg, zero);
        col[0] = _mm_unpacklo_epi32(bg, r0);
        col[1] = _mm_unpackhi_epi32(bg, r0);
        r = _mm_add_epi32(r, dr), g = _mm_add_epi32(g, dg), b = _mm_add_epi32(b, db);
    }
};

// Dither thresholds (plus the rounding 1) of pixel pairs (xl, xl + 1) and (xl + 2, xl + 3) of row py.
inline void thresholdPairs(int py, int xl, __m128i thr[2]) {
    const int16_t* lanes = kThresholdRows.lanes[4 * (py & 3) + (xl & 3)];
    thr[0] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    thr[1] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8));
}

// A constant of the eight-pixel loops made opaque to the compiler, so that it is kept (in a register
// or on the stack) once for a primitive instead of being built again for every row.
template <typename V> __attribute__((target("avx2"))) VUZ_GLIDE_INLINE V opaque(V v) {
    asm("" : "+x"(v));
    return v;
}

// Eight 32-bit lanes v + j step (j = 0..7), wrapped to 32 bits, and their step of eight.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i start8(int64_t v, int64_t step) {
    return _mm256_add_epi32(_mm256_set1_epi32(int(uint32_t(uint64_t(v)))),
                            _mm256_mullo_epi32(_mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0),
                                               _mm256_set1_epi32(int(uint32_t(uint64_t(step))))));
}
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i step8(int64_t step) {
    return _mm256_set1_epi32(int(uint32_t(uint64_t(8 * step))));
}

// Two neighbouring texels at `lo` (low half) and two at `hi` (high half).
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i texelPairs(const char* lo, const char* hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

// The filter of pixels 2J (low half) and 2J + 1 (high half) in 16-bit lanes, before the sum of its
// two columns: each half holds (t00 w00 + t01 w01) of the pixel's channels, then (t10 w10 + t11 w11).
// Every product and every sum stays below 2^16: the weights sum to 256 and a channel is at most 255,
// so the sums are at most 255 x 256 and the lanes never carry. The weights come as w0 and w1 of
// footprint order: the even pixels' in the low half, the odd pixels' in the high half, so that dword
// J of each half is the pair's; a byte shuffle spreads its (w00, w10) to four lanes each. `at` holds
// the pixels' texel offsets in bytes, from the texture's first row (`row0`) and from the next
// (`row1`): unsigned, so that they serve as addresses as they are.
template <int J>
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i bilinearColumns(const char* row0, const char* row1,
                                                                         const uint32_t* at, __m256i w0, __m256i w1) {
    constexpr char l = char(4 * J), h = char(4 * J + 1), l2 = char(4 * J + 2), h2 = char(4 * J + 3);
    const __m256i spread = _mm256_setr_epi8(l, h, l, h, l, h, l, h, l2, h2, l2, h2, l2, h2, l2, h2, //
                                            l, h, l, h, l, h, l, h, l2, h2, l2, h2, l2, h2, l2, h2);
    const uint32_t a = at[2 * J], b = at[2 * J + 1];
    return _mm256_add_epi16(_mm256_mullo_epi16(texelPairs(row0 + a, row0 + b), _mm256_shuffle_epi8(w0, spread)),
                            _mm256_mullo_epi16(texelPairs(row1 + a, row1 + b), _mm256_shuffle_epi8(w1, spread)));
}

// Two pairs' columns (pixels 2J, 2J + 1 and 2J + 2, 2J + 3) summed and scaled: the four pixels'
// filtered texels, four 16-bit lanes (b g r a) each, in pixel order.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i bilinearFour(__m256i even, __m256i odd) {
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd));
    return _mm256_permute4x64_epi64(_mm256_srli_epi16(sum, 8), _MM_SHUFFLE(3, 1, 2, 0));
}

// The texels of a row, eight pixels at a time, in registers: coordinates (the perspective divide or
// the affine step), the bilinear footprint, and two pixels' filter in each 256-bit register.
// What stays the same over the primitive is set once; `start` places it at a row's first pixel.
// `next` gives pixels 0..3 and 4..7 of the group, four 16-bit lanes (b g r a) each, in pixel order.
template <int TEX> struct Texels8 {
    Sampler sp;
    __m256 rsw, rtw, row, gsw, gtw, gow, px;
    __m256d planeBase, planeGy; // the perspective planes' (sw, tw, ow) terms of PlaneF::row
    __m256i s, t, ds, dt, sRamp, tRamp, stride, wmask, hmask, m255, c256, half, outside;

    __attribute__((target("avx2"))) explicit Texels8(const Ctx& c) : sp(samplerOf(c)) {
        const __m256i half = _mm256_set1_epi32(int(kHalfTexel));
        gsw = _mm256_set1_ps(c.sw.gx), gtw = _mm256_set1_ps(c.tw.gx), gow = _mm256_set1_ps(c.ow.gx);
        planeBase = _mm256_setr_pd(c.sw.base, c.tw.base, c.ow.base, 0);
        planeGy = _mm256_setr_pd(c.sw.gy, c.tw.gy, c.ow.gy, 0);
        rsw = rtw = row = px = _mm256_setzero_ps();
        s = t = ds = dt = sRamp = tRamp = _mm256_setzero_si256();
        if constexpr (TEX == kTexBilinear) {
            // Lane j starts j steps on, less half a texel (all modulo 2^32).
            sRamp = _mm256_sub_epi32(start8(0, c.s.gx), half), ds = step8(c.s.gx);
            tRamp = _mm256_sub_epi32(start8(0, c.t.gx), half), dt = step8(c.t.gx);
        }
        stride = _mm256_set1_epi32(int(sp.stride));
        wmask = _mm256_set1_epi32(int(sp.wmask)), hmask = _mm256_set1_epi32(int(sp.hmask));
        m255 = opaque(_mm256_set1_epi32(255)), c256 = opaque(_mm256_set1_epi32(256));
        this->half = opaque(half), outside = opaque(_mm256_set1_epi32(INT32_MIN));
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void start(const Ctx& c, int py, int xl) {
        if constexpr (TEX == kTexPerspective) {
            // PlaneF::row of the three planes: the same double operations, then to single precision.
            const __m128 rows =
                _mm256_cvtpd_ps(_mm256_add_pd(planeBase, _mm256_mul_pd(planeGy, _mm256_set1_pd(double(py)))));
            rsw = _mm256_broadcastss_ps(rows);
            rtw = _mm256_broadcastss_ps(_mm_shuffle_ps(rows, rows, 1));
            row = _mm256_broadcastss_ps(_mm_shuffle_ps(rows, rows, 2));
            px = _mm256_add_ps(_mm256_set1_ps(float(xl)), _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0));
        }
        if constexpr (TEX == kTexBilinear) {
            s = _mm256_add_epi32(_mm256_set1_epi32(int(uint32_t(uint64_t(c.s.at(xl, py))))), sRamp);
            t = _mm256_add_epi32(_mm256_set1_epi32(int(uint32_t(uint64_t(c.t.at(xl, py))))), tRamp);
        }
    }

    // The next group of eight, of which the span reaches `count` (from 1; more than 8 is all of them).
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void next(__m256i tex[2], int count) {
        if constexpr (TEX == kTexPerspective) {
            __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(row, _mm256_mul_ps(gow, px)));
            const __m256 sv = _mm256_mul_ps(_mm256_add_ps(rsw, _mm256_mul_ps(gsw, px)), w);
            const __m256 tv = _mm256_mul_ps(_mm256_add_ps(rtw, _mm256_mul_ps(gtw, px)), w);
            // Below 2^15 texels the reduction of toFixedTexel takes nothing off (the quotient
            // truncates to 0), so the coordinates go straight to fixed point: the same values with a
            // shorter chain of steps. From 2^15 texels on (and for NaN) the scaled value leaves the
            // int32 range or is -2^31, and the conversion gives INT32_MIN: exactly those lanes take
            // the reduction.
            const __m256 fixed = _mm256_set1_ps(65536.0f);
            s = _mm256_cvttps_epi32(_mm256_mul_ps(sv, fixed));
            t = _mm256_cvttps_epi32(_mm256_mul_ps(tv, fixed));
            const __m256i far = _mm256_or_si256(_mm256_cmpeq_epi32(s, outside), _mm256_cmpeq_epi32(t, outside));
            if (!_mm256_testz_si256(far, far)) s = toFixedTexel8(sv), t = toFixedTexel8(tv);
            s = _mm256_sub_epi32(s, half), t = _mm256_sub_epi32(t, half);
            px = _mm256_add_ps(px, _mm256_set1_ps(8));
        }
        // The footprint: texel offsets and weights, as footprint4 computes them.
        __m256i fu = _mm256_and_si256(_mm256_srli_epi32(s, 8), m255);
        __m256i fv = _mm256_and_si256(_mm256_srli_epi32(t, 8), m255);
        __m256i col = _mm256_and_si256(_mm256_srli_epi32(s, 16), wmask);
        __m256i rw = _mm256_and_si256(_mm256_srli_epi32(t, 16), hmask);
        __m256i at = _mm256_add_epi32(_mm256_madd_epi16(rw, stride), col);
        __m256i w11 = _mm256_srli_epi32(_mm256_mullo_epi16(fu, fv), 8);
        __m256i w10 = _mm256_sub_epi32(fu, w11), w01 = _mm256_sub_epi32(fv, w11);
        __m256i w00 = _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(c256, fu), fv), w11);
        // Even pixels' weights to the low half, odd pixels' to the high half (see bilinearColumns).
        const __m256i order = _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0);
        __m256i W0 = _mm256_permutevar8x32_epi32(_mm256_or_si256(w00, _mm256_slli_epi32(w10, 16)), order);
        __m256i W1 = _mm256_permutevar8x32_epi32(_mm256_or_si256(w01, _mm256_slli_epi32(w11, 16)), order);
        alignas(32) uint32_t idx[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(idx), _mm256_slli_epi32(at, 3));
        const char* row0 = reinterpret_cast<const char*>(sp.texels);
        const char* row1 = reinterpret_cast<const char*>(sp.texels + sp.stride);
        // Only the pairs of pixels the span reaches are filtered; the lanes of the others repeat a
        // filtered pair and are never written.
        const __m256i p0 = bilinearColumns<0>(row0, row1, idx, W0, W1);
        const __m256i p1 = count > 2 ? bilinearColumns<1>(row0, row1, idx, W0, W1) : p0;
        tex[0] = tex[1] = bilinearFour(p0, p1);
        if (count > 4) {
            const __m256i p2 = bilinearColumns<2>(row0, row1, idx, W0, W1);
            const __m256i p3 = count > 6 ? bilinearColumns<3>(row0, row1, idx, W0, W1) : p2;
            tex[1] = bilinearFour(p2, p3);
        }
        if constexpr (TEX != kTexPerspective) s = _mm256_add_epi32(s, ds), t = _mm256_add_epi32(t, dt);
    }
};

// The combine's colour of a row, eight pixels at a time: constant, or iterated (16.16 in 32-bit
// lanes, clamp8 by 16-bit saturation), as (b g r 0) lanes of pixels 0..3 and 4..7. An iterated colour
// keeps each pixel's three channels (and a zero) together in one half: four registers hold pixels
// (0, 2), (1, 3), (4, 6) and (5, 7), so that one pack of two of them gives four pixels in order.
template <bool ITER> struct Colour8 {
    __m256i k, at[4], ramp[4], step, base, gx, gy;

    // Whether an iterated colour stays in 32-bit lanes over the span.
    static bool fits(const Ctx& c, int py, int xl, int n) {
        return !ITER || IterLanes::fitsColour(c, xl, xl + n - 1, py);
    }

    __attribute__((target("avx2"))) explicit Colour8(const Ctx& c) {
        step = base = gx = gy = _mm256_setzero_si256();
        for (int i = 0; i < 4; ++i)
            at[i] = ramp[i] = _mm256_setzero_si256();
        if constexpr (ITER) {
            // Lane values j steps on, modulo 2^32, of pixel j.
            auto of = [&](int64_t j) {
                auto lane = [&](const Plane& p) { return int(uint32_t(uint64_t(j * p.gx))); };
                return _mm_setr_epi32(lane(c.b), lane(c.g), lane(c.r), 0);
            };
            static constexpr int kPixels[4][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
            for (int i = 0; i < 4; ++i)
                ramp[i] = _mm256_setr_m128i(of(kPixels[i][0]), of(kPixels[i][1]));
            step = _mm256_broadcastsi128_si256(of(8));
            // The planes' terms modulo 2^32, for start.
            auto terms = [](int64_t b, int64_t g, int64_t r) {
                auto lane = [](int64_t v) { return int(uint32_t(uint64_t(v))); };
                return _mm_setr_epi32(lane(b), lane(g), lane(r), 0);
            };
            base = _mm256_broadcastsi128_si256(terms(c.b.base, c.g.base, c.r.base));
            gx = _mm256_broadcastsi128_si256(terms(c.b.gx, c.g.gx, c.r.gx));
            gy = _mm256_broadcastsi128_si256(terms(c.b.gy, c.g.gy, c.r.gy));
        }
        uint32_t kr = (c.constant >> 16) & 255, kg = (c.constant >> 8) & 255, kb = c.constant & 255;
        if (c.colour == ColSrc::White) kr = kg = kb = 255;
        if (c.colour == ColSrc::Zero) kr = kg = kb = 0;
        k = _mm256_set1_epi64x(int64_t(uint64_t(kr) << 32 | uint64_t(kg) << 16 | kb));
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void start(const Ctx& c, int py, int xl) {
        if constexpr (ITER) {
            // Plane::at modulo 2^32, in 32-bit lanes: the low 32 bits of a sum of products are those of
            // the sum of the products' low 32 bits.
            (void)c;
            const __m256i first = _mm256_add_epi32(
                base, _mm256_add_epi32(_mm256_mullo_epi32(gy, _mm256_set1_epi32(py)),
                                       _mm256_mullo_epi32(gx, _mm256_set1_epi32(xl))));
            for (int i = 0; i < 4; ++i)
                at[i] = _mm256_add_epi32(first, ramp[i]);
        }
    }

    // clamp8 of four pixels' colours from the registers of pixels (0, 2) and (1, 3), in order.
    // The integer parts fit 16 bits; the unsigned pack takes negative ones to 0.
    __attribute__((target("avx2"))) static VUZ_GLIDE_INLINE __m256i four(__m256i even, __m256i odd) {
        return _mm256_min_epu16(_mm256_packus_epi32(_mm256_srai_epi32(even, 16), _mm256_srai_epi32(odd, 16)),
                                _mm256_set1_epi16(255));
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void next(__m256i colour[2]) {
        colour[0] = colour[1] = k;
        if constexpr (ITER) {
            colour[0] = four(at[0], at[1]);
            colour[1] = four(at[2], at[3]);
            for (int i = 0; i < 4; ++i)
                at[i] = _mm256_add_epi32(at[i], step);
        }
    }
};

// Dithering of four pixels' (b g r 0) lanes to RGB 565, as the dither tables do it, with the
// thresholds of the row's four pixel positions; the pixels in the low 64 bits, in order.
struct Dither4 {
    __m256i thr, levels, place, c257;
    __attribute__((target("avx2"))) Dither4() {
        thr = _mm256_setzero_si256();
        levels = _mm256_set1_epi64x(int64_t(31ull << 32 | 63ull << 16 | 31ull));
        place = _mm256_set1_epi64x(int64_t(2048ull << 32 | 32ull << 16 | 1ull));
        c257 = opaque(_mm256_set1_epi16(257));
        levels = opaque(levels), place = opaque(place);
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void start(int py, int xl) {
        thr = _mm256_load_si256(reinterpret_cast<const __m256i*>(kThresholdRows.lanes[4 * (py & 3) + (xl & 3)]));
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m128i operator()(__m256i m) const {
        __m256i q = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(m, levels), thr), c257);
        __m256i p = _mm256_madd_epi16(q, place);
        p = _mm256_add_epi32(p, _mm256_shuffle_epi32(p, _MM_SHUFFLE(2, 3, 0, 1)));
        p = _mm256_permutevar8x32_epi32(p, _mm256_set_epi32(6, 4, 2, 0, 6, 4, 2, 0));
        __m128i v = _mm256_castsi256_si128(p);
        return _mm_packus_epi32(v, v);
    }
    // Each pixel's 565 value as the sum of its two dwords.
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i place4(__m256i m) const {
        return _mm256_madd_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(m, levels), thr), c257),
                                 place);
    }
    // Both halves at once: pixels 0..3 from `lo` and 4..7 from `hi`, in order.
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m128i eight(__m256i lo, __m256i hi) const {
        // Sums of each pixel's two dwords: (0 1 4 5) in the low half, (2 3 6 7) in the high half.
        const __m256i p = _mm256_hadd_epi32(place4(lo), place4(hi));
        const __m256i v = _mm256_packus_epi32(p, p);
        return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5)));
    }
};

// mul8 in 16-bit lanes, eight pixels wide.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i mul8Lanes8(__m256i a, __m256i b) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(255)), 8);
}

// Which of eight pixels' texels the key discards: all ones in a pixel's 16-bit lane, in pixel order.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m128i keyed8(const __m256i tex[2], uint64_t key) {
    const __m256i rgb = _mm256_set1_epi64x(int64_t(kTexRGB)), k = _mm256_set1_epi64x(int64_t(key));
    // Each pixel's 64-bit mask halved twice: pixels (0 1 4 5) in the low half, (2 3 6 7) in the high.
    __m256i m = _mm256_packs_epi32(_mm256_cmpeq_epi64(_mm256_and_si256(tex[0], rgb), k),
                                   _mm256_cmpeq_epi64(_mm256_and_si256(tex[1], rgb), k));
    m = _mm256_packs_epi32(m, m);
    return _mm_unpacklo_epi32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
}

// A 128-bit pattern in both halves.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i wide(__m128i x) {
    return _mm256_broadcastsi128_si256(x);
}

// Four RGB 565 pixels (in order from the low bits) expanded to (b g r 0) lanes, as expandLanes does.
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i expand4(uint64_t four) {
    __m256i d = _mm256_cvtepu16_epi64(_mm_cvtsi64_si128(int64_t(four)));
    d = _mm256_or_si256(d, _mm256_slli_epi64(d, 16));
    d = _mm256_or_si256(d, _mm256_slli_epi64(d, 32)); // each pixel in its four lanes
    d = _mm256_and_si256(
        d, wide(_mm_set_epi16(0, short(0xF800), 0x07E0, 0x001F, 0, short(0xF800), 0x07E0, 0x001F)));
    __m256i up = _mm256_mullo_epi16(d, wide(_mm_set_epi16(0, 0, 0, 8, 0, 0, 0, 8)));
    __m256i hi = _mm256_mulhi_epu16(d, wide(_mm_set_epi16(0, 1 << 8, 1 << 13, 0, 0, 1 << 8, 1 << 13, 0)));
    __m256i lo =
        _mm256_mulhi_epu16(d, wide(_mm_set_epi16(0, 1 << 3, 1 << 7, 1 << 14, 0, 1 << 3, 1 << 7, 1 << 14)));
    return _mm256_or_si256(_mm256_or_si256(up, hi), lo);
}

// blendExpanded eight pixels wide: the source (b g r 0 lanes of four pixels) blended with the
// expanded destination by a pair's factors, with the constant alpha `a` and 255 - a in `inv`.
template <int PAIR>
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE __m256i blendExpanded8(__m256i s, __m256i d, __m256i a,
                                                                        __m256i inv) {
    const __m256i c255 = _mm256_set1_epi16(255);
    __m256i v;
    if constexpr (PAIR == kAddScaled) v = _mm256_add_epi16(mul8Lanes8(s, a), d);
    if constexpr (PAIR == kOver) v = _mm256_add_epi16(mul8Lanes8(s, a), mul8Lanes8(d, inv));
    if constexpr (PAIR == kDarken) v = mul8Lanes8(d, _mm256_sub_epi16(c255, s));
    if constexpr (PAIR == kAdd) v = _mm256_add_epi16(s, d);
    if constexpr (PAIR == kBothAlpha) v = _mm256_add_epi16(mul8Lanes8(s, a), mul8Lanes8(d, a));
    return _mm256_min_epi16(v, c255);
}

// The whole span loop in AVX2, eight pixels at a time with nothing stored between the steps: texels
// (or white), the combine with a constant or iterated colour, with a blend pair (PAIR >= 0) the blend
// with the expanded destination by a constant alpha, key, dither and write. The primitive's constants
// are set once; `row` draws one span.
template <int TEX, bool ITER, bool KEY, int PAIR> struct Loop8 {
    Texels8<TEX> texels;
    Colour8<ITER> colours;
    Dither4 dither;
    __m256i rgb, a, inv;
    uint64_t key;

    __attribute__((target("avx2"))) explicit Loop8(const Ctx& c) : texels(c), colours(c), key(c.keyWide) {
        rgb = _mm256_set1_epi64x(int64_t(kTexRGB));
        a = _mm256_set1_epi16(short(c.alphaValue)), inv = _mm256_set1_epi16(short(255 - c.alphaValue));
    }

    // The span of n pixels from xl of row py; the colour must fit its lanes (Colour8::fits).
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void row(const Ctx& c, int py, int xl, int n,
                                                              uint16_t* out) {
        if constexpr (TEX != kTexNone) texels.start(c, py, xl);
        colours.start(c, py, xl);
        dither.start(py, xl);
        // Untextured: texels of white, which the combine leaves the colour unchanged by.
        __m256i tex[2] = {rgb, rgb};
        const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        for (int i = 0; i < n; i += 8) {
            if constexpr (TEX != kTexNone) texels.next(tex, n - i);
            __m256i colour[2];
            colours.next(colour);
            // Every group reads and writes eight pixels: those past the span's end (and those the key
            // discards) get back what they held. The buffers have room for a row's last group.
            const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            __m256i lo = mul8Lanes8(tex[0], colour[0]), hi = mul8Lanes8(tex[1], colour[1]);
            if constexpr (PAIR >= 0) {
                lo = blendExpanded8<PAIR>(lo, expand4(uint64_t(_mm_cvtsi128_si64(held))), a, inv);
                hi = blendExpanded8<PAIR>(hi, expand4(uint64_t(_mm_extract_epi64(held, 1))), a, inv);
            }
            __m128i write = _mm_cmpgt_epi16(_mm_set1_epi16(short(n - i)), lane);
            if constexpr (KEY) write = _mm_andnot_si128(keyed8(tex, key), write);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_blendv_epi8(held, dither.eight(lo, hi), write));
        }
    }
};

// One span through Loop8. False (nothing drawn) when an iterated colour's values leave the 32-bit
// range.
template <int TEX, bool ITER, bool KEY, int PAIR = -1>
__attribute__((target("avx2"))) bool spanAvx2(const Ctx& c, int py, int xl, int n, uint16_t* out) {
    if (!Colour8<ITER>::fits(c, py, xl, n)) return false;
    Loop8<TEX, ITER, KEY, PAIR> loop(c);
    loop.row(c, py, xl, n, out);
    return true;
}

// The fog pair eight pixels at a time (see fogPairSse2): each destination pixel darkened by the
// overlay's colour and dithered, then expanded again, added to by the textured pass (texels and
// colour in registers, scaled by a constant alpha) and dithered once more; a keyed texel keeps the
// darkened pixel. What stays the same over the primitive is set once, as for Loop8.
template <int TEX, bool ITER_O, bool ITER, bool KEY> struct FogLoop8 {
    Texels8<TEX> texels;
    Colour8<ITER_O> overlay;
    Colour8<ITER> colours;
    Dither4 dither;
    __m256i rgb, alpha;
    uint64_t key;

    __attribute__((target("avx2"))) FogLoop8(const Ctx& o, const Ctx& c)
        : texels(c), overlay(o), colours(c), key(c.keyWide) {
        rgb = _mm256_set1_epi64x(int64_t(kTexRGB)), alpha = _mm256_set1_epi16(short(c.alphaValue));
    }

    // Whether both draws' iterated colours stay in 32-bit lanes over the span.
    static bool fits(const Ctx& o, const Ctx& c, int py, int xl, int n) {
        return Colour8<ITER_O>::fits(o, py, xl, n) && Colour8<ITER>::fits(c, py, xl, n);
    }

    // The span of n pixels from xl of row py; the colours must fit their lanes (fits).
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void row(const Ctx& o, const Ctx& c, int py, int xl, int n,
                                                              uint16_t* out) {
        texels.start(c, py, xl);
        overlay.start(o, py, xl);
        colours.start(c, py, xl);
        dither.start(py, xl);
        const __m256i c255 = _mm256_set1_epi16(255);
        const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        for (int i = 0; i < n; i += 8) {
            __m256i tex[2], colour[2], shade[2];
            texels.next(tex, n - i);
            colours.next(colour);
            overlay.next(shade);
            // Eight pixels read and written, as in Loop8::row: those past the span's end get back what
            // they held.
            const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            __m128i dark[2], lit[2];
            for (int h = 0; h < 2; ++h) {
                const __m256i d =
                    expand4(uint64_t(h == 0 ? _mm_cvtsi128_si64(held) : _mm_extract_epi64(held, 1)));
                dark[h] = dither(mul8Lanes8(d, _mm256_sub_epi16(c255, _mm256_and_si256(shade[h], rgb))));
                const __m256i m = mul8Lanes8(tex[h], colour[h]);
                lit[h] = dither(_mm256_min_epi16(
                    _mm256_add_epi16(mul8Lanes8(m, alpha), expand4(uint64_t(_mm_cvtsi128_si64(dark[h])))),
                    c255));
            }
            __m128i v = _mm_unpacklo_epi64(lit[0], lit[1]);
            // Keyed pixels keep the darkened value.
            if constexpr (KEY) v = _mm_blendv_epi8(v, _mm_unpacklo_epi64(dark[0], dark[1]), keyed8(tex, key));
            const __m128i write = _mm_cmpgt_epi16(_mm_set1_epi16(short(n - i)), lane);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_blendv_epi8(held, v, write));
        }
    }
};

// One span of the fog pair through FogLoop8. False (nothing drawn) when an iterated colour leaves the
// 32-bit range.
template <int TEX, bool ITER_O, bool ITER, bool KEY>
__attribute__((target("avx2"))) bool fogPairAvx2(const Ctx& o, const Ctx& c, int py, int xl, int n,
                                                 uint16_t* out) {
    using Loop = FogLoop8<TEX, ITER_O, ITER, KEY>;
    if (!Loop::fits(o, c, py, xl, n)) return false;
    Loop loop(o, c);
    loop.row(o, c, py, xl, n, out);
    return true;
}

// mul8 in 16-bit lanes.
VUZ_GLIDE_INLINE __m128i mul8Lanes(__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(255)), 8);
}

// Two RGB 565 pixels (the first in the low half of `two`) expanded to 8-bit channels, (b g r 0) for
// each, as expand5 and expand6 do it.
VUZ_GLIDE_INLINE __m128i expandLanes(uint32_t two) {
    __m128i d = _mm_cvtsi32_si128(int(two));
    d = _mm_unpacklo_epi16(d, d);
    d = _mm_unpacklo_epi32(d, d); // each pixel in its four lanes
    d = _mm_and_si128(d, _mm_set_epi16(0, short(0xF800), 0x07E0, 0x001F, 0, short(0xF800), 0x07E0, 0x001F));
    // expand5 and expand6 of each field: left and right shifts as multiplies.
    __m128i up = _mm_mullo_epi16(d, _mm_set_epi16(0, 0, 0, 8, 0, 0, 0, 8));
    __m128i hi = _mm_mulhi_epu16(d, _mm_set_epi16(0, 1 << 8, 1 << 13, 0, 0, 1 << 8, 1 << 13, 0));
    __m128i lo = _mm_mulhi_epu16(d, _mm_set_epi16(0, 1 << 3, 1 << 7, 1 << 14, 0, 1 << 3, 1 << 7, 1 << 14));
    return _mm_or_si128(_mm_or_si128(up, hi), lo);
}

// The source colour `s` (b g r 0 for each of two pixels) blended with the expanded destination `d` by
// a pair's factors and a constant alpha, as blendPair does it.
template <int PAIR> VUZ_GLIDE_INLINE __m128i blendExpanded(__m128i s, __m128i d, uint32_t alpha) {
    const __m128i a = _mm_set1_epi16(short(alpha)), inv = _mm_set1_epi16(short(255 - alpha));
    __m128i v;
    if constexpr (PAIR == kAddScaled) v = _mm_add_epi16(mul8Lanes(s, a), d);
    if constexpr (PAIR == kOver) v = _mm_add_epi16(mul8Lanes(s, a), mul8Lanes(d, inv));
    if constexpr (PAIR == kDarken) v = mul8Lanes(d, _mm_sub_epi16(_mm_set1_epi16(255), s));
    if constexpr (PAIR == kAdd) v = _mm_add_epi16(s, d);
    if constexpr (PAIR == kBothAlpha) v = _mm_add_epi16(mul8Lanes(s, a), mul8Lanes(d, a));
    return _mm_min_epi16(v, _mm_set1_epi16(255));
}

// Two destination pixels read and blended with the source colour `s`.
template <int PAIR> VUZ_GLIDE_INLINE __m128i blendLanes(__m128i s, const uint16_t* dst, uint32_t alpha) {
    uint32_t two;
    std::memcpy(&two, dst, 4);
    return blendExpanded<PAIR>(s, expandLanes(two), alpha);
}

// Two pixels' 8-bit channels (b g r 0 each) dithered to RGB 565 with the thresholds (plus the
// rounding 1) of `thr`, as the dither tables do it; the first pixel in the low half of the result.
VUZ_GLIDE_INLINE uint32_t ditherLanes(__m128i m, __m128i thr) {
    const __m128i levels = _mm_set_epi16(0, 31, 63, 31, 0, 31, 63, 31);
    const __m128i place = _mm_set_epi16(0, 2048, 32, 1, 0, 2048, 32, 1);
    __m128i q = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(m, levels), thr), _mm_set1_epi16(257));
    __m128i p = _mm_madd_epi16(q, place);
    p = _mm_add_epi32(p, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(uint16_t(_mm_cvtsi128_si32(p))) | uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(p, 8))) << 16;
}

// Texels of a span (or white, untextured) times a constant or iterated colour, dithered and written,
// four pixels at a time: the same arithmetic as mul8, clamp8 and the dither tables, in 16-bit lanes.
// Returns how many pixels it handled: a multiple of 4, or none when an iterated colour's values leave
// the 32-bit range.
// With a blend pair (PAIR >= 0) and a constant alpha, the combined colour is blended with the
// destination first, as blendPair does it, in the same lanes.
template <bool TEXTURED, bool ITER, bool KEY, int PAIR = -1>
int modulateSse2(const Ctx& c, const uint64_t* texels, int n, uint32_t kr, uint32_t kg, uint32_t kb, int py,
                 int xl, uint16_t* out, uint32_t alpha = 255) {
    IterLanes it{};
    if constexpr (ITER) {
        if (!IterLanes::fitsColour(c, xl, xl + n - 1, py)) return 0;
        it = IterLanes::of(c, xl, py);
    }
    const uint64_t key = c.keyWide;
    const __m128i k = _mm_set_epi16(0, short(kr), short(kg), short(kb), 0, short(kr), short(kg), short(kb));
    const __m128i white = _mm_set_epi16(0, 255, 255, 255, 0, 255, 255, 255);
    __m128i thr[2];
    thresholdPairs(py, xl, thr);
    int i = 0;
    for (; i + 3 < n; i += 4) {
        __m128i col[2] = {k, k};
        if constexpr (ITER) it.next(col);
        for (int h = 0; h < 2; ++h) {
            int at = i + 2 * h;
            __m128i m = col[h];
            if constexpr (TEXTURED) {
                m = mul8Lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + at)), m);
            } else {
                m = _mm_and_si128(m, white);
            }
            if constexpr (PAIR >= 0) m = blendLanes<PAIR>(m, out + at, alpha);
            const uint32_t two = ditherLanes(m, thr[h]);
            const uint16_t p0 = uint16_t(two), p1 = uint16_t(two >> 16);
            if (!KEY || (texels[at] & kTexRGB) != key) out[at] = p0;
            if (!KEY || (texels[at + 1] & kTexRGB) != key) out[at + 1] = p1;
        }
    }
    return i;
}

// The fog pair four pixels at a time: each destination pixel is darkened by the overlay's colour
// (constant or iterated, from `o`) and dithered, as the overlay's own draw leaves it; that result,
// expanded again, takes the textured pass of `c` (its texels in `texels`, its colour constant or
// iterated, a blend pair with constant alpha) and is dithered once more. A keyed texel keeps the
// darkened pixel. Returns the pixels handled, as modulateSse2 does.
template <bool ITER_O, bool ITER, bool KEY, int PAIR>
int fogPairSse2(const Ctx& o, const Ctx& c, const uint64_t* texels, int n, const uint32_t ko[3],
                const uint32_t kc[3], int py, int xl, uint16_t* out) {
    IterLanes io{}, it{};
    if constexpr (ITER_O) {
        if (!IterLanes::fitsColour(o, xl, xl + n - 1, py)) return 0;
        io = IterLanes::of(o, xl, py);
    }
    if constexpr (ITER) {
        if (!IterLanes::fitsColour(c, xl, xl + n - 1, py)) return 0;
        it = IterLanes::of(c, xl, py);
    }
    const uint64_t key = c.keyWide;
    const __m128i white = _mm_set_epi16(0, 255, 255, 255, 0, 255, 255, 255);
    const __m128i kO = _mm_set_epi16(0, short(ko[0]), short(ko[1]), short(ko[2]), 0, short(ko[0]),
                                     short(ko[1]), short(ko[2]));
    const __m128i kC = _mm_set_epi16(0, short(kc[0]), short(kc[1]), short(kc[2]), 0, short(kc[0]),
                                     short(kc[1]), short(kc[2]));
    const uint32_t alpha = c.alphaValue;
    __m128i thr[2];
    thresholdPairs(py, xl, thr);
    int i = 0;
    for (; i + 3 < n; i += 4) {
        __m128i colO[2] = {kO, kO}, col[2] = {kC, kC};
        if constexpr (ITER_O) io.next(colO);
        if constexpr (ITER) it.next(col);
        for (int h = 0; h < 2; ++h) {
            const int at = i + 2 * h;
            uint32_t two;
            std::memcpy(&two, out + at, 4);
            const uint32_t dark = ditherLanes(
                blendExpanded<kDarken>(_mm_and_si128(colO[h], white), expandLanes(two), 0), thr[h]);
            __m128i m = mul8Lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + at)), col[h]);
            uint32_t lit = ditherLanes(blendExpanded<PAIR>(m, expandLanes(dark), alpha), thr[h]);
            if constexpr (KEY) {
                if ((texels[at] & kTexRGB) == key) lit = (lit & 0xFFFF0000u) | (dark & 0xFFFFu);
                if ((texels[at + 1] & kTexRGB) == key) lit = (lit & 0xFFFFu) | (dark & 0xFFFF0000u);
            }
            std::memcpy(out + at, &lit, 4);
        }
    }
    return i;
}
#else
int detectSimd() {
    return 0;
}
#endif

const int kBestSimd = detectSimd();
int bestSimdLevel() {
    return kBestSimd;
}

// What the specialised span loops share: the row's dither cells, the constant colour of the combine,
// and the span's texels, fetched and filtered first.
struct SpanSetup {
    DitherCell cells[4];
    uint32_t kr, kg, kb;

    template <int TEX>
    SpanSetup(std::integral_constant<int, TEX>, const Ctx& c, int py, int xl, int n, uint64_t* texels) {
        for (int i = 0; i < 4; ++i) {
            int d = kBayer[py & 3][(xl + i) & 3];
            cells[i] = DitherCell{kDither.r[d], kDither.g[d], kDither.b[d]};
        }
        kr = (c.constant >> 16) & 255, kg = (c.constant >> 8) & 255, kb = c.constant & 255;
        if (c.colour == ColSrc::White) kr = kg = kb = 255;
        if (c.colour == ColSrc::Zero) kr = kg = kb = 0;
        if constexpr (TEX != kTexNone) {
            constexpr bool kPersp = TEX == kTexPerspective;
#if VUZ_GLIDE_SSE2
            if (c.simd >= 2) {
                c.bilinear ? fetchAvx2<kPersp, true>(c, py, xl, n, texels)
                           : fetchAvx2<kPersp, false>(c, py, xl, n, texels);
                return;
            }
            if (c.simd == 1) {
                c.bilinear ? fetchSse2<kPersp, true>(c, py, xl, n, texels)
                           : fetchSse2<kPersp, false>(c, py, xl, n, texels);
                return;
            }
#endif
            if constexpr (kPersp) {
                // Each pixel divides: the same expressions as the reference walker's.
                const Sampler sp = samplerOf(c);
                const float swRow = c.sw.row(py), twRow = c.tw.row(py), owRow = c.ow.row(py);
                for (int i = 0; i < n; ++i) {
                    int px = xl + i;
                    uint32_t s, t;
                    perspectiveCoords(c.sw.at(swRow, px), c.tw.at(twRow, px), c.ow.at(owRow, px), s, t);
                    texels[i] = sampleTexel(sp, s, t, c.bilinear);
                }
            } else {
                uint32_t s = uint32_t(uint64_t(c.s.at(xl, py))), t = uint32_t(uint64_t(c.t.at(xl, py)));
                if constexpr (TEX == kTexBilinear) s -= kHalfTexel, t -= kHalfTexel;
                fetchSpan<TEX == kTexBilinear>(samplerOf(c), s, t, uint32_t(uint64_t(c.s.gx)),
                                               uint32_t(uint64_t(c.t.gx)), n, texels);
            }
        }
    }
    uint16_t dither(int i, uint32_t r, uint32_t g, uint32_t b) const {
        const DitherCell& cell = cells[i & 3];
        return uint16_t(cell.r[r] | cell.g[g] | cell.b[b]);
    }
};

// Room for a span's texels and the vector loops' last, partly used group.
constexpr int kSpanTexels = kMaxWidth + 8;

// Specialised span loop: affine or perspective texture (or none), colour modulated by a constant or
// iterated colour, optional key, written without blending: the hot modes of the game's opaque
// geometry. Texels are fetched and filtered for the whole span first, then combined, keyed, dithered
// and written.
template <int TEX, bool ITER, bool KEY> void spanReplace(const Ctx& c, int py, int xl, int xr) {
    uint16_t* dst = c.fb + py * c.width;
    const int n = xr - xl + 1;
#if VUZ_GLIDE_SSE2
    if constexpr (TEX != kTexPoint)
        if (c.simd >= 2 && (TEX == kTexNone || c.bilinear) &&
            spanAvx2<TEX, ITER, KEY>(c, py, xl, n, dst + xl))
            return;
#endif
    const uint64_t key = c.keyWide;
    uint64_t texels[kSpanTexels];
    const SpanSetup set(std::integral_constant<int, TEX>{}, c, py, xl, n, texels);
    const uint32_t kr = set.kr, kg = set.kg, kb = set.kb;
    int i = 0;
#if VUZ_GLIDE_SSE2
    if (c.simd >= 1 && (TEX != kTexNone || ITER))
        i = modulateSse2<TEX != kTexNone, ITER, KEY>(c, texels, n, kr, kg, kb, py, xl, dst + xl);
#endif
    int64_t r = 0, g = 0, b = 0;
    if constexpr (ITER) r = c.r.at(xl + i, py), g = c.g.at(xl + i, py), b = c.b.at(xl + i, py);
    for (; i < n; ++i) {
        uint32_t cr = kr, cg = kg, cb = kb;
        if constexpr (ITER) {
            cr = clamp8(r), cg = clamp8(g), cb = clamp8(b);
            r += c.r.gx, g += c.g.gx, b += c.b.gx;
        }
        if constexpr (TEX != kTexNone) {
            uint64_t texel = texels[i];
            if constexpr (KEY) {
                if ((texel & kTexRGB) == key) continue;
            }
            cr = mul8(cr, texR(texel));
            cg = mul8(cg, texG(texel));
            cb = mul8(cb, texB(texel));
        }
        dst[xl + i] = set.dither(i, cr, cg, cb);
    }
}

// One blended channel of a pair: the blend of the generic pipeline with its factors known (a factor of
// ONE leaves the value unchanged, as mul8 by 255 does).
template <int PAIR> inline uint32_t blendPair(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t v;
    if constexpr (PAIR == kAddScaled) v = mul8(s, a) + d;
    if constexpr (PAIR == kOver) v = mul8(s, a) + mul8(d, 255 - a);
    if constexpr (PAIR == kDarken) v = mul8(d, 255 - s);
    if constexpr (PAIR == kAdd) v = s + d;
    if constexpr (PAIR == kBothAlpha) v = mul8(s, a) + mul8(d, a);
    return v > 255 ? 255 : v;
}

// Specialised span loop for the blended rows: affine texture (or none), colour modulated by a constant
// or iterated colour, optional key, alpha constant over the primitive or combined per pixel.
template <int TEX, bool ITER, bool KEY, int PAIR, bool CONSTA>
void spanBlend(const Ctx& c, int py, int xl, int xr) {
    uint16_t* dst = c.fb + py * c.width + xl;
    const int n = xr - xl + 1;
#if VUZ_GLIDE_SSE2
    if constexpr (CONSTA)
        if (c.simd >= 2 && (TEX == kTexNone || c.bilinear) &&
            spanAvx2<TEX, ITER, KEY, PAIR>(c, py, xl, n, dst))
            return;
#endif
    const uint64_t key = c.keyWide;
    uint64_t texels[kSpanTexels];
    const SpanSetup set(std::integral_constant<int, TEX>{}, c, py, xl, n, texels);
    const uint32_t kr = set.kr, kg = set.kg, kb = set.kb;
    const uint32_t alpha = c.alphaValue;
    int i = 0;
#if VUZ_GLIDE_SSE2
    if constexpr (CONSTA)
        if (c.simd >= 1 && (TEX != kTexNone || ITER))
            i = modulateSse2<TEX != kTexNone, ITER, KEY, PAIR>(c, texels, n, kr, kg, kb, py, xl, dst, alpha);
#endif
    int64_t r = 0, g = 0, b = 0, a = 0;
    if constexpr (ITER) r = c.r.at(xl + i, py), g = c.g.at(xl + i, py), b = c.b.at(xl + i, py);
    if constexpr (!CONSTA) a = c.a.at(xl, py);
    for (; i < n; ++i) {
        uint32_t cr = kr, cg = kg, cb = kb, ca = alpha;
        uint64_t texel = 0x00FF00FF00FF00FFull;
        if constexpr (ITER) {
            cr = clamp8(r), cg = clamp8(g), cb = clamp8(b);
            r += c.r.gx, g += c.g.gx, b += c.b.gx;
        }
        int64_t ia = a;
        if constexpr (!CONSTA) a += c.a.gx;
        if constexpr (TEX != kTexNone) {
            texel = texels[i];
            if constexpr (KEY) {
                if ((texel & kTexRGB) == key) continue;
            }
            cr = mul8(cr, texR(texel));
            cg = mul8(cg, texG(texel));
            cb = mul8(cb, texB(texel));
        }
        if constexpr (!CONSTA) ca = combineAlpha(c, clamp8(ia), texA(texel));
        uint32_t d = dst[i];
        cr = blendPair<PAIR>(cr, expand5(d >> 11), ca);
        cg = blendPair<PAIR>(cg, expand6((d >> 5) & 63), ca);
        cb = blendPair<PAIR>(cb, expand5(d & 31), ca);
        dst[i] = set.dither(i, cr, cg, cb);
    }
}

using SpanFn = void (*)(const Ctx&, int, int, int);

template <int TEX, bool ITER, bool KEY, bool CONSTA> constexpr std::array<SpanFn, kPairCount> blendRow() {
    return {spanBlend<TEX, ITER, KEY, kAddScaled, CONSTA>, spanBlend<TEX, ITER, KEY, kOver, CONSTA>,
            spanBlend<TEX, ITER, KEY, kDarken, CONSTA>, spanBlend<TEX, ITER, KEY, kAdd, CONSTA>,
            spanBlend<TEX, ITER, KEY, kBothAlpha, CONSTA>};
}

// The fog pair along one row, as the overlay's darkening draw `o` followed by the textured draw `c`
// over the same pixels leave it: each pixel is darkened and dithered, and that pixel, expanded again,
// takes the textured pass (unless the key discards its texel) and is dithered once more. Nothing is
// stored between the two passes.
template <int TEX, bool ITER_O, bool ITER, bool KEY, int PAIR>
void spanFogPair(const Ctx& o, const Ctx& c, int py, int xl, int xr) {
    uint16_t* dst = c.fb + py * c.width + xl;
    const int n = xr - xl + 1;
#if VUZ_GLIDE_SSE2
    if constexpr (PAIR == kAddScaled)
        if (c.simd >= 2 && c.bilinear && fogPairAvx2<TEX, ITER_O, ITER, KEY>(o, c, py, xl, n, dst)) return;
#endif
    uint64_t texels[kSpanTexels];
    const SpanSetup set(std::integral_constant<int, TEX>{}, c, py, xl, n, texels);
    const SpanSetup over(std::integral_constant<int, kTexNone>{}, o, py, xl, n, nullptr);
    const uint32_t ko[3] = {over.kr, over.kg, over.kb}, kc[3] = {set.kr, set.kg, set.kb};
    const uint64_t key = c.keyWide;
    const uint32_t alpha = c.alphaValue;
    int i = 0;
#if VUZ_GLIDE_SSE2
    if (c.simd >= 1) i = fogPairSse2<ITER_O, ITER, KEY, PAIR>(o, c, texels, n, ko, kc, py, xl, dst);
#endif
    int64_t orr = 0, og = 0, ob = 0, r = 0, g = 0, b = 0;
    if constexpr (ITER_O) orr = o.r.at(xl + i, py), og = o.g.at(xl + i, py), ob = o.b.at(xl + i, py);
    if constexpr (ITER) r = c.r.at(xl + i, py), g = c.g.at(xl + i, py), b = c.b.at(xl + i, py);
    for (; i < n; ++i) {
        uint32_t sr = ko[0], sg = ko[1], sb = ko[2], cr = kc[0], cg = kc[1], cb = kc[2];
        if constexpr (ITER_O) {
            sr = clamp8(orr), sg = clamp8(og), sb = clamp8(ob);
            orr += o.r.gx, og += o.g.gx, ob += o.b.gx;
        }
        if constexpr (ITER) {
            cr = clamp8(r), cg = clamp8(g), cb = clamp8(b);
            r += c.r.gx, g += c.g.gx, b += c.b.gx;
        }
        const uint32_t d = dst[i];
        const uint16_t dark = set.dither(i, blendPair<kDarken>(sr, expand5(d >> 11), 0),
                                         blendPair<kDarken>(sg, expand6((d >> 5) & 63), 0),
                                         blendPair<kDarken>(sb, expand5(d & 31), 0));
        const uint64_t texel = texels[i];
        if (KEY && (texel & kTexRGB) == key) {
            dst[i] = dark;
            continue;
        }
        cr = blendPair<PAIR>(mul8(cr, texR(texel)), expand5(uint32_t(dark) >> 11), alpha);
        cg = blendPair<PAIR>(mul8(cg, texG(texel)), expand6((uint32_t(dark) >> 5) & 63), alpha);
        cb = blendPair<PAIR>(mul8(cb, texB(texel)), expand5(uint32_t(dark) & 31), alpha);
        dst[i] = set.dither(i, cr, cg, cb);
    }
}

using PairSpanFn = void (*)(const Ctx&, const Ctx&, int, int, int);

// The fused loop for an overlay `o` and a textured draw `c`, or null when the two are not the fog
// pair's modes: `o` darkens (ZERO, ONE_MINUS_SRC_COLOR) with an untextured colour, `c` adds its
// bilinear or perspective texels scaled by a constant alpha (SRC_ALPHA, ONE).
PairSpanFn pickFogPair(const Ctx& o, const Ctx& c) {
    if (o.needTex || o.colourTex || o.bSrc != GR_BLEND_ZERO || o.bDst != GR_BLEND_ONE_MINUS_SRC_COLOR)
        return nullptr;
    if (c.replace || !c.colourTex || !c.alphaConstant || c.bSrc != GR_BLEND_SRC_ALPHA ||
        c.bDst != GR_BLEND_ONE)
        return nullptr;
    const int walk = c.perspective ? kTexPerspective : c.bilinear ? kTexBilinear : kTexPoint;
    if (walk == kTexPoint) return nullptr;
    // [perspective][overlay iterated][iterated][key]
    static constexpr PairSpanFn kTable[2][2][2][2] = {
        {{{spanFogPair<kTexBilinear, false, false, false, kAddScaled>,
           spanFogPair<kTexBilinear, false, false, true, kAddScaled>},
          {spanFogPair<kTexBilinear, false, true, false, kAddScaled>,
           spanFogPair<kTexBilinear, false, true, true, kAddScaled>}},
         {{spanFogPair<kTexBilinear, true, false, false, kAddScaled>,
           spanFogPair<kTexBilinear, true, false, true, kAddScaled>},
          {spanFogPair<kTexBilinear, true, true, false, kAddScaled>,
           spanFogPair<kTexBilinear, true, true, true, kAddScaled>}}},
        {{{spanFogPair<kTexPerspective, false, false, false, kAddScaled>,
           spanFogPair<kTexPerspective, false, false, true, kAddScaled>},
          {spanFogPair<kTexPerspective, false, true, false, kAddScaled>,
           spanFogPair<kTexPerspective, false, true, true, kAddScaled>}},
         {{spanFogPair<kTexPerspective, true, false, false, kAddScaled>,
           spanFogPair<kTexPerspective, true, false, true, kAddScaled>},
          {spanFogPair<kTexPerspective, true, true, false, kAddScaled>,
           spanFogPair<kTexPerspective, true, true, true, kAddScaled>}}},
    };
    return kTable[walk == kTexPerspective][o.colour == ColSrc::Iterated][c.colour == ColSrc::Iterated]
                 [c.keyOn];
}

// The texture walk of a textured primitive: perspective (any filter), or affine bilinear; affine point
// sampling takes the generic loop (-1) in blended modes.
int texWalk(const Ctx& c) {
    return c.perspective ? kTexPerspective : c.bilinear ? kTexBilinear : kTexPoint;
}

// The row of kBlendPairs that holds the primitive's blend factors, or kPairCount.
int blendPairOf(const Ctx& c) {
    int pair = 0;
    while (pair < kPairCount && !(kBlendPairs[pair].src == c.bSrc && kBlendPairs[pair].dst == c.bDst))
        ++pair;
    return pair;
}

SpanFn pickBlendSpan(const Ctx& c) {
    const int pair = blendPairOf(c);
    if (pair == kPairCount) return spanGeneric;
    bool iter = c.colour == ColSrc::Iterated;
    if (!c.colourTex) {
        if (c.needTex) return spanGeneric;
        // [iterated][constant alpha]
        static constexpr std::array<SpanFn, kPairCount> kUntextured[2][2] = {
            {blendRow<kTexNone, false, false, false>(), blendRow<kTexNone, false, false, true>()},
            {blendRow<kTexNone, true, false, false>(), blendRow<kTexNone, true, false, true>()},
        };
        return kUntextured[iter][c.alphaConstant][pair];
    }
    // [perspective][iterated][key][constant alpha]
    static constexpr std::array<SpanFn, kPairCount> kTextured[2][2][2][2] = {
        {{{blendRow<kTexBilinear, false, false, false>(), blendRow<kTexBilinear, false, false, true>()},
          {blendRow<kTexBilinear, false, true, false>(), blendRow<kTexBilinear, false, true, true>()}},
         {{blendRow<kTexBilinear, true, false, false>(), blendRow<kTexBilinear, true, false, true>()},
          {blendRow<kTexBilinear, true, true, false>(), blendRow<kTexBilinear, true, true, true>()}}},
        {{{blendRow<kTexPerspective, false, false, false>(), blendRow<kTexPerspective, false, false, true>()},
          {blendRow<kTexPerspective, false, true, false>(), blendRow<kTexPerspective, false, true, true>()}},
         {{blendRow<kTexPerspective, true, false, false>(), blendRow<kTexPerspective, true, false, true>()},
          {blendRow<kTexPerspective, true, true, false>(), blendRow<kTexPerspective, true, true, true>()}}},
    };
    int walk = texWalk(c);
    if (walk == kTexPoint) return spanGeneric;
    return kTextured[walk == kTexPerspective][iter][c.keyOn][c.alphaConstant][pair];
}

SpanFn pickSpan(const Ctx& c) {
    if (!c.replace) return pickBlendSpan(c);
    bool iter = c.colour == ColSrc::Iterated;
    if (!c.colourTex) {
        if (c.needTex) return spanGeneric;
        return iter ? spanReplace<kTexNone, true, false> : spanReplace<kTexNone, false, false>;
    }
    static constexpr SpanFn kTable[3][2][2] = {
        // [walk - 1][iterated][key]
        {{spanReplace<kTexBilinear, false, false>, spanReplace<kTexBilinear, false, true>},
         {spanReplace<kTexBilinear, true, false>, spanReplace<kTexBilinear, true, true>}},
        {{spanReplace<kTexPoint, false, false>, spanReplace<kTexPoint, false, true>},
         {spanReplace<kTexPoint, true, false>, spanReplace<kTexPoint, true, true>}},
        {{spanReplace<kTexPerspective, false, false>, spanReplace<kTexPerspective, false, true>},
         {spanReplace<kTexPerspective, true, false>, spanReplace<kTexPerspective, true, true>}},
    };
    return kTable[texWalk(c) - 1][iter][c.keyOn];
}

#if VUZ_GLIDE_SSE2
using WalkFn = void (*)(const Ctx&, const Triangle&, SpanFn);

// RowSpans' four bounds in the 64-bit lanes of one register (left, left, right, right), stepped from
// row to row together: the same integer steps as RowSpans::next, and the same spans as its span().
struct RowLanes {
    __m256i q, r, d, dLess1, dq, dr;
    int64_t x0, x1;

    __attribute__((target("avx2"))) explicit RowLanes(const RowSpans& rows) : x0(rows.x0()), x1(rows.x1()) {
        alignas(32) int64_t aq[4], ar[4], ad[4], adq[4], adr[4];
        rows.bounds(aq, ar, ad, adq, adr);
        q = _mm256_load_si256(reinterpret_cast<const __m256i*>(aq));
        r = _mm256_load_si256(reinterpret_cast<const __m256i*>(ar));
        d = _mm256_load_si256(reinterpret_cast<const __m256i*>(ad));
        dq = _mm256_load_si256(reinterpret_cast<const __m256i*>(adq));
        dr = _mm256_load_si256(reinterpret_cast<const __m256i*>(adr));
        dLess1 = _mm256_sub_epi64(d, _mm256_set1_epi64x(1));
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void next() {
        r = _mm256_add_epi64(r, dr);
        const __m256i carry = _mm256_cmpgt_epi64(r, dLess1); // r >= d: all ones
        r = _mm256_sub_epi64(r, _mm256_and_si256(carry, d));
        q = _mm256_sub_epi64(_mm256_add_epi64(q, dq), carry);
    }
    __attribute__((target("avx2"))) VUZ_GLIDE_INLINE void span(int& xl, int& xr) const {
        const __m128i left = _mm_sub_epi64(_mm_setzero_si128(), _mm256_castsi256_si128(q));
        const __m128i right = _mm256_extracti128_si256(q, 1);
        const int64_t lo = std::max({x0, int64_t(_mm_cvtsi128_si64(left)), int64_t(_mm_extract_epi64(left, 1))});
        const int64_t hi = std::min({x1, int64_t(_mm_cvtsi128_si64(right)), int64_t(_mm_extract_epi64(right, 1))});
        if (lo > hi) {
            xl = 1, xr = 0;
            return;
        }
        xl = int(lo), xr = int(hi);
    }
};

// Each non-empty row of a primitive, top to bottom, as (py, xl, xr) to `fn`: the spans of a run of
// rows first (RowLanes), then their pixels, so that the edges' registers are not kept (or saved and
// restored) around every row's pixel loop.
template <typename RowFn>
__attribute__((target("avx2"))) VUZ_GLIDE_INLINE void forEachRowAvx2(const Triangle& tri, RowFn&& fn) {
    const RowSpans rows(tri);
    RowLanes lanes(rows);
    constexpr int kRun = 64;
    int xls[kRun], xrs[kRun];
    for (int top = rows.first(); top <= rows.last(); top += kRun) {
        const int count = std::min(kRun, rows.last() - top + 1);
        for (int k = 0; k < count; ++k, lanes.next())
            lanes.span(xls[k], xrs[k]);
        for (int k = 0; k < count; ++k)
            if (xls[k] <= xrs[k]) fn(top + k, xls[k], xrs[k]);
    }
}

// A whole primitive through Loop8: its constants set once, then each row's span; a row whose iterated
// colour leaves the 32-bit lanes takes the row loop `span` instead, as spanAvx2's callers do.
template <int TEX, bool ITER, bool KEY, int PAIR>
__attribute__((target("avx2"))) void walkAvx2(const Ctx& c, const Triangle& tri, SpanFn span) {
    Loop8<TEX, ITER, KEY, PAIR> loop(c);
    forEachRowAvx2(tri, [&](int py, int xl, int xr) __attribute__((target("avx2"))) {
        const int n = xr - xl + 1;
        if (Colour8<ITER>::fits(c, py, xl, n))
            loop.row(c, py, xl, n, c.fb + py * c.width + xl);
        else
            span(c, py, xl, xr);
    });
}

// The fog pair's whole primitive through FogLoop8, likewise; `span` draws a row whose colours leave
// the lanes.
template <int TEX, bool ITER_O, bool ITER, bool KEY>
__attribute__((target("avx2"))) void fogWalkAvx2(const Ctx& o, const Ctx& c, const Triangle& tri,
                                                 PairSpanFn span) {
    using Loop = FogLoop8<TEX, ITER_O, ITER, KEY>;
    Loop loop(o, c);
    forEachRowAvx2(tri, [&](int py, int xl, int xr) __attribute__((target("avx2"))) {
        const int n = xr - xl + 1;
        if (Loop::fits(o, c, py, xl, n))
            loop.row(o, c, py, xl, n, c.fb + py * c.width + xl);
        else
            span(o, c, py, xl, xr);
    });
}

using PairWalkFn = void (*)(const Ctx&, const Ctx&, const Triangle&, PairSpanFn);

// The whole-primitive loop of the fog pair (pickFogPair's modes) on AVX2 with a bilinear filter, as
// spanFogPair takes FogLoop8, or null.
PairWalkFn pickFogWalk(const Ctx& o, const Ctx& c) {
    if (c.simd < 2 || !c.bilinear || pickFogPair(o, c) == nullptr) return nullptr;
    // [perspective][overlay iterated][iterated][key]
    static constexpr PairWalkFn kTable[2][2][2][2] = {
        {{{fogWalkAvx2<kTexBilinear, false, false, false>, fogWalkAvx2<kTexBilinear, false, false, true>},
          {fogWalkAvx2<kTexBilinear, false, true, false>, fogWalkAvx2<kTexBilinear, false, true, true>}},
         {{fogWalkAvx2<kTexBilinear, true, false, false>, fogWalkAvx2<kTexBilinear, true, false, true>},
          {fogWalkAvx2<kTexBilinear, true, true, false>, fogWalkAvx2<kTexBilinear, true, true, true>}}},
        {{{fogWalkAvx2<kTexPerspective, false, false, false>, fogWalkAvx2<kTexPerspective, false, false, true>},
          {fogWalkAvx2<kTexPerspective, false, true, false>, fogWalkAvx2<kTexPerspective, false, true, true>}},
         {{fogWalkAvx2<kTexPerspective, true, false, false>, fogWalkAvx2<kTexPerspective, true, false, true>},
          {fogWalkAvx2<kTexPerspective, true, true, false>, fogWalkAvx2<kTexPerspective, true, true, true>}}},
    };
    return kTable[c.perspective][o.colour == ColSrc::Iterated][c.colour == ColSrc::Iterated][c.keyOn];
}

// walkAvx2 of one texture walk, colour and key for each blend pair, the replace loop (-1) first.
template <int TEX, bool ITER, bool KEY, size_t... P>
constexpr std::array<WalkFn, kPairCount + 1> walkRow(std::index_sequence<P...>) {
    return {walkAvx2<TEX, ITER, KEY, int(P) - 1>...};
}
template <int TEX, bool ITER, bool KEY> constexpr std::array<WalkFn, kPairCount + 1> walkRow() {
    return walkRow<TEX, ITER, KEY>(std::make_index_sequence<kPairCount + 1>{});
}

// The whole-primitive loop of the modes whose row loops take the eight-pixel loop (spanReplace and
// spanBlend with a constant alpha, untextured or bilinear, on AVX2), or null for every other mode.
WalkFn pickWalk(const Ctx& c) {
    if (c.simd < 2) return nullptr;
    int pair = -1;
    if (!c.replace) {
        pair = blendPairOf(c);
        if (pair == kPairCount || !c.alphaConstant) return nullptr;
    }
    const bool iter = c.colour == ColSrc::Iterated;
    if (!c.colourTex) {
        if (c.needTex) return nullptr;
        static constexpr std::array<WalkFn, kPairCount + 1> kUntextured[2] = {walkRow<kTexNone, false, false>(),
                                                                              walkRow<kTexNone, true, false>()};
        return kUntextured[iter][pair + 1];
    }
    if (!c.bilinear) return nullptr;
    // [perspective][iterated][key]
    static constexpr std::array<WalkFn, kPairCount + 1> kTextured[2][2][2] = {
        {{walkRow<kTexBilinear, false, false>(), walkRow<kTexBilinear, false, true>()},
         {walkRow<kTexBilinear, true, false>(), walkRow<kTexBilinear, true, true>()}},
        {{walkRow<kTexPerspective, false, false>(), walkRow<kTexPerspective, false, true>()},
         {walkRow<kTexPerspective, true, false>(), walkRow<kTexPerspective, true, true>()}},
    };
    return kTextured[c.perspective][iter][c.keyOn][pair + 1];
}
#endif

void spanWalk(const Ctx& c, const Triangle& tri) {
    SpanFn span = pickSpan(c);
#if VUZ_GLIDE_SSE2
    if (const WalkFn walk = pickWalk(c)) {
        walk(c, tri, span);
        return;
    }
#endif
    RowSpans rows(tri);
    for (int py = rows.first(); py <= rows.last(); ++py, rows.next()) {
        int xl, xr;
        rows.span(xl, xr);
        if (xl <= xr) span(c, py, xl, xr);
    }
}

// ---------------------------------------------------------------- primitives

// Fills the attribute planes of `c` from three snapped vertices with their attributes.
bool setupPlanes(Ctx& c, const Snapped& p0, const Snapped& p1, const Snapped& p2) {
    PlaneSolver ps(p0, p1, p2);
    if (ps.det == 0) return false;
    const GrVertex &v0 = *p0.v, &v1 = *p1.v, &v2 = *p2.v;
    constexpr double kF = 65536.0;
    // Only the planes the combine reads; the others stay zero.
    if (c.colour == ColSrc::Iterated) {
        c.r = ps.solveFixed(v0.r, v1.r, v2.r, kF);
        c.g = ps.solveFixed(v0.g, v1.g, v2.g, kF);
        c.b = ps.solveFixed(v0.b, v1.b, v2.b, kF);
    }
    // Planes are affine: their extremes over the screen are at its corners, the lowest where each
    // step that lowers it is taken across the whole screen, the highest likewise.
    auto fits = [&](const Plane& p) {
        const int64_t across = p.gx * (c.width - 1), down = p.gy * (c.height - 1);
        const int64_t lo = p.base + std::min<int64_t>(0, across) + std::min<int64_t>(0, down);
        const int64_t hi = p.base + std::max<int64_t>(0, across) + std::max<int64_t>(0, down);
        return lo >= INT32_MIN && hi <= INT32_MAX;
    };
    c.colourFits = c.colour == ColSrc::Iterated && fits(c.r) && fits(c.g) && fits(c.b);
    if (c.aLocal == GR_COMBINE_LOCAL_ITERATED || c.aOther == GR_COMBINE_OTHER_ITERATED)
        c.a = ps.solveFixed(v0.a, v1.a, v2.a, kF);
    c.perspective = false;
    if (c.needTex) {
        double k = c.texScale;
        const GrTmuVertex &t0 = v0.tmuvtx[0], &t1 = v1.tmuvtx[0], &t2 = v2.tmuvtx[0];
        if (v0.oow == v1.oow && v1.oow == v2.oow && v0.oow != 0.0f) {
            // One w for the whole primitive: s and t are affine in screen space.
            double inv = 1.0 / v0.oow;
            c.s = ps.solveFixed(t0.sow * inv * k, t1.sow * inv * k, t2.sow * inv * k, kF);
            c.t = ps.solveFixed(t0.tow * inv * k, t1.tow * inv * k, t2.tow * inv * k, kF);
        } else {
            c.perspective = true;
            c.sw = PlaneF(ps.solve(t0.sow * k, t1.sow * k, t2.sow * k));
            c.tw = PlaneF(ps.solve(t0.tow * k, t1.tow * k, t2.tow * k));
            c.ow = PlaneF(ps.solve(v0.oow, v1.oow, v2.oow));
        }
    }
    c.alphaConstant = constantAlpha(c, c.alphaValue);
    bool opaqueBlend = c.bSrc == GR_BLEND_ONE && c.bDst == GR_BLEND_ZERO;
    bool alphaBlendFull = c.bSrc == GR_BLEND_SRC_ALPHA && c.bDst == GR_BLEND_ONE_MINUS_SRC_ALPHA &&
                          c.alphaConstant && c.alphaValue == 255;
    c.replace = opaqueBlend || alphaBlendFull;
    return true;
}

void fill(const Ctx& c, const Snapped& p0, const Snapped& p1, const Snapped& p2) {
    Triangle tri;
    if (!makeTriangle(p0, p1, p2, c.width, c.height, tri)) return;
    if (board().reference)
        referenceWalk(c, tri);
    else
        spanWalk(c, tri);
}

Snapped snapVertex(const GrVertex& v) {
    return Snapped{snap(v.x), snap(v.y), &v};
}

// ---------------------------------------------------------------- drawing in pairs

// The first triangle of an open pair, set up but not yet drawn. Its points keep only their positions:
// the planes are solved, and the caller may reuse the vertices.
struct HeldPair {
    bool open = false;
    int seen = 0; // triangles since the pair opened
    bool held = false;
    Ctx ctx;
    Snapped p[3];
};
HeldPair gPair;

// Two triangles in drawing order. Over the same three points the two draws cover the same pixels,
// so one walk of the rows draws both: the fog pair's fused loop when the modes are the fog pair's,
// otherwise each draw's own span loop, row by row, the first before the second. Every pixel gets
// what the two draws one after the other give it.
void fillPair(const Ctx& o, const Snapped (&po)[3], const Ctx& c, const Snapped (&pc)[3]) {
    bool same = true;
    for (int k = 0; k < 3; ++k)
        same = same && po[k].x == pc[k].x && po[k].y == pc[k].y;
    if (!same || board().reference) {
        fill(o, po[0], po[1], po[2]);
        fill(c, pc[0], pc[1], pc[2]);
        return;
    }
    Triangle tri;
    if (!makeTriangle(pc[0], pc[1], pc[2], c.width, c.height, tri)) return;
    const PairSpanFn fused = pickFogPair(o, c);
#if VUZ_GLIDE_SSE2
    if (const PairWalkFn walk = pickFogWalk(o, c)) {
        walk(o, c, tri, fused);
        return;
    }
#endif
    const SpanFn first = pickSpan(o), second = pickSpan(c);
    RowSpans rows(tri);
    for (int py = rows.first(); py <= rows.last(); ++py, rows.next()) {
        int xl, xr;
        rows.span(xl, xr);
        if (xl > xr) continue;
        if (fused != nullptr) {
            fused(o, c, py, xl, xr);
        } else {
            first(o, py, xl, xr);
            second(c, py, xl, xr);
        }
    }
}

} // namespace

void flushHeldPair() {
    if (!gPair.held) return;
    gPair.held = false;
    fill(gPair.ctx, gPair.p[0], gPair.p[1], gPair.p[2]);
}

void dropHeldPair() {
    gPair = HeldPair{};
}

void drawTriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
    const CtxCache& state = currentCtx();
    Ctx ctx = state.ctx;
    const Snapped p[3] = {snapVertex(a), snapVertex(b), snapVertex(c)};
    const bool draws = state.draws && setupPlanes(ctx, p[0], p[1], p[2]);
    if (gPair.open && gPair.seen < 2) {
        if (gPair.seen++ == 0) {
            if (draws) {
                gPair.ctx = ctx;
                for (int k = 0; k < 3; ++k)
                    gPair.p[k] = Snapped{p[k].x, p[k].y, nullptr};
                gPair.held = true;
            }
            return;
        }
        if (draws && gPair.held) {
            gPair.held = false;
            fillPair(gPair.ctx, gPair.p, ctx, p);
            return;
        }
        flushHeldPair();
    }
    if (draws) fill(ctx, p[0], p[1], p[2]);
}

void drawPlanarPolygon(int n, const GrVertex* v) {
    flushHeldPair();
    Ctx ctx;
    if (!buildCtx(ctx)) return;
    // One set of planes for the whole polygon, from its first non-degenerate fan triangle; the fan
    // triangles share edges, and the fill rule draws each pixel of a shared edge once.
    Snapped p0 = snapVertex(v[0]);
    bool planes = false;
    for (int i = 1; i + 1 < n && !planes; ++i)
        planes = setupPlanes(ctx, p0, snapVertex(v[i]), snapVertex(v[i + 1]));
    if (!planes) return;
    for (int i = 1; i + 1 < n; ++i)
        fill(ctx, p0, snapVertex(v[i]), snapVertex(v[i + 1]));
}

void drawLine(const GrVertex& a, const GrVertex& b) {
    flushHeldPair();
    Ctx ctx;
    if (!buildCtx(ctx)) return;
    Snapped p0 = snapVertex(a), p1 = snapVertex(b);
    int32_t dx = p1.x - p0.x, dy = p1.y - p0.y;
    if (dx == 0 && dy == 0) return;
    // A one-pixel-wide parallelogram along the minor axis: one pixel per major-axis step, the end
    // pixel left to the next line, as for triangle edges.
    bool xMajor = std::abs(dx) >= std::abs(dy);
    int32_t ox = xMajor ? 0 : 8, oy = xMajor ? 8 : 0;
    Snapped q0{p0.x - ox, p0.y - oy, &a}, q1{p1.x - ox, p1.y - oy, &b};
    Snapped q2{p1.x + ox, p1.y + oy, &b}, q3{p0.x + ox, p0.y + oy, &a};
    // Attributes vary along the line only: planes from the centre line and one offset corner.
    Snapped c0{p0.x, p0.y, &a}, c1{p1.x, p1.y, &b}, c2{p0.x + ox, p0.y + oy, &a};
    if (!setupPlanes(ctx, c0, c1, c2)) return;
    fill(ctx, q0, q1, q2);
    fill(ctx, q0, q2, q3);
}

} // namespace glideboard

int glideBestSimdLevel() {
    return glideboard::bestSimdLevel();
}

void glideUseSimdLevel(int level) {
    glideboard::board().simdLimit = level;
}

void glidePairBegin() {
    glideRecordPair(true);
    glideboard::flushHeldPair();
    glideboard::gPair = glideboard::HeldPair{};
    glideboard::gPair.open = true;
}

void glidePairEnd() {
    glideRecordPair(false);
    glideboard::flushHeldPair();
    glideboard::gPair.open = false;
}
