// The board's call layer: hardware report, window, state save and restore, the call trace, reset.
#include "tests/platform/glide/boardfixture.h"

#include <cmath>
#include <vector>

using namespace boardtest;

namespace {

// Checks the calls around drawing by their visible results: return codes, trace strings, pixels
// and texture memory read back. The calls take no device handle, so failure switches, trace and
// combine settings hold from one call to the next, and the order inside a test matters. Draws
// reach the last test through recordDraw, which the board calls back and which appends to
// gRecorded for comparison afterwards. Tests that switch on simulated failures or a recorder
// switch them off again before they end.
class Calls : public BoardTest {};

TEST_F(Calls, HardwareReportIsOneVoodooWithOneTextureUnit) {
    GrHwConfiguration hw{};
    ASSERT_EQ(grSstQueryHardware(&hw), FXTRUE);
    EXPECT_EQ(hw.num_sst, 1);
    EXPECT_EQ(hw.SSTs[0].type, GR_SSTTYPE_VOODOO);
    EXPECT_EQ(hw.SSTs[0].sstBoard.VoodooConfig.nTexelfx, 1);
    EXPECT_EQ(hw.SSTs[0].sstBoard.VoodooConfig.sliDetect, FXFALSE);
}

TEST_F(Calls, SimulatedFailuresReachTheCaller) {
    GrHwConfiguration hw{};
    // The first flag makes the hardware query fail, the second the window open; each is raised
    // alone so that one failure can't hide the other.
    glideSimulateFailure(true, false);
    EXPECT_EQ(grSstQueryHardware(&hw), FXFALSE);
    glideSimulateFailure(false, true);
    grSstWinClose();
    EXPECT_EQ(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                           GR_ORIGIN_UPPER_LEFT, 2, 0),
              FXFALSE);
    // The failure holds until it is cleared here; the same open call then succeeds, which also
    // leaves a window open at the end.
    glideSimulateFailure(false, false);
    EXPECT_EQ(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                           GR_ORIGIN_UPPER_LEFT, 2, 0),
              FXTRUE);
}

TEST_F(Calls, TraceRecordsEachCallWithItsArguments) {
    glideTraceEnable(true);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    grConstantColorValue4(128, 255, 255, 255);
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    GrTexInfo info{GR_LOD_8, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_YIQ_422, 0};
    grTexSource(GR_TMU0, 4096, GR_MIPMAPLEVELMASK_BOTH, &info);
    GrVertex a = vtx(0, 0), b = vtx(1, 0), c = vtx(0, 1);
    grDrawTriangle(&a, &b, &c);
    grBufferSwap(1);
    // The texture info is traced as its first four fields, {5,0,3,1}, without the data pointer,
    // and a triangle without its vertices. Whole vectors are compared, so an extra, missing or
    // reordered entry fails too.
    std::vector<std::string> expected = {
        "grAlphaBlendFunction(4,5,4,0)",
        "grConstantColorValue4(128,255,255,255)",
        "guColorCombineFunction(7)",
        "grChromakeyMode(0)",
        "grTexSource(0,4096,3,{5,0,3,1})",
        "grDrawTriangle()",
        "grBufferSwap(1)",
    };
    EXPECT_EQ(glideTrace(), expected);
    glideTraceClear();
    EXPECT_TRUE(glideTrace().empty());
    glideTraceEnable(false);
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    EXPECT_TRUE(glideTrace().empty());
}

TEST_F(Calls, SavedStateRestoresCombineBlendAndKey) {
    // A white texel modulated by the constant colour, keyed, blended additively.
    useTexture(0, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, {0xFFFF});
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0);
    grConstantColorValue4(255, 0, 255, 0);
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
    GrState saved;
    grGlideGetState(&saved);
    // Overwrites the saved state. If this red survived the restore, the pixel below would stay
    // pure red instead of turning yellow.
    flatOpaque(255, 0, 0);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    grGlideSetState(&saved);
    clearBack(rgb565(255, 0, 0));
    rect(0, 0, 4, 4, 0, 0, 256, 256);
    EXPECT_EQ(backPixel(1, 1), rgb565(255, 255, 0)); // red + green: the saved blend and colour
}

TEST_F(Calls, ResetReturnsToPowerOn) {
    glideTraceEnable(true);
    flatOpaque(255, 255, 255);
    rect(0, 0, 8, 8);
    // Brings the white square to the front buffer, so the zero read there after the reset is the
    // reset's doing.
    grBufferSwap(1);
    glideReset();
    EXPECT_TRUE(glideTrace().empty());
    EXPECT_EQ(glideFrontBuffer()[0], 0);
    grDrawTriangle(nullptr, nullptr, nullptr); // closed window, no trace: nothing happens
    EXPECT_TRUE(glideTrace().empty());
}

} // namespace

namespace {

struct Recorded {
    int kind, count;
    float firstX;
};
// Global because the recorder is a plain function with no context argument.
std::vector<Recorded> gRecorded;

void recordDraw(int kind, int count, const GrVertex* v) {
    // Pair markers arrive with count 0, so no vertex is read for them and -1 stands in.
    gRecorded.push_back({kind, count, count > 0 ? v[0].x : -1});
}

} // namespace

// The draw recorder sees each draw the board accepts, with its vertices, and the pair markers, in
// order; the state a draw was made with reads back; texture memory loaded whole reads back.
TEST_F(Calls, TheDrawRecorderSeesAcceptedDrawsAndPairsInOrder) {
    gRecorded.clear();
    glideSetDrawRecorder(recordDraw);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
    GrVertex v[4] = {vtx(1, 1), vtx(9, 1), vtx(9, 9), vtx(1, 9)};
    GrVertex bad = vtx(1, 1);
    bad.x = std::nanf("");
    glidePairBegin();
    grDrawTriangle(&v[0], &v[1], &v[2]);
    grDrawTriangle(&bad, &v[1], &v[2]); // refused: not recorded
    glidePairEnd();
    grDrawPlanarPolygonVertexList(4, v);
    grDrawLine(&v[2], &v[3]);
    glideSetDrawRecorder(nullptr);
    grDrawTriangle(&v[0], &v[1], &v[2]);
    // Stops the test here on a wrong count, before the loop indexes five entries.
    ASSERT_EQ(gRecorded.size(), 5u);
    // Kinds 3 and 4 are the pair's begin and end, 0 a triangle, 1 a polygon, 2 a line. The line
    // starts at v[2], hence x 9.
    const Recorded expected[5] = {{3, 0, -1}, {0, 3, 1}, {4, 0, -1}, {1, 4, 1}, {2, 2, 9}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gRecorded[size_t(i)].kind, expected[i].kind) << i;
        EXPECT_EQ(gRecorded[size_t(i)].count, expected[i].count) << i;
        EXPECT_EQ(gRecorded[size_t(i)].firstX, expected[i].firstX) << i;
    }
    const GlideDrawState d = glideDrawState();
    EXPECT_EQ(d.blendSrc, GR_BLEND_SRC_ALPHA);
    EXPECT_EQ(d.blendDst, GR_BLEND_ONE);

    std::vector<uint8_t> memory(kGlideTextureMemoryBytes);
    // Multiplying by 7 modulo 256 gives neighbouring bytes different values (byte 37 holds 259 -
    // 256 = 3), so misplaced bytes show unless shifted by a multiple of 256.
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = uint8_t(i * 7);
    // Only a pointer is passed, so the buffer must span the full texture memory size.
    glideLoadTextureMemory(memory.data());
    EXPECT_EQ(std::vector<uint8_t>(glideTextureMemory(), glideTextureMemory() + kGlideTextureMemoryBytes),
              memory);
}
