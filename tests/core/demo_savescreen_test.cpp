// The demo hub's save screen as a player uses it, through the real main loop and the headless input
// script: a new game from the title; in the hub, MENU (F1) while the hero stands still opens the statistics
// screen, JUMP on "save game" opens the save screen, JUMP on its first button saves; then he leaves the
// screen (PAUSE, LOOK, or JUMP on the back button), whips his tail, walks up and jumps, and presses PAUSE.
// The save must still be there, the screen gone at once, his controls and his pause back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

// Frames of the hub (from its first): the arrival ends at 66 and the hero stands still by 120.
constexpr uint32_t kMenuKey = 120, kSaveGame = 160, kSaveKey = 300, kLeave = 440;
// After leaving: TAIL WHIP, the stick up for 40 frames, JUMP, then PAUSE.
constexpr uint32_t kWhip = kLeave + 20, kUp = kLeave + 40, kJump = kLeave + 90, kPause = kLeave + 110;
constexpr uint32_t kFrames = kPause + 20;
constexpr uint32_t kControlsTaken = 0x80;
constexpr int16_t kModePaused = 6;

// What each frame of the hub showed: the save screen's objects standing, the controls taken, the mode.
struct HubFrame {
    int screenObjects;
    bool controlsTaken;
    int16_t mode;
};
std::vector<HubFrame> gFrames;
std::filesystem::path gDataDir;
std::map<std::string, std::vector<uint8_t>> gSavesAtLeave;

void observeHub(GameState* gs) {
    if (gs->currentLevel != kHubLevel) return;
    int standing = 0;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "loadtv__") || objectIsNamed(o, "tvbutn__") || objectIsNamed(o, "tvmenu__"))
            ++standing;
    gFrames.push_back({standing, (gs->gameFlags & kControlsTaken) != 0, gs->gameMode});
    if (gFrames.size() == kLeave) gSavesAtLeave = demoSaveFiles(gDataDir);
}

void press(std::string& s, uint32_t frame, const std::string& key, uint32_t length = 3) {
    s += std::to_string(frame) + " keydown " + key + "\n";
    s += std::to_string(frame + length) + " keyup " + key + "\n";
}

// A new game from the title (the hub is then level 30, where the pause opens); in the hub, whose frames
// count from its first, MENU opens the statistics screen, "save game" the save screen, and JUMP on its
// first button saves.
std::string newSaveScript() {
    std::string script = "level map7\n";
    press(script, kDemoGameNewGameFrame, "J", 6);
    script += "level map5\n";
    press(script, kMenuKey, "112"); // F1: MENU
    press(script, kSaveGame, "J");  // "save game"
    press(script, kSaveKey, "J");   // the first button: a new save
    return script;
}

struct LeaveCase {
    const char* name;
    std::string keys; // the script lines that leave the screen, from its first button selected
};

// JUMP on the back button (bottom right of the 4 x 4 grid): three steps right, three down, JUMP.
std::string backButtonKeys() {
    std::string s;
    uint32_t at = kSaveKey + 40;
    for (const char* key : {"D", "D", "D", "S", "S", "S"}) {
        press(s, at, key, 2);
        at += 16;
    }
    press(s, kLeave, "J");
    return s;
}

const LeaveCase kLeaveCases[] = {
    {"Pause", std::to_string(kLeave) + " keydown 27\n" + std::to_string(kLeave + 3) + " keyup 27\n"},
    {"Look", std::to_string(kLeave) + " keydown 32\n" + std::to_string(kLeave + 3) + " keyup 32\n"},
    {"JumpOnBack", backButtonKeys()},
};

using DemoHubSaves = DemoSavesBoot;

class DemoHubSaveScreen : public DemoHubSaves, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(DemoHubSaveScreen, LeavingClosesTheScreenAndLaterKeysLeaveTheSaveAlone) {
    std::string script = newSaveScript();
    script += GetParam().keys;
    press(script, kWhip, "K");
    press(script, kUp, "W", 40);
    press(script, kJump, "J");
    press(script, kPause, "27");
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    bootLevel.clear();
    gDataDir = data.path();
    gFrames.clear();
    gSavesAtLeave.clear();
    boot(int(kDemoGameNewGameFrame + kDemoNewGameDelay + 100 + kFrames), observeHub);

    ASSERT_EQ(gSavesAtLeave.size(), 1u) << "the save made on the screen";
    EXPECT_EQ(demoSaveFiles(data.path()), gSavesAtLeave) << "the save is still there, as it was written";
    ASSERT_GE(gFrames.size(), size_t(kPause + 5));
    ASSERT_GT(gFrames[kLeave - 2].screenObjects, 0) << "the screen stands until it is left";
    EXPECT_TRUE(gFrames[kLeave - 2].controlsTaken);
    // The key goes down at kLeave and is read in that frame; by the next the screen is gone and the
    // controls are back, and so they stay.
    for (uint32_t f = kLeave + 1; f < kPause; ++f) {
        EXPECT_EQ(gFrames[f].screenObjects, 0) << "frame " << f;
        EXPECT_FALSE(gFrames[f].controlsTaken) << "frame " << f;
    }
    EXPECT_EQ(gFrames[kPause + 2].mode, kModePaused) << "PAUSE opens the pause menu";
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoHubSaveScreen, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

// "update save" on the statistics screen, twice, after a save made on the save screen: the game is at
// the percentage it was saved at, so the save is written over under its own name each time; at no
// frame is there another save file, or none.
constexpr uint32_t kUpdateMenu[2] = {kLeave + 40, kLeave + 200};
constexpr uint32_t kUpdateFrames = kUpdateMenu[1] + 160;
std::vector<std::vector<std::string>> gSaveNames; // the save files of each hub frame, by name
int gUpdates = 0;                                 // times the select object entered its "saved" state
uint8_t gSelectState = 0;

void observeUpdates(GameState* gs) {
    if (gs->currentLevel != kHubLevel) return;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(gDataDir))
        if (e.path().extension() == ".VUZ" || e.path().extension() == ".vuz")
            names.push_back(e.path().filename().string());
    gSaveNames.push_back(names);
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        if (!objectIsNamed(o, "select__")) continue;
        const uint8_t state = scriptData<SelectState>(o).state;
        if (state == SELECT_SAVED && gSelectState != SELECT_SAVED) ++gUpdates;
        gSelectState = state;
    }
}

TEST_F(DemoHubSaves, UpdateSaveKeepsTheSavesName) {
    std::string script = newSaveScript();
    press(script, kLeave, "32"); // LOOK leaves the save screen
    for (uint32_t at : kUpdateMenu) {
        press(script, at, "112");    // the statistics screen, now with "update save" first
        press(script, at + 40, "J"); // "update save"
    }
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    bootLevel.clear();
    gDataDir = data.path();
    gSaveNames.clear();
    gUpdates = 0;
    gSelectState = 0;
    boot(int(kDemoGameNewGameFrame + kDemoNewGameDelay + 100 + kUpdateFrames), observeUpdates);

    ASSERT_GE(gSaveNames.size(), size_t(kUpdateFrames));
    const std::vector<std::string> saved = gSaveNames[kLeave];
    ASSERT_EQ(saved.size(), 1u) << "the save made on the screen";
    EXPECT_EQ(gUpdates, 2) << "both updates were made";
    for (uint32_t f = kLeave; f < gSaveNames.size(); ++f)
        ASSERT_EQ(gSaveNames[f], saved) << "frame " << f << ": the one save keeps its name";
    EXPECT_TRUE(demoSaveFiles(xdg.path()).empty()) << "nothing in the second place";
}

} // namespace
