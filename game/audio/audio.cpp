#include "game/audio/audio.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "game/audio/samplebank.h"
#include "game/audio/sound.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/startup.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "platform/sys/files.h"

namespace {
AudioNoticeSink gNoticeSink = nullptr;
// The banks a run has named as failed: each is named once, however often its level loads.
std::set<std::string> gBanksNamed;

// A line for the player on the terminal: the bank's, or the CD device's.
void notice(const char* text) {
    if (gNoticeSink != nullptr) {
        gNoticeSink(text);
    } else {
        std::fprintf(stderr, "vuz: %s\n", text);
    }
}
} // namespace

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
    AudioSettings& a = gGameState->audio;
    sndLibInit(0, 0);
    gBanksNamed.clear();
    a.soundAvailable = 0;
    cdInit();
    a.sfxVolume = 91;
    a.voiceVolume = 127;
    a.cdVolume = 80;
    a.sfxOn = a.musicOn = a.voiceOn = 1;
    mciSetDataDirectory(dataDirectory);
    mciSetLogSink([](const char* line) { diagPrintf("%s\n", line); });
    mciSetNoticeSink(notice);

    char name[64] = {};
    MCI_SYSINFO_PARMS info{0, name, sizeof name, 1, MCI_DEVTYPE_CD_AUDIO};
    if (const uint32_t e = mciSendCommandA(0, MCI_SYSINFO, MCI_SYSINFO_NAME, &info); e != 0) {
        char text[256] = {};
        mciGetErrorStringA(e, text, sizeof text);
        fatalError("%s", text);
    }
    a.cdMixerDevice = 0;
    AUXCAPSA caps{};
    for (uint32_t i = 0; auxGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR; ++i) {
        if (caps.wTechnology != AUXCAPS_CDAUDIO) continue;
        a.cdMixerDevice = i;
        if (uint32_t volume = 0; auxGetVolume(i, &volume) == MMSYSERR_NOERROR)
            a.cdVolume = std::min<int32_t>(int32_t((volume & 0xFFFF) >> 9) & 127, 80);
        break;
    }
    cdSetVolume(a.cdVolume);
}

void audioSetNoticeSink(AudioNoticeSink sink) {
    gNoticeSink = sink;
}

void audioStart(const char* soundBankPath) {
    AudioSettings& a = gGameState->audio;
    // A bank that fails silences the level's effects through sound available alone: the effects switch
    // stays the player's, so the next level whose bank loads is heard again and a save keeps his choice.
    if (bankLoad(soundBankPath) == 0) {
        a.soundAvailable = 0;
        if (!bankLoadError().empty() && gBanksNamed.insert(soundBankPath).second) {
            const std::string text = sysResolvePath(soundBankPath) + ": " + bankLoadError() +
                                     "; sound effects are off in this level";
            notice(text.c_str());
        }
    } else {
        a.soundAvailable = 255;
    }
    cdLevelStart();
}
