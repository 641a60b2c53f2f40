#include "platform/sound/soundfile.h"

#include <sndfile.h>

bool soundFileRead(const std::string& path, PcmClip& out, std::string& error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    bool ok = true;
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 100 || info.samplerate > 200000 ||
        info.frames < 0 || info.frames > (int64_t(1) << 28)) {
        error = path + ": unsupported channel count, rate or length";
        ok = false;
    }
    if (ok) {
        out.rate = uint32_t(info.samplerate);
        out.channels = uint32_t(info.channels);
        out.samples.clear();
        // Read in pieces until the end: the length a header announces is not trusted.
        int16_t piece[4096];
        const sf_count_t perRead = sf_count_t(4096 / info.channels);
        for (;;) {
            const sf_count_t got = sf_readf_short(f, piece, perRead);
            if (got <= 0) break;
            out.samples.insert(out.samples.end(), piece, piece + got * info.channels);
            if (out.samples.size() > (size_t(1) << 29)) {
                error = path + ": too long";
                ok = false;
                break;
            }
        }
        if (ok && sf_error(f) != SF_ERR_NO_ERROR) {
            error = path + ": " + sf_strerror(f);
            ok = false;
        }
        if (ok && out.samples.empty()) {
            error = path + ": no audio";
            ok = false;
        }
    }
    sf_close(f);
    return ok;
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
