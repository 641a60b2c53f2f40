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

// Opens and starts a device in the mixer's format (SDL converts rate and channels where the device
// wants others), pulling from `callback`, or, without one, playing what is queued to it. Starts SDL's
// audio first, once per output. 0 (said once) when there is none.
SDL_AudioDeviceID openDevice(bool& subsystem, uint32_t rate, uint32_t channels, SDL_AudioCallback callback) {
    if (!subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            sayNoSound();
            return 0;
        }
        subsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    // About 23 ms at 22050 Hz: short enough that a started sound is heard at once.
    want.samples = 512;
    want.callback = callback;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        sayNoSound();
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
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
    device_ = openDevice(subsystem_, rate, channels, pull);
    return device_ != 0;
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

SdlQueuedSoundOutput::~SdlQueuedSoundOutput() {
    close();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlQueuedSoundOutput::open(uint32_t rate, uint32_t channels) {
    close();
    if (!HeadlessSoundOutput::open(rate, channels)) return false;
    // Half a second queued at most: a device that stops taking frames does not make the queue grow.
    maxQueuedBytes_ = rate * channels * 2 / 2;
    device_ = openDevice(subsystem_, rate, channels, nullptr);
    return true;
}

void SdlQueuedSoundOutput::close() {
    HeadlessSoundOutput::close();
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlQueuedSoundOutput::rendered(const int16_t* samples, uint32_t frames) {
    if (device_ == 0) return;
    const uint32_t bytes = frames * channels() * 2;
    if (SDL_GetQueuedAudioSize(device_) + bytes > maxQueuedBytes_) return;
    SDL_QueueAudio(device_, samples, bytes);
}
