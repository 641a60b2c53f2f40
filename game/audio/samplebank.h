// The level's sample bank on 32 voices: one device buffer per bank sample, loaded whole from the
// level's .tad file; a voice is a duplicate of a sample's buffer, so one sample sounds on several voices
// while its data exists once.
//
// Units: volume in percent 0..100; pan in the device's units, -10000 (left) .. 10000 (right); frequency
// offsets in Hz, added to the sample's base frequency. Voice handles are the voice index + 1 (1..32); 0
// is no voice, and every operation ignores a handle outside 1..32.
#pragma once

#include <cstdint>
#include <vector>

#include "game/audio/tadbank.h"

class DirectSoundBuffer;

inline constexpr int32_t kBankVoices = 32;

struct SoundVoice {
    DirectSoundBuffer* buffer; // the duplicate that last played here, or null
    int32_t sample;            // the sample it plays
};

struct SoundBank {
    std::vector<DirectSoundBuffer*> samples; // one slot per bank entry, null where none loaded
    std::vector<uint32_t> baseFrequency;     // Hz per slot (kTadMaxEntries), 0 where none loaded
    int32_t groups[kTadGroups][kTadVariants];
    int32_t variantCount[kTadGroups];
    SoundVoice voices[kBankVoices];
    int32_t masterVolume = 100; // percent
    // The last accepted play request and the tick (ms) at which it was accepted.
    int32_t lastGroup = -1;
    int32_t lastVariant = -1;
    uint32_t lastTick = 0;
    bool loaded = false;
};

extern SoundBank gSoundBank;

// Replaces the bank by the .tad file at path (opening the device first if needed): 1 on success; 0 when
// the device cannot open or the file is missing or malformed (the reason, naming the bank and the entry,
// goes to the diagnostic log), the bank then left unloaded.
int32_t bankLoad(const char* path);
// Starts group/variant on the first free voice; flags non-zero loops. The handle, or 0 when nothing
// plays: the same group/variant within 10 ms, master volume 0, a group or variant outside the table, no
// sample or a base frequency of 0 behind it, every voice busy, or the device refusing.
uint32_t bankPlay(int32_t group, int32_t variant, int32_t flags, int32_t volume, int32_t pan,
                  int32_t frequencyOffset);
void bankStopVoice(int32_t handle);
void bankStopAll();
int32_t bankIsVoicePlaying(int32_t handle);
// 1 when some voice plays the sample of group/variant.
int32_t bankIsSoundPlaying(int32_t group, int32_t variant);
// Attenuation (volume x master / 100) x 30 - 3000 hundredths of a decibel: linear in decibels, 30 dB
// down at 0 %.
void bankSetVoiceVolume(int32_t handle, int32_t volume);
void bankSetVoicePan(int32_t handle, int32_t pan);
// For later plays and volume changes; playing voices keep theirs.
void bankSetMasterVolume(int32_t percent);
// A random variant of a group at volume 0, centre, no offset, once.
uint32_t bankPlayRandom(int32_t group);

// Releases every buffer and returns the bank to its start state (tests, shut-down).
void bankReset();
