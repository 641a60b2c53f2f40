/*
 * Keeps a frame's drawing packets and their draw order as chains of 32-bit addresses. A writer
 * claims room in a PrimBuffer, writes its packet at the returned cursor, commits the size and
 * links the packet into an OrderingTable entry; walkOrderingTable later follows the links and
 * hands each packet to a visitor. Clear the table and reset the buffer before the frame's first
 * packet.
 */
#include "game/render/primpacket.h"

#include "game/core/mempack.h"

OrderingTable* allocOrderingTable() {
    return ptr32<OrderingTable>(space32::allocStatic(sizeof(OrderingTable)));
}

OrderingTable* allocScratchOrderingTable() {
    return ptr32<OrderingTable>(space32::allocScratch(sizeof(OrderingTable)));
}

Addr32 orderingEntry(const OrderingTable* table, int e) {
    return addr32(table) + uint32_t(e) * kOrderingEntryBytes;
}

void clearOrderingTable(OrderingTable* table, int n) {
    uint8_t* bytes = table->bytes;
    // Entry 0 has no lower neighbour, so it is closed after the loop: n = 3 links 2 to 1 to 0.
    for (int i = n - 1; i >= 1; --i) {
        wr32(bytes + i * kOrderingEntryBytes + prim::kSize, 0);
        wr32(bytes + i * kOrderingEntryBytes + prim::kNext, orderingEntry(table, i - 1));
    }
    wr32(bytes + prim::kSize, 0);
    wr32(bytes + prim::kNext, prim::kEndOfChain);
}

void linkPacket(Addr32 entry, Addr32 packet) {
    uint8_t* e = ptr32<uint8_t>(entry, 8);
    // The packet takes over the entry's old link before that link is overwritten; in the other
    // order it would link to itself and the walk would never end.
    wr32(ptr32<uint8_t>(packet, 8) + prim::kNext, rd32(e + prim::kNext));
    wr32(e + prim::kNext, packet);
}

void carvePrimBuffers(PrimBuffer* buffers[2]) {
    // Both halves are measured before either is taken.
    const int32_t freeBytes = gMemPack.marks[gMemPack.level].free;
    const uint32_t half = freeBytes > 0 ? uint32_t(freeBytes / 2) & ~3u : 0;
    const uint32_t words = half > 12 ? (half - 12) / 4 : 0;
    for (int p = 0; p < 2; ++p) {
        // The block holds at least its header. When there is too little room, end does not lie
        // past the cursor and every claim fails.
        const Addr32 start = memPackAlloc(half > sizeof(PrimBuffer) ? half : sizeof(PrimBuffer));
        buffers[p] = ptr32<PrimBuffer>(start);
        // 52 bytes short of the block's end (the header's 12 and 40 more), so a writer past its room test
        // still stays inside.
        buffers[p]->end = words * 4 >= 40 ? start + words * 4 - 40 : start + 12;
        primBufferReset(buffers[p]);
    }
}

void primBufferReset(PrimBuffer* buffer) {
    buffer->cursor = addr32(buffer) + sizeof(PrimBuffer);
    buffer->count = 0;
}

Addr32 primBufferClaim(const PrimBuffer* buffer, uint32_t room) {
    // cursor < end - room, without letting end - room wrap below 0.
    if (uint64_t(buffer->cursor) + room < uint64_t(buffer->end)) return buffer->cursor;
    return 0;
}

void primBufferCommit(PrimBuffer* buffer, uint32_t size) {
    // Nothing is checked here: size must fit the room claimed before.
    buffer->cursor += size;
    buffer->count += 1;
}

uint32_t walkOrderingTable(Addr32 first, PacketVisitor visit, void* context) {
    uint32_t records = 0;
    for (Addr32 at = first; at != prim::kEndOfChain; ++records) {
        const uint8_t* p = ptr32<uint8_t>(at, 8);
        const Addr32 next = rd32(p + prim::kNext); // read first: drawing may write into the packet
        if (rd32(p + prim::kSize) != 0) visit(at, context);
        at = next;
    }
    return records;
}
