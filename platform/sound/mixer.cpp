/*
 * Sums the playing voices into one block of 16-bit output. Under the mutex, render has refill top
 * up a voice that has a feed, then mixVoice resamples the voice into the float accumulator acc_.
 * Voices that reach their end collect in ended_, and the end hook runs for them after the mutex is
 * released. attach, detach, start and fadeOut take no lock themselves and rely on the caller
 * holding it.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

bool soundFormatPlayable(const SoundFormat& f) {
    if (f.formatTag != WAVE_FORMAT_PCM || f.channels < 1 || f.channels > 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.samplesPerSec < 100 || f.samplesPerSec > 200000) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// An amplitude ratio is 10^(dB/20), so hundredths of a decibel are divided by 2000: -600 gives
// 10^-0.3, about 0.5. Positive values are held at 1.0 and do not amplify.
float soundGainFromCentibels(int32_t centibels) {
    if (centibels <= -10000) return 0.0f;
    if (centibels >= 0) return 1.0f;
    return float(std::pow(10.0, double(centibels) / 2000.0));
}

Mixer& soundMixer() {
    // Never destroyed: an audio thread may still pull while the process exits.
    static Mixer* mixer = new Mixer();
    return *mixer;
}

// Takes no lock, so the caller holds the mutex. A rate of 0 is replaced because mixVoice and
// refill divide by rate_.
void Mixer::configure(uint32_t rate, uint32_t channels) {
    rate_ = rate == 0 ? 22050 : rate;
    channels_ = channels == 1 ? 1 : 2;
}

void Mixer::attach(MixVoice* v) {
    // A voice listed twice would be mixed twice in each render.
    if (std::find(voices_.begin(), voices_.end(), v) == voices_.end()) voices_.push_back(v);
}

void Mixer::detach(MixVoice* v) {
    voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
    ended_.erase(std::remove(ended_.begin(), ended_.end(), v), ended_.end());
}

void Mixer::start(MixVoice* v) {
    // With renders_ at 10 and a delay of 1, firstRender is 12, so render 11 skips the voice. A
    // voice that is already playing keeps its old value and goes on without a gap.
    if (!v->playing) v->firstRender = renders_ + 1 + startDelay_;
    v->playing = true;
    v->fadeLeft = v->fadeLength = 0;
}

void Mixer::fadeOut(MixVoice* v, uint32_t frames) {
    if (!v->playing) return;
    v->notifyEnd = false;
    v->fadeLeft = v->fadeLength = std::max<uint32_t>(frames, 1);
}

namespace {

// One channel of frame i as a signed 16-bit value.
inline float sampleAt(const uint8_t* bytes, uint32_t i, uint32_t channel, const SoundFormat& f) {
    const uint8_t* p = bytes + size_t(i) * f.blockAlign;
    // Silence is 128 in unsigned 8-bit samples; 0 becomes -32768 and 255 becomes 32512, on the
    // scale of the 16-bit ones.
    if (f.bitsPerSample == 8) return float((int32_t(p[channel]) - 128) * 256);
    const uint8_t* s = p + channel * 2;
    return float(int16_t(uint16_t(s[0] | (s[1] << 8))));
}

} // namespace

void Mixer::mixVoice(MixVoice& v, uint32_t frames) {
    const SoundData& d = *v.data;
    const uint32_t n = d.frames();
    if (n == 0 || v.frequency == 0) {
        v.playing = false;
        return;
    }
    const SoundFormat& f = d.format;
    const uint8_t* bytes = d.bytes.data();
    // Source frames per output frame in 32.32 fixed point: 11025 Hz on a 22050 Hz output steps by
    // 0.5.
    const uint64_t step = (uint64_t(v.frequency) << 32) / rate_;
    const uint64_t length = uint64_t(n) << 32;
    const bool stereoIn = f.channels == 2;
    float gl = v.gain[0], gr = v.gain[1], gm = v.monoGain;
    float* out = acc_.data();
    // A buffer that plays to its end stops as its last frame is mixed and starts from the beginning
    // next time.
    auto end = [&] {
        v.playing = false;
        v.position = 0;
        v.fadeLeft = v.fadeLength = 0;
        if (v.notifyEnd) ended_.push_back(&v);
    };
    if (v.position >= length) {
        if (!v.looping) return end();
        v.position %= length;
    }
    for (uint32_t i = 0; i < frames; ++i) {
        if (v.fadeLength != 0) {
            if (v.fadeLeft == 0) return end();
            // A fade of 3 frames scales by 3/4, 2/4 and 1/4, and the frame after that stops the
            // voice. The count is kept in the voice, so a fade can span several renders.
            const float fade = float(v.fadeLeft--) / float(v.fadeLength + 1);
            gl = v.gain[0] * fade;
            gr = v.gain[1] * fade;
            gm = v.monoGain * fade;
        }
        const uint32_t idx = uint32_t(v.position >> 32);
        const float frac = float(uint32_t(v.position)) * (1.0f / 4294967296.0f);
        // At the last frame a loop blends towards frame 0, while a single play holds that frame
        // instead of reading past the data.
        const uint32_t next = idx + 1 < n ? idx + 1 : (v.looping ? 0 : idx);
        float l = sampleAt(bytes, idx, 0, f);
        l += (sampleAt(bytes, next, 0, f) - l) * frac;
        float r = l;
        if (stereoIn) {
            r = sampleAt(bytes, idx, 1, f);
            r += (sampleAt(bytes, next, 1, f) - r) * frac;
        }
        if (channels_ == 1) {
            out[i] += (l + r) * 0.5f * gm;
        } else {
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
        }
        v.position += step;
        if (v.position >= length) {
            if (!v.looping) return end();
            // The remainder keeps the overshoot, so a loop does not drift in pitch or time.
            v.position %= length;
        }
    }
}

void Mixer::refill(MixVoice& v, uint32_t frames) {
    SoundData& d = *v.data;
    const uint32_t align = d.format.blockAlign;
    const uint32_t channels = d.format.channels;
    if (align != 2 * channels || v.frequency == 0) return;
    const uint64_t played = std::min<uint64_t>(v.position >> 32, d.frames());
    d.bytes.erase(d.bytes.begin(), d.bytes.begin() + ptrdiff_t(played * align));
    // Goes with the erase above: the position still points at the same sample, with its fraction
    // intact.
    v.position -= played << 32;
    // The frames this render reads: up to the position after its last output frame, and the one after
    // that for the interpolation.
    const uint64_t step = (uint64_t(v.frequency) << 32) / rate_;
    // For 44100 Hz on a 22050 Hz output, 512 frames from position 0 need 1024 + 2 = 1026. With
    // fewer, mixVoice would take the end of the buffered data for the end of the track.
    const uint64_t need = ((v.position + step * frames) >> 32) + 2;
    int16_t piece[4096];
    while (!v.feedEnded && d.frames() < need) {
        const auto want =
            uint32_t(std::min<uint64_t>(need - d.frames(), sizeof piece / sizeof piece[0] / channels));
        const uint32_t got = std::min(v.feed->pull(piece, want), want);
        // A short pull marks the end of the feed; the frames still buffered play out and mixVoice
        // then ends the voice.
        if (got < want) v.feedEnded = true;
        const size_t at = d.bytes.size();
        d.bytes.resize(at + size_t(got) * align);
        for (size_t i = 0; i < size_t(got) * channels; ++i) {
            d.bytes[at + 2 * i] = uint8_t(uint16_t(piece[i]));
            d.bytes[at + 2 * i + 1] = uint8_t(uint16_t(piece[i]) >> 8);
        }
    }
}

void Mixer::render(int16_t* out, uint32_t frames) {
    std::vector<MixVoice*> ended;
    MixEndHook hook = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++renders_;
        const size_t samples = size_t(frames) * channels_;
        acc_.assign(samples, 0.0f);
        for (MixVoice* v : voices_) {
            if (!v->playing || renders_ < v->firstRender) continue;
            if (v->feed != nullptr && v->data) refill(*v, frames);
            mixVoice(*v, frames);
        }
        for (size_t i = 0; i < samples; ++i) {
            // Clipping waits until the voices are summed, so loud voices of opposite sign can
            // still cancel out.
            const float s = std::clamp(acc_[i], -32768.0f, 32767.0f);
            out[i] = int16_t(std::lrint(s));
        }
        // The list is taken under the lock and the hooks run after it, so a hook may lock the
        // mutex itself.
        ended.swap(ended_);
        hook = endHook_;
    }
    if (hook != nullptr) {
        for (size_t i = 0; i < ended.size(); ++i)
            hook();
    }
}
