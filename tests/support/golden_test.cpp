// The golden check itself: a differing frame leaves the actual and the difference picture behind and
// names both; a matching one writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/headless/framecapture.h"
#include "support/fakesys.h"
#include "support/golden.h"
#include "support/pngread.h"

namespace {

// The stored picture is 4 x 3 pixels of one grey, written anew for each test. The failures folder
// is only named here, not created, so its presence afterwards tells whether the check wrote
// anything.
struct GoldenCheck : ::testing::Test {
    TempDir dir{"vuz_golden_check"};
    std::vector<uint16_t> stored = std::vector<uint16_t>(4 * 3, 0x8410);
    std::string storedPng = dir.str() + "/stored.png";
    std::string out = dir.str() + "/failures";

    // A failed ASSERT here keeps the test body from running without its stored picture.
    void SetUp() override { ASSERT_TRUE(writePngRgb565(storedPng, stored.data(), 4, 3)); }
    // The frame must hold 12 pixels, since the 4 x 3 size is fixed here.
    std::string hashOf(const std::vector<uint16_t>& f) { return frameHashText(frameHash(f.data(), 4, 3)); }
};

TEST_F(GoldenCheck, AMatchingFrameWritesNothing) {
    EXPECT_EQ(checkGoldenPixels(storedPng, out, "same", stored.data(), 4, 3, hashOf(stored).c_str()), "");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(GoldenCheck, ADifferingFrameWritesTheActualAndTheDifferencePictures) {
    std::vector<uint16_t> actual = stored;
    // Index 5 is column 1 of row 1 (1 * 4 + 1); white there against the grey makes exactly one
    // differing pixel.
    actual[5] = 0xFFFF;
    // The hash handed over is the stored frame's, so the changed frame cannot match it.
    const std::string text =
        checkGoldenPixels(storedPng, out, "card", actual.data(), 4, 3, hashOf(stored).c_str());
    const std::string actualPng = out + "/card.actual.png", diffPng = out + "/card.diff.png";
    EXPECT_NE(text.find(actualPng), std::string::npos) << text;
    EXPECT_NE(text.find(diffPng), std::string::npos) << text;
    EXPECT_NE(text.find("1 pixels differ"), std::string::npos) << text;

    PngImage png;
    std::string error;
    ASSERT_TRUE(readPngFile(actualPng, png, error)) << error;
    EXPECT_EQ(png.rgb, rgbFromRgb565(actual.data(), 4, 3));
    ASSERT_TRUE(readPngFile(diffPng, png, error)) << error;
    ASSERT_EQ(png.rgb.size(), 4u * 3u * 3u);
    for (size_t p = 0; p < 12; ++p) {
        const uint8_t* px = &png.rgb[p * 3];
        // The changed pixel is expected in magenta; the others keep a dark trace of the picture,
        // 132 / 4 = 33 and 130 / 4 = 32 rounded down.
        if (p == 5) {
            EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2]}), (std::vector<uint8_t>{255, 0, 255}));
        } else {
            // The stored grey (132, 130, 132) dimmed to a quarter.
            EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2]}), (std::vector<uint8_t>{33, 32, 33})) << p;
        }
    }
}

TEST_F(GoldenCheck, AMissingStoredPictureStillLeavesTheActualOne) {
    // A black frame against the grey frame's hash fails the check, and with no stored picture
    // there is nothing to compare it with.
    std::vector<uint16_t> actual(12, 0);
    const std::string text =
        checkGoldenPixels(dir.str() + "/none.png", out, "gone", actual.data(), 4, 3, hashOf(stored).c_str());
    EXPECT_TRUE(std::filesystem::exists(out + "/gone.actual.png"));
    EXPECT_FALSE(std::filesystem::exists(out + "/gone.diff.png"));
    EXPECT_NE(text.find("No difference picture"), std::string::npos) << text;
}

} // namespace
