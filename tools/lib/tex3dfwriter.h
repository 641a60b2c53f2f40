// 3DF texture files: a four-line text header, the format's table, then every mip level largest first,
// 16-bit texels big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Tex3dfSpec {
    std::string version = "1.0";
    std::string format = "rgb565"; // lower-case format name: rgb332, yiq, a8, ..., ap88
    int smallest = 8, largest = 8; // long side of the smallest and largest level, in texels
    int aspectW = 1, aspectH = 1;  // width : height
    // yiq/ayiq8422: 16 Y values, then 4 x 3 I and 4 x 3 Q values (9-bit signed), as written.
    std::vector<int16_t> ncc;
    std::vector<uint32_t> palette; // p8/ap88: 256 ARGB entries
    std::vector<uint16_t> texels;  // every level, largest first; 8-bit formats use the low byte
};

// Texel count of every level from `largest` down to `smallest` at the given aspect.
size_t tex3dfTexelCount(int smallest, int largest, int aspectW, int aspectH);
// Whether the format name has 16-bit texels.
bool tex3dfWide(const std::string& format);
std::vector<uint8_t> tex3dfBytes(const Tex3dfSpec& spec);

// A small font for the text printer: 64 glyphs ' '..'_' of 8 x 8 pixels (one byte a row, top row
// first, bit 7 the leftmost pixel) in 4 rows of 16 cells of 16 x 16 texels, each pixel a 2 x 2 block,
// as one 256 x 64 rgb565 texture. Set pixels take `ink`; the rest are 0, which the board keys out.
Tex3dfSpec tex3dfFont(const uint8_t (&glyphs)[64][8], uint16_t ink = 0xFFFF);
// Our own 5 x 7 glyphs for the demo data and for tests.
extern const uint8_t kDemoFontGlyphs[64][8];
