/*
 * Follows the credits from raw text to queued glyphs. The table cases hand text straight to
 * creditsParse, while most CreditsRoll tests write a credits file into a directory of their own
 * and go through creditsList or creditsDrawRoll. What was loaded is judged by the returned list's
 * address or entries, and what was drawn by reading gGlyphQueue back. A test that loads several
 * files calls creditsStateReset between them, and one that draws several frames sets
 * gs->frameCount and clears the queue itself. The last test turns to dimQueuedPrimitives and
 * inspects packet bytes in the text board's buffer.
 */
#include "game/shell/credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/core/diag.h"
#include "game/core/startup.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "shell/shell_fixture.h"
#include "support/casenames.h"
#include "support/fatal_trap.h"
#include "support/textfixture.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/creditswriter.h"

namespace {

// The sign of count picks the check. With zero or more the text must be accepted with that many
// entries, and problem goes unused; with -1 the text must be refused and problem must occur
// somewhere in the error. Comments and blank lines are not entries: the first row of the table has
// five lines and expects 3.
struct ParseCase {
    const char* name;
    std::string text;
    int count;           // entries, or -1 when refused
    const char* problem; // part of the error
};

class CreditsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CreditsParse, ReadsOrRefusesTheText) {
    const ParseCase& c = GetParam();
    auto list = std::make_unique<CreditsList>();
    std::string error;
    const bool ok =
        creditsParse(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), list.get(), &error);
    if (c.count < 0) {
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    } else {
        // Stops here when the text was refused, so the count of a list that was not accepted is
        // not compared.
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(list->count, c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreditsParse,
    ::testing::Values(
        ParseCase{"HeadingsNamesCommentsAndBlankLines", "* CAST\nVUZ\n\n; a note\nMIRLO\n", 3, ""},
        ParseCase{"WindowsLineEnds", "* CAST\r\nVUZ\r\n", 2, ""},
        ParseCase{"NoLineEndAtTheEnd", "* CAST\nVUZ", 2, ""},
        ParseCase{"NameOfThirtyOneCharacters", std::string(31, 'A') + "\n", 1, ""},
        ParseCase{"NameOfThirtyTwoCharacters", std::string(32, 'A') + "\n", -1,
                  "line 1: a name longer than 31 characters"},
        ParseCase{"HeadingOfThirteenCharacters", "* " + std::string(13, 'A') + "\n", 1, ""},
        ParseCase{"HeadingOfFourteenCharacters", "* " + std::string(14, 'A') + "\n", -1,
                  "line 1: a heading longer than 13 characters"},
        ParseCase{"EveryCharacterANameShows",
                  [] {
                      std::string s;
                      // ' ' to '_' is 64 characters, 63 without '@', which a name may not hold.
                      // The 26 small letters bring the total to 89; '`' falls between the two
                      // ranges and is left out by that.
                      for (char c = ' '; c <= '_'; ++c)
                          if (c != '@') s += c;
                      for (char c = 'a'; c <= 'z'; ++c)
                          s += c;
                      // 89 characters cut at 31 give lines of 31, 31 and 27, hence the three
                      // entries expected. The lines begin with a space, '?' and '_', so none of
                      // them is taken for a heading ('*') or a comment (';').
                      std::string lines;
                      for (size_t i = 0; i < s.size(); i += 31)
                          lines += s.substr(i, 31) + "\n";
                      return lines;
                  }(),
                  3, ""},
        ParseCase{"HeadingsOfLettersDigitsAndMarks", "* CAST, 1-2!\n* 0123456789.\n* abc XYZ\n", 3, ""},
        ParseCase{"ControlCharacter", "* CAST\nV\x01Z\n", -1, "line 2: a character"},
        ParseCase{"HighByte", "\xC3\xA9\n", -1, "not printable"},
        ParseCase{"Empty", "", -1, "no headings or names"},
        ParseCase{"OnlyComments", ";\n;\n", -1, "no headings or names"},
        ParseCase{"TooManyLines",
                  [] {
                      // One line more than the limit. At two bytes a line the text stays near 1
                      // KiB, far below the limit on the file's size, so it is the number of lines
                      // that gets it refused.
                      std::string s;
                      for (int i = 0; i < kCreditsMaxEntries + 1; ++i)
                          s += "A\n";
                      return s;
                  }(),
                  -1, "more than 512 lines"}),
    CaseName{});

TEST(CreditsParseLimits, RefusesAFileOverSixtyFourKibibytes) {
    const std::vector<uint8_t> bytes(kCreditsMaxBytes + 1, 'A');
    auto list = std::make_unique<CreditsList>();
    std::string error;
    EXPECT_FALSE(creditsParse(bytes.data(), bytes.size(), list.get(), &error));
}

// A data directory of its own, with or without a credits file.
class CreditsRoll : public ShellLevel {
  protected:
    void SetUp() override {
        // The board first: it makes its font's folder the data directory.
        board = std::make_unique<TextBoard>();
        ShellLevel::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory. Anything a previous process with the same id left there is removed first, so
        // each test starts without a credits file.
        dir = std::filesystem::temp_directory_path() / ("vuz_credits_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Has to come after the board and the base set-up: the board has pointed the data
        // directory at its font's folder, and creditsList would look there instead.
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.string().c_str());
        gs->gameMode = GAME_MODE_CREDITS;
        // The roll takes its position from the frame count, so 0 puts the first line at its
        // starting place.
        gs->frameCount = 0;
    }
    void TearDown() override {
        // With an error_code remove_all reports a failure instead of throwing, so the rest of the
        // tear-down still runs.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        board.reset();
        ShellLevel::TearDown();
    }
    void writeCredits(const std::vector<uint8_t>& bytes) {
        // A failed ASSERT leaves this helper, not the test that called it; the test is marked as
        // failed but goes on.
        ASSERT_TRUE(writeFileBytes((dir / kCreditsFileName).string(), bytes));
    }
    // The y of the first small glyph at x 264 of each name drawn this frame, in order.
    static std::vector<int> nameRows() {
        std::vector<int> rows;
        for (int i = 0; i < gGlyphQueue.count; ++i) {
            const GlyphEntry& e = gGlyphQueue.entries[i];
            // Bit 0x80 of the code marks a big-font glyph, so headings are passed over.
            // Neighbouring entries with the same y are counted once, and the rows keep the order
            // in which they were queued.
            if (e.x == 264 && !(e.code & 0x80) && (rows.empty() || rows.back() != e.y)) rows.push_back(e.y);
        }
        return rows;
    }
    std::filesystem::path dir;
    std::unique_ptr<TextBoard> board;
};

TEST_F(CreditsRoll, WithoutAFileTheProjectsOwnCreditsRoll) {
    const CreditsList& list = creditsList();
    // Compares addresses: the list handed back must be the built-in object itself, not one with
    // equal contents.
    EXPECT_EQ(&list, &creditsBuiltIn());
    ASSERT_GT(list.count, 0);
    EXPECT_EQ(list.entries[0].heading, 1);
}

TEST_F(CreditsRoll, TheDataDirectorysFileIsRead) {
    writeCredits(creditsFileBytes({{true, "CAST"}, {false, "VUZ"}, {false, "MIRLO"}}));
    const CreditsList& list = creditsList();
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.entries[2].text, "MIRLO");
}

TEST_F(CreditsRoll, ABadFileIsAFatalErrorNamingIt) {
    // 0x07 is a control character, which the parser refuses. The message must carry both the
    // file's name, which the parser is not given, and the parser's line number.
    writeCredits({'A', 0x07, '\n'});
    const FatalCaught caught = expectFatal([] { creditsList(); });
    EXPECT_NE(caught.message.find("credits.txt"), std::string::npos) << caught.message;
    EXPECT_NE(caught.message.find("line 1"), std::string::npos) << caught.message;
}

// Something in the file's place that cannot be opened as a file rolls the short credits, as a missing
// file does, but says on the log which file and why.
TEST_F(CreditsRoll, AnUnreadableFileInItsPlaceRollsTheShortCreditsWithALogLine) {
    const std::string file = (dir / kCreditsFileName).string();
    // Each case puts a different thing at the file's path. Opening a FIFO for reading normally
    // waits for a writer, and /dev/zero never ends, so a load that simply opened and read the path
    // would hang on those two.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"directory", [&] { std::filesystem::create_directory(file); }, "a directory"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "a FIFO"},
        {"link loop", [&] { ASSERT_EQ(::symlink(file.c_str(), file.c_str()), 0); },
         "Too many levels of symbolic links"},
        {"device", [&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }, "a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case made. For a symbolic link this deletes the link and not
        // its target, so /dev/zero is left alone; in the first case there is nothing to remove.
        std::filesystem::remove(file);
        c.make();
        // Forgets the list loaded for the previous case; without this the new thing at the path
        // would not be looked at.
        creditsStateReset();
        std::FILE* log = std::tmpfile();
        diagSetStream(log);
        const CreditsList* list = &creditsList();
        // The log is detached before the stream is read and closed, so no later message can go to
        // a closed FILE. The rewind is needed as well: C asks for a repositioning between writing
        // a stream and reading it.
        diagSetStream(nullptr);
        std::rewind(log);
        char line[512] = {};
        const bool logged = std::fgets(line, sizeof line, log) != nullptr;
        char more[8];
        // A null result means the end of the log was reached after the first line. The small
        // buffer is enough, since even a part of a second line would make the result non-null.
        const bool onlyOne = std::fgets(more, sizeof more, log) == nullptr;
        std::fclose(log);
        EXPECT_EQ(list, &creditsBuiltIn());
        ASSERT_TRUE(logged);
        EXPECT_EQ(std::string(line),
                  std::string(dataDirectory) + "\\credits.txt: " + c.why + "; the short credits are shown\n");
        EXPECT_TRUE(onlyOne);
    }
}

// A line the roll cannot show whole ends the roll's first frame with the fatal error that names the file,
// the line and what is wrong: too long for the screen, or a character the line's font does not show
// ('@' is the small font's box code; '`', '{', '|', '}' and '~' draw other glyphs; the big letters have
// only letters, digits and four marks). The longest name it takes ends at the screen's edge.
TEST_F(CreditsRoll, ALineTheRollCannotShowWholeIsRefusedAtItsLoad) {
    const struct {
        std::vector<CreditsLine> lines;
        const char* problem;
    } cases[] = {
        {{{true, "CAST"}, {false, std::string(40, 'N')}}, "line 2: a name longer than 31 characters"},
        {{{true, "SPECIAL THANKS TO"}}, "line 1: a heading longer than 13 characters"},
        {{{false, "MAIL@HOME"}}, "line 1: a name with '@'"},
        {{{true, "CAST"}, {false, "VUZ"}, {false, "A {B}"}}, "line 3: a name with '{'"},
        {{{false, "A|B"}}, "line 1: a name with '|'"},
        {{{false, "A~B"}}, "line 1: a name with '~'"},
        {{{false, "`QUOTED'"}}, "line 1: a name with '`'"},
        {{{true, "THANKS TO:"}}, "line 1: a heading with ':'"},
        {{{true, "CAST"}, {true, "WHO?"}}, "line 2: a heading with '?'"},
        {{{true, "MAIL@HOME"}}, "line 1: a heading with '@'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        writeCredits(creditsFileBytes(c.lines));
        // The list is kept once loaded, so both the reset and frame 0 are needed for the next draw
        // to load the new file as a roll's first frame.
        creditsStateReset();
        gs->frameCount = 0;
        const FatalCaught caught = expectFatal([] { creditsDrawRoll(); });
        EXPECT_NE(caught.message.find("credits.txt: " + std::string(c.problem)), std::string::npos)
            << caught.message;
    }
    // The longest name the roll takes ends at the screen's right edge: its last glyph's cell ends at 512.
    writeCredits(creditsFileBytes({{false, std::string(31, 'W')}}));
    creditsStateReset();
    clearTextQueue();
    gs->frameCount = 0;
    ASSERT_EQ(creditsDrawRoll(), 1);
    // Names start at x 264 in cells 8 wide: the 31st glyph is at 264 + 30 * 8 = 504 and its cell
    // ends at 512. One more character would pass the edge, which is where the limit of 31 comes
    // from.
    int right = 0;
    for (int i = 0; i < gGlyphQueue.count; ++i)
        if (!(gGlyphQueue.entries[i].code & 0x80)) right = std::max(right, gGlyphQueue.entries[i].x + 8);
    EXPECT_EQ(right, 512);
}

TEST_F(CreditsRoll, LinesStartAtTheBottomEdgeAndRiseThreePixelsAFrame) {
    writeCredits(creditsFileBytes({{false, "ONE"}, {true, "HEAD"}, {false, "TWO"}, {false, "THREE"}}));
    // A name is followed by 16, or by 40 before a heading; a heading by 21.
    EXPECT_EQ(creditsDrawRoll(), 1);
    // ONE is at 384, the heading at 384 + 40 = 424, TWO at 424 + 21 = 445 and THREE at 445 + 16 =
    // 461. The heading is missing from the rows because nameRows skips big glyphs.
    EXPECT_EQ(nameRows(), (std::vector<int>{384, 384 + 40 + 21, 384 + 40 + 21 + 16}));
    // A heading's first glyph is found by its x of 282, which no name glyph can have, as their
    // cells begin at 264, 272, 280, 288 and so on. Its y is not the plain 424: (424 - 192) * 700 /
    // 320 is 507 in whole numbers, and 202 more makes 709.
    int headingY = -1;
    for (int i = 0; i < gGlyphQueue.count; ++i)
        if (gGlyphQueue.entries[i].x == 282) headingY = gGlyphQueue.entries[i].y;
    EXPECT_EQ(headingY, (424 - 192) * 700 / 320 + 202);
    for (int n = 1; n <= 10; ++n) {
        clearTextQueue();
        gs->frameCount = uint32_t(n);
        creditsDrawRoll();
        // at() throws when no name was drawn, where an index into an empty vector would be
        // undefined. At n = 10 the first name is at 354.
        EXPECT_EQ(nameRows().at(0), 384 - 3 * n) << n;
    }
}

TEST_F(CreditsRoll, EndsWithThePromptOnceTheLastLineIsAboveTheScreen) {
    writeCredits(creditsFileBytes({{false, "ONE"}}));
    // The line is drawn while 384 - 3n >= -105, that is up to frame 163.
    for (uint32_t n = 0; n <= 163; ++n) {
        clearTextQueue();
        gs->frameCount = n;
        ASSERT_EQ(creditsDrawRoll(), 1) << n;
    }
    clearTextQueue();
    // 384 - 3 * 164 = -108 is past the limit of -105, so the roll reports its end with 0.
    gs->frameCount = 164;
    EXPECT_EQ(creditsDrawRoll(), 0);
    EXPECT_EQ(gBigFont.depth, 320);
}

TEST_F(CreditsRoll, JumpGoesToTheFrontEndAtOnce) {
    gs->rawPads[0].pressed = PAD_JUMP;
    creditsFrame(gs);
    EXPECT_EQ(gShellRecord.levels, (std::vector<std::string>{"map/map7"}));
}

TEST_F(CreditsRoll, DimmingHalvesFlatAndLineColoursAndLeavesTheRestAlone) {
    const uint8_t colour[4] = {200, 100, 50, 0};
    const Addr32 entry = orderingEntry(board->table, 10);
    addFlatQuad(colour, 0, 0, 10, 0, 0, 10, 10, 10, board->buffer, entry);
    // The cursor stands just behind the packet added last, so stepping back by the packet's size
    // gives its start. This has to be read before the next packet moves the cursor.
    const Addr32 quad = board->buffer->cursor - prim::kFlatQuadSize;
    addBlendQuad(0, 0, 10, 0, 0, 10, 10, 10, 201, 99, 3, 1, board->buffer, entry);
    // A blended quad is longer by its draw-mode word, which sits at byte 8 and pushes the colour
    // from byte 8 to byte 12.
    const Addr32 blend = board->buffer->cursor - prim::kFlatQuadSize - prim::kDrawModeBytes;
    dimQueuedPrimitives();
    const uint8_t* q = ptr32<uint8_t>(quad, prim::kFlatQuadSize);
    EXPECT_EQ(q[8], 100);
    EXPECT_EQ(q[9], 50);
    EXPECT_EQ(q[10], 25);
    const uint8_t* b = ptr32<uint8_t>(blend, 32);
    EXPECT_EQ(rd32(b + 8), prim::drawModeWord(1)); // the draw-mode word is kept
    // The odd values 201, 99 and 3 show that each byte is halved on its own and rounded down. If
    // the colour were shifted as one word without a mask, the low bit of 99 would slip into the
    // byte below and turn 100 into 228.
    EXPECT_EQ(b[12], 100);
    EXPECT_EQ(b[13], 49);
    EXPECT_EQ(b[14], 1);
}

} // namespace
