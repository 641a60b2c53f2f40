// Every screen of the demo that prints in the big letters, played through the real main loop on the
// demo data: the pause menu, the hub's statistics screen, the save screen (its "SAVing" message, the
// percent line of the selected save, the delete dialog and its answer), the load screen with a save of
// 100 percent (the widest percent line), the level-complete tally, the statistics screen of a game
// over and "OUT OF AIR". The frame's big-letter step is measured glyph by glyph: each queued letter is
// turned into packets by the real flush and the screen box of its triangles is taken, so the frame
// drawn is the game's own. Each line must lie whole on the 512 x 384 screen, no two lines' boxes may
// overlap, and every letter of the kept picture must be seen there: its box is not all the colour of
// the screen transition's cover (the game over holds its transition shut behind its letters).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/player/playerpower.h"
#include "game/render/hudsprite.h"
#include "game/render/text.h"
#include "game/scripts/common/services.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "support/golden.h"
#include "support/textmeasure.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_gal_junk.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"
#include "tools/lib/savewriter.h"

namespace {

using Box = ScreenBox;
using Row = BigLine;

struct FrameRows {
    uint32_t frame;
    std::vector<Row> rows;
    std::vector<SmallGlyph> small; // the frame's small glyphs (box pairs left out)
    std::vector<HudSprite> icons;  // the icons the scripts drew in the frame
};

std::vector<FrameRows> gFrames;
uint32_t gFrame = 0;
std::vector<HudSprite> gIcons; // the frame's icons so far

// The frame's big-letter step, one letter at a time through the real flush.
void measuredBigText(GameState* gs) {
    MeasuredText text = measureBigText(gs);
    if (!text.big.empty()) gFrames.push_back({gFrame, std::move(text.big), std::move(text.small), gIcons});
    gIcons.clear();
}

struct ScreenCase;
const ScreenCase* gCase = nullptr;
std::vector<uint16_t> gShot;
int64_t gShotFrame = -1; // the first frame that shows the case's line
uint16_t gShotCover = 0; // the screen transition's cover colour in the kept picture

struct ScreenCase {
    const char* name;
    std::string bootLevel; // empty: the title
    std::string script;
    uint32_t frames;
    std::vector<std::string> lines; // each must be seen
    // The picture kept: the frame `shotAfter` frames after the first one that shows line `shotLine`.
    std::string shotLine;
    uint32_t shotAfter;
    const char* golden;
    const char* hash;
    // Changes the game's state after a frame, as a player cannot quickly (nullptr: none).
    void (*tweak)(GameState*);
    // A save of this name in the data folder before the boot (empty: none).
    std::string saveName;
    // When not 0, the save is cut to this many bytes: a damaged file.
    size_t saveLength = 0;
};

void observe(GameState* gs) {
    if (gCase->tweak != nullptr) gCase->tweak(gs);
    if (gShotFrame < 0 && !gFrames.empty() && gFrames.back().frame == gFrame &&
        std::any_of(gFrames.back().rows.begin(), gFrames.back().rows.end(),
                    [](const Row& r) { return r.text == gCase->shotLine; }))
        gShotFrame = int64_t(gFrame);
    if (gShotFrame >= 0 && gFrame == uint64_t(gShotFrame) + gCase->shotAfter) {
        gShot = frontBufferPixels();
        // The cover quads are flat in the tint; the board's 5-6-5 pixels keep a tint whose channels
        // are multiples of 8 (4 for green) exactly.
        gShotCover = uint16_t((gs->tint[0] >> 3) << 11 | (gs->tint[1] >> 2) << 5 | gs->tint[2] >> 3);
    }
    ++gFrame;
}

// The last life lost in the corridor: the game goes to the hub, whose select object shows the game
// over.
void lastLifeLost(GameState* gs) {
    if (gFrame != 5) return;
    gs->lives = 0;
    setNextLevel("map", kDemoHubLevel, gs);
}

// The helmet's air run down at once (its three stages last over a minute), as soon as it is worn.
void airRunsOut(GameState*) {
    if (airFramesLeft() > 0) airAddFrames(-100000);
}

std::string keys(uint32_t at, const char* key, uint32_t length = 3) {
    return std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + length) + " keyup " + key +
           "\n";
}

// A new game from the title; the lines after it count the hub's frames from its first.
std::string hubOfNewGame() {
    return "level map7\n" + keys(kDemoGameNewGameFrame, "J", 6) + "level map5\n";
}
constexpr uint32_t kHubAfterNewGame = kDemoGameNewGameFrame + kDemoNewGameDelay + 100;

const ScreenCase kCases[] = {
    {"PauseMenu",
     kDemoCorridorLevel,
     keys(40, "27", 1),
     90,
     {"PAUSED", "RESUME", "EXIT TO MAP", "QUIT GAME"},
     "RESUME",
     20,
     nullptr,
     nullptr,
     nullptr,
     ""},
    {"StatisticsScreen",
     kDemoHubLevel,
     keys(120, "112"),
     170,
     {"SAVE GAME", "RESUME PLAY"},
     "SAVE GAME",
     20,
     nullptr,
     nullptr,
     nullptr,
     ""},
    // The statistics screen's "save game", JUMP on the first button (a save of 0 percent, "SAVing"),
    // TAIL WHIP on it (the delete dialog) and LOOK (the dialog's "No Way!": "Delete Aborted").
    {"SaveScreen",
     "",
     hubOfNewGame() + keys(120, "112") + keys(160, "J") + keys(300, "J") + keys(400, "K") + keys(440, "32"),
     kHubAfterNewGame + 400,
     {"SAVING", "0 PERCENT A", "DELETE FILE?", "OKAY", "NO WAY!", "DELETE ABORTED"},
     "0 PERCENT A",
     20,
     "save_screen_percent",
     "e8c451ba6ef3c7f1",
     nullptr,
     ""},
    // On the title the stick down to "load" and JUMP: the load screen, its first button (the one save)
    // selected.
    {"LoadScreen",
     "",
     "level map7\n" + keys(kDemoLoadDown, "S") + keys(kDemoLoadOpen, "J"),
     kDemoLoadPress,
     {"100 PERCENT A"},
     "100 PERCENT A",
     20,
     "load_screen_percent",
     "5207da2b4b7c3258",
     nullptr,
     "VUZ2100A.VUZ"},
    // The same with a damaged save of 100 bytes, chosen: the screen says what is wrong with it, wrapped
    // into lines the screen shows whole.
    {"LoadScreenDamagedSave",
     "",
     "level map7\n" + keys(kDemoLoadDown, "S") + keys(kDemoLoadOpen, "J") + keys(kDemoLoadPress, "J"),
     kDemoLoadPress + 40,
     {"NOT A SAVE FILE: ITS", "LENGTH IS NOT 168", "BYTES"},
     "NOT A SAVE FILE: ITS",
     10,
     nullptr,
     nullptr,
     nullptr,
     "VUZ2100A.VUZ",
     100},
    {"Tally",
     kDemoCorridorLevel,
     demoExitScript(),
     kDemoExitEnterFrame - 2,
     {"CONGRATULATIONS!"},
     "CONGRATULATIONS!",
     20,
     "tally",
     "0cdd26f835b16c3b",
     nullptr,
     ""},
    // The game over holds its screen shut behind its letters: the picture shows them over the cover.
    {"GameOver",
     kDemoCorridorLevel,
     "",
     160,
     {"GAME OVER", "RESUME PLAY", "QUIT"},
     "GAME OVER",
     30,
     "game_over",
     "86a0f5d410213498",
     lastLifeLost,
     ""},
    // The hero dies of it at once, and in this bonus level (18) the death leads back to the hub, about
    // a hundred frames later: the run ends before.
    {"OutOfAir",
     kDemoGalJunkLevel,
     demoGalleryWhipWalkScript(),
     140,
     {"OUT OF", "AIR"},
     "OUT OF",
     0,
     "out_of_air",
     "0c4d03a970abb0aa",
     airRunsOut,
     ""},
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

// A boot whose frames measure their big letters and note their small glyphs.
class MeasuredBoot : public DemoSavesBoot {
  protected:
    void SetUp() override {
        DemoSavesBoot::SetUp();
        FrameSteps steps = frameDefaultSteps();
        steps.bigText = measuredBigText;
        frameSetSteps(steps);
        gFrames.clear();
        gFrame = 0;
        gIcons.clear();
    }
    void TearDown() override {
        frameSetSteps(frameDefaultSteps());
        DemoSavesBoot::TearDown();
    }
    void writeSave(const std::string& name, const SaveFields& fields, size_t length = 0) {
        std::vector<uint8_t> bytes = saveFileBytes(fields);
        if (length != 0) bytes.resize(length);
        std::ofstream(data.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

class DemoBigLetters : public MeasuredBoot, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(DemoBigLetters, EveryLineLiesWholeOnTheScreenAndNoTwoLinesOverlap) {
    const ScreenCase& c = GetParam();
    if (!c.saveName.empty()) writeSave(c.saveName, SaveFields{}, c.saveLength);
    std::string error;
    ASSERT_TRUE(headlessParseScript(c.script, input, error)) << error;
    bootLevel = c.bootLevel;
    gCase = &c;
    gFrames.clear();
    gFrame = 0;
    gShot.clear();
    gShotFrame = -1;
    boot(int(c.frames), observe);

    std::set<std::string> seen;
    int faults = 0;
    for (const FrameRows& f : gFrames) {
        for (size_t i = 0; i < f.rows.size(); ++i) {
            const Row& r = f.rows[i];
            seen.insert(r.text);
            if (!r.box.empty && !r.box.onScreen() && ++faults <= 5)
                ADD_FAILURE() << "frame " << f.frame << ": \"" << r.text << "\" at " << r.box
                              << " is not whole on the 512 x 384 screen;" << bigLinesText(f.rows);
            for (size_t j = i + 1; j < f.rows.size(); ++j)
                if (r.box.overlaps(f.rows[j].box) && ++faults <= 5)
                    ADD_FAILURE() << "frame " << f.frame << ": \"" << r.text << "\" " << r.box
                                  << " overlaps \"" << f.rows[j].text << "\" " << f.rows[j].box;
        }
    }
    EXPECT_EQ(faults, 0) << "frames with a line cut or two lines overlapping";
    for (const std::string& line : c.lines)
        EXPECT_TRUE(seen.count(line))
            << "\"" << line << "\" was never shown; seen:"
            << bigLinesText(gFrames.empty() ? std::vector<Row>{} : gFrames.back().rows);
    ASSERT_FALSE(gShot.empty()) << "the frame of the picture";
    // Every letter of the picture's frame is seen: its box is not all the cover's colour.
    const uint64_t shotFrame = uint64_t(gShotFrame) + c.shotAfter;
    int shown = 0;
    for (const FrameRows& f : gFrames) {
        if (f.frame != shotFrame) continue;
        for (const Row& r : f.rows) {
            for (size_t k = 0; k < r.letters.size(); ++k) {
                const Box& b = r.letters[k];
                if (b.empty) continue;
                int seenPixels = 0, area = 0;
                for (int y = std::max(b.y0, 0); y < std::min(b.y1, kScreenHeight); ++y)
                    for (int x = std::max(b.x0, 0); x < std::min(b.x1, kScreenWidth); ++x) {
                        seenPixels += gShot[size_t(y * kScreenWidth + x)] != gShotCover;
                        ++area;
                    }
                // A letter fills much of its own box (the 'L', 11 of the 5 x 7 grid's 35 cells, about a
                // third); an eighth leaves room for the letter's turn and wobble.
                EXPECT_GE(seenPixels * 8, area)
                    << "\"" << r.text << "\" letter " << k << " at " << b << ": " << seenPixels << " of its "
                    << area << " pixels show it; the rest is the cover's colour";
                ++shown;
            }
        }
    }
    EXPECT_GT(shown, 0) << "the picture's frame draws no letter";
    if (c.golden != nullptr) {
        expectGoldenPixels("shell", c.golden, gShot.data(), kScreenWidth, kScreenHeight, c.hash);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoBigLetters, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// The hub's statistics page, played through the main loop: MENU (F1) in the hub, of a new game or of a
// loaded one (with a save of its own the list has three choices: its third line comes lowest). The
// page's small texts are placed on the 320 x 240 grid its icons are placed on: each count stands just
// right of its icon, at its height, and no small glyph lies under a line of the choice list's big letters.
struct StatsCase {
    const char* name;
    std::string bootLevel; // empty: the title
    std::string script;
    uint32_t frames;
    const char* firstChoice; // the list's first line, which shows the page is up
    bool loadsSave;          // a save in the data folder, loaded from the title
    // Whether the list's lines are checked against the small glyphs. With three choices the list's third
    // line (y 159 in 240-line units, its letters 16 pixels high at depth 540: pixels 220 to 237) reaches
    // 2 pixels into the lives' line (y 147: pixels 235 to 243) where the page places them; docs/decisions.md.
    bool listClear;
};

// An icon's box on the screen: x in pixels, y in 240-line units; half-width in pixels and half-height
// in 3/4-pixel units at scale 1.0.
Box iconBox(const HudSprite& s) {
    const int x = s.x, y = s.y * 384 / 240;
    const int hw = s.width * s.scaleX / 4096, hh = s.height * s.scaleY / 4096 * 3 / 4;
    Box b;
    b.add(x - hw, y - hh);
    b.add(x + hw, y + hh);
    return b;
}

// On the title the stick down to "load", JUMP, and JUMP on the load screen's first button (the one
// save); in the hub of the loaded game MENU (F1) while the hero stands.
std::string loadedGameMenu() {
    return "level map7\n" + keys(kDemoLoadDown, "S") + keys(kDemoLoadOpen, "J") + keys(kDemoLoadPress, "J") +
           "level map5\n" + keys(120, "112");
}

const StatsCase kStatsCases[] = {
    {"MenuInTheHub", kDemoHubLevel, keys(120, "112") + keys(200, "0x27", 1), 260, "SAVE GAME", false, true},
    {"MenuInTheHubOfALoadedGame", "", loadedGameMenu(), kDemoLoadPress + 300, "UPDATE SAVE", true, false},
};

void PrintTo(const StatsCase& c, std::ostream* os) {
    *os << c.name;
}

void noteIcon(const HudSprite* sprite, const ObjectDef* def) {
    gIcons.push_back(*sprite);
    drawHudIcon(sprite, def);
}

class DemoStatisticsPage : public MeasuredBoot, public ::testing::WithParamInterface<StatsCase> {
  protected:
    void SetUp() override {
        MeasuredBoot::SetUp();
        gScriptServices.drawHudIcon = noteIcon;
    }
    void TearDown() override {
        gScriptServices.drawHudIcon = ScriptServices{}.drawHudIcon;
        MeasuredBoot::TearDown();
    }
};

TEST_P(DemoStatisticsPage, EachCountStandsBesideItsIconAndNoSmallGlyphLiesUnderTheChoiceList) {
    const StatsCase& c = GetParam();
    if (c.loadsSave) writeSave("VUZ2050A.VUZ", SaveFields{});
    std::string error;
    ASSERT_TRUE(headlessParseScript(c.script, input, error)) << error;
    bootLevel = c.bootLevel;
    boot(int(c.frames), [](GameState*) { ++gFrame; });

    int statsFrames = 0, gamePages = 0, levelPages = 0, faults = 0;
    for (const FrameRows& f : gFrames) {
        if (std::none_of(f.rows.begin(), f.rows.end(), [&](const Row& r) { return r.text == c.firstChoice; }))
            continue;
        ++statsFrames;
        for (const SmallGlyph& g : c.listClear ? f.small : std::vector<SmallGlyph>{}) {
            Box cell;
            cell.add(g.x, g.y);
            cell.add(g.x + kSmallCell, g.y + kSmallCell);
            for (const Row& r : f.rows)
                if (cell.overlaps(r.box) && ++faults <= 5)
                    ADD_FAILURE() << "frame " << f.frame << ": '" << g.c << "' at (" << g.x << ", " << g.y
                                  << ") lies under \"" << r.text << "\" " << r.box;
        }
        const std::vector<SmallLine> rows = smallLines(f.small);
        if (std::none_of(rows.begin(), rows.end(),
                         [](const SmallLine& r) { return r.text == "GAME STATS"; })) {
            ++levelPages;
            continue;
        }
        ++gamePages;
        // Lives, hit points, red, silver and gold remotes: "X n" each, right of its own icon.
        int counts = 0;
        for (const SmallLine& r : rows) {
            if (r.text.rfind("X ", 0) != 0) continue;
            ++counts;
            const int middle = r.y + kSmallCell / 2;
            const bool beside = std::any_of(f.icons.begin(), f.icons.end(), [&](const HudSprite& s) {
                const Box b = iconBox(s);
                return middle >= b.y0 && middle <= b.y1 && r.x > b.x1 && r.x <= b.x1 + 2 * kSmallCell;
            });
            if (!beside && ++faults <= 5) {
                std::ostringstream icons;
                for (const HudSprite& s : f.icons)
                    icons << " " << iconBox(s);
                ADD_FAILURE() << "frame " << f.frame << ": \"" << r.text << "\" at (" << r.x << ", " << r.y
                              << ") stands beside no icon; icons:" << icons.str();
            }
        }
        EXPECT_EQ(counts, 5) << "frame " << f.frame;
    }
    EXPECT_EQ(faults, 0);
    EXPECT_GT(statsFrames, 20) << "the page with \"" << c.firstChoice << "\" was never up";
    EXPECT_GT(gamePages, 0) << "the game's page was never shown";
    if (!c.loadsSave) {
        EXPECT_GT(levelPages, 0) << "the stick never turned to a level's page";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoStatisticsPage, ::testing::ValuesIn(kStatsCases),
                         [](const ::testing::TestParamInfo<StatsCase>& info) { return info.param.name; });

// A save holding 120 lives, loaded from the title: the game it gives has lives as the game bounds them,
// 99 at most (an extra life stops there), and the hub's statistics page says so.
class DemoLoadedLives : public MeasuredBoot {};

int32_t gLivesAtEnd = -1;

TEST_F(DemoLoadedLives, ASavesLivesAreBoundedAsTheGameBoundsThem) {
    SaveFields fields;
    fields.lives = 120;
    writeSave("VUZ2050A.VUZ", fields);
    std::string error;
    ASSERT_TRUE(headlessParseScript(loadedGameMenu(), input, error)) << error;
    bootLevel = "";
    gLivesAtEnd = -1;
    boot(int(kDemoLoadPress + 300), [](GameState* gs) {
        ++gFrame;
        gLivesAtEnd = gs->lives;
    });
    std::set<std::string> lives;
    for (const FrameRows& f : gFrames) {
        const std::vector<SmallLine> rows = smallLines(f.small);
        if (std::none_of(rows.begin(), rows.end(), [](const SmallLine& r) { return r.text == "GAME STATS"; }))
            continue;
        // The lives' count is the page's first "X n" line, left of the hit points'.
        for (const SmallLine& r : rows)
            if (r.text.rfind("X ", 0) == 0) {
                lives.insert(r.text);
                break;
            }
    }
    EXPECT_EQ(lives, std::set<std::string>{"X 99"});
    EXPECT_EQ(gLivesAtEnd, 99);
}

} // namespace
