// Writes sound bank files (.tad) with PCM and IMA ADPCM entries, and the IMA ADPCM encoder for them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sound/mixer.h"

// Encodes 16-bit mono samples as 4-bit IMA ADPCM, high nibble first, starting from predictor 0 and
// step index 0 as the bank decoder does; an odd count ends with a zero low nibble.
std::vector<uint8_t> imaEncode(const std::vector<int16_t>& samples);

class TadWriter {
  public:
    // A PCM entry ("RIFF") holding `pcm` in `format` as it stands.
    void addPcm(int32_t group, int32_t variant, const SoundFormat& format, const std::vector<uint8_t>& pcm);
    // An IMA ADPCM entry ("SLAG") of 16-bit mono samples at `rate`; the count is cut to a multiple of
    // 2 so that the data size is a multiple of 4.
    void addAdpcm(int32_t group, int32_t variant, uint32_t rate, const std::vector<int16_t>& samples);
    // An entry whose bytes from the container tag on are given whole (malformed-input tests).
    void addRaw(int32_t group, int32_t variant, const std::vector<uint8_t>& container);

    std::vector<uint8_t> file() const;
    // Where entry i starts in file().
    uint32_t entryOffset(size_t i) const;

  private:
    std::vector<std::vector<uint8_t>> entries_;
};

// A container for addRaw: tag ("RIFF"/"SLAG"), "WAVE", then the chunks {id, size, bytes} as given;
// the last chunk may carry fewer bytes than its size says.
struct TadChunk {
    const char* id;
    uint32_t size;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> tadContainer(const char* tag, const std::vector<TadChunk>& chunks);
// The 18-byte "fmt " body of a format.
std::vector<uint8_t> tadFormatBytes(const SoundFormat& format);
