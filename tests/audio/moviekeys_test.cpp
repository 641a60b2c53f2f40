// Keys and the pad through a movie between two levels, played through the real main loop on the demo
// data. The key messages are posted as the system posts them, into the window's message queue, where
// whatever reads the messages takes them: during a movie, the movie's own poll. A key held as the hero
// walks into the level's exit (with the keyboard's auto-repeat) and let go while the movie plays is not
// held after it, whether the movie can be skipped or not: the hero stands in the next level, and the
// next press of the key is a fresh press that he answers. The pad's START skips a skippable movie there
// as Escape does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/audio/movie.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/headless/headless.h"
#include "platform/sys/keys.h"
#include "platform/sys/window.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

namespace {

struct KeyCase {
    const char* name;
    uint32_t vk;
    uint32_t bit; // the action the key holds
    int skippable;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

const KeyCase kKeyCases[] = {
    {"WSkippable", 'W', PAD_UP, 1},          {"WFixed", 'W', PAD_UP, 0},
    {"DSkippable", 'D', PAD_RIGHT, 1},       {"DFixed", 'D', PAD_RIGHT, 0},
    {"JSkippable", 'J', PAD_JUMP, 1},        {"JFixed", 'J', PAD_JUMP, 0},
    {"LeftSkippable", VK_LEFT, PAD_LEFT, 1}, {"LeftFixed", VK_LEFT, PAD_LEFT, 0},
};

// The level's arrival steers the hero (scripted input) until kArrived. In the first level the key goes
// down, and while it is held the level is left at kExit as a level's exit leaves it, with the next
// level named and an ending's movie asked for (the first ending's, "clak1"). The keyboard repeats a held
// key every frame after kRepeatDelay.
constexpr uint32_t kArrived = 25;
constexpr uint32_t kKeyDown = kArrived, kExit = kArrived + 10, kRepeatDelay = 8;
constexpr int16_t kFirstEndingRequest = 23;
// The movie's frame after which the key is let go.
constexpr uint32_t kLetGo = 3;
// The next level's frames: from its arrival on the keys steer the hero, who stands until the key is
// pressed again at kPressAgain (read by the next frame) and let go kTap frames later; he answers within
// kAnswer frames.
constexpr uint32_t kPressAgain = kArrived + 20, kTap = 3, kAnswer = 12;

struct KeyRun {
    KeyCase key{};
    bool inMovie = false;
    bool afterMovie = false;
    uint32_t frame = 0; // of the current level
    uint32_t heldFrames = 0;
    uint32_t movieFrames = 0;
    // The key's action held in a frame the keys steer after the movie, before the key is pressed again.
    uint32_t heldAfter = 0;
    SVector settled{};
    SVector beforePress{};
    bool pressedAgain = false;
    bool answered = false;
};
KeyRun gRun;

void post(uint32_t message, uint32_t vk) {
    sysPostMessage({message, vk, 0});
}

// While the key is down the keyboard repeats it, as the system's auto-repeat does.
void repeatWhileHeld() {
    if (++gRun.heldFrames > kRepeatDelay) post(WM_KEYDOWN, gRun.key.vk);
}

bool samePlace(const SVector& a, const SVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The level is left as a level's exit leaves it, with the next level named and the first ending's
// movie asked for.
void leaveLevel(GameState* gs) {
    gs->endingRequest = kFirstEndingRequest;
    setNextLevel(nullptr, kDemoCorridorLevel, gs);
}

void observeFrame(GameState* gs) {
    KeyRun& r = gRun;
    const uint32_t f = r.frame++;
    if (!r.afterMovie) {
        if (f == kKeyDown) post(WM_KEYDOWN, r.key.vk);
        if (f > kKeyDown) repeatWhileHeld();
        if (f == kExit) {
            leaveLevel(gs);
            r.inMovie = true;
        }
        return;
    }
    const SVector pos = gs->player->pos;
    if (f >= kArrived && f <= kPressAgain) r.heldAfter |= gs->pads[0].held & r.key.bit;
    if (f == kArrived) r.settled = pos;
    if (f == kPressAgain) {
        r.beforePress = pos;
        post(WM_KEYDOWN, r.key.vk);
    }
    if (f == kPressAgain + 1) r.pressedAgain = (gs->pads[0].pressed & r.key.bit) != 0;
    if (f == kPressAgain + kTap) post(WM_KEYUP, r.key.vk);
    if (f > kPressAgain) {
        const bool moved = !samePlace(pos, r.beforePress);
        const bool jumped = playerStateWord(gs->player) == PS_JUMP;
        if (r.key.bit == PAD_JUMP ? jumped : moved) r.answered = true;
    }
    if (f == kPressAgain + kAnswer) post(WM_CLOSE, 0);
}

void observeMovie(uint32_t n) {
    KeyRun& r = gRun;
    if (r.inMovie && !r.afterMovie) {
        r.afterMovie = true;
        r.frame = 0;
    }
    ++r.movieFrames;
    if (n < kLetGo) repeatWhileHeld();
    if (n == kLetGo) post(WM_KEYUP, r.key.vk);
}

int gSkippable = 0;

// The main loop's movie, played as the case says.
int playMovieAsCase(const char* basePath, int, int holdMs) {
    return moviePlay(basePath, gSkippable, holdMs);
}

// The demo data with the ending's movie beside it, and the corridor played through the main loop.
class ExitMovie : public ::testing::Test {
  protected:
    // The demo data with the ending's movie beside it, written once for every case (none changes it).
    static inline std::unique_ptr<TempDir> data;
    TempDir config{"vuz_moviekeys_config"};
    std::FILE* log = nullptr;

    static void SetUpTestSuite() {
        data = std::make_unique<TempDir>("vuz_moviekeys_data");
        std::string error;
        const DemoMovieFiles movie = demoMovieFiles();
        const std::filesystem::path movies = data->path() / "movie";
        if (!writeDemoData(data->str(), &error) || !writeFile(movies / "clak1.jam", movie.video) ||
            !writeFile(movies / "clak1.sag", movie.sound))
            data.reset();
        ASSERT_NE(data, nullptr) << error;
    }
    static void TearDownTestSuite() { data.reset(); }
    static bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out.good();
    }

    void SetUp() override {
        ASSERT_NE(data, nullptr) << "no demo data";
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        log = std::tmpfile();
        diagSetStream(log);
    }
    void TearDown() override {
        movieSetFrameObserver(nullptr);
        frameSetObserver(nullptr);
        loopSetServices(loopDefaultServices());
        startupSetBootLevel(kFrontEndLevel);
        sysSetBackend(nullptr);
        gRenderServices = RenderServices{};
        diagSetStream(nullptr);
        if (log != nullptr) std::fclose(log);
    }

    // The corridor, as `vuz --level horror4` starts it, until an observer closes the window. No script:
    // every key arrives as a posted message.
    void play(HeadlessBackend& backend, int skippable, void (*frameObserver)(GameState*),
              void (*movieObserver)(uint32_t)) {
        gSkippable = skippable;
        resetGameAndPlatform(&backend);
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        frameSetObserver(frameObserver);
        movieSetFrameObserver(movieObserver);
        LoopServices services = loopDefaultServices();
        services.moviePlay = playMovieAsCase;
        loopSetServices(services);
        startupSetBootLevel(kDemoCorridorLevel);
        startup(data->str().c_str());
        int passes = 0;
        while (mainLoopPass() && ++passes < 1000) {
        }
        sysSetBackend(nullptr);
    }
};

class MovieKeys : public ExitMovie, public ::testing::WithParamInterface<KeyCase> {
  protected:
    void play() {
        gRun = KeyRun{};
        gRun.key = GetParam();
        HeadlessBackend backend;
        ExitMovie::play(backend, gRun.key.skippable, observeFrame, observeMovie);
    }
};

TEST_P(MovieKeys, AKeyLetGoDuringTheMovieIsNotHeldAfterIt) {
    play();
    ASSERT_TRUE(gRun.afterMovie) << "the exit's movie played";
    EXPECT_EQ(gRun.movieFrames, kDemoMovieFrames) << "the key's messages do not stop the movie";
    ASSERT_GE(gRun.frame, kPressAgain + kAnswer) << "the next level ran";
    EXPECT_EQ(gRun.heldAfter, 0u) << "the key let go during the movie is still held after it";
    EXPECT_TRUE(samePlace(gRun.settled, gRun.beforePress))
        << "the hero walks on by himself: (" << gRun.settled.x << ", " << gRun.settled.y << ") to ("
        << gRun.beforePress.x << ", " << gRun.beforePress.y << ")";
    EXPECT_TRUE(gRun.pressedAgain) << "the next press of the key is taken as a repeat";
    EXPECT_TRUE(gRun.answered) << "the hero does not answer the next press";
}

INSTANTIATE_TEST_SUITE_P(Keys, MovieKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A pad as joystick 0 beside the headless back-end's keyboard: its buttons are the test's.
class PadBackend : public HeadlessBackend {
  public:
    uint32_t buttons = 0; // bit n: button n + 1 held
    uint32_t joyGetPos(uint32_t id, SysJoyInfo& out) override {
        HeadlessBackend::joyGetPos(id, out); // a call of the back-end as any other, for its clock
        if (id != 0) return JOYERR_UNPLUGGED;
        out = {32767, 32767, buttons};
        return JOYERR_NOERROR;
    }
    uint32_t joyGetCaps(uint32_t id, SysJoyCaps& out) override {
        HeadlessBackend::joyGetCaps(id, out);
        if (id != 0) return JOYERR_UNPLUGGED;
        out = {0, 65535, 0, 65535};
        return JOYERR_NOERROR;
    }
};

// START is the pad's button 10 (PAUSE).
constexpr uint32_t kStartButton = 1u << 9;
// START goes down after this frame of the movie, so that the poll after it reads the press. It is held
// on into the next level and let go kStartHeld frames after the level's arrival, then pressed again at
// kPressAgain.
constexpr uint32_t kStartDown = 2, kStartHeld = 5;

struct PadCase {
    const char* name;
    int skippable;
    uint32_t framesShown; // of the movie
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.name;
}

const PadCase kPadCases[] = {
    {"StartSkipsASkippableMovie", 1, kStartDown + 1},
    {"StartLeavesAFixedMovie", 0, kDemoMovieFrames},
};

struct PadRun {
    PadBackend* backend = nullptr;
    bool inMovie = false;
    bool afterMovie = false;
    uint32_t frame = 0; // of the current level
    uint32_t movieFrames = 0;
    bool pausedWhileHeld = false; // the pause opened while START was held on from the movie
    bool pausedAgain = false;     // the next press of START paused the level
};
PadRun gPad;

void observePadFrame(GameState* gs) {
    PadRun& r = gPad;
    const uint32_t f = r.frame++;
    if (!r.afterMovie) {
        if (f == kExit) {
            leaveLevel(gs);
            r.inMovie = true;
        }
        return;
    }
    const bool paused = gs->gameMode == GAME_MODE_PAUSE;
    if (f <= kPressAgain) r.pausedWhileHeld = r.pausedWhileHeld || paused;
    if (f == kArrived + kStartHeld) r.backend->buttons = 0;
    if (f == kPressAgain) r.backend->buttons = kStartButton;
    if (f > kPressAgain) r.pausedAgain = r.pausedAgain || paused;
    if (f == kPressAgain + kAnswer) post(WM_CLOSE, 0);
}

void observePadMovie(uint32_t n) {
    PadRun& r = gPad;
    if (r.inMovie && !r.afterMovie) {
        r.afterMovie = true;
        r.frame = 0;
    }
    ++r.movieFrames;
    if (n == kStartDown) r.backend->buttons = kStartButton;
}

class MoviePad : public ExitMovie, public ::testing::WithParamInterface<PadCase> {};

// A player with only a pad skips the movie after a level's exit with START, as Escape skips it; held on
// into the next level START does not also pause it, and pressed again it does.
TEST_P(MoviePad, StartDuringTheMovieAfterALevelsExit) {
    const PadCase& c = GetParam();
    PadBackend backend;
    gPad = PadRun{};
    gPad.backend = &backend;
    play(backend, c.skippable, observePadFrame, observePadMovie);
    ASSERT_TRUE(gPad.afterMovie) << "the exit's movie played";
    EXPECT_EQ(gPad.movieFrames, c.framesShown) << "the movie's frames shown";
    ASSERT_GE(gPad.frame, kPressAgain + kAnswer) << "the next level ran";
    EXPECT_FALSE(gPad.pausedWhileHeld) << "START held on from the movie paused the next level";
    EXPECT_TRUE(gPad.pausedAgain) << "START pressed again in the next level does not pause it";
}

INSTANTIATE_TEST_SUITE_P(Pad, MoviePad, ::testing::ValuesIn(kPadCases),
                         [](const ::testing::TestParamInfo<PadCase>& info) { return info.param.name; });

} // namespace
