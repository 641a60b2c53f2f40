/*
 * Builds .sag stream images in memory, plus test tones and the decoded form of their ADPCM. The
 * samples pass through the encoder, then sagFileRaw puts the container together.
 */
#include "tools/lib/sagwriter.h"

#include "game/audio/imaadpcm.h"

std::vector<uint8_t> sagFileRaw(const std::vector<TadChunk>& chunks, const std::vector<uint8_t>& adpcm) {
    std::vector<uint8_t> file = tadContainer("SLAG", chunks);
    file.insert(file.end(), adpcm.begin(), adpcm.end());
    // The ADPCM is appended after tadContainer has built the header, so the size is written again
    // here, without the 8 bytes of tag and size.
    const uint32_t container = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + size_t(i)] = uint8_t(container >> (8 * i));
    return file;
}

std::vector<uint8_t> sagFile(uint32_t rate, const std::vector<int16_t>& samples) {
    const std::vector<uint8_t> adpcm = imaEncode(samples);
    // The data chunk's size counts the decoded PCM bytes, as in the bank's ADPCM entries.
    return sagFileRaw(
        {{"fmt ", 18, tadFormatBytes(soundPcmFormat(rate, 1, 16))}, {"data", uint32_t(adpcm.size() * 4), {}}},
        adpcm);
}

std::vector<int16_t> sagDecoded(const std::vector<uint8_t>& adpcm) {
    // Each byte holds two 4-bit samples.
    std::vector<int16_t> out(adpcm.size() * 2);
    ImaState state;
    adpcmDecodeBank(state, adpcm.data(), out.data(), out.size());
    return out;
}

std::vector<int16_t> sagSquareWave(size_t samples, uint32_t period, int16_t amplitude) {
    std::vector<int16_t> out(samples);
    // `period` must not be zero; an odd one has the shorter half high, so 5 gives 2 high and 3
    // low.
    for (size_t i = 0; i < samples; ++i)
        out[i] = (i % period) < period / 2 ? amplitude : int16_t(-amplitude);
    return out;
}
