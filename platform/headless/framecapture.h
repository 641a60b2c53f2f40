// Frame capture of the headless back-end: RGB565 frames to PNG files, and a stable hash of a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGB PNG of RGB565 pixels (width x height, row after row); each channel is widened by bit
// replication. The image data is stored uncompressed.
std::vector<uint8_t> pngFromRgb565(const uint16_t* pixels, int width, int height);
bool writePngRgb565(const std::string& path, const uint16_t* pixels, int width, int height);

// 64-bit FNV-1a of the size (two little-endian u32) and the pixels (little-endian u16): the same frame
// gives the same hash on every machine.
uint64_t frameHash(const uint16_t* pixels, int width, int height);
// The hash as 16 lower-case hexadecimal digits.
std::string frameHashText(uint64_t hash);

// The board's front buffer.
uint64_t frontBufferHash();
bool writeFrontBufferPng(const std::string& path);
