/*
 * Assembles a sound bank from entries that are serialised as they are added. addPcm and addAdpcm
 * build a container with tadContainer and hand it to addRaw, which puts the name header before it
 * and stores the bytes in entries_. file then writes the bank header, the offset table and the
 * entries in the order they were added, so the place of an entry depends on the sizes of those
 * before it.
 */
#include "tools/lib/tadwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/audio/imaadpcm.h"
#include "game/audio/tadbank.h"
#include "tools/lib/bytewriter.h"

std::vector<uint8_t> imaEncode(const std::vector<int16_t>& samples) {
    // Rounds up, so 3 samples take 2 bytes. The zero fill matters because the nibbles are ORed in.
    std::vector<uint8_t> out((samples.size() + 1) / 2, 0);
    ImaState state; // the decoder's own state, stepped with each chosen code
    for (size_t i = 0; i < samples.size(); ++i) {
        const int32_t step = kImaStepTable[state.index];
        int32_t delta = int32_t(samples[i]) - state.predictor;
        uint8_t code = 0;
        if (delta < 0) {
            code = 8;
            delta = -delta;
        }
        // Each bit takes its share off what is left of the difference. With step 7 and difference
        // 10, bit 4 leaves 3, bit 2 (7 / 2 = 3) leaves 0, and the code is 6.
        if (delta >= step) {
            code |= 4;
            delta -= step;
        }
        if (delta >= step / 2) {
            code |= 2;
            delta -= step / 2;
        }
        if (delta >= step / 4) code |= 1;
        // Decoding the chosen code makes the next difference relative to what the decoder will
        // hold, so rounding errors do not pile up.
        imaDecodeNibble(state, code);
        out[i / 2] |= (i % 2 == 0) ? uint8_t(code << 4) : code;
    }
    return out;
}

std::vector<uint8_t> tadFormatBytes(const SoundFormat& f) {
    ByteWriter w;
    w.u16(f.formatTag);
    w.u16(f.channels);
    w.u32(f.samplesPerSec);
    w.u32(f.avgBytesPerSec);
    w.u16(f.blockAlign);
    w.u16(f.bitsPerSample);
    w.u16(f.extraSize);
    return w.bytes();
}

std::vector<uint8_t> tadContainer(const char* tag, const std::vector<TadChunk>& chunks) {
    ByteWriter w;
    w.raw(tag, 4);
    w.u32(0); // container size, patched below
    w.text("WAVE");
    for (const TadChunk& c : chunks) {
        w.raw(c.id, 4);
        w.u32(c.size);
        w.raw(c.bytes.data(), c.bytes.size());
    }
    // The size leaves out the tag and the size field itself, 8 bytes together.
    w.put32(4, uint32_t(w.size() - 8));
    return w.bytes();
}

void TadWriter::addRaw(int32_t group, int32_t variant, const std::vector<uint8_t>& container) {
    ByteWriter w;
    w.zeros(kTadNameAt);
    char name[kTadNameBytes + 1];
    // Clamping fixes the name's length at 12 characters: group 7, variant 2 gives snd_0072.wav.
    std::snprintf(name, sizeof name, "snd_%03d%d.wav", std::clamp(group, 0, 999), std::clamp(variant, 0, 9));
    w.raw(name, kTadNameBytes);
    w.u32(1);
    w.raw(container.data(), container.size());
    entries_.push_back(w.bytes());
}

void TadWriter::addPcm(int32_t group, int32_t variant, const SoundFormat& format,
                       const std::vector<uint8_t>& pcm) {
    addRaw(group, variant,
           tadContainer("RIFF", {{"fmt ", kTadFmtBytes, tadFormatBytes(format)},
                                 {"data", uint32_t(pcm.size()), pcm}}));
}

void TadWriter::addAdpcm(int32_t group, int32_t variant, uint32_t rate, const std::vector<int16_t>& samples) {
    std::vector<int16_t> even(samples.begin(), samples.begin() + ptrdiff_t(samples.size() & ~size_t(1)));
    // The data size counts decoded bytes, not encoded ones: 5 samples are cut to 4, stored in 2
    // bytes and declared as 8.
    addRaw(group, variant,
           tadContainer("SLAG", {{"fmt ", kTadFmtBytes, tadFormatBytes(soundPcmFormat(rate, 1, 16))},
                                 {"data", uint32_t(even.size() * 2), imaEncode(even)}}));
}

// Passing the number of entries gives the end of the file.
uint32_t TadWriter::entryOffset(size_t i) const {
    uint32_t at = kTadOffsetTable + 4 * uint32_t(entries_.size());
    for (size_t k = 0; k < i; ++k)
        at += uint32_t(entries_[k].size());
    return at;
}

std::vector<uint8_t> TadWriter::file() const {
    ByteWriter w;
    w.text("VUZ SOUND BANK");
    // Pads so that the count lands on kTadCountOffset. The offset table follows it directly, which
    // entryOffset relies on through kTadOffsetTable.
    w.zeros(kTadCountOffset - w.size());
    w.u32(uint32_t(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i)
        w.u32(entryOffset(i));
    for (const auto& e : entries_)
        w.raw(e.data(), e.size());
    return w.bytes();
}
