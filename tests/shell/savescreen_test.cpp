#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/pad.h"
#include "game/core/startup.h"
#include "game/render/text.h"
#include "game/shell/savefile.h"
#include "game/shell/savescreen.h"
#include "platform/sys/savedisk.h"
#include "shell/savefolder_fixture.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/savewriter.h"
#include "support/casenames.h"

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
    screen.closesOnExit = true;
    frame(kSaveBackButton, PAD_JUMP);
    EXPECT_EQ(screen.state, kSaveScreenClosing);
    // Closed: nothing more happens.
    frame(0, PAD_TAIL_WHIP);
    EXPECT_EQ(screen.dialog.title, nullptr);
}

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
