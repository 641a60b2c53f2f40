/*
 * Expands 4-bit IMA ADPCM codes into 16-bit samples, carrying the predictor and step index in the
 * caller's state from one code to the next.
 */
#include "game/audio/imaadpcm.h"

#include <algorithm>

const int16_t kImaStepTable[kImaStepCount] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t imaDecodeNibble(ImaState& state, uint8_t code) {
    const int32_t step = kImaStepTable[std::clamp(state.index, 0, kImaStepCount - 1)];
    // Each shift truncates on its own: step 7 with code 7 gives 0 + 7 + 3 + 1 = 11, not 7 * 15 / 8
    // = 13.
    int32_t diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    state.predictor += (code & 8) ? -diff : diff;
    // Clamped before it is stored, so the next code builds on the limited value and the cast below
    // loses nothing.
    state.predictor = std::clamp(state.predictor, -32768, 32767);
    state.index = std::clamp(state.index + kImaIndexTable[code & 15], 0, kImaStepCount - 1);
    return int16_t(state.predictor);
}

void adpcmDecodeBank(ImaState& state, const uint8_t* input, int16_t* output, size_t samples) {
    for (size_t i = 0; i < samples; ++i) {
        // High nibble first. Every call starts on a fresh byte, so a stream split over calls needs
        // an even count in all but the last.
        const uint8_t byte = input[i / 2];
        output[i] = imaDecodeNibble(state, (i % 2 == 0) ? uint8_t(byte >> 4) : uint8_t(byte & 15));
    }
}
