// The texture unit: decoding the largest level of the current source to ARGB 8888, with a cache of
// decoded textures keyed by address, geometry, format and the content of the table the format reads.
#include "platform/glide/board.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace glideboard {

namespace {

struct Key {
    uint32_t address;
    int32_t lod, aspect, format;
    uint64_t table; // content key of the NCC table or palette; 0 for formats that read none
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = k.address * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(k.lod) << 1 ^ uint64_t(k.aspect) << 5 ^ uint64_t(k.format) << 9;
        h ^= k.table + 0x7F4A7C15ull + (h << 6) + (h >> 2);
        return size_t(h);
    }
};
struct Entry {
    uint32_t bytes; // extent in texture memory
    bool hasAlpha;
    int width, height;
    std::vector<uint64_t> texels;
};

std::unordered_map<Key, Entry, KeyHash> gCache;
uint64_t gGeneration = 0;
size_t gCachedTexels = 0;
constexpr size_t kCacheTexelLimit = 8u << 20; // 64 MB of decoded texels, then start afresh

// Bit replication: the top bits fill the low ones, so full scale maps to 255.
constexpr uint32_t expand(uint32_t v, int bits) {
    switch (bits) {
    case 2:
        return v * 0x55;
    case 3:
        return (v << 5) | (v << 2) | (v >> 1);
    case 4:
        return v * 0x11;
    case 5:
        return (v << 3) | (v >> 2);
    case 6:
        return (v << 2) | (v >> 4);
    default:
        return v;
    }
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t clampByte(int v) {
    return uint32_t(std::clamp(v, 0, 255));
}

uint32_t nccColour(const GuNccTable& t, uint32_t texel) {
    int y = t.yRGB[texel >> 4];
    int i = (texel >> 2) & 3, q = texel & 3;
    auto c = [&](int ch) {
        // I and Q entries are 9-bit signed.
        int iv = int16_t(uint16_t(t.iRGB[i][ch]) << 7) >> 7;
        int qv = int16_t(uint16_t(t.qRGB[q][ch]) << 7) >> 7;
        return clampByte(y + iv + qv);
    };
    return argb(0, c(0), c(1), c(2));
}

// One texel of memory in a format, to ARGB 8888.
inline uint32_t decodeTexel(int format, uint32_t v, const Board& b, const GuNccTable& ncc) {
    switch (format) {
    case GR_TEXFMT_RGB_332:
        return argb(255, expand(v >> 5, 3), expand((v >> 2) & 7, 3), expand(v & 3, 2));
    case GR_TEXFMT_YIQ_422:
        return 0xFF000000u | nccColour(ncc, v);
    case GR_TEXFMT_ALPHA_8:
        return argb(v, v, v, v);
    case GR_TEXFMT_INTENSITY_8:
        return argb(255, v, v, v);
    case GR_TEXFMT_ALPHA_INTENSITY_44: {
        uint32_t i = expand(v & 15, 4);
        return argb(expand(v >> 4, 4), i, i, i);
    }
    case GR_TEXFMT_P_8:
        return 0xFF000000u | (b.palette.data[v & 0xFF] & 0xFFFFFF);
    case GR_TEXFMT_ARGB_8332:
        return argb(v >> 8, expand((v >> 5) & 7, 3), expand((v >> 2) & 7, 3), expand(v & 3, 2));
    case GR_TEXFMT_AYIQ_8422:
        return (v >> 8) << 24 | nccColour(ncc, v & 0xFF);
    case GR_TEXFMT_RGB_565:
        return argb(255, expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5));
    case GR_TEXFMT_ARGB_1555:
        return argb((v & 0x8000) ? 255 : 0, expand((v >> 10) & 31, 5), expand((v >> 5) & 31, 5),
                    expand(v & 31, 5));
    case GR_TEXFMT_ARGB_4444:
        return argb(expand(v >> 12, 4), expand((v >> 8) & 15, 4), expand((v >> 4) & 15, 4),
                    expand(v & 15, 4));
    case GR_TEXFMT_ALPHA_INTENSITY_88:
        return argb(v >> 8, v & 0xFF, v & 0xFF, v & 0xFF);
    case GR_TEXFMT_AP_88:
        return (v >> 8) << 24 | (b.palette.data[v & 0xFF] & 0xFFFFFF);
    default:
        return 0;
    }
}

bool formatHasAlpha(int format) {
    switch (format) {
    case GR_TEXFMT_ALPHA_8:
    case GR_TEXFMT_ALPHA_INTENSITY_44:
    case GR_TEXFMT_ARGB_8332:
    case GR_TEXFMT_AYIQ_8422:
    case GR_TEXFMT_ARGB_1555:
    case GR_TEXFMT_ARGB_4444:
    case GR_TEXFMT_ALPHA_INTENSITY_88:
    case GR_TEXFMT_AP_88:
        return true;
    default:
        return false;
    }
}

// One row of 16-bit texels, widened; the format is fixed so the decode has no switch per texel.
template <int FORMAT>
void wideRow(const uint8_t* row, int w, uint64_t* out, const Board& b, const GuNccTable& ncc) {
    for (int x = 0; x < w; ++x)
        out[x] = widenTexel(decodeTexel(FORMAT, uint32_t(row[2 * x] | row[2 * x + 1] << 8), b, ncc));
}
using WideRowFn = void (*)(const uint8_t*, int, uint64_t*, const Board&, const GuNccTable&);
constexpr WideRowFn kWideRows[] = {
    wideRow<GR_TEXFMT_ARGB_8332>, wideRow<GR_TEXFMT_AYIQ_8422>, wideRow<GR_TEXFMT_RGB_565>,
    wideRow<GR_TEXFMT_ARGB_1555>, wideRow<GR_TEXFMT_ARGB_4444>, wideRow<GR_TEXFMT_ALPHA_INTENSITY_88>,
    wideRow<GR_TEXFMT_AP_88>,
};

uint64_t tableKeyFor(const Board& b, int format) {
    switch (format) {
    case GR_TEXFMT_YIQ_422:
    case GR_TEXFMT_AYIQ_8422:
        return b.nccKey[b.reg.nccSelect] | 1; // never 0, so it differs from formats without a table
    case GR_TEXFMT_P_8:
    case GR_TEXFMT_AP_88:
        return b.paletteKey | 1;
    default:
        return 0;
    }
}

} // namespace

Texture currentTexture() {
    Board& b = board();
    const Registers& r = b.reg;
    if (!r.sourceValid) return {};
    // The largest level is the first in memory unless the even/odd mask leaves it out.
    uint32_t levelMask = (r.sourceLarge & 1) ? GR_MIPMAPLEVELMASK_ODD : GR_MIPMAPLEVELMASK_EVEN;
    if (!(uint32_t(r.sourceEvenOdd) & levelMask)) return {};
    Key key{r.sourceAddress, r.sourceLarge, r.sourceAspect, r.sourceFormat, tableKeyFor(b, r.sourceFormat)};
    auto it = gCache.find(key);
    if (it == gCache.end()) {
        int w, h;
        levelDims(r.sourceLarge, r.sourceAspect, w, h);
        int bpp = texelBytes(r.sourceFormat);
        Entry e;
        e.bytes = uint32_t(w * h * bpp);
        e.hasAlpha = formatHasAlpha(r.sourceFormat);
        e.width = w;
        e.height = h;
        const int stride = w + 1;
        e.texels.resize(size_t(stride) * (h + 1));
        const uint8_t* src = b.texMemory + r.sourceAddress;
        const GuNccTable& ncc = b.ncc[r.nccSelect];
        // 8-bit formats go through a table of their 256 texels.
        uint64_t table[256];
        if (bpp == 1)
            for (uint32_t v = 0; v < 256; ++v)
                table[v] = widenTexel(decodeTexel(r.sourceFormat, v, b, ncc));
        for (int y = 0; y <= h; ++y) {
            const uint8_t* row = src + (y & (h - 1)) * w * bpp;
            uint64_t* out = e.texels.data() + size_t(y) * stride;
            if (bpp == 1) {
                for (int x = 0; x < w; ++x)
                    out[x] = table[row[x]];
            } else {
                kWideRows[r.sourceFormat - GR_TEXFMT_ARGB_8332](row, w, out, b, ncc);
            }
            out[w] = out[0];
        }
        if (gCachedTexels + e.texels.size() > kCacheTexelLimit) clearTextureCache();
        gCachedTexels += e.texels.size();
        it = gCache.emplace(key, std::move(e)).first;
    }
    const Entry& e = it->second;
    Texture t;
    t.texels = e.texels.data();
    t.width = e.width;
    t.height = e.height;
    t.stride = e.width + 1;
    t.longSide = std::max(e.width, e.height);
    t.hasAlpha = e.hasAlpha;
    return t;
}

void invalidateTextures(uint32_t start, uint32_t size) {
    flushHeldPair(); // a held triangle may sample a texture about to go
    uint64_t end = uint64_t(start) + size;
    for (auto it = gCache.begin(); it != gCache.end();) {
        uint64_t s = it->first.address, e = s + it->second.bytes;
        if (s < end && start < e) {
            ++gGeneration;
            gCachedTexels -= it->second.texels.size();
            it = gCache.erase(it);
        } else {
            ++it;
        }
    }
}

uint64_t textureGeneration() {
    return gGeneration;
}

void clearTextureCache() {
    flushHeldPair();
    ++gGeneration;
    gCache.clear();
    gCachedTexels = 0;
}

} // namespace glideboard
