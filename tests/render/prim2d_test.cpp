/*
 * Checks the 2D packet builders by reading back the bytes they write. The scene supplies a packet
 * buffer and an ordering table, a builder links packets at one entry, and a walk from entry 3071
 * collects their addresses in drawing order. The checks then read sizes, command words and corners
 * straight from memory, or move the buffer's end to find where a builder stops. For the iris wipe,
 * summed quad areas stand in for most corner values, and the sine table must be built first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/core/gamestate.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/sinetable.h"
#include "support/packetbytes.h"

namespace {

std::vector<Addr32> packetsAt(Addr32 first) {
    std::vector<Addr32> order;
    walkOrderingTable(
        first, [](Addr32 packet, void* ctx) { static_cast<std::vector<Addr32>*>(ctx)->push_back(packet); },
        &order);
    return order;
}

// Holds for packets whose corners start at byte 12: corner 3 has x at 24 and y at 26. A draw-mode
// word pushes them 4 bytes on, so the blend quad test uses its own offsets.
int16_t pointX(const uint8_t* p, int i) {
    return rdI16(p + 12 + 4 * i);
}
int16_t pointY(const uint8_t* p, int i) {
    return rdI16(p + 14 + 4 * i);
}

TEST(Prim2d, FlatQuadCopiesColourAndSetsItsCommand) {
    PacketScene s;
    const uint8_t colour[4] = {10, 20, 30, 0x99};
    addFlatQuad(colour, 1, 2, 3, 4, 5, 6, 7, 8, s.buffer, s.entry(0));
    const auto packets = packetsAt(s.entry(3071));
    ASSERT_EQ(packets.size(), 1u);
    const uint8_t* p = ptr32<uint8_t>(packets[0], 28);
    EXPECT_EQ(rd32(p), 28u);
    // Bytes 10, 20, 30 read as a little-endian word give 0x1E140A; the command 0x28 replaces the
    // fourth colour byte, 0x99.
    EXPECT_EQ(rd32(p + 8), 0x281E140Au);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pointX(p, i), 2 * i + 1);
        EXPECT_EQ(pointY(p, i), 2 * i + 2);
    }
    EXPECT_EQ(s.buffer->count, 1u);
    EXPECT_EQ(s.buffer->cursor, packets[0] + 28);
}

TEST(Prim2d, BlendQuadCarriesItsDrawModeWord) {
    PacketScene s;
    addBlendQuad(0, 0, 512, 0, 0, 384, 512, 384, 40, 50, 60, 3, s.buffer, s.entry(0));
    const uint8_t* p = ptr32<uint8_t>(packetsAt(s.entry(3071)).at(0), 32);
    EXPECT_EQ(rd32(p), 32u); // 28 of a flat quad plus the draw-mode word
    // Blend mode 3 sits at bit 5: 0x60 on top of 0xE1000208.
    EXPECT_EQ(rd32(p + 8), 0xE1000268u);
    EXPECT_EQ(rd32(p + 12), 0x2A3C3228u);
    EXPECT_EQ(rdI16(p + 16 + 4 * 3), 512);
    EXPECT_EQ(rdI16(p + 18 + 4 * 3), 384);
}

TEST(Prim2d, SecondQuadAtOneEntryIsDrawnFirst) {
    PacketScene s;
    const uint8_t red[4] = {255, 0, 0, 0}, blue[4] = {0, 0, 255, 0};
    addFlatQuad(red, 0, 0, 1, 0, 0, 1, 1, 1, s.buffer, s.entry(0));
    addFlatQuad(blue, 0, 0, 1, 0, 0, 1, 1, 1, s.buffer, s.entry(0));
    const auto packets = packetsAt(s.entry(3071));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(rd8(ptr32<uint8_t>(packets[0]) + 10), 255); // blue first
    EXPECT_EQ(rd8(ptr32<uint8_t>(packets[1]) + 8), 255);
}

TEST(Prim2d, OutlineIsTwoPolylinesThroughOppositeCorners) {
    PacketScene s;
    // Fills the room of both 28-byte packets with a pattern, so a word the builder skips can be
    // told from one it writes.
    std::memset(ptr32<uint8_t>(s.buffer->cursor, 56), 0xAB, 56);
    addLinePacket(0, 0, 10, 0, 0, 20, 10, 20, 7, 8, 9, s.buffer, s.entry(4));
    const auto packets = packetsAt(s.entry(3071));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(s.buffer->count, 2u);
    // The second built (corners 0, 2, 3) is drawn first.
    const int16_t expected[2][3][2] = {{{0, 0}, {0, 20}, {10, 20}}, {{0, 0}, {10, 0}, {10, 20}}};
    for (int k = 0; k < 2; ++k) {
        const uint8_t* p = ptr32<uint8_t>(packets[k], 28);
        EXPECT_EQ(rd32(p), 28u);
        EXPECT_EQ(rd32(p + 8), 0x48090807u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pointX(p, i), expected[k][i][0]);
            EXPECT_EQ(pointY(p, i), expected[k][i][1]);
        }
        EXPECT_EQ(rd32(p + 24), 0xABABABABu); // the unread last word is left as it was
    }
}

TEST(Prim2d, OutlineNeedsRoomForBothPackets) {
    PacketScene s;
    s.buffer->end = s.buffer->cursor + 104; // one packet would fit, two do not
    addLinePacket(0, 0, 10, 0, 0, 20, 10, 20, 7, 8, 9, s.buffer, s.entry(4));
    EXPECT_EQ(s.buffer->count, 0u);
    // The limit is strict: two packets need more than 104 bytes, so 105 is the least that works.
    // With 104 neither is written, rather than half an outline.
    s.buffer->end = s.buffer->cursor + 105;
    addLinePacket(0, 0, 10, 0, 0, 20, 10, 20, 7, 8, 9, s.buffer, s.entry(4));
    EXPECT_EQ(s.buffer->count, 2u);
}

// Area of a quad drawn through corners 0, 1, 3, 2.
double quadArea(const uint8_t* p) {
    // Corners are stored in rows, so 2 and 3 swap places to go round the edge; in stored order the
    // outline would cross itself and its signed areas would cancel.
    const int order[4] = {0, 1, 3, 2};
    double twice = 0;
    for (int k = 0; k < 4; ++k) {
        const int a = order[k], b = order[(k + 1) % 4];
        twice += double(pointX(p, a)) * pointY(p, b) - double(pointX(p, b)) * pointY(p, a);
    }
    return std::abs(twice) / 2;
}

double wipeArea(const PacketScene& s) {
    double area = 0;
    for (Addr32 a : packetsAt(s.entry(3071)))
        area += quadArea(ptr32<uint8_t>(a, 28));
    return area;
}

class IrisWipe : public ::testing::Test {
  protected:
    void SetUp() override {
        buildSineTable();
        gGameState->tint[0] = 1;
        gGameState->tint[1] = 2;
        gGameState->tint[2] = 3;
    }
    PacketScene s;
};

TEST_F(IrisWipe, RadiusZeroCoversTheWholeScreen) {
    buildIrisWipe(0, s.buffer, s.entry(0));
    const auto packets = packetsAt(s.entry(3071));
    ASSERT_EQ(packets.size(), 128u);
    // Every quad meets the centre and all together tile the screen without overlap.
    for (Addr32 a : packets) {
        const uint8_t* p = ptr32<uint8_t>(a, 28);
        EXPECT_EQ(rd32(p + 8), 0x28030201u);
        int atCentre = 0;
        for (int i = 0; i < 4; ++i)
            atCentre += pointX(p, i) == 256 && pointY(p, i) == 192;
        // With no hole the two inner corners fall together on (256, 192), leaving a triangle.
        EXPECT_EQ(atCentre, 2);
    }
    EXPECT_DOUBLE_EQ(wipeArea(s), 512.0 * 384.0);
}

TEST_F(IrisWipe, LeavesAHoleOfOnePointSixTimesTheRadius) {
    buildIrisWipe(100, s.buffer, s.entry(0));
    // The hole is a 128-gon inscribed in a circle of radius 160 pixels.
    const double hole = 0.5 * 128 * 160.0 * 160.0 * std::sin(2 * M_PI / 128);
    // Corners are whole pixels, so the area only comes close: the hole is about 80392 square
    // pixels and the margin about 804.
    EXPECT_NEAR(wipeArea(s), 512.0 * 384.0 - hole, 0.01 * hole);
    // The first quad built (drawn last) starts at the top-left corner of the screen.
    const uint8_t* topFirst = ptr32<uint8_t>(packetsAt(s.entry(3071)).back(), 28);
    EXPECT_EQ(pointX(topFirst, 0), 0);
    EXPECT_EQ(pointY(topFirst, 0), 0);
}

TEST_F(IrisWipe, NearlyFullBufferDrawsPartOfTheWipe) {
    // Ten packets use 280 bytes and leave 53, just over the 52 an eleventh must exceed; after it
    // 25 remain, too few for another.
    s.buffer->end = s.buffer->cursor + 10 * 28 + 53;
    buildIrisWipe(50, s.buffer, s.entry(0));
    EXPECT_EQ(s.buffer->count, 11u);
}

} // namespace
