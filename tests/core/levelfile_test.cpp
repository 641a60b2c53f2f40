/*
 * Builds small binary files with ImageWriter and TexturePackWriter, writes them to a temporary
 * directory, loads them through the game's file loaders and checks the bytes that end up in the
 * arena and in the board's texture memory. The fixture owns the state the tests share: the arena
 * behind gMemPack, the texture memory bounds, the log stream and a fatal trap that throws, so a
 * refused load returns to the test as an exception. Tests that loop over cases call memPackInit
 * again before each load, so that addresses and free space start from the same point. The first
 * half covers relocatable images and plain files, the second texture packs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/core/texmem.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/texturewriter.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"

namespace {

// Carries the fatal message out of a loader as an exception, which expectRefused catches by this
// type.
struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throwing unwinds out of the loader, so a refusal does not end the test process. A null message
// becomes an empty string because std::runtime_error cannot be built from a null pointer.
void throwingTrap(const char* message, int) { throw Fatal(message != nullptr ? message : ""); }

class LevelFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() / ("vuz_levelfile_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        memPackInit();
        glideReset();
        fatalSetTrap(throwingTrap);
        // Diagnostics go to an anonymous temporary file so that expectRefused can search them for
        // the reason.
        log_ = std::tmpfile();
        diagSetStream(log_);
        // Texture memory starts empty at address 0 and ends at 4 MB; tests of placement overwrite
        // the next address and the end.
        textureMemoryStart = textureMemoryNext = textureMemoryLevelBase = 0;
        textureMemoryEnd = 0x400000;
    }
    void TearDown() override {
        // The diagnostics must let go of the stream before it is closed, or a later message would
        // write to a closed FILE.
        diagSetStream(nullptr);
        std::fclose(log_);
        fatalSetTrap(nullptr);
        std::filesystem::remove_all(dir_);
    }

    // Returns the path for the loader to open. The check is EXPECT_TRUE because gtest's ASSERT
    // macros return without a value and so do not compile in a function that returns a string.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }
    // Rereads the log from its start up to end of file. Reaching the end matters: C lets output
    // follow input on the same stream without a seek only when the input stopped there, so the
    // loaders can go on logging. Lines longer than the buffer arrive in pieces of 255 characters
    // and are joined again.
    std::string logText() {
        std::fflush(log_);
        std::rewind(log_);
        std::string text;
        char buf[256];
        while (std::fgets(buf, sizeof buf, log_) != nullptr) text += buf;
        return text;
    }
    // Runs a load that must be refused: the fatal message names the file and, after the loader's own
    // text, says why; the log says why too.
    void expectRefused(const std::function<void()>& load, const std::string& path,
                       const std::string& reason) {
        try {
            load();
            // Reached when the load returns instead of throwing, which means the bad file was
            // taken.
            ADD_FAILURE() << path << " was accepted";
        } catch (const Fatal& f) {
            const std::string message = f.what();
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(message.rfind("Unable to load " + path + ". ", 0), 0u) << message;
            EXPECT_EQ(message.back(), '.') << message;
            // The reason starts a sentence of its own: its first letter may be capitalised.
            const std::string tail = reason.size() > 1 ? reason.substr(1) : reason;
            // The search begins after the prefix, so a reason that happens to occur in the path
            // does not count. If the message is shorter than the prefix, find gives npos and the
            // check fails.
            EXPECT_NE(message.find(tail, std::string("Unable to load " + path + ". ").size()),
                      std::string::npos)
                << message;
            // The log is searched for the reason exactly as given, first letter included, unlike
            // the fatal message above.
            EXPECT_NE(logText().find(reason), std::string::npos) << "log: " << logText();
        }
    }
    // Turns an arena address into a host pointer. The default of 4 bytes suits a single rd32 or
    // wr32; a caller that indexes further passes the larger extent.
    static uint8_t* at(Addr32 a, uint32_t n = 4) { return ptr32<uint8_t>(a, n); }

    std::filesystem::path dir_;
    std::FILE* log_ = nullptr;
};

// An image whose root holds `pointers` words, word k pointing at image offset 4k (itself).
ImageWriter selfPointingImage(uint32_t pointers) {
    ImageWriter w;
    // With no pointers the root still takes one word, because a file with a header and no image is
    // refused.
    const uint32_t root = w.place(4 * std::max(pointers, 1u));
    for (uint32_t k = 0; k < pointers; ++k) w.pointer(root + 4 * k, 4 * k);
    return w;
}

// A file larger than the room left in the arena is refused by name before the arena runs out.
TEST_F(LevelFile, RefusesAFileLargerThanTheArenaByName) {
    const std::string path = (dir_ / "huge.vfx").string();
    // One word more than the block size cannot fit, however little of the arena is in use.
    ASSERT_TRUE(writeFileBytes(path, std::vector<uint8_t>(kMemPackBlockSize + 4, 0)));
    expectRefused([&] { loadTexturePack(path.c_str()); }, path, "left in the arena");
}

// The header holds the count and one word per relocation, rounded up to a multiple of 2048 bytes:
// 511 entries take 4 + 2044 = 2048 bytes and fill one unit, while 512 take 2052 and need 4096.
TEST_F(LevelFile, HeaderSizeFollowsRelocationCount) {
    struct Case {
        uint32_t relocations;
        uint32_t headerBytes;
    };
    for (const Case c : {Case{0, 2048}, Case{511, 2048}, Case{512, 4096}}) {
        SCOPED_TRACE(c.relocations);
        memPackInit();
        const ImageWriter w = selfPointingImage(c.relocations);
        const std::vector<uint8_t> file = w.file();
        // Checks the writer's own layout first, so that a wrong header size is not mistaken for a
        // loader error.
        ASSERT_EQ(file.size(), c.headerBytes + w.size());
        const std::string path = write("h.dfx", file);

        // Must be read before the load, since the image is expected at what is then the next free
        // address.
        const Addr32 start = gMemPack.marks[0].next;
        const Addr32 image = loadRelocatable(path.c_str());
        EXPECT_EQ(image, start);
        // The header's bytes are given back: the image costs only its own bytes.
        EXPECT_EQ(gMemPack.marks[0].next, start + w.size());
        // Word k held offset 4k in the file and must now hold its own address, image + 4k.
        for (uint32_t k = 0; k < c.relocations; ++k) ASSERT_EQ(rd32(at(image + 4 * k)), image + 4 * k) << k;
    }
}

TEST_F(LevelFile, RelocationOffsetIsInBytes) {
    ImageWriter w;
    w.place(16);
    // All three words hold offsets that lie inside the 16-byte image, so the values alone do not
    // show which is a pointer; the relocation table decides. Read as a word index, 8 would mean
    // byte 32, outside the image.
    w.put32(0, 4);
    w.put32(4, 8);
    w.put32(8, 12);
    w.rawRelocation(8); // names the third word only
    const std::string path = write("b.dfx", w.file());
    const Addr32 image = loadRelocatable(path.c_str());
    EXPECT_EQ(rd32(at(image)), 4u);
    EXPECT_EQ(rd32(at(image + 4)), 8u);
    EXPECT_EQ(rd32(at(image + 8)), image + 12);
}

TEST_F(LevelFile, RelocatePointersRebasesEveryEntryAtItsWord) {
    // Offsets are rounded down to their word; the table walker itself rebases a word once per entry
    // (only the file loaders refuse a table that names a word twice).
    const Addr32 image = memPackAlloc(12);
    wr32(at(image), 1);
    wr32(at(image + 4), 2);
    wr32(at(image + 8), 3);
    const uint32_t offsets[] = {0, 2, 8};
    // The base, 0x100, is separate from the address where the words lie. Offsets 0 and 2 both name
    // word 0, which gains 0x200; offset 8 gains 0x100 once; word 1 is not listed and keeps its 2.
    relocatePointers(3, offsets, image, 0x100);
    EXPECT_EQ(rd32(at(image)), 1u + 0x200);
    EXPECT_EQ(rd32(at(image + 4)), 2u);
    EXPECT_EQ(rd32(at(image + 8)), 3u + 0x100);
}

TEST_F(LevelFile, PointerReachesItsRecordAfterTheMove) {
    ImageWriter w;
    const uint32_t root = w.place(8);
    const uint32_t name = w.placeString("horror__");
    w.pointer(root + 4, name);
    // This value lies far outside the image but is accepted, because the range check applies to
    // words named in the relocation table.
    w.put32(root, 0x12345678);
    const std::string path = write("p.dfx", w.file());
    const Addr32 image = loadRelocatable(path.c_str());
    EXPECT_EQ(rd32(at(image)), 0x12345678u);
    // Nine bytes cover the eight characters and the terminating zero.
    EXPECT_STREQ(ptr32<const char>(rd32(at(image + 4)), 9), "horror__");
}

TEST_F(LevelFile, LoadFileKeepsRoundedSize) {
    const std::string path = write("f.bin", {1, 2, 3, 4, 5});
    const Addr32 a = loadFile(path.c_str());
    // Five bytes round up to the next multiple of four, and the padding after the last file byte
    // reads as zero.
    EXPECT_EQ(gMemPack.lastSize, 8u);
    EXPECT_EQ(at(a, 8)[4], 5);
    EXPECT_EQ(at(a, 8)[5], 0);
}

TEST_F(LevelFile, RelocatesToADestinationAndGivesTheFileBack) {
    ImageWriter w;
    const uint32_t root = w.place(12);
    w.pointer(root, root + 8);
    w.put32(root + 8, 77);
    const std::string path = write("d.dfx", w.file());
    const Addr32 dest = memPackAlloc(64);
    // Taken after the destination is allocated, so an unchanged value later means that the file's
    // temporary bytes were given back.
    const Addr32 next = gMemPack.marks[0].next;
    EXPECT_EQ(loadRelocatableTo(path.c_str(), dest), dest);
    EXPECT_EQ(gMemPack.marks[0].next, next);
    // The arena's level must be back at 0 as well; a level left raised would send later
    // allocations to another mark.
    EXPECT_EQ(gMemPack.level, 0);
    // The size recorded is that of the 12-byte image, without the header.
    EXPECT_EQ(gMemPack.lastSize, 12u);
    EXPECT_EQ(rd32(at(dest)), dest + 8);
    EXPECT_EQ(rd32(at(dest + 8)), 77u);
}

TEST_F(LevelFile, RelocateBlockRebasesItsOwnPointers) {
    // A block with two entries reached through the table at word 12; word 28 points into the block.
    const uint32_t size = 160;
    const Addr32 src = memPackAlloc(size);
    const Addr32 dest = memPackAlloc(size);
    uint8_t* s = at(src, size);
    // The halfword at 8 is the entry count that goes with the table at word 12.
    wr16(s + 8, 2);
    wr32(s + 12, src + 32); // table of two entry pointers
    wr32(s + 28, src + 100);
    wr32(s + 32, src + 40);
    wr32(s + 36, src + 80);
    // Each pointer gets a distinct target, so a mix-up between words shows. For entry 40, word 5
    // lies at byte 60 and holds src + 45, which must become dest + 45.
    for (uint32_t entry : {40u, 80u})
        for (uint32_t word : {1u, 5u, 7u, 8u}) wr32(s + entry + 4 * word, src + entry + word);
    wr32(s + 40 + 4 * 2, 1234); // a word that is not a pointer stays

    // The return value is the source address, not the destination; the rebased copy is read from
    // dest below.
    EXPECT_EQ(relocateBlock(dest, src, size), src);
    const uint8_t* d = at(dest, size);
    EXPECT_EQ(rd32(d + 12), dest + 32);
    EXPECT_EQ(rd32(d + 28), dest + 100);
    EXPECT_EQ(rd32(d + 32), dest + 40);
    EXPECT_EQ(rd32(d + 36), dest + 80);
    for (uint32_t entry : {40u, 80u})
        for (uint32_t word : {1u, 5u, 7u, 8u}) EXPECT_EQ(rd32(d + entry + 4 * word), dest + entry + word);
    EXPECT_EQ(rd32(d + 40 + 4 * 2), 1234u);
}

TEST_F(LevelFile, RefusesMissingFile) {
    const std::string path = (dir_ / "absent.dfx").string();
    // The path was not written, so the reason is the system's own text for a file that does not
    // exist.
    expectRefused([&] { loadRelocatable(path.c_str()); }, path, "No such file or directory");
}

// A valid two-word image: word 0 points at word 1.
ImageWriter smallImage() {
    ImageWriter w;
    w.place(8);
    w.pointer(0, 4);
    return w;
}

TEST_F(LevelFile, RefusesMalformedImages) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }, "the file is empty"},
        {"three bytes", [] { return std::vector<uint8_t>{0, 0, 0}; }, "no relocation count"},
        {"count past the end",
         [] {
             // A count of 100 needs 4 + 400 = 404 bytes, one word more than the file has.
             std::vector<uint8_t> f(400, 0);
             wr32(f.data(), 100);
             return f;
         },
         "run past the end"},
        {"count of all ones",
         [] {
             // In 32-bit arithmetic 4 * (count + 1) wraps to 0 here, so a size check done in that
             // width would let the count through.
             std::vector<uint8_t> f(64, 0);
             wr32(f.data(), 0xFFFFFFFF);
             return f;
         },
         "run past the end"},
        {"shorter than its header",
         [] {
             // 1000 bytes are enough for the count and its single offset, yet less than the padded
             // header.
             std::vector<uint8_t> f = smallImage().file();
             f.resize(1000);
             return f;
         },
         "shorter than its 2048-byte header"},
        {"header only",
         [] {
             std::vector<uint8_t> f = smallImage().file();
             f.resize(2048);
             return f;
         },
         "no image"},
        {"offset outside the image",
         [] {
             ImageWriter w = smallImage();
             // Offset 8 is the first byte past the image; the valid words are at 0 and 4.
             w.rawRelocation(8);
             return w.file();
         },
         "names offset 8, outside the 8-byte image"},
        {"offset far outside",
         [] {
             ImageWriter w = smallImage();
             // Adding a word's 4 bytes to this offset wraps to 0 in 32 bits, so the bound has to
             // hold without that sum.
             w.rawRelocation(0xFFFFFFFC);
             return w.file();
         },
         "outside the 8-byte image"},
        {"word named twice",
         [] {
             ImageWriter w = smallImage();
             // Taking this entry would add the base to word 0 twice and leave a wrong pointer.
             w.rawRelocation(2); // the same word as offset 0
             return w.file();
         },
         "the word at 0 is named twice"},
        {"word pointing past the image",
         [] {
             ImageWriter w = smallImage();
             // The target must lie inside the image, and 8 is one past its last byte.
             w.put32(4, 8);
             w.rawRelocation(4);
             return w.file();
         },
         "holds 8, outside the 8-byte image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused load is left by an exception partway through, so the arena is set up anew for
        // each case.
        memPackInit();
        const std::string path = write("bad.dfx", c.bytes());
        const Addr32 start = gMemPack.marks[0].next;
        expectRefused([&] { loadRelocatable(path.c_str()); }, path, c.reason);
        expectRefused([&] { loadRelocatableTo(path.c_str(), start); }, path, c.reason);
        std::fflush(log_);
        ASSERT_EQ(ftruncate(fileno(log_), 0), 0);
    }
}

// ---- texture packs ----

// The bytes the board holds at a texture-memory address.
std::vector<uint8_t> boardTexels(uint32_t address, uint32_t n) {
    // Widening to 64 bits keeps a very high address, such as a marker value for no memory, from
    // wrapping to a small sum that passes.
    EXPECT_LE(uint64_t(address) + n, kGlideTextureMemoryBytes);
    return std::vector<uint8_t>(glideTextureMemory() + address, glideTextureMemory() + address + n);
}

// A texture of zero texels with the given geometry.
TextureSpec blank(int32_t format, int32_t lod, int32_t aspect) {
    TextureSpec t;
    t.format = format;
    // Both ends of the range are the same, so the texture has a single level.
    t.largeLod = t.smallLod = lod;
    t.aspect = aspect;
    t.texels.assign(textureTexelBytes(lod, lod, aspect, format), 0);
    return t;
}
const TextureSpec k128K = blank(10, 0, 3); // 256 x 256 x 2 = 0x20000 bytes
const TextureSpec k64K = blank(10, 0, 4);  // 128 x 256 x 2 = 0x10000
const TextureSpec k32K = blank(10, 1, 3);  // 128 x 128 x 2 = 0x8000
const TextureSpec k8 = blank(0, 8, 3);     // one texel; texture memory rounds it to 8 bytes
constexpr uint32_t kNone = 0xEEEEEEEE; // no table entry
constexpr uint32_t kNoMem = texrec::kNoTextureMemory;

// Follows the table entry to the record and reads its texture memory address. A zero entry gives
// kNone, which keeps a texture without an entry apart from one whose record is marked kNoMem. The
// index must lie within the loaded table.
uint32_t texMemOf(uint32_t i) {
    const Addr32 rec = rd32(ptr32<uint8_t>(gTextureTable + 4 * i, 4));
    if (rec == 0) return kNone;
    return rd32(ptr32<uint8_t>(rec + texrec::kTexMemAddress, 4));
}

TEST_F(LevelFile, PlacesTexturesWithTheSkipAndThe2MBRule) {
    struct Case {
        const char* name;
        // The end is exclusive: in the third case the 64K texture runs from 0x200000 to exactly
        // 0x210000 and is kept.
        uint32_t next, end;
        std::vector<TextureSpec> textures;
        // Texture-memory address; kNoMem: no memory, entry kept; kNone: no entry.
        std::vector<uint32_t> placed;
        uint32_t nextAfter;
    };
    // In the second case 0x1F0000 + 0x20000 would cross the 2 MB line, so the texture starts at
    // 0x200000. In the third the skipped 128K texture does not advance the next address: the small
    // one lands at 0x1F0000, the 32K one ends at 0x1F8008, and the 64K one would cross the line
    // from there and moves up.
    const Case cases[] = {
        {"packed one after another", 0x1000, 0x400000, {k32K, k8, k32K}, {0x1000, 0x9000, 0x9008}, 0x11008},
        {"straddling texture starts at the page", 0x1F0000, 0x400000, {k128K, k8}, {0x200000, 0x220000},
         0x220008},
        {"first that does not fit is skipped", 0x1F0000, 0x210000, {k128K, k8, k32K, k64K, k8},
         {kNoMem, 0x1F0000, 0x1F0008, 0x200000, kNoMem}, 0x210000},
        {"first that does not fit after the move ends the download", 0x1F0000, 0x208000, {k128K, k64K, k8},
         {kNoMem, kNoMem, kNone}, 0x200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memPackInit();
        textureMemoryNext = c.next;
        textureMemoryEnd = c.end;
        TexturePackWriter w;
        for (const TextureSpec& t : c.textures) w.add(t);
        const std::string path = write("t.vfx", w.file());
        loadTexturePack(path.c_str());
        // The count stays that of the file, even in the last case, where the third texture gets no
        // table entry.
        ASSERT_EQ(gTextureCount, c.textures.size());
        for (uint32_t i = 0; i < c.placed.size(); ++i) EXPECT_EQ(texMemOf(i), c.placed[i]) << "texture " << i;
        // In the last case the 64K texture would end exactly on 0x200000, and that already counts
        // as crossing: it moves to 0x200000, would then end at 0x210000, past the end of 0x208000,
        // and the next address stays at the moved position.
        EXPECT_EQ(textureMemoryNext, c.nextAfter);
    }
}

TEST_F(LevelFile, TextureTableNamesRecordsAndTheirTexels) {
    TexturePackWriter w;
    TextureSpec a = blank(0, 6, 3);
    // Sixteen different values, 1 to 106, so a shifted or repeated texel shows in the comparison.
    for (size_t k = 0; k < a.texels.size(); ++k) a.texels[k] = uint8_t(k * 7 + 1);
    w.add(a);
    w.add(blank(12, 5, 2));
    const std::string path = write("t.vfx", w.file());
    const Addr32 pack = gMemPack.marks[0].next;
    loadTexturePack(path.c_str());

    ASSERT_EQ(gTextureCount, 2u);
    const Addr32 rec0 = rd32(ptr32<uint8_t>(gTextureTable, 4));
    const Addr32 rec1 = rd32(ptr32<uint8_t>(gTextureTable + 4, 4));
    // The pack stays where it was loaded: the count takes the first word, and each record is a
    // header followed directly by its texels.
    EXPECT_EQ(rec0, pack + 4);
    EXPECT_EQ(rec1, rec0 + texrec::kHeaderBytes + uint32_t(a.texels.size()));
    for (Addr32 rec : {rec0, rec1})
        EXPECT_EQ(rd32(ptr32<uint8_t>(rec + texrec::kData, 4)), rec + texrec::kHeaderBytes);
    EXPECT_EQ(boardTexels(texMemOf(0), uint32_t(a.texels.size())), a.texels);
}

TEST_F(LevelFile, YiqTexelsOneAndTwoTakeTexelZeroDownToFourByFour) {
    struct Case {
        int32_t format, smallLod;
        bool patched;
    };
    // The patch needs both format 1 and a smallest level of at least 4 x 4. The other cases each
    // break one condition: a 2 x 2 level at lod 7, or another format.
    for (const Case c : {Case{1, 6, true}, Case{1, 7, false}, Case{9, 6, false}, Case{0, 6, false}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " smallest lod " << c.smallLod);
        memPackInit();
        TextureSpec t = blank(c.format, 5, 3);
        t.smallLod = c.smallLod;
        // blank sized the texels for lod 5 alone; the wider range needs more, for format 1 down to
        // lod 6 that is 64 + 16 = 80 bytes.
        t.texels.assign(textureTexelBytes(c.smallLod, 5, 3, c.format), 0);
        for (size_t k = 0; k < t.texels.size(); ++k) t.texels[k] = uint8_t(k + 10);
        TexturePackWriter w;
        w.add(t);
        const std::string path = write("y.vfx", w.file());
        loadTexturePack(path.c_str());
        std::vector<uint8_t> expected = t.texels;
        // Bytes 10, 11, 12 become 10, 10, 10; everything after them is unchanged.
        if (c.patched) expected[1] = expected[2] = expected[0];
        EXPECT_EQ(boardTexels(texMemOf(0), uint32_t(expected.size())), expected);
    }
}

TEST_F(LevelFile, EveryTextureFormatRoundTripsThroughTheWriters) {
    for (int32_t format = 0; format <= 15; ++format) {
        if (!texelFormatEncodable(format)) continue;
        SCOPED_TRACE(testing::Message() << "format " << format);
        memPackInit();
        // 16 x 8 pixels the format holds exactly: decoded codes spread over its range (greys for YIQ,
        // whose table is fitted to them).
        std::vector<Rgba> pixels(128);
        const NccTable none;
        for (uint32_t k = 0; k < pixels.size(); ++k) {
            // The multiplication wraps in 32 bits and the top bits are kept, 16 for formats from 8
            // up and 8 below: k = 1 gives 0x9E37 or 0x9E.
            const uint32_t code = (k * 2654435761u) >> (format >= 8 ? 16 : 24);
            if (format == 1 || format == 9) {
                // Sixteen greys from 0 to 255 in steps of 17.
                const uint8_t v = uint8_t(17 * (k % 16));
                pixels[k] = Rgba{v, v, v, format == 9 ? uint8_t(code >> 8) : uint8_t(255)};
            } else {
                // Starting from colours that the format itself decodes to means that encoding them
                // loses nothing, so the final comparison can be exact.
                pixels[k] = decodeTexel(format, uint16_t(code), none);
            }
        }
        const TextureSpec t = makeTexture(format, 4, 4, 2, pixels); // lod 4 (16), aspect 2:1 -> 16 x 8
        TexturePackWriter w;
        w.add(t);
        const std::string path = write("r.vfx", w.file());
        loadTexturePack(path.c_str());

        const Addr32 rec = rd32(ptr32<uint8_t>(gTextureTable, 4));
        // The table is read back from the loaded record, not taken from t, so its way through the
        // file is tested too.
        const NccTable ncc = nccTableFromBytes(ptr32<uint8_t>(rec + texrec::kNcc, texrec::kNccBytes));
        const std::vector<uint8_t> board = boardTexels(texMemOf(0), uint32_t(t.texels.size()));
        std::vector<Rgba> expected = pixels;
        if (format == 1) expected[1] = expected[2] = expected[0]; // the loader's YIQ texel patch
        EXPECT_EQ(decodeTextureLevel(format, 4, 2, 4, board.data(), ncc), expected);
    }
}

TEST_F(LevelFile, RefusesMalformedTexturePacks) {
    // Edits the texture before the writer builds the file, so sizes and fields agree with each
    // other and the fault lies in the geometry or texel count. The edit is captured by value
    // because the returned function outlives this call.
    auto pack = [](std::function<void(TextureSpec&)> edit) {
        return [edit] {
            TextureSpec t = blank(0, 6, 3);
            edit(t);
            TexturePackWriter w;
            w.add(t);
            return w.file();
        };
    };
    // A pack of one 4 x 4 texture whose file bytes are then edited.
    auto packBytes = [](std::function<void(std::vector<uint8_t>&)> edit) {
        return [edit] {
            TexturePackWriter w;
            w.add(blank(0, 6, 3));
            std::vector<uint8_t> f = w.file();
            edit(f);
            return f;
        };
    };
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* reason;
    };
    // Lod numbers grow as levels shrink, so 7 to 6 is a reversed range, and 8, a single texel, is
    // the last valid one. The size 0xFFFFFFF0 wraps to a small number in 32 bits once 16 or more
    // is added, so it must not pass through such a sum.
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }, "the file is empty"},
        {"count past the end", packBytes([](std::vector<uint8_t>& f) { wr32(f.data(), 2); }),
         "texture 1 of 2: its header runs past the end"},
        {"count of all ones", [] { return std::vector<uint8_t>(4, 0xFF); }, "texture 0 of 4294967295"},
        {"texel size past the end", packBytes([](std::vector<uint8_t>& f) { f.pop_back(); }),
         "texture 0: 16 texel bytes run past the end"},
        {"texel size huge",
         packBytes([](std::vector<uint8_t>& f) { wr32(&f[4 + texrec::kTexelBytes], 0xFFFFFFF0); }),
         "texture 0: 4294967280 texel bytes run past the end"},
        {"fewer texels than the levels need", pack([](TextureSpec& t) { t.texels.pop_back(); }),
         "15 texel bytes, its levels need 16"},
        {"lod past the smallest", pack([](TextureSpec& t) { t.smallLod = 9; }), "levels of detail 6 to 9"},
        {"negative lod", pack([](TextureSpec& t) { t.largeLod = -1; }), "levels of detail -1 to 6"},
        {"largest level smaller than smallest", pack([](TextureSpec& t) { t.largeLod = 7; }),
         "levels of detail 7 to 6"},
        {"aspect past 1:8", pack([](TextureSpec& t) { t.aspect = 7; }), "aspect 7"},
        {"negative aspect", pack([](TextureSpec& t) { t.aspect = -1; }), "aspect -1"},
        {"reserved format", pack([](TextureSpec& t) { t.format = 6; }), "texel format 6"},
        {"format past the last", pack([](TextureSpec& t) { t.format = 15; }), "texel format 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memPackInit();
        // A nonzero start tells an untouched address from one reset to 0. In the case with a count
        // of 2 the first texture is valid, so the whole pack has to be checked before anything is
        // downloaded.
        textureMemoryNext = 0x100;
        const std::string path = write("bad.vfx", c.bytes());
        expectRefused([&] { loadTexturePack(path.c_str()); }, path, c.reason);
        EXPECT_EQ(textureMemoryNext, 0x100u) << "nothing is downloaded from a refused pack";
        std::fflush(log_);
        ASSERT_EQ(ftruncate(fileno(log_), 0), 0);
    }
}

} // namespace
