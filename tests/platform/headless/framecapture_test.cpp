// Frame capture: the PNG form of an RGB565 frame (read back with the library) and the frame hash.
#include <gtest/gtest.h>

#include "platform/glide/glide.h"
#include "platform/headless/framecapture.h"
#include "support/fakesys.h"
#include "support/pngread.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The library reads back what was written; every 565 channel value is widened by bit replication
// (5 bits abcde become abcdeabc, 6 bits abcdef become abcdefab).
TEST(FrameCapture, PngReadsBackAsTheFrameWidenedToEightBits) {
    std::vector<uint16_t> frame = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    PngImage png;
    std::string error;
    ASSERT_TRUE(readPng(pngFromRgb565(frame.data(), 3, 2), png, error)) << error;
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    std::vector<uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 132, 130, 132};
    EXPECT_EQ(png.rgb, expected);
}

TEST(FrameCapture, EveryPixelOfAFullFrameSurvivesTheFileAndIsCompressed) {
    std::vector<uint16_t> frame(512 * 384);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint16_t(i / 512 * 3 + (i % 512 < 256 ? 0 : 0x0800));
    TempDir dir("vuz_framecapture");
    const std::string path = dir.str() + "/frame.png";
    ASSERT_TRUE(writePngRgb565(path, frame.data(), 512, 384));
    PngImage png;
    std::string error;
    ASSERT_TRUE(readPngFile(path, png, error)) << error;
    ASSERT_EQ(png.width, 512u);
    ASSERT_EQ(png.height, 384u);
    EXPECT_EQ(png.rgb, rgbFromRgb565(frame.data(), 512, 384));
    // Stored without compression the picture would take 3 bytes a pixel.
    EXPECT_LT(std::filesystem::file_size(path), 512u * 384u * 3u / 10u);
}

TEST(FrameCapture, AnUnwritablePathFailsWithTheSystemsReason) {
    std::vector<uint16_t> frame(4, 0);
    TempDir dir("vuz_framecapture_fail");
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {dir.str() + "/nonexistent-folder/frame.png", "No such file or directory"},
        {dir.str(), "Is a directory"},
        // The file opens, but what is written cannot be kept.
        {"/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(writePngRgb565(c.path, frame.data(), 2, 2, &why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    EXPECT_FALSE(writePngRgb565(dir.str() + "/nonexistent-folder/frame.png", frame.data(), 2, 2))
        << "the reason is optional";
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
