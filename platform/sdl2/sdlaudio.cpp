#include "platform/sdl2/sdlaudio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sound/mixer.h"

namespace {

// The device is asked for at start-up (the sound device, the CD player) and at every level: a missing
// one is said once a run.
bool gNoSoundSaid = false;

void sayNoSound() {
    if (gNoSoundSaid) return;
    gNoSoundSaid = true;
    std::fprintf(stderr, "vuz: no sound: %s\n", SDL_GetError());
}

void pull(void*, Uint8* stream, int len) {
    const Mixer& m = soundMixer();
    const uint32_t frames = uint32_t(len) / (2 * m.channels());
    soundMixer().render(reinterpret_cast<int16_t*>(stream), frames);
}

} // namespace

SdlSoundOutput::~SdlSoundOutput() {
    close();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundOutput::open(uint32_t rate, uint32_t channels) {
    close();
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            sayNoSound();
            return false;
        }
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    // About 23 ms at 22050 Hz: short enough that a started sound is heard at once.
    want.samples = 512;
    want.callback = pull;
    SDL_AudioSpec have{};
    // SDL converts rate and channels where the device wants others; the mixer's format is kept.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        sayNoSound();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSoundOutput::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlSoundOutput::wake() {
    // A message posted from the audio thread must end a wait for window events.
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}
