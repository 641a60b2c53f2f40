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

AudioSettings& settings() {
    return gGameState->audio;
}

// A failed command closes the device; music stays off until the next level start opens it.
void closeAfterFailure() {
    MCI_GENERIC_PARMS close{0};
    mciSendCommandA(settings().cdDeviceId, MCI_CLOSE, 0, &close);
    settings().cdOpen = 0;
}

} // namespace

int32_t cdLevelTrack() {
    const uint8_t level = gGameState->currentLevel;
    return level <= 30 ? kLevelTracks[level] : kTrackAboveTable;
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
    if (a.musicOn == 0 || a.cdOpen == 0) return;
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

void cdStop() {
    if (settings().cdOpen == 0) return;
    MCI_GENERIC_PARMS stop{0};
    mciSendCommandA(settings().cdDeviceId, MCI_STOP, 0, &stop);
}

void cdResume() {
    if (settings().musicOn != 0 && settings().cdOpen != 0) cdPlayTrack(kMainWindow, settings().cdTrack);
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
