#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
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
