// The level's sound bank file (.tad): an index of entries, each a sample named by group and variant,
// held as PCM ("RIFF") or as 4-bit IMA ADPCM ("SLAG") that loads as 16-bit mono PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/mixer.h"

inline constexpr uint32_t kTadCountOffset = 124;
inline constexpr uint32_t kTadOffsetTable = 128;
inline constexpr uint32_t kTadMaxEntries = 1000;
inline constexpr int32_t kTadGroups = 128;
inline constexpr int32_t kTadVariants = 100;
// Within an entry.
inline constexpr uint32_t kTadNameAt = 16;
inline constexpr uint32_t kTadNameBytes = 12;
inline constexpr uint32_t kTadMarkAt = 28;
inline constexpr uint32_t kTadContainerAt = 32;
inline constexpr uint32_t kTadChunksAt = 44;
inline constexpr uint32_t kTadFmtBytes = 18;

struct TadSample {
    int32_t group = 0;
    int32_t variant = 0;
    bool adpcm = false;   // stored as IMA ADPCM, decoded here
    SoundFormat format{}; // the format of `pcm`; its rate is the sample's base frequency
    std::vector<uint8_t> pcm;
};

struct TadBank {
    std::vector<TadSample> samples; // entry i is sample i
    // group x variant -> sample index; 0 where no entry names it.
    int32_t table[kTadGroups][kTadVariants] = {};
    int32_t variantCount[kTadGroups] = {};
};

// The largest bank file read: 32 MiB.
inline constexpr size_t kTadMaxFileBytes = size_t(32) << 20;

// Parses a whole bank file. False with `error` saying what is wrong (naming the entry) when the file
// is malformed; `out` then holds what was read before the fault.
bool tadParse(const uint8_t* bytes, size_t size, TadBank* out, std::string* error);

// Reads and parses the bank at path. False with `error` saying what is wrong (the file cannot be
// opened or read, or the parse's reason naming the entry).
bool tadReadFile(const char* path, TadBank* out, std::string* error);

// Reads and parses the bank at path; a missing or malformed bank puts the reason on the diagnostic
// log and ends through the fatal-error routine with "Unable to load <path>.".
void tadLoadFile(const char* path, TadBank* out);

class DirectSound;
class DirectSoundBuffer;

// Loads the k samples from entry firstEntry on into the sample slots from firstSlot on: each slot's
// old buffer is released, a buffer of the sample's format and size is created (frequency, pan and
// volume control, software, 0xE8) and filled by Lock, copy, Unlock, and the slot's base frequency
// (baseFrequency holds kTadMaxEntries) becomes the format's rate. 0 when the ranges do not fit the
// bank or the slots, or the device refuses a buffer (slots loaded before keep their samples); else 1.
int32_t tadLoadSamples(DirectSound* device, const TadBank& bank, int32_t firstEntry, int32_t firstSlot,
                       int32_t k, std::vector<DirectSoundBuffer*>& slots,
                       std::vector<uint32_t>& baseFrequency);
