// The software mixer behind the sound device and the CD player: every playing voice is resampled to
// the output rate, scaled by its gains and summed into signed 16-bit frames. One mutex guards all of
// its state, so a back-end may pull frames from its own thread while the game changes voices.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A PCM wave format: tag, channels, rate in Hz, bytes per second, bytes per frame, bits per sample,
// extra bytes after the record. 18 bytes in the files that carry it.
struct SoundFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// PCM at rate Hz with this many channels and bits per sample.
inline SoundFormat soundPcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    const uint16_t align = uint16_t(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// True for the formats the mixer plays: PCM, 1 or 2 channels, 8-bit unsigned or 16-bit signed,
// 100..200000 Hz, block align = channels x bytes per sample.
bool soundFormatPlayable(const SoundFormat& f);

// Sample memory, written through one buffer and shared by all its duplicates.
struct SoundData {
    SoundFormat format{};
    std::vector<uint8_t> bytes;
    uint32_t frames() const {
        return format.blockAlign == 0 ? 0 : uint32_t(bytes.size() / format.blockAlign);
    }
};

// Samples decoded as a voice plays: the mixer keeps in the voice's data only the frames the render at
// hand needs (its output frames times the rate ratio, plus one), asking the feed for more before it
// mixes and dropping the frames already played, so a track of any length holds that little memory.
class MixFeed {
  public:
    virtual ~MixFeed() = default;
    // Up to `frames` interleaved 16-bit frames of the voice's format; fewer only at the end. Called
    // with the mixer's mutex held.
    virtual uint32_t pull(int16_t* out, uint32_t frames) = 0;
};

// The play state of one buffer. Fields are read and written under the mixer's mutex.
struct MixVoice {
    std::shared_ptr<SoundData> data;
    uint64_t position = 0;        // frames, 32.32 fixed point
    uint32_t frequency = 0;       // playback rate in Hz
    float gain[2] = {1.0f, 1.0f}; // left and right on a stereo output
    float monoGain = 1.0f;        // on a mono output, where pan is not heard
    bool playing = false;
    bool looping = false;
    bool notifyEnd = false;   // a natural end of play calls the mixer's end hook
    uint64_t firstRender = 0; // the first render that may mix it (set by a start)
    MixFeed* feed = nullptr;  // when set, data holds 16-bit frames pulled from it (never looping)
    bool feedEnded = false;   // the feed has given its last frame
    // A fade to silence under way (fadeOut): the output frames left of it, and its length. The voice
    // stops at its end, without an end notice.
    uint32_t fadeLeft = 0, fadeLength = 0;
};

// Runs once for each voice with notifyEnd that played to its end, outside the mutex.
using MixEndHook = void (*)();

class Mixer {
  public:
    std::mutex mutex;

    // Output format: rate in Hz and 1 or 2 channels.
    void configure(uint32_t rate, uint32_t channels);
    uint32_t rate() const { return rate_; }
    uint32_t channels() const { return channels_; }

    // With a threaded back-end a started voice waits for the second render after its start, so that
    // parameters set right after the start apply before its first sample. 0 for an in-thread back-end.
    void setStartDelay(uint32_t renders) { startDelay_ = renders; }

    // Called with the mutex held.
    void attach(MixVoice* v);
    void detach(MixVoice* v);
    void start(MixVoice* v);
    // A playing voice fades to silence over `frames` output frames (at least one) and then stops, as a
    // stop would, but without the step a sound cut mid-wave makes. Its end notice is dropped.
    void fadeOut(MixVoice* v, uint32_t frames);
    void setEndHook(MixEndHook hook) { endHook_ = hook; }

    // Mixes `frames` frames of the output format into out; takes the mutex. End hooks run after the
    // mutex is released.
    void render(int16_t* out, uint32_t frames);

  private:
    void mixVoice(MixVoice& v, uint32_t frames);
    void refill(MixVoice& v, uint32_t frames);

    uint32_t rate_ = 22050;
    uint32_t channels_ = 2;
    uint32_t startDelay_ = 0;
    uint64_t renders_ = 0;
    std::vector<MixVoice*> voices_;
    std::vector<float> acc_;
    std::vector<MixVoice*> ended_;
    MixEndHook endHook_ = nullptr;
};

// The one mixer of the process.
Mixer& soundMixer();

// Linear gain of an attenuation in hundredths of a decibel (0 = 1.0; -10000 or less = silence).
float soundGainFromCentibels(int32_t centibels);
