#include "game/3dfx/packetdraw.h"

#include <algorithm>

#include "game/core/levelfile.h"
#include "game/render/primpacket.h"
#include "platform/glide/glide.h"

namespace {

constexpr int32_t kFormatRgb332 = 0;
constexpr int32_t kFormatYiq422 = 1;
constexpr int32_t kFormatArgb4444 = 12;

constexpr float kFlatOow = 1.0f / 16.0f;
constexpr uint32_t kFogOverlayBytes = prim::kDrawModeBytes + prim::kGouraudTriSize;

// Glide values the translator passes.
enum BlendFactor : int { ZERO = 0, SRC_ALPHA = 1, ONE = 4, ONE_MINUS_SRC_ALPHA = 5, ONE_MINUS_SRC_COLOR = 6 };
enum ColourPreset : int {
    ITRGB = 2,
    ITRGB_DELTA0 = 3,
    TEXTURE_TIMES_ITRGB = 6,
    TEXTURE_TIMES_ITRGB_DELTA0 = 7
};

struct AlphaCombine {
    int function, factor, local, other, invert;
};
constexpr AlphaCombine kIteratedAlpha = {1, 0, 0, 2, 0};
constexpr AlphaCombine kConstantAlpha = {1, 0, 1, 2, 0};
constexpr AlphaCombine kTextureTimesIterated = {3, 4, 1, 0, 0};
constexpr AlphaCombine kTextureTimesConstant = {3, 4, 1, 2, 0};

// Blend rows, numbered from 1; row 0 stands for "none remembered".
struct BlendRow {
    int rgbSrc, rgbDst, alphaSrc, alphaDst;
};
constexpr BlendRow kBlendRows[10] = {
    {0, 0, 0, 0},
    {SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE, ZERO}, // 1 textured opaque
    {SRC_ALPHA, ONE, ONE, ZERO},                 // 2 textured semi, modes 0 and 1
    {ONE, ZERO, ZERO, ZERO},                     // 3 untextured opaque
    {ZERO, ONE_MINUS_SRC_COLOR, ZERO, ZERO},     // 4 textured semi, mode 2
    {SRC_ALPHA, ONE, ZERO, ZERO},                // 5 textured semi, mode 3
    {SRC_ALPHA, SRC_ALPHA, ONE, ZERO},           // 6 untextured semi, mode 0
    {ONE, ONE, ZERO, ZERO},                      // 7 untextured semi, mode 1
    {ZERO, ONE_MINUS_SRC_COLOR, ZERO, ZERO},     // 8 untextured semi, mode 2
    {ONE, ONE, ZERO, ZERO},                      // 9 untextured semi, mode 3
};
constexpr int kTexturedSemiRow[4] = {2, 2, 4, 5};
constexpr int kUntexturedSemiRow[4] = {6, 7, 8, 9};
constexpr float kSemiAlpha[4] = {128, 255, 255, 64};

struct Translator {
    GrVertex vertices[4];
    int combineCode = -1; // base code of the last colour-combine call; -1 none
    int blendRow = 0;     // 0 none
    bool chromaKeyOn = true;
    uint32_t drawMode = 0;
};
Translator T;

// Where the points of each base code lie, for the extent limit and the drawing.
struct Layout {
    uint8_t base;
    uint8_t points;
    uint8_t xy[4];
    uint8_t uv[4];     // texel pairs; 0: untextured
    uint8_t colour[3]; // Gouraud colours; 0: flat
};
constexpr Layout kLayouts[] = {
    {prim::FlatTri, 3, {12, 16, 20}, {}, {}},
    {prim::FlatTexTri, 3, {12, 20, 28}, {16, 24, 32}, {}},
    {prim::FlatQuad, 4, {12, 16, 20, 24}, {}, {}},
    {prim::FlatTexQuad, 4, {12, 20, 28, 36}, {16, 24, 32, 40}, {}},
    {prim::GouraudTri, 3, {12, 20, 28}, {}, {8, 16, 24}},
    {prim::GouraudTexTri, 3, {12, 24, 36}, {16, 28, 40}, {8, 20, 32}},
    {prim::GouraudTexTriDepth, 3, {12, 24, 36}, {16, 28, 40}, {8, 20, 32}},
    {prim::Line, 2, {12, 16}, {}, {}},
    {prim::Polyline3, 3, {12, 16, 20}, {}, {}},
    {prim::Polyline4, 4, {12, 16, 20, 24}, {}, {}},
};

const Layout* layoutOf(uint8_t base) {
    for (const Layout& l : kLayouts)
        if (l.base == base) return &l;
    return nullptr;
}

// The texture record named by a texture word, or null for an empty entry, one past the table or
// one whose texture got no texture memory at load.
const uint8_t* textureRecord(uint16_t tex) {
    const uint32_t index = prim::texIndex(tex);
    if (gTextureTable == 0 || index >= gTextureCount) return nullptr;
    const Addr32 record = rd32(ptr32<uint8_t>(gTextureTable + 4 * index, 4));
    if (record == 0) return nullptr;
    const uint8_t* rec = ptr32<uint8_t>(record, texrec::kHeaderBytes);
    return rd32(rec + texrec::kTexMemAddress) == texrec::kNoTextureMemory ? nullptr : rec;
}

// 128 is full brightness: each byte doubled and limited to 255.
float modulated(uint8_t c) {
    return float(std::min(2 * c, 255));
}

void setBlendRow(int row) {
    if (row == T.blendRow) return;
    T.blendRow = row;
    const BlendRow& b = kBlendRows[row];
    grAlphaBlendFunction(b.rgbSrc, b.rgbDst, b.alphaSrc, b.alphaDst);
}

void setChromaKey(bool on) {
    if (T.chromaKeyOn == on) return;
    T.chromaKeyOn = on;
    grChromakeyMode(on ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
}

void setColourCombine(uint8_t base, int preset) {
    if (T.combineCode == base) return;
    T.combineCode = base;
    guColorCombineFunction(preset);
}

void setVertex(GrVertex& v, const uint8_t* p, const Layout& l, int k) {
    v.x = float(rdI16(p + l.xy[k]));
    v.y = float(rdI16(p + l.xy[k] + 2));
    if (l.uv[k] != 0) {
        v.tmuvtx[0].sow = float(rd8(p + l.uv[k])) * kFlatOow;
        v.tmuvtx[0].tow = float(rd8(p + l.uv[k] + 1)) * kFlatOow;
    }
}

void setVertexColour(GrVertex& v, float a, float r, float g, float b) {
    v.a = a;
    v.r = r;
    v.g = g;
    v.b = b;
}

bool extentTooLarge(const uint8_t* p, const Layout& l) {
    int minX = rdI16(p + l.xy[0]), maxX = minX, minY = rdI16(p + l.xy[0] + 2), maxY = minY;
    for (int k = 1; k < l.points; ++k) {
        const int x = rdI16(p + l.xy[k]), y = rdI16(p + l.xy[k] + 2);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return maxX - minX > 2048 || maxY - minY > 2048;
}

void drawFillRect(uint8_t* p, float alpha) {
    constexpr uint32_t kX = 12, kY = 14, kW = 16, kH = 18;
    const uint32_t w = rd16(p + kW), h = rd16(p + kH);
    if (w > 2048 || h > 2048) return;
    uint32_t y = rd16(p + kY);
    if (y >= 384) {
        // The frame's clear rectangle sits at y = parity x 384; both parities draw at the top.
        y -= 384;
        wr16(p + kY, uint16_t(y));
    }
    const float x0 = float(rd16(p + kX)), y0 = float(y), x1 = x0 + float(w), y1 = y0 + float(h);
    const float r = rd8(p + 8), g = rd8(p + 9), b = rd8(p + 10);
    GrVertex* c = T.vertices;
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) {
        c[k].x = corners[k][0];
        c[k].y = corners[k][1];
        setVertexColour(c[k], alpha, r, g, b);
    }
    grConstantColorValue4(alpha, r, g, b);
    setColourCombine(prim::FillRect, ITRGB_DELTA0);
    grDrawTriangle(&c[0], &c[1], &c[2]);
    grDrawTriangle(&c[0], &c[2], &c[3]);
}

void drawFlat(const uint8_t* p, const Layout& l, float alpha) {
    const float r = rd8(p + 8), g = rd8(p + 9), b = rd8(p + 10);
    GrVertex* v = T.vertices;
    for (int k = 0; k < l.points; ++k) {
        setVertex(v[k], p, l, k);
        setVertexColour(v[k], alpha, r, g, b);
    }
    grConstantColorValue4(alpha, r, g, b);
    setColourCombine(l.base, ITRGB_DELTA0);
    switch (l.base) {
    case prim::FlatTri:
        grDrawTriangle(&v[0], &v[1], &v[2]);
        break;
    case prim::FlatQuad: {
        // Corners 0 1 / 2 3: the outline runs 0, 1, 3, 2.
        const GrVertex list[4] = {v[0], v[1], v[3], v[2]};
        grDrawPlanarPolygonVertexList(4, list);
        break;
    }
    case prim::Line:
        grDrawLine(&v[0], &v[1]);
        break;
    case prim::Polyline3:
        grDrawLine(&v[0], &v[1]);
        grDrawLine(&v[2], &v[1]);
        break;
    case prim::Polyline4:
        grDrawLine(&v[0], &v[1]);
        grDrawLine(&v[2], &v[1]);
        grDrawLine(&v[2], &v[3]);
        break;
    default:
        break;
    }
}

void drawGouraud(const uint8_t* p, const Layout& l, float alpha) {
    GrVertex* v = T.vertices;
    for (int k = 0; k < 3; ++k) {
        setVertex(v[k], p, l, k);
        const uint8_t* c = p + l.colour[k];
        setVertexColour(v[k], alpha, rd8(c), rd8(c + 1), rd8(c + 2));
    }
    setColourCombine(l.base, ITRGB);
    grDrawTriangle(&v[0], &v[1], &v[2]);
}

void sourceTexture(const uint8_t* record) {
    if (rdI32(record + texrec::kFormat) == kFormatYiq422) {
        grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, record + texrec::kNcc);
    }
    grTexSource(GR_TMU0, rd32(record + texrec::kTexMemAddress), GR_MIPMAPLEVELMASK_BOTH,
                reinterpret_cast<GrTexInfo*>(const_cast<uint8_t*>(record)));
}

void drawTextured(const uint8_t* p, const Layout& l, const uint8_t* record, bool raw, float alpha) {
    if (record == nullptr) return;
    sourceTexture(record);
    GrVertex* v = T.vertices;
    if (l.colour[0] == 0) {
        // Flat: one constant colour, full brightness when raw.
        const float r = raw ? 255 : modulated(rd8(p + 8)), g = raw ? 255 : modulated(rd8(p + 9)),
                    b = raw ? 255 : modulated(rd8(p + 10));
        for (int k = 0; k < l.points; ++k) {
            setVertex(v[k], p, l, k);
            setVertexColour(v[k], alpha, r, g, b);
        }
        grConstantColorValue4(alpha, r, g, b);
        setColourCombine(l.base, TEXTURE_TIMES_ITRGB_DELTA0);
        grDrawTriangle(&v[0], &v[1], &v[2]);
        if (l.points == 4) grDrawTriangle(&v[1], &v[2], &v[3]);
        return;
    }
    // Gouraud: each vertex's own colour, modulated; the raw bit is not honoured.
    const bool depth = l.base == prim::GouraudTexTriDepth;
    for (int k = 0; k < 3; ++k) {
        setVertex(v[k], p, l, k);
        const uint8_t* c = p + l.colour[k];
        setVertexColour(v[k], alpha, modulated(rd8(c)), modulated(rd8(c + 1)), modulated(rd8(c + 2)));
        if (depth) {
            // Perspective-correct: s/w, t/w and 1/w from the vertex's camera-space depth, read unsigned
            // (projected depths run up to 65535) and at least 1.
            const float w = float(std::max<int>(rd16(p + 44 + 2 * k), 1));
            v[k].oow = 1.0f / w;
            v[k].tmuvtx[0].oow = v[k].oow;
            v[k].tmuvtx[0].sow = float(rd8(p + l.uv[k])) / w;
            v[k].tmuvtx[0].tow = float(rd8(p + l.uv[k] + 1)) / w;
        }
    }
    setColourCombine(l.base, TEXTURE_TIMES_ITRGB);
    grDrawTriangle(&v[0], &v[1], &v[2]);
    if (depth) {
        for (int k = 0; k < 3; ++k)
            v[k].oow = v[k].tmuvtx[0].oow = kFlatOow;
    }
}

} // namespace

void packetTranslatorReset() {
    T = Translator{};
    for (GrVertex& v : T.vertices)
        v.oow = v.tmuvtx[0].oow = kFlatOow;
}

uint32_t packetCurrentDrawMode() {
    return T.drawMode;
}

void drawPacket(Addr32 packet) {
    uint8_t* p = ptr32<uint8_t>(packet, 12);
    if (rd8(p + prim::kCode) == prim::kDrawModeCode) {
        T.drawMode = prim::drawModeOf(rd32(p + prim::kColour));
        if (rd32(p + prim::kSize) == 12) return;
        p = ptr32<uint8_t>(packet + prim::kDrawModeBytes, 12); // the packet proper follows the word
    }

    const uint8_t code = rd8(p + prim::kCode);
    const uint8_t base = code & prim::kBaseMask;
    const bool textured = (code & prim::kTextured) != 0 && base != prim::Polyline4;
    const bool semi = (code & prim::kSemi) != 0;
    const bool raw = (code & prim::kRaw) != 0;
    const bool bit20 = (base & 0x20) != 0, gouraud = (base & 0x10) != 0;

    uint16_t tex = 0;
    const uint8_t* record = nullptr;
    int32_t format = -1;
    if (textured && bit20) {
        tex = rd16(p + (gouraud ? 30 : 26));
        record = textureRecord(tex);
        if (record != nullptr) format = rdI32(record + texrec::kFormat);
    }
    const bool alphaTexture = format == kFormatArgb4444;

    // Alpha combine, every packet.
    AlphaCombine ac = kConstantAlpha;
    if (bit20 && textured)
        ac = gouraud ? (alphaTexture ? kTextureTimesIterated : kIteratedAlpha)
                     : (alphaTexture ? kTextureTimesConstant : kConstantAlpha);
    else if (bit20 && gouraud)
        ac = kIteratedAlpha;
    grAlphaCombine(ac.function, ac.factor, ac.local, ac.other, ac.invert);

    // Colour keying is off for the formats whose black texels are meant to show.
    setChromaKey(!(format == kFormatArgb4444 || format == kFormatRgb332));

    // Semi-transparency mode, alpha and blend row.
    float alpha = 255;
    int row;
    if (!textured) {
        if (semi) {
            alpha = kSemiAlpha[T.drawMode];
            row = kUntexturedSemiRow[T.drawMode];
        } else {
            row = 3;
        }
    } else {
        bool blended = semi;
        uint32_t mode = T.drawMode;
        if (semi) {
            if (base == prim::FlatTexTri || base == prim::FlatTexQuad || base == prim::GouraudTexTri ||
                base == prim::GouraudTexTriDepth) {
                mode = prim::texMode(tex);
                T.drawMode = mode;
            }
            if (alphaTexture && mode <= 1) blended = false;
        }
        if (blended) {
            alpha = kSemiAlpha[mode];
            row = kTexturedSemiRow[mode];
        } else {
            row = 1;
        }
    }
    setBlendRow(row);

    if (base == prim::FillRect) {
        drawFillRect(p, alpha);
        return;
    }
    const Layout* l = layoutOf(base);
    if (l == nullptr || extentTooLarge(p, *l)) return;
    if (l->uv[0] != 0) {
        drawTextured(p, *l, record, raw, alpha);
    } else if (l->colour[0] != 0) {
        drawGouraud(p, *l, alpha);
    } else {
        drawFlat(p, *l, alpha);
    }
}

namespace {

// The next packet drawn after the one at `at` (ordering-table entries skipped), or 0 at the chain's end.
Addr32 nextDrawn(Addr32 at) {
    for (Addr32 next = rd32(ptr32<uint8_t>(at, 8) + prim::kNext); next != prim::kEndOfChain;) {
        const uint8_t* p = ptr32<uint8_t>(next, 8);
        if (rd32(p + prim::kSize) != 0) return next;
        next = rd32(p + prim::kNext);
    }
    return 0;
}

// Whether the packet at `at` is a fog overlay (a draw-mode word of mode 2 before an untextured
// Gouraud semi-transparent triangle: it darkens what lies under it) and the packet at `next` a
// textured Gouraud triangle over the same three screen points: the pair the board draws in one pass.
bool fogPair(Addr32 at, Addr32 next) {
    if (next == 0) return false;
    const uint8_t* o = ptr32<uint8_t>(at, 12);
    if (rd8(o + prim::kCode) != prim::kDrawModeCode || rd32(o + prim::kSize) != kFogOverlayBytes ||
        prim::drawModeOf(rd32(o + prim::kColour)) != 2)
        return false;
    o = ptr32<uint8_t>(at + prim::kDrawModeBytes, prim::kGouraudTriSize);
    const uint8_t oc = rd8(o + prim::kCode);
    if ((oc & prim::kBaseMask) != prim::GouraudTri || (oc & (prim::kSemi | prim::kTextured)) != prim::kSemi)
        return false;
    const uint8_t* t = ptr32<uint8_t>(next, 12);
    const uint8_t tc = rd8(t + prim::kCode), tb = tc & prim::kBaseMask;
    if (!(tb == prim::GouraudTexTri || tb == prim::GouraudTexTriDepth) || !(tc & prim::kTextured))
        return false;
    const Layout &lo = *layoutOf(prim::GouraudTri), &lt = *layoutOf(tb);
    t = ptr32<uint8_t>(next, prim::kGouraudTexTriDepthSize);
    for (int k = 0; k < 3; ++k)
        if (rd32(o + lo.xy[k]) != rd32(t + lt.xy[k])) return false;
    return true;
}

// The walk's state: the packet already drawn as the second of a pair.
Addr32 gDrawnAhead = 0;

void drawWalked(Addr32 packet, void*) {
    if (packet == gDrawnAhead) return;
    const Addr32 next = nextDrawn(packet);
    if (!fogPair(packet, next)) {
        drawPacket(packet);
        return;
    }
    glidePairBegin();
    drawPacket(packet);
    drawPacket(next);
    glidePairEnd();
    gDrawnAhead = next;
}

} // namespace

void drawOrderingTable(Addr32 first) {
    T.combineCode = -1;
    T.blendRow = 0;
    for (GrVertex& v : T.vertices)
        v.oow = v.tmuvtx[0].oow = kFlatOow;
    grTexNCCTable(GR_TMU0, GR_NCCTABLE_NCC0);
    gDrawnAhead = 0;
    walkOrderingTable(first, drawWalked, nullptr);
    gDrawnAhead = 0;
}

const GrVertex& packetVertex(int i) {
    return T.vertices[i & 3];
}
