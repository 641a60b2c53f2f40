#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/window.h"
#include "game/player/playerdeath.h"
#include "game/render/text.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"
#include "platform/headless/headless.h"
#include "platform/sys/keys.h"
#include "support/casenames.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "tools/lib/savewriter.h"

namespace {

class Input : public ::testing::Test {
  protected:
    void SetUp() override { resetGameAndPlatform(&backend); }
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

// A key pressed and let go between two polls is pressed for one poll and released at the next.
TEST_F(Input, KeyTappedBetweenPollsIsPressedForOnePollAndReleasedAtTheNext) {
    for (uint32_t vk : {uint32_t('J'), uint32_t(VK_ESCAPE), uint32_t(VK_NUMPAD0 + 8)}) {
        SCOPED_TRACE(vk);
        const uint32_t bit = vk == 'J' ? PAD_JUMP : vk == VK_ESCAPE ? PAD_PAUSE : PAD_UP;
        down(vk);
        up(vk);
        poll();
        EXPECT_EQ(pad().held, bit);
        EXPECT_EQ(pad().pressed, bit);
        EXPECT_EQ(raw().pressed, bit);
        poll();
        EXPECT_EQ(pad().held, 0u);
        EXPECT_EQ(pad().pressed, 0u);
        EXPECT_EQ(pad().released, bit);
        EXPECT_EQ(raw().released, bit);
        poll();
        EXPECT_EQ(pad().released, 0u);
    }
}

struct TwoKeysCase {
    uint32_t first, second;
    uint32_t bit;
};

class TwoKeys : public Input, public ::testing::WithParamInterface<TwoKeysCase> {};

// An action is held while any of its keys is down: letting go of one of two keys keeps it held, and
// the second key neither presses it again nor lets it go.
TEST_P(TwoKeys, HoldTheActionWhileEitherIsDown) {
    const TwoKeysCase& c = GetParam();
    down(c.first);
    poll();
    ASSERT_EQ(pad().held, c.bit);
    down(c.second);
    poll();
    EXPECT_EQ(pad().held, c.bit);
    EXPECT_EQ(pad().pressed, 0u);
    up(c.first);
    poll();
    EXPECT_EQ(pad().held, c.bit);
    EXPECT_EQ(pad().released, 0u);
    EXPECT_EQ(raw().held, c.bit);
    up(c.second);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, c.bit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoKeys,
    ::testing::Values(TwoKeysCase{'W', VK_UP, PAD_UP}, TwoKeysCase{'D', VK_RIGHT, PAD_RIGHT},
                      TwoKeysCase{'J', VK_RETURN, PAD_JUMP}, TwoKeysCase{'H', 'M', PAD_DUCK2},
                      TwoKeysCase{'K', VK_DELETE, PAD_TAIL_WHIP}, TwoKeysCase{VK_SPACE, VK_NUMPAD0, PAD_LOOK},
                      TwoKeysCase{VK_NUMPAD0 + 8, VK_UP, PAD_UP},
                      TwoKeysCase{VK_NUMPAD0 + 6, VK_RIGHT, PAD_RIGHT}),
    [](const auto& info) {
        return virtualKeyName(info.param.first) + "And" + virtualKeyName(info.param.second);
    });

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
INSTANTIATE_TEST_SUITE_P(Table, DefaultBindings,
                         ::testing::Values(BindingCase{'J', PAD_JUMP}, BindingCase{'K', PAD_TAIL_WHIP},
                                           BindingCase{'L', PAD_TONGUE}, BindingCase{VK_SPACE, PAD_LOOK},
                                           BindingCase{'H', PAD_DUCK2}, BindingCase{'M', PAD_DUCK2},
                                           BindingCase{'W', PAD_UP}, BindingCase{'A', PAD_LEFT},
                                           BindingCase{'S', PAD_DOWN}, BindingCase{'D', PAD_RIGHT},
                                           BindingCase{VK_OEM_PERIOD, PAD_CAMERA_RT},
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
INSTANTIATE_TEST_SUITE_P(
    Table, JoystickAxes,
    ::testing::Values(JoystickCase{32767, 32767, 0, 0, 0}, JoystickCase{49150, 16384, 0, 0, 0},
                      JoystickCase{49151, 32767, PAD_RIGHT, 127, 0},
                      JoystickCase{16383, 32767, PAD_LEFT, -128, 0},
                      JoystickCase{32767, 49151, PAD_DOWN, 0, 127}, JoystickCase{32767, 0, PAD_UP, 0, -128},
                      JoystickCase{65535, 65535, PAD_RIGHT | PAD_DOWN, 127, 127}),
    [](const auto& info) { return "X" + std::to_string(info.param.x) + "Y" + std::to_string(info.param.y); });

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

// The reset of focus gains, level loads, the pause and respawns forgets taps not yet polled and the
// pressed words; a key that is down stays held.
TEST_F(Input, ResetForgetsTapsAndPressedWordsButKeepsKeysThatAreDown) {
    down('J');
    poll();
    down('L');
    down('K');
    up('K');
    inputReset();
    EXPECT_EQ(pad().pressed, 0u);
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP | PAD_TONGUE)); // L is down; K's tap was forgotten
    EXPECT_EQ(pad().pressed, uint32_t(PAD_TONGUE));
}

// A key held through a level load, a respawn, the pause or a script's turn stays held and is not
// reported as newly pressed: a held jump key does not jump again.
TEST_F(Input, ClearPressedKeepsHeldKeysHeldWithoutPressingThemAgain) {
    down('J');
    down('W');
    poll();
    poll();
    ASSERT_EQ(pad().pressed, 0u);
    inputReset();
    inputClearPressed();
    down('J'); // the window's auto-repeat
    for (int frame = 0; frame < 3; ++frame) {
        poll();
        EXPECT_EQ(pad().held, uint32_t(PAD_JUMP | PAD_UP));
        EXPECT_EQ(pad().pressed, 0u);
    }
    up('J');
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP));
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP));
}

TEST_F(Input, KeyHeldThroughAScriptsTurnIsHeldNotPressedWhenThePadComesBack) {
    down('W');
    poll();
    gGameState->gameFlags = GAME_SCRIPTED_INPUT;
    inputReset();
    inputClearPressed();
    poll();
    poll();
    gGameState->gameFlags = 0;
    inputReset();
    inputClearPressed();
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP));
    EXPECT_EQ(pad().pressed, 0u);
}

// The hub's fly-through reads the joysticks again within the frame, under game flag 0x1, which left the
// raw pad the keyboard's alone: the keys of the frame's poll stay beside the joystick's buttons.
TEST_F(Input, JoysticksReadAgainWithinTheFrameKeepTheKeysOfItsPoll) {
    plugJoystick();
    gGameState->gameFlags = GAME_LEVEL_CHANGE_PENDING;
    down('W');
    poll();
    down('J');
    up('J'); // tapped within the frame
    down(VK_F1);
    backend.joy[0].buttons = 1u << 0; // button 1: tail whip
    poll();
    joystickReadAgain(gGameState);
    EXPECT_EQ(raw().held, uint32_t(PAD_UP | PAD_JUMP | PAD_MENU | PAD_TAIL_WHIP));
    EXPECT_EQ(raw().pressed & ~uint32_t(PAD_TAIL_WHIP), uint32_t(PAD_JUMP | PAD_MENU));
}

// As the fly-through ends it polls again within the frame, the game flag gone: the pads get the keys of
// the frame's poll, a key pressed or tapped in the frame pressed, one held from before held; the next
// frame's poll presses none of them again.
TEST_F(Input, PollAgainWithinTheFrameGivesThePadsItsKeysPressedOnce) {
    gGameState->gameFlags = GAME_LEVEL_CHANGE_PENDING;
    down('W');
    poll();
    down('J');
    up('J');
    down('L');
    poll();
    ASSERT_EQ(pad().held, 0u);
    gGameState->gameFlags = 0;
    inputPollAgain(gGameState);
    for (const PadState* p : {&pad(), &raw()}) {
        EXPECT_EQ(p->held, uint32_t(PAD_UP | PAD_JUMP | PAD_TONGUE));
        EXPECT_EQ(p->pressed, uint32_t(PAD_JUMP | PAD_TONGUE));
    }
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP | PAD_TONGUE));
    EXPECT_EQ(pad().pressed, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP));
}

// A pad answers whenever it is plugged in: none at boot, plugged in later, unplugged (what it held is
// let go), plugged in again; the second pad works without the first.
TEST_F(Input, JoystickWorksWheneverItIsPluggedIn) {
    joystickInit(); // no joystick at boot
    backend.joy[0] = {65535, 32767, 1u << 1};
    poll();
    EXPECT_EQ(pad().held, 0u);
    backend.joystick[0] = true;
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_RIGHT | PAD_JUMP));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_RIGHT | PAD_JUMP));
    backend.joystick[0] = false;
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_RIGHT | PAD_JUMP));
    backend.joystick[0] = true;
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_RIGHT | PAD_JUMP));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_RIGHT | PAD_JUMP));
    backend.joystick[0] = false;
    backend.joystick[1] = true;
    backend.joy[1] = {32767, 0, 1u << 0};
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(gGameState->pads[1].held, uint32_t(PAD_UP | PAD_TAIL_WHIP));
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

// The hero steered through the real main loop on the demo corridor, with the headless input script's
// keys (frames are game frames; a key-down and key-up in one frame is a tap within that frame).
namespace {

struct FrameSeen {
    uint32_t held, pressed;
    int16_t gameMode;
    SVector pos;
    int32_t lives;
    uint32_t frameCount; // since the level's load
};
std::vector<FrameSeen> gSeen;
// What the observer does to the game at a frame (-1: nothing): a level load or a death.
int gActAt = -1;
void (*gAct)(GameState*) = nullptr;
std::string gSavePath;

void record(GameState* gs) {
    if (gs->player == nullptr) return;
    if (gSeen.empty() && !gSavePath.empty()) saveGameRead(nullptr, gs, gSavePath.c_str());
    gSeen.push_back(
        {gs->pads[0].held, gs->pads[0].pressed, gs->gameMode, gs->player->pos, gs->lives, gs->frameCount});
    if (int(gSeen.size()) - 1 == gActAt && gAct != nullptr) gAct(gs);
}

class InputLoop : public DemoBoot {
  protected:
    void TearDown() override {
        gActAt = -1;
        gAct = nullptr;
        gSavePath.clear();
        DemoBoot::TearDown();
    }
    void play(const std::string& script, int frames) {
        gSeen.clear();
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        boot(frames, record);
        ASSERT_EQ(gSeen.size(), size_t(frames));
    }
    // The highest the hero stands over frames [from, to).
    int16_t highest(int from, int to) const {
        int16_t z = INT16_MIN;
        for (int f = from; f < to; ++f)
            z = std::max(z, gSeen[f].pos.z);
        return z;
    }
};

TEST_F(InputLoop, JumpTappedWithinOneFrameJumps) {
    play("40 keydown J\n40 keyup J\n", 70);
    EXPECT_EQ(gSeen[40].pressed & PAD_JUMP, uint32_t(PAD_JUMP));
    EXPECT_EQ(gSeen[41].held & PAD_JUMP, 0u);
    EXPECT_EQ(highest(0, 40), 0);
    EXPECT_GT(highest(41, 70), 0);
}

TEST_F(InputLoop, TheHeroWalksWhileEitherOfTwoKeysForUpIsDown) {
    play("30 keydown W\n35 keydown 0x26\n40 keyup W\n60 keyup 0x26\n", 70);
    for (int f = 41; f < 60; ++f)
        EXPECT_EQ(gSeen[f].held & PAD_UP, uint32_t(PAD_UP)) << "frame " << f;
    EXPECT_GT(gSeen[59].pos.y, gSeen[41].pos.y + 100);
    EXPECT_EQ(gSeen[65].held & PAD_UP, 0u);
}

// A held through PAUSE, and RESUME chosen with J, which is kept down (the system repeats the last key
// pressed): the hero walks on after the pause and the resuming J does not jump.
TEST_F(InputLoop, AKeyHeldThroughThePauseIsStillHeldAfterItAndTheResumingJumpDoesNotJump) {
    // The walk ends before the hero reaches the raised floor to the left.
    const int frames = 98;
    std::string script = "50 keydown A\n60 keydown 27\n61 keyup 27\n90 keydown J\n";
    for (int f = 92; f < frames; f += 2)
        script += std::to_string(f) + " keydown J\n";
    play(script, frames);
    ASSERT_EQ(gSeen[70].gameMode, GAME_MODE_PAUSE);
    EXPECT_EQ(gSeen[89].pos.x, gSeen[70].pos.x); // the world stands still in the pause
    int resumed = 0;
    for (int f = 90; f < frames && resumed == 0; ++f)
        if (gSeen[f].gameMode == GAME_MODE_PLAY) resumed = f;
    ASSERT_GT(resumed, 0) << "RESUME chosen with J";
    for (int f = resumed + 1; f < frames; ++f) {
        EXPECT_EQ(gSeen[f].held & (PAD_LEFT | PAD_JUMP), uint32_t(PAD_LEFT | PAD_JUMP)) << "frame " << f;
        EXPECT_EQ(gSeen[f].pressed & PAD_JUMP, 0u) << "frame " << f;
    }
    EXPECT_LT(gSeen[frames - 1].pos.x, gSeen[resumed].pos.x - 20);
    EXPECT_EQ(highest(0, frames), 0);
}

// W held through a level load (the corridor loaded again) and through a respawn after a death: the
// hero walks as soon as the level gives it the pad back.
TEST_F(InputLoop, AKeyHeldThroughALevelLoadOrARespawnIsStillHeld) {
    struct Case {
        const char* name;
        void (*act)(GameState*);
    };
    const Case cases[] = {
        {"level load",
         [](GameState* gs) {
             char name[] = "horror4";
             setNextLevel("horror", name, gs);
         }},
        {"respawn", [](GameState* gs) { playerStartDeath(gs->player, gs); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gActAt = 45;
        gAct = c.act;
        input.clear();
        play("30 keydown W\n", 330);
        // The frame after which the level (or the hero) starts again.
        int again = 0;
        for (int f = 46; f < 330 && again == 0; ++f)
            if (gSeen[f].frameCount < gSeen[f - 1].frameCount || gSeen[f].lives < gSeen[f - 1].lives)
                again = f;
        ASSERT_GT(again, 0);
        ASSERT_LT(again + 120, 330);
        EXPECT_EQ(gSeen[again + 119].held & PAD_UP, uint32_t(PAD_UP));
        EXPECT_EQ(gSeen[again + 119].pressed & PAD_UP, 0u);
        EXPECT_GT(gSeen[again + 119].pos.y, gSeen[again + 1].pos.y + 300);
    }
}

// A save whose bindings the key-binding screen would refuse (JUMP on Escape, UP on key byte 0): those
// rows take their defaults when it is read, so W walks and J jumps.
TEST_F(InputLoop, ADamagedSavesBindingsFallBackToTheDefaults) {
    SaveFields fields;
    const uint8_t keys[12] = {0x1B, 'K', 'L', VK_SPACE, 'H',           'M',
                              0,    'A', 'S', 'D',      VK_OEM_PERIOD, VK_OEM_COMMA};
    const uint8_t buttons[12] = {3, 1, 2, 0, 6, 7, 0, 0, 0, 0, 5, 4};
    for (int row = 0; row < 12; ++row) {
        fields.keyCode[row] = keys[row];
        fields.joystickIndex[row] = buttons[row];
    }
    gSavePath = (data.path() / "VUZ200A.VUZ").string();
    {
        const std::vector<uint8_t> bytes = saveFileBytes(fields);
        std::FILE* f = std::fopen(gSavePath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    play("30 keydown W\n50 keyup W\n60 keydown J\n63 keyup J\n", 90);
    EXPECT_EQ(keyBindings[0].key, int16_t('J'));
    EXPECT_EQ(keyBindings[6].key, int16_t('W'));
    EXPECT_GT(gSeen[50].pos.y, gSeen[30].pos.y + 100);
    EXPECT_GT(highest(60, 90), gSeen[59].pos.z);
}

} // namespace
