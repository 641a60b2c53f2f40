/*
 * Exercises the save game path from bytes to folder: packing a game into its 168-byte image,
 * loading it back, and naming, listing, writing, overwriting and deleting save files. Many tests
 * fill a SaveFields, turn it into a file image with saveFileBytes, and compare that with what
 * serialiseSave writes or feed it to deserialiseSave. The tests share the game state behind gs,
 * the global keyBindings and gShellSave, so a test sets what it depends on before it calls the
 * code. The later tests use real files in a data directory and a second place under it, moving
 * file times, write limits and process ids to bring about clashes and failures.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/shell/gamemode.h"
#include "game/shell/progress.h"
#include "game/shell/savefile.h"
#include "platform/sys/keys.h"
#include "platform/sys/savedisk.h"
#include "shell/savefolder_fixture.h"
#include "support/casenames.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/corpus.h"
#include "tools/lib/savewriter.h"

namespace fs = std::filesystem;

namespace {

// Levels the file keeps, in file order.
constexpr int kFileLevels[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 23, 24, 25};

// Adds a filled-in game to the folder fixture. fillGame also writes the global keyBindings, which
// lie outside gs, so a test that wants a blank game afterwards has to reset the input state as
// well as the game state.
class SaveFile : public SaveFolderTest {
  protected:
    // A game part-way through, and the same values as file fields.
    void fillGame(SaveFields* f) {
        // The chained assignments run from right to left, so one literal feeds both the file field
        // and the game and the two sides cannot drift apart. The sound values differ from their
        // neighbours (on, off, on and 12, 34, 56), so two swapped fields would show in the byte
        // comparison.
        gs->silverMask = f->silverBits = 0x0F0F00F1;
        gs->goldMask = f->goldBits = (1u << 27) | 0x15;
        gs->lives = f->lives = 7;
        gs->optionFlags = f->optionByte = 0x2;
        gs->audio.sfxOn = f->sfxOn = 1;
        gs->audio.musicOn = f->musicOn = 0;
        gs->audio.voiceOn = f->voiceOn = 1;
        gs->audio.sfxVolume = f->sfxVolume = 12;
        gs->audio.cdVolume = f->musicVolume = 34;
        gs->audio.voiceVolume = f->voiceVolume = 56;
        for (int i = 0; i < 17; ++i) {
            // The i % 15 keeps the value inside a byte and away from zero: entry 14 gives 0x11 *
            // 14 + 1 = 0xEF, while entry 15 without it would give 0x100 and be cut to 0. With it,
            // entry 15 starts again at 0x01.
            gs->redRemoteBits[kFileLevels[i]] = f->redBits[i] = uint8_t(0x11 * (i % 15) + 1);
            // The largest value is 0x0102 * 17 + 0x3001 * 2 = 0x7124, so nothing is cut off in 16
            // bits. High and low bytes differ in a value such as 0x0102, so writing them in the
            // wrong order is noticed.
            for (int v = 0; v < 3; ++v)
                gs->levelProgress[kFileLevels[i]][v] = f->bestTimes[i][v] =
                    uint16_t(0x0102 * (i + 1) + 0x3001 * v);
        }
        // Rows as the key-binding screen leaves them: the joystick mask table is
        // {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800}; the directions have no button.
        const uint16_t masks[12] = {0x800, 0x10, 0x20, 0x40, 0x80, 0x100, 0, 0, 0, 0, 0x200, 0x400};
        // An index picks 0x10 << index from the mask table, so 7 stands for 0x800 and 4 for 0x100.
        // Rows 6 to 9 have no button but still save index 0, the same number row 1 uses for 0x10,
        // so the reader has to tell them apart by row.
        const uint8_t maskIndex[12] = {7, 0, 1, 2, 3, 4, 0, 0, 0, 0, 5, 6};
        for (int row = 0; row < 12; ++row) {
            keyBindings[row].key = int16_t('A' + row);
            keyBindings[row].joystickMask = masks[row];
            f->keyCode[row] = uint8_t('A' + row);
            f->joystickIndex[row] = maskIndex[row];
        }
        // A character binding is saved as the key that types it.
        keyBindings[11].key = int16_t(kKeyIsCharacter | '.');
        // Replaces the 'L' the loop gave this row, in the file field as in the binding, so that
        // one row covers the character form.
        f->keyCode[11] = VK_OEM_PERIOD;
    }
};

// Compares in both directions against an image built outside the serialiser, so a mistake made
// alike in writing and reading cannot cancel itself out.
TEST_F(SaveFile, SerialisesFieldByFieldAndRoundTrips) {
    SaveFields fields;
    fillGame(&fields);
    const std::vector<uint8_t> expected = saveFileBytes(fields);
    ASSERT_EQ(expected.size(), size_t(kSaveFileBytes));

    uint8_t buffer[kSaveFileBytes];
    std::memset(buffer, 0xAA, sizeof buffer); // the gap byte must not keep what the buffer held
    EXPECT_EQ(serialiseSave(gs, buffer), kSaveFileBytes);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + kSaveFileBytes), expected);

    // Into a fresh game: every field comes back, and writing it again gives the same bytes.
    gameStateReset();
    // All three resets are needed. Game values, key bindings or shell state left from fillGame
    // would let a field that the load skips pass the checks below.
    inputStateReset();
    shellSaveReset();
    gs = gGameState;
    EXPECT_EQ(deserialiseSave(gs, expected.data()), kSaveFileBytes);
    EXPECT_EQ(gs->silverMask, fields.silverBits);
    EXPECT_EQ(gs->goldMask, fields.goldBits);
    EXPECT_EQ(gs->lives, 7);
    EXPECT_EQ(gs->optionFlags, 0x2u);
    EXPECT_EQ(gs->audio.musicOn, 0);
    EXPECT_EQ(gs->audio.cdVolume, 34);
    EXPECT_EQ(gs->audio.voiceVolume, 56);
    // Entry 15 of the file belongs to level 24, because the file jumps from level 13 to level 23.
    // A loader that used the entry number as the level would put this value in level 15. Level 13
    // is the last one whose number equals its entry.
    EXPECT_EQ(gs->redRemoteBits[24], fields.redBits[15]);
    EXPECT_EQ(gs->levelProgress[13][2], fields.bestTimes[13][2]);
    EXPECT_EQ(keyBindings[0].joystickMask, 0x800);
    // Row 7 was saved with index 0 and must come back without a button, not with 0x10.
    EXPECT_EQ(keyBindings[7].joystickMask, 0);
    // The character binding does not return in its first form: '.' went out as VK_OEM_PERIOD and
    // stays that virtual key. Writing it again still gives the same byte, so the comparison below
    // holds.
    EXPECT_EQ(keyBindings[11].key, VK_OEM_PERIOD);
    uint8_t again[kSaveFileBytes];
    serialiseSave(gs, again);
    EXPECT_EQ(std::vector<uint8_t>(again, again + kSaveFileBytes), expected);
}

// No call stands between the load and the check, so deserialiseSave itself has to leave the word
// up to date with the red and gold bits it has just read.
TEST_F(SaveFile, LoadRecomputesTheUnlockWord) {
    SaveFields fields;
    for (int i = 0; i < 3; ++i)
        fields.redBits[i] = 0x7; // 9 red
    fields.goldBits = 1u << 26;
    ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
    EXPECT_EQ(gs->unlockWord, 0x3000u | 0x10000u);
}

// The magics are four plain characters with no terminating zero, so they are copied by length and
// must not be handled as C strings.
struct MagicCase {
    const char* what;
    char start[4];
    char end[4];
};

// SaveFile is already a googletest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class SaveMagic : public SaveFile, public ::testing::WithParamInterface<MagicCase> {};

// Sends the same bytes through validateSave, deserialiseSave and saveGameRead, which must agree.
// The game is given values unlike those in the file (4 lives against 9), so a load that stored
// some fields before it checked both magics would be caught.
TEST_P(SaveMagic, WrongMagicIsRefusedAndChangesNothing) {
    SaveFields fields;
    fields.lives = 9;
    fields.redBits[0] = 0x7;
    std::memcpy(fields.startMagic, GetParam().start, 4);
    std::memcpy(fields.endMagic, GetParam().end, 4);
    const std::vector<uint8_t> bytes = saveFileBytes(fields);
    gs->redRemoteBits[5] = 0x3;
    gs->levelProgress[5][1] = 1234;
    gs->lives = 4;
    EXPECT_FALSE(validateSave(bytes.data()));
    EXPECT_EQ(deserialiseSave(gs, bytes.data()), 0);
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ200A.VUZ"), bytes));
    EXPECT_EQ(saveGameRead(nullptr, gs, pathOf("VUZ200A.VUZ").c_str()), 0);
    EXPECT_EQ(gs->redRemoteBits[5], 0x3);
    EXPECT_EQ(gs->levelProgress[5][1], 1234);
    EXPECT_EQ(gs->lives, 4);
    EXPECT_STRNE(gShellSave.errorText, "");
}

// The start and end marks are both VUZ2, and one wrong mark is enough to refuse the file. The bad
// start differs only in the case of its first letter, so the comparison must be exact. The
// descriptions contain spaces, which test names may not, hence identifierName.
INSTANTIATE_TEST_SUITE_P(Cases, SaveMagic,
                         ::testing::Values(MagicCase{"bad end", {'V', 'U', 'Z', '2'}, {'V', 'U', 'Z', '3'}},
                                           MagicCase{"bad start", {'v', 'U', 'Z', '2'}, {'V', 'U', 'Z', '2'}},
                                           MagicCase{"both bad", {0, 0, 0, 0}, {0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<MagicCase>& i) {
                             return identifierName(i.param.what);
                         });

// Holds the raw byte as it stands in the file and the number of lives the game has after loading
// it.
struct LivesCase {
    uint8_t saved;
    int32_t loaded;
};

class SaveLives : public SaveFile, public ::testing::WithParamInterface<LivesCase> {};

// The cases sit on both edges of the range: 2 rises to 3 and 3 stays, 99 stays and 100 falls to
// 99. Read as unsigned, 0xFF would be 255 and end up as 99 instead of 3.
TEST_P(SaveLives, LoadGivesNoFewerThanTheStartingLivesAndNoMoreThan99) {
    SaveFields fields;
    fields.lives = GetParam().saved;
    ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
    EXPECT_EQ(gs->lives, GetParam().loaded);
}

// The byte is signed: 0xFF is -1 lives, 0x80 -128. Lives stop at 99, as an extra life stops them.
INSTANTIATE_TEST_SUITE_P(Cases, SaveLives,
                         ::testing::Values(LivesCase{2, 3}, LivesCase{3, 3}, LivesCase{0, 3},
                                           LivesCase{0xFF, 3}, LivesCase{0x80, 3}, LivesCase{9, 9},
                                           LivesCase{99, 99}, LivesCase{100, 99}, LivesCase{120, 99},
                                           LivesCase{127, 99}),
                         [](const ::testing::TestParamInfo<LivesCase>& i) {
                             return "Saved" + numberName(i.param.saved);
                         });

// The lower bound holds on writing too: one life left goes into the file as 3, at byte 12, where
// the lives byte lies. Other tests below read the same offset to tell which save a file holds.
TEST_F(SaveFile, SavesTheStartingLivesWhenFewerAreLeft) {
    gs->lives = 1;
    uint8_t buffer[kSaveFileBytes];
    serialiseSave(gs, buffer);
    EXPECT_EQ(buffer[12], 3);
}

// Lives at namespace scope so that the cdStop lambda can count without capturing anything. It is
// set back to 0 for each case.
int gMusicStops = 0;

TEST_F(SaveFile, ALoadAppliesItsSoundOptionsToTheGameAndASaveWritesTheLiveOnes) {
    // Starts from the default services and replaces cdStop alone, so the other services keep
    // working. The replacement stays in force beyond this test's locals, which is why the defaults
    // are put back at the end.
    ShellServices services = shellDefaultServices();
    services.cdStop = [] { ++gMusicStops; };
    shellSetServices(services);
    struct Case {
        uint8_t musicOn;
        int stops; // the music stops when the file has it off
    } cases[] = {{0, 1}, {1, 0}};
    // Music is switched on before both loads, so the file's flag decides: 0 must call cdStop
    // exactly once, and 1 must not call it at all.
    for (const Case& c : cases) {
        gMusicStops = 0;
        AudioSettings& a = gs->audio;
        a.sfxOn = a.musicOn = a.voiceOn = 1; // the live settings before the load
        a.sfxVolume = 91;
        a.cdVolume = 80;
        a.voiceVolume = 127;
        SaveFields fields;
        fields.sfxOn = 0;
        fields.musicOn = c.musicOn;
        fields.voiceOn = 0;
        fields.sfxVolume = 10;
        fields.musicVolume = 20;
        fields.voiceVolume = 30;
        ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
        EXPECT_EQ(a.sfxOn, 0);
        EXPECT_EQ(a.musicOn, c.musicOn);
        EXPECT_EQ(a.voiceOn, 0);
        EXPECT_EQ(a.sfxVolume, 10);
        EXPECT_EQ(a.cdVolume, 20); // through the CD volume
        EXPECT_EQ(a.voiceVolume, 30);
        EXPECT_EQ(gMusicStops, c.stops) << "music " << int(c.musicOn);

        // The options screen changes the live settings; the next save carries them.
        a.voiceOn = 1;
        // One flag and one volume change after the load while the voice volume is left alone. The
        // save must then mix both sources: the new 1 and 99 at bytes 16 and 18, and the loaded 30
        // at byte 19.
        a.cdVolume = 99;
        uint8_t buffer[kSaveFileBytes];
        serialiseSave(gs, buffer);
        EXPECT_EQ(buffer[16], 1);
        EXPECT_EQ(buffer[18], 99);
        EXPECT_EQ(buffer[19], 30);
    }
    shellSetServices(shellDefaultServices());
}

// Pairs a set of run flags with the two groups of settings that must outlast a load: keys together
// with the option bits, and sound.
struct RunFlagsCase {
    uint16_t runFlags;
    bool keepsKeysAndOptions;
    bool keepsSound;
};

class SaveRunFlags : public SaveFile, public ::testing::WithParamInterface<RunFlagsCase> {};

// The file and the live game disagree on each setting checked here except possibly the button, so
// the value found afterwards tells which side won. Lives and progress are not covered by these
// flags and are not looked at.
TEST_P(SaveRunFlags, ChangedSettingsSurviveALoad) {
    SaveFields fields;
    fields.optionByte = 0x1;
    fields.sfxOn = 0;
    fields.sfxVolume = 5;
    fields.voiceVolume = 6;
    for (int row = 0; row < 12; ++row) {
        fields.keyCode[row] = uint8_t('N' + row);
        fields.joystickIndex[row] = 3;
    }
    gShellSave.runFlags = GetParam().runFlags;
    gs->optionFlags = 0x2;
    gs->audio.sfxOn = 1;
    gs->audio.sfxVolume = 91;
    gs->audio.voiceVolume = 127;
    // A copy taken before the load, since keyBindings is changed in place and the earlier values
    // could not be compared afterwards.
    const KeyBinding before = keyBindings[0];
    ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
    if (GetParam().keepsKeysAndOptions) {
        EXPECT_EQ(gs->optionFlags, 0x2u);
        EXPECT_EQ(keyBindings[0].key, before.key);
        EXPECT_EQ(keyBindings[0].joystickMask, before.joystickMask);
    } else {
        EXPECT_EQ(gs->optionFlags, 0x1u);
        EXPECT_EQ(keyBindings[0].key, 'N');
        // Index 3 from the file gives 0x10 << 3 = 0x80.
        EXPECT_EQ(keyBindings[0].joystickMask, 0x80);
    }
    if (GetParam().keepsSound) {
        EXPECT_EQ(gs->audio.sfxOn, 1);
        EXPECT_EQ(gs->audio.sfxVolume, 91);
        EXPECT_EQ(gs->audio.voiceVolume, 127);
    } else {
        EXPECT_EQ(gs->audio.sfxOn, 0);
        EXPECT_EQ(gs->audio.sfxVolume, 5);
        EXPECT_EQ(gs->audio.voiceVolume, 6);
    }
}

// Covers neither flag, each of the two alone and both together, which shows that they work
// independently. RUN_LEFT_BY_PAUSE is there to show that another run flag protects nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SaveRunFlags,
                         ::testing::Values(RunFlagsCase{0, false, false},
                                           RunFlagsCase{RUN_KEYS_CHANGED, true, false},
                                           RunFlagsCase{RUN_SOUND_CHANGED, false, true},
                                           RunFlagsCase{RUN_KEYS_CHANGED | RUN_SOUND_CHANGED, true, true},
                                           RunFlagsCase{RUN_LEFT_BY_PAUSE, false, false}),
                         [](const ::testing::TestParamInfo<RunFlagsCase>& i) {
                             return "RunFlags" + numberName(i.param.runFlags);
                         });

// Out-of-range bytes do not make the load fail. They are brought into range one by one: option
// byte 0xFF leaves 0x3, an on flag of 7 becomes 1, and volumes above 127 become 127, with 128 as
// the first value past the limit.
TEST_F(SaveFile, BoundsWhatAFileMaySetFreely) {
    SaveFields fields;
    fields.optionByte = 0xFF; // sign-extended, this would set every option bit
    fields.sfxOn = 7;
    fields.sfxVolume = 200;
    fields.musicVolume = 128;
    fields.voiceVolume = 255;
    const uint8_t buttons[12] = {3, 1, 2, 0, 6, 7, 0, 0, 0, 0, 5, 4}; // the default buttons
    std::memcpy(fields.joystickIndex, buttons, sizeof buttons);
    fields.joystickIndex[0] = 8; // one past the mask table: refused, the default kept
    fields.joystickIndex[1] = 255;
    fields.joystickIndex[6] = 3; // a direction: takes no button
    ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
    EXPECT_EQ(gs->optionFlags, 0x3u);
    EXPECT_EQ(gs->audio.sfxOn, 1);
    EXPECT_EQ(gs->audio.sfxVolume, 127);
    EXPECT_EQ(gs->audio.cdVolume, 127);
    EXPECT_EQ(gs->audio.voiceVolume, 127);
    // The refused indexes fall back to the row's entry in the table above: row 0 has 3, which is
    // 0x80, and row 1 has 1, which is 0x20.
    EXPECT_EQ(keyBindings[0].joystickMask, 0x80);
    EXPECT_EQ(keyBindings[1].joystickMask, 0x20);
    EXPECT_EQ(keyBindings[6].joystickMask, 0);
}

// Saved bindings the key-binding screen would refuse each take their row's default; the others stay
// as saved, and every action keeps a key of its own.
struct DamagedBindingCase {
    // Used unchanged as the test's name suffix, so it may hold only letters, digits and
    // underscores, and it must differ from case to case.
    const char* name;
    int row;
    uint8_t key;    // saved key byte of the row
    uint8_t button; // saved button index of the row
};

// Each case damages one row of a good save, so a change in one of the other eleven rows can only
// be a side effect.
class SaveBindings : public SaveFile, public ::testing::WithParamInterface<DamagedBindingCase> {};

TEST_P(SaveBindings, ARefusedBindingTakesItsDefault) {
    const DamagedBindingCase& c = GetParam();
    // A good save: the keys swapped round from the defaults (so a default shows), the default buttons.
    SaveFields fields;
    const uint8_t keys[12] = {'N', 'O', 'P', 'U', 'I', 'Y', 'T', 'F', 'G', 'B', VK_OEM_2, VK_OEM_1};
    const uint8_t buttons[12] = {3, 1, 2, 0, 6, 7, 0, 0, 0, 0, 5, 4};
    std::memcpy(fields.keyCode, keys, sizeof keys);
    std::memcpy(fields.joystickIndex, buttons, sizeof buttons);
    // The damaged row's default key must not be one that another row saves here. Such a clash
    // would put back every default key, as the test after this one shows, and the untouched rows
    // would fail.
    fields.keyCode[c.row] = c.key;
    fields.joystickIndex[c.row] = c.button;
    ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
    // A key that differs from the good table counts as refused, so a new case may change the key
    // only to one the loader rejects. For ButtonIndex8 the key is still 'N', so the key must stay
    // while the button falls back.
    const bool keyRefused = c.key != keys[c.row];
    const bool buttonRefused = c.button != buttons[c.row];
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        const uint16_t mask = defaultKeys.joystickMasks[row];
        if (row == c.row) {
            EXPECT_EQ(keyBindingVirtualKey(keyBindings[row].key),
                      keyRefused ? keyBindingVirtualKey(defaultKeys.keys[row]) : c.key);
            // The good save uses the default buttons, so the expected mask is the default one
            // whether the button was refused or kept. buttonRefused affects only the failure
            // message.
            EXPECT_EQ(keyBindings[row].joystickMask, mask) << (buttonRefused ? "refused" : "kept");
        } else {
            EXPECT_EQ(keyBindingVirtualKey(keyBindings[row].key), keys[row]);
            EXPECT_EQ(keyBindings[row].joystickMask, mask);
        }
        // Compares each row with the rows before it, which covers all 66 pairs once. Virtual keys
        // are compared because a binding may hold a key in its character form, and two different
        // stored values can then mean the same key.
        for (int other = 0; other < row; ++other)
            EXPECT_NE(keyBindingVirtualKey(keyBindings[row].key),
                      keyBindingVirtualKey(keyBindings[other].key))
                << "rows " << other << " and " << row << " share a key";
    }
}

// JumpsKeyToTailWhip gives row 1 the 'N' that row 0 already has: the earlier row keeps it and the
// later one takes its default. ButtonOfAnotherRow does the like for buttons, with index 1 from row
// 1 saved in row 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveBindings,
    ::testing::Values(
        DamagedBindingCase{"EscapeToJump", 0, VK_ESCAPE, 3}, DamagedBindingCase{"KeyByte0ToUp", 6, 0, 0},
        DamagedBindingCase{"KeyByteFFToJump", 0, 0xFF, 3}, DamagedBindingCase{"QToLook", 3, 'Q', 0},
        DamagedBindingCase{"EnterToDuck", 4, VK_RETURN, 6},
        DamagedBindingCase{"JumpsKeyToTailWhip", 1, 'N', 1},
        DamagedBindingCase{"KeypadDigitWithoutANameToLeft", 7, VK_NUMPAD0 + 4, 0},
        DamagedBindingCase{"ButtonIndex8", 0, 'N', 8}, DamagedBindingCase{"ButtonOfAnotherRow", 2, 'P', 1}),
    [](const ::testing::TestParamInfo<DamagedBindingCase>& i) { return std::string(i.param.name); });

// When a refused row's default is a key another row saved, no two actions may share it: every key
// takes its default.
TEST_F(SaveFile, ADefaultThatMeetsAnotherSavedKeyPutsBackEveryDefaultKey) {
    SaveFields fields;
    const uint8_t keys[12] = {'K', 'K', 'P', 'U', 'I', 'Y', 'T', 'F', 'G', 'B', VK_OEM_2, VK_OEM_1};
    std::memcpy(fields.keyCode, keys, sizeof keys);
    ASSERT_EQ(deserialiseSave(gs, saveFileBytes(fields).data()), kSaveFileBytes);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(keyBindings[row].key, defaultKeys.keys[row]) << row;
}

// The returned number is the next free bit, so calls can be chained: 4 + 8 = 12. The value 0x5
// puts 1,0,1,0 into the upper half of byte 0, giving 0x5F, and zeros into the lower half of byte
// 1, giving 0xF0. Without clearing first, the old ones would remain and both bytes would still be
// 0xFF.
TEST_F(SaveFile, BitPackerWritesLowestBitFirstAndClearsBeforeSetting) {
    uint8_t buffer[4] = {0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(bitPut(buffer, 4, 0x5, 8), 12u); // bits 4..11 = 1,0,1,0,0,0,0,0
    EXPECT_EQ(buffer[0], 0x5F);
    EXPECT_EQ(buffer[1], 0xF0);
    EXPECT_EQ(bitGet(buffer, 4, 8), 0x5u);
    EXPECT_EQ(bitPut(buffer, 16, 1, 1), 17u);
    EXPECT_EQ(buffer[2], 0x01);
}

// Takes the same filled game through a real file. The resets between writing and reading make sure
// that the values checked at the end come from the disk.
TEST_F(SaveFile, WritesAndReadsAFile) {
    SaveFields fields;
    fillGame(&fields);
    const std::string path = pathOf("VUZ242A.VUZ");
    ASSERT_EQ(saveGameWrite(nullptr, gs, path.c_str()), 1);
    EXPECT_EQ(gShellSave.saveResult, 1);
    EXPECT_EQ(readBytes(path), saveFileBytes(fields));
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ242A.VUZ"}); // no temporary file left

    gameStateReset();
    inputStateReset();
    shellSaveReset();
    gs = gGameState;
    ASSERT_EQ(saveGameRead(nullptr, gs, path.c_str()), 1);
    EXPECT_EQ(gShellSave.saveResult, 1);
    EXPECT_EQ(gs->silverMask, fields.silverBits);
    // After a successful read the game's saveBuffer holds the raw file image as well as the
    // decoded fields.
    EXPECT_EQ(std::vector<uint8_t>(gs->saveBuffer.bytes, gs->saveBuffer.bytes + kSaveFileBytes),
              readBytes(path));
}

// The two saves have different lives, 5 and 9, so their bytes differ and an unchanged file proves
// that the second write never reached it. The first save has to be made before the limit is set.
TEST_F(SaveFile, WriteThatFailsHalfWayKeepsTheOldSave) {
    const std::string path = pathOf("VUZ200A.VUZ");
    gs->lives = 5;
    ASSERT_EQ(saveGameWrite(nullptr, gs, path.c_str()), 1);
    const std::vector<uint8_t> old = readBytes(path);

    gs->lives = 9;
    sysSetWriteLimit(100); // the disk fills after 100 of the 168 bytes
    EXPECT_EQ(saveGameWrite(nullptr, gs, path.c_str()), 0);
    EXPECT_EQ(gShellSave.saveResult, -1);
    EXPECT_STRNE(gShellSave.errorText, "");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ200A.VUZ"});

    // A new file that cannot be written leaves nothing behind.
    sysSetWriteLimit(0);
    EXPECT_EQ(saveGameWrite(nullptr, gs, pathOf("VUZ200B.VUZ").c_str()), 0);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ200A.VUZ"});
}

// The short and long files miss the right size by one byte in each direction, while their magics
// and the fields they hold are good, so the length has to be checked on its own.
TEST_F(SaveFile, ReadErrorsChangeNothing) {
    SaveFields fields;
    fields.lives = 9;
    std::vector<uint8_t> full = saveFileBytes(fields);
    std::vector<uint8_t> shortFile(full.begin(), full.end() - 1);
    std::vector<uint8_t> longFile = full;
    longFile.push_back(0);
    ASSERT_TRUE(writeFileBytes(pathOf("short.vuz"), shortFile));
    ASSERT_TRUE(writeFileBytes(pathOf("long.vuz"), longFile));
    ASSERT_TRUE(writeFileBytes(pathOf("empty.vuz"), {}));
    fs::create_directories(dir / "folder.vuz");
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that did not guard against this would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(pathOf("pipe.vuz").c_str(), 0600), 0);
    gs->lives = 4;
    gs->redRemoteBits[2] = 0x5;
    // A recognisable fill, so that a failed read which had already copied file bytes into the
    // game's buffer would show.
    std::memset(gs->saveBuffer.bytes, 0x33, kSaveFileBytes);
    for (const char* name : {"missing.vuz", "short.vuz", "long.vuz", "empty.vuz", "folder.vuz", "pipe.vuz"}) {
        SCOPED_TRACE(name);
        // Cleared on each pass, so that every failure has to set its own message and cannot pass
        // on the one before.
        gShellSave.errorText[0] = 0;
        EXPECT_EQ(saveGameRead(nullptr, gs, pathOf(name).c_str()), 0);
        EXPECT_STRNE(gShellSave.errorText, "");
        EXPECT_EQ(gs->lives, 4);
        EXPECT_EQ(gs->redRemoteBits[2], 0x5);
        EXPECT_EQ(gs->saveBuffer.bytes[0], 0x33);
        EXPECT_EQ(gShellSave.saveResult, 0);
    }
}

// A percent of -1 means that the name does not have the form of a save name.
struct NameCase {
    const char* name;
    int32_t percent;
};

// Needs no folder or game state, as saveNamePercent works on the text alone.
class SaveName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveName, OnlyTheSaveNameFormIsASave) {
    EXPECT_EQ(saveNamePercent(GetParam().name), GetParam().percent) << GetParam().name;
}

// The name is VUZ2, two or three digits up to 100, one letter and .VUZ, in either case.
// VUZ2075C.VUZ therefore splits into 075 and C and gives 75, while VUZ27C.VUZ has too few digits,
// VUZ2101A.VUZ goes past 100 and VUZ2751.VUZ has no letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveName,
    ::testing::Values(NameCase{"VUZ2100A.VUZ", 100}, NameCase{"VUZ275C.VUZ", 75}, NameCase{"VUZ205A.VUZ", 5},
                      NameCase{"vuz242b.vuz", 42}, NameCase{"VUZ200Z.VUZ", 0}, NameCase{"VUZ2075C.VUZ", 75},
                      NameCase{"VUZ2101A.VUZ", -1}, NameCase{"VUZ2200A.VUZ", -1}, NameCase{"VUZ27C.VUZ", -1},
                      NameCase{"VUZ2A5A.VUZ", -1}, NameCase{"VUZ2751.VUZ", -1},
                      NameCase{"VUZ275C.VUZ.tmp", -1}, NameCase{"VUZ375C.VUZ", -1}, NameCase{"notes.txt", -1},
                      NameCase{"", -1}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return identifierName(i.param.name); });

// The percent is padded to at least two digits, so 7 becomes 07, and the second argument counts
// letters from A: 2 gives C and 14 gives O. The longest name here has 12 characters, so the buffer
// needs room for 13 with the terminator.
TEST(SaveNameFormat, NamesCarryPercentDigitsAndALetter) {
    char name[kSaveNameLength];
    formatSaveName(100, 0, name);
    EXPECT_STREQ(name, "VUZ2100A.VUZ");
    formatSaveName(7, 2, name);
    EXPECT_STREQ(name, "VUZ207C.VUZ");
    formatSaveName(42, 14, name);
    EXPECT_STREQ(name, "VUZ242O.VUZ");
}

// Collects everything that counts and expects exactly 100. Level 13 has its own entry in the file
// but is left empty here, so it adds nothing to the total.
TEST_F(SaveFile, PercentCountsEveryRemoteAndStopsAt100) {
    EXPECT_EQ(savePercent(gs), 0);
    int32_t red = 0;
    for (int level = 0; level <= 12; ++level) {
        const int n = levelRedRemoteCount(level);
        ASSERT_LE(n, 3) << "a level with more than three red remotes";
        // Sets the lowest n bits, one per remote: three remotes give 0x7, and a level with none
        // gives 0. The check above keeps n within the three bits.
        gs->redRemoteBits[level] = uint8_t((1u << n) - 1);
        red += n;
    }
    for (int level = 23; level <= 25; ++level)
        gs->redRemoteBits[level] = 0x1;
    gs->silverMask = (1u << 28) - 1;
    gs->goldMask = 0x3C0001FF;
    // The 28 are silver bits 0 to 27, and the 13 come from the gold mask: nine bits in 0x1FF and
    // four in 0x3C000000. The 3 are the single remotes of levels 23 to 25.
    EXPECT_EQ(countCollectable(), red + 3 + 28 + 13);
    EXPECT_EQ(countCollected(gs), countCollectable());
    EXPECT_EQ(savePercent(gs), 100);
    gs->silverMask = 0xFFFFFFFF; // four silver bits no remote sets
    EXPECT_EQ(savePercent(gs), 100);
}

// Sixteen of the names are valid, one more than the list takes. Their content is three bytes and
// no real save, which shows that the listing goes by name and does not open files to validate
// them.
TEST_F(SaveFile, ListsOnlySaveNamesSortedAtMostFifteen) {
    const char* names[] = {"VUZ250B.VUZ", "vuz250a.vuz", "VUZ2100A.VUZ",    "VUZ203A.VUZ", "VUZ210A.VUZ",
                           "VUZ211A.VUZ", "VUZ212A.VUZ", "VUZ213A.VUZ",     "VUZ214A.VUZ", "VUZ215A.VUZ",
                           "VUZ216A.VUZ", "VUZ217A.VUZ", "VUZ218A.VUZ",     "VUZ219A.VUZ", "VUZ220A.VUZ",
                           "VUZ299Z.VUZ", "readme.txt",  "VUZ250C.VUZ.tmp", "VUZ2X.VUZ"};
    for (const char* n : names)
        ASSERT_TRUE(writeFileBytes(pathOf(n), {1, 2, 3}));
    // The name itself is well formed and would sort first, so listing the folder by mistake would
    // move every entry checked below.
    fs::create_directories(dir / "VUZ2001A.VUZ"); // a folder is no save
    SaveList list{};
    ASSERT_EQ(listSaveFiles(&list), 15);
    EXPECT_STREQ(list.names[0], "VUZ203A.VUZ");
    // Names sort as text without regard to case, not by percent: VUZ2100A comes before VUZ210A
    // because '0' is less than 'A', so 100 percent stands ahead of 10. Ignoring case also puts
    // vuz250a before VUZ250B.
    EXPECT_STREQ(list.names[1], "VUZ2100A.VUZ");
    EXPECT_STREQ(list.names[2], "VUZ210A.VUZ");
    EXPECT_STREQ(list.names[12], "VUZ220A.VUZ");
    EXPECT_STREQ(list.names[13], "vuz250a.vuz");
    EXPECT_STREQ(list.names[14], "VUZ250B.VUZ"); // the 16th, VUZ299Z, gets no button
}

// A fresh game is at 0 percent, so names start with VUZ200. A and b are taken, the latter despite
// its lower case, which leaves C. VUZ242C does not block that letter because it belongs to another
// percent.
TEST_F(SaveFile, ComposedNamesSkipTakenOnes) {
    SaveList taken{};
    for (const char* n : {"VUZ200A.VUZ", "vuz200b.vuz", "VUZ242C.VUZ"})
        std::snprintf(taken.names[taken.count++], kSaveNameLength, "%s", n);
    char name[kSaveNameLength] = {};
    ASSERT_EQ(composeSaveName(&taken, gs, nullptr, name), 1);
    EXPECT_STREQ(name, "VUZ200C.VUZ");
    EXPECT_STREQ(gShellSave.saveName, "VUZ200C.VUZ");

    taken.count = 0;
    // Takes every letter available at this percent, so no name is left and the call has to report
    // 0.
    for (int n = 0; n < kSaveSlots; ++n)
        formatSaveName(0, n, taken.names[taken.count++]);
    EXPECT_EQ(composeSaveName(&taken, gs, nullptr, name), 0);
}

// Files no button shows are taken too, in the save folder and in the other place, whatever their
// case; the file a save replaces is free.
TEST_F(SaveFile, ComposedNamesSkipFilesOnDiskInEitherPlace) {
    fs::create_directories(otherPlace());
    ASSERT_TRUE(writeFileBytes(pathOf("vuz200a.vuz"), {1}));
    ASSERT_TRUE(writeFileBytes((otherPlace() / "VUZ200B.VUZ").string(), {1}));
    SaveList taken{};
    std::snprintf(taken.names[taken.count++], kSaveNameLength, "%s", "VUZ200C.VUZ");
    char name[kSaveNameLength] = {};
    ASSERT_EQ(composeSaveName(&taken, gs, nullptr, name), 1);
    EXPECT_STREQ(name, "VUZ200D.VUZ");
    ASSERT_EQ(composeSaveName(&taken, gs, "VUZ200B.VUZ", name), 1);
    EXPECT_STREQ(name, "VUZ200B.VUZ") << "the file being replaced gives its name";
    // The file being replaced is of another percent, so its name is no use to a 0 percent game and
    // the search gives D as before.
    ASSERT_EQ(composeSaveName(&taken, gs, "VUZ250A.VUZ", name), 1);
    EXPECT_STREQ(name, "VUZ200D.VUZ");
}

// The percent comes from the caller here and not from the game, which is still at 0. The name is
// chosen but not reserved, so the file exists only once a save is written to it.
TEST_F(SaveFile, MakeSaveFileNameSkipsFilesOnDiskAndCreatesNone) {
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ242A.VUZ"), {1}));
    ASSERT_EQ(makeSaveFileName(gs, 42), 1);
    EXPECT_STREQ(gShellSave.saveName, "VUZ242B.VUZ");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ242A.VUZ"});
}

// Walks through a failed overwrite, one that changes the name and one that keeps it. The order of
// writing first and deleting second is what leaves the player with a usable save when the disk is
// full.
TEST_F(SaveFile, OverwriteWritesTheNewFileBeforeDeletingTheOld) {
    gs->lives = 5;
    ASSERT_EQ(saveGameWrite(nullptr, gs, pathOf("VUZ242A.VUZ").c_str()), 1);
    ASSERT_EQ(saveGameWrite(nullptr, gs, pathOf("VUZ200A.VUZ").c_str()), 1);
    const std::vector<uint8_t> old = readBytes(dir / "VUZ242A.VUZ");
    SaveList list{};
    ASSERT_EQ(listSaveFiles(&list), 2);

    // A failed write keeps the file being overwritten.
    gs->lives = 8;
    sysSetWriteLimit(50);
    char name[kSaveNameLength] = {};
    EXPECT_EQ(saveGameOverwrite(nullptr, gs, &list, "VUZ242A.VUZ", name), 0);
    EXPECT_EQ(readBytes(dir / "VUZ242A.VUZ"), old);
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ242A.VUZ"}));

    // A 0 percent game saved over the 42 percent file: the file of the same percent stays.
    sysSetWriteLimit(-1);
    ASSERT_EQ(saveGameOverwrite(nullptr, gs, &list, "VUZ242A.VUZ", name), 1);
    EXPECT_STREQ(name, "VUZ200B.VUZ");
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ200B.VUZ"}));
    EXPECT_EQ(readBytes(dir / "VUZ200B.VUZ")[12], 8);

    // Over the file of the same name: replaced in place.
    ASSERT_EQ(listSaveFiles(&list), 2);
    gs->lives = 6;
    ASSERT_EQ(saveGameOverwrite(nullptr, gs, &list, "VUZ200A.VUZ", name), 1);
    EXPECT_STREQ(name, "VUZ200A.VUZ");
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ200B.VUZ"}));
    EXPECT_EQ(readBytes(dir / "VUZ200A.VUZ")[12], 6);
}

// The second delete finds nothing to remove and must return 0 with a message, not count a missing
// file as success.
TEST_F(SaveFile, DeleteRemovesTheFileOrSaysWhy) {
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ242A.VUZ"), {1}));
    EXPECT_EQ(saveGameDelete("VUZ242A.VUZ"), 1);
    EXPECT_TRUE(filesInDir().empty());
    EXPECT_EQ(saveGameDelete("VUZ242A.VUZ"), 0);
    EXPECT_STRNE(gShellSave.errorText, "");
}

// A delete removes the name's file from both places; one in neither is an error.
TEST_F(SaveFile, DeleteRemovesTheFileFromBothPlaces) {
    fs::create_directories(otherPlace());
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ242A.VUZ"), {1}));
    ASSERT_TRUE(writeFileBytes((otherPlace() / "vuz242a.vuz").string(), {2}));
    ASSERT_TRUE(writeFileBytes((otherPlace() / "VUZ250B.VUZ").string(), {3}));
    EXPECT_EQ(saveGameDelete("VUZ242A.VUZ"), 1);
    EXPECT_EQ(saveGameDelete("VUZ250B.VUZ"), 1);
    // The other place lies below the data directory, so its top folder xdg remains as the one
    // entry. The copy of VUZ242A there was in lower case and had to be matched regardless.
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"xdg"});
    EXPECT_TRUE(fs::is_empty(otherPlace()));
    SaveList list{};
    EXPECT_EQ(listSaveFiles(&list), 0);
    gShellSave.errorText[0] = 0;
    EXPECT_EQ(saveGameDelete("VUZ250B.VUZ"), 0);
    EXPECT_STRNE(gShellSave.errorText, "");
}

TEST_F(SaveFile, SavesGoToTheDataDirectoryOrElseTheUsersDataFolder) {
    EXPECT_EQ(std::string(saveDirectory()), dir.string());

    // A data directory that cannot take files (here: one that is not there at all).
    std::snprintf(dataDirectory, sizeof dataDirectory, "%s", (dir / "cd-rom").c_str());
    // The chosen folder is remembered, so changing dataDirectory has no effect until the choice is
    // reset. The environment variable must be in place before the next saveDirectory call, which
    // looks for a folder again.
    saveDirectoryReset();
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable. Afterwards oldXdg serves only to tell whether the variable was set.
    const std::string keep = oldXdg != nullptr ? oldXdg : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(std::string(saveDirectory()), (dir / "xdg" / "vuz" / "saves").string());
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "vuz" / "saves"));
    char path[kPathLength];
    savePath("VUZ200A.VUZ", path, sizeof path);
    EXPECT_EQ(saveGameWrite(nullptr, gs, path), 1);
    EXPECT_TRUE(fs::exists(dir / "xdg" / "vuz" / "saves" / "VUZ200A.VUZ"));
    // The environment belongs to the whole process, so later tests would otherwise save into this
    // test's folder. A variable that was not set before is removed, not set to something else.
    if (oldXdg != nullptr) {
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// Saves are listed from both places, one entry for a name in both, read from the newer file; an old
// temporary file left by a cut-short write is removed. Then the same with the places swapped: a data
// directory that became read-only still lists the saves in it (where the system lets a directory be
// read-only to us).
TEST_F(SaveFile, BothPlacesAreListedAndTheNewerFileWinsANameClash) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string keep = oldXdg != nullptr ? oldXdg : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    const fs::path fallback = dir / "xdg" / "vuz" / "saves";
    fs::create_directories(fallback);
    ASSERT_EQ(std::string(saveDirectory()), dir.string());
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ250A.VUZ"), {1}));
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ250C.VUZ.tmp"), {1}));
    // Left by an earlier build's write that never finished, long ago.
    fs::last_write_time(pathOf("VUZ250C.VUZ.tmp"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_TRUE(writeFileBytes((fallback / "VUZ250A.VUZ").string(), {2}));
    ASSERT_TRUE(writeFileBytes((fallback / "VUZ260B.VUZ").string(), {2}));
    // Times are set explicitly because files written one after another may carry the same
    // timestamp. The fallback copy is made 10 seconds newer, and further down the data directory's
    // copy is moved 10 seconds past that.
    const auto later = fs::last_write_time(pathOf("VUZ250A.VUZ")) + std::chrono::seconds(10);
    fs::last_write_time(fallback / "VUZ250A.VUZ", later);

    SaveList list{};
    ASSERT_EQ(listSaveFiles(&list), 2);
    EXPECT_STREQ(list.names[0], "VUZ250A.VUZ");
    EXPECT_STREQ(list.names[1], "VUZ260B.VUZ");
    EXPECT_FALSE(fs::exists(pathOf("VUZ250C.VUZ.tmp")));
    char path[kPathLength];
    saveReadPath("VUZ250A.VUZ", path, sizeof path);
    // The game joins folder and name with a backslash, so the expected path is put together as
    // text. Joining with fs::path would give a slash and never match.
    EXPECT_EQ(std::string(path), fallback.string() + "\\VUZ250A.VUZ");
    saveReadPath("VUZ260B.VUZ", path, sizeof path);
    EXPECT_EQ(std::string(path), fallback.string() + "\\VUZ260B.VUZ");
    fs::last_write_time(pathOf("VUZ250A.VUZ"), later + std::chrono::seconds(10));
    saveReadPath("VUZ250A.VUZ", path, sizeof path);
    EXPECT_EQ(std::string(path), dir.string() + "\\VUZ250A.VUZ");

    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    saveDirectoryReset();
    // A user such as root can still write to a directory without the write permission, and then
    // the fallback is not chosen. The checks apply only when the switch really took place.
    if (std::string(saveDirectory()) == fallback.string()) {
        ASSERT_EQ(listSaveFiles(&list), 2);
        EXPECT_STREQ(list.names[0], "VUZ250A.VUZ");
        saveReadPath("VUZ250A.VUZ", path, sizeof path);
        EXPECT_EQ(std::string(path), dir.string() + "\\VUZ250A.VUZ");
    }
    // The permission has to come back, or the files in the directory could not be removed
    // afterwards.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    if (oldXdg != nullptr) {
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// The fuzz seeds lie on both sides of the reader: good saves load, the broken ones are refused.
TEST_F(SaveFile, CorpusSeedsLoadUnlessBroken) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("savefile", &files));
    int good = 0;
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        // Every seed has to carry a valid save name, including those with broken content.
        ASSERT_GE(saveNamePercent(f.first.c_str()), 0);
        ASSERT_TRUE(writeFileBytes(pathOf(f.first.c_str()), f.second));
        // validateSave gets no length, so the size must be compared first. The short-circuit keeps
        // it from reading past the end of a seed that is too short.
        const bool broken = f.second.size() != size_t(kSaveFileBytes) || !validateSave(f.second.data());
        EXPECT_EQ(saveGameRead(nullptr, gs, pathOf(f.first.c_str()).c_str()), broken ? 0 : 1);
        good += broken ? 0 : 1;
    }
    // Guards the corpus itself: without at least two good seeds and one broken one, the loop could
    // pass while testing one side of the reader.
    EXPECT_GE(good, 2);
    EXPECT_LT(good, int(files.size()));
}

// Two copies of one save whose names differ only in case (one copied from another system) are one
// entry on the list, read from the newer copy, in either place.
TEST_F(SaveFile, CaseCopiesAreListedAsOneAndTheNewestIsRead) {
    fs::create_directories(otherPlace());
    ASSERT_TRUE(writeFileBytes(pathOf("VUZ207A.VUZ"), {1}));
    ASSERT_TRUE(writeFileBytes(pathOf("vuz207a.vuz"), {2}));
    ASSERT_TRUE(writeFileBytes((otherPlace() / "Vuz207a.Vuz").string(), {3}));
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(pathOf("VUZ207A.VUZ"), base);
    fs::last_write_time(otherPlace() / "Vuz207a.Vuz", base + std::chrono::seconds(10));
    fs::last_write_time(pathOf("vuz207a.vuz"), base + std::chrono::seconds(20));
    SaveList list{};
    ASSERT_EQ(listSaveFiles(&list), 1);
    // The entry is shown in upper case although that copy is the oldest. Which file is read is
    // decided separately, and the path carries that file's own spelling.
    EXPECT_STREQ(list.names[0], "VUZ207A.VUZ");
    char path[kPathLength];
    saveReadPath("VUZ207A.VUZ", path, sizeof path);
    EXPECT_EQ(std::string(path), dir.string() + "\\vuz207a.vuz") << "the newest copy";
    fs::last_write_time(otherPlace() / "Vuz207a.Vuz", base + std::chrono::seconds(30));
    saveReadPath("VUZ207A.VUZ", path, sizeof path);
    EXPECT_EQ(std::string(path), otherPlace().string() + "\\Vuz207a.Vuz");
}

// Another game works in the save folder while this one is half way through a write (its temporary
// file written, not yet renamed over the save): writing the same save, or listing the folder. Both
// games' saves succeed, the file holds the last one renamed into place, no temporary file is left.
struct InterleaveCase {
    const char* name;
    bool otherWrites; // else the other game only lists the folder
};

// Builds directly on the folder fixture, since the lives count is enough to tell the two games'
// saves apart.
class SaveWriteInterleaved : public SaveFolderTest, public ::testing::WithParamInterface<InterleaveCase> {};

TEST_P(SaveWriteInterleaved, BothGamesSaves) {
    const std::string path = pathOf("VUZ200A.VUZ");
    // Starts at -2, which is neither a result of the write nor a possible count, so a hook that
    // never ran makes the checks fail.
    int32_t otherResult = -2;
    int32_t otherListed = -2;
    sysSetReplaceHook([&] {
        if (GetParam().otherWrites) {
            // The outer save already lies in its temporary file with 9 lives, so this change
            // affects the inner write alone. The outer rename comes later, which is why byte 12
            // ends up as 9.
            gs->lives = 4;
            otherResult = saveGameWrite(nullptr, gs, path.c_str());
            gs->lives = 9;
        }
        SaveList list{};
        // The listing runs while the outer write's temporary file is waiting. It must neither
        // count that file nor delete it, or the outer rename would have nothing to put in place.
        otherListed = listSaveFiles(&list);
    });
    gs->lives = 9;
    EXPECT_EQ(saveGameWrite(nullptr, gs, path.c_str()), 1) << gShellSave.errorText;
    if (GetParam().otherWrites) {
        EXPECT_EQ(otherResult, 1);
        EXPECT_EQ(otherListed, 1);
    } else {
        EXPECT_EQ(otherListed, 0) << "the save being written is not there yet";
    }
    ASSERT_EQ(filesInDir(), std::vector<std::string>{"VUZ200A.VUZ"});
    EXPECT_EQ(readBytes(dir / "VUZ200A.VUZ")[12], 9) << "the write renamed last";
    // The hook refers to locals of this test, so it must not stay installed once they are gone.
    sysSetReplaceHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveWriteInterleaved,
                         ::testing::Values(InterleaveCase{"OtherGameWritesTheSameSave", true},
                                           InterleaveCase{"OtherGameListsTheFolder", false}),
                         [](const ::testing::TestParamInfo<InterleaveCase>& i) {
                             return std::string(i.param.name);
                         });

// Two processes, each saving the same game and listing the folder over and over at once: every save
// and every listing of both succeeds.
TEST_F(SaveFile, TwoProcessesSavingAtOnceBothSucceed) {
    constexpr int kRounds = 150;
    const std::string path = pathOf("VUZ200A.VUZ");
    // After the fork each process has its own copy of the game, so setting the lives in one does
    // not disturb the other. The folder is all they share. A listing must give exactly 1 every
    // time, because the save exists from the first write on and temporary files do not count.
    const auto run = [&](uint8_t lives) {
        int failures = 0;
        gs->lives = lives;
        for (int i = 0; i < kRounds; ++i) {
            SaveList list{};
            if (saveGameWrite(nullptr, gs, path.c_str()) != 1) ++failures;
            if (listSaveFiles(&list) != 1) ++failures;
        }
        return failures;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // An exit status keeps only 8 bits, and 300 failures are possible, so 256 of them would look
    // like 0 without the cap. _exit leaves at once, so the child does not run the fixture's
    // cleanup in the folder the parent is still using.
    if (child == 0) ::_exit(std::min(run(4), 100));
    const int parentFailures = run(9);
    int status = 0;
    // Waiting here also ensures that the child has finished with the folder before its files are
    // checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process's saves and listings that failed";
    EXPECT_EQ(parentFailures, 0);
    ASSERT_EQ(filesInDir(), std::vector<std::string>{"VUZ200A.VUZ"});
    // Either process may have renamed last, so both values are right. A different value would mean
    // a damaged or mixed file.
    const uint8_t lives = readBytes(dir / "VUZ200A.VUZ")[12];
    EXPECT_TRUE(lives == 4 || lives == 9) << int(lives);
}

// The listing removes a temporary file only when no running game may still write it: its writer (the
// process id in its name) has ended and it was last written over a minute ago. An earlier build's
// "<save name>.tmp" names no writer: its age alone tells. Temporary files of other names are never
// touched.
TEST_F(SaveFile, ListingRemovesOnlyAbandonedTemporaryFiles) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    // Collecting the child matters: until then its process id still exists in the system and would
    // look like that of a running writer.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string gone = std::to_string(ended), running = std::to_string(::getpid());
    struct TempCase {
        std::string name;
        bool old;
        bool removed;
    };
    // A name is made of the save name, the writer's process id, a number and .tmp. The cases
    // combine an ended or running writer with an old or fresh file, and only old with ended is
    // removed. In VUZ200G the writer part is no number, so the file is left alone however old it
    // is.
    const TempCase cases[] = {
        {"VUZ200A.VUZ." + gone + ".0.tmp", true, true},
        {"VUZ200B.VUZ." + gone + ".3.tmp", false, false},   // its writer may be on another system
        {"VUZ200C.VUZ." + running + ".7.tmp", true, false}, // a game still running
        {"VUZ200D.VUZ." + running + ".8.tmp", false, false},
        {"VUZ200E.VUZ.tmp", true, true},
        {"VUZ200F.VUZ.tmp", false, false},
        {"notes.txt." + gone + ".0.tmp", true, false},
        {"VUZ200G.VUZ.x.0.tmp", true, false},
    };
    for (const TempCase& c : cases) {
        ASSERT_TRUE(writeFileBytes(pathOf(c.name.c_str()), {1}));
        if (c.old)
            fs::last_write_time(pathOf(c.name.c_str()),
                                fs::file_time_type::clock::now() -
                                    std::chrono::seconds(kTemporaryAbandonSeconds + 30));
    }
    SaveList list{};
    // Not one of these names is a save name, so the list is empty even though the folder still
    // holds the temporary files that were kept.
    EXPECT_EQ(listSaveFiles(&list), 0);
    for (const TempCase& c : cases)
        EXPECT_EQ(fs::exists(pathOf(c.name.c_str())), !c.removed) << c.name;
}

} // namespace
