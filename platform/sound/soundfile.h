// Audio files through libsndfile: decoding a WAV, FLAC or Ogg Vorbis file to 16-bit PCM, and writing
// 16-bit PCM as one of those.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved signed 16-bit frames.
struct PcmClip {
    uint32_t rate = 0;
    uint32_t channels = 0;
    std::vector<int16_t> samples;
    uint32_t frames() const { return channels == 0 ? 0 : uint32_t(samples.size() / channels); }
};

enum class SoundFileType { Wav, Flac, Ogg };

// Decodes a file of 1 or 2 channels; false with a message naming the file otherwise.
bool soundFileRead(const std::string& path, PcmClip& out, std::string& error);
bool soundFileWrite(const std::string& path, const PcmClip& clip, SoundFileType type, std::string& error);
