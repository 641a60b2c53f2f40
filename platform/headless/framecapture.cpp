/*
 * Turns 16-bit RGB 565 pictures, the board's front buffer among them, into PNG data, PNG files and
 * hashes. The PNG path widens pixels to 24-bit RGB, encodes them in memory and only then opens the
 * output file. Hashes are taken from the 565 pixels themselves, so they do not depend on the PNG
 * encoder.
 */
#include "platform/headless/framecapture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/glide/glide.h"
#include "platform/sys/fnv1a.h"

namespace {

// The starting value the frame hashes were first recorded with; kept so that every stored golden hash
// stays valid.
constexpr uint64_t kFrameHashBasis = 1469598103934665603ull;

} // namespace

std::vector<uint8_t> rgbFromRgb565(const uint16_t* pixels, int width, int height) {
    std::vector<uint8_t> rgb;
    if (width <= 0 || height <= 0) return rgb;
    rgb.reserve(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint16_t p = pixels[i];
        // The top bits are repeated in the low ones so full scale stays full: red 31 gives 248 | 7
        // = 255, and 0 stays 0.
        const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgb.push_back(uint8_t(r << 3 | r >> 2));
        rgb.push_back(uint8_t(g << 2 | g >> 4));
        rgb.push_back(uint8_t(b << 3 | b >> 2));
    }
    return rgb;
}

// Encodes tightly packed rows, three bytes a pixel. An empty result means a size that is not
// positive or a libpng failure.
std::vector<uint8_t> pngFromRgb(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> png;
    if (width <= 0 || height <= 0) return png;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A first pass without an output buffer finds the encoded size; the second pass then writes
    // into a buffer of that size.
    if (!png_image_write_get_memory_size(image, size, 0, rgb, 0, nullptr)) {
        png_image_free(&image);
        return png;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb, 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The write sets `size` to the bytes it really produced, so the buffer is cut to match.
    png.resize(size);
    return png;
}

bool writePngRgb(const std::string& path, const uint8_t* rgb, int width, int height, std::string* why) {
    const auto fail = [why](std::string reason) {
        if (why != nullptr) *why = std::move(reason);
        return false;
    };
    const std::vector<uint8_t> png = pngFromRgb(rgb, width, height);
    if (png.empty()) return fail("the picture could not be encoded as a PNG");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return fail(std::strerror(errno));
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Saved at once, since fclose may change errno.
    const int writeError = errno;
    // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
    // close.
    if (std::fclose(f) != 0) return fail(std::strerror(errno));
    if (!written) return fail(std::strerror(writeError));
    return true;
}

std::vector<uint8_t> pngFromRgb565(const uint16_t* pixels, int width, int height) {
    const std::vector<uint8_t> rgb = rgbFromRgb565(pixels, width, height);
    return pngFromRgb(rgb.data(), width, height);
}

bool writePngRgb565(const std::string& path, const uint16_t* pixels, int width, int height,
                    std::string* why) {
    const std::vector<uint8_t> rgb = rgbFromRgb565(pixels, width, height);
    return writePngRgb(path, rgb.data(), width, height, why);
}

uint64_t frameHash(const uint16_t* pixels, int width, int height) {
    Fnv1a h(kFrameHashBasis);
    // The size goes in before the pixels, so the same pixels as 2 x 3 and 3 x 2 hash differently.
    // Stored hashes depend on this order.
    h.little(uint32_t(width), 4);
    h.little(uint32_t(height), 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        h.little(pixels[i], 2);
    return h.h;
}

std::string frameHashText(uint64_t hash) {
    // Sixteen digits, leading zeros kept, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

uint64_t frontBufferHash() {
    return frameHash(glideFrontBuffer(), glideScreenWidth(), glideScreenHeight());
}

bool writeFrontBufferPng(const std::string& path, std::string* why) {
    return writePngRgb565(path, glideFrontBuffer(), glideScreenWidth(), glideScreenHeight(), why);
}
