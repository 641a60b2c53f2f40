/*
 * Checks the path from pixels to a texture pack: colours are encoded to texels in a given format,
 * smaller levels are averaged from larger ones, and the finished textures are written one after
 * another behind a count. Decoding serves as the check on encoding. Format 1 also needs an NCC
 * table, fitted to the pixels, and the same table has to be used both ways.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sys/addr32.h"
#include "game/core/levelfile.h"
#include "tools/lib/texturewriter.h"

namespace {

TEST(TextureWriter, EveryTexelCodeSurvivesDecodeAndEncode) {
    const NccTable none;
    for (int32_t format : {0, 2, 3, 4, 8, 10, 11, 12, 13}) {
        // Formats below 8 store one byte per texel and the others two, so 256 or 65536 codes cover
        // every possible value. Format 1 is not in the list because its colours depend on a table,
        // and the one here is empty.
        const uint32_t codes = format >= 8 ? 0x10000 : 0x100;
        for (uint32_t code = 0; code < codes; ++code) {
            const Rgba p = decodeTexel(format, uint16_t(code), none);
            ASSERT_EQ(encodeTexel(format, p, none), code) << "format " << format;
        }
    }
}

TEST(TextureWriter, ExpandsChannelsByBitReplication) {
    const NccTable none;
    struct Case {
        int32_t format;
        uint16_t code;
        Rgba colour;
    };
    // A narrow channel is widened by repeating its bits from the top: 1 in three bits becomes 001
    // 001 00, which is 36, so that full scale reaches 255. In 0x5A the high half is alpha, 5 * 17
    // = 85, and the low half intensity, 10 * 17 = 170.
    const Case cases[] = {
        {0, 0xFF, {255, 255, 255, 255}}, {0, 0x24, {36, 36, 0, 255}},      // rgb 1,1,0 of 7,7,3
        {10, 0x8410, {132, 130, 132, 255}},                                 // 16,32,16 of 31,63,31
        {11, 0x7FFF, {255, 255, 255, 0}}, {12, 0x1234, {34, 51, 68, 17}},   // 4-bit values times 17
        {4, 0x5A, {170, 170, 170, 85}}, {13, 0x80FF, {255, 255, 255, 128}}, // alpha-intensity
    };
    for (const Case& c : cases) EXPECT_EQ(decodeTexel(c.format, c.code, none), c.colour) << c.format;
}

TEST(TextureWriter, NccTableBytesFollowTheBoardLayout) {
    NccTable t;
    for (int k = 0; k < 16; ++k) t.y[k] = uint8_t(k * 16);
    t.i[0] = {-1, 255, -256};
    t.q[3] = {1, 2, 3};
    const std::array<uint8_t, 112> b = nccTableBytes(t);
    EXPECT_EQ(b[15], 240);
    EXPECT_EQ(rdI16(&b[16]), -1);
    EXPECT_EQ(rdI16(&b[20]), -256);
    EXPECT_EQ(rdI16(&b[40 + 18 + 4]), 3);
    EXPECT_EQ(rd32(&b[64]), 0x30201000u);                          // Y bytes four to a word
    EXPECT_EQ(rd32(&b[80]), 0x1FFu << 18 | 0xFFu << 9 | 0x100u);    // I entry 0 as 9-bit fields
    EXPECT_EQ(rd32(&b[96 + 12]), 1u << 18 | 2u << 9 | 3u);          // Q entry 3
    EXPECT_EQ(nccTableFromBytes(b.data()), t);
}

TEST(TextureWriter, FittedYiqKeepsGreysExactAndHuesApart) {
    std::vector<Rgba> greys;
    for (int k = 0; k < 16; ++k) {
        const uint8_t v = uint8_t(17 * k);
        greys.push_back(Rgba{v, v, v, 255});
    }
    const NccTable g = nccFit(greys);
    for (const Rgba& p : greys) EXPECT_EQ(decodeTexel(1, encodeTexel(1, p, g), g), p);

    const std::vector<Rgba> hues = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {40, 40, 40, 255}};
    const NccTable h = nccFit(hues);
    const Rgba r = decodeTexel(1, encodeTexel(1, hues[0], h), h);
    const Rgba gr = decodeTexel(1, encodeTexel(1, hues[1], h), h);
    const Rgba b = decodeTexel(1, encodeTexel(1, hues[2], h), h);
    EXPECT_TRUE(r.r > r.g && r.r > r.b);
    EXPECT_TRUE(gr.g > gr.r && gr.g > gr.b);
    EXPECT_TRUE(b.b > b.r && b.b > b.g);
}

TEST(TextureWriter, SmallerLevelsAverageTheLevelAbove) {
    struct Case {
        int32_t largeLod, smallLod, aspect;
        std::vector<uint8_t> largest;  // intensities of the largest level
        std::vector<uint8_t> texels;   // every level, largest first
    };
    const Case cases[] = {
        // 4 x 4 down to 1 x 1: each level halves both sides.
        {6, 8, 3, {0, 4, 8, 12, 4, 8, 12, 16, 20, 24, 28, 32, 24, 28, 32, 36},
         {0, 4, 8, 12, 4, 8, 12, 16, 20, 24, 28, 32, 24, 28, 32, 36, 4, 12, 24, 32, 18}},
        // 8 x 1: only the long side halves.
        {5, 8, 0, {0, 2, 4, 6, 8, 10, 12, 14}, {0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13, 3, 11, 7}},
        // 1 x 2 (aspect 1:2 of the 2-texel level): the short side stays 1.
        {7, 8, 4, {10, 20}, {10, 20, 15}},
    };
    for (const Case& c : cases) {
        std::vector<Rgba> pixels;
        for (uint8_t v : c.largest) pixels.push_back(Rgba{v, v, v, 255});
        // Format 3 keeps a grey's intensity unchanged in one byte, so the texels can be compared
        // directly with the averages.
        const TextureSpec t = makeTexture(3, c.largeLod, c.smallLod, c.aspect, pixels);
        EXPECT_EQ(t.texels, c.texels) << "lod " << c.largeLod << " aspect " << c.aspect;
        EXPECT_EQ(t.texels.size(), textureTexelBytes(c.smallLod, c.largeLod, c.aspect, 3));
    }
}

TEST(TextureWriter, RefusesWhatTheBoardCannotHold) {
    // One pixel is the right amount for a square level 8 texture, so the cases at that size are
    // refused for the argument they get wrong and not for their pixel count.
    const std::vector<Rgba> one(1);
    EXPECT_THROW(makeTexture(5, 8, 8, 3, one), std::invalid_argument);  // palette: no palette in a pack
    EXPECT_THROW(makeTexture(6, 8, 8, 3, one), std::invalid_argument);  // reserved
    EXPECT_THROW(makeTexture(0, 9, 9, 3, one), std::invalid_argument);  // no such level
    EXPECT_THROW(makeTexture(0, 8, 7, 3, one), std::invalid_argument);  // smallest above largest
    EXPECT_THROW(makeTexture(0, 8, 8, 7, one), std::invalid_argument);  // no such aspect
    EXPECT_THROW(makeTexture(0, 7, 7, 3, one), std::invalid_argument);  // 2 x 2 needs four pixels
}

TEST(TextureWriter, PackHoldsCountThenRecordsBackToBack) {
    TexturePackWriter w;
    TextureSpec a = makeTexture(12, 7, 7, 3, std::vector<Rgba>(4, Rgba{255, 0, 0, 255}));
    a.texMemAddress = 0x1234;
    w.add(a);
    w.add(makeTexture(1, 8, 8, 3, std::vector<Rgba>(1, Rgba{9, 9, 9, 255})));
    const std::vector<uint8_t> f = w.file();
    // The count takes 4 bytes, and each 140-byte record is followed directly by its texels: 2 x 2
    // at two bytes each is 8, then a single one-byte texel. Nothing is padded, so the second
    // record starts 148 bytes after the first.
    ASSERT_EQ(f.size(), 4u + 140 + 8 + 140 + 1);
    EXPECT_EQ(rd32(&f[0]), 2u);
    const uint8_t* r0 = &f[4];
    EXPECT_EQ(rdI32(r0 + texrec::kSmallLod), 7);
    EXPECT_EQ(rdI32(r0 + texrec::kLargeLod), 7);
    EXPECT_EQ(rdI32(r0 + texrec::kAspect), 3);
    EXPECT_EQ(rdI32(r0 + texrec::kFormat), 12);
    // The data field is zero in the file; a reader finds the texels by their place after the
    // record.
    EXPECT_EQ(rd32(r0 + texrec::kData), 0u);
    EXPECT_EQ(rd32(r0 + texrec::kTexelBytes), 8u);
    EXPECT_EQ(rd32(r0 + texrec::kTexMemAddress), 0x1234u);
    EXPECT_EQ(rd16(r0 + 140), 0xFF00); // opaque red in 4-4-4-4, little-endian
    const uint8_t* r1 = r0 + 148;
    EXPECT_EQ(rdI32(r1 + texrec::kFormat), 1);
    EXPECT_EQ(r1[texrec::kNcc + 15], 9); // the fitted table is stored with the record
}

} // namespace
