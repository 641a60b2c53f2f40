#include "game/render/loadscreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/3dfx/glidestate.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/core/mempack.h"
#include "game/core/window.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "platform/glide/testhooks.h"
#include "platform/sys/keys.h"
#include "support/fakesys.h"
#include "support/sleepclock.h"
#include "support/golden.h"
#include "support/textfixture.h"

namespace {

// A run of queued glyphs on one line, spaces restored from the gaps between cells.
struct TextRun {
    int x, y;
    bool big;
    std::string text;
};

std::vector<TextRun> queuedRuns() {
    std::vector<TextRun> runs;
    for (int i = 0; i < gGlyphQueue.count; ++i) {
        const GlyphEntry& e = gGlyphQueue.entries[i];
        const bool big = (uint8_t(e.code) & 0x80) != 0;
        const int cell = big ? kBigCell : kSmallCell;
        const char c = char(uint8_t(e.code) & 0x7F);
        if (!runs.empty()) {
            TextRun& r = runs.back();
            const int next = r.x + int(r.text.size()) * cell;
            if (r.big == big && r.y == e.y && e.x >= next && (e.x - next) % cell == 0) {
                r.text.append(size_t((e.x - next) / cell), ' ');
                r.text += c;
                continue;
            }
        }
        runs.push_back({e.x, e.y, big, std::string(1, c)});
    }
    return runs;
}

const TextRun* findRun(const std::vector<TextRun>& runs, const std::string& text) {
    for (const TextRun& r : runs)
        if (r.text == text) return &r;
    return nullptr;
}

class LoadScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        sysSetBackend(&backend);
        inputStateReset();
        windowStateReset();
        prepareScreenClearPacket();
        gs = gGameState;
        for (int p = 0; p < 2; ++p) {
            gs->orderingTables[p] = allocScratchOrderingTable();
            gs->primBuffers[p] = ptr32<PrimBuffer>(memPackAlloc(32 * 1024));
            gs->primBuffers[p]->end = addr32(gs->primBuffers[p]) + 32 * 1024;
        }
        gs->levelHeader = reinterpret_cast<LevelHeader*>(ptr32<uint8_t>(memPackAlloc(64), 64));
        gs->lives = 3;
    }
    void TearDown() override { sysSetBackend(nullptr); }

    // Level loading's entry to the hint screen.
    void enterFromHub(int level) {
        gs->previousLevel = kHubLevel;
        gs->currentLevel = uint8_t(level);
        gs->frameCount = 0;
        hintSelection = 0;
        gs->hintIndex = 0;
    }
    // A key held for one frame and let go for the next.
    void tap(uint32_t vk) {
        mainWindowProc(WM_KEYDOWN, vk, 0);
        drawLoadScreenFrame();
        mainWindowProc(WM_KEYUP, vk, 0);
        if (gs->hintIndex == 0) drawLoadScreenFrame();
    }
    uint16_t clearField(int offset) const { return rd16(ptr32<uint8_t>(screenClearPacket, 20) + offset); }

    TextBoard board;
    FakeBackend backend;
    GameState* gs = nullptr;
};

struct ChoiceCase {
    int level;
    std::vector<uint32_t> keys; // tapped from the fourth frame on; the last is JUMP
    int hint;
};

TEST_F(LoadScreen, HintChoiceMovesWithinTheLevelsHintsAndSetsHintIndex) {
    const ChoiceCase cases[] = {
        {0, {VK_DOWN, VK_DOWN, VK_DOWN, 'J'}, 3}, // three hints: stops at the third
        {0, {VK_DOWN, VK_UP, VK_UP, 'J'}, 1},     // and at the first
        {3, {VK_DOWN, VK_DOWN, 'J'}, 2},          // two hints
        {13, {VK_DOWN, VK_UP, VK_DOWN, 'J'}, 1},  // one hint: the arrows change nothing
        {14, {VK_DOWN, 'J'}, 1},                  // a bonus level: no red remotes, one item
        {30, {'J'}, 1},                           // the hub itself has no hints: one empty item
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.level);
        inputStateReset();
        enterFromHub(c.level);
        gs->gameFlags = GAME_SCRIPTED_INPUT; // ignored while the hint screen reads the keys
        for (int f = 0; f < 3; ++f)
            drawLoadScreenFrame();
        for (uint32_t key : c.keys) {
            EXPECT_EQ(gs->hintIndex, 0);
            tap(key);
        }
        EXPECT_EQ(gs->hintIndex, c.hint);
        EXPECT_EQ(gs->gameFlags, uint32_t(GAME_SCRIPTED_INPUT));
        EXPECT_EQ(clearField(18), 384);
    }
}

TEST_F(LoadScreen, NoInputIsReadBeforeTheFourthFrame) {
    enterFromHub(0);
    mainWindowProc(WM_KEYDOWN, 'J', 0);
    for (int f = 0; f < 3; ++f)
        drawLoadScreenFrame();
    EXPECT_EQ(gs->hintIndex, 0);
    drawLoadScreenFrame(); // the first read sees JUMP pressed
    EXPECT_EQ(gs->hintIndex, 1);
}

TEST_F(LoadScreen, HintScreenLayout) {
    enterFromHub(0);
    hintSelection = 1;
    hintMenu();
    const std::vector<TextRun> runs = queuedRuns();
    const std::string title = levelTable[0].title;
    struct Expected {
        std::string text;
        int x, y;
        bool big;
    };
    const Expected expected[] = {
        {"Toon", 360 - 4 * 42 / 2, -76, true}, // -48 in 240-line units
        {"TV", 360 - 2 * 42 / 2, 0, true},
        {title, 300 - int(title.size()) * 8 / 2, 108, false}, // 68 x 1.6 = 108.8
        {HintTable[0][0], 130, 160, false},
        {HintTable[0][1], 130, 224, false},
        {HintTable[0][2], 130, 288, false},
        {"choose a hint then press enter to continue", 256 - 42 * 8 / 2, 352, false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        const TextRun* r = findRun(runs, e.text);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->x, e.x);
        EXPECT_EQ(r->y, e.y);
        EXPECT_EQ(r->big, e.big);
    }
    EXPECT_EQ(gBigFont.depth, 540);

    textStateReset();
    enterFromHub(13); // one hint: the plain prompt
    hintMenu();
    const std::vector<TextRun> oneHint = queuedRuns();
    const TextRun* prompt = findRun(oneHint, "press enter to continue");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->x, 256 - 23 * 8 / 2);
}

TEST_F(LoadScreen, WhileChoosingOnlyThePointerColumnIsCleared) {
    enterFromHub(0);
    for (int f = 0; f < 4; ++f)
        drawLoadScreenFrame();
    EXPECT_EQ(clearField(16), 65);
    EXPECT_EQ(clearField(18), 384);
    EXPECT_EQ(clearField(14), gs->drawParity * 384);
    EXPECT_EQ(rd32(ptr32<uint8_t>(orderingEntry(gs->orderingTable, 3070), 8) + 4), screenClearPacket);
    EXPECT_EQ(gs->orderingTable, gs->orderingTables[gs->drawParity]);
    EXPECT_EQ(gs->frameCount, 4u);
}

// Glyph triangles the board drew before and after the frame's swap (the clear rectangle aside).
std::pair<int, int> trianglesAroundTheSwap() {
    int before = 0, after = 0;
    bool swapped = false;
    for (const std::string& line : glideTrace()) {
        swapped |= line.rfind("grBufferSwap", 0) == 0;
        if (line.rfind("grDrawTriangle", 0) == 0) ++(swapped ? after : before);
    }
    return {before - 2, after};
}

TEST_F(LoadScreen, WithoutHintsTheTitleOrGameOverIsShown) {
    gs->previousLevel = 2;
    gs->currentLevel = 5;
    gs->frameCount = 1;
    gs->hintIndex = 0;
    glideTraceEnable(true);
    // Frame 1 prints the title (small, drawn after the swap) and gives up the hint choice.
    drawLoadScreenFrame();
    EXPECT_EQ(gs->hintIndex, -1);
    int letters = 0;
    for (const char* t = levelTable[5].title; *t != '\0'; ++t)
        letters += *t != ' ';
    EXPECT_EQ(trianglesAroundTheSwap(), std::make_pair(0, 2 * letters));

    // No lives left: "GAME OVER" in the big font instead of the title. Without the level's letters
    // it falls back to small glyphs, drawn with the big text before the ordering table.
    glideTraceClear();
    gs->lives = 0;
    gs->frameCount = 1;
    drawLoadScreenFrame();
    EXPECT_EQ(trianglesAroundTheSwap(), std::make_pair(2 * 8, 0));
}

// Each picture of the screen waits for its swap, two retraces of the 75 Hz screen (26.7 ms) after the
// picture began, asleep: on a clock that runs by itself at most the last millisecond is spent reading
// it, and the wait ends on the first whole millisecond past the two retraces.
TEST_F(LoadScreen, EachPictureSleepsUntilTwoRetracesHavePassed) {
    SleepingClock running;
    sysSetBackend(&running);
    enterFromHub(1);
    for (uint32_t into : {0u, 700u}) {
        SCOPED_TRACE(into);
        running.setTick(3000, into);
        running.readingUs = 0;
        drawLoadScreenFrame();
        EXPECT_EQ(uint32_t(running.us / 1000), 3027u);
        EXPECT_LE(running.readingUs, 1000u + 10 * running.readCostUs);
    }
    sysSetBackend(&backend);
}

TEST_F(LoadScreen, NothingIsDrawnBeforeAnyLevelWasLoaded) {
    gs->levelHeader = nullptr;
    enterFromHub(0);
    glideTraceEnable(true);
    drawLoadScreenFrame();
    EXPECT_EQ(gs->hintIndex, -1);
    EXPECT_TRUE(glideTrace().empty());
    EXPECT_EQ(gs->frameCount, 0u);
}

TEST_F(LoadScreen, HintScreenGolden) {
    enterFromHub(0);
    hintSelection = 1;
    for (int f = 0; f < 5; ++f)
        drawLoadScreenFrame();
    expectGoldenFrame("hint_screen", "8ddd1810be753466");
}

} // namespace
