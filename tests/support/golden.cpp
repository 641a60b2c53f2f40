/*
 * Decides whether a rendered frame still matches its golden by comparing hashes alone; the
 * pictures serve only to explain a mismatch. Control runs from the front-buffer check to the
 * general one, which builds the stored picture's path, rewrites that picture if asked, and then
 * turns any non-empty text from the comparison into a test failure. The expected hash comes from
 * the calling test, so the stored picture can neither pass nor fail a frame.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/glide/glide.h"
#include "platform/headless/framecapture.h"
#include "support/pngread.h"

std::string checkGoldenPixels(const std::string& storedPng, const std::string& outputDir, const char* name,
                              const uint16_t* pixels, int width, int height, const char* hash) {
    const std::string got = frameHashText(frameHash(pixels, width, height));
    if (got == hash) return {};
    std::string text = std::string(name) + ": frame hash " + got + " differs from the golden " + hash + ".";
    // The error code keeps this call from throwing; if the folder can't be made, the write below
    // fails and reports it.
    std::error_code ec;
    std::filesystem::create_directories(outputDir, ec);
    const std::string actualPath = outputDir + "/" + name + ".actual.png";
    const std::vector<uint8_t> actual = rgbFromRgb565(pixels, width, height);
    if (!writePngRgb(actualPath, actual.data(), width, height))
        return text + " The actual picture could not be written to " + actualPath + ".";
    text += " Actual picture: " + actualPath + ".";

    PngImage stored;
    std::string error;
    if (!readPngFile(storedPng, stored, error)) return text + " No difference picture: " + error + ".";
    // The loop below uses one offset for both pictures, so their sizes must agree before it runs.
    if (stored.width != uint32_t(width) || stored.height != uint32_t(height))
        return text + " No difference picture: " + storedPng + " is " + std::to_string(stored.width) + "x" +
               std::to_string(stored.height) + ".";
    std::vector<uint8_t> diff(actual.size());
    size_t differing = 0;
    for (size_t i = 0; i < actual.size(); i += 3) {
        const bool same = actual[i] == stored.rgb[i] && actual[i + 1] == stored.rgb[i + 1] &&
                          actual[i + 2] == stored.rgb[i + 2];
        if (same) {
            // A quarter of the stored brightness, so 200 becomes 50 and the full-strength magenta
            // stands out.
            for (int c = 0; c < 3; ++c)
                diff[i + c] = uint8_t(stored.rgb[i + c] / 4);
        } else {
            diff[i] = 255, diff[i + 1] = 0, diff[i + 2] = 255;
            ++differing;
        }
    }
    const std::string diffPath = outputDir + "/" + name + ".diff.png";
    if (!writePngRgb(diffPath, diff.data(), width, height))
        return text + " The difference picture could not be written to " + diffPath + ".";
    // The count can be 0 when the stored picture matches the frame but the test's hash is out of
    // date.
    return text + " Difference picture (" + std::to_string(differing) + " pixels differ from " + storedPng +
           "): " + diffPath + ".";
}

void expectGoldenPixels(const char* folder, const char* name, const uint16_t* pixels, int width, int height,
                        const char* hash) {
    const std::string stored = std::string(VUZ_SOURCE_DIR) + "/tests/golden/" + folder + "/" + name + ".png";
    // Only the first character is tested, so "0" or an empty value leaves the picture alone. The
    // check below still runs after a rewrite and fails until the test holds the printed hash.
    if (const char* update = std::getenv("VUZ_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        EXPECT_TRUE(writePngRgb565(stored, pixels, width, height)) << stored;
        std::printf("%s: %s written to %s\n", name, frameHashText(frameHash(pixels, width, height)).c_str(),
                    stored.c_str());
    }
    const std::string failure = checkGoldenPixels(stored, std::string(VUZ_BINARY_DIR) + "/golden-failures",
                                                  name, pixels, width, height, hash);
    EXPECT_TRUE(failure.empty()) << failure
                                 << " Look at the pictures; regenerate with VUZ_UPDATE_GOLDEN=1 only for a "
                                    "reviewed change.";
}

std::vector<uint16_t> frontBufferPixels() {
    // Copies the pixels, so the result stays valid when the board draws later frames.
    return std::vector<uint16_t>(glideFrontBuffer(),
                                 glideFrontBuffer() + size_t(glideScreenWidth()) * glideScreenHeight());
}

void expectGoldenFrame(const char* name, const char* hash) {
    expectGoldenPixels("render", name, glideFrontBuffer(), glideScreenWidth(), glideScreenHeight(), hash);
}

std::string sourceTreePath(const std::string& relative) {
    return std::string(VUZ_SOURCE_DIR) + "/" + relative;
}
