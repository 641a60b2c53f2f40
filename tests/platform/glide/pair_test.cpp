// Drawing in pairs: two triangles drawn together between glidePairBegin and glidePairEnd give the
// pixels of the reference pipeline drawing them one after the other, on every vector path.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/glide/simd.h"
#include "tests/platform/glide/boardfixture.h"

namespace {

using namespace boardtest;

// The state of one of the two draws.
struct Draw {
    int preset;
    int blendSrc, blendDst;
    bool key, bilinear, perspective;
};

struct PairCase {
    const char* name;
    Draw first, second;
    bool samePoints = true;
};

constexpr Draw kDarkenIterated = {
    GR_COLORCOMBINE_ITRGB, GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, false, true, false};
constexpr Draw kDarkenConstant = {
    GR_COLORCOMBINE_ITRGB_DELTA0, GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, false, true, false};

const PairCase kCases[] = {
    // The fog pair as the game draws it, and its variants: the fused loop.
    {"fog perspective keyed", kDarkenIterated, {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, true, true, true}},
    {"fog perspective", kDarkenIterated, {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, false, true, true}},
    {"fog affine keyed", kDarkenIterated, {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, true, true, false}},
    {"fog constant colours", kDarkenConstant, {7, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, true, true, true}},
    // Other modes: each draw's own loop, row by row.
    {"fog point sampled", kDarkenIterated, {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, true, false, true}},
    {"darken then opaque",
     kDarkenIterated,
     {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, true, true, true}},
    {"additive then additive",
     {2, GR_BLEND_ONE, GR_BLEND_ONE, false, true, false},
     {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, false, true, false}},
    // Different points: two draws.
    {"fog on other points", kDarkenIterated, {6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, true, true, true}, false},
};

void setState(const Draw& d, int alpha) {
    guColorCombineFunction(d.preset);
    grAlphaBlendFunction(d.blendSrc, d.blendDst, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    grConstantColorValue4(float(alpha), 90, 160, 230);
    grChromakeyMode(d.key ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
    const int filter = d.bilinear ? GR_TEXTUREFILTER_BILINEAR : GR_TEXTUREFILTER_POINT_SAMPLED;
    grTexFilterMode(GR_TMU0, filter, filter);
}

class PairTest : public BoardTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairTest, SamePixelsAsTheTwoDrawsOnRandomTriangles) {
    const PairCase& pc = GetParam();
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint16_t> texels(64 * 64);
    for (auto& t : texels)
        t = uint16_t(byte(rng) << 8 | byte(rng));
    for (size_t i = 0; i < texels.size(); i += 5)
        texels[i] = 0; // key-coloured
    useTexture(0, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels);
    std::vector<uint16_t> background(512 * 384);
    for (auto& p : background)
        p = uint16_t(byte(rng) << 8 | byte(rng));
    std::uniform_real_distribution<float> pos(-40.0f, 560.0f), size(1.0f, 90.0f), st(-300.0f, 600.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 120; ++round) {
        const float cx = pos(rng), cy = pos(rng) * 0.75f, sz = round % 10 == 0 ? 400.0f : size(rng);
        GrVertex a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            const float x = cx + sz * (unit(rng) - 0.5f), y = cy + sz * (unit(rng) - 0.5f);
            // The overlay: colours only; the textured draw: its own colours, texels and depths.
            a[k] = vtx(x, y, float(byte(rng)), float(byte(rng)), float(byte(rng)));
            const float oow = pc.second.perspective ? 0.05f + unit(rng) : 1.0f;
            b[k] = vtx(pc.samePoints ? x : x + 3, y, float(byte(rng)), float(byte(rng)), float(byte(rng)),
                       255, st(rng), st(rng), oow);
        }
        const int alpha = round % 3 == 0 ? 255 : byte(rng);
        auto draw = [&](bool paired, bool reference, int simd) {
            grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, GR_LFB_SRC_FMT_565, 512, 384, 1024,
                             background.data());
            glideUseReferencePipeline(reference);
            glideUseSimdLevel(simd);
            if (paired) glidePairBegin();
            setState(pc.first, 255);
            grDrawTriangle(&a[0], &a[1], &a[2]);
            setState(pc.second, alpha);
            grDrawTriangle(&b[0], &b[1], &b[2]);
            if (paired) glidePairEnd();
            return backPixels();
        };
        const std::vector<uint16_t> expected = draw(false, true, 0);
        ASSERT_EQ(draw(true, true, 0), expected) << pc.name << " round " << round << " reference";
        for (int simd = 0; simd <= glideBestSimdLevel(); ++simd)
            ASSERT_EQ(draw(true, false, simd), expected) << pc.name << " round " << round << " path " << simd;
        glideUseReferencePipeline(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PairTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// A fog pair whose overlay colour runs far past 255 leaves the 32-bit lanes of the fused loop on some
// rows and not on others; those rows take the row loops, and every pixel is still the two draws'.
TEST_F(BoardTest, AFogPairWhoseColoursLeaveTheLanesDrawsAsTheTwoDraws) {
    std::vector<uint16_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = i % 5 == 0 ? 0 : uint16_t(i * 40503u);
    useTexture(0, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels);
    // Red from -40000 at the top to 40000 at the bottom: 16.16 values past 2^31 at both ends.
    GrVertex a[3] = {vtx(20, 10, -40000, 100, 0), vtx(300, 150, 0, 100, 0), vtx(40, 290, 40000, 100, 0)};
    GrVertex b[3] = {vtx(20, 10, 200, 90, 40, 255, 0, 0, 0.5f), vtx(300, 150, 60, 220, 90, 255, 60, 0),
                     vtx(40, 290, 120, 30, 250, 255, 0, 60, 0.8f)};
    auto draw = [&](bool paired, bool reference, int simd) {
        clearBack(0xC618);
        glideUseReferencePipeline(reference);
        glideUseSimdLevel(simd);
        if (paired) glidePairBegin();
        setState(kDarkenIterated, 255);
        grDrawTriangle(&a[0], &a[1], &a[2]);
        setState({6, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, true, true, true}, 160);
        grDrawTriangle(&b[0], &b[1], &b[2]);
        if (paired) glidePairEnd();
        return backPixels();
    };
    const std::vector<uint16_t> expected = draw(false, true, 0);
    glideUseReferencePipeline(false);
    // Both clamps show: the overlay takes nothing off red at the top and all of it at the bottom.
    EXPECT_NE(expected[size_t(14 * 512 + 24)], expected[size_t(284 * 512 + 40)]);
    for (int simd = 0; simd <= glideBestSimdLevel(); ++simd)
        EXPECT_EQ(draw(true, false, simd), expected) << "path " << simd;
}

class PairHold : public BoardTest {};

// A held first triangle is drawn before anything else reaches the buffers: by glidePairEnd when no
// second comes, and before a third triangle when it does.
TEST_F(PairHold, AHeldTriangleIsDrawnBeforeLaterDrawsAndAtTheEnd) {
    const uint16_t red = rgb565(255, 0, 0), blue = rgb565(0, 0, 255), green = rgb565(0, 255, 0);
    clearBack(0);
    glidePairBegin();
    flatOpaque(255, 0, 0);
    rect(10, 10, 20, 20); // two triangles: the second is not on the first's points
    glidePairEnd();
    EXPECT_EQ(countPixels(red), 100);

    glidePairBegin();
    flatOpaque(0, 0, 255);
    GrVertex v[3] = {vtx(30, 30), vtx(40, 30), vtx(30, 40)};
    grDrawTriangle(&v[0], &v[1], &v[2]);
    EXPECT_EQ(backPixel(31, 31), blue) << "reading the buffer draws what is held";
    flatOpaque(0, 255, 0);
    grDrawTriangle(&v[0], &v[1], &v[2]); // the pair: the second covers the first
    grDrawTriangle(&v[0], &v[1], &v[2]); // a third: drawn as usual
    glidePairEnd();
    EXPECT_EQ(backPixel(31, 31), green);
    EXPECT_EQ(countPixels(blue), 0);

    glidePairBegin();
    flatOpaque(0, 0, 255);
    grDrawTriangle(&v[0], &v[1], &v[2]);
    glidePairEnd();
    EXPECT_EQ(backPixel(31, 31), blue);
}

} // namespace
