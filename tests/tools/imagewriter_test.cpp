/*
 * Checks how an image is built up record by record and turned into a relocatable file. Placing a
 * record returns its image offset, setting a pointer stores such an offset and lists the field as
 * a relocation, and the file puts a padded table of those fields before the image.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sys/addr32.h"
#include "tools/lib/imagewriter.h"

namespace {

TEST(ImageWriter, FileHasCountTablePaddingThenImage) {
    ImageWriter w;
    const uint32_t root = w.place(16);
    const uint32_t name = w.placeString("horror__");
    w.pointer(root + 4, name);
    w.pointer(root + 12, root);
    const std::vector<uint8_t> f = w.file();

    ASSERT_EQ(f.size(), 2048u + 28u); // 16-byte root + 9-byte string, padded to 4
    EXPECT_EQ(rd32(&f[0]), 2u);
    EXPECT_EQ(rd32(&f[4]), 4u);
    EXPECT_EQ(rd32(&f[8]), 12u);
    for (size_t i = 12; i < 2048; ++i) ASSERT_EQ(f[i], 0) << "padding byte " << i;
    EXPECT_EQ(rd32(&f[2048 + 4]), 16u);
    EXPECT_EQ(rd32(&f[2048 + 12]), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[2048 + 16])), "horror__");
}

// The count word and four bytes per entry share the header: 511 entries make 4 + 2044 = 2048 bytes
// and just fit, while 512 need 2052 and take a second block.
TEST(ImageWriter, HeaderIsAMultipleOf2048HoldingTheTable) {
    struct Case {
        uint32_t count;
        uint64_t bytes;
    };
    for (const Case c : {Case{0, 2048}, Case{1, 2048}, Case{511, 2048}, Case{512, 4096}, Case{1023, 4096},
                         Case{1024, 6144}}) {
        EXPECT_EQ(relocatableHeaderBytes(c.count), c.bytes) << c.count;
        EXPECT_GE(c.bytes, 4u + 4u * c.count);
    }
}

TEST(ImageWriter, RepointedFieldIsListedOnce) {
    ImageWriter w;
    const uint32_t a = w.place(8);
    const uint32_t b = w.place(8);
    w.pointer(a, a);
    w.pointer(a, b);
    ASSERT_EQ(w.relocations().size(), 1u);
    EXPECT_EQ(rd32(&w.image()[a]), b);
}

TEST(ImageWriter, RefusesPointerPastImageOrMisaligned) {
    ImageWriter w;
    const uint32_t a = w.place(8);
    // Offset 8 is one past the 8-byte image. Setting it is accepted, since the target could still
    // be placed later; only building the file refuses it.
    w.pointer(a, 8);
    EXPECT_THROW(w.file(), std::invalid_argument);
    EXPECT_THROW(w.pointer(a + 2, 0), std::invalid_argument);
    EXPECT_THROW(w.pointer(8, 0), std::out_of_range);
}

TEST(ImageWriter, AlignsPlacedRecords) {
    ImageWriter w;
    w.place(3);
    EXPECT_EQ(w.place(4, 16), 16u);
    EXPECT_EQ(w.placeString("a", 1), 20u);
}

} // namespace
