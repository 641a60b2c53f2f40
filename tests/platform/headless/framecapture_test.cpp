// Frame capture: the PNG form of an RGB565 frame and the frame hash.
#include <gtest/gtest.h>

#include "platform/glide/glide.h"
#include "platform/headless/framecapture.h"

#include <string>
#include <vector>

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bit-at-a-time CRC-32 of the PNG chunks.
uint32_t crcBits(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

struct Png {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> raw; // filter byte + RGB per row
};

// Reads the chunks (checking each CRC) and the stored deflate blocks of the image data.
Png readPng(const std::vector<uint8_t>& f) {
    Png png;
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(f.size() > 8 && std::equal(sig, sig + 8, f.begin()));
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= f.size();) {
        uint32_t len = be32(&f[at]);
        std::string type(f.begin() + long(at + 4), f.begin() + long(at + 8));
        EXPECT_EQ(crcBits(&f[at + 4], len + 4), be32(&f[at + 8 + len])) << type;
        if (type == "IHDR") {
            png.width = be32(&f[at + 8]);
            png.height = be32(&f[at + 12]);
            EXPECT_EQ(f[at + 16], 8);
            EXPECT_EQ(f[at + 17], 2);
        }
        if (type == "IDAT") z.insert(z.end(), f.begin() + long(at + 8), f.begin() + long(at + 8 + len));
        at += 12 + len;
    }
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0); // zlib header check
    size_t at = 2;
    for (bool last = false; !last;) {
        last = z[at] & 1;
        EXPECT_EQ(z[at] & 6, 0); // stored
        size_t n = z[at + 1] | z[at + 2] << 8;
        EXPECT_EQ(n ^ 0xFFFF, size_t(z[at + 3] | z[at + 4] << 8));
        png.raw.insert(png.raw.end(), z.begin() + long(at + 5), z.begin() + long(at + 5 + n));
        at += 5 + n;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : png.raw)
        a = (a + v) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(be32(&z[at]), b << 16 | a);
    return png;
}

TEST(FrameCapture, PngHoldsTheFrameWidenedToEightBits) {
    std::vector<uint16_t> frame = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    Png png = readPng(pngFromRgb565(frame.data(), 3, 2));
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    std::vector<uint8_t> expected = {0, 255, 0,   0,   0, 255, 0, 0,   0,   255,
                                     0, 255, 255, 255, 0, 0,   0, 132, 130, 132};
    EXPECT_EQ(png.raw, expected);
}

TEST(FrameCapture, LargeFramesSpanSeveralStoredBlocks) {
    std::vector<uint16_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint16_t(i * 7);
    Png png = readPng(pngFromRgb565(frame.data(), 640, 480));
    ASSERT_EQ(png.raw.size(), 480u * (1 + 640 * 3));
    size_t last = 479 * (1 + 640 * 3) + 1 + 639 * 3;
    uint16_t p = frame.back();
    EXPECT_EQ(png.raw[last], ((p >> 11) << 3) | (p >> 13));
}

TEST(FrameCapture, HashFollowsPixelsAndSize) {
    std::vector<uint16_t> a(512 * 384, 0x1234), b = a;
    EXPECT_EQ(frameHash(a.data(), 512, 384), frameHash(b.data(), 512, 384));
    b[1000] ^= 1;
    EXPECT_NE(frameHash(a.data(), 512, 384), frameHash(b.data(), 512, 384));
    EXPECT_NE(frameHash(a.data(), 384, 512), frameHash(a.data(), 512, 384));
    EXPECT_EQ(frameHashText(0x00ab), "00000000000000ab");
}

TEST(FrameCapture, FrontBufferIsTheBoardsFront) {
    glideReset();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    std::vector<uint16_t> black(640 * 480, 0);
    EXPECT_EQ(frontBufferHash(), frameHash(black.data(), 640, 480));
    glideReset();
}

} // namespace
