// Smoke test of the SDL2 sound output without a sound card: SDL's "disk" driver writes what the
// device plays to a file. A 440 Hz tone plays through the sound device, then CD track 1 (a WAV made
// here) plays through the CD device; its end notice must wake a wait for window events. The file
// must then hold the tone and the track. Exit 0 on success, 1 on failure, 77 when SDL cannot open
// the disk driver.
// usage: sdl_audio WORKDIR
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl2/sdlaudio.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "platform/sound/soundfile.h"
#include "platform/sys/window.h"
#include "support/waitfor.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "sdl_audio: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: sdl_audio WORKDIR");
    const std::string work = argv[1];
    std::filesystem::create_directories(work);
    const std::string raw = work + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);

    // The game's window brings SDL's event queue; here it is started alone.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
    SdlSoundOutput output;
    soundSetOutputMode(SoundOutputMode::Stereo);
    soundSetOutput(&output);
    DirectSound* ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds) != DS_OK) {
        std::printf("SKIP: SDL's disk audio driver cannot open\n");
        return 77;
    }
    ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
    const DSBUFFERDESC primaryDesc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    DirectSoundBuffer* primary = nullptr;
    ds->CreateSoundBuffer(&primaryDesc, &primary);
    const SoundFormat out{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    if (primary->SetFormat(&out) != DS_OK) return fail("SetFormat failed");

    // The tone: 0.3 s of 440 Hz, panned hard left.
    std::vector<int16_t> tone(6615);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
    const DSBUFFERDESC desc{20, 0xE8, uint32_t(tone.size() * 2), 0, &out};
    DirectSoundBuffer* b = nullptr;
    if (ds->CreateSoundBuffer(&desc, &b) != DS_OK) return fail("CreateSoundBuffer failed");
    void* p = nullptr;
    uint32_t n = 0;
    b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    std::memcpy(p, tone.data(), n);
    b->Unlock(p, n, nullptr, 0);
    b->Play(0, 0, 0);
    b->SetPan(-10000);
    const auto toneEnded = [b] {
        uint32_t status = 0;
        b->GetStatus(&status);
        return !(status & DSBSTATUS_PLAYING);
    };
    if (!waitFor("the tone to end (0.3 s of sound)", toneEnded)) return fail("the tone never ended");

    // The track: 0.2 s of a 220 Hz square wave in music/track01.wav.
    PcmClip clip;
    clip.rate = 11025;
    clip.channels = 1;
    for (int i = 0; i < 2205; ++i)
        clip.samples.push_back(int16_t((i / 25) % 2 ? 9000 : -9000));
    std::string error;
    std::filesystem::create_directories(work + "/music");
    if (!soundFileWrite(work + "/music/track01.wav", clip, SoundFileType::Wav, error))
        return fail(error.c_str());
    mciSetDataDirectory(work.c_str());
    MCI_OPEN_PARMS open{0, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open) != 0)
        return fail("MCI_OPEN failed");
    MCI_SET_PARMS set{0, MCI_FORMAT_TMSF, 0};
    mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, &set);
    MCI_PLAY_PARMS play{0, 1, 2};
    if (mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play) != 0)
        return fail("MCI_PLAY failed");
    // The end notice is posted from the audio thread and wakes this wait.
    SysMessage msg{};
    const uint32_t start = SDL_GetTicks();
    const bool notified = waitFor("the track's end notice", [&msg] {
        SDL_WaitEventTimeout(nullptr, 1000);
        return sysPeekMessage(msg);
    });
    std::printf("sdl_audio: end notice after %u ms (the track lasts 200 ms)\n", SDL_GetTicks() - start);
    if (!notified || msg.message != MM_MCINOTIFY || msg.wParam != MCI_NOTIFY_SUCCESSFUL ||
        msg.lParam != open.wDeviceID)
        return fail("no end notice from the track");

    MCI_GENERIC_PARMS g{0};
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, &g);
    b->Release();
    primary->Release();
    ds->Release();
    soundSetOutput(nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    // The file holds 16-bit stereo at 22050 Hz: loud left-only frames (the tone) and loud frames on
    // both sides (the track).
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), 2))
        samples.push_back(s);
    size_t toneFrames = 0, trackFrames = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (std::abs(samples[i]) > 6000 && samples[i + 1] == 0) ++toneFrames;
        if (std::abs(samples[i]) > 6000 && std::abs(samples[i + 1]) > 6000) ++trackFrames;
    }
    std::printf("sdl_audio: %zu frames written, %zu of the tone, %zu of the track\n", samples.size() / 2,
                toneFrames, trackFrames);
    if (toneFrames < 2000) return fail("the tone was not heard");
    if (trackFrames < 2000) return fail("the track was not heard");
    return 0;
}
