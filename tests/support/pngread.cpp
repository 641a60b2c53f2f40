/*
 * Decodes a PNG through libpng's simplified API in two steps: the header is read first, then the
 * pixels into a buffer sized from it. The file variant loads the whole file and hands its bytes to
 * the memory variant, adding the path to the error.
 */
#include "support/pngread.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace {

bool finish(png_image& image, PngImage& out, std::string& error) {
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    // With no background given, libpng blends transparent pixels onto what the buffer holds, here
    // black.
    out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        // A failed decode leaves an empty picture, not half-filled rows.
        out = {};
        return false;
    }
    return true;
}

} // namespace

bool readPng(const std::vector<uint8_t>& bytes, PngImage& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A failure at this step leaves the caller's picture untouched.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return finish(image, out, error);
}

bool readPngFile(const std::string& path, PngImage& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!readPng(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
