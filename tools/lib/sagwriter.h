// Writes .sag stream files: "SLAG", container size, "WAVE", a "fmt " chunk of the decoded PCM format,
// then "data" and the IMA ADPCM to the end of the file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/tadwriter.h"

// A .sag of 16-bit mono samples at `rate`, encoded with imaEncode (an odd count ends on a zero nibble).
std::vector<uint8_t> sagFile(uint32_t rate, const std::vector<int16_t>& samples);
// A .sag whose chunks are given whole (malformed-input tests); the ADPCM bytes follow the last chunk.
std::vector<uint8_t> sagFileRaw(const std::vector<TadChunk>& chunks, const std::vector<uint8_t>& adpcm);
// What the stream decoder makes of a .sag's ADPCM bytes (from a fresh decoder state), for comparing
// with what was heard.
std::vector<int16_t> sagDecoded(const std::vector<uint8_t>& adpcm);
// A test tone: `samples` samples of a square wave of the given period and amplitude.
std::vector<int16_t> sagSquareWave(size_t samples, uint32_t period, int16_t amplitude);
