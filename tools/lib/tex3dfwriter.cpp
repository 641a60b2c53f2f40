/*
 * Serialises a texture description as a 3DF file: text header, tables, then texels. The caller
 * supplies the texels of each level, and tex3dfTexelCount tells how many that takes.
 */
#include "tools/lib/tex3dfwriter.h"

#include "tools/lib/bytewriter.h"

#include <algorithm>

size_t tex3dfTexelCount(int smallest, int largest, int aspectW, int aspectH) {
    size_t n = 0;
    // The size > 0 test ends the loop when `smallest` is 0 or less.
    for (int size = largest; size >= smallest && size > 0; size /= 2) {
        // Only the ratio of long to short side counts: levels 8 to 2 at 2:1 give 8 x 4 + 4 x 2 + 2
        // x 1 = 42 texels.
        int ratio = std::max(aspectW, aspectH) / std::max(1, std::min(aspectW, aspectH));
        n += size_t(size) * size_t(std::max(1, size / std::max(1, ratio)));
    }
    return n;
}

bool tex3dfWide(const std::string& f) {
    return f == "argb8332" || f == "ayiq8422" || f == "rgb565" || f == "argb1555" || f == "argb4444" ||
           f == "ai88" || f == "ap88";
}

std::vector<uint8_t> tex3dfBytes(const Tex3dfSpec& s) {
    ByteWriter w;
    w.text("3df v" + s.version + "\n" + s.format + "\n");
    w.text("lod range: " + std::to_string(s.smallest) + " " + std::to_string(s.largest) + "\n");
    w.text("aspect ratio: " + std::to_string(s.aspectW) + " " + std::to_string(s.aspectH) + "\n");
    for (int16_t v : s.ncc)
        w.u16be(uint16_t(v));
    for (uint32_t v : s.palette)
        w.u32be(v);
    bool wide = tex3dfWide(s.format);
    for (uint16_t t : s.texels) {
        if (wide)
            w.u16be(t);
        else
            w.u8(uint8_t(t));
    }
    return w.bytes();
}
