#include "game/audio/cdmusic.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "platform/sound/mci.h"

namespace {

// One track per level number 0..30.
constexpr int32_t kLevelTracks[31] = {9,  12, 12, 10, 8, 4, 16, 9,  16, 10, 12, 4,  8,  6, 4, 12,
                                      11, 2,  5,  4,  8, 5, 10, 16, 12, 5,  14, 15, 13, 7, 2};
constexpr int32_t kTrackAboveTable = 3;
constexpr uint32_t kNoMixerDevice = 0xFFFFFFFFu;
// The main window as the device's notices name it; the notices go to the one window whatever it is.
constexpr uint32_t kMainWindow = 0;

// True while the device is closed only because the level started with music off: switching music on
// then opens it. A failed command, a failed open and a close of the game's own (the tally, the quit)
// keep music off until the next level start.
bool gOpenOnSwitch = false;

AudioSettings& settings() {
    return gGameState->audio;
}

// A failed command closes the device; music stays off until the next level start opens it.
void closeAfterFailure() {
    MCI_GENERIC_PARMS close{0};
    mciSendCommandA(settings().cdDeviceId, MCI_CLOSE, 0, &close);
    settings().cdOpen = 0;
}

// The CD device opened for music: true when it opened. A fresh device takes the CD volume from the
// mixer.
bool openDevice() {
    AudioSettings& a = settings();
    MCI_OPEN_PARMS open{a.cdCallback, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open) != 0) return false;
    a.cdDeviceId = open.wDeviceID;
    a.cdDeviceType = MCI_DEVTYPE_CD_AUDIO;
    a.cdOpen = -1;
    if (uint32_t volume = 0; auxGetVolume(a.cdMixerDevice, &volume) == MMSYSERR_NOERROR)
        a.cdVolume = int32_t((volume & 0xFFFF) >> 9) & 127;
    return true;
}

// Music switched on in a level that started with it off: opens the device; true when it opened now.
bool openOnSwitch() {
    AudioSettings& a = settings();
    if (!gOpenOnSwitch || a.musicOn == 0 || a.cdOpen != 0 || a.cdMixerDevice == kNoMixerDevice) return false;
    gOpenOnSwitch = false;
    return openDevice();
}

} // namespace

int32_t cdTrackForLevel(uint8_t level) {
    return level <= 30 ? kLevelTracks[level] : kTrackAboveTable;
}

int32_t cdLevelTrack() {
    return cdTrackForLevel(gGameState->currentLevel);
}

void cdInit() {
    settings().cdOpen = 0;
    gOpenOnSwitch = false;
}

void cdLevelStart() {
    AudioSettings& a = settings();
    gOpenOnSwitch = false;
    if (a.musicOn != 0 && a.cdMixerDevice != kNoMixerDevice) {
        if (a.cdOpen == 0) openDevice(); // an open device stays open: its track plays on into the level
        return;
    }
    if (a.cdOpen != 0) {
        MCI_GENERIC_PARMS close{0};
        mciSendCommandA(a.cdDeviceId, MCI_CLOSE, 0, &close);
        a.cdOpen = 0;
    }
    gOpenOnSwitch = true;
}

uint32_t cdPlayTrack(uint32_t window, int32_t track) {
    const uint32_t device = settings().cdDeviceId;
    MCI_SET_PARMS set{0, MCI_FORMAT_TMSF, 0};
    if (const uint32_t e = mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT, &set); e != 0) {
        closeAfterFailure();
        return e;
    }
    // TMSF positions: the track in the low byte, minutes, seconds and frames 0.
    MCI_PLAY_PARMS play{window, uint32_t(track) & 0xFF, uint32_t(track + 1) & 0xFF};
    if (const uint32_t e = mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play); e != 0) {
        closeAfterFailure();
        return e;
    }
    return 0;
}

void cdCheckMusic(int, int) {
    AudioSettings& a = settings();
    if (a.musicOn == 0) return;
    openOnSwitch();
    if (a.cdOpen == 0) return;
    MCI_STATUS_PARMS status{0, 0, MCI_STATUS_MODE, 0};
    if (mciSendCommandA(a.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &status) != 0) {
        closeAfterFailure();
        return;
    }
    if (status.dwReturn == MCI_MODE_PLAY && cdLevelTrack() == a.cdTrack) return;
    a.cdTrack = cdLevelTrack();
    if (status.dwReturn != MCI_MODE_STOP) {
        MCI_GENERIC_PARMS stop{0};
        mciSendCommandA(a.cdDeviceId, MCI_STOP, 0, &stop);
    }
    cdPlayTrack(kMainWindow, a.cdTrack);
}

void cdPlayFailed() {
    if (settings().cdOpen != 0) closeAfterFailure();
}

void cdStop() {
    if (settings().cdOpen == 0) return;
    MCI_GENERIC_PARMS stop{0};
    mciSendCommandA(settings().cdDeviceId, MCI_STOP, 0, &stop);
}

void cdResume() {
    AudioSettings& a = settings();
    if (a.musicOn == 0) return;
    // A device closed by a level start with music off has no track of this level yet: it starts the
    // level's own.
    if (openOnSwitch()) a.cdTrack = cdLevelTrack();
    if (a.cdOpen != 0) cdPlayTrack(kMainWindow, a.cdTrack);
}

void cdClose(int) {
    AudioSettings& a = settings();
    if (a.cdOpen == 0) return;
    MCI_GENERIC_PARMS p{0};
    mciSendCommandA(a.cdDeviceId, MCI_STOP, 0, &p);
    mciSendCommandA(a.cdDeviceId, MCI_CLOSE, 0, &p);
    a.cdOpen = 0;
}

void cdSetVolume(int32_t v) {
    AudioSettings& a = settings();
    if (v != -1) a.cdVolume = v;
    if (a.cdMixerDevice == kNoMixerDevice) return;
    // A stored volume outside 0..127 is held to it, so that one side never spills into the other.
    const uint32_t side = uint32_t(std::clamp(a.cdVolume, 0, 127)) << 9;
    auxSetVolume(a.cdMixerDevice, side | side << 16);
}

int32_t musicPause() {
    cdStop();
    return 1;
}

void musicResume() {
    cdResume();
}

void musicSetVariable(int32_t, int32_t) {}
void musicSetState(int32_t, int32_t) {}
