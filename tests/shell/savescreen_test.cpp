#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/pad.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/render/text.h"
#include "game/shell/savefile.h"
#include "game/shell/savescreen.h"
#include "platform/sys/savedisk.h"
#include "shell/savefolder_fixture.h"
#include "support/casenames.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/savewriter.h"

namespace fs = std::filesystem;

namespace {

class SaveScreenTest : public SaveFolderTest {
  protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        screen = SaveScreen{};
        screen.selected = 0;
    }

    void writeSave(const char* name, uint8_t lives) {
        SaveFields f;
        f.lives = lives;
        ASSERT_TRUE(writeFileBytes((dir / name).string(), saveFileBytes(f)));
    }

    // One frame with the messages gone, a button selected, these buttons newly pressed and the stick.
    void frame(int32_t selected, uint32_t pressed, int32_t stickY = 0) {
        screen.bigFrames = 0;
        screen.selected = selected;
        gs->rawPads[0].pressed = pressed;
        gs->pads[0].y = stickY;
        saveScreenUpdate(&screen, gs);
    }

    SaveScreen screen{};
};

TEST_F(SaveScreenTest, SetupListsFilesAndTakesTheControls) {
    writeSave("VUZ250A.VUZ", 4);
    writeSave("VUZ210A.VUZ", 4);
    frame(0, 0);
    EXPECT_STREQ(screen.buttons[0].fileName, "VUZ210A.VUZ");
    EXPECT_STREQ(screen.buttons[1].fileName, "VUZ250A.VUZ");
    EXPECT_EQ(screen.buttons[1].animations[0], 21);
    EXPECT_EQ(screen.buttons[2].fileName[0], 0);
    EXPECT_EQ(screen.buttons[2].animations[0], 17);
    EXPECT_EQ(screen.buttons[2].animations[1], 20);
    EXPECT_EQ((screen.flags >> SAVE_SCREEN_COUNT_SHIFT) & 0xF, 2);
    EXPECT_TRUE(gs->gameFlags & 0x80);
    // The 4 x 4 grid: button 5 (column 1, row 1) links below 9, above 1, right 6, left 4.
    const uint16_t expected[4] = {9, 1, 6, 4};
    EXPECT_TRUE(std::equal(expected, expected + 4, screen.buttons[5].links));
    EXPECT_EQ(screen.buttons[15].links[0], kNoLink);
    EXPECT_EQ(screen.buttons[15].links[2], kNoLink);
}

TEST_F(SaveScreenTest, LoadsASelectedFileAndRefusesAnEmptySlot) {
    writeSave("VUZ250A.VUZ", 8);
    gs->lives = 3;
    frame(1, PAD_JUMP); // empty slot
    EXPECT_STREQ(screen.message, "File not found");
    EXPECT_EQ(gs->lives, 3);
    frame(0, PAD_TONGUE);
    EXPECT_STREQ(screen.message, "#2LOADing");
    EXPECT_EQ(gs->lives, 8);
    EXPECT_STREQ(gShellSave.saveName, "VUZ250A.VUZ");
}

TEST_F(SaveScreenTest, SavesOverwritesAndDeletes) {
    screen.mode = 1;
    writeSave("VUZ250A.VUZ", 4);
    gs->lives = 6;
    frame(3, PAD_JUMP); // an empty slot: saved under the first free name of 0 percent
    EXPECT_STREQ(screen.message, "#2SAVing");
    EXPECT_STREQ(screen.buttons[3].fileName, "VUZ200A.VUZ");
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ250A.VUZ"}));

    // Over the 50 percent file: a dialog, "No Way!" selected first; up selects "Okay".
    frame(0, PAD_JUMP);
    ASSERT_STREQ(screen.dialog.title, "Overwrite");
    EXPECT_FALSE(screen.flags & SAVE_SCREEN_FIRST_OPTION);
    frame(0, 0, -64);
    EXPECT_TRUE(screen.flags & SAVE_SCREEN_FIRST_OPTION);
    frame(0, PAD_JUMP);
    EXPECT_EQ(screen.dialog.title, nullptr);
    EXPECT_STREQ(screen.buttons[0].fileName, "VUZ200B.VUZ");
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ200B.VUZ"}));

    // Delete the file of button 3.
    frame(3, PAD_TAIL_WHIP);
    ASSERT_STREQ(screen.dialog.title, "Delete File?");
    frame(3, 0, -64);
    frame(3, PAD_JUMP);
    EXPECT_STREQ(screen.message, "#2DELETing");
    EXPECT_EQ(screen.buttons[3].fileName[0], 0);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ200B.VUZ"});
}

TEST_F(SaveScreenTest, LookInTheOverwriteDialogAborts) {
    screen.mode = 1;
    writeSave("VUZ250A.VUZ", 4);
    const auto before = fs::last_write_time(dir / "VUZ250A.VUZ");
    frame(0, PAD_JUMP);
    frame(0, 0, -64); // even with "Okay" selected
    frame(0, PAD_LOOK);
    EXPECT_STREQ(screen.message, "Save Aborted");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ250A.VUZ"});
    EXPECT_EQ(fs::last_write_time(dir / "VUZ250A.VUZ"), before);
}

TEST_F(SaveScreenTest, FailedOverwriteKeepsTheOldFileAndSaysWhy) {
    screen.mode = 1;
    writeSave("VUZ250A.VUZ", 4);
    frame(0, PAD_JUMP);
    frame(0, 0, -64);
    sysSetWriteLimit(10);
    frame(0, PAD_JUMP);
    EXPECT_STREQ(screen.message, gShellSave.errorText);
    EXPECT_STREQ(screen.buttons[0].fileName, "VUZ250A.VUZ");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ250A.VUZ"});
}

TEST_F(SaveScreenTest, LeavingClosesTheScreen) {
    Placement hidden{};
    hidden.setFlags(PLACE_REMOVE_AT_ONCE);
    screen.placement = &hidden;
    frame(kSaveBackButton, PAD_JUMP);
    EXPECT_EQ(screen.state, kSaveScreenClosing);
    // Closed: nothing more happens.
    frame(0, PAD_TAIL_WHIP);
    EXPECT_EQ(screen.dialog.title, nullptr);
}

// Saving over a shown file while more files than the screen shows are on disk: the 15 buttons show the
// 0 percent files VUZ200A to VUZ200O (they sort first); past them lie files of the game's own
// percentage, the names a new save of it is made from. Only the file saved over may change.
struct HiddenCase {
    const char* name;
    int files;           // on disk, all told
    int hiddenOfOwn;     // of them, files of the game's own percentage (letters from A)
    char expectedLetter; // the new save's letter
};
const HiddenCase kHiddenCases[] = {
    {"Sixteen", 16, 1, 'B'},
    {"Seventeen", 17, 2, 'C'},
    {"Forty", 40, 14, 'O'}, // and 11 of the next percentage
};

class SaveScreenHidden : public SaveScreenTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(SaveScreenHidden, ANewSaveNeverTakesTheNameOfAFileTheScreenDoesNotShow) {
    const HiddenCase& c = GetParam();
    gs->silverMask = 0xFF;
    const int32_t percent = savePercent(gs);
    ASSERT_GT(percent, 0);
    ASSERT_LT(percent, 99);
    std::vector<std::string> names;
    char name[kSaveNameLength];
    for (int n = 0; n < kSaveSlots; ++n) {
        formatSaveName(0, n, name);
        names.push_back(name);
    }
    for (int n = 0; n < c.hiddenOfOwn; ++n) {
        formatSaveName(percent, n, name);
        names.push_back(name);
    }
    for (int n = 0; int(names.size()) < c.files; ++n) {
        formatSaveName(percent + 1, n, name);
        names.push_back(name);
    }
    for (size_t i = 0; i < names.size(); ++i)
        writeSave(names[i].c_str(), uint8_t(10 + i));
    std::map<std::string, std::vector<uint8_t>> before;
    for (const std::string& n : names)
        before[n] = readBytes(dir / n);

    screen.mode = 1;
    frame(3, 0);
    ASSERT_STREQ(screen.buttons[3].fileName, "VUZ200D.VUZ");
    ASSERT_STREQ(screen.buttons[14].fileName, "VUZ200O.VUZ") << "the own percentage's files are not shown";
    frame(3, PAD_JUMP);
    ASSERT_STREQ(screen.dialog.title, "Overwrite");
    frame(3, 0, -64);
    frame(3, PAD_JUMP);
    formatSaveName(percent, c.expectedLetter - 'A', name);
    EXPECT_STREQ(screen.buttons[3].fileName, name);
    EXPECT_FALSE(fs::exists(dir / "VUZ200D.VUZ")) << "the file saved over goes";
    for (const auto& [n, bytes] : before) {
        if (n == "VUZ200D.VUZ") continue;
        EXPECT_EQ(readBytes(dir / n), bytes) << n << " is not shown and must not change";
    }
    EXPECT_EQ(filesInDir().size(), names.size()) << "one file for the one saved over";
}

INSTANTIATE_TEST_SUITE_P(Files, SaveScreenHidden, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase>& i) {
                             return std::string(i.param.name);
                         });

// A file the screen does not show in the other place saves are read from is taken too: a save of that
// name in the save folder would be the one read, and the other game's save lost to the player.
TEST_F(SaveScreenTest, ANewSaveSkipsAHiddenNameInTheOtherPlace) {
    gs->silverMask = 0xFF;
    const int32_t percent = savePercent(gs);
    char name[kSaveNameLength];
    for (int n = 0; n < kSaveSlots; ++n) {
        formatSaveName(0, n, name);
        writeSave(name, 4);
    }
    fs::create_directories(otherPlace());
    char hidden[kSaveNameLength];
    formatSaveName(percent, 0, hidden);
    SaveFields f;
    f.lives = 9;
    ASSERT_TRUE(writeFileBytes((otherPlace() / hidden).string(), saveFileBytes(f)));
    const std::vector<uint8_t> before = readBytes(otherPlace() / hidden);
    screen.mode = 1;
    frame(3, PAD_JUMP);
    frame(3, 0, -64);
    frame(3, PAD_JUMP);
    formatSaveName(percent, 1, name);
    EXPECT_STREQ(screen.buttons[3].fileName, name);
    EXPECT_FALSE(fs::exists(dir / hidden));
    char path[kPathLength];
    saveReadPath(hidden, path, sizeof path);
    EXPECT_EQ(std::string(path), otherPlace().string() + "\\" + hidden);
    EXPECT_EQ(readBytes(otherPlace() / hidden), before);
}

// All 15 names of the game's percentage taken, by files the screen does not show: saving over a shown
// file is refused, and the screen says so; no file changes.
TEST_F(SaveScreenTest, ASaveWithNoFreeNameSaysSoAndChangesNothing) {
    gs->silverMask = 0xFF;
    const int32_t percent = savePercent(gs);
    ASSERT_GT(percent, 0);
    char name[kSaveNameLength];
    for (int n = 0; n < kSaveSlots; ++n) {
        formatSaveName(0, n, name);
        writeSave(name, 4);
        formatSaveName(percent, n, name);
        writeSave(name, 5);
    }
    std::map<std::string, std::vector<uint8_t>> before;
    for (const std::string& n : filesInDir())
        before[n] = readBytes(dir / n);
    screen.mode = 1;
    frame(3, PAD_JUMP);
    ASSERT_STREQ(screen.dialog.title, "Overwrite");
    frame(3, 0, -64);
    frame(3, PAD_JUMP);
    EXPECT_STRNE(gShellSave.errorText, "");
    EXPECT_STREQ(screen.message, gShellSave.errorText);
    EXPECT_STREQ(screen.buttons[3].fileName, "VUZ200D.VUZ");
    std::map<std::string, std::vector<uint8_t>> after;
    for (const std::string& n : filesInDir())
        after[n] = readBytes(dir / n);
    EXPECT_EQ(after, before);
}

// Delete and overwrite act on the file the button shows wherever it is: in the save folder, in the
// other place, or in both (there the other place's copy is the newer, the one read), and on each copy
// whose name differs only in case (one copied from another system, listed as the same save);
// afterwards no copy of the old save is left to be listed again.
enum class FileAction { Delete, OverwriteSameName, OverwriteOtherName };
struct PlaceCase {
    const char* name;
    bool inSaveFolder, inOtherPlace;
    FileAction action;
    bool caseCopy = false; // a lower-case copy beside the save folder's file, older
};
const PlaceCase kPlaceCases[] = {
    {"DeleteInTheSaveFolder", true, false, FileAction::Delete},
    {"DeleteInTheOtherPlace", false, true, FileAction::Delete},
    {"DeleteInBoth", true, true, FileAction::Delete},
    {"OverwriteSameNameInTheSaveFolder", true, false, FileAction::OverwriteSameName},
    {"OverwriteSameNameInTheOtherPlace", false, true, FileAction::OverwriteSameName},
    {"OverwriteSameNameInBoth", true, true, FileAction::OverwriteSameName},
    {"OverwriteInTheSaveFolder", true, false, FileAction::OverwriteOtherName},
    {"OverwriteInTheOtherPlace", false, true, FileAction::OverwriteOtherName},
    {"OverwriteInBoth", true, true, FileAction::OverwriteOtherName},
    {"DeleteCaseCopies", true, false, FileAction::Delete, true},
    {"DeleteCaseCopiesInBoth", true, true, FileAction::Delete, true},
    {"OverwriteSameNameCaseCopies", true, false, FileAction::OverwriteSameName, true},
    {"OverwriteSameNameCaseCopiesInBoth", true, true, FileAction::OverwriteSameName, true},
    {"OverwriteCaseCopies", true, false, FileAction::OverwriteOtherName, true},
    {"OverwriteCaseCopiesInBoth", true, true, FileAction::OverwriteOtherName, true},
};

class SaveScreenPlaces : public SaveScreenTest, public ::testing::WithParamInterface<PlaceCase> {
  protected:
    // The files in either place whose names equal `name` without regard to case.
    std::vector<fs::path> copiesOf(const std::string& name) const {
        std::vector<fs::path> out;
        for (const fs::path& place : {dir, otherPlace()})
            for (const auto& e : fs::directory_iterator(place))
                if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) out.push_back(e.path());
        return out;
    }
};

TEST_P(SaveScreenPlaces, ActsOnTheFileWhereverItIs) {
    const PlaceCase& c = GetParam();
    // The game is at 0 percent: a save over VUZ200A takes its name again, one over VUZ250A a new one.
    const std::string old = c.action == FileAction::OverwriteSameName ? "VUZ200A.VUZ" : "VUZ250A.VUZ";
    fs::create_directories(otherPlace());
    if (c.inSaveFolder) writeSave(old.c_str(), 4);
    if (c.inOtherPlace) {
        SaveFields f;
        f.lives = 5;
        ASSERT_TRUE(writeFileBytes((otherPlace() / old).string(), saveFileBytes(f)));
    }
    if (c.inSaveFolder && c.inOtherPlace)
        fs::last_write_time(otherPlace() / old, fs::last_write_time(dir / old) + std::chrono::seconds(10));
    if (c.caseCopy) {
        std::string lower = old;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        writeSave(lower.c_str(), 6);
        fs::last_write_time(dir / lower, fs::last_write_time(dir / old) - std::chrono::seconds(10));
    }
    screen.mode = 1;
    gs->lives = 7;
    frame(0, 0);
    ASSERT_STREQ(screen.buttons[0].fileName, old.c_str());
    ASSERT_EQ(screen.buttons[1].fileName[0], 0) << "copies of one name are one save";
    frame(0, c.action == FileAction::Delete ? PAD_TAIL_WHIP : PAD_JUMP);
    frame(0, 0, -64); // "Okay"
    frame(0, PAD_JUMP);
    EXPECT_NE(std::string(screen.message), gShellSave.errorText) << gShellSave.errorText;

    const std::string now = c.action == FileAction::Delete ? "" : "VUZ200A.VUZ";
    EXPECT_EQ(std::string(screen.buttons[0].fileName), now);
    if (old != now) {
        EXPECT_TRUE(copiesOf(old).empty()) << "no copy of the old save is left, in any case";
    }
    if (!now.empty()) {
        ASSERT_EQ(copiesOf(now), std::vector<fs::path>{dir / now})
            << "no older copy of the name is left to be read";
        EXPECT_EQ(readBytes(dir / now)[12], 7) << "the new save, in the save folder";
    }
    // A new visit of the screen lists what is left: the new save, or nothing.
    SaveScreen again{};
    again.selected = 0;
    again.mode = 1;
    gs->rawPads[0].pressed = 0;
    saveScreenUpdate(&again, gs);
    EXPECT_EQ(std::string(again.buttons[0].fileName), now);
    EXPECT_EQ(again.buttons[1].fileName[0], 0);
    if (!now.empty()) {
        gs->lives = 3;
        char path[kPathLength];
        saveReadPath(now.c_str(), path, sizeof path);
        ASSERT_EQ(saveGameRead(nullptr, gs, path), 1);
        EXPECT_EQ(gs->lives, 7) << "the save read back is the new one";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SaveScreenPlaces, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& i) {
                             return std::string(i.param.name);
                         });

struct PercentCase {
    const char* name;
    const char* line;
};

class SaveScreenPercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(SaveScreenPercent, ShowsThePercentAndLetterOfAName) {
    char line[32];
    saveScreenPercentText(GetParam().name, line, sizeof line);
    EXPECT_STREQ(line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveScreenPercent,
                         ::testing::Values(PercentCase{"VUZ275C.VUZ", "75 percent C"},
                                           PercentCase{"VUZ205A.VUZ", " 5 percent A"},
                                           PercentCase{"VUZ2075C.VUZ", "75 percent C"},
                                           PercentCase{"VUZ2100A.VUZ", "100 percent A"},
                                           PercentCase{"notes.txt", ""}),
                         [](const ::testing::TestParamInfo<PercentCase>& i) { return identifierName(i.param.name); });

} // namespace
