// Game pads plugged in and pulled out while the game plays, through the real main loop on the demo data
// and the real SDL back-end, with SDL's virtual joysticks standing for the pads: the pad left in the
// player's hand drives the hero (player 0) at once, a pad plugged in later does not take its place, a
// pad plugged in while two are open takes the first slot that frees, and a game controller drives
// player 0 before a plain joystick (a device SDL has no controller mapping for).
// Runs with SDL's dummy video driver, so no display is needed; skipped where SDL cannot start it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/pad.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/sdl2/sdlbackend.h"
#include "sdlvirtualpad.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

namespace {

constexpr int kPads = 3;
constexpr uint32_t kJumpRight = PAD_JUMP | PAD_RIGHT;
// The pad bits of the buttons and directions (the hero's movement marks a moved stick above them).
constexpr uint32_t kButtons = 0xFFFF;

// What a step does to one of the virtual pads A, B and C (plugged in as a game controller, or as a
// plain joystick).
enum class PadAct { Plug, PlugPlain, Unplug, Press, Release };
struct PadStep {
    uint32_t frame; // done after this game frame, so the next frame's input reads it
    PadAct act;
    int pad;
};
// The held words of players 0 and 1 in a frame.
struct PadCheck {
    uint32_t frame;
    uint32_t player0;
    uint32_t player1;
};
struct PadCase {
    const char* name;
    std::vector<PadStep> steps;
    std::vector<PadCheck> checks;
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int A = 0, B = 1, C = 2;
// The corridor's hero answers the pads from here on.
constexpr uint32_t kStart = 30;

const PadCase kPadCases[] = {
    // A and B plugged in (A is player 0's); A is pulled out and B, in the player's hand, drives player 0
    // from the next frame; C plugged in later is player 1's, and B stays player 0's.
    {"TheFirstOfTwoPulledOut",
     {{0, PadAct::Plug, A},
      {0, PadAct::Plug, B},
      {kStart, PadAct::Unplug, A},
      {kStart, PadAct::Press, B},
      {kStart + 10, PadAct::Release, B},
      {kStart + 20, PadAct::Plug, C},
      {kStart + 30, PadAct::Press, B},
      {kStart + 40, PadAct::Release, B},
      {kStart + 40, PadAct::Press, C}},
     {{kStart + 1, kJumpRight, 0},
      {kStart + 5, kJumpRight, 0},
      {kStart + 15, 0, 0},
      {kStart + 31, kJumpRight, 0},
      {kStart + 35, kJumpRight, 0},
      {kStart + 41, 0, kJumpRight},
      {kStart + 45, 0, kJumpRight}}},
    // One pad, pulled out and plugged in again, or another one in its place: player 0 has it at once.
    {"OnePadPulledAndPluggedAgain",
     {{0, PadAct::Plug, A},
      {kStart, PadAct::Unplug, A},
      {kStart + 5, PadAct::Plug, A},
      {kStart + 6, PadAct::Press, A},
      {kStart + 15, PadAct::Release, A},
      {kStart + 15, PadAct::Unplug, A},
      {kStart + 20, PadAct::Plug, C},
      {kStart + 21, PadAct::Press, C}},
     {{kStart + 7, kJumpRight, 0}, {kStart + 16, 0, 0}, {kStart + 22, kJumpRight, 0}}},
    // Three pads, A, B and C, plugged in one after another while the corridor plays, or all before the
    // start. C, held all along, drives nobody while A and B are open, takes the slot of the first of
    // them pulled out (player 1's: the other drives player 0), and player 0's when both are out.
    {"AThirdPadInPlayTheFirstPulledThenTheSecond",
     {{5, PadAct::Plug, A},
      {10, PadAct::Plug, B},
      {15, PadAct::Plug, C},
      {kStart, PadAct::Press, C},
      {kStart + 5, PadAct::Unplug, A},
      {kStart + 10, PadAct::Unplug, B}},
     {{kStart + 1, 0, 0},
      {kStart + 4, 0, 0},
      {kStart + 6, 0, kJumpRight},
      {kStart + 11, kJumpRight, 0},
      {kStart + 15, kJumpRight, 0}}},
    {"AThirdPadInPlayTheSecondPulledThenTheFirst",
     {{5, PadAct::Plug, A},
      {10, PadAct::Plug, B},
      {15, PadAct::Plug, C},
      {kStart, PadAct::Press, C},
      {kStart + 5, PadAct::Unplug, B},
      {kStart + 10, PadAct::Unplug, A}},
     {{kStart + 1, 0, 0},
      {kStart + 6, 0, kJumpRight},
      {kStart + 11, kJumpRight, 0},
      {kStart + 15, kJumpRight, 0}}},
    {"AThirdPadBeforeTheStartTheFirstPulledThenTheSecond",
     {{0, PadAct::Plug, A},
      {0, PadAct::Plug, B},
      {0, PadAct::Plug, C},
      {kStart, PadAct::Press, C},
      {kStart + 5, PadAct::Unplug, A},
      {kStart + 10, PadAct::Unplug, B}},
     {{kStart + 1, 0, 0},
      {kStart + 6, 0, kJumpRight},
      {kStart + 11, kJumpRight, 0},
      {kStart + 15, kJumpRight, 0}}},
    {"AThirdPadBeforeTheStartBothOthersPulledAtOnce",
     {{0, PadAct::Plug, A},
      {0, PadAct::Plug, B},
      {0, PadAct::Plug, C},
      {kStart, PadAct::Press, C},
      {kStart + 5, PadAct::Unplug, B},
      {kStart + 5, PadAct::Unplug, A}},
     {{kStart + 1, 0, 0}, {kStart + 6, kJumpRight, 0}, {kStart + 10, kJumpRight, 0}}},
    // A plain joystick listed before the game controller (plugged in first, before the start): the
    // controller drives player 0 and the plain joystick player 1.
    {"APlainJoystickListedFirst",
     {{0, PadAct::PlugPlain, A},
      {0, PadAct::Plug, B},
      {kStart, PadAct::Press, B},
      {kStart + 10, PadAct::Release, B},
      {kStart + 10, PadAct::Press, A}},
     {{kStart + 1, kJumpRight, 0}, {kStart + 5, kJumpRight, 0}, {kStart + 11, 0, kJumpRight}}},
    // A plain joystick alone drives player 0; a game controller plugged in later takes player 0's place
    // from it, and the plain joystick drives player 1.
    {"AGameControllerPluggedInLaterTakesPlayerZeroFromAPlainJoystick",
     {{0, PadAct::PlugPlain, A},
      {kStart, PadAct::Press, A},
      {kStart + 5, PadAct::Release, A},
      {kStart + 5, PadAct::Plug, B},
      {kStart + 6, PadAct::Press, B},
      {kStart + 12, PadAct::Press, A}},
     {{kStart + 1, kJumpRight, 0}, {kStart + 7, kJumpRight, 0}, {kStart + 13, kJumpRight, kJumpRight}}},
};

struct PadRun {
    const PadCase* c = nullptr;
    VirtualPad pads[kPads];
    uint32_t frame = 0;
    std::vector<PadCheck> seen; // what each checked frame held
    bool failed = false;        // a step could not be done
};
PadRun gRun;

void doStep(const PadStep& s) {
    VirtualPad& v = gRun.pads[s.pad];
    if (s.act == PadAct::Plug || s.act == PadAct::PlugPlain) {
        v = plugVirtualPad(s.act == PadAct::Plug ? PadKind::Controller : PadKind::Plain);
        if (v.joystick == nullptr) gRun.failed = true;
    } else if (s.act == PadAct::Unplug) {
        unplugVirtualPad(v);
    } else if (v.joystick == nullptr) {
        gRun.failed = true;
    } else {
        pressVirtualPad(v, s.act == PadAct::Press);
    }
}

void observe(GameState* gs) {
    const uint32_t f = gRun.frame++;
    for (const PadCheck& check : gRun.c->checks)
        if (check.frame == f)
            gRun.seen.push_back({f, gs->pads[0].held & kButtons, gs->pads[1].held & kButtons});
    for (const PadStep& s : gRun.c->steps)
        if (s.frame == f && f > 0) doStep(s);
}

class SdlPads : public ::testing::TestWithParam<PadCase> {
  protected:
    // The demo data, written once for every case (no case changes it).
    static inline std::unique_ptr<TempDir> data;
    TempDir config{"sdl_pads_config"};

    static void SetUpTestSuite() {
        data = std::make_unique<TempDir>("sdl_pads_data");
        std::string error;
        if (!writeDemoData(data->str(), &error)) data.reset();
        ASSERT_NE(data, nullptr) << error;
    }
    static void TearDownTestSuite() { data.reset(); }

    void SetUp() override {
        ASSERT_NE(data, nullptr) << "no demo data";
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        // Pads are read whether or not SDL thinks the window has the keyboard focus.
        ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void TearDown() override {
        for (VirtualPad& v : gRun.pads)
            unplugVirtualPad(v);
        frameSetObserver(nullptr);
        gRenderServices = RenderServices{};
        startupSetBootLevel(kFrontEndLevel);
        sysSetBackend(nullptr);
    }
};

TEST_P(SdlPads, ThePadInThePlayersHandDrivesPlayerZero) {
    const PadCase& c = GetParam();
    gRun = PadRun{};
    gRun.c = &c;
    auto sdl = SdlBackend::create();
    if (sdl == nullptr) GTEST_SKIP() << "SDL's dummy video driver cannot start";
    uint32_t last = 0;
    for (const PadCheck& check : c.checks)
        last = std::max(last, check.frame);
    sdl->setFrameLimit(int64_t(last) + 2);
    // The pads plugged in before the game starts, in their order: the first is player 0's.
    for (const PadStep& s : c.steps)
        if (s.frame == 0) doStep(s);
    resetGameAndPlatform(sdl.get());
    std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
    gRenderServices = RenderServices{};
    frameSetObserver(observe);
    startupSetBootLevel(kDemoCorridorLevel);
    startup(data->str().c_str());
    int passes = 0;
    while (mainLoopPass() && ++passes < 1000) {
    }
    frameSetObserver(nullptr);
    sysDestroyWindow();
    sysSetBackend(nullptr);
    for (VirtualPad& v : gRun.pads)
        unplugVirtualPad(v);
    sdl.reset();

    ASSERT_FALSE(gRun.failed) << "SDL's virtual pads: " << SDL_GetError();
    ASSERT_EQ(gRun.seen.size(), c.checks.size()) << "the game ran every checked frame";
    for (size_t i = 0; i < c.checks.size(); ++i) {
        const PadCheck& want = c.checks[i];
        EXPECT_EQ(gRun.seen[i].player0, want.player0) << "player 0 in frame " << want.frame;
        EXPECT_EQ(gRun.seen[i].player1, want.player1) << "player 1 in frame " << want.frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SdlPads, ::testing::ValuesIn(kPadCases),
                         [](const ::testing::TestParamInfo<PadCase>& info) { return info.param.name; });

} // namespace
