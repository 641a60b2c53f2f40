// The game modes' screens as a tester meets them on the demo data, through the main loop with the
// headless input script's key messages: the debug menu opened by the button sequence in the pause and
// F1, read on the text drawn; its silver remote counter carried to the hub; and the pause and debug
// menus answering the player's keys while a level's script plays the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/mainloop.h"
#include "game/objects/object.h"
#include "game/render/text.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "game/shell/debugmenu.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

constexpr uint32_t kPeriodKey = 0xBE; // '.', CAMERA RT.: the debug menu's numbers step by 10

std::string tap(const std::string& key, uint32_t frame) {
    return std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame) + " keyup " + key + "\n";
}
std::string hold(const std::string& key, uint32_t down, uint32_t up) {
    return std::to_string(down) + " keydown " + key + "\n" + std::to_string(up) + " keyup " + key + "\n";
}

// Escape at `at`, then DUCK (H) held over the first button sequence's ten steps (DOWN, TONGUE, RIGHT,
// JUMP, UP, LEFT, TAIL WHIP, DOWN, TONGUE, RIGHT), a key every third frame, and Escape again: the game is
// then no normal game, and F1 opens the debug menu. Returns the frame after the second Escape.
uint32_t cheatsOnInThePause(std::string& script, uint32_t at) {
    script += tap("27", at);
    script += std::to_string(at + 3) + " keydown H\n";
    uint32_t f = at + 5;
    for (const char* step : {"S", "L", "D", "J", "W", "A", "K", "S", "L", "D"}) {
        script += tap(step, f);
        f += 3;
    }
    script += std::to_string(f) + " keyup H\n";
    script += tap("27", f + 3);
    return f + 4;
}

// The small text of the last frame drawn, as the printer queued it.
std::vector<GlyphEntry> gDrawn;
void recordSmallText(GameState* gs) {
    gDrawn.assign(gGlyphQueue.entries, gGlyphQueue.entries + gGlyphQueue.count);
    frameDefaultSteps().smallText(gs);
}

// The small font's row `row` below its home line, one character a cell from the home column (a cell
// with no glyph is a space, trailing spaces cut). `overlaps` counts the glyphs drawn in a cell another
// glyph of the row took already, or off the cells.
struct Row {
    std::string text;
    int overlaps;
};
Row smallRow(const std::vector<GlyphEntry>& glyphs, int row) {
    Row r{std::string(64, ' '), 0};
    std::vector<bool> taken(64, false);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphEntry& g = glyphs[i];
        const uint8_t code = uint8_t(g.code);
        if ((code & 0x7F) == '@') { // the header's box: its entry, then its size entry
            ++i;                    // the box's size entry
            continue;
        }
        if ((code & 0x80) != 0 || g.y != kSmallHomeY + row * kSmallLineHeight || code == ' ') continue;
        const int cell = (g.x - kSmallHomeX) / kSmallCell;
        if ((g.x - kSmallHomeX) % kSmallCell != 0 || cell < 0 || cell >= 64 || taken[size_t(cell)]) {
            ++r.overlaps;
            continue;
        }
        taken[size_t(cell)] = true;
        r.text[size_t(cell)] = char(code);
    }
    r.text.erase(r.text.find_last_not_of(' ') + 1);
    return r;
}

// Row `row` of a menu as the menu lays it out with the printer's tabs of four cells: the first row after
// the header's two tabs; each row two tabs and a space, then " >> " on the cursor's row or a tab, the
// label; the second column from its home, two tabs, a space and nine tabs: "YES   ", "    NO" or the number.
std::string menuRow(int row, bool cursor, const std::string& label, const std::string& value) {
    std::string s(64, ' ');
    const size_t at = (row == 0 ? 8 : 0) + 9;
    s.replace(at, 4, cursor ? " >> " : "    ");
    s.replace(at + 4, label.size(), label);
    s.replace(45, value.size(), value);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

struct MenuLine {
    const char* label;
    const char* value;
};

class DemoModeScreens : public DemoBoot {
  protected:
    void TearDown() override {
        frameSetSteps(frameDefaultSteps());
        DemoBoot::TearDown();
    }
    void play(const std::string& script, int frames, void (*observer)(GameState*)) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        boot(frames, observer);
    }
    // Plays the script two frames past the last of `frames`, keeping the small text each of them draws.
    void playKeepingText(const std::string& script, std::vector<int> frames);
};

// The frames of one level the observer counts from its first, and what it keeps of them.
int gFrame = 0;
std::map<int, std::vector<GlyphEntry>> gShots;
std::vector<int> gShotFrames;

void shoot(GameState*) {
    for (int f : gShotFrames)
        if (gFrame == f) gShots[f] = gDrawn;
    ++gFrame;
}

void DemoModeScreens::playKeepingText(const std::string& script, std::vector<int> frames) {
    gShotFrames = std::move(frames);
    gShots.clear();
    gFrame = 0;
    FrameSteps steps = frameDefaultSteps();
    steps.smallText = recordSmallText;
    frameSetSteps(steps);
    play(script, *std::max_element(gShotFrames.begin(), gShotFrames.end()) + 2, shoot);
}

// The debug menu is drawn in its two columns: each label after its row's lead (" >> " on the cursor's
// row), the toggles' YES or NO clear of the labels, and no layout character drawn as a glyph.
TEST_F(DemoModeScreens, TheDebugMenuIsDrawnInColumnsWithTheCursorsArrows) {
    std::string script;
    // F1 once the corridor's greeting (a line of text of its own) has gone.
    const uint32_t f1 = cheatsOnInThePause(script, 20) + 40;
    script += hold("0x70", f1, f1 + 2);
    const uint32_t first = f1 + 10, down = first + 5, second = down + 10, left = second + 5,
                   third = left + 10;
    script += tap("S", down);
    script += tap("A", left); // LEFT sets the toggle under the cursor, SHORT SHORT STATS
    playKeepingText(script, {int(first), int(second), int(third)});
    const MenuLine main[] = {{"DEBUG MENU + CHEATS OFF", ""}, {"SHORT SHORT STATS", "    NO"},
                             {"SHORT STATS", "    NO"},       {"COLLECTABLES MENU...", ""},
                             {"LEVEL SELECT MENU...", ""},    {"QUIT GAME", ""}};
    struct Shot {
        uint32_t frame;
        int cursor;
        const char* firstToggle;
    };
    for (const Shot& shot : {Shot{first, 0, "    NO"}, Shot{second, 1, "    NO"}, Shot{third, 1, "YES   "}}) {
        ASSERT_TRUE(gShots.count(int(shot.frame))) << "frame " << shot.frame;
        const std::vector<GlyphEntry>& glyphs = gShots[int(shot.frame)];
        for (const GlyphEntry& g : glyphs)
            EXPECT_NE(uint8_t(g.code) & 0x7F, uint8_t('\t'))
                << "a tab drawn as a glyph, frame " << shot.frame;
        for (int row = 0; row < 6; ++row) {
            const Row drawn = smallRow(glyphs, row);
            const char* value = row == 1 ? shot.firstToggle : main[row].value;
            EXPECT_EQ(drawn.text, menuRow(row, row == shot.cursor, main[row].label, value))
                << "frame " << shot.frame << ", row " << row;
            EXPECT_EQ(drawn.overlaps, 0) << "frame " << shot.frame << ", row " << row;
        }
    }
}

// Every item of the debug menu lies inside the darkened box its header draws, in the main menu (its
// toggles' NO) and in the remote cheat menu (its toggle's YES and its numbers, "100" the widest): each
// glyph's cell lies between the box's sides, and below the first row (which starts on the box's top
// line, 3 pixels above its top by the printer's rule) between its top and foot.
TEST_F(DemoModeScreens, TheDebugMenusLabelsAndValuesLieInsideItsDarkenedBox) {
    std::string script;
    uint32_t f = cheatsOnInThePause(script, 20) + 40;
    script += hold("0x70", f, f + 2);
    // The main menu's shot, its toggles NO; then COLLECTABLES MENU... (the fourth item) with JUMP, its
    // "remote cheat" toggle (the fourth) set with LEFT, and TIER ONE COLLECTABLES (the eighth) raised to
    // 100 by hundreds with DUCK held (H).
    const uint32_t mainShot = f + 10;
    f = mainShot + 4;
    for (const char* key : {"S", "S", "S", "J", "S", "S", "S", "A", "S", "S", "S", "S"}) {
        script += tap(key, f);
        f += 4;
    }
    script += std::to_string(f) + " keydown H\n";
    script += tap("D", f + 2);
    script += std::to_string(f + 6) + " keyup H\n";
    const uint32_t remoteShot = f + 12;
    playKeepingText(script, {int(mainShot), int(remoteShot)});
    struct Shot {
        uint32_t frame;
        std::vector<std::string> values; // seen in the shot, each inside the box
    };
    for (const Shot& shot : {Shot{mainShot, {"NO"}}, Shot{remoteShot, {"YES", "100"}}}) {
        ASSERT_TRUE(gShots.count(int(shot.frame))) << "frame " << shot.frame;
        const std::vector<GlyphEntry>& glyphs = gShots[int(shot.frame)];
        // The header's box pair: its place, then its size in pairs of cells across and lines down.
        int left = -1, top = 0, right = 0, foot = 0;
        for (size_t i = 0; i + 1 < glyphs.size(); ++i)
            if (uint8_t(glyphs[i].code) == '@') {
                left = uint8_t(glyphs[i].x);
                top = uint8_t(glyphs[i].y) + 3;
                right = left + 16 * uint8_t(glyphs[i + 1].x);
                foot = top + 12 * uint8_t(glyphs[i + 1].y);
                break;
            }
        ASSERT_GE(left, 0) << "frame " << shot.frame << ": the menu draws its box";
        std::string outside;
        int drawn = 0;
        for (int row = 0; row < 10; ++row) {
            const int y = kSmallHomeY + row * kSmallLineHeight;
            for (size_t i = 0; i < glyphs.size(); ++i) {
                const GlyphEntry& g = glyphs[i];
                if (uint8_t(g.code) == '@') {
                    ++i;
                    continue;
                }
                if (g.y != y || uint8_t(g.code) == ' ' || (uint8_t(g.code) & 0x80)) continue;
                ++drawn;
                const bool across = g.x >= left && g.x + kSmallCell <= right;
                const bool down = row == 0 || (g.y >= top && g.y + kSmallCell <= foot);
                if (!across || !down)
                    outside += " '" + std::string(1, char(g.code)) + "' at (" + std::to_string(g.x) + ", " +
                               std::to_string(g.y) + ")";
            }
        }
        std::string rows;
        for (int row = 0; row < 10; ++row)
            rows += "\n  " + smallRow(glyphs, row).text + "|";
        for (const std::string& v : shot.values)
            EXPECT_NE(rows.find(" " + v + "|"), std::string::npos)
                << "frame " << shot.frame << ": no row ends in " << v << rows;
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(outside, "") << "frame " << shot.frame << ": glyphs outside the box (" << left << ", "
                               << top << ")-(" << right << ", " << foot << ")" << rows;
    }
}

// The hub's frames (from its first): its silver remotes and the count its statistics screen shows.
struct HubSilver {
    uint32_t silverMask;
    int shown;
};
std::vector<HubSilver> gHub;
void observeHub(GameState* gs) {
    if (gs->currentLevel != kHubLevel) return;
    Object* select = liveNamed(gs, "select__");
    const int shown = select != nullptr ? scriptData<SelectState>(select).counts.silver : -1;
    gHub.push_back({gs->silverMask, shown});
}

// The menu's silver count runs to 28, the game's silver remotes: with the remote cheat on, the hub
// holds as many silver remotes as the count says and its statistics screen shows that count, up to 28;
// a smaller count after a larger one leaves none of the larger one's remotes. The counts are set in the
// corridor (the hub's collectables menu is the gold remote's), which is then left for the hub.
TEST_F(DemoModeScreens, TheSilverRemoteCountReachesTheHubUpToTwentyEight) {
    struct Case {
        uint32_t lowered; // LEFT presses after the count reached 28
        uint32_t count;
    };
    for (const Case& c : {Case{0, 28}, Case{5, 23}}) {
        SCOPED_TRACE(c.count);
        std::string script;
        uint32_t f = cheatsOnInThePause(script, 20) + 40;
        script += hold("0x70", f, f + 1); // the debug menu, at its main page
        f += 6;
        // COLLECTABLES MENU... (the fourth item), then its "remote cheat" toggle (the fourth) set with
        // LEFT, then "...silver remotes" (the sixth) raised by tens with the '.' key held: 10, 20, 28.
        for (const char* key : {"S", "S", "S", "J", "S", "S", "S", "A", "S", "S"}) {
            script += tap(key, f);
            f += 4;
        }
        script += std::to_string(f) + " keydown " + std::to_string(kPeriodKey) + "\n";
        for (int i = 0; i < 3; ++i)
            script += tap("D", f + 2 + 4 * uint32_t(i));
        script += std::to_string(f + 14) + " keyup " + std::to_string(kPeriodKey) + "\n";
        f += 18;
        for (uint32_t i = 0; i < c.lowered; ++i)
            script += tap("A", f + 4 * i);
        f += 4 * c.lowered + 4;
        // Back to the main menu (its first item, from the sixth: up five) and its first item, DEBUG MENU
        // + CHEATS OFF, from its fourth (up three): a normal game again, where the pause opens.
        for (const char* key : {"W", "W", "W", "W", "W", "J", "W", "W", "W", "J"}) {
            script += tap(key, f);
            f += 4;
        }
        // Escape, EXIT TO MAP: the hub.
        script += tap("27", f + 10);
        script += tap("S", f + 20);
        script += tap("J", f + 30);
        gHub.clear();
        input.clear();
        constexpr uint32_t kHubFrames = 90; // past the arrival (66 frames)
        play(script, int(f + 40 + kHubFrames), observeHub);
        EXPECT_EQ(gDebugMenu.silverRemotes, c.count) << "the menu's own count";
        ASSERT_GE(gHub.size(), size_t(kHubFrames - 5)) << "the hub is reached";
        const HubSilver& h = gHub.back();
        EXPECT_EQ(h.silverMask & kAllSilverRemotes, (1u << c.count) - 1) << "the silver remotes held";
        EXPECT_EQ(h.shown, int(c.count)) << "the statistics screen's count";
    }
}

// A level whose script plays the hero (the map theme's gallery, kungfu4, from its frame 47 to 115, as
// its lock torch lights), or whose ride car holds him (kungfu1, from its frame 341 of its walk, when
// the hero has jumped into the car): pad 0 follows the script or is blank. Its frames: the game mode,
// the debug menu's cursor, whether pad 0 is taken from the player, the level.
struct ScriptedFrame {
    int16_t mode;
    int32_t cursor;
    bool padTaken;
    uint8_t level;
};
std::vector<ScriptedFrame> gScripted;
void observeScripted(GameState* gs) {
    const bool taken = (gs->gameFlags & (GAME_SCRIPTED_INPUT | GAME_SCRIPTED_SEQUENCE)) != 0;
    gScripted.push_back({gs->gameMode, gDebugMenu.cursor, taken, gs->currentLevel});
}

// The lines of a demo walk before a frame, the keys still down then let go 5 frames before it.
std::string walkBefore(const std::filesystem::path& file, uint32_t frame) {
    std::ifstream in(file);
    std::string out, line;
    std::set<std::string> down;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || std::stoul(line) >= frame) continue;
        out += line + "\n";
        std::istringstream words(line);
        std::string at, what, key;
        words >> at >> what >> key;
        if (what == "keydown") down.insert(key);
        if (what == "keyup") down.erase(key);
    }
    for (const std::string& key : down)
        out += std::to_string(frame - 5) + " keyup " + key + "\n";
    return out;
}

// While a script plays the hero or a ride holds him, the pause menu's choices and the debug menu answer
// the player's keys, and F1 opens and closes the debug menu.
TEST_F(DemoModeScreens, WhileAScriptPlaysTheHeroTheMenusAnswerThePlayersKeys) {
    struct Case {
        const char* name;
        const char* level;
        uint32_t openAt; // Escape or F1; S 10 frames later, J or F1 10 after that
        bool debug;      // the debug menu (the sequence entered first), else the pause menu
        bool walk;       // the level's walk first (into the ride car)
    };
    const Case cases[] = {
        {"the script pads: the pause menu's EXIT TO MAP", "kungfu4", 50, false, false},
        // The sequence's pause first holds the level's frames (and its script) back 38 frames.
        {"the script pads: the debug menu", "kungfu4", 100, true, false},
        {"the ride car: the pause menu's EXIT TO MAP", "kungfu1", 360, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootLevel = c.level;
        const uint32_t openAt = c.openAt, downAt = openAt + 10, chooseAt = downAt + 10;
        std::string script =
            c.walk ? walkBefore(data.path() / (std::string(c.level) + ".input"), openAt) : "";
        if (c.debug) {
            cheatsOnInThePause(script, 3);
            script += hold("0x70", openAt, openAt + 1);
            script += tap("S", downAt);
            script += hold("0x70", chooseAt, chooseAt + 1); // F1 closes it
        } else {
            script += tap("27", openAt);
            script += tap("S", downAt);
            script += tap("J", chooseAt);
        }
        gScripted.clear();
        input.clear();
        play(script, int(chooseAt) + 30, observeScripted);
        ASSERT_GE(gScripted.size(), size_t(chooseAt + 30));
        for (uint32_t f : {openAt, downAt, chooseAt})
            ASSERT_TRUE(gScripted[f].padTaken) << "pad 0 is not the player's at frame " << f;
        if (c.debug) {
            EXPECT_EQ(gScripted[openAt + 2].mode, GAME_MODE_DEBUG_MENU) << "F1 opens the debug menu";
            EXPECT_EQ(gScripted[openAt + 2].cursor, 0);
            EXPECT_EQ(gScripted[downAt + 2].cursor, 1) << "S moves its cursor";
            EXPECT_EQ(gScripted[chooseAt + 2].mode, GAME_MODE_PLAY) << "F1 closes it";
        } else {
            EXPECT_EQ(gScripted[openAt + 2].mode, GAME_MODE_PAUSE) << "Escape opens the pause";
            bool hub = false;
            for (const ScriptedFrame& s : gScripted)
                hub = hub || s.level == kHubLevel;
            EXPECT_TRUE(hub) << "S and J choose EXIT TO MAP: the hub follows";
        }
    }
}

} // namespace
