/*
 * Checks text from print call to pixels. Print calls turn a format string into glyph entries in
 * the global gGlyphQueue, which the layout tests read back. The small and big flushes then draw
 * and blank their own entries, and the drawing tests judge them by the Glide call trace, the front
 * buffer or the packets in the ordering table. Queue, print positions, depth and scale are globals
 * that outlive a print, so layout tests reset them first and drawing tests begin with a new
 * TextBoard. The last groups cover big letters drawn as models, font loading, and messages shown
 * on screen when memory or an assertion fails.
 */
#include "game/render/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/3dfx/packetdraw.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/objects/object.h"
#include "game/render/geometry.h"
#include "game/render/primpacket.h"
#include "game/render/sinetable.h"
#include "platform/glide/testhooks.h"
#include "platform/headless/framecapture.h"
#include "support/fatal_trap.h"
#include "support/golden.h"
#include "support/textfixture.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/hudwriter.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

// A queue entry copied into plain ints, so that a whole expected layout can be written as a list
// and compared in one go.
struct Glyph {
    int code, x, y, colour;
    bool operator==(const Glyph&) const = default;
};

// GoogleTest finds this overload by argument type and uses it when a comparison fails. The code is
// in hex because the big-font bit shows there at once: a big 'A' prints as 0xc1.
void PrintTo(const Glyph& g, std::ostream* os) {
    *os << "{0x" << std::hex << g.code << std::dec << ", " << g.x << ", " << g.y << ", " << g.colour << "}";
}

// Copies the live part of the queue in print order. The cast to uint8_t keeps big letters
// positive: with bit 0x80 set, a signed code would come out below zero and never equal 'A' | B.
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
    // Print positions carry over from one print to the next, so without these resets a test's
    // expected coordinates would depend on which tests ran before it.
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

// The text state as the program starts, read before any test or reset runs.
struct TextAtStart {
    int32_t smallX, smallY, bigX, bigY, depth, scale;
};
// Initialised at namespace scope, before main starts the tests. Read inside a test, the same
// fields would hold whatever the last reset or print left. The scale is joined from its two parts
// into one number in 4096ths, so 16384 means 4.0.
const TextAtStart kTextAtStart = {gGlyphQueue.smallX, gGlyphQueue.smallY, gGlyphQueue.bigX,
                                  gGlyphQueue.bigY,   gBigFont.depth,     gBigFont.scaleWhole * 4096 + gBigFont.scaleFraction};

TEST(TextAtStartUp, LettersPrintedWithoutAHomeEscapeUseTheDefaults) {
    const struct {
        const char* what;
        int32_t value, want;
    } cases[] = {
        {"small x", kTextAtStart.smallX, 10}, {"small y", kTextAtStart.smallY, 16},
        {"big x", kTextAtStart.bigX, 40},     {"big y", kTextAtStart.bigY, 48},
        {"depth", kTextAtStart.depth, 320},   {"scale", kTextAtStart.scale, 16384},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.want) << c.what;
}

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
    // Each case starts again from home. Otherwise the second format would go on where the first
    // one stopped.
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
    // The newline inside the argument returns to the left edge and goes down 12, and the '!' after
    // the conversion carries on from there, at x 18 on the lower line.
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
    // Two cells from x 10 leave the position at 26, which is where the next print puts its 'C'.
    textPrint("AB");
    textPrint("C");
    EXPECT_EQ(queued().back(), (Glyph{'C', 26, 16, 0}));
    setBigTextDepth(540);
    // The split truncates toward zero, so both parts are negative: -6000 = -1 x 4096 - 1904.
    // Rounding down would give -2 and 2192 instead.
    setBigTextScale(-6000);
    EXPECT_EQ(gBigFont.scaleWhole, -1);
    EXPECT_EQ(gBigFont.scaleFraction, -1904);
    // Moves away from home and, with the depth and scale set above, gives the '$' three things to
    // undo. The 'B' after it lands on (40, 48) although the newline had moved the position down.
    setBigTextPos(100, 100);
    textPrintBig("A\n$B");
    EXPECT_EQ(queued().back(), (Glyph{'B' | B, 40, 48, 0}));
    EXPECT_EQ(gBigFont.depth, 320);
    EXPECT_EQ(gBigFont.scaleWhole * 4096 + gBigFont.scaleFraction, 16384);
}

TEST_F(Text, PositionSettersScaleTwoHundredFortyLineUnits) {
    // Only y is scaled, by 384 / 240: 160 becomes 256, while x is already in pixels.
    setTextPos(100, 160);
    EXPECT_EQ(gGlyphQueue.smallX, 100);
    EXPECT_EQ(gGlyphQueue.smallY, 256);
    setTextPos(0, -5); // neither is above 0: both kept
    EXPECT_EQ(gGlyphQueue.smallX, 100);
    EXPECT_EQ(gGlyphQueue.smallY, 256);
    setTextPos(7, 239); // 239 x 384 / 240 = 382.4
    EXPECT_EQ(gGlyphQueue.smallY, 382);
    // The raw setter stores y as given: 239 stays 239, where setTextPos made it 382.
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
    // The second argument is y in 240-line units, so 160 becomes 256. The text is 40 wide and
    // starts 20 left of the screen's middle at 256.
    textPrintCentred("ABCDE", 160);
    EXPECT_EQ(queued().front(), (Glyph{'A', 256 - 20, 256, 0}));
}

TEST_F(Text, BigLinesAreCentredOneLineApartAndKeepTheirColour) {
    // Line 1: 2 characters from (512 - 42) / 2; line 2 (colour kept): 3 from (512 - 84) / 2, 48 lines
    // lower in 240-line units; line 3 has a colour other than 1 and 2 and is not printed.
    textPrintBigLines("#1AB\nCDE\n#3XY", 10);
    // The y values come from scaling after the line step is added: 10 x 1.6 = 16, then (10 + 48) x
    // 1.6 = 92.8, truncated to 92.
    EXPECT_EQ(queued(), (std::vector<Glyph>{{'A' | B, 235, 16, 1},
                                            {'B' | B, 277, 16, 1},
                                            {'C' | B, 214, 92, 1},
                                            {'D' | B, 256, 92, 1},
                                            {'E' | B, 298, 92, 1}}));
    // Only 39 characters are taken.
    textStateReset();
    // The string has 26 + 10 + 5 = 41 characters, two more than are queued.
    textPrintBigLines("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!,.-+", 0);
    EXPECT_EQ(gGlyphQueue.count, 39);
}

TEST_F(Text, CentredLinesStayRightOfTheMargin) {
    // Line 2 is 36 cells wide: centred on 100 it would start at -44 and is held at 10. Lines are 12
    // apart in 240-line units.
    textPrintLinesCentred(TEXT_SMALL, "AB\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 100, 10);
    // "AB" is 16 wide, so it starts at 100 - 8 = 92. The second line's y is (10 + 12) x 1.6 =
    // 35.2, truncated to 35, and its first glyph is entry 2 because the first line queued two.
    EXPECT_EQ(queued()[0], (Glyph{'A', 92, 16, 0}));
    EXPECT_EQ(queued()[2], (Glyph{'A', 10, 35, 0}));
    EXPECT_EQ(gGlyphQueue.count, 2 + 36);
}

TEST_F(Text, TheQueueHoldsFiveHundredElevenGlyphs) {
    // Longer than the queue, so the print has to stop by itself. Lines do not wrap: the last glyph
    // kept is at x 10 + 510 x 8 = 4090, far off the screen.
    const std::string line(600, 'A');
    textPrint("%s", line.c_str());
    ASSERT_EQ(gGlyphQueue.count, kGlyphQueueEntries);
    EXPECT_EQ(gGlyphQueue.entries[510].x, 10 + 510 * 8);
    // A glyph queued when the queue is full is dropped. It neither raises the count nor overwrites
    // the last entry.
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
        // Triangles are matched by prefix because their arguments follow on the same line. The box
        // is recognised by the one blend setting that goes with it, so that line must match in
        // full.
        triangles += line.rfind("grDrawTriangle", 0) == 0;
        boxes += line == "grAlphaBlendFunction(0,6,0,0)";
    }
    EXPECT_EQ(triangles, 2 + 2 + 2); // 'A', 'B' and the box; ' ' and the big 'Z' draw nothing here
    EXPECT_EQ(boxes, 1);
    // The big letter is still queued for flushBigText. The cast matches the signed code in the
    // entry: 'Z' | 0x80 is 218 as an int but -38 as int8_t.
    EXPECT_EQ(gGlyphQueue.entries[gGlyphQueue.count - 1].code, int8_t('Z' | B));
}

TEST(TextDrawing, ABoxCutOffByAFullQueueIsNotDrawn) {
    TextBoard board;
    // Leaves exactly one free entry. A box needs two, so its position fits and its size is lost.
    // The fillers are spaces, which draw nothing, so any call in the trace would come from the
    // half box.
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
    // The flush draws to the back buffer; the swap makes the result readable through
    // glideFrontBuffer.
    grBufferSwap(0);
    // The two lines, 12 pixels apart, look the same.
    const uint16_t* p = glideFrontBuffer();
    // Covers two cells of 8 x 8 pixels. Each column pairs a capital with its lower-case form, 'A'
    // over 'a' and 'b' over 'B', so both directions are compared.
    for (int y = 16; y < 24; ++y)
        for (int x = 10; x < 26; ++x)
            ASSERT_EQ(p[y * 512 + x], p[(y + 12) * 512 + x]) << x << "," << y;
    // Two blank lines would also be equal. This fails if all 4096 pixels of the eight rows are
    // zero.
    EXPECT_NE(std::count(p + 16 * 512, p + 24 * 512, 0), 8 * 512); // and something was drawn
}

TEST(TextDrawing, BigFlushWithoutLettersFallsBackToSmallGlyphsAndRestoresTheProjection) {
    TextBoard board;
    CameraState camera{};
    // The test puts 400 nowhere but in the camera, so finding it in the transform registers
    // afterwards shows that the flush put the camera's projection back. The near limit goes with
    // it, at half the value.
    camera.projection = 400;
    gGameState->camera = &camera;
    textPrintBig("HI");
    glideTraceEnable(true);
    flushBigText();
    int triangles = 0;
    for (const std::string& line : glideTrace())
        triangles += line.rfind("grDrawTriangle", 0) == 0;
    EXPECT_EQ(triangles, 4);
    // Drawn entries are turned into spaces, which flushes skip, so a later flush does not draw
    // them a second time.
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
    expectGoldenFrame("text_small", "8f95a2835f18f827");
}

TEST(TextGolden, BigTextFallsBackToSmallGlyphsAtBigPositions) {
    TextBoard board;
    board.fillBackground(120, 40, 40);
    textPrintBig("$#2\n\n\n GAME OVER");
    textPrintBigLines("#1LEVEL 1\nREADY", 40);
    flushBigText();
    grBufferSwap(0);
    expectGoldenFrame("text_big", "fe7a88e6330cf6d8");
}

// --- Big letters ---

// The demo glyphs as the level's "fonts___" type: letters of 5 x 7 boxes of 5 units.
ObjectDef* loadBigFont(uint32_t colour = 0x2040C0F0) {
    buildSineTable();
    ImageWriter w;
    w.place(16);
    const uint32_t def = placeBigFontType(w, kDemoFontGlyphs, colour);
    // The writer deals in offsets, so the type has an address only once the image is in the arena.
    // Storing it in bigFontDef is what switches big text from small glyphs to models. Call this
    // after making the TextBoard, as the tests here do.
    bigFontDef = ptr32<ObjectDef>(loadImageInArena(w) + def);
    return bigFontDef;
}

// Every packet at entry 0, in the order met.
std::vector<Addr32> nearPackets(const OrderingTable* table) {
    std::vector<Addr32> out;
    // Entry and packets alike keep their link in the word at offset 4, and 0xFFFFFFFF ends the
    // chain.
    for (Addr32 a = rd32(ptr32<uint8_t>(orderingEntry(table, 0), 8) + 4); a != 0xFFFFFFFF;
         a = rd32(ptr32<uint8_t>(a, 8) + 4))
        out.push_back(a);
    return out;
}

struct Box {
    // Starts inside out so that the first corner replaces all four limits. With no triangles drawn
    // it stays that way and the width is -19998, which no size check could take for a letter.
    int x0 = 9999, y0 = 9999, x1 = -9999, y1 = -9999;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

// The screen box of the letter triangles drawn, and the triangles' bytes (to compare pictures).
struct Letters {
    Box box;
    std::vector<uint8_t> bytes;
    size_t triangles = 0;
};
Letters lettersDrawn(TextBoard& board) {
    Letters l;
    for (Addr32 a : nearPackets(board.table)) {
        const uint8_t* p = ptr32<uint8_t>(a, 24);
        // A packet here is 24 bytes: size and link words, the colour word at 8, then three packed
        // screen corners at 12, 16 and 20.
        EXPECT_EQ(rd32(p), 24u);
        EXPECT_EQ(p[11], 0x20); // flat triangle, the command byte of the polygon's colour word
        for (int k = 0; k < 3; ++k) {
            const uint32_t xy = rd32(p + 12 + 4 * k);
            l.box.x0 = std::min<int>(l.box.x0, screenX(xy));
            l.box.x1 = std::max<int>(l.box.x1, screenX(xy));
            l.box.y0 = std::min<int>(l.box.y0, screenY(xy));
            l.box.y1 = std::max<int>(l.box.y1, screenY(xy));
        }
        // Leaves out the size and link words, since the link says where a packet sits in the chain
        // and not what it looks like.
        l.bytes.insert(l.bytes.end(), p + 8, p + 24);
        ++l.triangles;
    }
    return l;
}

Letters drawLetter(TextBoard& board, int code, int32_t x, int32_t y, int colour) {
    // Clearing the table and rewinding the buffer leaves only this letter's packets to collect.
    // The glyph goes straight to drawBigGlyph, past the queue, so x and y are screen pixels and
    // are not scaled by 384 / 240.
    clearOrderingTable(board.table, kOrderingTableEntries);
    primBufferReset(board.buffer);
    drawBigGlyph(code, x, y, colour);
    return lettersDrawn(board);
}

TEST(BigLetters, ALetterIsCentredOnItsPositionAndSizedByScaleAndDepth) {
    // 25 x 35 units; at scale 4.0 and depth 320 a unit is 512/320 x 4 / 5 = 1.28 pixels.
    const struct {
        int32_t scale, depth;
        double width, height;
    } cases[] = {
        {16384, 320, 32, 44.8},
        {8192, 320, 16, 22.4},
        {16384, 640, 16, 22.4},
    };
    for (const auto& c : cases) {
        TextBoard board;
        loadBigFont();
        setBigTextScale(c.scale);
        setBigTextDepth(c.depth);
        // Doubling the depth halves both the size and the distance from the screen's middle. At
        // 640 the letter asked for at (200, 150) is centred on 256 - 28 = 228 and 192 - 21 = 171.
        const Letters l = drawLetter(board, 'H', 200, 150, 0);
        EXPECT_GT(l.triangles, 20u);
        // At the default depth the letter's origin is on (x, y); farther, it is nearer the middle.
        EXPECT_NEAR(l.box.cx(), 256 + (200 - 256) * 320.0 / c.depth, 1.5) << c.scale << " " << c.depth;
        EXPECT_NEAR(l.box.cy(), 192 + (150 - 192) * 320.0 / c.depth, 2) << c.scale << " " << c.depth;
        EXPECT_NEAR(l.box.width(), c.width, 2) << c.scale << " " << c.depth;
        // Tilted back a little: a shade shorter, and the tops of the boxes show.
        EXPECT_NEAR(l.box.height(), c.height, 3) << c.scale << " " << c.depth;
    }
}

TEST(BigLetters, ColoursAnimateWithTheirPeriods) {
    TextBoard board;
    loadBigFont();
    // Colour 1 swings over 64 frames (and bobs over 16), colour 2 circles every 32; other colours are
    // still.
    const struct { int colour, period; } cases[] = {{1, 64}, {2, 32}, {0, 0}, {7, 0}};
    for (const auto& c : cases) {
        gGameState->frameCount = 1000;
        const Letters first = drawLetter(board, 'A', 100, 100, c.colour);
        // One full period later the picture must match byte for byte. For colour 1, 64 frames also
        // hold four whole bobs of 16, so swing and bob are both back where they began.
        gGameState->frameCount = 1000 + uint32_t(c.period);
        const Letters again = drawLetter(board, 'A', 100, 100, c.colour);
        // Three frames past the half period, because a swing can pass through the same position at
        // exactly half. For the still colours, with period 0, this is simply three frames later.
        gGameState->frameCount = 1000 + uint32_t(c.period / 2 + 3);
        const Letters between = drawLetter(board, 'A', 100, 100, c.colour);
        EXPECT_EQ(first.bytes, again.bytes) << c.colour;
        EXPECT_EQ(first.bytes == between.bytes, c.period == 0) << c.colour;
    }
}

TEST(BigLetters, ColourOneBobsFourPixelsWhenItsSwingIsLevel) {
    TextBoard board;
    loadBigFont();
    // Phase 192 = frame + y / 2: swing 0 and the bob's first step, 4 pixels down.
    gGameState->frameCount = 192 - 75;
    // With y 150 the phase is 117 + 75 = 192, a multiple of both 64 and 16, so swing and bob begin
    // together. Colour 0 does not move and gives the resting place to measure from.
    const Box still = drawLetter(board, 'E', 200, 150, 0).box;
    const Box bobbed = drawLetter(board, 'E', 200, 150, 1).box;
    EXPECT_NEAR(bobbed.cy() - still.cy(), 4, 1);
    EXPECT_NEAR(bobbed.cx(), still.cx(), 0.5);
    EXPECT_EQ(bobbed.width(), still.width());
}

TEST(BigLetters, MinusIsTheOneLetterTurnedAQuarter) {
    TextBoard board;
    loadBigFont();
    const Box one = drawLetter(board, '1', 200, 150, 0).box;
    const Box minus = drawLetter(board, '-', 200, 150, 0).box;
    EXPECT_GT(one.height(), 1.3 * one.width());
    EXPECT_GT(minus.width(), 1.3 * minus.height());
    // "%d" of -5 draws both letters.
    clearOrderingTable(board.table, kOrderingTableEntries);
    // The minus has to come out of the number conversion here. At scale 4.0 and depth 320 a
    // letter's longer side is 35 x 1.28, about 45 pixels, so a picture wider than 60 needs both
    // characters.
    textPrintBig("%d", -5);
    flushBigText();
    const Letters both = lettersDrawn(board);
    EXPECT_GT(both.box.width(), 60);
}

TEST(BigLetters, DrawNothingWithoutAGlyphAModelOrRoom) {
    TextBoard board;
    ObjectDef* font = loadBigFont();
    // None of these has a big glyph. Lower case is among them: drawBigGlyph does not turn 'a' into
    // 'A'.
    for (int code : {'@', '?', '#', ' ', 'a'})
        EXPECT_EQ(drawLetter(board, code, 100, 100, 0).triangles, 0u) << char(code);
    // Glyph 'B' names a model past the model count.
    uint8_t* table = ptr32<uint8_t>(font->typeData(), 39 * 8);
    // The table has 39 entries of 8 bytes, and entry 11 belongs to 'B'. The change stays in the
    // loaded type, which is why the room check below draws a 'C'.
    wr16(table + 8 * 11, 39);
    EXPECT_EQ(drawLetter(board, 'B', 100, 100, 0).triangles, 0u);
    // Under 208 bytes of room: nothing; with 208 and three packets more, four packets and no further.
    const Addr32 end = board.buffer->end;
    // Each packet takes 24 bytes, and 208 must be free before one is added. From 280 bytes the
    // room goes 280, 256, 232, 208, which allows four packets; the 184 left then stops the letter.
    for (const auto& [room, packets] : {std::pair{207u, 0u}, std::pair{208u + 3 * 24, 4u}}) {
        clearOrderingTable(board.table, kOrderingTableEntries);
        primBufferReset(board.buffer);
        // Set after the reset, because the room is counted from the rewound cursor.
        board.buffer->end = board.buffer->cursor + room;
        drawBigGlyph('C', 100, 100, 0);
        EXPECT_EQ(board.buffer->count, packets) << room;
        EXPECT_LE(board.buffer->cursor, board.buffer->end) << room;
    }
    board.buffer->end = end;
}

TEST(TextGolden, BigLettersAreLitModels) {
    TextBoard board;
    board.fillBackground(40, 60, 110);
    loadBigFont();
    // Colours 1 and 2 move with the frame count, so it has to be fixed for the picture's hash to
    // repeat.
    gGameState->frameCount = 10;
    textPrintBig("$#2\n\n\n GAME OVER");
    textPrintBigLines("#1LEVEL 1\nREADY", 40);
    setBigTextPos(40, 200);
    textPrintBig("VUZ -42!");
    flushBigText();
    // flushBigText only adds the letters to the ordering table as packets. They reach the screen
    // when the table is drawn, starting from its last entry.
    drawOrderingTable(orderingEntry(board.table, kOrderingTableEntries - 1));
    grBufferSwap(0);
    expectGoldenFrame("text_big3d", "dd2dd4bbb03fc991");
}

// --- Loading ---

TEST(FontLoading, DownloadsAtTheCursorAndKeepsTextureToOneTwoMegabytePage) {
    // 256 x 64 texels of 2 bytes, 0x8000 in all, which agrees with the 256 LOD and 4:1 aspect
    // checked below.
    constexpr uint32_t kFontBytes = 256 * 64 * 2;
    struct Case {
        uint32_t cursor, end;
        uint32_t start, next;
        bool downloaded;
    };
    // In the second case 0x1FC000 + 0x8000 = 0x204000 crosses the 2 MB line at 0x200000, so the
    // font starts on that line instead. In the third the font would end exactly at the end of
    // memory, and that already counts as no room.
    const Case cases[] = {
        {0x1000, 0x400000, 0x1000, 0x1000 + kFontBytes, true},
        {0x1FC000, 0x400000, 0x200000, 0x200000 + kFontBytes, true}, // would straddle 2 MB
        {0x400000 - kFontBytes, 0x400000, 0x400000 - kFontBytes, 0x400000 - kFontBytes, false}, // no room
        {0x1FC000, 0x205000, 0x200000, 0x200000 + kFontBytes, false}, // no room on the next page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        TextBoard board;
        // Set once the board exists and just before loadFont, so that the load under test starts
        // from exactly these values.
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

// The message names the file with '/' and says what is wrong with it.
TEST(FontLoading, MissingOrTruncatedFontIsFatal) {
    TextBoard board;
    const std::vector<uint8_t> whole = tex3dfBytes(tex3dfFont(kDemoFontGlyphs));
    const struct {
        size_t keep;
        const char* reason;
    } cuts[] = {{0, "the file is empty"}, {20, "the header"}, {whole.size() - 1, "the file is cut short"}};
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.keep);
        // Rewrites the font file with only its first bytes, so each pass fails at a later stage:
        // nothing to read, part of a header, then one byte short at the end.
        writeTestFont(std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.keep)));
        const std::string lead = "Cannot load font\n" + std::string(dataDirectory) + "/font.3df: ";
        const std::string message = expectFatal([] { loadFont(); }).message;
        // A match at position 0 means the message starts with this text. Whatever detail follows
        // the reason is left open.
        EXPECT_EQ(message.rfind(lead + c.reason, 0), 0u) << message;
    }
    writeTestFont(whole);
    std::remove((std::string(dataDirectory) + "/font.3df").c_str());
    EXPECT_EQ(expectFatal([] { loadFont(); }).message,
              "Cannot load font\n" + std::string(dataDirectory) +
                  "/font.3df: cannot open: No such file or directory.");
}

TEST(FontLoading, ArenaOverrunPrintsOnScreenAndPresentsAFrame) {
    uint64_t shown;
    int32_t shortfall;
    {
        TextBoard board;
        // Asks for all the memory there was at the start. Part of it is already taken, so the free
        // count goes below zero, and its negative is the number of bytes the message reports.
        memPackAlloc(uint32_t(kMemPackInitialFree)); // the fixture already holds some: an overrun
        shortfall = -gMemPack.marks[gMemPack.level].free;
        EXPECT_EQ(gGlyphQueue.count, 0); // flushed by the presented frame
        shown = frontBufferHash();
    }
    // A second board prints the expected message by ordinary means. Equal hashes show that the
    // overrun put the same text on the screen and presented it without any help from the test.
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
        // The directory part of the path is dropped and only the file name is reported. The fatal
        // message and the text on screen are worded differently, so each has its own check.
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

TEST_F(Text, FormattedBigLinesAreCentredButStartAtLeastAtForty) {
    struct Case {
        const char* text;
        std::vector<int> lineX; // the first glyph's x of each printed line
    };
    // One line of n characters starts at (512 - (n - 1) 42) / 2, held at 40 from 12 characters on; the
    // big positions are scaled 384/240 in y only.
    const Case cases[] = {
        {"AB", {235}},
        {"ABCDEFGHIJK", {46}},
        {"ABCDEFGHIJKL", {40}},
        {"A\nABCDEFGHIJKLM", {256, 40}},
    };
    // The starts follow from the formula: 11 characters give (512 - 420) / 2 = 46, while 12 give
    // 25, which is raised to 40. A single character starts at the middle, 256.
    for (const Case& c : cases) {
        textStateReset();
        textPrintBigFormatted(c.text, 10);
        std::vector<int> starts;
        int lastY = -1;
        for (const Glyph& g : queued()) {
            // The text has no colour escape, so the 2 comes from the formatted print itself.
            EXPECT_EQ(g.colour, 2) << c.text;
            // A change of y marks a new line, so only the first glyph of each line is recorded.
            if (g.y != lastY) starts.push_back(g.x);
            lastY = g.y;
        }
        EXPECT_EQ(starts, c.lineX) << c.text;
    }
    // An empty text prints one empty line (nothing queued, the position set for it); a long text is cut
    // to 39 characters, the working buffer's size.
    textStateReset();
    textPrintBigFormatted("", 10);
    EXPECT_EQ(gGlyphQueue.count, 0);
    // With no characters the formula gives (512 + 42) / 2 = 277, half a cell right of the middle.
    EXPECT_EQ(gGlyphQueue.bigX, 277);
    textStateReset();
    textPrintBigFormatted("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!,.-+", 0);
    EXPECT_EQ(gGlyphQueue.count, 39);
}
