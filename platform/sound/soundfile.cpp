#include "platform/sound/soundfile.h"

#include <cstring>
#include <sndfile.h>
#include <unistd.h>

#include "platform/sys/files.h"

namespace {

uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readAt(int fd, uint64_t at, uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, n - got, off_t(at + got));
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

// Finds the chunk `id` of a RIFF WAVE file among its first 64: the offset of its header and its size.
// False when the file is not a WAVE file, has no such chunk or cannot be walked.
bool wavFindChunk(int fd, const char* id, uint64_t& at, uint32_t& size) {
    uint8_t riff[12];
    if (!readAt(fd, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    at = 12;
    for (int chunks = 0; chunks < 64; ++chunks) {
        uint8_t h[8];
        if (!readAt(fd, at, h, sizeof h)) return false;
        size = le32(h + 4);
        if (std::memcmp(h, id, 4) == 0) return true;
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

// What is wrong with a WAV's "fmt " chunk for the mixer, or null. PCM (tag 1), float (3) and extensible
// (0xFFFE) samples are played as written, so their container must be whole bytes (8, 16, 24 or 32
// bits; 32 or 64 for float) and the block align one container per channel. Compressed tags are left to
// the decoder. A file whose chunks cannot be walked is left to the decoder too.
std::string wavFormatFault(int fd) {
    uint64_t at = 0;
    uint32_t size = 0;
    if (!wavFindChunk(fd, "fmt ", at, size)) return {};
    uint8_t f[16];
    if (size < sizeof f || !readAt(fd, at + 8, f, sizeof f)) return "the fmt chunk is cut short";
    const uint16_t tag = le16(f), channels = le16(f + 2), align = le16(f + 12), bits = le16(f + 14);
    const bool pcm = tag == 1 || tag == 0xFFFE;
    if (!pcm && tag != 3) return {};
    const bool wholeBytes =
        tag == 3 ? bits == 32 || bits == 64 : bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!wholeBytes) return std::to_string(bits) + " bits per sample cannot be played";
    if (align != uint32_t(channels) * bits / 8)
        return "block align " + std::to_string(align) + " does not hold " + std::to_string(channels) +
               " samples of " + std::to_string(bits) + " bits";
    return {};
}

// Why a WAV ends before its samples do, or null: its data chunk runs past the end of the file. The
// decoder plays what is there and stops without a word. A size of 0xFFFFFFFF is a writer's "as long
// as the file" and is not checked.
std::string wavEndFault(int fd) {
    uint64_t at = 0;
    uint32_t size = 0;
    const int64_t fileSize = sysFileSize(fd);
    if (fileSize < 0 || !wavFindChunk(fd, "data", at, size) || size == 0xFFFFFFFFu) return {};
    const uint64_t have = uint64_t(fileSize) > at + 8 ? uint64_t(fileSize) - at - 8 : 0;
    if (have >= size) return {};
    return "the file ends " + std::to_string(have) + " bytes into its " + std::to_string(size) +
           "-byte data chunk (cut short)";
}

// Why an Ogg file ends before its stream does, or null. A stream ends with a page marked as its last
// (header flag 0x4) that ends where the file does; a file cut short ends inside a page, or after a
// page that is not the last. The decoder plays the whole pages and stops without a word.
std::string oggEndFault(int fd) {
    constexpr uint64_t kPageHeader = 27;
    constexpr uint64_t kLongestPage = kPageHeader + 255 + 255 * 255;
    const int64_t fileSize = sysFileSize(fd);
    if (fileSize < int64_t(kPageHeader)) return {};
    const uint64_t from = uint64_t(fileSize) > kLongestPage ? uint64_t(fileSize) - kLongestPage : 0;
    std::vector<uint8_t> tail(size_t(uint64_t(fileSize) - from));
    if (!readAt(fd, from, tail.data(), tail.size())) return {};
    // The last page starts within the longest page's length of the end: the capture pattern, from the
    // end back, whose page ends exactly at the end of the file.
    for (size_t at = tail.size() - kPageHeader + 1; at-- > 0;) {
        if (std::memcmp(&tail[at], "OggS", 4) != 0) continue;
        const size_t segments = tail[at + 26];
        if (at + kPageHeader + segments > tail.size()) continue;
        size_t length = kPageHeader + segments;
        for (size_t i = 0; i < segments; ++i)
            length += tail[at + kPageHeader + i];
        if (at + length != tail.size()) continue;
        return (tail[at + 5] & 0x4) != 0 ? std::string()
                                         : "the stream stops before its last page (cut short)";
    }
    return "the file ends inside an Ogg page (cut short)";
}

} // namespace

bool SoundFileStream::open(const std::string& path, std::string& error) {
    close();
    std::string why;
    const int fd = sysOpenRegular(path.c_str(), &why);
    if (fd < 0) {
        error = path + ": " + why;
        return false;
    }
    SF_INFO info{};
    // The descriptor stays ours (closed after the decoder), whether or not the decoder takes the file.
    SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (f == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        ::close(fd);
        return false;
    }
    std::string fault;
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 100 || info.samplerate > 200000)
        fault = "unsupported channel count or rate";
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    if (fault.empty() && wav) fault = wavFormatFault(fd);
    if (!fault.empty()) {
        error = path + ": " + fault;
        sf_close(f);
        ::close(fd);
        return false;
    }
    file_ = f;
    fd_ = fd;
    path_ = path;
    rate_ = uint32_t(info.samplerate);
    channels_ = uint32_t(info.channels);
    if (wav) {
        endFault_ = wavEndFault(fd);
    } else if (major == SF_FORMAT_OGG) {
        endFault_ = oggEndFault(fd);
    } else if (major == SF_FORMAT_FLAC && info.frames > 0 && info.frames < SF_COUNT_MAX) {
        // The total of the stream's header, exact when given (0: not given).
        framesAnnounced_ = uint64_t(info.frames);
    }
    return true;
}

void SoundFileStream::close() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
    if (fd_ >= 0) ::close(fd_);
    file_ = nullptr;
    fd_ = -1;
    error_.clear();
    path_.clear();
    endFault_.clear();
    rate_ = channels_ = 0;
    framesRead_ = framesAnnounced_ = 0;
}

uint32_t SoundFileStream::read(int16_t* out, uint32_t frames) {
    if (file_ == nullptr || frames == 0) return 0;
    SNDFILE* f = static_cast<SNDFILE*>(file_);
    const sf_count_t got = sf_readf_short(f, out, sf_count_t(frames));
    if (got > 0) framesRead_ += uint64_t(got);
    if (got < sf_count_t(frames) && error_.empty()) {
        // The decoder's end: its own error, else the end of a file cut short that it did not notice.
        if (sf_error(f) != SF_ERR_NO_ERROR) {
            error_ = path_ + ": " + sf_strerror(f);
        } else if (!endFault_.empty()) {
            error_ = path_ + ": " + endFault_;
        } else if (framesRead_ < framesAnnounced_) {
            error_ = path_ + ": the stream ends after " + std::to_string(framesRead_) + " of its " +
                     std::to_string(framesAnnounced_) + " frames (cut short)";
        }
    }
    return got > 0 ? uint32_t(got) : 0;
}

bool soundFileRead(const std::string& path, PcmClip& out, std::string& error) {
    SoundFileStream in;
    if (!in.open(path, error)) return false;
    out.rate = in.rate();
    out.channels = in.channels();
    out.samples.clear();
    // Read in pieces until the end: the length a header announces is not trusted.
    int16_t piece[4096];
    const uint32_t perRead = 4096 / in.channels();
    for (;;) {
        const uint32_t got = in.read(piece, perRead);
        if (got == 0) break;
        out.samples.insert(out.samples.end(), piece, piece + got * in.channels());
        if (out.samples.size() > (size_t(1) << 28)) {
            error = path + ": too long";
            return false;
        }
    }
    if (in.failed()) {
        error = in.error();
        return false;
    }
    if (out.samples.empty()) {
        error = path + ": no audio";
        return false;
    }
    return true;
}

bool soundFileWrite(const std::string& path, const PcmClip& clip, SoundFileType type, std::string& error) {
    SF_INFO info{};
    info.samplerate = int(clip.rate);
    info.channels = int(clip.channels);
    switch (type) {
    case SoundFileType::Wav:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case SoundFileType::Flac:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case SoundFileType::Ogg:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    }
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t frames = clip.frames();
    const bool ok = frames == 0 || sf_writef_short(f, clip.samples.data(), frames) == frames;
    if (!ok) error = path + ": " + sf_strerror(f);
    sf_close(f);
    return ok;
}
