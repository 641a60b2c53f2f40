#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/audio/imaadpcm.h"

namespace {

// A test vector decoded by an independent IMA ADPCM decoder, SoX 14.4.2, made once:
//
//   The 128 code bytes below (24 x 0x77, 40 x 0xFF, then 64 bytes of Python's random.Random(12),
//   random.randrange(256) each) were put in one Microsoft IMA ADPCM block of a WAV file (format tag
//   0x11, mono, 8000 Hz, block header: sample 0, step index 0; each byte's nibbles swapped, since that
//   block layout takes the low nibble first where the bank takes the high one), then decoded with
//
//     sox vec.wav -t raw -e signed-integer -b 16 -L vec.raw
//
//   The block's first output sample is its header sample (0) and is left out; the other 256 are below.
// The runs of 0x77 and 0xFF drive the predictor into both clamps and the step index to its top.
constexpr uint8_t kCodes[128] = {
    0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
    0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xF2, 0x89, 0xB3, 0x49, 0xC3, 0x05, 0xBF, 0xF7, 0x8C, 0xEB, 0x74, 0x00, 0x4A, 0xE1, 0xBC, 0x53,
    0xAD, 0x6B, 0x1E, 0x66, 0x26, 0xAC, 0xCF, 0x2C, 0x09, 0x1F, 0x72, 0x2E, 0xD8, 0xE3, 0x39, 0xD8,
    0x45, 0xA0, 0x53, 0x1A, 0x57, 0x2A, 0xCD, 0xD6, 0xF0, 0xF4, 0xC4, 0x0F, 0x2A, 0x62, 0x85, 0xB6,
    0xB9, 0xC5, 0x9E, 0x3A, 0x81, 0x78, 0xAB, 0xBA, 0xBE, 0x5B, 0x0E, 0xC3, 0xDC, 0x10, 0x0D, 0x71,
};

constexpr int16_t kSoxDecoded[256] = {
    11,     41,     104,    240,    533,    1164,   2521,   5431,   11667,  25039,  32767,  32767,  32767,
    32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,
    32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,
    32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  -28669, -32768, -32768, -32768,
    -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768,
    -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768,
    -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768,
    -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768,
    -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768,
    -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -12290,
    -16014, -26170, -32768, -13182, 9711,   479,    -24704, -1005,  2072,   32767,  4098,   -32768, -32768,
    28668,  24573,  -8945,  -32768, -32768, 23095,  32767,  32767,  32767,  32767,  12289,  -32768, -20482,
    -32768, -32768, 12285,  32767,  14146,  -23096, 30149,  1480,   12652,  -31362, 21883,  32767,  32767,
    32767,  12289,  -21229, -32768, -32768, -12290, -32768, -28673, -32768, -22612, -32768, 28668,  32767,
    32767,  -11247, -32768, -32768, -32768, -4099,  21970,  11814,  -22041, -26136, 7382,   32767,  12289,
    16013,  32767,  32767,  32767,  15839,  32767,  32767,  32767,  14146,  -16325, -32768, -32768, 20477,
    -32768, -28673, -32768, 4094,   -32768, 4094,   8189,   -32768, -12290, -30911, 13103,  32767,  29043,
    32767,  4098,   32767,  4098,   -7074,  -32768, 12285,  -1,     -32768, -4099,  -22720, -26105, -16873,
    25098,  21003,  2382,   -21317, -32768, -32768, -32768, -32768, 12285,  -16384, -12660, -32768, -32768,
    -4099,  -32768, -32768, -20482, -16758, -13373, -32768, 28668,  32767,
};

TEST(ImaAdpcmVector, DecodesSampleForSampleAsAnIndependentDecoder) {
    std::vector<int16_t> out(256);
    ImaState state;
    adpcmDecodeBank(state, kCodes, out.data(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], kSoxDecoded[i]) << "sample " << i;
}

} // namespace
