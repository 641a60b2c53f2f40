// Texture memory of the board: sizes, downloads at their addresses, bounds; and the colour buffers.
#include "tests/platform/glide/boardfixture.h"

#include <numeric>

using namespace boardtest;

namespace {

struct MemCase {
    int smallLod, largeLod, aspect, format;
    FxU32 evenOdd;
    FxU32 bytes;
};

// Each level is long side x short side (never below one texel) x 1 or 2 bytes; the sum is rounded up
// to 8 bytes.
const MemCase kMemCases[] = {
    {GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, GR_MIPMAPLEVELMASK_BOTH, 256 * 256 * 2},
    {GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_332, GR_MIPMAPLEVELMASK_BOTH, 87384}, // 87381 up
    {GR_LOD_256, GR_LOD_256, GR_ASPECT_8x1, GR_TEXFMT_YIQ_422, GR_MIPMAPLEVELMASK_BOTH, 256 * 32},
    {GR_LOD_8, GR_LOD_8, GR_ASPECT_1x8, GR_TEXFMT_ARGB_4444, GR_MIPMAPLEVELMASK_BOTH, 16},
    {GR_LOD_2, GR_LOD_2, GR_ASPECT_1x8, GR_TEXFMT_RGB_332, GR_MIPMAPLEVELMASK_BOTH, 8}, // 2 x 1 -> 8
    {GR_LOD_16, GR_LOD_64, GR_ASPECT_2x1, GR_TEXFMT_ARGB_4444, GR_MIPMAPLEVELMASK_BOTH,
     (2048 + 512 + 128) * 2},
    {GR_LOD_1, GR_LOD_8, GR_ASPECT_4x1, GR_TEXFMT_P_8, GR_MIPMAPLEVELMASK_BOTH, 24}, // 16 + 4 + 2 + 1
    {GR_LOD_128, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_332, GR_MIPMAPLEVELMASK_EVEN, 65536},
    {GR_LOD_128, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_332, GR_MIPMAPLEVELMASK_ODD, 16384},
    {GR_LOD_32, GR_LOD_32, GR_ASPECT_1x4, GR_TEXFMT_AP_88, GR_MIPMAPLEVELMASK_BOTH, 8 * 32 * 2},
    // 256 x 32 down to 1 x 1: the short side stops at one texel from 8 x 1 on; 10927 texels x 2 = 21854.
    {GR_LOD_1, GR_LOD_256, GR_ASPECT_8x1, GR_TEXFMT_RGB_565, GR_MIPMAPLEVELMASK_BOTH, 21856},
    {GR_LOD_1, GR_LOD_256, GR_ASPECT_1x8, GR_TEXFMT_ARGB_1555, GR_MIPMAPLEVELMASK_BOTH, 21856},
    {GR_LOD_4, GR_LOD_16, GR_ASPECT_4x1, GR_TEXFMT_ALPHA_INTENSITY_44, GR_MIPMAPLEVELMASK_BOTH,
     88}, // 64+16+4
};

class TexMemRequired : public BoardTest, public ::testing::WithParamInterface<MemCase> {};

TEST_P(TexMemRequired, SumsLevelsRoundedToEightBytes) {
    const MemCase& c = GetParam();
    GrTexInfo info{c.smallLod, c.largeLod, c.aspect, c.format, 0};
    EXPECT_EQ(grTexTextureMemRequired(c.evenOdd, &info), c.bytes);
}

// Named by the long sides of the largest and smallest levels, and the aspect, format and level-mask numbers.
INSTANTIATE_TEST_SUITE_P(Levels, TexMemRequired, ::testing::ValuesIn(kMemCases),
                         [](const ::testing::TestParamInfo<MemCase>& info) {
                             const MemCase& c = info.param;
                             return "Size" + std::to_string(256 >> c.largeLod) + "To" +
                                    std::to_string(256 >> c.smallLod) + "Aspect" + std::to_string(c.aspect) +
                                    "Format" + std::to_string(c.format) + "Levels" +
                                    std::to_string(c.evenOdd);
                         });

class TextureMemory : public BoardTest {};

TEST_F(TextureMemory, BoundsCoverFourMegabytesOfOneUnit) {
    EXPECT_EQ(grTexMinAddress(GR_TMU0), 0u);
    EXPECT_EQ(grTexMaxAddress(GR_TMU0), 4u << 20);
    GrHwConfiguration hw{};
    ASSERT_TRUE(grSstQueryHardware(&hw));
    EXPECT_EQ(hw.SSTs[0].sstBoard.VoodooConfig.tmuConfig[0].tmuRam, 4);
}

TEST_F(TextureMemory, DownloadsLevelsBackToBackAtTheGivenAddress) {
    // 4 x 4, 2 x 2 and 1 x 1 levels of a 16-bit texture, then an 8-bit texture further up.
    std::vector<uint16_t> levels(21);
    std::iota(levels.begin(), levels.end(), uint16_t(0x1201));
    GrTexInfo a = texInfo(GR_LOD_1, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, levels);
    GrTexInfo b = texInfo(GR_LOD_2, GR_LOD_2, GR_ASPECT_1x1, GR_TEXFMT_RGB_332, {0xA1, 0xA2, 0xA3, 0xA4});
    grTexDownloadMipMap(GR_TMU0, 0x200000 - 48, GR_MIPMAPLEVELMASK_BOTH, &a);
    grTexDownloadMipMap(GR_TMU0, 0x200000, GR_MIPMAPLEVELMASK_BOTH, &b);
    const uint8_t* mem = glideTextureMemory();
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(mem[0x200000 - 48 + 2 * i], levels[size_t(i)] & 0xFF) << i;
        EXPECT_EQ(mem[0x200000 - 48 + 2 * i + 1], levels[size_t(i)] >> 8) << i;
    }
    EXPECT_EQ(mem[0x200000 - 6], 0); // the 6 rounding bytes are untouched
    EXPECT_EQ(mem[0x200000 - 49], 0);
    EXPECT_EQ(mem[0x200000], 0xA1);
    EXPECT_EQ(mem[0x200003], 0xA4);
    EXPECT_EQ(mem[0x200004], 0);
}

TEST_F(TextureMemory, DownloadPastTheEndWritesNothing) {
    GrTexInfo info =
        texInfo(GR_LOD_4, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, std::vector<uint16_t>(16, 0xFFFF));
    grTexDownloadMipMap(GR_TMU0, (4u << 20) - 16, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexDownloadMipMap(GR_TMU0, 0xFFFFFFF0u, GR_MIPMAPLEVELMASK_BOTH, &info);
    const uint8_t* mem = glideTextureMemory();
    for (uint32_t i = (4u << 20) - 64; i < (4u << 20); ++i)
        ASSERT_EQ(mem[i], 0) << i;
}

TEST_F(TextureMemory, PartialDownloadWritesTheGivenRowsOfTheLevel) {
    // An 8 x 8 level above a 4 x 4 level: rows 1..2 of the 4 x 4 level start 64 + 4 bytes in.
    uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    grTexDownloadMipMapLevelPartial(GR_TMU0, 256, GR_LOD_4, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_332,
                                    GR_MIPMAPLEVELMASK_BOTH, rows, 1, 2);
    const uint8_t* mem = glideTextureMemory();
    EXPECT_EQ(mem[256 + 67], 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mem[256 + 68 + i], rows[i]);
    EXPECT_EQ(mem[256 + 76], 0);
}

TEST_F(TextureMemory, SourceOutsideMemoryDrawsNothing) {
    GrTexInfo info =
        useTexture(0, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, std::vector<uint16_t>(256, 0xFFFF));
    grTexSource(GR_TMU0, (4u << 20) - 8, GR_MIPMAPLEVELMASK_BOTH, &info); // 512 bytes from 8 before the end
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    rect(0, 0, 64, 64, 0, 0, 256, 256);
    EXPECT_EQ(countPixels(0), 512 * 384);
    // The same texture at a valid address draws.
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    rect(0, 0, 64, 64, 0, 0, 256, 256);
    EXPECT_EQ(countPixels(0xFFFF), 64 * 64);
}

TEST_F(TextureMemory, SourceWithoutItsLargestLevelDrawsNothingWhateverWasDrawnBefore) {
    // A 4 x 4 level (LOD 6, even) above a 2 x 2 level: a source that keeps only the odd levels has
    // no largest level to sample, even right after the whole texture was drawn.
    GrTexInfo info =
        texInfo(GR_LOD_2, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, std::vector<uint16_t>(20, 0xFFFF));
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    rect(0, 0, 16, 16, 0, 0, 256, 256);
    EXPECT_EQ(countPixels(0xFFFF), 16 * 16);
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_ODD, &info);
    rect(32, 0, 48, 16, 0, 0, 256, 256);
    EXPECT_EQ(countPixels(0xFFFF), 16 * 16);
}

TEST_F(TextureMemory, RedownloadReplacesWhatIsDrawn) {
    useTexture(64, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, {rgb565(255, 0, 0)});
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO);
    rect(0, 0, 8, 8, 0, 0, 256, 256);
    EXPECT_EQ(backPixel(4, 4), rgb565(255, 0, 0));
    useTexture(64, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, {rgb565(0, 0, 255)});
    rect(0, 0, 8, 8, 0, 0, 256, 256);
    EXPECT_EQ(backPixel(4, 4), rgb565(0, 0, 255));
}

class ColourBuffers : public BoardTest {};

int gPresented = 0;
uint16_t gPresentedPixel = 0;

TEST_F(ColourBuffers, SwapExchangesBuffersAndKeepsTheirContents) {
    gPresented = 0;
    glideSetPresentHook([] {
        ++gPresented;
        gPresentedPixel = glideFrontBuffer()[0];
    });
    clearBack(rgb565(255, 0, 0));
    grBufferSwap(1);
    EXPECT_EQ(gPresented, 1);
    EXPECT_EQ(gPresentedPixel, rgb565(255, 0, 0)); // the hook sees the new front buffer
    clearBack(rgb565(0, 0, 255));
    grBufferSwap(1);
    EXPECT_EQ(glideFrontBuffer()[512 * 384 - 1], rgb565(0, 0, 255));
    EXPECT_EQ(backPixel(511, 383), rgb565(255, 0, 0)); // the old frame is still there
    EXPECT_EQ(grBufferNumPending(), 0);
}

TEST_F(ColourBuffers, MovieWindowIsSixFortyByFourEighty) {
    grSstWinClose();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    EXPECT_EQ(glideScreenWidth(), 640);
    EXPECT_EQ(glideScreenHeight(), 480);
    EXPECT_FALSE(grSstWinOpen(0, GR_RESOLUTION_320x240, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                              GR_ORIGIN_UPPER_LEFT, 2, 0));
}

} // namespace
