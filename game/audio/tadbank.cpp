/*
 * Reads a .tad sample bank, checks it and turns its entries into device buffers. tadReadFile
 * passes the file's bytes to tadParse, which walks the offset table and has parseEntry check each
 * entry, take group and variant from its name and store its sound as PCM, decoding ADPCM on the
 * way. tadLoadSamples later copies the PCM of a run of entries into buffers. Parsing stops at the
 * first fault and leaves in the output whatever was parsed before it, so a caller must test the
 * result before using the bank.
 */
#include "game/audio/tadbank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/audio/imaadpcm.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "platform/sound/dsound.h"
#include "platform/sys/addr32.h"
#include "platform/sys/files.h"

namespace {

// The number a run of name characters spells in decimal; -1 unless every one is a digit.
int32_t decimal(const uint8_t* p, size_t n) {
    // The callers pass at most three characters, so the value stays within 999.
    int32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Always returns false, so a check can report its entry and give up in one statement.
bool fail(std::string* error, uint32_t entry, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "entry %u: %s", entry, what);
    *error = text;
    return false;
}

// Reads entry `i`, which runs from `at` up to `size` (the next entry's start, or the file's end), into
// `out`; nothing of it may lie past `size`.
bool parseEntry(const uint8_t* bytes, uint64_t size, uint32_t i, uint64_t at, TadSample* out,
                std::string* error) {
    // Offsets are held in 64 bits, so one close to 4 GiB cannot wrap round and pass this test.
    if (at + kTadChunksAt > size) return fail(error, i, "header runs past the entry's end");
    const uint8_t* e = bytes + at;
    // Name characters 4 to 7 reading 0172 give group 17, variant 2.
    out->group = decimal(e + kTadNameAt + 4, 3);
    out->variant = decimal(e + kTadNameAt + 7, 1);
    if (out->group < 0) return fail(error, i, "name characters 4 to 6 are not a decimal group number");
    if (out->variant < 0) return fail(error, i, "name character 7 is not a variant digit");
    if (out->group >= kTadGroups) return fail(error, i, "group number past the group table");
    if (rd32(e + kTadMarkAt) < 1) return fail(error, i, "entry mark is 0");
    if (std::memcmp(e + kTadContainerAt, "RIFF", 4) == 0)
        out->adpcm = false;
    else if (std::memcmp(e + kTadContainerAt, "SLAG", 4) == 0)
        out->adpcm = true;
    else
        return fail(error, i, "container is neither RIFF nor SLAG");
    if (std::memcmp(e + kTadContainerAt + 8, "WAVE", 4) != 0) return fail(error, i, "no WAVE tag");

    bool haveFormat = false;
    uint64_t pos = at + kTadChunksAt;
    for (;;) {
        if (pos + 8 > size) return fail(error, i, "no data chunk before the entry's end");
        const uint8_t* c = bytes + pos;
        const uint32_t chunk = rd32(c + 4);
        pos += 8;
        if (std::memcmp(c, "fmt ", 4) == 0) {
            if (pos + chunk > size) return fail(error, i, "fmt chunk runs past the entry's end");
            uint8_t f[kTadFmtBytes] = {};
            // A shorter chunk leaves the remaining fields zero; a longer one is cut here, while
            // pos still moves on by its full size.
            std::memcpy(f, bytes + pos, chunk < kTadFmtBytes ? chunk : kTadFmtBytes);
            out->format = {rd16(f),      rd16(f + 2),  rd32(f + 4), rd32(f + 8),
                           rd16(f + 12), rd16(f + 14), rd16(f + 16)};
            haveFormat = true;
        } else if (std::memcmp(c, "data", 4) == 0) {
            break;
        }
        // A size that leads past the entry's end is caught by the test at the top of the next
        // round, before anything is read there.
        pos += chunk;
    }
    // pos is just past the data chunk's 8-byte header, so its size field lies 4 bytes back. For
    // ADPCM this size counts the decoded bytes, not the stored ones.
    const uint32_t s = rd32(bytes + pos - 4);
    if (!haveFormat) return fail(error, i, "no fmt chunk before the data");
    if (!soundFormatPlayable(out->format)) return fail(error, i, "fmt is not a playable PCM format");
    if (out->adpcm && (out->format.channels != 1 || out->format.bitsPerSample != 16))
        return fail(error, i, "ADPCM entry does not decode to 16-bit mono");
    if (s == 0) return fail(error, i, "data size is 0");
    if (out->adpcm) {
        // S / 4 bytes of two codes each must yield the S / 2 samples of the buffer.
        if (s % 4 != 0) return fail(error, i, "ADPCM block is short of the data size");
        // A data size of 8000 means 2000 stored bytes, which decode to 4000 samples and so 8000
        // bytes of PCM.
        if (pos + s / 4 > size) return fail(error, i, "ADPCM data runs past the entry's end");
        std::vector<int16_t> pcm(s / 2);
        // Each entry starts with a fresh decoder state, so it decodes the same whatever came
        // before it.
        ImaState state;
        adpcmDecodeBank(state, bytes + pos, pcm.data(), pcm.size());
        out->pcm.resize(s);
        for (size_t k = 0; k < pcm.size(); ++k) {
            wr16(&out->pcm[2 * k], uint16_t(pcm[k]));
        }
    } else {
        if (pos + s > size) return fail(error, i, "PCM data runs past the entry's end");
        out->pcm.assign(bytes + pos, bytes + pos + s);
    }
    return true;
}

} // namespace

bool tadParse(const uint8_t* bytes, size_t size, TadBank* out, std::string* error) {
    *out = TadBank{};
    if (size < kTadOffsetTable) {
        *error = "shorter than the header";
        return false;
    }
    const uint32_t n = rd32(bytes + kTadCountOffset);
    if (n == 0 || n > kTadMaxEntries) {
        *error = "entry count " + std::to_string(n) + " outside 1.." + std::to_string(kTadMaxEntries);
        return false;
    }
    const uint64_t first = kTadOffsetTable + 4ull * n;
    if (first > size) {
        *error = "offset table runs past the file";
        return false;
    }
    // The first entry must begin right after the table, which checks the entry count against the
    // offsets.
    if (rd32(bytes + kTadOffsetTable) != first) return fail(error, 0, "does not follow the offset table");
    out->samples.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        TadSample& s = out->samples[i];
        const uint64_t at = rd32(bytes + kTadOffsetTable + 4 * i);
        // An entry ends where the next one starts: its data may not run into the next entry. (A next
        // entry past the file's end is refused in its own turn.)
        const uint64_t next = i + 1 < n ? rd32(bytes + kTadOffsetTable + 4 * (i + 1)) : size;
        // The fault is put on the following entry, whose offset goes backwards. Two equal offsets
        // pass here, but the empty entry between them then fails the header test in parseEntry.
        if (next < at) return fail(error, i + 1, "starts before the entry ahead of it");
        const uint64_t end = std::min<uint64_t>(next, size);
        if (!parseEntry(bytes, end, i, at, &s, error)) return false;
        // A later entry with the same group and variant replaces the earlier one. The count
        // follows the entry read last, so it is the highest variant plus one when a group's
        // variants ascend in the file: 0, 1, 2 leave 3.
        out->table[s.group][s.variant] = int32_t(i);
        out->variantCount[s.group] = s.variant + 1;
    }
    return true;
}

bool tadReadFile(const char* path, TadBank* out, std::string* error) {
    *out = TadBank{};
    // The output was emptied first, so a failed read leaves an empty bank, not the previous one.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!sysReadFile(path, kTadMaxFileBytes, &bytes, &why)) {
        *error = "cannot be read: " + why;
        return false;
    }
    return tadParse(bytes.data(), bytes.size(), out, error);
}

void tadLoadFile(const char* path, TadBank* out) {
    std::string error;
    if (!tadReadFile(path, out, &error)) {
        // The log gets the full reason; the fatal message names only the path.
        diagPrintf("%s: %s\n", path, error.c_str());
        fatalError("Unable to load %s.", path);
    }
}

// Loads k entries from firstEntry into the slots from firstSlot. Returns 0 at the first failure,
// and the slots filled until then keep their buffers, which the owner of the vector must release.
int32_t tadLoadSamples(DirectSound* device, const TadBank& bank, int32_t firstEntry, int32_t firstSlot,
                       int32_t k, std::vector<DirectSoundBuffer*>& slots,
                       std::vector<uint32_t>& baseFrequency) {
    // The sums below are made in 64 bits, so a large k cannot overflow and slip past the range
    // test.
    const int64_t n = int64_t(bank.samples.size()), slotCount = int64_t(slots.size());
    if (device == nullptr || k < 0 || firstEntry < 0 || firstEntry >= n || int64_t(firstEntry) + k > n ||
        firstSlot < 0 || firstSlot >= slotCount || int64_t(firstSlot) + k > slotCount)
        return 0;
    for (int32_t i = 0; i < k; ++i) {
        const TadSample& sample = bank.samples[size_t(firstEntry + i)];
        const auto slot = size_t(firstSlot + i);
        // A slot that is loaded again gives up its old buffer here, which would otherwise leak.
        if (slots[slot] != nullptr) {
            slots[slot]->Release();
            slots[slot] = nullptr;
        }
        if (slot >= kTadMaxEntries || slot >= baseFrequency.size()) return 0;
        baseFrequency[slot] = sample.format.samplesPerSec;
        // The three control flags are what let voices duplicated from this buffer change
        // frequency, pan and volume.
        const DSBUFFERDESC desc{
            20, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE,
            uint32_t(sample.pcm.size()), 0, &sample.format};
        DirectSoundBuffer* buffer = nullptr;
        if (device->CreateSoundBuffer(&desc, &buffer) != DS_OK) return 0;
        // Stored before the lock, so that if the lock fails the buffer is still in the caller's
        // vector to be released.
        slots[slot] = buffer;
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        if (buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) !=
            DS_OK)
            return 0;
        // A lock may hand back two parts; the second continues the sample where the first stopped,
        // and is null when one part covers it all.
        std::memcpy(part1, sample.pcm.data(), bytes1);
        if (part2 != nullptr) std::memcpy(part2, sample.pcm.data() + bytes1, bytes2);
        buffer->Unlock(part1, bytes1, part2, bytes2);
    }
    return 1;
}
