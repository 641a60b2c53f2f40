#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/pad.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"
#include "support/fakesys.h"

namespace {

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGameAndPlatform(&backend);
        fatalSetTrap(throwOnFatal);
    }
    void TearDown() override {
        fatalSetTrap(nullptr);
        sysSetBackend(nullptr);
    }
    FakeBackend backend;
};

struct DefaultCase {
    const char* name;
    uint32_t message;
    uint32_t wParam;
    int defaultCalls;
};

class WindowDefaults : public Window, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(WindowDefaults, OnlyUnhandledMessagesReachTheDefaultProcedure) {
    const DefaultCase& c = GetParam();
    EXPECT_EQ(mainWindowProc(c.message, c.wParam, 0), 0u);
    EXPECT_EQ(backend.defWindowProcCalls, c.defaultCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowDefaults,
    ::testing::Values(DefaultCase{"ScreenSaverSwallowed", WM_SYSCOMMAND, SC_SCREENSAVE, 0},
                      DefaultCase{"OtherSystemCommand", WM_SYSCOMMAND, 0xF020, 1},
                      DefaultCase{"Close", WM_CLOSE, 0, 0}, DefaultCase{"KeyDown", WM_KEYDOWN, 'J', 0},
                      DefaultCase{"KeyUp", WM_KEYUP, 'J', 0}, DefaultCase{"Command", WM_COMMAND, 100, 0},
                      DefaultCase{"McIDone", MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0},
                      DefaultCase{"Unhandled", 0x0200, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, CloseAsksTheLoopToQuit) {
    mainWindowProc(WM_CLOSE, 0, 0);
    EXPECT_EQ(gLoopState.quit, 1);
}

TEST_F(Window, KeyMessagesRecordTheirKeys) {
    mainWindowProc(WM_KEYDOWN, 'J', 0);
    mainWindowProc(WM_KEYUP, 'K', 0);
    EXPECT_EQ(lastKeyDown, uint32_t('J'));
    EXPECT_EQ(lastKeyUp, uint32_t('K'));
}

TEST_F(Window, FocusLossAndReturn) {
    glideTraceEnable(true);
    mainWindowProc(WM_KEYDOWN, 'J', 0);
    inputPoll(gGameState);
    mainWindowProc(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(appInactive, 1u);
    EXPECT_TRUE(backend.cursorShown);
    EXPECT_TRUE(backend.minimised);
    EXPECT_EQ(gGameState->pads[0].pressed, 0u);
    EXPECT_EQ(gGameState->rawPads[0].pressed, 0u);
    mainWindowProc(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(appInactive, 0u);
    EXPECT_FALSE(backend.cursorShown);
    EXPECT_FALSE(backend.minimised);
    std::vector<std::string> control;
    for (const std::string& line : glideTrace()) {
        if (line.rfind("grSstControl", 0) == 0) control.push_back(line);
    }
    EXPECT_EQ(control,
              (std::vector<std::string>{"grSstControl(2)", "grSstControl(1)"})); // deactivate, activate
}

// The system sends the key-ups it owes before the focus goes (or none at all, for a key let go while
// the window is in the background): either way every held key is released once, at the first poll after
// the focus returns, and nothing is held then until it is pressed again.
TEST_F(Window, FocusLossReleasesEveryHeldKeyOnce) {
    for (bool keyUpBeforeFocusLoss : {true, false}) {
        SCOPED_TRACE(keyUpBeforeFocusLoss);
        mainWindowProc(WM_KEYDOWN, 'W', 0);
        mainWindowProc(WM_KEYDOWN, 'J', 0);
        inputPoll(gGameState);
        ASSERT_EQ(gGameState->pads[0].held, uint32_t(PAD_UP | PAD_JUMP));
        if (keyUpBeforeFocusLoss) mainWindowProc(WM_KEYUP, 'W', 0);
        mainWindowProc(WM_KILLFOCUS, 0, 0);
        if (!keyUpBeforeFocusLoss) mainWindowProc(WM_KEYUP, 'W', 0); // a late key-up changes nothing
        mainWindowProc(WM_SETFOCUS, 0, 0);
        inputPoll(gGameState);
        EXPECT_EQ(gGameState->pads[0].held, 0u);
        EXPECT_EQ(gGameState->pads[0].released, uint32_t(PAD_UP | PAD_JUMP));
        EXPECT_EQ(gGameState->rawPads[0].released, uint32_t(PAD_UP | PAD_JUMP));
        inputPoll(gGameState);
        EXPECT_EQ(gGameState->pads[0].held, 0u);
        EXPECT_EQ(gGameState->pads[0].released, 0u);
        // A key-down once the focus is back (a press, or a key still down repeating) presses again.
        mainWindowProc(WM_KEYDOWN, 'J', 0);
        inputPoll(gGameState);
        EXPECT_EQ(gGameState->pads[0].held, uint32_t(PAD_JUMP));
        EXPECT_EQ(gGameState->pads[0].pressed, uint32_t(PAD_JUMP));
        mainWindowProc(WM_KEYUP, 'J', 0);
        inputPoll(gGameState);
        inputPoll(gGameState);
    }
}

// A joystick button or stick held while the focus goes is released once and stays unseen until it is
// let go; pressed again, it counts.
TEST_F(Window, FocusLossReleasesJoystickButtonsUntilTheyAreLetGo) {
    backend.joystick[0] = true;
    backend.joy[0] = {32767, 0, 1u << 1}; // stick up, button 2 (jump)
    inputPoll(gGameState);
    ASSERT_EQ(gGameState->pads[0].held, uint32_t(PAD_UP | PAD_JUMP));
    mainWindowProc(WM_KILLFOCUS, 0, 0);
    mainWindowProc(WM_SETFOCUS, 0, 0);
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, 0u);
    EXPECT_EQ(gGameState->pads[0].released, uint32_t(PAD_UP | PAD_JUMP));
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, 0u);
    backend.joy[0] = {32767, 32767, 1u << 1}; // the stick let go, the button still down
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, 0u);
    backend.joy[0] = {32767, 0, 0}; // the stick pushed again, the button let go
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, uint32_t(PAD_UP));
    EXPECT_EQ(gGameState->pads[0].pressed, uint32_t(PAD_UP));
    backend.joy[0] = {32767, 0, 1u << 1};
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, uint32_t(PAD_UP | PAD_JUMP));
    EXPECT_EQ(gGameState->pads[0].pressed, uint32_t(PAD_JUMP));
}

TEST_F(Window, WindowThatCannotBeCreatedIsFatal) {
    struct NoWindow : FakeBackend {
        bool createWindow(const char*) override { return false; }
    } noWindow;
    sysSetBackend(&noWindow);
    try {
        createMainWindow();
        FAIL() << "no fatal error";
    } catch (const FatalExit& e) {
        EXPECT_STREQ(e.what(), "Unable to create window.");
    }
}

} // namespace
