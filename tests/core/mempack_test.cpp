/*
 * Checks the arena allocator, which hands out memory from a moving cursor and releases it by
 * levels. Each level has a mark with its own cursor and free count; a push opens a level and a pop
 * returns to the mark below. The tests also cover rounding, alignment, zeroed memory and what
 * happens when the 4 MB run out, first into a reserve and then into a fatal error.
 */
#include "game/core/mempack.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fatal_trap.h"

namespace {

// Starts each test on a fresh arena with no report callback. The helpers read the mark of the
// current level, so their results change after a push or pop.
class MemPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        memPackInit();
        memPackSetOutOfMemoryReport(nullptr);
    }
    void TearDown() override { memPackSetOutOfMemoryReport(nullptr); }
    static Addr32 next() { return gMemPack.marks[gMemPack.level].next; }
    static int32_t freeBytes() { return gMemPack.marks[gMemPack.level].free; }
};

// Global because the report callback is a lambda without captures, which can reach no local
// variable.
std::string gReported;

} // namespace

TEST_F(MemPackTest, StartsAtLevelZeroWithFourMegabytesFree) {
    EXPECT_EQ(gMemPack.level, 0);
    EXPECT_EQ(freeBytes(), 0x400000);
    EXPECT_EQ(next(), space32::kMemPackBase);
    EXPECT_GE(gMemPack.base, space32::kGuardBytes);
}

// The size is rounded up to a multiple of 4, and lastSize keeps the rounded figure. A request for
// 0 bytes returns the cursor without moving it, so the next allocation gets the same address.
TEST_F(MemPackTest, RoundsSizesUpToFourBytes) {
    struct Case {
        uint32_t size;
        uint32_t advance;
    } cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {4097, 4100}};
    for (const Case& c : cases) {
        const Addr32 before = next();
        const int32_t freeBefore = freeBytes();
        EXPECT_EQ(memPackAlloc(c.size), before) << c.size;
        EXPECT_EQ(next() - before, c.advance) << c.size;
        EXPECT_EQ(freeBefore - freeBytes(), int32_t(c.advance)) << c.size;
        EXPECT_EQ(gMemPack.lastSize, c.advance) << c.size;
    }
}

// Two nested levels are undone in turn, which releases the 1000 and the 12 bytes but keeps the 100
// allocated before the first push.
TEST_F(MemPackTest, PopReturnsToTheAddressBeforeThePush) {
    memPackAlloc(100);
    const Addr32 before = next();
    const int32_t freeBefore = freeBytes();
    memPackPush();
    EXPECT_EQ(gMemPack.level, 1);
    memPackAlloc(1000);
    memPackPush();
    memPackAlloc(12);
    memPackPop();
    memPackPop();
    EXPECT_EQ(gMemPack.level, 0);
    EXPECT_EQ(next(), before);
    EXPECT_EQ(freeBytes(), freeBefore);
}

// There is no mark below level 0, so the pop is ignored and the 40 bytes stay allocated.
TEST_F(MemPackTest, PopAtLevelZeroChangesNothing) {
    memPackAlloc(40);
    const Addr32 before = next();
    memPackPop();
    EXPECT_EQ(gMemPack.level, 0);
    EXPECT_EQ(next(), before);
}

TEST_F(MemPackTest, ThirtyThirdPushIsIgnored) {
    for (int i = 0; i < 32; ++i) memPackPush();
    EXPECT_EQ(gMemPack.level, 32);
    memPackAlloc(8);
    const Addr32 at32 = next();
    // This push opens no level, so both 8-byte allocations belong to level 32 and a single pop
    // releases them together. The cursor ends 8 below at32, which was read after the first of
    // them.
    memPackPush();
    EXPECT_EQ(gMemPack.level, 32);
    memPackAlloc(8);
    memPackPop(); // back to level 31: the allocations of level 32 are released
    EXPECT_EQ(gMemPack.level, 31);
    EXPECT_EQ(next(), at32 - 8);
}

// Shrinking rounds down where allocating rounds up: of the 6 bytes asked for, 4 are given back.
TEST_F(MemPackTest, ShrinkGivesBackWholeWordsFromTheTop) {
    memPackAlloc(64);
    const Addr32 before = next();
    const int32_t freeBefore = freeBytes();
    memPackShrink(6);
    EXPECT_EQ(next(), before - 4);
    EXPECT_EQ(freeBytes(), freeBefore + 4);
}

// Only 16 bytes are in use, so a request for 1024 stops at the base of the arena.
TEST_F(MemPackTest, ShrinkNeverGivesBackMoreThanTheArenaHolds) {
    memPackAlloc(16);
    memPackShrink(1024);
    EXPECT_EQ(next(), gMemPack.base);
    EXPECT_EQ(freeBytes(), 0x400000);
}

TEST_F(MemPackTest, TypedRecordsAreAlignedForTheirType) {
    struct alignas(8) Wide {
        void* p;
        uint32_t v;
    };
    memPackAlloc(4); // the cursor now sits on a 4-byte boundary only
    Wide* w = memPackNew<Wide>(2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % alignof(Wide), 0u);
    EXPECT_EQ(addr32(w) % 8, 0u);
    // Padding goes in front of the first record, so the cursor ends right after the second one.
    EXPECT_EQ(next(), addr32(w) + 2 * sizeof(Wide));
    uint32_t* n = memPackNew<uint32_t>();
    EXPECT_EQ(addr32(n), addr32(w) + 2 * sizeof(Wide)); // 4-byte records take no padding
}

TEST_F(MemPackTest, NewMemoryReadsAsZero) {
    memPackPush();
    auto* bytes = ptr32<uint8_t>(memPackAlloc(64), 64);
    for (int i = 0; i < 64; ++i) bytes[i] = 0xAB;
    memPackPop();
    auto* again = ptr32<uint8_t>(memPackAlloc(64), 64);
    // The zero check means something only if the second allocation covers the bytes that were
    // filled with 0xAB.
    EXPECT_EQ(again, bytes);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(again[i], 0) << i;
}

// With 8 bytes left, a request for 20 is 12 short. It is reported but still granted at the cursor,
// and the free count goes down to -12.
TEST_F(MemPackTest, OverrunIsReportedAndGrantedFromTheReserve) {
    gReported.clear();
    memPackSetOutOfMemoryReport([](const char* message) { gReported = message; });
    memPackAlloc(0x400000 - 8);
    EXPECT_TRUE(gReported.empty());
    const Addr32 at = next();
    EXPECT_EQ(memPackAlloc(20), at);
    EXPECT_EQ(gReported, "ERROR: MemPack - out of memory by 12 bytes\n");
    EXPECT_EQ(freeBytes(), -12);
    // The granted bytes are usable: they lie inside the block.
    auto* p = ptr32<uint8_t>(at, 20);
    p[19] = 1;
}

// The first two allocations leave the free count at -1048560. Another 32 bytes would make it
// -1048592, beyond the reserve of 1048576, and the fatal error comes before the cursor moves.
TEST_F(MemPackTest, OverrunPastTheReserveIsFatalAndWritesNothing) {
    memPackAlloc(0x400000);
    memPackAlloc(0x100000 - 16); // all but 16 bytes of the reserve
    const Addr32 before = next();
    const FatalCaught caught = expectFatal([] { memPackAlloc(32); });
    EXPECT_EQ(caught.exitCode, 1);
    EXPECT_EQ(caught.message, "ERROR: MemPack - out of memory by 1048592 bytes\n");
    EXPECT_EQ(next(), before);
}
