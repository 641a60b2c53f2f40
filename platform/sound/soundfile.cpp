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

// What is wrong with a WAV's "fmt " chunk for the mixer, or null. PCM (tag 1), float (3) and extensible
// (0xFFFE) samples are played as written, so their container must be whole bytes (8, 16, 24 or 32
// bits; 32 or 64 for float) and the block align one container per channel. Compressed tags are left to
// the decoder. A file whose chunks cannot be walked is left to the decoder too.
std::string wavFormatFault(int fd) {
    uint8_t riff[12];
    if (!readAt(fd, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return {};
    uint64_t at = 12;
    for (int chunks = 0; chunks < 64; ++chunks) {
        uint8_t h[8];
        if (!readAt(fd, at, h, sizeof h)) return {};
        const uint32_t size = le32(h + 4);
        if (std::memcmp(h, "fmt ", 4) != 0) {
            at += 8 + uint64_t(size) + (size & 1);
            continue;
        }
        uint8_t f[16];
        if (size < sizeof f || !readAt(fd, at + 8, f, sizeof f)) return "the fmt chunk is cut short";
        const uint16_t tag = le16(f), channels = le16(f + 2), align = le16(f + 12), bits = le16(f + 14);
        const bool pcm = tag == 1 || tag == 0xFFFE;
        if (!pcm && tag != 3) return {};
        const bool wholeBytes = tag == 3 ? bits == 32 || bits == 64 : bits == 8 || bits == 16 || bits == 24 || bits == 32;
        if (!wholeBytes) return std::to_string(bits) + " bits per sample cannot be played";
        if (align != uint32_t(channels) * bits / 8)
            return "block align " + std::to_string(align) + " does not hold " + std::to_string(channels) +
                   " samples of " + std::to_string(bits) + " bits";
        return {};
    }
    return {};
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
    if (fault.empty() && (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX)) fault = wavFormatFault(fd);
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
    return true;
}

void SoundFileStream::close() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
    if (fd_ >= 0) ::close(fd_);
    file_ = nullptr;
    fd_ = -1;
    error_.clear();
    path_.clear();
    rate_ = channels_ = 0;
}

uint32_t SoundFileStream::read(int16_t* out, uint32_t frames) {
    if (file_ == nullptr || frames == 0) return 0;
    SNDFILE* f = static_cast<SNDFILE*>(file_);
    const sf_count_t got = sf_readf_short(f, out, sf_count_t(frames));
    if (got < sf_count_t(frames) && sf_error(f) != SF_ERR_NO_ERROR && error_.empty())
        error_ = path_ + ": " + sf_strerror(f);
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
