#include "game/render/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/render/geometry.h"
#include "platform/headless/framecapture.h"
#include "support/fatal_trap.h"
#include "support/golden.h"
#include "support/textfixture.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

struct Glyph {
    int code, x, y, colour;
    bool operator==(const Glyph&) const = default;
};

void PrintTo(const Glyph& g, std::ostream* os) {
    *os << "{0x" << std::hex << g.code << std::dec << ", " << g.x << ", " << g.y << ", " << g.colour << "}";
}

std::vector<Glyph> queued() {
    std::vector<Glyph> v;
    for (int i = 0; i < gGlyphQueue.count; ++i) {
        const GlyphEntry& e = gGlyphQueue.entries[i];
        v.push_back({uint8_t(e.code), e.x, e.y, e.colour});
    }
    return v;
}

class Text : public ::testing::Test {
  protected:
    void SetUp() override {
        gameStateReset();
        textStateReset();
        transformRegsReset();
    }
};

constexpr int B = 0x80; // big-font bit

struct LayoutCase {
    const char* format;
    int font;
    std::vector<Glyph> glyphs;
};

TEST_F(Text, LaysOutGlyphsByTheEscapes) {
    const LayoutCase cases[] = {
        {"AB", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 18, 16, 0}}},
        {"A\tB", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 50, 16, 0}}},
        {"A B_C", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 26, 16, 0}, {'C', 42, 16, 0}}},
        {"AB\nC", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 18, 16, 0}, {'C', 10, 28, 0}}},
        {"AB\rC", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 18, 16, 0}, {'C', 10, 16, 0}}},
        {"A#2B#1C", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 18, 16, 2}, {'C', 26, 16, 1}}},
        {"5%%", TEXT_SMALL, {{'5', 10, 16, 0}, {'%', 18, 16, 0}}},
        {"A%qB", TEXT_SMALL, {{'A', 10, 16, 0}, {'B', 18, 16, 0}}},
        {"ab", TEXT_SMALL, {{'a', 10, 16, 0}, {'b', 18, 16, 0}}},
        // A box: position and size entries, low 8 bits only, and the position does not move.
        {"A@CEB", TEXT_SMALL, {{'A', 10, 16, 0}, {0x40, 18, 16, 0}, {0x40, 5, 3, 0}, {'B', 18, 16, 0}}},
        // Ending inside an escape ends the text.
        {"A#", TEXT_SMALL, {{'A', 10, 16, 0}}},
        {"A@C", TEXT_SMALL, {{'A', 10, 16, 0}}},
        {"A%", TEXT_SMALL, {{'A', 10, 16, 0}}},
        {"AB", TEXT_BIG, {{'A' | B, 40, 48, 0}, {'B' | B, 82, 48, 0}}},
        {"A\tB", TEXT_BIG, {{'A' | B, 40, 48, 0}, {'B' | B, 250, 48, 0}}},
        {"A\nB", TEXT_BIG, {{'A' | B, 40, 48, 0}, {'B' | B, 40, 96, 0}}},
        {"A@CE", TEXT_BIG, {{'A' | B, 40, 48, 0}, {0xC0, 82, 48, 0}, {0xC0, 5, 3, 0}}},
        // Three lines below home, one cell right of x = 40, in the circling wobble.
        {"$#2\n\n\n GO", TEXT_BIG, {{'G' | B, 82, 192, 2}, {'O' | B, 124, 192, 2}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.format);
        textStateReset();
        if (c.font == TEXT_BIG)
            textPrintBig(c.format, nullptr);
        else
            textPrint(c.format, nullptr);
        EXPECT_EQ(queued(), c.glyphs);
    }
}

TEST_F(Text, ConversionsQueueTheirCharactersAsText) {
    textPrint("%d|%x", -5, 255);
    EXPECT_EQ(queued(),
              (std::vector<Glyph>{
                  {'-', 10, 16, 0}, {'5', 18, 16, 0}, {'|', 26, 16, 0}, {'f', 34, 16, 0}, {'f', 42, 16, 0}}));
    // In a %s argument only the newline is an escape: ' ', '_', '#', '@' are glyphs.
    textStateReset();
    textPrint("%s!", "a _#@\nb");
    EXPECT_EQ(queued(), (std::vector<Glyph>{{'a', 10, 16, 0},
                                            {' ', 18, 16, 0},
                                            {'_', 26, 16, 0},
                                            {'#', 34, 16, 0},
                                            {'@', 42, 16, 0},
                                            {'b', 10, 28, 0},
                                            {'!', 18, 28, 0}}));
}

TEST_F(Text, PositionsPersistBetweenPrintsAndBigHomeResetsDepthAndScale) {
    textPrint("AB");
    textPrint("C");
    EXPECT_EQ(queued().back(), (Glyph{'C', 26, 16, 0}));
    setBigTextDepth(540);
    setBigTextScale(-6000);
    EXPECT_EQ(gBigFont.scaleWhole, -1);
    EXPECT_EQ(gBigFont.scaleFraction, -1904);
    setBigTextPos(100, 100);
    textPrintBig("A\n$B");
    EXPECT_EQ(queued().back(), (Glyph{'B' | B, 40, 48, 0}));
    EXPECT_EQ(gBigFont.depth, 320);
    EXPECT_EQ(gBigFont.scaleWhole * 4096 + gBigFont.scaleFraction, 16384);
}

TEST_F(Text, PositionSettersScaleTwoHundredFortyLineUnits) {
    setTextPos(100, 160);
    EXPECT_EQ(gGlyphQueue.smallX, 100);
    EXPECT_EQ(gGlyphQueue.smallY, 256);
    setTextPos(0, -5); // neither is above 0: both kept
    EXPECT_EQ(gGlyphQueue.smallX, 100);
    EXPECT_EQ(gGlyphQueue.smallY, 256);
    setTextPos(7, 239); // 239 x 384 / 240 = 382.4
    EXPECT_EQ(gGlyphQueue.smallY, 382);
    setTextPosRaw(5, 239);
    EXPECT_EQ(gGlyphQueue.smallX, 5);
    EXPECT_EQ(gGlyphQueue.smallY, 239);
    setBigTextPos(-3, -48); // always set; -76.8 truncates toward zero
    EXPECT_EQ(gGlyphQueue.bigX, -3);
    EXPECT_EQ(gGlyphQueue.bigY, -76);
}

TEST_F(Text, CentredPrintingStartsHalfTheWidthLeftOfTheMiddle) {
    EXPECT_EQ(smallTextWidth("ABCDE"), 40);
    EXPECT_EQ(textWidth(TEXT_BIG, "ABCDE"), 210);
    EXPECT_EQ(textWidth(TEXT_SMALL, "ABCDE"), 40);
    textPrintCentred("ABCDE", 160);
    EXPECT_EQ(queued().front(), (Glyph{'A', 256 - 20, 256, 0}));
}

TEST_F(Text, BigLinesAreCentredOneLineApartAndKeepTheirColour) {
    // Line 1: 2 characters from (512 - 42) / 2; line 2 (colour kept): 3 from (512 - 84) / 2, 48 lines
    // lower in 240-line units; line 3 has a colour other than 1 and 2 and is not printed.
    textPrintBigLines("#1AB\nCDE\n#3XY", 10);
    EXPECT_EQ(queued(), (std::vector<Glyph>{{'A' | B, 235, 16, 1},
                                            {'B' | B, 277, 16, 1},
                                            {'C' | B, 214, 92, 1},
                                            {'D' | B, 256, 92, 1},
                                            {'E' | B, 298, 92, 1}}));
    // Only 39 characters are taken.
    textStateReset();
    textPrintBigLines("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!,.-+", 0);
    EXPECT_EQ(gGlyphQueue.count, 39);
}

TEST_F(Text, CentredLinesStayRightOfTheMargin) {
    // Line 2 is 36 cells wide: centred on 100 it would start at -44 and is held at 10. Lines are 12
    // apart in 240-line units.
    textPrintLinesCentred(TEXT_SMALL, "AB\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 100, 10);
    EXPECT_EQ(queued()[0], (Glyph{'A', 92, 16, 0}));
    EXPECT_EQ(queued()[2], (Glyph{'A', 10, 35, 0}));
    EXPECT_EQ(gGlyphQueue.count, 2 + 36);
}

TEST_F(Text, TheQueueHoldsFiveHundredElevenGlyphs) {
    const std::string line(600, 'A');
    textPrint("%s", line.c_str());
    ASSERT_EQ(gGlyphQueue.count, kGlyphQueueEntries);
    EXPECT_EQ(gGlyphQueue.entries[510].x, 10 + 510 * 8);
    textQueueGlyph('B', 1, 2, 0);
    EXPECT_EQ(gGlyphQueue.count, kGlyphQueueEntries);
    EXPECT_EQ(gGlyphQueue.entries[510].code, 'A');
}

// --- With the board and the font ---

TEST(TextDrawing, SmallFlushDrawsTwoTrianglesPerVisibleGlyphAndLeavesBigOnes) {
    TextBoard board;
    textPrint("A B@CE");
    textPrintBig("Z");
    glideTraceEnable(true);
    flushSmallText();
    int triangles = 0, boxes = 0;
    for (const std::string& line : glideTrace()) {
        triangles += line.rfind("grDrawTriangle", 0) == 0;
        boxes += line == "grAlphaBlendFunction(0,6,0,0)";
    }
    EXPECT_EQ(triangles, 2 + 2 + 2); // 'A', 'B' and the box; ' ' and the big 'Z' draw nothing here
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(gGlyphQueue.entries[gGlyphQueue.count - 1].code, int8_t('Z' | B));
}

TEST(TextDrawing, ABoxCutOffByAFullQueueIsNotDrawn) {
    TextBoard board;
    for (int i = 0; i < kGlyphQueueEntries - 1; ++i)
        textQueueGlyph(' ', 0, 0, 0);
    textPrint("@CE");
    ASSERT_EQ(gGlyphQueue.count, kGlyphQueueEntries);
    glideTraceEnable(true);
    flushSmallText();
    EXPECT_TRUE(glideTrace().empty());
}

TEST(TextDrawing, LowerCaseDrawsAsCapitals) {
    TextBoard board;
    textPrint("Ab\naB");
    flushSmallText();
    grBufferSwap(0);
    // The two lines, 12 pixels apart, look the same.
    const uint16_t* p = glideFrontBuffer();
    for (int y = 16; y < 24; ++y)
        for (int x = 10; x < 26; ++x)
            ASSERT_EQ(p[y * 512 + x], p[(y + 12) * 512 + x]) << x << "," << y;
    EXPECT_NE(std::count(p + 16 * 512, p + 24 * 512, 0), 8 * 512); // and something was drawn
}

TEST(TextDrawing, BigFlushWithoutLettersFallsBackToSmallGlyphsAndRestoresTheProjection) {
    TextBoard board;
    CameraState camera{};
    camera.projection = 400;
    gGameState->camera = &camera;
    textPrintBig("HI");
    glideTraceEnable(true);
    flushBigText();
    int triangles = 0;
    for (const std::string& line : glideTrace())
        triangles += line.rfind("grDrawTriangle", 0) == 0;
    EXPECT_EQ(triangles, 4);
    EXPECT_EQ(gGlyphQueue.entries[0].code, ' ');
    EXPECT_EQ(gGlyphQueue.entries[1].code, ' ');
    EXPECT_EQ(gTransformRegs.projection, 400);
    EXPECT_EQ(gTransformRegs.nearLimit, 200);
    EXPECT_EQ(gGlyphQueue.bigX, kBigHomeX);
}

TEST(TextGolden, ALineOfSmallTextWithABox) {
    TextBoard board;
    board.fillBackground(40, 90, 160);
    textPrint("@FBHELLO, WORLD! 0123456789\nTHE QUICK BROWN FOX: (a+b)*c=42%%");
    flushSmallText();
    grBufferSwap(0);
    expectGoldenFrame("text_small", "032c770ce894d9ff");
}

TEST(TextGolden, BigTextFallsBackToSmallGlyphsAtBigPositions) {
    TextBoard board;
    board.fillBackground(120, 40, 40);
    textPrintBig("$#2\n\n\n GAME OVER");
    textPrintBigLines("#1LEVEL 1\nREADY", 40);
    flushBigText();
    grBufferSwap(0);
    expectGoldenFrame("text_big", "fcb66e4dab31f480");
}

// --- Loading ---

TEST(FontLoading, DownloadsAtTheCursorAndKeepsTextureToOneTwoMegabytePage) {
    constexpr uint32_t kFontBytes = 256 * 64 * 2;
    struct Case {
        uint32_t cursor, end;
        uint32_t start, next;
        bool downloaded;
    };
    const Case cases[] = {
        {0x1000, 0x400000, 0x1000, 0x1000 + kFontBytes, true},
        {0x1FC000, 0x400000, 0x200000, 0x200000 + kFontBytes, true}, // would straddle 2 MB
        {0x400000 - kFontBytes, 0x400000, 0x400000 - kFontBytes, 0x400000 - kFontBytes, false}, // no room
        {0x1FC000, 0x205000, 0x200000, 0x200000 + kFontBytes, false}, // no room on the next page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        TextBoard board;
        textureMemoryNext = c.cursor;
        textureMemoryEnd = c.end;
        glideTraceEnable(true);
        loadFont();
        bool downloaded = false;
        for (const std::string& line : glideTrace())
            downloaded |= line.rfind("grTexDownloadMipMap", 0) == 0;
        EXPECT_EQ(FontTexture.startAddress, c.start);
        EXPECT_EQ(textureMemoryNext, c.next);
        EXPECT_EQ(downloaded, c.downloaded);
        EXPECT_EQ(FontTexture.info.largeLod, GR_LOD_256);
        EXPECT_EQ(FontTexture.info.aspectRatio, GR_ASPECT_4x1);
    }
}

TEST(FontLoading, MissingOrTruncatedFontIsFatal) {
    TextBoard board;
    const std::vector<uint8_t> whole = tex3dfBytes(tex3dfFont(kDemoFontGlyphs));
    for (size_t keep : {size_t(0), size_t(20), whole.size() - 1}) {
        SCOPED_TRACE(keep);
        writeTestFont(std::vector<uint8_t>(whole.begin(), whole.begin() + keep));
        const std::string path = std::string(dataDirectory) + "\\font.3df";
        EXPECT_EQ(expectFatal([] { loadFont(); }).message, "Cannot load font\n" + path);
    }
    writeTestFont(whole);
    std::remove((std::string(dataDirectory) + "/font.3df").c_str());
    EXPECT_EQ(expectFatal([] { loadFont(); }).message,
              "Cannot load font\n" + std::string(dataDirectory) + "\\font.3df");
}

TEST(FontLoading, ArenaOverrunPrintsOnScreenAndPresentsAFrame) {
    uint64_t shown;
    int32_t shortfall;
    {
        TextBoard board;
        memPackAlloc(uint32_t(kMemPackInitialFree)); // the fixture already holds some: an overrun
        shortfall = -gMemPack.marks[gMemPack.level].free;
        EXPECT_EQ(gGlyphQueue.count, 0); // flushed by the presented frame
        shown = frontBufferHash();
    }
    TextBoard board;
    textPrint("ERROR: MemPack - out of memory by %d bytes\n", shortfall);
    flushSmallText();
    grBufferSwap(0);
    EXPECT_EQ(shown, frontBufferHash());
}

TEST(FontLoading, AssertionReportIsOnScreenBeforeTheProgramEnds) {
    uint64_t shown;
    {
        TextBoard board;
        EXPECT_EQ(expectFatal([] { assertFailed("C:\\src\\core\\mempack.c", 42); }).message,
                  "Failed Assertion: mempack.c, line 42");
        shown = frontBufferHash();
    }
    TextBoard board;
    textPrint("\nAssertion failed: mempack.c, line 42\n");
    flushSmallText();
    grBufferSwap(0);
    EXPECT_EQ(shown, frontBufferHash());
}

} // namespace
