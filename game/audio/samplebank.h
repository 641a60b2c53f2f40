// The level's sample bank on 32 voices: one device buffer per bank sample, loaded whole from the
// level's .tad file; a voice is a duplicate of a sample's buffer, so one sample sounds on several voices
// while its data exists once.
//
// Units: volume in percent 0..100; pan in the device's units, -10000 (left) .. 10000 (right); frequency
// offsets in Hz, added to the sample's base frequency. Voice handles are the voice index + 1 (1..32); 0
// is no voice, and every operation ignores a handle outside 1..32.
#pragma once

#include <cstdint>
#include <string>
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
// Why the last bankLoad failed ("cannot be read: No such file or directory", the entry at fault, the
// device refusing a buffer); empty after a load that succeeded or when no device could be opened.
const std::string& bankLoadError();
// Starts group/variant on the first free voice; flags non-zero loops. The handle, or 0 when nothing
// plays: the same group/variant within 10 ms, a master volume below 1 %, a group or variant outside
// the table, no sample or a base frequency of 0 behind it, every voice busy, or the device refusing.
uint32_t bankPlay(int32_t group, int32_t variant, int32_t flags, int32_t volume, int32_t pan,
                  int32_t frequencyOffset);
void bankStopVoice(int32_t handle);
void bankStopAll();
int32_t bankIsVoicePlaying(int32_t handle);
// 1 when some voice plays the sample of group/variant.
int32_t bankIsSoundPlaying(int32_t group, int32_t variant);
// Attenuation of volume x master / 100 percent (volumeAttenuation): linear in decibels from 30 dB down
// at 1 % to full at 100 %, silent at 0 %.
void bankSetVoiceVolume(int32_t handle, int32_t volume);
void bankSetVoicePan(int32_t handle, int32_t pan);
// The master volume in percent: the effects volume of the audio settings (0..127, what the options
// show and a save stores) x 100 / 127. The settings own it; the bank keeps no copy, so a change
// reaches later plays and volume changes while playing voices keep theirs.
int32_t bankMasterVolume();
// The device attenuation, in hundredths of a decibel, of a volume in percent: percent x 30 - 3000
// (linear in decibels, 30 dB down at 1 %, full at 100 %), and silence at 0 % or below. Sample voices
// and the stream share it.
int32_t volumeAttenuation(int32_t percent);
// A random variant of a group at volume 0, centre, no offset, once.
uint32_t bankPlayRandom(int32_t group);

// Releases every buffer and returns the bank to its start state (tests, shut-down).
void bankReset();
