// Writes .jam movies: palettes, and frames by any of the three methods (raw, LZ against the previous
// frame, LZ within the frame), tracking the two frame buffers the player decodes into.
#pragma once

#include <cstdint>
#include <vector>

#include "game/audio/movie.h"
#include "tools/lib/bytewriter.h"

// An LZ payload built item by item: literals and copy tokens (length 3..34, 11-bit offset field), with
// the u32 flag word of each group of items filled in as the items are added.
class JamLzPayload {
  public:
    // `length` is the frame's length: a group holds min(32, bytes still to produce) items.
    explicit JamLzPayload(uint32_t length) : length_(length) {}
    void literal(uint8_t b);
    void copy(uint32_t bytes, uint32_t field);
    const std::vector<uint8_t>& bytes() const { return w_.bytes(); }

  private:
    void item(bool literal, uint32_t produces);
    ByteWriter w_;
    uint32_t length_;
    uint32_t produced_ = 0;
    size_t flagAt_ = 0;
    uint32_t itemsLeft_ = 0; // in the current group
    uint32_t itemIndex_ = 0;
};

// Encoders: payloads that the player's decoders turn back into `frame`.
std::vector<uint8_t> jamEncodeDelta(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& prev);
std::vector<uint8_t> jamEncodeSelf(const std::vector<uint8_t>& frame);

class JamWriter {
  public:
    JamWriter(uint32_t width, uint32_t height);
    // 256 x {red, green, blue}; travels with the next chunk.
    void palette(const std::vector<uint8_t>& rgb);
    // A frame of width x height bytes encoded by `method` (0 delta, 1 self, 2 raw).
    void frame(uint32_t method, const std::vector<uint8_t>& pixels);
    // Any chunk as given, for malformed and ignored ones; `size` is the chunk size field as written.
    void chunk(uint32_t type, uint32_t method, uint32_t size, uint32_t length,
               const std::vector<uint8_t>& payload);
    void chunk(uint32_t type, uint32_t method, uint32_t length, const std::vector<uint8_t>& payload) {
        chunk(type, method, uint32_t(payload.size() + 16), length, payload);
    }
    // What the player holds as the previous frame for the next step.
    const std::vector<uint8_t>& previousFrame() const { return buffers_[(steps_ + 1) & 1]; }
    const std::vector<uint8_t>& file() const { return w_.bytes(); }

  private:
    ByteWriter w_;
    uint32_t width_, height_;
    std::vector<uint8_t> buffers_[2];
    uint32_t steps_ = 0;
};

// A moving test picture of w x h: a palette, then `frames` frames cycling through the three methods
// (raw first), with a second palette half-way. What frame k shows is jamSamplePicture(w, h, k).
std::vector<uint8_t> jamSampleMovie(uint32_t width, uint32_t height, uint32_t frames);
std::vector<uint8_t> jamSamplePicture(uint32_t width, uint32_t height, uint32_t frame);
