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

namespace glideboard {

namespace {

// ---------------------------------------------------------------- arithmetic shared by both walkers

// a x b / 255, rounded to nearest (exact for 8-bit operands).
inline uint32_t mul8(uint32_t a, uint32_t b) {
    uint32_t p = a * b + 128;
    return (p + (p >> 8)) >> 8;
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

// 4 x 4 ordered dither. Thresholds span the middle of a quantisation step, so a colour that RGB 565
// represents exactly is written unchanged, and other colours mix their two neighbours in the pattern.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct DitherTables {
    uint16_t r[16][256], g[16][256], b[16][256];
    DitherTables() {
        for (int d = 0; d < 16; ++d) {
            // threshold in 1/8160 of a step: from 0.21 to 0.79 of the step
            int thr = 1550 + 158 * (2 * d + 1);
            for (int v = 0; v < 256; ++v) {
                int q5 = (v * 31 * 32 + thr) / (255 * 32);
                int q6 = (v * 63 * 32 + thr) / (255 * 32);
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

// Linear interpolation of two ARGB 8888 texels, f in 0..255 (weight of b in 256ths).
inline uint32_t lerpTexel(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    uint32_t ag = (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f) & 0xFF00FF00;
    return rb | ag;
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
    uint32_t keyRGB = 0;
    uint32_t constant = 0; // ARGB
    int aFunc = 0, aFactor = 0, aLocal = 0, aOther = 0, aInvert = 0;
    int bSrc = GR_BLEND_ONE, bDst = GR_BLEND_ZERO;
    bool replace = false; // the blend writes the source colour unchanged

    Texture tex;
    uint32_t wmask = 0, hmask = 0;
    int wshift = 0;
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
            return (std::isfinite(f) && std::fabs(f) < 9.0e17) ? int64_t(std::llround(f)) : int64_t(0);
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
        c.wshift = 0;
        while ((1 << c.wshift) < c.tex.width)
            ++c.wshift;
        c.texScale = c.tex.longSide / 256.0;
        c.bilinear = r.magFilter == GR_TEXTUREFILTER_BILINEAR;
    }
    c.keyOn = r.chromakeyOn && c.colourTex;
    c.keyRGB = r.chromakeyValue & 0xFFFFFF;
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

inline uint32_t srcFactor(int f, uint32_t a, uint32_t dst) {
    switch (f) {
    case GR_BLEND_ZERO:
        return 0;
    case GR_BLEND_SRC_ALPHA:
        return a;
    case GR_BLEND_DST_COLOR:
        return dst;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA:
        return 255 - a;
    case GR_BLEND_ONE_MINUS_DST_COLOR:
        return 255 - dst;
    case GR_BLEND_ONE_MINUS_DST_ALPHA:
        return 0; // no alpha buffer: destination alpha reads as 255
    default:
        return 255; // ONE, DST_ALPHA
    }
}
inline uint32_t dstFactor(int f, uint32_t a, uint32_t src) {
    switch (f) {
    case GR_BLEND_ZERO:
        return 0;
    case GR_BLEND_SRC_ALPHA:
        return a;
    case GR_BLEND_SRC_COLOR:
        return src;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA:
        return 255 - a;
    case GR_BLEND_ONE_MINUS_SRC_COLOR:
        return 255 - src;
    case GR_BLEND_ONE_MINUS_DST_ALPHA:
        return 0;
    default:
        return 255;
    }
}
inline uint32_t blendChannel(const Ctx& c, uint32_t s, uint32_t d, uint32_t a) {
    uint32_t v = mul8(s, srcFactor(c.bSrc, a, d)) + mul8(d, dstFactor(c.bDst, a, s));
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

inline uint32_t fetch(const Ctx& c, uint32_t x, uint32_t y) {
    return c.tex.texels[(y << c.wshift) + x];
}

// s and t in texel units with 16 fractional bits, wrapped modulo 2^32.
inline uint32_t sampleTexel(const Ctx& c, uint32_t s, uint32_t t, bool bilinear) {
    if (!bilinear) return fetch(c, (s >> 16) & c.wmask, (t >> 16) & c.hmask);
    // Texel centres sit at half-texel positions: the filter footprint starts half a texel back.
    uint32_t u = (s >> 8) - 128, v = (t >> 8) - 128;
    uint32_t x0 = (u >> 8) & c.wmask, x1 = (x0 + 1) & c.wmask;
    uint32_t y0 = (v >> 8) & c.hmask, y1 = (y0 + 1) & c.hmask;
    uint32_t top = lerpTexel(fetch(c, x0, y0), fetch(c, x1, y0), u & 255);
    uint32_t bottom = lerpTexel(fetch(c, x0, y1), fetch(c, x1, y1), u & 255);
    return lerpTexel(top, bottom, v & 255);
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
    s = toFixedTexel(sw / ow);
    t = toFixedTexel(tw / ow);
}

// One pixel of the generic pipeline: colour components and alpha are 16.16 plane values, s and t the
// fixed texel coordinates. Writes the back buffer unless the chroma key discards the pixel.
inline void shadePixel(const Ctx& c, int px, int py, int64_t ir, int64_t ig, int64_t ib, int64_t ia,
                       uint32_t s, uint32_t t) {
    uint32_t texel = 0xFFFFFFFF;
    if (c.needTex) texel = sampleTexel(c, s, t, c.bilinear);
    if (c.keyOn && (texel & 0xFFFFFF) == c.keyRGB) return;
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
        cr = mul8(cr, (texel >> 16) & 255);
        cg = mul8(cg, (texel >> 8) & 255);
        cb = mul8(cb, texel & 255);
    }
    uint16_t* dst = c.fb + py * c.width + px;
    if (!c.replace) {
        uint32_t a = combineAlpha(c, clamp8(ia), texel >> 24);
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

// The covered pixels of row py: [xl, xr], empty when xl > xr.
inline void rowSpan(const Triangle& tri, int py, int& xl, int& xr) {
    int64_t lo = tri.x0, hi = tri.x1;
    for (const Edge& e : tri.e) {
        int64_t v = e.e0 + e.ey * py; // value at px = 0
        if (e.ex > 0) {
            lo = std::max(lo, -floorDiv(v, e.ex)); // px >= ceil(-v / ex)
        } else if (e.ex < 0) {
            hi = std::min(hi, floorDiv(v, -e.ex)); // px <= floor(v / -ex)
        } else if (v < 0) {
            hi = lo - 1;
        }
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

// Specialised span loop: affine texture (or none), colour modulated by a constant or iterated colour,
// optional key, written without blending. The hot modes of the game's opaque geometry.
template <int TEX, bool ITER, bool KEY> void spanReplace(const Ctx& c, int py, int xl, int xr) {
    uint16_t* dst = c.fb + py * c.width;
    const int* bayer = kBayer[py & 3];
    int64_t r = c.r.at(xl, py), g = c.g.at(xl, py), b = c.b.at(xl, py);
    uint32_t s = uint32_t(uint64_t(c.s.at(xl, py))), t = uint32_t(uint64_t(c.t.at(xl, py)));
    const uint32_t sgx = uint32_t(uint64_t(c.s.gx)), tgx = uint32_t(uint64_t(c.t.gx));
    uint32_t kr = (c.constant >> 16) & 255, kg = (c.constant >> 8) & 255, kb = c.constant & 255;
    if (c.colour == ColSrc::White) kr = kg = kb = 255;
    if (c.colour == ColSrc::Zero) kr = kg = kb = 0;
    for (int px = xl; px <= xr; ++px) {
        uint32_t cr = kr, cg = kg, cb = kb;
        if constexpr (ITER) {
            cr = clamp8(r), cg = clamp8(g), cb = clamp8(b);
            r += c.r.gx, g += c.g.gx, b += c.b.gx;
        }
        if constexpr (TEX != kTexNone) {
            uint32_t texel = sampleTexel(c, s, t, TEX == kTexBilinear);
            s += sgx, t += tgx;
            if constexpr (KEY) {
                if ((texel & 0xFFFFFF) == c.keyRGB) continue;
            }
            cr = mul8(cr, (texel >> 16) & 255);
            cg = mul8(cg, (texel >> 8) & 255);
            cb = mul8(cb, texel & 255);
        }
        int d = bayer[px & 3];
        dst[px] = uint16_t(kDither.r[d][cr] | kDither.g[d][cg] | kDither.b[d][cb]);
    }
}

using SpanFn = void (*)(const Ctx&, int, int, int);

SpanFn pickSpan(const Ctx& c) {
    if (!c.replace || c.perspective) return spanGeneric;
    bool iter = c.colour == ColSrc::Iterated;
    if (!c.colourTex) {
        if (c.needTex) return spanGeneric;
        return iter ? spanReplace<kTexNone, true, false> : spanReplace<kTexNone, false, false>;
    }
    static constexpr SpanFn kTable[2][2][2] = {
        // [bilinear][iterated][key]
        {{spanReplace<kTexPoint, false, false>, spanReplace<kTexPoint, false, true>},
         {spanReplace<kTexPoint, true, false>, spanReplace<kTexPoint, true, true>}},
        {{spanReplace<kTexBilinear, false, false>, spanReplace<kTexBilinear, false, true>},
         {spanReplace<kTexBilinear, true, false>, spanReplace<kTexBilinear, true, true>}},
    };
    return kTable[c.bilinear][iter][c.keyOn];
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
    c.r = ps.solveFixed(v0.r, v1.r, v2.r, kF);
    c.g = ps.solveFixed(v0.g, v1.g, v2.g, kF);
    c.b = ps.solveFixed(v0.b, v1.b, v2.b, kF);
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
    uint32_t alpha;
    bool opaqueBlend = c.bSrc == GR_BLEND_ONE && c.bDst == GR_BLEND_ZERO;
    bool alphaBlendFull = c.bSrc == GR_BLEND_SRC_ALPHA && c.bDst == GR_BLEND_ONE_MINUS_SRC_ALPHA &&
                          constantAlpha(c, alpha) && alpha == 255;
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
