/*
 * Translates SoundIds and 0..127 values into the sample bank's groups, percentages and device
 * units. A play through the wrappers checks the audio settings, applies the volume curve and
 * reaches sndKeyOn, which converts the units and calls bankPlay; the bank's handle comes back
 * unchanged and serves the later calls. sndKeyOn sets the initialised flag itself, so a play needs
 * no earlier sndLibInit.
 */
#include "game/audio/sound.h"

#include <algorithm>

#include "game/audio/samplebank.h"
#include "game/core/gamestate.h"

namespace {

struct SoundLibrary {
    bool initialised = false;
};
SoundLibrary gSoundLibrary;

// The library's version record; nothing reads it.
[[maybe_unused]] constexpr const char* kLibName = "libtun";
[[maybe_unused]] constexpr const char* kLibVersion = "1.32";
[[maybe_unused]] constexpr const char* kLibDate = "12/12/97";

constexpr int32_t kBankDirect = 8;
constexpr int32_t kOtherBanksGroup = 64;
constexpr int32_t kPanUnit = 156; // device pan per step of the 0..127 pan
constexpr int32_t kPitchUnitHz = 16;
constexpr int32_t kPitchLimitHz = 8192;

// Rounds down: 127 gives 100 %, 90 gives 70 %.
int32_t percentOf(uint32_t volume) {
    return int32_t(uint16_t(volume)) * 100 / 127;
}

// Pan 0 gives -64 x 156 = -9984 and 127 gives 63 x 156 = 9828, both inside the device's 10000
// either way.
int32_t devicePan(uint32_t pan) {
    return (int32_t(uint16_t(pan)) - 64) * kPanUnit;
}

bool available() {
    return gGameState != nullptr && gGameState->audio.soundAvailable != 0;
}

// Only starting a sound needs this stricter test; the playing queries use available(), so a sound
// still running after effects are switched off is reported.
bool effectsOn() {
    return available() && gGameState->audio.sfxOn != 0;
}

} // namespace

// Id 0x0805 is bank 8, program 5, so group 5; 0x0305 is bank 3, so group 69.
int32_t sndGroupOf(uint32_t id) {
    const auto bank = int32_t((id >> 8) & 0xFF), program = int32_t(id & 0xFF);
    return bank == kBankDirect ? program : program + kOtherBanksGroup;
}

void sndLibInit(int32_t, int32_t) {
    gSoundLibrary.initialised = true;
}

void sndLibQuit() {
    if (gSoundLibrary.initialised) bankStopAll();
}

uint32_t sndKeyOn(uint32_t id, uint32_t volume, uint32_t pan, int32_t pitch) {
    sndLibInit(0, 0);
    // The id is cut to 16 bits before the zero test, so 0x10000 counts as no sound. Pitch is read
    // as a signed 16-bit value: 600 x 16 = 9600 Hz is held to 8192.
    id &= 0xFFFF;
    if (id == 0) return 0;
    const int32_t hz = std::clamp(int32_t(int16_t(pitch)) * kPitchUnitHz, -kPitchLimitHz, kPitchLimitHz);
    return bankPlay(sndGroupOf(id), 0, 0, percentOf(volume), devicePan(pan), hz);
}

void sndKeyOff(uint32_t handle) {
    bankStopVoice(int32_t(handle));
}

void sndSetVoiceVolPan(uint32_t handle, uint32_t volume, uint32_t pan) {
    bankSetVoiceVolume(int32_t(handle), percentOf(volume));
    bankSetVoicePan(int32_t(handle), devicePan(pan));
}

void sndSetMasterVolume(uint32_t volume) {
    // The effects volume of the settings is the bank's master: one value, shown, saved and heard.
    if (gGameState != nullptr)
        gGameState->audio.sfxVolume = std::min<int32_t>(int32_t(uint16_t(volume)), 127);
}

void sndAllKeysOff() {
    bankStopAll();
}

int32_t sndIsSoundPlaying(uint32_t id) {
    return bankIsSoundPlaying(sndGroupOf(id & 0xFFFF), 0);
}

int32_t sndIsVoicePlaying(uint32_t handle) {
    return bankIsVoicePlaying(int32_t(handle));
}

void sndLibReset() {
    gSoundLibrary = SoundLibrary{};
}

// Volume 90 becomes 114 on the curve, which is 89 % before the master volume.
uint32_t sfxPlay(int32_t id) {
    return sfxPlayEx(id, 90, 64, 0);
}

uint32_t sfxPlayEx(int32_t id, int32_t volume, int32_t pan, int32_t pitch) {
    if (id == 0 || !effectsOn()) return 0;
    return sndKeyOn(uint32_t(id), uint32_t(sfxVolumeCurve(volume)), uint32_t(pan), pitch);
}

// The two pieces meet without a jump, 95 giving 119 and 96 giving 120. Volume 0 still gives 24,
// about 18 %, so it does not silence a sound.
int32_t sfxVolumeCurve(int32_t v) {
    return v < 96 ? v + 24 : ((v - 96) >> 2) + 120;
}

// Answers 1 even for a handle that the bank ignores.
int32_t sfxSetVoice(uint32_t handle, int32_t volume, int32_t pan) {
    sndSetVoiceVolPan(handle, uint32_t(volume), uint32_t(pan));
    return 1;
}

void sfxStopVoice(uint32_t handle) {
    sndKeyOff(handle);
}

void sfxStopAll() {
    sndAllKeysOff();
}

int32_t sfxVoicePlaying(uint32_t handle) {
    return available() ? sndIsVoicePlaying(handle) : 0;
}

int32_t sfxVoicePlayingAlt(uint32_t handle) {
    return sfxVoicePlaying(handle);
}

// Id 0 must be caught here: it would map to group 64 and could match a real sound.
int32_t sfxIdPlaying(int32_t id) {
    return id != 0 && available() ? sndIsSoundPlaying(uint32_t(id)) : 0;
}

int32_t sfxIdPlayingAlt(int32_t id) {
    return sfxIdPlaying(id);
}
