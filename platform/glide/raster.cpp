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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    double row(int py) const { return base + gy * py; }
    double at(int px, int py) const { return row(py) + gx * px; }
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

    Plane r, g, b, a;
    Plane s, t;        // texel units, 16 fractional bits (affine)
    PlaneD sw, tw, ow; // perspective: (s/w, t/w) x texScale, and 1/w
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

// Builds the pipeline state from the registers. False when the primitive draws nothing.
bool buildCtx(Ctx& c) {
    Board& bd = board();
    const Registers& r = bd.reg;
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
    uint64_t w11 = (fu * fv) >> 8, w10 = fu - w11, w01 = fv - w11, w00 = 256 - fu - fv + w11;
    const uint64_t* p = sp.texels + at;
    uint64_t sum = p[0] * w00 + p[1] * w10 + p[sp.stride] * w01 + p[sp.stride + 1] * w11;
    return (sum >> 8) & 0x00FF00FF00FF00FFull;
}

inline uint64_t sampleTexel(Sampler sp, uint32_t s, uint32_t t, bool bilinear) {
    return bilinear ? sampleBilinear(sp, s - kHalfTexel, t - kHalfTexel) : samplePoint(sp, s, t);
}

inline uint32_t toFixedTexel(double v) {
    double f = v * 65536.0;
    if (!(std::fabs(f) < 4.0e18)) return 0;
    return uint32_t(uint64_t(int64_t(f)));
}

inline void perspectiveCoords(double sw, double tw, double ow, uint32_t& s, uint32_t& t) {
    if (!(ow > 1e-30 || ow < -1e-30)) {
        s = t = 0;
        return;
    }
    double w = 1.0 / ow;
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
    double inv = 0;                 // 1 / ex, for a first estimate of a span's end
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
    if (e.ex != 0) e.inv = 1.0 / double(e.ex);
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

// The covered pixels of row py: [xl, xr], empty when xl > xr. Each edge bounds the span where
// v + ex px >= 0; the bound is estimated in floating point and then made exact in integers.
inline void rowSpan(const Triangle& tri, int py, int& xl, int& xr) {
    int64_t lo = tri.x0, hi = tri.x1;
    for (const Edge& e : tri.e) {
        int64_t v = e.e0 + e.ey * py; // value at px = 0
        if (e.ex > 0) {
            int64_t p = int64_t(double(-v) * e.inv);
            while (v + e.ex * p < 0)
                ++p;
            while (v + e.ex * (p - 1) >= 0)
                --p;
            lo = std::max(lo, p);
        } else if (e.ex < 0) {
            int64_t p = int64_t(double(v) * -e.inv);
            while (v + e.ex * p < 0)
                --p;
            while (v + e.ex * (p + 1) >= 0)
                ++p;
            hi = std::min(hi, p);
        } else if (v < 0) {
            hi = lo - 1;
        }
        if (lo > hi) break;
    }
    xl = int(lo);
    xr = int(hi);
}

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
    double swRow = c.sw.row(py), twRow = c.tw.row(py), owRow = c.ow.row(py);
    for (int px = xl; px <= xr; ++px) {
        uint32_t ss = s, tt = t;
        if (c.needTex && c.perspective)
            perspectiveCoords(swRow + c.sw.gx * px, twRow + c.tw.gx * px, owRow + c.ow.gx * px, ss, tt);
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

#if VUZ_GLIDE_SSE2
// Texels of a span times a constant colour, dithered and written, two pixels at a time: the same
// arithmetic as mul8 and the dither tables, in 16-bit lanes. Returns how many pixels it handled (all but
// an odd last one).
template <bool KEY>
int modulateSse2(const uint64_t* texels, int n, uint32_t kr, uint32_t kg, uint32_t kb, uint64_t key, int py,
                 int xl, uint16_t* out) {
    const __m128i k = _mm_set_epi16(0, short(kr), short(kg), short(kb), 0, short(kr), short(kg), short(kb));
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i levels = _mm_set_epi16(0, 31, 63, 31, 0, 31, 63, 31);
    const __m128i place = _mm_set_epi16(0, 2048, 32, 1, 0, 2048, 32, 1);
    const __m128i c257 = _mm_set1_epi16(257);
    // Thresholds (plus the rounding 1) of pixel pairs (xl, xl + 1) and (xl + 2, xl + 3).
    __m128i thr[2];
    for (int j = 0; j < 2; ++j) {
        short t0 = short(ditherThreshold(kBayer[py & 3][(xl + 2 * j) & 3]) + 1);
        short t1 = short(ditherThreshold(kBayer[py & 3][(xl + 2 * j + 1) & 3]) + 1);
        thr[j] = _mm_set_epi16(0, t1, t1, t1, 0, t0, t0, t0);
    }
    int i = 0;
    for (; i + 1 < n; i += 2) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        __m128i m = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, k), c255), 8);
        __m128i q = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(m, levels), thr[(i >> 1) & 1]), c257);
        __m128i p = _mm_madd_epi16(q, place);
        p = _mm_add_epi32(p, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 3, 0, 1)));
        uint16_t p0 = uint16_t(_mm_cvtsi128_si32(p)), p1 = uint16_t(_mm_cvtsi128_si32(_mm_srli_si128(p, 8)));
        if (!KEY || (texels[i] & kTexRGB) != key) out[i] = p0;
        if (!KEY || (texels[i + 1] & kTexRGB) != key) out[i + 1] = p1;
    }
    return i;
}
#endif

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
        if constexpr (TEX == kTexPerspective) {
            // Each pixel divides: the same expressions as the reference walker's.
            const Sampler sp = samplerOf(c);
            const double swRow = c.sw.row(py), twRow = c.tw.row(py), owRow = c.ow.row(py);
            for (int i = 0; i < n; ++i) {
                int px = xl + i;
                uint32_t s, t;
                perspectiveCoords(swRow + c.sw.gx * px, twRow + c.tw.gx * px, owRow + c.ow.gx * px, s, t);
                texels[i] = sampleTexel(sp, s, t, c.bilinear);
            }
        } else if constexpr (TEX != kTexNone) {
            uint32_t s = uint32_t(uint64_t(c.s.at(xl, py))), t = uint32_t(uint64_t(c.t.at(xl, py)));
            if constexpr (TEX == kTexBilinear) s -= kHalfTexel, t -= kHalfTexel;
            fetchSpan<TEX == kTexBilinear>(samplerOf(c), s, t, uint32_t(uint64_t(c.s.gx)),
                                           uint32_t(uint64_t(c.t.gx)), n, texels);
        }
    }
    uint16_t dither(int i, uint32_t r, uint32_t g, uint32_t b) const {
        const DitherCell& cell = cells[i & 3];
        return uint16_t(cell.r[r] | cell.g[g] | cell.b[b]);
    }
};

// Specialised span loop: affine texture (or none), colour modulated by a constant or iterated colour,
// optional key, written without blending: the hot modes of the game's opaque geometry. Texels are
// fetched and filtered for the whole span first, then combined, keyed, dithered and written.
template <int TEX, bool ITER, bool KEY> void spanReplace(const Ctx& c, int py, int xl, int xr) {
    uint16_t* dst = c.fb + py * c.width;
    const int n = xr - xl + 1;
    const uint64_t key = c.keyWide;
    uint64_t texels[kMaxWidth];
    const SpanSetup set(std::integral_constant<int, TEX>{}, c, py, xl, n, texels);
    const uint32_t kr = set.kr, kg = set.kg, kb = set.kb;
    int i = 0;
#if VUZ_GLIDE_SSE2
    if constexpr (TEX != kTexNone && !ITER)
        i = modulateSse2<KEY>(texels, n, kr, kg, kb, key, py, xl, dst + xl);
#endif
    int64_t r = 0, g = 0, b = 0;
    if constexpr (ITER) r = c.r.at(xl, py), g = c.g.at(xl, py), b = c.b.at(xl, py);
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
    const uint64_t key = c.keyWide;
    uint64_t texels[kMaxWidth];
    const SpanSetup set(std::integral_constant<int, TEX>{}, c, py, xl, n, texels);
    const uint32_t kr = set.kr, kg = set.kg, kb = set.kb;
    int64_t r = 0, g = 0, b = 0, a = 0;
    if constexpr (ITER) r = c.r.at(xl, py), g = c.g.at(xl, py), b = c.b.at(xl, py);
    if constexpr (!CONSTA) a = c.a.at(xl, py);
    const uint32_t alpha = c.alphaValue;
    for (int i = 0; i < n; ++i) {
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

// The texture walk of a textured primitive: perspective (any filter), or affine bilinear; affine point
// sampling takes the generic loop (-1) in blended modes.
int texWalk(const Ctx& c) {
    return c.perspective ? kTexPerspective : c.bilinear ? kTexBilinear : kTexPoint;
}

SpanFn pickBlendSpan(const Ctx& c) {
    int pair = 0;
    while (pair < kPairCount && !(kBlendPairs[pair].src == c.bSrc && kBlendPairs[pair].dst == c.bDst))
        ++pair;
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

void spanWalk(const Ctx& c, const Triangle& tri) {
    SpanFn span = pickSpan(c);
    for (int py = tri.y0; py <= tri.y1; ++py) {
        int xl, xr;
        rowSpan(tri, py, xl, xr);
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
            c.sw = ps.solve(t0.sow * k, t1.sow * k, t2.sow * k);
            c.tw = ps.solve(t0.tow * k, t1.tow * k, t2.tow * k);
            c.ow = ps.solve(v0.oow, v1.oow, v2.oow);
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

} // namespace

void drawTriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
    Ctx ctx;
    if (!buildCtx(ctx)) return;
    Snapped p0 = snapVertex(a), p1 = snapVertex(b), p2 = snapVertex(c);
    if (!setupPlanes(ctx, p0, p1, p2)) return;
    fill(ctx, p0, p1, p2);
}

void drawPlanarPolygon(int n, const GrVertex* v) {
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
