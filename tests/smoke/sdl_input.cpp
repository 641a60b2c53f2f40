// The keyboard, the window's focus and game controllers through the real SDL back-end, as a player's
// hands reach the game: SDL events (pushed into SDL's queue as the system would send them, and pads
// made with SDL's virtual joysticks) go through the back-end's message pump into the game's window
// procedure, and the game's input poll turns them into pad words. Runs with SDL's dummy video driver,
// so no display is needed; skipped where SDL cannot start it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "game/core/input.h"
#include "game/core/pad.h"
#include "game/core/window.h"
#include "platform/sdl2/sdlbackend.h"
#include "sdlvirtualpad.h"
#include "support/fakesys.h"

namespace {

class SdlInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Alt+Enter's choice and the window's size go to a settings file of the test's own.
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        // Pads are read whether or not SDL thinks the window has the keyboard focus.
        ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        backend = SdlBackend::create();
        if (backend == nullptr) GTEST_SKIP() << "SDL's dummy video driver cannot start";
        resetGameAndPlatform(backend.get());
        fatalSetTrap(throwOnFatal);
        createMainWindow();
        joystickInit(); // the boot's look for a joystick: none is plugged in yet
        pump();
    }
    void TearDown() override {
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        fatalSetTrap(nullptr);
        sysDestroyWindow();
        sysSetBackend(nullptr);
        backend.reset();
    }

    void pump() { pumpWindowMessages(); }
    void poll() {
        pump();
        inputPoll(gGameState);
    }
    PadState& pad(int p = 0) { return gGameState->pads[p]; }
    TempDir config{"sdl_input_config"};

    void key(bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE,
             uint8_t repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    VirtualPad plug() {
        VirtualPad v = plugVirtualPad();
        EXPECT_NE(v.joystick, nullptr) << SDL_GetError();
        return v;
    }
    void unplug(VirtualPad& v) { unplugVirtualPad(v); }
    void press(VirtualPad& v, bool on) { pressVirtualPad(v, on); }

    std::unique_ptr<SdlBackend> backend;
};

TEST_F(SdlInput, KeysAreHeldWhileDownAndATapBetweenPollsIsPressedOnce) {
    key(true, SDLK_w, SDL_SCANCODE_W);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_UP));
    key(true, SDLK_w, SDL_SCANCODE_W, KMOD_NONE, 1); // auto-repeat
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP));
    EXPECT_EQ(pad().pressed, 0u);
    // J tapped between two polls: jump is pressed for one poll, released at the next.
    key(true, SDLK_j, SDL_SCANCODE_J);
    key(false, SDLK_j, SDL_SCANCODE_J);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP | PAD_JUMP));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_JUMP));
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP));
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP));
    // The Up arrow with W: letting go of W keeps UP held until the arrow goes up too.
    key(true, SDLK_UP, SDL_SCANCODE_UP);
    key(false, SDLK_w, SDL_SCANCODE_W);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_UP));
    EXPECT_EQ(pad().released, 0u);
    key(false, SDLK_UP, SDL_SCANCODE_UP);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_UP));
}

// Alt+Tab while walking: the system sends W's key-up, then the focus goes. When the focus comes back no
// key is held.
TEST_F(SdlInput, FocusLossLetsGoOfEveryKey) {
    key(true, SDLK_w, SDL_SCANCODE_W);
    key(true, SDLK_k, SDL_SCANCODE_K);
    poll();
    ASSERT_EQ(pad().held, uint32_t(PAD_UP | PAD_TAIL_WHIP));
    key(false, SDLK_w, SDL_SCANCODE_W);
    focus(false);
    pump();
    EXPECT_EQ(appInactive, 1u);
    key(false, SDLK_k, SDL_SCANCODE_K); // let go while the window is in the background
    focus(true);
    pump();
    EXPECT_EQ(appInactive, 0u);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_UP | PAD_TAIL_WHIP));
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, 0u);
}

// Return held for JUMP, then Alt goes down: the repeats carry Alt, and the Return's key-up still lets
// go of jump. An Alt+Enter itself (full screen) never reaches the game, repeats and key-up included,
// even when Alt is let go first.
TEST_F(SdlInput, AltEnterLeavesNoKeyHeld) {
    key(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
    poll();
    ASSERT_EQ(pad().held, uint32_t(PAD_JUMP));
    key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1);
    key(false, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    key(false, SDLK_LALT, SDL_SCANCODE_LALT);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP));

    key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    key(false, SDLK_LALT, SDL_SCANCODE_LALT);
    key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 1);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().pressed, 0u);
    key(false, SDLK_RETURN, SDL_SCANCODE_RETURN);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, 0u);
    // The next Return is the game's again.
    key(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP));
    key(false, SDLK_RETURN, SDL_SCANCODE_RETURN);
    poll();
    EXPECT_EQ(pad().held, 0u);
}

// No pad at boot; one plugged in later works, unplugged with its button down lets go, plugged in again
// works again; with two pads the second feeds pad 1.
TEST_F(SdlInput, PadWorksWheneverItIsPluggedIn) {
    poll();
    EXPECT_EQ(pad().held, 0u);
    VirtualPad first = plug();
    ASSERT_NE(first.joystick, nullptr);
    poll(); // the device-added event opens it
    press(first, true);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP | PAD_RIGHT));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_JUMP | PAD_RIGHT));
    unplug(first);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP | PAD_RIGHT));

    first = plug();
    ASSERT_NE(first.joystick, nullptr);
    poll();
    press(first, true);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP | PAD_RIGHT));

    VirtualPad second = plug();
    ASSERT_NE(second.joystick, nullptr);
    poll();
    press(first, false);
    press(second, true);
    poll();
    EXPECT_EQ(pad(0).held, 0u);
    EXPECT_EQ(pad(1).held, uint32_t(PAD_JUMP | PAD_RIGHT));
    unplug(second);
    unplug(first);
    poll();
    EXPECT_EQ(pad(1).held, 0u);
}

// A pad's button held while the focus goes is let go, and stays so until it is pressed again.
TEST_F(SdlInput, FocusLossLetsGoOfPadButtonsUntilTheyArePressedAgain) {
    VirtualPad v = plug();
    ASSERT_NE(v.joystick, nullptr);
    poll();
    press(v, true);
    poll();
    ASSERT_EQ(pad().held, uint32_t(PAD_JUMP | PAD_RIGHT));
    focus(false);
    focus(true);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, uint32_t(PAD_JUMP | PAD_RIGHT));
    press(v, false);
    poll();
    press(v, true);
    poll();
    EXPECT_EQ(pad().held, uint32_t(PAD_JUMP | PAD_RIGHT));
    EXPECT_EQ(pad().pressed, uint32_t(PAD_JUMP | PAD_RIGHT));
    unplug(v);
}

// A control of a pad pressed and let go between two polls (a tap shorter than a frame): it is held and
// pressed in the next poll and let go in the one after, as a key tapped between two polls is.
struct TapCase {
    const char* name;
    PadKind kind;
    enum Control { Jump, DpadRight, HatRight } control;
    uint32_t bit;
};

void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlPadTap : public SdlInput, public ::testing::WithParamInterface<TapCase> {};

TEST_P(SdlPadTap, IsPressedForOnePoll) {
    const TapCase& c = GetParam();
    VirtualPad v = plugVirtualPad(c.kind);
    ASSERT_NE(v.joystick, nullptr) << SDL_GetError();
    poll();
    ASSERT_EQ(pad().held, 0u);
    if (c.control == TapCase::Jump) tapVirtualButton(v, v.jumpButton);
    if (c.control == TapCase::DpadRight) tapVirtualButton(v, v.dpadRightButton);
    if (c.control == TapCase::HatRight) tapVirtualHat(v, SDL_HAT_RIGHT);
    poll();
    EXPECT_EQ(pad().held, c.bit);
    EXPECT_EQ(pad().pressed, c.bit);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, c.bit);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().pressed, 0u);
    EXPECT_EQ(pad().released, 0u);
    unplug(v);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SdlPadTap,
    ::testing::Values(TapCase{"ControllerA", PadKind::Controller, TapCase::Jump, PAD_JUMP},
                      TapCase{"ControllerDpad", PadKind::Controller, TapCase::DpadRight, PAD_RIGHT},
                      TapCase{"PlainJoystickButton", PadKind::Plain, TapCase::Jump, PAD_JUMP},
                      TapCase{"PlainJoystickHat", PadKind::Plain, TapCase::HatRight, PAD_RIGHT}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return info.param.name; });

// A pad with no controller mapping reports its d-pad as a hat: the hat moves as the d-pad does, a
// diagonal giving both directions, and the game's axes go to their ends.
struct HatCase {
    const char* name;
    Uint8 hat;
    uint32_t bits;
    int32_t x, y;
};

void PrintTo(const HatCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlPadHat : public SdlInput, public ::testing::WithParamInterface<HatCase> {};

TEST_P(SdlPadHat, MovesAsTheDpad) {
    const HatCase& c = GetParam();
    VirtualPad v = plugVirtualPad(PadKind::Plain);
    ASSERT_NE(v.joystick, nullptr) << SDL_GetError();
    poll();
    pushVirtualHat(v, c.hat);
    poll();
    EXPECT_EQ(pad().held, c.bits);
    EXPECT_EQ(pad().pressed, c.bits);
    EXPECT_EQ(pad().x, c.x);
    EXPECT_EQ(pad().y, c.y);
    poll();
    EXPECT_EQ(pad().held, c.bits) << "held while the hat is pushed";
    EXPECT_EQ(pad().pressed, 0u);
    pushVirtualHat(v, SDL_HAT_CENTERED);
    poll();
    EXPECT_EQ(pad().held, 0u);
    EXPECT_EQ(pad().released, c.bits);
    unplug(v);
}

INSTANTIATE_TEST_SUITE_P(Directions, SdlPadHat,
                         ::testing::Values(HatCase{"Right", SDL_HAT_RIGHT, PAD_RIGHT, 127, 0},
                                           HatCase{"Down", SDL_HAT_DOWN, PAD_DOWN, 0, 127},
                                           HatCase{"LeftUp", SDL_HAT_LEFTUP, PAD_LEFT | PAD_UP, -128, -128}),
                         [](const ::testing::TestParamInfo<HatCase>& info) { return info.param.name; });

// The display is a socket to the X server; when the server goes under the game, the game's next writes
// to it must fail (the X library then ends the process cleanly), not kill it with SIGPIPE.
TEST_F(SdlInput, AWriteToAConnectionWhosePeerHasGoneFailsWithoutKillingTheGame) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::close(fds[1]);
    const char byte = 0;
    for (int i = 0; i < 2; ++i) {
        errno = 0;
        EXPECT_EQ(::write(fds[0], &byte, 1), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    ::close(fds[0]);
}

} // namespace
