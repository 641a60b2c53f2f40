// Every menu cursor of the demo, moved as a player moves it: through the main loop, with the headless
// input script's key events. A tap of a direction, however short (the key down and up within one frame,
// or held 2, 3 or 4 frames), moves the cursor exactly one step, at the press; a held key moves it at the
// screen's own rate: the key-binding screen every other frame once the hold outlasts a tap (8 frames),
// the statistics screen's pages every eighth frame, the pause menu and its camera option once per push,
// the television menus (the title, the save and load screens) when the selected button's blink lets
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/gamemode.h"
#include "game/shell/keybind.h"
#include "game/shell/pausemenu.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

constexpr const char* kDown = "0x28";
constexpr const char* kUp = "0x26";
constexpr const char* kRight = "0x27";
constexpr const char* kLeft = "0x25";

// Frames between a tap's key-up and the next key-down: a quick player's.
constexpr uint32_t kGap = 2;
// The taps: the key down and up within one frame (0), then held 2, 3 and 4 frames; five of each.
constexpr uint32_t kTapLengths[] = {0, 2, 3, 4};
constexpr int kTapsEach = 5;

// The cursors, -1 while the screen is not up.
int32_t keyBindingRow(GameState* gs) {
    return liveNamed(gs, "ctrlbutn") != nullptr ? ctrlbutnScreen().selected : -1;
}
int32_t pauseCursor(GameState* gs) {
    return gs->gameMode == GAME_MODE_PAUSE ? gPause.cursor : -1;
}
int32_t pauseCameraOption(GameState* gs) {
    return gs->gameMode == GAME_MODE_PAUSE ? int32_t(cameraStyle) : -1;
}
const SelectState* statsScreen(GameState* gs) {
    Object* select = liveNamed(gs, "select__");
    if (select == nullptr) return nullptr;
    const SelectState& st = scriptData<SelectState>(select);
    return st.state == SELECT_STATS ? &st : nullptr;
}
int32_t statsChoice(GameState* gs) {
    const SelectState* st = statsScreen(gs);
    return st != nullptr ? st->cursor : -1;
}
int32_t statsPage(GameState* gs) {
    const SelectState* st = statsScreen(gs);
    return st != nullptr ? st->page : -1;
}
// The selected television button's place in its menu's group; -1 when none or several.
int32_t selectedTvButton(GameState* gs) {
    int32_t found = -1, count = 0;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        if ((o->flags & OBJ_KILLED) || !objectIsNamed(o, "tvbutn__")) continue;
        const TvButtonData& b = scriptData<TvButtonData>(o);
        if (b.selected && b.state != TVBUTN_CLOSING) {
            found = b.groupIndex;
            ++count;
        }
    }
    return count == 1 ? found : -1;
}

// One cursor of a screen: taps of its keys in turn, then a hold.
struct Part {
    const char* name;
    int32_t (*cursor)(GameState*);
    std::vector<const char*> tapKeys; // taken in turn (a list with ends is walked to and fro)
    const char* holdKey;
    uint32_t holdFrames;
    std::vector<uint32_t> holdSteps; // frames into the hold at which the cursor steps
    // Television menus: the hold steps at the press and then as the blink re-arms the button, so many
    // steps in all (down a column of the grid to its foot); 0 when holdSteps says it.
    size_t blinkSteps = 0;
};

struct MenuCase {
    const char* name;
    bool fromTitle;   // the boot starts at the title, else in the corridor
    bool inHub;       // the screen is the hub's: its frames count from the hub's first
    std::string lead; // the script that opens the screen
    uint32_t from;    // the first tap
    std::vector<Part> parts;
};

// Where a part's taps and hold stand in the frames of the screen's level.
struct Tap {
    uint32_t at, length;
};
struct Plan {
    std::vector<Tap> taps;
    uint32_t holdAt;
};

std::string keyLines(const char* key, uint32_t at, uint32_t length) {
    return std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + length) + " keyup " + key +
           "\n";
}

// The script of the case and where each part's keys go.
std::string scriptOf(const MenuCase& c, std::vector<Plan>& plans, uint32_t& end) {
    std::string s = c.lead;
    uint32_t at = c.from;
    for (const Part& p : c.parts) {
        Plan plan;
        size_t key = 0;
        for (uint32_t length : kTapLengths) {
            for (int i = 0; i < kTapsEach; ++i) {
                s += keyLines(p.tapKeys[key++ % p.tapKeys.size()], at, length);
                plan.taps.push_back({at, length});
                at += std::max<uint32_t>(length, 1) + kGap;
            }
        }
        at += 10;
        plan.holdAt = at;
        s += keyLines(p.holdKey, at, p.holdFrames);
        at += p.holdFrames + 20;
        plans.push_back(plan);
    }
    end = at;
    return s;
}

const MenuCase* gCase = nullptr;
// Per frame of the screen's level: each part's cursor.
std::vector<std::vector<int32_t>> gCursors;

void observe(GameState* gs) {
    std::vector<int32_t> row;
    for (const Part& p : gCase->parts)
        row.push_back(p.cursor(gs));
    if (gCase->inHub) {
        // The hub's frame, as the script's lines after its level line count them (the observer runs
        // after the frame has counted itself).
        if (gs->currentLevel != kHubLevel || gs->frameCount == 0) return;
        const size_t frame = gs->frameCount - 1;
        if (gCursors.size() <= frame) gCursors.resize(frame + 1, std::vector<int32_t>(row.size(), -1));
        gCursors[frame] = row;
        return;
    }
    gCursors.push_back(row);
}

// The frames in [from, to) at which part `part`'s cursor changed, as offsets from `from`.
std::vector<uint32_t> stepsIn(size_t part, uint32_t from, uint32_t to) {
    std::vector<uint32_t> out;
    for (uint32_t f = std::max<uint32_t>(from, 1); f < to && f < gCursors.size(); ++f)
        if (gCursors[f][part] != gCursors[f - 1][part]) out.push_back(f - from);
    return out;
}

std::string tapName(uint32_t length) {
    return length == 0 ? "down and up within one frame" : "held " + std::to_string(length) + " frames";
}

std::string hubLead() {
    // A new game from the title; the hub's frames count from its first.
    return keyLines("J", kDemoGameNewGameFrame, 6) + "level map5\n";
}

// The statistics screen: MENU (F1) while the hero stands still in the hub (no save file yet, so two
// entries: "save game" and "resume play").
std::string statsLead() {
    return hubLead() + keyLines("0x70", 120, 3);
}

const MenuCase kCases[] = {
    {"KeyBindingScreen",
     true,
     true,
     // The walk back (S) to the key-binding television, which opens the screen as he reaches it.
     hubLead() + "166 keydown S\n308 keyup S\n",
     340,
     {{"row",
       keyBindingRow,
       {kDown, kDown, kDown, kDown, kDown, kUp, kUp, kUp, kUp, kUp},
       kDown,
       20,
       {0, 8, 10, 12, 14, 16, 18}}}},
    {"PauseMenu",
     false,
     false,
     keyLines("27", 40, 1),
     60,
     {{"item", pauseCursor, {kDown, kUp}, kDown, 20, {0}},
      {"camera option", pauseCameraOption, {kRight, kLeft}, kRight, 20, {0}}}},
    {"StatisticsScreen",
     true,
     true,
     statsLead(),
     160,
     {{"choice", statsChoice, {kDown, kUp}, kDown, 20, {0}},
      {"page", statsPage, {kRight}, kRight, 30, {0, 8, 16, 24}}}},
    {"SaveScreen",
     true,
     true,
     // "save game" on the statistics screen opens the save screen; its first button is selected.
     statsLead() + keyLines("J", 160, 3),
     300,
     {{"button", selectedTvButton, {kRight, kLeft}, kDown, 80, {0}, 3}}},
    {"Title",
     true,
     false,
     "",
     kDemoGameNewGameFrame,
     {{"button", selectedTvButton, {kDown, kUp}, kDown, 20, {0}}}},
    {"LoadScreen",
     true,
     false,
     // On the title the stick down to "load" and JUMP: the load screen, its first button selected.
     keyLines("S", kDemoLoadDown, 3) + keyLines("J", kDemoLoadOpen, 3),
     kDemoLoadPress,
     {{"button", selectedTvButton, {kRight, kLeft}, kDown, 80, {0}, 3}}},
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoMenuCursor : public DemoBoot, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(DemoMenuCursor, EachTapStepsOnceAndAHoldRepeatsAtTheScreensRate) {
    const MenuCase& c = GetParam();
    std::vector<Plan> plans;
    uint32_t end = 0;
    const std::string script = scriptOf(c, plans, end);
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    if (c.fromTitle) bootLevel.clear();
    gCase = &c;
    gCursors.clear();
    // The title's frames before the hub of a new game, and a few more.
    const uint32_t before = c.inHub ? kDemoGameNewGameFrame + kDemoNewGameDelay + 10 : 0;
    boot(int(before + end), observe);
    ASSERT_GE(gCursors.size(), size_t(end)) << "the screen's level ran short";

    for (size_t p = 0; p < c.parts.size(); ++p) {
        const Part& part = c.parts[p];
        SCOPED_TRACE(part.name);
        const Plan& plan = plans[p];
        ASSERT_GE(gCursors[plan.taps[0].at - 1][p], 0) << "the screen is up before the first tap";
        for (size_t t = 0; t < plan.taps.size(); ++t) {
            const uint32_t next = t + 1 < plan.taps.size() ? plan.taps[t + 1].at : plan.holdAt;
            EXPECT_EQ(stepsIn(p, plan.taps[t].at, next), std::vector<uint32_t>{0})
                << "tap " << t % kTapsEach + 1 << " of five " << tapName(plan.taps[t].length)
                << ": one step, at the press";
        }
        const std::vector<uint32_t> hold = stepsIn(p, plan.holdAt, plan.holdAt + part.holdFrames + 20);
        if (part.blinkSteps == 0) {
            EXPECT_EQ(hold, part.holdSteps) << "the steps of a hold of " << part.holdFrames << " frames";
        } else {
            ASSERT_FALSE(hold.empty()) << "a hold steps";
            EXPECT_EQ(hold[0], 0u) << "a hold steps at the press";
            EXPECT_EQ(hold.size(), part.blinkSteps) << "a hold goes on stepping to the grid's foot";
        }
        EXPECT_GE(gCursors[plan.holdAt + part.holdFrames][p], 0) << "the screen is still up";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoMenuCursor, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

} // namespace
