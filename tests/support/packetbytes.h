// Builds drawing packets byte by byte for tests, independently of the game's builders: the fields are
// appended in the order given, the size word counts them, and the packet is written at a buffer's
// cursor and linked after an ordering-table entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sys/addr32.h"

struct PrimBuffer;

class PacketBytes {
  public:
    PacketBytes& drawMode(uint32_t mode); // the 0xE1 draw-mode word
    PacketBytes& word32(uint32_t v);
    PacketBytes& cmd(uint8_t r, uint8_t g, uint8_t b, uint8_t code);
    PacketBytes& rgb(uint8_t r, uint8_t g, uint8_t b) { return cmd(r, g, b, 0); }
    PacketBytes& xy(int16_t x, int16_t y);
    PacketBytes& uv(uint8_t u, uint8_t v, uint16_t after); // texel pair, then the u16 that follows it
    PacketBytes& half(uint16_t v);
    uint32_t size() const { return uint32_t(8 + body_.size()); }
    // Writes at the cursor, links after `entry`, advances the cursor; returns the packet's address.
    Addr32 place(PrimBuffer* buffer, Addr32 entry) const;

  private:
    std::vector<uint8_t> body_;
};

// Common shapes: a flat primitive of N points (triangle, quad, line), a filled rectangle.
template <size_t N>
PacketBytes flatPacket(uint8_t code, uint8_t r, uint8_t g, uint8_t b, const int16_t (&xy)[N][2]) {
    PacketBytes p;
    p.cmd(r, g, b, code);
    for (const auto& v : xy)
        p.xy(v[0], v[1]);
    return p;
}
PacketBytes fillRect(uint8_t r, uint8_t g, uint8_t b, uint16_t x, uint16_t y, uint16_t w, uint16_t h);

struct OrderingTable;

// A fresh 32-bit space with one cleared ordering table and one primitive buffer of `bytes` bytes
// (header included) in the arena.
struct PacketScene {
    explicit PacketScene(uint32_t bytes = 64 * 1024);
    Addr32 entry(int e) const;
    OrderingTable* table;
    PrimBuffer* buffer;
};

// A texture record as a level's texture pack holds it (a GrTexInfo of five words, the NCC table, the
// texel byte count, the texture-memory start, then the texels), built in the arena. Level of detail
// and aspect are Glide's values.
Addr32 makeTextureRecord(int32_t format, uint32_t textureMemoryStart, int32_t lod, int32_t aspect,
                         const std::vector<uint8_t>& texels);
// Makes these records the level's texture table (0 for an empty entry).
void installTextureTable(const std::vector<Addr32>& records);
