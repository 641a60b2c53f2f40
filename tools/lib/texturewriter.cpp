/*
 * Turns RGBA pixels into texture records and back. makeTexture checks the shape, fits an NCC table
 * if the format is a YIQ one, then encodes each mip level and filters the next from it. The
 * finished record goes to TexturePackWriter, which numbers the records by order of addition and
 * writes them out through writeTextureRecord. decodeTextureLevel reverses the encoding for one
 * level, with the loss that the format's precision brings.
 */
#include "tools/lib/texturewriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "platform/sys/addr32.h"
#include "game/core/levelfile.h"

namespace {

// Nearest n-bit code of an 8-bit value, and the 8-bit value of a code by bit replication.
uint32_t quant(uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }
// Repeats the code until at least 8 bits are filled, so the highest code gives 255. The 3-bit code
// 5 becomes 101101101 in binary, 9 bits, and dropping the lowest leaves 182.
uint8_t expand(uint32_t code, int bits) {
    uint32_t v = 0;
    for (int filled = 0; filled < 8; filled += bits) v = (v << bits) | code;
    // v now holds at least 8 bits of the repeated code: keep the top 8.
    int total = ((8 + bits - 1) / bits) * bits;
    return uint8_t(v >> (total - 8));
}

// The weights add up to 256, so white stays 255, and 128 rounds the shift to nearest.
uint8_t intensity(Rgba p) { return uint8_t((77u * p.r + 150u * p.g + 29u * p.b + 128u) >> 8); }

uint8_t clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }
// The limits are those of a signed 9-bit number, the width that nccTableBytes packs.
int16_t clamp9(double v) { return int16_t(std::clamp(int(std::lround(v)), -256, 255)); }

// Alpha keeps the default of 255; callers that need another value set it afterwards.
Rgba nccColour(const NccTable& t, uint32_t y, uint32_t i, uint32_t q) {
    Rgba out;
    out.r = clamp255(t.y[y] + t.i[i][0] + t.q[q][0]);
    out.g = clamp255(t.y[y] + t.i[i][1] + t.q[q][1]);
    out.b = clamp255(t.y[y] + t.i[i][2] + t.q[q][2]);
    return out;
}

// Tries the 256 codes (4 bits Y, 2 bits I, 2 bits Q) and keeps the one with the least squared RGB
// error. Alpha takes no part, and on a tie the lowest code stays.
uint8_t encodeYiq(const NccTable& t, Rgba p) {
    uint32_t best = 0;
    int bestError = INT_MAX;
    for (uint32_t code = 0; code < 256; ++code) {
        const Rgba c = nccColour(t, code >> 4, (code >> 2) & 3, code & 3);
        const int dr = c.r - p.r, dg = c.g - p.g, db = c.b - p.b;
        const int error = dr * dr + dg * dg + db * db;
        if (error < bestError) {
            bestError = error;
            best = code;
        }
    }
    return uint8_t(best);
}

uint16_t rgb332(Rgba p) { return uint16_t(quant(p.r, 3) << 5 | quant(p.g, 3) << 2 | quant(p.b, 2)); }

uint32_t bytesPerTexel(int32_t format) { return format >= 8 ? 2 : 1; }

} // namespace

// Stores the same table twice: bytes 0 to 63 hold the separate values, bytes 64 to 111 the packed
// words. Both halves come from `t`, so they agree.
std::array<uint8_t, 112> nccTableBytes(const NccTable& t) {
    std::array<uint8_t, 112> out{};
    std::copy(t.y.begin(), t.y.end(), out.begin());
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 3; ++c) {
            wr16(&out[16 + 6 * k + 2 * c], uint16_t(t.i[k][c]));
            wr16(&out[40 + 6 * k + 2 * c], uint16_t(t.q[k][c]));
        }
    }
    for (int w = 0; w < 4; ++w) wr32(&out[64 + 4 * w], rd32(&t.y[4 * w]));
    auto pack9 = [](const std::array<int16_t, 3>& e) {
        // The mask keeps the low 9 bits of the two's complement value: -1 becomes 0x1FF and does
        // not spill into the next field.
        return (uint32_t(e[0]) & 0x1FF) << 18 | (uint32_t(e[1]) & 0x1FF) << 9 | (uint32_t(e[2]) & 0x1FF);
    };
    for (int k = 0; k < 4; ++k) {
        wr32(&out[80 + 4 * k], pack9(t.i[k]));
        wr32(&out[96 + 4 * k], pack9(t.q[k]));
    }
    return out;
}

// Reads only the first 64 bytes, since the packed half repeats them.
NccTable nccTableFromBytes(const uint8_t* bytes) {
    NccTable t;
    std::copy(bytes, bytes + 16, t.y.begin());
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 3; ++c) {
            t.i[k][c] = rdI16(bytes + 16 + 6 * k + 2 * c);
            t.q[k][c] = rdI16(bytes + 40 + 6 * k + 2 * c);
        }
    }
    return t;
}

NccTable nccFit(const std::vector<Rgba>& pixels) {
    double yMin = 255, yMax = 0, iMin = 0, iMax = 0, qMin = 0, qMax = 0;
    bool first = true;
    for (const Rgba& p : pixels) {
        const double y = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        const double i = 0.596 * p.r - 0.274 * p.g - 0.322 * p.b;
        const double q = 0.211 * p.r - 0.523 * p.g + 0.312 * p.b;
        if (first) {
            yMin = yMax = y;
            iMin = iMax = i;
            qMin = qMax = q;
            first = false;
        }
        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
        iMin = std::min(iMin, i), iMax = std::max(iMax, i);
        qMin = std::min(qMin, q), qMax = std::max(qMax, q);
    }
    NccTable t;
    // Both ends are hit exactly: luminance from 40 to 190 gives levels 40, 50 and so on up to 190.
    for (int k = 0; k < 16; ++k) t.y[k] = clamp255(int(std::lround(yMin + (yMax - yMin) * k / 15.0)));
    for (int k = 0; k < 4; ++k) {
        const double i = iMin + (iMax - iMin) * k / 3.0;
        const double q = qMin + (qMax - qMin) * k / 3.0;
        t.i[k] = {clamp9(0.956 * i), clamp9(-0.272 * i), clamp9(-1.106 * i)};
        t.q[k] = {clamp9(0.621 * q), clamp9(-0.647 * q), clamp9(1.703 * q)};
    }
    return t;
}

bool texelFormatEncodable(int32_t format) {
    return (format >= 0 && format <= 4) || (format >= 8 && format <= 13);
}

// Packs the channels with the first named in the highest bits. In format 10, (255, 128, 0)
// quantises to 31, 32 and 0, which gives 0xFC00. The table is read in formats 1 and 9 only.
uint16_t encodeTexel(int32_t format, Rgba p, const NccTable& ncc) {
    switch (format) {
    case 0: return rgb332(p);
    case 1: return encodeYiq(ncc, p);
    case 2: return p.a;
    case 3: return intensity(p);
    case 4: return uint16_t(quant(p.a, 4) << 4 | quant(intensity(p), 4));
    case 8: return uint16_t(p.a << 8 | rgb332(p));
    case 9: return uint16_t(p.a << 8 | encodeYiq(ncc, p));
    case 10: return uint16_t(quant(p.r, 5) << 11 | quant(p.g, 6) << 5 | quant(p.b, 5));
    case 11:
        return uint16_t((p.a >= 128 ? 0x8000 : 0) | quant(p.r, 5) << 10 | quant(p.g, 5) << 5 | quant(p.b, 5));
    case 12: return uint16_t(quant(p.a, 4) << 12 | quant(p.r, 4) << 8 | quant(p.g, 4) << 4 | quant(p.b, 4));
    case 13: return uint16_t(p.a << 8 | intensity(p));
    default: throw std::invalid_argument("encodeTexel: format without a texel encoding");
    }
}

// Formats that store no alpha decode as opaque. Format 2 stores alpha alone, so its value is also
// returned as the grey level.
Rgba decodeTexel(int32_t format, uint16_t t, const NccTable& ncc) {
    auto grey = [](uint8_t v, uint8_t a) { return Rgba{v, v, v, a}; };
    auto c332 = [](uint32_t v, uint8_t a) {
        return Rgba{expand(v >> 5 & 7, 3), expand(v >> 2 & 7, 3), expand(v & 3, 2), a};
    };
    auto yiq = [&ncc](uint32_t v, uint8_t a) {
        Rgba c = nccColour(ncc, v >> 4 & 15, v >> 2 & 3, v & 3);
        c.a = a;
        return c;
    };
    switch (format) {
    case 0: return c332(t, 255);
    case 1: return yiq(t, 255);
    case 2: return grey(uint8_t(t), uint8_t(t));
    case 3: return grey(uint8_t(t), 255);
    case 4: return grey(expand(t & 15, 4), expand(t >> 4 & 15, 4));
    case 8: return c332(t, uint8_t(t >> 8));
    case 9: return yiq(t, uint8_t(t >> 8));
    case 10: return Rgba{expand(t >> 11 & 31, 5), expand(t >> 5 & 63, 6), expand(t & 31, 5), 255};
    case 11:
        return Rgba{expand(t >> 10 & 31, 5), expand(t >> 5 & 31, 5), expand(t & 31, 5),
                    uint8_t(t & 0x8000 ? 255 : 0)};
    case 12:
        return Rgba{expand(t >> 8 & 15, 4), expand(t >> 4 & 15, 4), expand(t & 15, 4), expand(t >> 12, 4)};
    case 13: return grey(uint8_t(t), uint8_t(t >> 8));
    default: throw std::invalid_argument("decodeTexel: format without a texel encoding");
    }
}

TextureSpec makeTexture(int32_t format, int32_t largeLod, int32_t smallLod, int32_t aspect,
                        const std::vector<Rgba>& pixels) {
    uint32_t w = 0, h = 0;
    if (!texelFormatEncodable(format) || smallLod < largeLod || !textureLevelSize(largeLod, aspect, &w, &h) ||
        !textureLevelSize(smallLod, aspect, &w, &h))
        throw std::invalid_argument("makeTexture: format, level of detail or aspect out of range");
    // The check above left w and h at the size of the smallest level, so they are fetched again
    // for the largest.
    textureLevelSize(largeLod, aspect, &w, &h);
    if (pixels.size() != size_t(w) * h) throw std::invalid_argument("makeTexture: pixel count differs");

    TextureSpec t;
    t.smallLod = smallLod;
    t.largeLod = largeLod;
    t.aspect = aspect;
    t.format = format;
    NccTable ncc;
    // Other formats keep a zero table, which still takes its 112 bytes in the record.
    if (format == 1 || format == 9) ncc = nccFit(pixels);
    t.ncc = nccTableBytes(ncc);

    std::vector<Rgba> level = pixels;
    // Level numbers rise as the levels shrink, so the loop counts up. The smallLod < largeLod
    // check above guarantees that it reaches its end.
    for (int32_t lod = largeLod;; ++lod) {
        for (const Rgba& p : level) {
            const uint16_t texel = encodeTexel(format, p, ncc);
            t.texels.push_back(uint8_t(texel));
            if (bytesPerTexel(format) == 2) t.texels.push_back(uint8_t(texel >> 8));
        }
        if (lod == smallLod) break;
        uint32_t nw = 0, nh = 0;
        textureLevelSize(lod + 1, aspect, &nw, &nh);
        // A side that does not shrink gets factor 1: going from 8 x 1 to 4 x 1 averages two
        // texels, not four.
        const uint32_t fx = w / nw, fy = h / nh;
        std::vector<Rgba> next(size_t(nw) * nh);
        for (uint32_t y = 0; y < nh; ++y) {
            for (uint32_t x = 0; x < nw; ++x) {
                uint32_t sum[4] = {};
                for (uint32_t dy = 0; dy < fy; ++dy) {
                    for (uint32_t dx = 0; dx < fx; ++dx) {
                        const Rgba& s = level[size_t(y * fy + dy) * w + x * fx + dx];
                        sum[0] += s.r, sum[1] += s.g, sum[2] += s.b, sum[3] += s.a;
                    }
                }
                const uint32_t n = fx * fy;
                // Adding n / 2 rounds to nearest: a sum of 10 over 4 texels gives 3.
                next[size_t(y) * nw + x] = Rgba{uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n),
                                                uint8_t((sum[2] + n / 2) / n), uint8_t((sum[3] + n / 2) / n)};
            }
        }
        // The width is also the row stride of `level`, so the pixels and their size must change
        // together.
        level = std::move(next);
        w = nw;
        h = nh;
    }
    return t;
}

std::vector<Rgba> decodeTextureLevel(int32_t format, int32_t largeLod, int32_t aspect, int32_t lod,
                                     const uint8_t* texels, const NccTable& ncc) {
    // Skips the levels stored ahead of this one, largeLod through lod - 1; the largest level
    // starts at the first byte.
    const uint32_t skip = lod > largeLod ? textureTexelBytes(lod - 1, largeLod, aspect, format) : 0;
    uint32_t w = 0, h = 0;
    if (!textureLevelSize(lod, aspect, &w, &h)) throw std::invalid_argument("decodeTextureLevel: bad level");
    const uint32_t bpt = bytesPerTexel(format);
    std::vector<Rgba> out(size_t(w) * h);
    for (size_t k = 0; k < out.size(); ++k) {
        const uint8_t* p = texels + skip + k * bpt;
        out[k] = decodeTexel(format, bpt == 2 ? rd16(p) : *p, ncc);
    }
    return out;
}

void writeTextureRecord(ByteWriter& out, const TextureSpec& t) {
    out.i32(t.smallLod);
    out.i32(t.largeLod);
    out.i32(t.aspect);
    out.i32(t.format);
    out.u32(0); // texel address, written at load
    out.raw(t.ncc.data(), t.ncc.size());
    out.u32(uint32_t(t.texels.size()));
    out.u32(t.texMemAddress);
    out.raw(t.texels.data(), t.texels.size());
}

// Equal textures are not merged: adding one twice gives two numbers and two records.
uint32_t TexturePackWriter::add(TextureSpec t) {
    textures_.push_back(std::move(t));
    return uint32_t(textures_.size() - 1);
}

std::vector<uint8_t> TexturePackWriter::file() const {
    ByteWriter out;
    out.u32(uint32_t(textures_.size()));
    for (const TextureSpec& t : textures_) writeTextureRecord(out, t);
    return out.bytes();
}
