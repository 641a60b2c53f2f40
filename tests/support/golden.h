// Golden frames: a frame compared by hash with the one reviewed by eye, whose picture is kept as
// tests/golden/<folder>/<name>.png. A frame that differs is written into the build folder
// (golden-failures/<name>.actual.png) beside a difference picture (<name>.diff.png: the stored picture
// dimmed, the differing pixels in magenta), and the failure names both. Only with VUZ_UPDATE_GOLDEN=1
// set is the stored picture rewritten (and the new hash printed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Empty when the frame's hash is `hash`; otherwise the failure text, after writing the actual picture
// and, when the stored picture can be read and has the frame's size, the difference picture into
// outputDir.
std::string checkGoldenPixels(const std::string& storedPng, const std::string& outputDir, const char* name,
                              const uint16_t* pixels, int width, int height, const char* hash);

// Adds a test failure when the frame differs from tests/golden/<folder>/<name>.png's hash `hash`.
void expectGoldenPixels(const char* folder, const char* name, const uint16_t* pixels, int width, int height,
                        const char* hash);

// The board's front buffer as it is now: its pixels, row after row (kept for a later golden check).
std::vector<uint16_t> frontBufferPixels();

// The board's front buffer against tests/golden/render/<name>.png.
void expectGoldenFrame(const char* name, const char* hash);

// A file of the source tree by its path from the tree's root ("docs/demo-coverage.md").
std::string sourceTreePath(const std::string& relative);
