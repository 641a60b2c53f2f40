// Frame capture of the headless back-end: RGB565 frames to PNG files (written with libpng), and a
// stable hash of a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB of RGB565 pixels (width x height, row after row): each channel widened by bit replication.
std::vector<uint8_t> rgbFromRgb565(const uint16_t* pixels, int width, int height);

// An 8-bit RGB PNG of 8-bit RGB pixels, compressed; empty when the library fails.
std::vector<uint8_t> pngFromRgb(const uint8_t* rgb, int width, int height);
// Writes it to a file; false with `why` (when given) saying what went wrong: the system's reason for a
// file that cannot be made or written ("No such file or directory").
bool writePngRgb(const std::string& path, const uint8_t* rgb, int width, int height,
                 std::string* why = nullptr);

// The same for RGB565 pixels, widened as rgbFromRgb565 does.
std::vector<uint8_t> pngFromRgb565(const uint16_t* pixels, int width, int height);
bool writePngRgb565(const std::string& path, const uint16_t* pixels, int width, int height,
                    std::string* why = nullptr);

// 64-bit FNV-1a of the size (two little-endian u32) and the pixels (little-endian u16): the same frame
// gives the same hash on every machine.
uint64_t frameHash(const uint16_t* pixels, int width, int height);
// The hash as 16 lower-case hexadecimal digits.
std::string frameHashText(uint64_t hash);

// The board's front buffer.
uint64_t frontBufferHash();
bool writeFrontBufferPng(const std::string& path, std::string* why = nullptr);
