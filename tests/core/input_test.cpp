#include <gtest/gtest.h>

#include <string>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/window.h"
#include "game/render/text.h"
#include "platform/sys/keys.h"
#include "support/fakesys.h"
#include "support/casenames.h"

namespace {

class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGameAndPlatform(&backend);
    }
    void TearDown() override { sysSetBackend(nullptr); }

    void down(uint32_t vk) { mainWindowProc(WM_KEYDOWN, vk, 0); }
    void up(uint32_t vk) { mainWindowProc(WM_KEYUP, vk, 0); }
    void poll() { inputPoll(gGameState); }
    PadState& pad() { return gGameState->pads[0]; }
    PadState& raw() { return gGameState->rawPads[0]; }
    void plugJoystick() {
        backend.joystick[0] = true;
        joystickInit();
    }

    FakeBackend backend;
};

TEST_F(Input, HeldKeyIsPressedInItsFirstFrameOnlyAndReleasedOnce) {
    down('J');
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_JUMP));
    EXPECT_EQ(raw().pressed, uint32_t(PAD_JUMP));
    for (int frame = 0; frame < 3; ++frame) {
        poll();
        EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
        EXPECT_EQ(pad().pressed, 0u);
        EXPECT_EQ(pad().released, 0u);
    }
    up('J');
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP));
    EXPECT_EQ(raw().released, uint32_t(PAD_JUMP));
    poll();
    EXPECT_EQ(pad().released, 0u);
}

TEST_F(Input, AutoRepeatDoesNotPressAgain) {
    down('K');
    poll();
    down('K');
    down('K');
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_TAIL_WHIP));
    EXPECT_EQ(pad().pressed, 0u);
}

TEST_F(Input, KeyDownAndUpBetweenPollsShowsOnlyTheRelease) {
    down('J');
    up('J');
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().pressed, 0u);
}

TEST_F(Input, RebindingMovesTheActionToTheNewKey) {
    keyBindings[0].key = 'Z';
    down('J');
    poll();
    EXPECT_EQ(pad().held & PAD_JUMP, 0u);
    down('Z');
    poll();
    EXPECT_EQ(pad().held & PAD_JUMP, uint32_t(PAD_JUMP));
}

TEST_F(Input, CharacterBindingIsTurnedIntoItsKeyAtEveryUse) {
    keyBindings[1].key = int16_t(kKeyIsCharacter | '/');
    down(VK_OEM_2);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_TAIL_WHIP));
    // The default camera keys are the characters '.' and ','.
    down(VK_OEM_PERIOD);
    down(VK_OEM_COMMA);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_TAIL_WHIP | PAD_CAMERA_RT | PAD_CAMERA_LT));
}

struct FixedKeyCase {
    uint32_t vk;
    uint32_t gameBits; // in pads[0]
    uint32_t rawBits;  // in rawPads[0]
};

class FixedKeys : public Input, public ::testing::WithParamInterface<FixedKeyCase> {};

TEST_P(FixedKeys, GiveTheirPadBits) {
    const FixedKeyCase& c = GetParam();
    down(c.vk);
    poll();
    EXPECT_EQ(pad().held, c.gameBits);
    EXPECT_EQ(raw().held, c.rawBits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixedKeys,
    ::testing::Values(
        FixedKeyCase{VK_PAUSE, PAD_PAUSE, PAD_PAUSE}, FixedKeyCase{VK_ESCAPE, PAD_PAUSE, PAD_PAUSE},
        FixedKeyCase{VK_F1, PAD_MENU, PAD_MENU}, FixedKeyCase{VK_UP, PAD_UP, PAD_UP},
        FixedKeyCase{VK_LEFT, PAD_LEFT, PAD_LEFT}, FixedKeyCase{VK_DOWN, PAD_DOWN, PAD_DOWN},
        FixedKeyCase{VK_RIGHT, PAD_RIGHT, PAD_RIGHT},
        // Keypad 0 shares its code with the grave accent of the EXIT row.
        FixedKeyCase{VK_NUMPAD0, PAD_LOOK, PAD_LOOK}, FixedKeyCase{VK_DELETE, PAD_TAIL_WHIP, PAD_TAIL_WHIP},
        FixedKeyCase{VK_RETURN, PAD_JUMP, PAD_JUMP}, FixedKeyCase{VK_END, PAD_TONGUE, PAD_TONGUE},
        // Tab and Backspace reach only the raw pad.
        FixedKeyCase{VK_TAB, 0, PAD_DOWN | PAD_RIGHT}, FixedKeyCase{VK_BACK, 0, PAD_UP | PAD_LEFT},
        FixedKeyCase{VK_NUMLOCK, 0, 0}, FixedKeyCase{'Q', 0, 0}),
    [](const auto& info) { return virtualKeyName(info.param.vk); });

struct BindingCase {
    uint32_t vk;
    uint32_t bit;
};

class DefaultBindings : public Input, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(DefaultBindings, KeyGivesItsAction) {
    const BindingCase& c = GetParam();
    down(c.vk);
    poll();
    EXPECT_EQ(pad().held, c.bit);
    EXPECT_EQ(pad().pressed, c.bit);
}

// Both duck rows give the second duck bit; '.' and ',' are the keys that type those characters.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultBindings,
    ::testing::Values(BindingCase{'J', PAD_JUMP}, BindingCase{'K', PAD_TAIL_WHIP}, BindingCase{'L', PAD_TONGUE},
                      BindingCase{VK_SPACE, PAD_LOOK}, BindingCase{'H', PAD_DUCK2}, BindingCase{'M', PAD_DUCK2},
                      BindingCase{'W', PAD_UP}, BindingCase{'A', PAD_LEFT}, BindingCase{'S', PAD_DOWN},
                      BindingCase{'D', PAD_RIGHT}, BindingCase{VK_OEM_PERIOD, PAD_CAMERA_RT},
                      BindingCase{VK_OEM_COMMA, PAD_CAMERA_LT}),
    [](const auto& info) { return virtualKeyName(info.param.vk); });

struct KeypadCase {
    int digit;
    uint32_t bits;
};

class Keypad : public Input, public ::testing::WithParamInterface<KeypadCase> {};

TEST_P(Keypad, DigitsStandForArrowsWhilePressedAndReleased) {
    const KeypadCase& c = GetParam();
    down(VK_NUMPAD0 + c.digit);
    poll();
    EXPECT_EQ(pad().held, c.bits);
    up(VK_NUMPAD0 + c.digit);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, c.bits);
}

INSTANTIATE_TEST_SUITE_P(Table, Keypad,
                         ::testing::Values(KeypadCase{1, PAD_LEFT | PAD_DOWN}, KeypadCase{2, PAD_DOWN},
                                           KeypadCase{3, PAD_RIGHT | PAD_DOWN}, KeypadCase{4, PAD_LEFT},
                                           KeypadCase{5, 0}, KeypadCase{6, PAD_RIGHT},
                                           KeypadCase{7, PAD_LEFT | PAD_UP}, KeypadCase{8, PAD_UP},
                                           KeypadCase{9, PAD_RIGHT | PAD_UP}),
                         [](const auto& info) { return "Digit" + std::to_string(info.param.digit); });

TEST_F(Input, NumLockReleaseLetsGoOfKeypadArrows) {
    down(VK_NUMPAD0 + 9);
    poll();
    ASSERT_EQ(pad().held, uint32_t(PAD_RIGHT | PAD_UP));
    up(VK_NUMLOCK);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_RIGHT | PAD_UP));
}

TEST_F(Input, KeyboardDirectionsSetBothPadsAxesTo127) {
    down('A');
    down('S');
    poll();
    EXPECT_EQ(pad().x, -127);
    EXPECT_EQ(pad().y, 127);
    EXPECT_EQ(raw().x, -127);
    EXPECT_EQ(raw().y, 127);
}

struct JoystickCase {
    uint32_t x, y;
    uint32_t bits;
    int32_t padX, padY;
};

class JoystickAxes : public Input, public ::testing::WithParamInterface<JoystickCase> {};

TEST_P(JoystickAxes, BeyondTheDeadZoneBecomeDirections) {
    const JoystickCase& c = GetParam();
    plugJoystick();
    backend.joy[0] = {c.x, c.y, 0};
    poll();
    EXPECT_EQ(pad().held, c.bits);
    EXPECT_EQ(pad().x, c.padX);
    EXPECT_EQ(pad().y, c.padY);
}

// Calibration 0..65535: centre 32767, dead zone trunc(32767 - 32767 x 0.5) = 16383, so directions
// lie beyond 49150 and below 16384.
INSTANTIATE_TEST_SUITE_P(Table, JoystickAxes,
                         ::testing::Values(JoystickCase{32767, 32767, 0, 0, 0},
                                           JoystickCase{49150, 16384, 0, 0, 0},
                                           JoystickCase{49151, 32767, PAD_RIGHT, 127, 0},
                                           JoystickCase{16383, 32767, PAD_LEFT, -128, 0},
                                           JoystickCase{32767, 49151, PAD_DOWN, 0, 127},
                                           JoystickCase{32767, 0, PAD_UP, 0, -128},
                                           JoystickCase{65535, 65535, PAD_RIGHT | PAD_DOWN, 127, 127}),
                         [](const auto& info) {
                             return "X" + std::to_string(info.param.x) + "Y" + std::to_string(info.param.y);
                         });

TEST_F(Input, JoystickButtonsActAsTheActionsTheyAreBoundTo) {
    plugJoystick();
    backend.joy[0].buttons = 1u << 1; // button 2: jump
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_JUMP));
    backend.joy[0].buttons = 1u << 6; // button 7 stands for the first duck row, whose action is 0x800
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_DUCK2));
    // Jump rebound to button 8: the first row that claims a button takes it from the later ones.
    keyBindings[0].joystickMask = 0x800;
    backend.joy[0].buttons = 1u << 7;
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
}

TEST_F(Input, AllShoulderPauseAndMenuButtonsTogetherBlankThePad) {
    plugJoystick();
    backend.joy[0].buttons = 0x3F0; // buttons 5..10
    poll();
    EXPECT_EQ(raw().held, 0u);
    EXPECT_EQ(pad().held, 0u);
    backend.joy[0].buttons = 0x3E0; // one of them let go
    poll();
    EXPECT_NE(pad().held, 0u);
}

TEST_F(Input, SecondJoystickFeedsTheSecondPadOnly) {
    backend.joystick[1] = true;
    plugJoystick();
    backend.joy[1] = {65535, 32767, 1u << 0};
    poll();
    EXPECT_EQ(gGameState->pads[1].held, uint32_t(PAD_RIGHT | PAD_TAIL_WHIP));
    EXPECT_EQ(pad().held, 0u);
}

TEST_F(Input, ScriptedInputFollowsTheScriptPadAndDropsKeys) {
    gGameState->gameFlags = GAME_SCRIPTED_INPUT;
    gGameState->scriptPads[0].held = PAD_RIGHT | PAD_JUMP;
    gGameState->scriptPads[1].held = PAD_LOOK;
    down('K');
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_RIGHT | PAD_JUMP));
    EXPECT_EQ(pad().pressed, 0u); // the keyboard pass clears pad 0's pressed word while scripted
    EXPECT_EQ(gGameState->pads[1].pressed, uint32_t(PAD_LOOK));
    EXPECT_EQ(raw().x, 127);
    EXPECT_EQ(raw().held, uint32_t(PAD_TAIL_WHIP)); // the raw pad still sees the keyboard
    poll();
    EXPECT_EQ(gGameState->pads[1].held, uint32_t(PAD_LOOK));
    EXPECT_EQ(gGameState->pads[1].pressed, 0u);
}

TEST_F(Input, PendingLevelChangeClearsThePads) {
    down('J');
    poll();
    gGameState->gameFlags = GAME_LEVEL_CHANGE_PENDING;
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().pressed, 0u);
}

TEST_F(Input, ResetForgetsPressedButKeepsHeld) {
    down('J');
    poll();
    down('L');
    inputReset();
    EXPECT_EQ(pad().pressed, 0u);
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP)); // the key-down of L was forgotten
}

TEST_F(Input, ClearPressedReportsHeldKeysAsNewlyPressed) {
    down('J');
    poll();
    poll();
    ASSERT_EQ(pad().pressed, 0u);
    inputClearPressed();
    down('J'); // the window's auto-repeat
    poll();
    EXPECT_EQ(pad().pressed, uint32_t(PAD_JUMP));
}

TEST_F(Input, DefaultsMatchTheInitialBindings) {
    for (int i = 0; i < kKeyBindingCount; ++i) {
        EXPECT_EQ(defaultKeys.keys[i], keyBindings[i].key) << i;
        EXPECT_EQ(defaultKeys.joystickMasks[i], keyBindings[i].joystickMask) << i;
    }
}

} // namespace

namespace {

// "DEMO MODE" is centred on the 512-pixel screen at line 345 of its 384 lines, so it is seen near the
// foot of the picture (a 240-line scaling would put it at 552, off the screen).
TEST_F(Input, DemoModeByteQueuesDemoModeCentredNearTheFootOfTheScreen) {
    clearTextQueue();
    poll();
    EXPECT_EQ(gGlyphQueue.count, 0);
    gGameState->demoMode = 1;
    poll();
    const std::string text = "DEMO MODE";
    // A space only moves the position on: eight glyphs.
    std::string queued;
    for (int32_t i = 0; i < gGlyphQueue.count; ++i) {
        queued += char(gGlyphQueue.entries[i].code);
        EXPECT_EQ(gGlyphQueue.entries[i].y, 345) << i;
    }
    EXPECT_EQ(queued, "DEMOMODE");
    const int32_t left = (512 - smallTextWidth(text.c_str())) / 2;
    EXPECT_EQ(gGlyphQueue.entries[0].x, left);
    EXPECT_GT(left, 0);
    EXPECT_LT(left + smallTextWidth(text.c_str()), 512);
    clearTextQueue();
}

} // namespace
