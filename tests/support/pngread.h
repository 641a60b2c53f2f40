// The tests' PNG reader (libpng): any PNG as 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, row after row
};

// False (with the library's message in error) when the bytes are no readable PNG.
bool readPng(const std::vector<uint8_t>& bytes, PngImage& out, std::string& error);
bool readPngFile(const std::string& path, PngImage& out, std::string& error);
