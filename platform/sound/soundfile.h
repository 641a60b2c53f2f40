// Audio files through libsndfile: decoding a WAV, FLAC or Ogg Vorbis file to 16-bit PCM, a piece at a
// time or whole, and writing 16-bit PCM as one of those.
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

// A sound file decoded as it is read. The file is opened through sysOpenRegular (a FIFO, directory or
// device is refused without waiting) and libsndfile reads that descriptor. Refused as well: a file of
// other than 1 or 2 channels or a rate outside 100..200000 Hz, and a PCM or float WAV whose samples are
// not whole bytes laid out as its block align says (such a file would play as noise).
class SoundFileStream {
  public:
    SoundFileStream() = default;
    SoundFileStream(const SoundFileStream&) = delete;
    SoundFileStream& operator=(const SoundFileStream&) = delete;
    ~SoundFileStream() { close(); }

    // False with `error` naming the file and the reason.
    bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    uint32_t rate() const { return rate_; }
    uint32_t channels() const { return channels_; }

    // Up to `frames` interleaved frames into out; fewer only at the end of the file or on a failed
    // read (then failed() is true and error() says why, naming the file). A file cut short fails where
    // its samples stop, whether or not the decoder notices: a WAV whose data chunk runs past the end of
    // the file, an Ogg that ends inside a page or without its last page, a FLAC that ends before the
    // total its header gives.
    uint32_t read(int16_t* out, uint32_t frames);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    void* file_ = nullptr; // SNDFILE
    int fd_ = -1;
    std::string path_;
    std::string error_;
    std::string endFault_; // why the file ends before its samples do, found at the open
    uint64_t framesRead_ = 0;
    uint64_t framesAnnounced_ = 0; // the total a FLAC's header gives; 0: not checked
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
};

// Decodes a whole file of 1 or 2 channels (at most 2^28 samples); false with a message naming the
// file otherwise.
bool soundFileRead(const std::string& path, PcmClip& out, std::string& error);
bool soundFileWrite(const std::string& path, const PcmClip& clip, SoundFileType type, std::string& error);
