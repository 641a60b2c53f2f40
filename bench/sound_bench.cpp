// The mixer's cost: 32 looping voices (duplicates of a few samples, each at its own frequency, volume
// and pan) plus the 32 KB stream ring, mixed for one second of audio in the pieces an audio callback
// asks for. The counter "realtime" is the time taken as a fraction of the second of sound made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/headless/headlesssound.h"
#include "platform/sound/dsound.h"
#include "platform/sound/soundoutput.h"

namespace {

DirectSoundBuffer* filled(DirectSound* ds, const SoundFormat& f, uint32_t bytes, uint32_t seed) {
    const DSBUFFERDESC desc{20, 0xE8, bytes, 0, &f};
    DirectSoundBuffer* b = nullptr;
    ds->CreateSoundBuffer(&desc, &b);
    void* p = nullptr;
    uint32_t n = 0;
    b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    auto* bytesOut = static_cast<uint8_t*>(p);
    for (uint32_t i = 0; i < n; ++i)
        bytesOut[i] = uint8_t((i * 2654435761u + seed) >> 13);
    b->Unlock(p, n, nullptr, 0);
    return b;
}

// args: output rate, output channels.
void BM_Mix32VoicesAndStream(benchmark::State& state) {
    const uint32_t rate = uint32_t(state.range(0));
    const uint16_t channels = uint16_t(state.range(1));
    HeadlessSoundOutput output;
    soundReset();
    soundSetOutputMode(channels == 1 ? SoundOutputMode::Original : SoundOutputMode::Stereo);
    soundSetOutput(&output);
    DirectSound* ds = nullptr;
    DirectSoundCreate(nullptr, &ds);
    ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
    const DSBUFFERDESC primaryDesc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    DirectSoundBuffer* primary = nullptr;
    ds->CreateSoundBuffer(&primaryDesc, &primary);
    const SoundFormat out = soundPcmFormat(rate, channels, 16);
    primary->SetFormat(&out);

    // Samples as a level's bank holds them: 8- and 16-bit, 11025 and 22050 Hz, a second or less.
    std::vector<DirectSoundBuffer*> samples = {filled(ds, soundPcmFormat(11025, 1, 16), 22050, 1),
                                               filled(ds, soundPcmFormat(22050, 1, 16), 30000, 2),
                                               filled(ds, soundPcmFormat(11025, 1, 8), 8000, 3),
                                               filled(ds, soundPcmFormat(22050, 2, 16), 40000, 4)};
    std::vector<DirectSoundBuffer*> voices;
    for (int i = 0; i < 32; ++i) {
        DirectSoundBuffer* v = nullptr;
        ds->DuplicateSoundBuffer(samples[i % samples.size()], &v);
        v->SetFrequency(8000 + 700 * uint32_t(i));
        v->SetVolume(-100 * (i % 20));
        v->SetPan(-8000 + 500 * i);
        v->Play(0, 0, DSBPLAY_LOOPING);
        voices.push_back(v);
    }
    DirectSoundBuffer* stream = filled(ds, soundPcmFormat(22050, 1, 16), 32768, 9);
    stream->Play(0, 0, DSBPLAY_LOOPING);

    constexpr uint32_t kPiece = 512;
    std::vector<int16_t> buffer(kPiece * channels);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t done = 0; done < rate; done += kPiece)
            soundMixer().render(buffer.data(), std::min(kPiece, rate - done));
        benchmark::DoNotOptimize(buffer.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["realtime"] = seconds / double(state.iterations());

    for (DirectSoundBuffer* v : voices)
        v->Release();
    for (DirectSoundBuffer* s : samples)
        s->Release();
    stream->Release();
    primary->Release();
    ds->Release();
    soundReset();
}

BENCHMARK(BM_Mix32VoicesAndStream)
    ->Args({11025, 1})
    ->Args({22050, 2})
    ->Args({44100, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace
