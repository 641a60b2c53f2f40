// Progress counts (remotes found) and the unlock bits derived from them.
#pragma once

#include <cstdint>

struct GameState;

struct ProgressCounts {
    uint8_t red;
    uint8_t silver;
    uint8_t gold;
};

// Set bits of the red remote bytes of levels 0-13 and 23-25, of the silver word and of the gold word.
void progressCounts(const GameState* gs, ProgressCounts* out);
// The unlock word of those counts; goldBits is the gold word, whose boss bits 26-28 unlock too.
uint32_t progressRankBits(const ProgressCounts& counts, uint32_t goldBits);
// The hub objects' always-true test.
int32_t returnTrue();
