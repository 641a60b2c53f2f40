/*
 * Checks how packets are linked into the ordering table and how the buffers that hold them hand
 * out space. Packets are placed at table entries, and a walk from the highest entry returns them
 * in drawing order. A writer claims room, which gives the cursor address or 0, and a commit
 * advances the cursor by the bytes used; a reset rewinds it. The rest covers carving two buffers
 * from the free arena and packing texture and draw-mode words.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/mempack.h"
#include "game/render/primpacket.h"
#include "support/packetbytes.h"

namespace {

std::vector<Addr32> drawnOrder(Addr32 first, uint32_t* records = nullptr) {
    std::vector<Addr32> order;
    const uint32_t n = walkOrderingTable(
        first, [](Addr32 packet, void* ctx) { static_cast<std::vector<Addr32>*>(ctx)->push_back(packet); },
        &order);
    if (records != nullptr) *records = n;
    return order;
}

PacketBytes line() {
    PacketBytes p;
    p.cmd(1, 2, 3, 0x40).xy(0, 0).xy(10, 10);
    return p;
}

TEST(OrderingTable, ClearedTableWalksEveryEntryAndDrawsNothing) {
    PacketScene s;
    uint32_t records = 0;
    EXPECT_TRUE(drawnOrder(s.entry(3071), &records).empty());
    EXPECT_EQ(records, 3072u);
    const uint8_t* e0 = ptr32<uint8_t>(s.entry(0), 8);
    const uint8_t* e1 = ptr32<uint8_t>(s.entry(1), 8);
    // An entry is two words, here a zero and a link. Links run from high index to low and entry 0
    // holds the end mark, so a walk must start at 3071 to see the whole table.
    EXPECT_EQ(rd32(e0), 0u);
    EXPECT_EQ(rd32(e0 + 4), 0xFFFFFFFFu);
    EXPECT_EQ(rd32(e1 + 4), s.entry(0));
    EXPECT_EQ(s.entry(1) - s.entry(0), 8u);
}

TEST(OrderingTable, LastPacketLinkedAtAnEntryIsDrawnFirst) {
    PacketScene s;
    const Addr32 a = line().place(s.buffer, s.entry(7));
    const Addr32 b = line().place(s.buffer, s.entry(7));
    const Addr32 c = line().place(s.buffer, s.entry(7));
    EXPECT_EQ(drawnOrder(s.entry(3071)), (std::vector<Addr32>{c, b, a}));
}

TEST(OrderingTable, FarBucketsAreDrawnBeforeNearOnes) {
    PacketScene s;
    const Addr32 nearest = line().place(s.buffer, s.entry(0));
    const Addr32 middle = line().place(s.buffer, s.entry(1500));
    const Addr32 farthest = line().place(s.buffer, s.entry(3071));
    EXPECT_EQ(drawnOrder(s.entry(3071)), (std::vector<Addr32>{farthest, middle, nearest}));
}

// Room is compared strictly: kRoomOne is refused with 52 bytes left and granted with 53.
TEST(PrimBuffer, WriterNeedsTheCursorBelowEndLessItsRoom) {
    const struct {
        uint32_t room;
        uint32_t left; // end - cursor
        bool writes;
    } cases[] = {
        {prim::kRoomOne, 53, true},      {prim::kRoomOne, 52, false},  {prim::kRoomOne, 51, false},
        {prim::kRoomTwo, 105, true},     {prim::kRoomTwo, 104, false}, {prim::kRoomLetter, 209, true},
        {prim::kRoomLetter, 208, false}, {prim::kRoomOne, 0, false},
    };
    PacketScene s;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.left);
        s.buffer->end = s.buffer->cursor + c.left;
        EXPECT_EQ(primBufferClaim(s.buffer, c.room), c.writes ? s.buffer->cursor : 0u);
    }
}

TEST(PrimBuffer, CommitAdvancesAndCountsAndResetRewinds) {
    PacketScene s;
    // Packets start after a 12-byte header.
    const Addr32 first = addr32(s.buffer) + 12;
    EXPECT_EQ(s.buffer->cursor, first);
    primBufferCommit(s.buffer, 28);
    primBufferCommit(s.buffer, 20);
    EXPECT_EQ(s.buffer->cursor, first + 48);
    EXPECT_EQ(s.buffer->count, 2u);
    primBufferReset(s.buffer);
    EXPECT_EQ(s.buffer->cursor, first);
    EXPECT_EQ(s.buffer->count, 0u);
}

TEST(PrimBuffer, CarvesTwoHalvesOfTheFreeArena) {
    memPackInit();
    memPackAlloc(1000);
    const int32_t freeBytes = gMemPack.marks[0].free;
    // Rounded down to a multiple of 4: 1006 free bytes would give halves of 500, and 6 would stay
    // in the arena.
    const uint32_t half = uint32_t(freeBytes / 2) & ~3u;
    const uint32_t n = (half - 12) / 4;
    PrimBuffer* buffers[2] = {};
    carvePrimBuffers(buffers);
    EXPECT_EQ(addr32(buffers[1]) - addr32(buffers[0]), half);
    EXPECT_EQ(gMemPack.marks[0].free, freeBytes - int32_t(2 * half));
    for (PrimBuffer* b : buffers) {
        // For a half of 500, n is 122 and end lies at offset 448, 52 bytes short of the half's own
        // end.
        EXPECT_EQ(b->end, addr32(b) + 4 * n - 40);
        EXPECT_EQ(b->cursor, addr32(b) + 12);
        EXPECT_EQ(b->count, 0u);
    }
}

TEST(PrimPacket, TextureWordCarriesIndexAndMode) {
    // Mode 3 fills the top two bits, 0xC000, and index 5 sits in the low ones.
    const uint16_t tex = 0xC005;
    EXPECT_EQ(prim::texIndex(tex), 5u);
    EXPECT_EQ(prim::texMode(tex), 3u);
    EXPECT_EQ(prim::texWord(5, 3), tex);
    EXPECT_EQ(prim::drawModeWord(2), 0xE1000248u);
    EXPECT_EQ(prim::drawModeOf(0xE1000248u), 2u);
}

} // namespace
