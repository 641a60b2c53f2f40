// 4-bit IMA ADPCM as the sound bank stores it: mono, high nibble first, no block headers.
#pragma once

#include <cstddef>
#include <cstdint>

// Decoder state: the predicted sample and the index into the step table.
struct ImaState {
    int32_t predictor = 0;
    int32_t index = 0;
};

inline constexpr int32_t kImaStepCount = 89;
extern const int16_t kImaStepTable[kImaStepCount];
extern const int8_t kImaIndexTable[16];

// Decodes one 4-bit code, updating the state; the new sample.
int16_t imaDecodeNibble(ImaState& state, uint8_t code);

// Decodes `samples` samples from `input` (which holds at least (samples + 1) / 2 bytes).
void adpcmDecodeBank(ImaState& state, const uint8_t* input, int16_t* output, size_t samples);
