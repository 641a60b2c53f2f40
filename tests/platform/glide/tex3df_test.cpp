// The 3DF texture file reader: header, tables, texels, and refusal of malformed files.
#include "tests/platform/glide/boardfixture.h"

#include "tools/lib/bytewriter.h"
#include "tools/lib/tex3dfwriter.h"

#include <filesystem>

using namespace boardtest;

namespace {

// Gives each test its own temporary directory, named after the running test, so that tests reusing
// a name such as font.3df do not overwrite each other's files. Nothing in this class deletes them.
class Tex3df : public BoardTest {
  protected:
    // Creates the directory but not the file, so a test can also ask for the path of a file that
    // does not exist.
    std::string path(const std::string& name) {
        auto dir =
            std::filesystem::temp_directory_path() /
            ("vuz_tex3df_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string p = path(name);
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT can't be used in a function that
        // returns a value.
        EXPECT_TRUE(writeFileBytes(p, bytes));
        return p;
    }
};

Tex3dfSpec font() {
    // 256 x 64 (aspect 4:1), one level, 8-bit intensity: the shape of a font sheet.
    Tex3dfSpec s;
    s.format = "i8";
    s.smallest = s.largest = 256;
    s.aspectW = 4;
    s.aspectH = 1;
    // 251 does not divide the 256-texel row, so rows differ: the second one starts at 256 % 251 =
    // 5. A reader that repeated or skipped a row would be noticed.
    for (int i = 0; i < 256 * 64; ++i)
        s.texels.push_back(uint16_t(i % 251));
    return s;
}

// Shows the two-step use of the reader: gu3dfGetInfo fills the header and mem_required, the caller
// supplies a buffer of that size in info.data, and gu3dfLoad then fills it.
TEST_F(Tex3df, ReadsHeaderAndTexels) {
    std::string p = write("font.3df", tex3dfBytes(font()));
    Gu3dfInfo info{};
    ASSERT_EQ(gu3dfGetInfo(p.c_str(), &info), FXTRUE);
    EXPECT_EQ(info.header.width, 256u);
    EXPECT_EQ(info.header.height, 64u);
    EXPECT_EQ(info.header.small_lod, GR_LOD_256);
    EXPECT_EQ(info.header.large_lod, GR_LOD_256);
    EXPECT_EQ(info.header.aspect_ratio, GR_ASPECT_4x1);
    EXPECT_EQ(info.header.format, GR_TEXFMT_INTENSITY_8);
    EXPECT_EQ(info.mem_required, 256u * 64u);
    std::vector<uint8_t> data(info.mem_required);
    info.data = data.data();
    ASSERT_EQ(gu3dfLoad(p.c_str(), &info), FXTRUE);
    EXPECT_EQ(data[0], 0);
    // Texel 300 lies in the second row and must be 49.
    EXPECT_EQ(data[300], 300 % 251);
}

TEST_F(Tex3df, SixteenBitTexelsAreBigEndianInTheFileAndMipLevelsFollow) {
    Tex3dfSpec s;
    s.format = "argb4444";
    s.smallest = 1;
    s.largest = 4;
    s.aspectW = 1;
    s.aspectH = 2; // 2 x 4, 1 x 2, 1 x 1
    // 8 + 2 + 1 = 11 texels over the three levels, or 22 bytes. The high byte is 0x12 and the low
    // byte runs from 0 to 10, so swapped bytes can't pass unnoticed.
    for (int i = 0; i < 11; ++i)
        s.texels.push_back(uint16_t(0x1200 + i));
    std::string p = write("mip.3df", tex3dfBytes(s));
    Gu3dfInfo info{};
    ASSERT_EQ(gu3dfGetInfo(p.c_str(), &info), FXTRUE);
    EXPECT_EQ(info.header.width, 2u);
    EXPECT_EQ(info.header.height, 4u);
    EXPECT_EQ(info.header.small_lod, GR_LOD_1);
    EXPECT_EQ(info.header.large_lod, GR_LOD_4);
    EXPECT_EQ(info.mem_required, 22u);
    std::vector<uint8_t> data(info.mem_required);
    info.data = data.data();
    ASSERT_EQ(gu3dfLoad(p.c_str(), &info), FXTRUE);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(rd16(&data[size_t(2 * i)]), 0x1200 + i);
}

TEST_F(Tex3df, ReadsTheNccTableOfYiqFiles) {
    Tex3dfSpec s;
    s.format = "yiq";
    s.smallest = s.largest = 2;
    for (int i = 0; i < 16; ++i)
        s.ncc.push_back(int16_t(0x300 + i * 16)); // only the low 8 bits count
    // Index 0 lands in iRGB[0][0], and index 13 is the second Q value, qRGB[0][1]. These two have
    // bit 8 set to test sign extension; the others are their own index, so a misplaced value is
    // easy to trace.
    for (int i = 0; i < 24; ++i)
        s.ncc.push_back(int16_t(i == 0 ? 0x1FF : i == 13 ? 0x100 : i));
    s.texels = {1, 2, 3, 4};
    std::string p = write("yiq.3df", tex3dfBytes(s));
    Gu3dfInfo info{};
    ASSERT_EQ(gu3dfGetInfo(p.c_str(), &info), FXTRUE);
    std::vector<uint8_t> data(info.mem_required);
    info.data = data.data();
    ASSERT_EQ(gu3dfLoad(p.c_str(), &info), FXTRUE);
    const GuNccTable& t = info.table.nccTable;
    EXPECT_EQ(t.yRGB[0], 0x00);
    EXPECT_EQ(t.yRGB[15], 0xF0);
    EXPECT_EQ(t.iRGB[0][0], -1); // 0x1FF: 9-bit -1
    EXPECT_EQ(t.iRGB[3][2], 11);
    EXPECT_EQ(t.qRGB[0][1], -256); // 0x100: 9-bit -256
    EXPECT_EQ(t.qRGB[3][2], 23);
    EXPECT_EQ(t.packed_data[0], 0x30201000u); // Y values four to a word
    EXPECT_EQ(t.packed_data[4], 0x1FFu << 18 | 1u << 9 | 2u);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(Tex3df, ReadsThePaletteOfPaletteFiles) {
    Tex3dfSpec s;
    s.format = "p8";
    s.smallest = s.largest = 1;
    // Only the last entry is set, so a palette that is cut short or shifted by one fails the
    // check.
    s.palette.assign(256, 0);
    s.palette[255] = 0xFF112233;
    s.texels = {255};
    std::string p = write("pal.3df", tex3dfBytes(s));
    Gu3dfInfo info{};
    ASSERT_EQ(gu3dfGetInfo(p.c_str(), &info), FXTRUE);
    // One byte is enough: the texture is 1 x 1 with 8-bit texels.
    uint8_t texel = 0;
    info.data = &texel;
    ASSERT_EQ(gu3dfLoad(p.c_str(), &info), FXTRUE);
    EXPECT_EQ(info.table.palette.data[255], 0xFF112233u);
    EXPECT_EQ(texel, 255);
}

// Builds a file from a hand-written header and zero texels. The cases below pass at least as many
// texel bytes as their header calls for, so a refusal has to come from the header and not from
// missing data.
std::vector<uint8_t> withHeader(const std::string& header, size_t texelBytes) {
    ByteWriter w;
    w.text(header);
    w.zeros(texelBytes);
    return w.bytes();
}

// name appears only in the failure message, to tell which case went wrong.
struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST_F(Tex3df, RefusesMalformedFiles) {
    std::vector<uint8_t> good = tex3dfBytes(font());
    // Drops the last texel byte and leaves the header intact, so only a check of the file's length
    // can catch it.
    std::vector<uint8_t> shortByOne(good.begin(), good.end() - 1);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
    Tex3dfSpec yiq;
    yiq.format = "yiq";
    yiq.smallest = yiq.largest = 1;
    yiq.ncc.assign(39, 0); // one value short of the table, texel present
    yiq.texels = {0};
    const BadFile cases[] = {
        {"empty", {}},
        {"truncated texels", shortByOne},
        {"truncated header", headerOnly},
        {"truncated table", tex3dfBytes(yiq)},
        {"bad magic", withHeader("3dg v1.0\ni8\nlod range: 8 8\naspect ratio: 1 1\n", 64)},
        {"unknown format", withHeader("3df v1.0\nrgb888\nlod range: 8 8\naspect ratio: 1 1\n", 192)},
        {"size not a power of two", withHeader("3df v1.0\ni8\nlod range: 8 12\naspect ratio: 1 1\n", 400)},
        {"size past 256", withHeader("3df v1.0\ni8\nlod range: 512 512\naspect ratio: 1 1\n", 1 << 18)},
        {"smallest above largest", withHeader("3df v1.0\ni8\nlod range: 16 8\naspect ratio: 1 1\n", 400)},
        {"unknown aspect", withHeader("3df v1.0\ni8\nlod range: 8 8\naspect ratio: 3 1\n", 64)},
        {"trailing words", withHeader("3df v1.0\ni8\nlod range: 8 8 8\naspect ratio: 1 1\n", 64)},
        {"no line feed", withHeader("3df v1.0 i8 lod range: 8 8 aspect ratio: 1 1", 64)},
        {"endless line",
         withHeader("3df v" + std::string(500, '1') + "\ni8\nlod range: 8 8\naspect ratio: 1 1\n", 64)},
    };
    // Files are numbered, since the case names contain spaces and serve as descriptions only.
    int n = 0;
    for (const BadFile& c : cases) {
        std::string p = write("bad" + std::to_string(n++) + ".3df", c.bytes);
        // Cleared for each case, so nothing read from an earlier file can influence the result.
        Gu3dfInfo info{};
        EXPECT_EQ(gu3dfGetInfo(p.c_str(), &info), FXFALSE) << c.name;
        uint8_t sink[1 << 10];
        info.data = sink;
        // Called even though gu3dfGetInfo has failed: the loader must refuse the file by itself
        // and not depend on the caller having checked.
        EXPECT_EQ(gu3dfLoad(p.c_str(), &info), FXFALSE) << c.name;
    }
    Gu3dfInfo info{};
    // path makes the directory only, so this file can't be opened. A null name must also give
    // FXFALSE.
    EXPECT_EQ(gu3dfGetInfo(path("missing.3df").c_str(), &info), FXFALSE);
    EXPECT_EQ(gu3dfGetInfo(nullptr, &info), FXFALSE);
}

// The caller sizes its buffer from the first read, so gu3dfLoad has to compare the file with the
// info it is given before it fills that buffer.
TEST_F(Tex3df, LoadRefusesAFileThatChangedSinceItsInfo) {
    std::string p = write("font.3df", tex3dfBytes(font()));
    Gu3dfInfo info{};
    ASSERT_EQ(gu3dfGetInfo(p.c_str(), &info), FXTRUE);
    Tex3dfSpec smaller = font();
    // Aspect 8:1 makes the texture 256 x 32, so the new file is valid in itself but holds 8192
    // texel bytes where info says 16384.
    smaller.aspectW = 8;
    smaller.texels.resize(256 * 32);
    // The same name gives the same path, so this replaces the file that info describes.
    write("font.3df", tex3dfBytes(smaller));
    std::vector<uint8_t> data(info.mem_required);
    info.data = data.data();
    EXPECT_EQ(gu3dfLoad(p.c_str(), &info), FXFALSE);
}

} // namespace
