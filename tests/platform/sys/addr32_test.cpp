/*
 * Checks the conversion between host pointers and 32-bit addresses inside one block, and the two
 * allocators that share it. Static allocations stay below kScratchBase, while scratch ones start
 * there and are rewound by a reset. Addresses are compared with each other or with region bounds,
 * not with exact values.
 */
#include "platform/sys/addr32.h"

#include "platform/sys/fixedrecords.h"

#include <gtest/gtest.h>

TEST(Space32, NullAndGuardAreNeverRecords) {
    EXPECT_EQ(addr32(nullptr), 0u);
    EXPECT_EQ(ptr32<uint32_t>(0), nullptr);
    EXPECT_FALSE(space32::contains(0, 1));
    // These four bytes end exactly where the guard does, so they are still refused.
    EXPECT_FALSE(space32::contains(space32::kGuardBytes - 4, 4));
    EXPECT_TRUE(space32::contains(space32::kGuardBytes, 4));
    EXPECT_TRUE(space32::contains(space32::kSize - 4, 4));
    EXPECT_FALSE(space32::contains(space32::kSize - 3, 4));
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a check on the plain sum would accept this range.
    EXPECT_FALSE(space32::contains(0xFFFFFFFFu, 2));
}

TEST(Space32, AddressesRoundTrip) {
    const Addr32 a = space32::allocStatic(64, 16);
    EXPECT_GE(a, space32::kFixedBase + space32::kFixedBytes); // never over a fixed record
    EXPECT_EQ(a % 16, 0u);
    auto* p = ptr32<uint32_t>(a, 16);
    EXPECT_EQ(addr32(p), a);
    EXPECT_EQ(addr32(p + 3), a + 12);
    const Addr32 b = space32::allocStatic(4);
    EXPECT_GE(b, a + 64);
}

TEST(Space32, ScratchResetNeverGivesBackAStaticRecord) {
    const Addr32 kept = space32::allocStatic(64, 16);
    // Clears earlier scratch use, so s1 and s2 both start from the same point.
    space32::resetScratch();
    const Addr32 s1 = space32::allocScratch(64, 16);
    space32::resetScratch();
    const Addr32 s2 = space32::allocScratch(64, 16);
    EXPECT_EQ(s1, s2); // scratch is reused
    EXPECT_GE(s1, space32::kScratchBase);
    EXPECT_LT(kept, space32::kScratchBase);
    EXPECT_GE(space32::allocStatic(4), kept + 64);
}

TEST(Space32, LittleEndianAccessorsAtAnyAlignment) {
    uint8_t buf[8] = {};
    wr32(buf + 1, 0x11223344);
    EXPECT_EQ(buf[1], 0x44);
    EXPECT_EQ(buf[4], 0x11);
    EXPECT_EQ(rd32(buf + 1), 0x11223344u);
    wr16(buf + 5, 0xFFFE);
    // 0xFFFE read as signed is 65534 - 65536 = -2.
    EXPECT_EQ(rdI16(buf + 5), -2);
    EXPECT_EQ(rd16(buf + 5), 0xFFFEu);
}

#if VUZ_CHECKED
TEST(Space32DeathTest, CheckedBuildsRefuseAddressesOutsideTheBlock) {
    space32::setFaultFiles(nullptr);
    EXPECT_DEATH(ptr32<uint32_t>(space32::kSize - 2), "outside the 32-bit space");
    EXPECT_DEATH(ptr32<uint32_t>(16), "outside the 32-bit space");
    int local = 0;
    EXPECT_DEATH(addr32(&local), "outside the 32-bit space");
}

// While a level is in play a fault ends as a refusal of its files, through the fatal routine (exit
// code 1), not as an abort.
TEST(Space32DeathTest, FaultWhileALevelIsInPlayNamesItsFiles) {
    space32::setFaultFiles("level\\map7.dfx and level\\map7.vfx");
    // The dots in the pattern also match the backslashes of the paths.
    EXPECT_EXIT(ptr32<uint32_t>(space32::kSize - 2), testing::ExitedWithCode(1),
                "Unable to load level.map7.dfx and level.map7.vfx.");
    // The exit happens in a child process, so this one must clear the names itself.
    space32::setFaultFiles(nullptr);
}
#endif
