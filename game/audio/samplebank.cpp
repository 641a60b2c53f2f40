/*
 * Keeps a level's sounds as one device buffer per sample and plays them through a fixed array of
 * voices, each a duplicate of a sample's buffer. bankLoad fills the tables and buffers in
 * gSoundBank; bankPlay then turns a group and variant into a sample index, takes a voice that is
 * not playing and returns the handle that the stop, pan and volume functions take. A handle names
 * a voice, not one play: once the voice falls silent a later bankPlay can take it, and the old
 * handle then acts on the newer sound.
 */
#include "game/audio/samplebank.h"

#include <cstring>
#include <string>
#include <utility>

#include "game/audio/audio.h"
#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "platform/sound/dsound.h"
#include "platform/sys/crt.h"
#include "platform/sys/files.h"
#include "platform/sys/window.h"

SoundBank gSoundBank;

namespace {

constexpr uint32_t kRepeatGuardMs = 10;

std::string gLoadError;

// Records why the load failed and logs it with the bank's host path.
int32_t loadFailed(const char* path, std::string why) {
    gLoadError = std::move(why);
    diagPrintf("%s: %s\n", sysResolvePath(path).c_str(), gLoadError.c_str());
    return 0;
}

// Handle 32 is voices[31]; a handle outside the range gives null, which the callers test before
// they touch a buffer.
SoundVoice* voiceOf(int32_t handle) {
    if (handle < 1 || handle > kBankVoices) return nullptr;
    return &gSoundBank.voices[handle - 1];
}

// Asks the device each time instead of keeping a flag, so a one-shot that has run out counts as
// free without any bookkeeping. A failed status query counts as not playing.
bool voicePlaying(const SoundVoice& v) {
    uint32_t status = 0;
    return v.buffer != nullptr && v.buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING);
}

// Empties the voices and samples but leaves the group table, the frequencies and the repeat guard
// to the caller. With no samples left, the bounds check in bankPlay refuses every request.
void releaseAll() {
    SoundBank& b = gSoundBank;
    for (SoundVoice& v : b.voices) {
        if (v.buffer != nullptr) {
            v.buffer->Stop();
            v.buffer->Release();
        }
        v = SoundVoice{nullptr, 0};
    }
    for (DirectSoundBuffer*& s : b.samples) {
        if (s != nullptr) s->Release();
        s = nullptr;
    }
    b.samples.clear();
    b.loaded = false;
}

// The sample that group/variant names, or -1 outside the table.
int32_t sampleOf(int32_t group, int32_t variant) {
    if (group < 0 || group >= kTadGroups || variant < 0 || variant >= kTadVariants) return -1;
    return gSoundBank.groups[group][variant];
}

} // namespace

const std::string& bankLoadError() {
    return gLoadError;
}

int32_t bankLoad(const char* path) {
    SoundBank& b = gSoundBank;
    gLoadError.clear();
    // No device: the platform has said so already; the bank has nothing to add.
    if (gDirectSound == nullptr && dsoundInit(nullptr) != 0) return 0;
    // The old bank goes before the new one is read, so a failed read leaves nothing playable
    // instead of the previous level's sounds.
    if (b.loaded) {
        bankStopAll();
        releaseAll();
    }
    std::memset(b.groups, 0, sizeof b.groups);
    std::memset(b.variantCount, 0, sizeof b.variantCount);
    // The zeroed table names sample 0 in every slot; the zero frequencies keep bankPlay from
    // starting it until real values are loaded.
    b.baseFrequency.assign(kTadMaxEntries, 0);

    TadBank file;
    std::string error;
    if (!tadReadFile(path, &file, &error)) return loadFailed(path, error);
    std::memcpy(b.groups, file.table, sizeof b.groups);
    std::memcpy(b.variantCount, file.variantCount, sizeof b.variantCount);
    // Also drops buffers from a load that failed partway: loaded is still false then, so the
    // branch above skipped them, and the assign below would lose their pointers.
    releaseAll();
    b.samples.assign(file.samples.size(), nullptr);
    const auto n = int32_t(file.samples.size());
    // Entries go to slots of the same number, because the group table holds entry numbers and
    // bankPlay uses them as slot numbers.
    if (tadLoadSamples(gDirectSound, file, 0, 0, n, b.samples, b.baseFrequency) == 0)
        return loadFailed(path, "the sound device refused a sample buffer");
    b.loaded = true;
    return 1;
}

uint32_t bankPlay(int32_t group, int32_t variant, int32_t flags, int32_t volume, int32_t pan,
                  int32_t frequencyOffset) {
    SoundBank& b = gSoundBank;
    // The same sound is not started twice within 10 ms; a refused request does not move the guard.
    if (group == b.lastGroup && variant == b.lastVariant && sysGetTickCount() - b.lastTick < kRepeatGuardMs)
        return 0;
    // Recorded before the checks below, so a request that they turn down still holds off an
    // identical one for 10 ms.
    b.lastGroup = group;
    b.lastVariant = variant;
    b.lastTick = sysGetTickCount();
    if (bankMasterVolume() < 1) return 0;

    // Refused before any voice is taken: a group or variant outside the table, a slot without a
    // sample, a sample without a base frequency.
    const int32_t sample = sampleOf(group, variant);
    if (sample < 0 || size_t(sample) >= b.samples.size() || b.samples[size_t(sample)] == nullptr ||
        size_t(sample) >= b.baseFrequency.size() || b.baseFrequency[size_t(sample)] == 0)
        return 0;

    int32_t index = -1;
    // The lowest idle voice wins. A playing sound is not cut off for a new one.
    for (int32_t i = 0; i < kBankVoices && index < 0; ++i)
        if (!voicePlaying(b.voices[i])) index = i;
    if (index < 0 || gDirectSound == nullptr) return 0;
    SoundVoice& v = b.voices[index];
    // An idle voice may still hold the duplicate of its last sound; it is released only now, and
    // overwriting the pointer first would leak it.
    if (v.buffer != nullptr) {
        v.buffer->Release();
        v.buffer = nullptr;
    }
    if (gDirectSound->DuplicateSoundBuffer(b.samples[size_t(sample)], &v.buffer) != DS_OK) {
        v.buffer = nullptr;
        return 0;
    }
    if (v.buffer->Play(0, 0, flags != 0 ? DSBPLAY_LOOPING : 0) != DS_OK) return 0;
    v.sample = sample;

    const auto handle = uint32_t(index + 1);
    // The offset is signed and the base is not, so they are added in 64 bits: 22050 Hz with an
    // offset of -8192 gives 13858 Hz.
    v.buffer->SetFrequency(uint32_t(int64_t(b.baseFrequency[size_t(sample)]) + frequencyOffset));
    bankSetVoicePan(int32_t(handle), pan);
    bankSetVoiceVolume(int32_t(handle), volume);
    return handle;
}

void bankStopVoice(int32_t handle) {
    if (SoundVoice* v = voiceOf(handle); v != nullptr && v->buffer != nullptr) v->buffer->Stop();
}

// Voices keep their duplicates and the samples stay loaded, so the bank can play again at once.
void bankStopAll() {
    for (int32_t h = 1; h <= kBankVoices; ++h)
        bankStopVoice(h);
}

int32_t bankIsVoicePlaying(int32_t handle) {
    const SoundVoice* v = voiceOf(handle);
    return v != nullptr && voicePlaying(*v) ? 1 : 0;
}

int32_t bankIsSoundPlaying(int32_t group, int32_t variant) {
    const int32_t sample = sampleOf(group, variant);
    if (sample < 0) return 0;
    // An idle voice keeps the number of its last sample, so the number counts only together with
    // the playing test.
    for (const SoundVoice& v : gSoundBank.voices)
        if (voicePlaying(v) && v.sample == sample) return 1;
    return 0;
}

// With the effects setting at 100 the master is 78 %; a volume of 70 becomes 70 x 78 / 100 = 54 %,
// which is -1380, or 13.8 dB down.
void bankSetVoiceVolume(int32_t handle, int32_t volume) {
    SoundVoice* v = voiceOf(handle);
    if (v == nullptr || v->buffer == nullptr) return;
    v->buffer->SetVolume(volumeAttenuation(volume * bankMasterVolume() / 100));
}

void bankSetVoicePan(int32_t handle, int32_t pan) {
    SoundVoice* v = voiceOf(handle);
    if (v == nullptr || v->buffer == nullptr) return;
    v->buffer->SetPan(pan);
}

// Integer division makes a setting of 1 come out as 0 %, which bankPlay refuses like 0; a setting
// of 2 gives 1 %. Without a game state the answer is 0 as well.
int32_t bankMasterVolume() {
    return gGameState != nullptr ? gGameState->audio.sfxVolume * 100 / 127 : 0;
}

// The formula alone would give -3000 at 0 %, which is quiet but not silent, hence the separate
// case.
int32_t volumeAttenuation(int32_t percent) {
    return percent <= 0 ? DSBVOLUME_MIN : percent * 30 - 3000;
}

uint32_t bankPlayRandom(int32_t group) {
    // The count test also keeps the modulo below from dividing by zero.
    if (group < 0 || group >= kTadGroups || gSoundBank.variantCount[group] < 1) return 0;
    return bankPlay(group, crt::rand() % gSoundBank.variantCount[group], 0, 0, 0, 0);
}

void bankReset() {
    releaseAll();
    SoundBank& b = gSoundBank;
    b.baseFrequency.clear();
    std::memset(b.groups, 0, sizeof b.groups);
    std::memset(b.variantCount, 0, sizeof b.variantCount);
    // No valid group is -1, so the first play after a reset passes the repeat guard.
    b.lastGroup = b.lastVariant = -1;
    b.lastTick = 0;
}
