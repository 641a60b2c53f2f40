/*
 * Runs the key configuration screen one frame at a time and checks the bindings it leaves behind.
 * The fixture opens the screen, which remembers the bindings of that moment, and its frame helper
 * feeds a key message, pad buttons and the stick to keyConfigInput. The results show in the global
 * keyBindings table, in the RUN_KEYS_CHANGED flag, in the recorded sounds and in the pressed word
 * the screen rewrites. A test that alters bindings beforehand has to open the screen again if they
 * are to count as the starting point. The remaining tests cover the names of keys and the drawn
 * list.
 */
#include "game/shell/keybind.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/core/window.h"
#include "game/render/text.h"
#include "platform/sys/keys.h"
#include "shell/shell_fixture.h"
#include "support/casenames.h"

namespace {

// Indices into keyBindings, which are also the values of screen.selected. Rows the tests do not
// use are not named, hence the gaps; the last row is 11.
enum Row : int { JUMP = 0, TAIL_WHIP = 1, TONGUE = 2, LOOK = 3, DUCK = 4, UP = 6, CAMERA_RT = 10 };

class KeyBinding_ : public ShellLevel {
  protected:
    void SetUp() override {
        ShellLevel::SetUp();
        keyConfigOpen(&screen, gs);
    }
    // One frame of the screen with a key message (0 none) and the raw pad's newly pressed buttons.
    uint32_t frame(uint32_t key = 0, uint32_t rawPressed = 0, int32_t stickY = 0) {
        lastKeyDown = key;
        gs->rawPads[0].pressed = rawPressed;
        gs->pads[0].y = stickY;
        keyConfigInput(&screen, gs);
        // The screen measures the spacing of its sounds in frames, so the count must move on with
        // each call.
        gs->frameCount += 1;
        // The screen answers through the pressed word: 0 when it stays open and has used up the
        // input, PAD_LOOK when it is to be left.
        return gs->rawPads[0].pressed;
    }
    // A binding may be stored as a character, such as a period, so it is turned into a virtual key
    // before it is compared.
    uint8_t keyOf(int row) const { return keyBindingVirtualKey(keyBindings[row].key); }
    KeyConfigScreen screen{};
};
using KeyConfig = KeyBinding_;

TEST_F(KeyConfig, ANewKeyIsBoundAtOnceWithTheAcceptSound) {
    screen.selected = JUMP;
    EXPECT_EQ(frame('U'), 0u);
    EXPECT_EQ(keyOf(JUMP), 'U');
    // The key message is used up, so the same press is not handled again on the next frame.
    EXPECT_EQ(lastKeyDown, 0u);
    EXPECT_TRUE(gShellSave.runFlags & RUN_KEYS_CHANGED);
    ASSERT_EQ(gShellRecord.sounds.size(), 1u);
    EXPECT_EQ(gShellRecord.sounds[0], (PlayedSound{kKeyConfigAcceptSound, 91, 64, -100}));
}

struct RefusedCase {
    const char* name;
    uint32_t key;
};

class KeyConfigRefused : public KeyBinding_, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(KeyConfigRefused, ChangesNothingAndPlaysTheRefusal) {
    screen.selected = JUMP;
    frame(GetParam().key);
    // J is Jump's default, so finding it here means the refused key was not stored.
    EXPECT_EQ(keyOf(JUMP), 'J');
    EXPECT_FALSE(gShellSave.runFlags & RUN_KEYS_CHANGED);
    ASSERT_EQ(gShellRecord.sounds.size(), 1u);
    EXPECT_EQ(gShellRecord.sounds[0], (PlayedSound{kKeyConfigRefuseSound, 91, 64, -100}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyConfigRefused,
    ::testing::Values(RefusedCase{"UsedByTailWhip", 'K'}, RefusedCase{"UsedByLook", VK_SPACE},
                      RefusedCase{"UsedByCameraRightAsACharacter", VK_OEM_PERIOD}, RefusedCase{"Q", 'Q'},
                      RefusedCase{"Delete", VK_DELETE}, RefusedCase{"End", VK_END}, RefusedCase{"F1", VK_F1},
                      RefusedCase{"Pause", VK_PAUSE}, RefusedCase{"Tilde", VK_OEM_3},
                      RefusedCase{"ArrowLeft", VK_LEFT}, RefusedCase{"NumLock", VK_NUMLOCK},
                      RefusedCase{"KeyWithoutAName", VK_OEM_4}),
    CaseName{});

TEST_F(KeyConfig, ARowMayTakeBackItsOwnKey) {
    screen.selected = JUMP;
    frame('J');
    EXPECT_EQ(keyOf(JUMP), 'J');
    EXPECT_EQ(gShellRecord.sounds.at(0).id, kKeyConfigAcceptSound);
}

TEST_F(KeyConfig, SoundsAreSpacedByFifteenFrames) {
    screen.selected = JUMP;
    frame('K'); // refused: sound
    // The press itself advances the frame count by one, so 13 idle frames put the next press 14
    // frames after it, one short of the spacing.
    for (int i = 0; i < 13; ++i)
        frame();
    frame('K'); // 14 frames later: silent, and the guard starts again
    EXPECT_EQ(gShellRecord.sounds.size(), 1u);
    for (int i = 0; i < 14; ++i)
        frame();
    frame('K'); // 15 frames later: heard
    EXPECT_EQ(gShellRecord.sounds.size(), 2u);
}

TEST_F(KeyConfig, PressingTailWhipsButtonWithJumpSelectedSwapsTheirButtons) {
    screen.selected = JUMP;
    frame(0, 0x20);
    // Unlike a key in use, a button in use is not refused: the row that had it receives the
    // selected row's old button, so the two rows never share one.
    EXPECT_EQ(keyBindings[JUMP].joystickMask, 0x20);
    EXPECT_EQ(keyBindings[TAIL_WHIP].joystickMask, 0x80);
    EXPECT_TRUE(gShellSave.runFlags & RUN_KEYS_CHANGED);
}

TEST_F(KeyConfig, TheFirstOfSeveralButtonsIsTaken) {
    screen.selected = DUCK;
    frame(0, 0x100 | 0x40);
    EXPECT_EQ(keyBindings[DUCK].joystickMask, 0x40);
    // 0x40 was Tongue's button, so Tongue is given Duck's former 0x400. The 0x100 pressed with it
    // has no effect on either row.
    EXPECT_EQ(keyBindings[TONGUE].joystickMask, 0x400);
}

TEST_F(KeyConfig, DirectionRowsTakeNoButton) {
    screen.selected = UP;
    frame(0, 0x80);
    EXPECT_EQ(keyBindings[UP].joystickMask, 0);
    EXPECT_EQ(keyBindings[JUMP].joystickMask, 0x80);
}

TEST_F(KeyConfig, EscapeAfterSeveralChangesRestoresWhatTheScreenOpenedWith) {
    // Bindings already changed before the screen opened are what Escape goes back to.
    keyBindings[LOOK].key = 'G';
    // Opening again takes the changed G into what Escape restores; the state remembered by the
    // fixture's set-up still had the default.
    keyConfigOpen(&screen, gs);
    screen.selected = JUMP;
    frame('U');
    screen.selected = TONGUE;
    frame('Y');
    // 0x10 is Look's button, so this swaps it with Tongue's 0x40 and Escape has two rows of
    // buttons to put back as well as the keys.
    frame(0, 0x10);
    EXPECT_EQ(frame(VK_ESCAPE), uint32_t(PAD_LOOK));
    EXPECT_EQ(keyOf(JUMP), 'J');
    EXPECT_EQ(keyOf(TONGUE), 'L');
    EXPECT_EQ(keyOf(LOOK), 'G');
    EXPECT_EQ(keyBindings[TONGUE].joystickMask, 0x40);
    EXPECT_EQ(keyBindings[LOOK].joystickMask, 0x10);
    // With everything back as it was, the mark that the keys have changed is taken away too.
    EXPECT_FALSE(gShellSave.runFlags & RUN_KEYS_CHANGED);
}

TEST_F(KeyConfig, PadStartLeavesWithoutChangesAndMenuLeavesKeepingThem) {
    screen.selected = JUMP;
    frame('U');
    EXPECT_EQ(frame(0, PAD_MENU), uint32_t(PAD_LOOK));
    EXPECT_EQ(keyOf(JUMP), 'U');
    frame('V');
    EXPECT_EQ(frame(0, PAD_PAUSE), uint32_t(PAD_LOOK));
    // Leaving with the menu button did not renew the remembered bindings: without a new
    // keyConfigOpen, start goes back past U to the J of the opening.
    EXPECT_EQ(keyOf(JUMP), 'J');
}

TEST_F(KeyConfig, EnterLeavesKeepingTheChanges) {
    screen.selected = JUMP;
    frame('U');
    EXPECT_EQ(frame(VK_RETURN), uint32_t(PAD_LOOK));
    EXPECT_EQ(keyOf(JUMP), 'U');
    EXPECT_TRUE(gShellSave.runFlags & RUN_KEYS_CHANGED);
}

TEST_F(KeyConfig, BackspaceRestoresTheDefaultsAndStays) {
    keyBindings[CAMERA_RT].key = 'P';
    keyBindings[JUMP].joystickMask = 0x800;
    // The odd bindings are now what the screen opened with, so a return to the defaults cannot be
    // mistaken for what Escape does.
    keyConfigOpen(&screen, gs);
    EXPECT_EQ(frame(VK_BACK), 0u);
    for (int row = 0; row < kKeyBindingCount; ++row) {
        EXPECT_EQ(keyBindings[row].key, defaultKeys.keys[row]) << row;
        EXPECT_EQ(keyBindings[row].joystickMask, defaultKeys.joystickMasks[row]) << row;
    }
    EXPECT_EQ(keyOf(CAMERA_RT), VK_OEM_PERIOD);
    EXPECT_TRUE(gShellSave.runFlags & RUN_KEYS_CHANGED);
    EXPECT_EQ(gShellRecord.sounds.at(0), (PlayedSound{kKeyConfigRestoreSound, 91, 64, 0}));
}

TEST_F(KeyConfig, TabAndTheArrowsBindNothing) {
    for (uint32_t key : {uint32_t(VK_TAB), uint32_t(VK_UP), uint32_t(VK_DOWN)}) {
        EXPECT_EQ(frame(key), 0u);
        EXPECT_EQ(keyOf(JUMP), 'J');
    }
    // These keys are ignored in silence, unlike the left arrow, which is refused with a sound.
    EXPECT_TRUE(gShellRecord.sounds.empty());
}

// Each push moves one row at once, however short: pushes of one frame, one frame apart.
TEST_F(KeyConfig, EachPushMovesOneRowAtOnceAndTheSelectionWrapsBothWays) {
    // A frame with the stick at rest comes first, because a stick that has not been seen at rest
    // since the screen opened is ignored.
    frame();
    frame(0, 0, -1); // up from the first row to the last
    EXPECT_EQ(screen.selected, 11);
    frame();
    frame(0, 0, 1); // down from the last to the first
    EXPECT_EQ(screen.selected, 0);
    frame();
    for (int i = 0; i < 5; ++i) {
        frame(0, 0, 1);
        frame();
    }
    EXPECT_EQ(screen.selected, 5);
    // Two wrapping pushes and five down make seven sounds. The pushes are two frames apart, so the
    // 15-frame spacing of the accept and refuse sounds does not hold for this one.
    ASSERT_EQ(gShellRecord.sounds.size(), 7u);
    EXPECT_EQ(gShellRecord.sounds[0], (PlayedSound{kKeyConfigSelectSound, 91, 64, 0}));
}

// Held, the stick moves the selection again on every other frame once the hold outlasts a tap (8
// frames after the push).
TEST_F(KeyConfig, AHeldStickMovesEveryOtherFrameFromTheEighthFrameOn) {
    frame();
    std::vector<int32_t> rows;
    for (int i = 0; i < 14; ++i) {
        frame(0, 0, 1);
        rows.push_back(screen.selected);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4}));
}

// A stick held as the screen opens (the hero walked up to the television) moves nothing until it is
// let go.
TEST_F(KeyConfig, AStickHeldFromBeforeTheScreenMovesNothingUntilLetGo) {
    // 20 frames are well beyond the 8 after which a held stick repeats, so the repeat must not
    // start either.
    for (int i = 0; i < 20; ++i)
        frame(0, 0, 1);
    EXPECT_EQ(screen.selected, 0);
    frame();
    frame(0, 0, 1);
    EXPECT_EQ(screen.selected, 1);
}

TEST_F(KeyConfig, AcceptedKeyClearsTheHeldWordAndTheStick) {
    gs->rawPads[0].held = 0x80;
    gs->pads[0].x = 100;
    screen.selected = JUMP;
    lastKeyDown = 'U';
    gs->pads[0].y = 0;
    // Called directly, because the frame helper would also set the pressed word and move the frame
    // count; here the held word and the stick's x are what matters.
    keyConfigInput(&screen, gs);
    EXPECT_EQ(gs->rawPads[0].held, 0u);
    EXPECT_EQ(gs->pads[0].x, 0);
}

// A null text means that the key has no name. The screen will not bind such a key, as the refused
// VK_OEM_4 shows.
struct NameCase {
    const char* name;
    uint32_t key;
    const char* text;
};

class KeyConfigName : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyConfigName, NamesTheKey) {
    const char* name = keyConfigKeyName(GetParam().key);
    // Null is compared by pointer, and the other branch makes sure of a name before its characters
    // are compared.
    if (GetParam().text == nullptr) {
        EXPECT_EQ(name, nullptr);
    } else {
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyConfigName,
    ::testing::Values(NameCase{"Letter", 'J', "J"}, NameCase{"Digit", '7', "SEVEN"},
                      NameCase{"Zero", '0', "ZERO"}, NameCase{"Space", VK_SPACE, "SPACE"},
                      NameCase{"Period", VK_OEM_PERIOD, "PERIOD"}, NameCase{"Comma", VK_OEM_COMMA, "COMMA"},
                      NameCase{"Slash", VK_OEM_2, "FWDSLASH"}, NameCase{"Semicolon", VK_OEM_1, "SEMICOLON"},
                      NameCase{"Backspace", VK_BACK, "BACKSPACE"}, NameCase{"F10", VK_F1 + 9, "F10"},
                      NameCase{"Keypad5", 0x65, "PAD5"}, NameCase{"PageDown", VK_NEXT, "PGDN"},
                      NameCase{"Bracket", VK_OEM_4, nullptr}, NameCase{"Keypad0", VK_NUMPAD0, nullptr},
                      NameCase{"NoKey", 0xFF, nullptr}),
    CaseName{});

TEST_F(KeyConfig, DrawListsEveryRowWithItsKeyAndButton) {
    screen.selected = TAIL_WHIP;
    keyBindings[UP].key = VK_OEM_4; // a key without a name
    keyConfigDraw(&screen, gs);
    std::string text;
    for (int i = 0; i < gGlyphQueue.count; ++i)
        text += char(gGlyphQueue.entries[i].code);
    // Each part runs a row's label, key and button together in the order they were queued. The '>'
    // marks the selected row, and UP shows ERR... in place of a name for the key it was given.
    for (const char* part : {">TAILWHIP", "KBUTTON1", "JUMPJBUTTON3", "CAMERART.PERIODBUTTON5", "UPERR...",
                             "LEFTA", "YOUMAYNOTUSE:ESCF1QTILDEENDDEL"}) {
        // Spaces are dropped and letters made capitals, so the check does not depend on column
        // padding or on the case the screen prints in. The cast is needed because toupper is
        // undefined for negative char values.
        std::string compact;
        for (char c : text)
            if (c != ' ') compact += char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(compact.find(part), std::string::npos) << part << " in " << compact;
    }
}

} // namespace
