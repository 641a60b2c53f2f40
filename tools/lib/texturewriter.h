// Texture packs (.vfx) from pixel arrays: texel encoding for the board's formats, NCC tables fitted to
// the pixels for the YIQ formats, mip levels filtered from the largest, and the pack's file form.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/bytewriter.h"

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Glide's NCC table in its parts: Y levels, and per I and Q index a signed 9-bit RGB offset.
struct NccTable {
    std::array<uint8_t, 16> y{};
    std::array<std::array<int16_t, 3>, 4> i{};
    std::array<std::array<int16_t, 3>, 4> q{};
    bool operator==(const NccTable&) const = default;
};

// The 112-byte GuNccTable: yRGB, iRGB, qRGB and the packed form (four words of Y bytes, then one word
// per I and per Q entry holding r, g, b as 9-bit fields at bits 18, 9 and 0).
std::array<uint8_t, 112> nccTableBytes(const NccTable& t);
NccTable nccTableFromBytes(const uint8_t* bytes);
// A table for the given pixels: 16 Y levels spread over their luminance range, 4 I and 4 Q levels over
// their chrominance ranges.
NccTable nccFit(const std::vector<Rgba>& pixels);

// Formats with no palette: 0-4 and 8-13. The palette formats (5, 14) have no palette in a pack.
bool texelFormatEncodable(int32_t format);
// One texel (8-bit formats in the low byte); `ncc` is used by the YIQ formats (1, 9).
uint16_t encodeTexel(int32_t format, Rgba p, const NccTable& ncc);
Rgba decodeTexel(int32_t format, uint16_t texel, const NccTable& ncc);

// One record of a pack, as laid out in the file.
struct TextureSpec {
    int32_t smallLod = 0;
    int32_t largeLod = 0;
    int32_t aspect = 3;
    int32_t format = 0;
    std::array<uint8_t, 112> ncc{};
    std::vector<uint8_t> texels; // every mip level, largest first; 16-bit texels little-endian
    uint32_t texMemAddress = 0;
};

// Builds a record from the pixels of its largest level (row-major, width x height of `largeLod` and
// `aspect`); each smaller level down to `smallLod` averages 2 x 2 (or 2 x 1) texels of the one above.
// Throws std::invalid_argument for values outside the board's range or a pixel count that differs.
TextureSpec makeTexture(int32_t format, int32_t largeLod, int32_t smallLod, int32_t aspect,
                        const std::vector<Rgba>& pixels);
// The decoded texels of one level of a record laid out as a TextureSpec's (texels from the largest).
std::vector<Rgba> decodeTextureLevel(int32_t format, int32_t largeLod, int32_t aspect, int32_t lod,
                                     const uint8_t* texels, const NccTable& ncc);

// The 140-byte header and the texels of one record.
void writeTextureRecord(ByteWriter& out, const TextureSpec& t);

class TexturePackWriter {
public:
    // Returns the texture's number (its index in the level's texture table).
    uint32_t add(TextureSpec t);
    uint32_t count() const { return uint32_t(textures_.size()); }
    const TextureSpec& at(uint32_t i) const { return textures_.at(i); }
    // The whole .vfx file: count, then the records back to back.
    std::vector<uint8_t> file() const;

private:
    std::vector<TextureSpec> textures_;
};
