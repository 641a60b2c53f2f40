// The stream player: one long sound at a time (a voice-over line or a movie's sound track) decoded from
// a .sag file of 4-bit IMA ADPCM into a 32 KB looping sound buffer, half by half, while it plays. No
// thread: the main loop, the voice-over update and the movie loop call streamRefill often enough that
// each half is refilled while the other one plays.
//
// .sag file: "SLAG", u32 container size, "WAVE", then chunks {id, u32 size, bytes}. The first 18 bytes
// of "fmt " (zero-filled) are the wave format of the decoded PCM; "data" ends the header, and from there
// to the end of the file the bytes are ADPCM, high nibble first, no block headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/mixer.h"

namespace sag {
constexpr uint32_t kBufferBytes = 32768;
constexpr uint32_t kHalfBytes = kBufferBytes / 2;
// ADPCM bytes one refill reads: two samples each fill a half of 16-bit samples.
constexpr uint32_t kReadBytes = kHalfBytes / 4;
constexpr uint32_t kFormatBytes = 18;
constexpr uint32_t kBufferFlags = 0xE0; // frequency, pan and volume control
} // namespace sag

// Where the ADPCM comes from: a file read piece by piece, or the whole file copied into memory.
// The largest stream copied whole into memory: 16 MiB of ADPCM, some 25 minutes at 22050 Hz.
inline constexpr size_t kSagMemoryMaxBytes = size_t(16) << 20;

class SagSource {
  public:
    bool openFile(const char* path, std::string* why);
    bool openMemory(const char* path, std::string* why);
    // Takes the bytes as they stand (fuzzing, tests).
    void openBytes(const uint8_t* bytes, size_t size);
    void close();
    bool isOpen() const { return file_ != nullptr || inMemory_; }
    // Up to n bytes; fewer at the end of the source (0 after it, and for a failed read).
    size_t read(uint8_t* out, size_t n);
    // Moves n bytes on; false when fewer were left.
    bool skip(uint64_t n);

  private:
    std::FILE* file_ = nullptr;
    bool inMemory_ = false;
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Reads a .sag header from the source up to the start of the ADPCM: the "fmt " format, and the "data"
// chunk's size field (which is not used: the data runs to the end of the file). -1 with `why` set for a
// missing "SLAG"/"WAVE", a cut header, no "fmt " before "data", no "data", or a format that is not
// 16-bit mono PCM.
int64_t sagParseHeader(SagSource& source, SoundFormat* format, std::string* why);

// Decodes `samples` samples of the stream's ADPCM, carrying the stream's own decoder state.
void adpcmDecodeStream(const uint8_t* input, int16_t* output, size_t samples);

// Starts streaming a .sag (from memory when inMemory is non-zero): 0, or -1 when the device, the file,
// its header or the sound buffer fails (the reason goes to the diagnostic log).
int32_t streamStart(const void* window, const char* path, int32_t inMemory);
void streamRefill();
int streamIsPlaying();
// Stops a playing stream; the source stays open.
void streamStop();
// How much of the stream's sound the device has played since its start (the silence after the data
// included), in milliseconds; 0 without a stream. It follows the play cursor round the ring at each
// refill and each call, so a stream left unrefilled for longer than its ring reads a ring short.
uint64_t streamPlayedMs();
// The volume (percent 0..100, on the bank's scale: 0 is silence) the next streamStart sets; a playing
// stream keeps its own.
void streamSetVolume(int32_t percent);

// Observed state (tests).
struct StreamStatus {
    bool hasBuffer;
    bool sourceOpen;
    bool ended;        // a half of silence has been written after the data
    uint32_t nextHalf; // 0 or 16384
    int32_t volume;    // percent
};
StreamStatus streamStatus();
// Releases the buffer and the source and forgets the volume (tests, shut-down).
void streamReset();
