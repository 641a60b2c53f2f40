#include "game/audio/audio.h"

#include "game/core/gamestate.h"
#include "game/core/startup.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"

DirectSound* gDirectSound = nullptr;
DirectSoundBuffer* gPrimaryBuffer = nullptr;

int32_t dsoundInit(const void* window) {
    if (gDirectSound != nullptr) return 0;
    DirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device) != DS_OK) return -1;
    if (device->SetCooperativeLevel(window, DSSCL_EXCLUSIVE) != DS_OK) {
        device->Release();
        return -1;
    }
    const DSBUFFERDESC primaryDesc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    DirectSoundBuffer* primary = nullptr;
    if (device->CreateSoundBuffer(&primaryDesc, &primary) != DS_OK) {
        device->Release();
        return -1;
    }
    const SoundFormat format = soundPcmFormat(11025, 1, 16); // 22050 bytes/s, block align 2
    if (primary->SetFormat(&format) != DS_OK) {
        primary->Release();
        device->Release();
        return -1;
    }
    gDirectSound = device;
    gPrimaryBuffer = primary;
    return 0;
}

void dsoundForget() {
    // A platform reset closes the device and deletes it, but leaves its buffers to their holders: the
    // primary buffer is released here, and the device only while it is still the platform's.
    if (gPrimaryBuffer != nullptr) gPrimaryBuffer->Release();
    if (gDirectSound != nullptr && gDirectSound == dsoundDevice()) gDirectSound->Release();
    gDirectSound = nullptr;
    gPrimaryBuffer = nullptr;
}

void audioInit() {
    gGameState->audio.cdOpen = 0;
    gGameState->audio.cdDeviceId = 0;
    mciSetDataDirectory(dataDirectory);
}
void audioStart(const char*) {
    dsoundInit(nullptr);
}
void cdStop() {}
void cdResume() {}
void cdClose(int) {}
void cdCheckMusic(int, int) {}
