// A level started by its name (`vuz --level NAME`), through the real main loop on the demo data, with
// the keys as key messages: a name of the level table runs as that level, with the table's number (the
// name compared without regard to case, as files are found), as when a television of the hub leads
// there. Escape opens the pause menu and its choices work; the level timer runs, the end television's
// red remote is kept and the tally shows it taken, and the hub it leads back to offers the statistics
// screen, as after a level entered from the hub. A name outside the table runs with no level number,
// and Escape does nothing there.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/playerexit.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "game/shell/pausemenu.h"
#include "platform/headless/headless.h"
#include "platform/sys/keys.h"
#include "support/casenames.h"
#include "support/demoboot.h"
#include "support/fatal_trap.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demodata.h"

namespace {

// The pause key's press, and the frames between the menu's key taps: the menu is drawn the frame after
// the press, and each cursor step needs the stick let go between two pushes.
constexpr uint32_t kEscapeFrame = 100;
constexpr uint32_t kFirstChoiceFrame = 120;
constexpr uint32_t kTapEvery = 10;
constexpr int kFrames = 200;

struct Seen {
    std::vector<uint8_t> levels; // each level the run played, in order
    uint8_t previousInLast = 0;  // the previous level number in the last level played
    bool menuShown = false;      // the pause menu was up (game mode 6, drawn)
    int16_t modeAtEnd = -1;
    int frames = 0;
};
Seen gSeen;

void observe(GameState* gs) {
    ++gSeen.frames;
    if (gSeen.levels.empty() || gs->frameCount == 1) {
        gSeen.levels.push_back(gs->currentLevel);
        gSeen.previousInLast = gs->previousLevel;
    }
    if (gs->gameMode == GAME_MODE_PAUSE && gPause.menuShown == 1) gSeen.menuShown = true;
    gSeen.modeAtEnd = gs->gameMode;
}

class DemoLevelName : public DemoBoot {
  protected:
    // A key tap (down and up one frame apart) at frame f; "27" is Escape.
    void tap(uint32_t f, uint32_t key) {
        input.push_back({f, HeadlessEvent::KEY_DOWN, key, 0});
        input.push_back({f + 1, HeadlessEvent::KEY_UP, key, 0});
    }
    // Escape, then the keys that choose in the menu, one every kTapEvery frames.
    void pauseAndChoose(const std::vector<uint32_t>& keys) {
        tap(kEscapeFrame, VK_ESCAPE);
        uint32_t f = kFirstChoiceFrame;
        for (uint32_t key : keys) {
            tap(f, key);
            f += kTapEvery;
        }
    }
    // The corridor's files under a name that the level table does not hold.
    void copyCorridorAs(const std::string& name) {
        const std::filesystem::path dir = data.path();
        for (const char* ext : {".dfx", ".vfx"})
            std::filesystem::copy_file(dir / "level" / (std::string(kDemoCorridorLevel) + ext),
                                       dir / "level" / (name + ext));
        std::filesystem::copy_file(dir / "audio" / (std::string(kDemoCorridorLevel) + ".tad"),
                                   dir / "audio" / (name + ".tad"));
    }
};

struct NameCase {
    const char* name;
    const char* level; // the name given to --level
    uint8_t number;    // the level number it runs with
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoLevelNumber : public DemoLevelName, public ::testing::WithParamInterface<NameCase> {};

// The level table's rows: horror2 is 2, the corridor (horror4) 1, the gallery scifi14 11, the hub
// (map5) 30; a name outside it is no level (255).
TEST_P(DemoLevelNumber, RunsWithTheTablesNumberAndEscapeOpensThePauseMenuOnlyThere) {
    const NameCase& c = GetParam();
    if (levelFindByName(c.level) < 0) copyCorridorAs(c.level);
    bootLevel = c.level;
    tap(kEscapeFrame, VK_ESCAPE);
    gSeen = Seen{};
    boot(int(kFirstChoiceFrame), observe);
    ASSERT_EQ(gSeen.levels.size(), 1u);
    EXPECT_EQ(gSeen.levels[0], c.number);
    EXPECT_EQ(gSeen.previousInLast, kNoLevel) << "no level ran before it";
    EXPECT_EQ(gSeen.menuShown, c.number != kNoLevel);
    EXPECT_EQ(gSeen.modeAtEnd, c.number != kNoLevel ? GAME_MODE_PAUSE : GAME_MODE_PLAY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DemoLevelNumber,
    ::testing::Values(NameCase{"Horror2", "horror2", 2}, NameCase{"Capitals", "HORROR2", 2},
                      NameCase{"Corridor", "horror4", 1}, NameCase{"Gallery", "scifi14", 11},
                      NameCase{"Hub", "map5", kHubLevel}, NameCase{"OutsideTheTable", "corridor", kNoLevel}),
    CaseName{});

struct ChoiceCase {
    const char* name;
    const char* level;
    std::vector<uint32_t> keys;  // after Escape: S moves the cursor down, J chooses
    std::vector<uint8_t> levels; // the levels the run plays
    bool quits;                  // the game ends through the quit (the fatal routine, no message)
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoPauseChoice : public DemoLevelName, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DemoPauseChoice, TheChoiceIsCarriedOut) {
    const ChoiceCase& c = GetParam();
    bootLevel = c.level;
    pauseAndChoose(c.keys);
    gSeen = Seen{};
    std::string fatalMessage = "none";
    int exitCode = -1;
    {
        ScopedFatalTrap trap;
        try {
            boot(kFrames, observe);
        } catch (const FatalCaught& caught) {
            fatalMessage = caught.message;
            exitCode = caught.exitCode;
        }
    }
    sysSetBackend(nullptr);
    EXPECT_TRUE(gSeen.menuShown);
    EXPECT_EQ(gSeen.levels, c.levels);
    if (c.quits) {
        EXPECT_EQ(fatalMessage, "") << "the quit ends the game without a message";
        EXPECT_EQ(exitCode, 0);
        EXPECT_LT(gSeen.frames, kFrames);
    } else {
        EXPECT_EQ(fatalMessage, "none");
        EXPECT_EQ(gSeen.frames, kFrames);
        EXPECT_EQ(gSeen.modeAtEnd, GAME_MODE_PLAY) << "the menu is closed";
    }
    if (c.levels.size() == 2) {
        EXPECT_EQ(gSeen.previousInLast, c.levels[0]) << "left from the level named";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DemoPauseChoice,
    ::testing::Values(ChoiceCase{"Resume", "horror2", {'J'}, {2}, false},
                      ChoiceCase{"ExitToTheHub", "horror2", {'S', 'J'}, {2, kHubLevel}, false},
                      ChoiceCase{"Quit", "horror2", {'S', 'S', 'J'}, {2}, true},
                      ChoiceCase{
                          "HubOptionsLeadToTheTitle", "map5", {'S', 'J'}, {kHubLevel, kNoLevel}, false}),
    CaseName{});

// The corridor's exit walk (exit.input) with the level-timer option on, as a player may set it: what
// the level number decides is what entering from the hub gives.
struct ExitRun {
    uint32_t timerAtTally = 0;      // the level timer once the tally has begun
    int32_t firstRedIconModel = -1; // the tally's icon of the corridor's red remote
    bool statsOffered = false;      // the hub's select object opened the statistics screen
    uint8_t previousInHub = 0;
};
ExitRun gExit;

void observeExit(GameState* gs) {
    if (gs->frameCount == 1 && gs->currentLevel != kHubLevel) gs->cheatFlags |= CHEAT_LEVEL_TIMER;
    if (gs->currentLevel == kHubLevel) {
        gExit.previousInHub = gs->previousLevel;
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "select__") && scriptData<SelectState>(o).state == SELECT_STATS)
                gExit.statsOffered = true;
        return;
    }
    if (Object* icon = objectRefGet(gTallyIcons.red[0])) {
        gExit.firstRedIconModel = icon->model;
        gExit.timerAtTally = gs->levelTimer;
    }
}

TEST_F(DemoLevelName, TheCorridorsTimerRemoteTallyAndWayBackAreThoseOfALevelEnteredFromTheHub) {
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoExitScript(), input, error)) << error;
    gExit = ExitRun{};
    playerExitReset();
    // ENTER leaves the tally; the hub's arrival lasts 66 frames before it offers the screen.
    boot(int(kDemoExitEnterFrame) + 120, observeExit);
    const int corridor = levelFindByName(kDemoCorridorLevel);
    ASSERT_EQ(gGameState->currentLevel, kHubLevel);
    EXPECT_GT(gExit.timerAtTally, 0u) << "the level timer runs in a level of the table";
    EXPECT_EQ(gGameState->levelProgress[corridor][0], gExit.timerAtTally)
        << "the first best time is the run's";
    EXPECT_TRUE((gGameState->redRemoteBits[corridor] >> kDemoExitRemote) & 1) << "the remote is kept";
    EXPECT_EQ(gExit.firstRedIconModel, 0) << "the tally shows it taken";
    EXPECT_EQ(gExit.previousInHub, corridor);
    EXPECT_TRUE(gExit.statsOffered) << "back in the hub, the statistics screen offers to save";
}

} // namespace
