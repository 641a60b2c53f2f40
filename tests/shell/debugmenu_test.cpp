/*
 * Drives the cheat sequences and the debug menu frame by frame through pad words and checks the
 * game state they change. CheatSequences feeds rawPads[0] to cheatSequenceUpdate in the pause
 * mode; DebugMenu feeds pads[0] to checkPauseKey and then gameModeUpdate. Both halves meet in
 * gDebugMenu, whose current menu a completed sequence also sets. Level loads and sounds are not
 * carried out but read from gShellRecord. Menus are addressed by item index, so inserting an item
 * into a menu shifts the numbers used here.
 */
#include "game/shell/debugmenu.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/frame.h"
#include "game/render/sinetable.h"
#include "shell/shell_fixture.h"
#include "support/casenames.h"

namespace {

// Starts with the two conditions under which steps count, the pause mode and a held duck button,
// so that a test has only to supply presses or take one condition away.
class CheatSequences : public ShellLevel {
  protected:
    void SetUp() override {
        ShellLevel::SetUp();
        gs->gameMode = GAME_MODE_PAUSE;
        gs->rawPads[0].held = PAD_DUCK;
    }
    void frame(uint32_t pressed) {
        gs->rawPads[0].pressed = pressed;
        cheatSequenceUpdate(gs);
    }
    // Each step pressed, then let go.
    void enter(const CheatSequence& c) {
        // The empty frame after each step is needed: a button still pressed on the next frame
        // counts once, so a sequence that repeats a step, such as entry 2 with 0x4 twice, would
        // never get past the first of them.
        for (int i = 0; i < c.length; ++i) {
            frame(c.steps[i]);
            frame(0);
        }
    }
};

// WithParamInterface adds the parameter to a fixture that already is a Test, so the same set-up
// and helpers serve the TEST_F and TEST_P cases.
class CheatSequenceEntry : public CheatSequences, public ::testing::WithParamInterface<int> {};

TEST_P(CheatSequenceEntry, FiresOnceWhenCompletedAndTogglesOnlyItsBit) {
    const int k = GetParam();
    const CheatSequence& c = cheatSequences[k];
    const uint32_t stateBefore = gs->stateFlags, cheatsBefore = gs->cheatFlags;
    enter(c);
    // The XOR keeps just the bits that flipped, whichever way they went. Joining both words means
    // that a stray change in the word the entry does not target fails the comparison with its mask
    // too.
    const uint32_t changed = (gs->stateFlags ^ stateBefore) | (gs->cheatFlags ^ cheatsBefore);
    EXPECT_EQ(changed, c.mask);
    EXPECT_EQ(c.target(), k == 0 ? &gs->stateFlags : &gs->cheatFlags);
    // A single sound shows that no other entry was completed on the way, although every press is
    // offered to all entries.
    ASSERT_EQ(gShellRecord.sounds.size(), 1u);
    EXPECT_EQ(gShellRecord.sounds[0], (PlayedSound{kCheatSound, 91, 64, 100}));
    for (const CheatSequence& any : cheatSequences)
        EXPECT_EQ(any.progress, 0);
    // Entry 2 leads to the short menus that hold level selection alone; the other entries make the
    // main menu current.
    EXPECT_EQ(gDebugMenu.current, debugMenu(k == 2 ? DEBUG_MENU_SELECT_ONLY_1 : DEBUG_MENU_MAIN));
}

// Range leaves out its end, so the parameters run from 0 to kCheatSequences - 1 and serve directly
// as table indices.
INSTANTIATE_TEST_SUITE_P(EveryEntry, CheatSequenceEntry, ::testing::Range(0, kCheatSequences),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Entry" + std::to_string(i.param);
                         });

TEST_F(CheatSequences, TheTableHoldsTheEightEntries) {
    const uint16_t lengths[kCheatSequences] = {10, 6, 7, 6, 9, 5, 6, 6};
    // The bits are not simply consecutive: 0x40 is skipped between entries 6 and 7. Entry 0's mask
    // belongs to stateFlags and the others to cheatFlags.
    const uint32_t masks[kCheatSequences] = {0x40000, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x80};
    for (int k = 0; k < kCheatSequences; ++k) {
        EXPECT_EQ(cheatSequences[k].length, lengths[k]) << k;
        EXPECT_EQ(cheatSequences[k].mask, masks[k]) << k;
    }
    EXPECT_EQ(cheatSequences[2].steps[0], 0x4u);
    EXPECT_EQ(cheatSequences[2].steps[1], 0x4u);
    EXPECT_EQ(cheatSequences[0].steps[9], 0x8u);
}

TEST_F(CheatSequences, AWrongPressRestartsThatEntryWhileTheOthersGoOn) {
    frame(0x4); // entry 2 and entry 7 begin with LEFT
    frame(0);
    frame(0x4); // entry 2's second step; entry 7 wanted TAIL WHIP
    frame(0);
    EXPECT_EQ(cheatSequences[2].progress, 2);
    // The wrong press is not tried again as a first step: 0x4 does begin entry 7, yet its progress
    // is 0 here and not 1.
    EXPECT_EQ(cheatSequences[7].progress, 0);
    frame(0x40);
    frame(0);
    EXPECT_EQ(cheatSequences[2].progress, 3);
    EXPECT_EQ(cheatSequences[5].progress, 1); // TONGUE begins entry 5
}

TEST_F(CheatSequences, AStepPressedOnTwoFramesInARowCountsOnce) {
    frame(0x20);
    frame(0x20);
    // The repeated 0x20 neither advances entry 1, whose second step is 0x1, nor restarts it as a
    // wrong press would.
    EXPECT_EQ(cheatSequences[1].progress, 1);
    frame(0);
    frame(0x1);
    EXPECT_EQ(cheatSequences[1].progress, 2);
}

TEST_F(CheatSequences, CompletingEntryZeroTwiceRestoresTheNormalGameFlag) {
    enter(cheatSequences[0]);
    // The bit is toggled and not set, so the first completion clears the flag that is on at the
    // start and the second one turns it on again.
    EXPECT_FALSE(gs->stateFlags & STATE_NORMAL_PLAY);
    enter(cheatSequences[0]);
    EXPECT_TRUE(gs->stateFlags & STATE_NORMAL_PLAY);
    EXPECT_EQ(gShellRecord.sounds.size(), 2u);
}

TEST_F(CheatSequences, NothingCountsOutsideThePauseOrWithoutADuckButtonHeld) {
    frame(0x20);
    frame(0);
    gs->rawPads[0].held = 0;
    frame(0x1);
    // Entry 1 had reached 1 before the button was let go, so this 0 shows that progress is
    // dropped, not merely kept from growing.
    EXPECT_EQ(cheatSequences[1].progress, 0);
    gs->rawPads[0].held = PAD_DUCK2;
    // A duck button is held again, so the mode alone now keeps the press from counting.
    gs->gameMode = GAME_MODE_PLAY;
    frame(0x20);
    EXPECT_EQ(cheatSequences[1].progress, 0);
}

TEST_F(CheatSequences, AStepPressedAsTheDuckButtonIsLetGoIsNotHeldAgainstTheNextTry) {
    frame(0x20);
    gs->rawPads[0].held = 0;
    frame(0);
    gs->rawPads[0].held = PAD_DUCK;
    frame(0x20);
    // Had the earlier 0x20 still been remembered as the last press, this one would pass for the
    // same press going on and progress would stay at 0.
    EXPECT_EQ(cheatSequences[1].progress, 1);
}

class DebugMenu : public ShellLevel {
  protected:
    void SetUp() override {
        ShellLevel::SetUp();
        // The menu key is ignored while this flag is set and the level select option is off, so
        // the tests clear it first.
        gs->stateFlags &= ~uint32_t(STATE_NORMAL_PLAY);
    }
    // One frame with pad 0's newly pressed and held words.
    void frame(uint32_t pressed = 0, uint32_t held = 0) {
        gs->pads[0].pressed = pressed;
        // A newly pressed button is also a held one, so the pressed bits are added and callers
        // name just the extra buttons.
        gs->pads[0].held = held | pressed;
        checkPauseKey(gs);
        gameModeUpdate(gs);
    }
    void open() {
        frame(PAD_MENU);
        ASSERT_EQ(gs->gameMode, GAME_MODE_DEBUG_MENU);
    }
    void moveTo(int32_t item) {
        // Goes down only and relies on the wrap to reach items above the cursor. The menu must be
        // open and the item must exist in it, otherwise the loop does not end.
        while (gDebugMenu.cursor != item)
            frame(PAD_DOWN);
    }
    const MenuItem& current() const { return gDebugMenu.current[gDebugMenu.cursor]; }
};

TEST_F(DebugMenu, MenuOpensOnlyWhenTheNormalGameFlagIsClearOrTheLevelSelectOptionIsOn) {
    gs->stateFlags |= STATE_NORMAL_PLAY;
    frame(PAD_MENU);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    gs->cheatFlags |= CHEAT_LEVEL_SELECT;
    frame(PAD_MENU);
    EXPECT_EQ(gs->gameMode, GAME_MODE_DEBUG_MENU);
    EXPECT_TRUE(gs->player->flags & kPlayerHoldFlag);
    frame(PAD_MENU);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
}

TEST_F(DebugMenu, WarpsToALevelOfTheLevelSelectPages) {
    open();
    moveTo(4);
    EXPECT_STREQ(current().label, "LEVEL SELECT MENU...");
    frame(PAD_JUMP);
    ASSERT_EQ(gDebugMenu.current, debugMenu(DEBUG_MENU_LEVELS_1));
    moveTo(4);
    EXPECT_STREQ(current().label, "HORROR2 ");
    frame(PAD_LEFT); // actions run only on JUMP
    EXPECT_TRUE(gShellRecord.levels.empty());
    frame(PAD_JUMP);
    ASSERT_EQ(gShellRecord.levels.size(), 1u);
    // The name is built from the label as bank, slash, level: "HORROR2 " gives the bank HORROR and
    // the level HORROR2.
    EXPECT_EQ(gShellRecord.levels[0], "HORROR/HORROR2");
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
}

struct NamesCase {
    const char* name;
    const char* label;
    const char* level;
    const char* bank;
};

class DebugLevelNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(DebugLevelNames, SplitTheLabel) {
    // 14 bytes hold the 13 characters a name may have and the closing zero. The level name ends at
    // a space, tab or line feed, and the bank name already at the first digit: "KUNGFU02 " gives
    // KUNGFU02 and KUNGFU.
    char level[14], bank[14];
    debugLevelNames(GetParam().label, level, bank);
    EXPECT_STREQ(level, GetParam().level);
    EXPECT_STREQ(bank, GetParam().bank);
}

INSTANTIATE_TEST_SUITE_P(Table, DebugLevelNames,
                         ::testing::Values(NamesCase{"Horror2", "HORROR2 ", "HORROR2", "HORROR"},
                                           NamesCase{"DigitsInside", "KUNGFU02 ", "KUNGFU02", "KUNGFU"},
                                           NamesCase{"EndsAtATab", "MAP8\tX", "MAP8", "MAP"},
                                           NamesCase{"EndsAtALineFeed", "SPY2\n", "SPY2", "SPY"},
                                           NamesCase{"AtMostThirteen", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLM",
                                                     "ABCDEFGHIJKLM"}),
                         CaseName{});

TEST_F(DebugMenu, LevelPagesHoldEveryLevelAndEndWithTheEnding) {
    // The first number is the items ahead of the levels: two on these pages, one on the short
    // ones. That is why index 2 is page 1's first level and index 4 the last of page 3's five
    // items.
    EXPECT_EQ(menuCountItems(debugMenu(DEBUG_MENU_LEVELS_1)), 2 + 15);
    EXPECT_EQ(menuCountItems(debugMenu(DEBUG_MENU_LEVELS_2)), 2 + 15);
    EXPECT_EQ(menuCountItems(debugMenu(DEBUG_MENU_LEVELS_3)), 2 + 3);
    EXPECT_STREQ(debugMenu(DEBUG_MENU_LEVELS_3)[4].label, "MAP8 ");
    EXPECT_STREQ(debugMenu(DEBUG_MENU_LEVELS_1)[2].label, "LOONEY30 ");
    EXPECT_EQ(menuCountItems(debugMenu(DEBUG_MENU_SELECT_ONLY_1)), 1 + 14);
    EXPECT_EQ(menuCountItems(debugMenu(DEBUG_MENU_SELECT_ONLY_2)), 1 + 16);
    const MenuItem* last = debugMenu(DEBUG_MENU_SELECT_ONLY_3);
    ASSERT_EQ(menuCountItems(last), 3);
    EXPECT_STREQ(last[2].label, "DEBUG MENU + CHEATS OFF");
}

TEST_F(DebugMenu, UpAndDownWrapAroundTheMenu) {
    open();
    frame(PAD_UP);
    EXPECT_EQ(gDebugMenu.cursor, menuCountItems(debugMenu(DEBUG_MENU_MAIN)) - 1);
    frame(PAD_DOWN);
    EXPECT_EQ(gDebugMenu.cursor, 0);
}

TEST_F(DebugMenu, ToggleSetsWithLeftAndClearsWithRight) {
    open();
    moveTo(2);
    frame(PAD_LEFT);
    EXPECT_TRUE(gs->stateFlags & STATE_STATISTICS);
    frame(PAD_RIGHT);
    EXPECT_FALSE(gs->stateFlags & STATE_STATISTICS);
}

TEST_F(DebugMenu, NumbersStepByTheHeldButtonAndStayWithinTheirRange) {
    open();
    moveTo(3);
    frame(PAD_JUMP); // the collectables menu
    ASSERT_EQ(gDebugMenu.current, debugMenu(DEBUG_MENU_REMOTES));
    moveTo(7);
    EXPECT_STREQ(current().label, "TIER ONE COLLECTABLES");
    gs->tierCounters[0] = 50;
    frame(PAD_RIGHT, PAD_CAMERA_RT);
    EXPECT_EQ(gs->tierCounters[0], 60u);
    frame(PAD_LEFT, PAD_DUCK);
    // The counter is unsigned, so without the clamp 60 - 100 would wrap to a number above four
    // thousand million.
    EXPECT_EQ(gs->tierCounters[0], 0u); // 60 - 100 clamped
    gs->tierCounters[0] = 100;
    // From the upper limit of 100 no step size, whichever button selects it, may go further.
    for (uint32_t held : {0u, uint32_t(PAD_CAMERA_RT), uint32_t(PAD_DUCK), uint32_t(PAD_DUCK2)}) {
        frame(PAD_RIGHT, held);
        EXPECT_EQ(gs->tierCounters[0], 100u) << held;
    }
}

TEST_F(DebugMenu, LeavingAndOpeningAgainReturnsToTheSameItemOfTheSameMenu) {
    open();
    moveTo(4);
    frame(PAD_JUMP);
    moveTo(6);
    frame(PAD_MENU);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    open();
    EXPECT_EQ(gDebugMenu.current, debugMenu(DEBUG_MENU_LEVELS_1));
    EXPECT_EQ(gDebugMenu.cursor, 6);
    // From item 6 of a page of 17 this takes 11 presses down, through the last item and round to
    // 0.
    moveTo(0);
    frame(PAD_JUMP); // "MAIN MENU..." returns to the item it was left from
    EXPECT_EQ(gDebugMenu.current, debugMenu(DEBUG_MENU_MAIN));
    EXPECT_EQ(gDebugMenu.cursor, 4);
}

TEST_F(DebugMenu, CollectablesLeadToTheGoldRemoteOfTimedAndBossLevels) {
    struct Case {
        uint8_t level;
        DebugMenuId menu;
        uint32_t bit;
    };
    // The gold bit is not the level's number: level 15 uses bit 1, while level 26 uses bit 26. The
    // 0 of level 1 is never compared, because that level opens the remotes menu.
    for (const Case& c : {Case{1, DEBUG_MENU_REMOTES, 0}, Case{15, DEBUG_MENU_GOLD, 1u << 1},
                          Case{26, DEBUG_MENU_GOLD, 1u << 26}}) {
        gs->currentLevel = c.level;
        // Mode, menu and cursor are set by hand, since the previous case may have ended in another
        // menu.
        gs->gameMode = GAME_MODE_DEBUG_MENU;
        gDebugMenu.current = debugMenu(DEBUG_MENU_MAIN);
        gDebugMenu.cursor = 3;
        frame(PAD_JUMP);
        EXPECT_EQ(gDebugMenu.current, debugMenu(c.menu)) << int(c.level);
        if (c.menu == DEBUG_MENU_GOLD) {
            gs->goldMask = 0;
            gDebugMenu.cursor = 3;
            frame(PAD_LEFT);
            EXPECT_EQ(gs->goldMask, c.bit) << int(c.level);
        }
    }
}

TEST_F(DebugMenu, RemoteActionsFillAndEmptyTheMasks) {
    cheatGetAllRemotes();
    // Silver fills bits 0 to 27. Gold fills bits 0 to 8 and 26 to 29, which takes in the bits 1
    // and 26 that the gold menu sets for levels 15 and 26.
    EXPECT_EQ(gs->silverMask, 0x0FFFFFFFu);
    EXPECT_EQ(gs->goldMask, 0x3C0001FFu);
    cheatLoseAllRemotes();
    EXPECT_EQ(gs->silverMask, 0u);
    EXPECT_EQ(gs->goldMask, 0u);
}

TEST_F(DebugMenu, CheatsOffLeavesAndTogglesTheNormalGame) {
    open();
    frame(PAD_JUMP); // item 0
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    EXPECT_TRUE(gs->stateFlags & STATE_NORMAL_PLAY);
}

TEST_F(DebugMenu, FreeCameraMovesAlongItsHeadingAndTurns) {
    // The camera's movement uses the sine table, which is filled at run time and so has to be
    // built before the first step.
    buildSineTable();
    gs->stateFlags |= STATE_FREE_CAMERA;
    gCamera.freePosition = SVector{0, 0, 0};
    gCamera.freeAngles[2] = 0;
    // The camera is flown with the second pad's held word. The frame helper fills pad 0 alone, so
    // the update is called directly.
    gs->pads[1].held = PAD_DOWN; // offset 16 x 256: a whole turn, along (0, -100)
    gameModeUpdate(gs);
    EXPECT_EQ(gCamera.freePosition.x, 0);
    EXPECT_EQ(gCamera.freePosition.y, -100);
    // With PAD_PAUSE held as well, up raises the camera by 100 instead of moving it along its
    // heading.
    gs->pads[1].held = PAD_PAUSE | PAD_UP;
    gameModeUpdate(gs);
    EXPECT_EQ(gCamera.freePosition.z, 100);
    gs->pads[1].held = PAD_CAMERA_LT;
    gameModeUpdate(gs);
    // A full turn is 4096, and turning by -32 from 0 wraps to 4064 instead of going negative.
    EXPECT_EQ(gCamera.freeAngles[2], 4096 - 32);
}

} // namespace
