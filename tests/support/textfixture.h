// A board with our demo font loaded the way start-up loads it: a fresh 32-bit space and arena, the
// Glide window open with the start state, "font.3df" written into a temporary data directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/glide/glide.h"

struct OrderingTable;
struct PrimBuffer;

// Writes `bytes` as "font.3df" in a fresh temporary directory and makes it the data directory.
std::string writeTestFont(const std::vector<uint8_t>& bytes);

class TextBoard {
  public:
    TextBoard();
    ~TextBoard();
    TextBoard(const TextBoard&) = delete;
    TextBoard& operator=(const TextBoard&) = delete;

    // Fills the back buffer with a flat quad of the colour (drawn through the packet translator).
    void fillBackground(uint8_t r, uint8_t g, uint8_t b);
    OrderingTable* table;
    PrimBuffer* buffer;
};
