// Drawing packets, the per-parity primitive buffer and the ordering table.
//
// A PrimPacket is a byte layout in the 32-bit space (little-endian, offsets from its first byte):
//   0 u32 size (never 0: ordering-table entries hold 0 there), 4 u32 next (0xFFFFFFFF ends the chain),
//   8 u8 r, g, b, code (the command word), 12.. code-specific fields.
// A packet may carry a draw-mode word (top byte 0xE1) at offset 8; everything after it then sits four
// bytes later and `size` counts the extra word. A packet of the draw-mode word alone is 12 bytes.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

namespace prim {

inline constexpr uint32_t kEndOfChain = 0xFFFFFFFF;

// Field offsets.
inline constexpr uint32_t kSize = 0;
inline constexpr uint32_t kNext = 4;
inline constexpr uint32_t kColour = 8;
inline constexpr uint32_t kCode = 11;
inline constexpr uint32_t kDrawModeBytes = 4;

// Code byte flags and base codes (base = code AND 0xFC).
inline constexpr uint8_t kRaw = 0x01;
inline constexpr uint8_t kSemi = 0x02;
inline constexpr uint8_t kTextured = 0x04;
inline constexpr uint8_t kBaseMask = 0xFC;
inline constexpr uint8_t kDrawModeCode = 0xE1;

enum Code : uint8_t {
    FlatTri = 0x20,
    FlatTexTri = 0x24,
    FlatQuad = 0x28,
    FlatTexQuad = 0x2C,
    GouraudTri = 0x30,
    GouraudTexTri = 0x34,
    GouraudTexTriDepth = 0xB4,
    Line = 0x40,
    Polyline3 = 0x48,
    Polyline4 = 0x4C,
    FillRect = 0xF0,
};

// Packet sizes by base code (without a draw-mode word).
inline constexpr uint32_t kFlatTriSize = 24;
inline constexpr uint32_t kFlatTexTriSize = 36;
inline constexpr uint32_t kFlatQuadSize = 28;
inline constexpr uint32_t kFlatTexQuadSize = 44;
inline constexpr uint32_t kGouraudTriSize = 32;
inline constexpr uint32_t kGouraudTexTriSize = 44;
inline constexpr uint32_t kGouraudTexTriDepthSize = 52;
inline constexpr uint32_t kLineSize = 20;
inline constexpr uint32_t kPolyline3Size = 28;
inline constexpr uint32_t kPolyline4Size = 32;
inline constexpr uint32_t kFillRectSize = 20;
inline constexpr uint32_t kPolyline4EndMark = 0x55555555;

// Texture word: bits 0-13 index the level's texture table, bits 14-15 a semi-transparency mode.
constexpr uint32_t texIndex(uint16_t tex) {
    return tex & 0x3FFF;
}
constexpr uint32_t texMode(uint16_t tex) {
    return tex >> 14;
}
constexpr uint16_t texWord(uint32_t index, uint32_t mode) {
    return uint16_t((index & 0x3FFF) | (mode & 3) << 14);
}

// The draw-mode word the builders write for semi-transparency mode 0..3; only bits 5-6 are read.
constexpr uint32_t drawModeWord(uint32_t mode) {
    return 0xE1000208u | (mode & 3) << 5;
}
constexpr uint32_t drawModeOf(uint32_t word) {
    return (word >> 5) & 3;
}

// Room a writer asks for before it writes: the cursor must lie below end minus this.
inline constexpr uint32_t kRoomOne = 52;
inline constexpr uint32_t kRoomTwo = 104;
inline constexpr uint32_t kRoomLetter = 208;

} // namespace prim

// The per-parity buffer packets are written into: a 12-byte header, then the packets.
struct PrimBuffer {
    uint32_t count; // packets written this frame
    Addr32 cursor;  // next free byte
    Addr32 end;     // limit for writers
};
static_assert(sizeof(PrimBuffer) == 12);

inline constexpr int kOrderingTableEntries = 3072;
inline constexpr uint32_t kOrderingEntryBytes = 8;

// 3072 entries of {u32 size = 0; u32 next}; entry 0 is the nearest bucket, 3071 the farthest.
struct OrderingTable {
    uint8_t bytes[kOrderingTableEntries * kOrderingEntryBytes];
};

// A table taken from the static records of the 32-bit space (start-up takes one per parity).
OrderingTable* allocOrderingTable();
// A table from the scratch records, for tests and tools.
OrderingTable* allocScratchOrderingTable();
// Address of entry e.
Addr32 orderingEntry(const OrderingTable* table, int e);
// Chains entries n - 1 down to 0, all empty; entry 0 ends the chain.
void clearOrderingTable(OrderingTable* table, int n);
// Links a packet right after an entry (or another packet): it is drawn before everything linked there
// earlier.
void linkPacket(Addr32 entry, Addr32 packet);

// Carves the two per-parity buffers from the arena, each half of its free bytes, and resets them.
void carvePrimBuffers(PrimBuffer* buffers[2]);
// Start of a frame: cursor back to the first packet, count 0.
void primBufferReset(PrimBuffer* buffer);
// The cursor when it lies below end - room, else 0: the primitive is then silently not drawn.
Addr32 primBufferClaim(const PrimBuffer* buffer, uint32_t room = prim::kRoomOne);
// After a packet of `size` bytes is written at the cursor: advance past it and count it.
void primBufferCommit(PrimBuffer* buffer, uint32_t size);

// Follows the next links from `first` until the end of the chain, calling `visit` for every record
// whose size is non-zero (a packet); returns the number of records followed, entries included.
using PacketVisitor = void (*)(Addr32 packet, void* context);
uint32_t walkOrderingTable(Addr32 first, PacketVisitor visit, void* context);
