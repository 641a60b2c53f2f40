// A game saved with JUMP rebound, then loaded after a restart, played through the real SDL back-end as a
// player plays it: SDL key events (with the keyboard's auto-repeat while a key is held) reach the
// game's window procedure through the back-end's message pump, the frames run on SDL's clock and the
// sound plays through SDL's audio device. Each run of the game is its own process, as a restart is.
//
// The first run: the title's new game; in the hub the hero walks back (S) to the key-binding television,
// Y is pressed on its screen (JUMP, the selected row) and Enter keeps it; F1 standing still opens the
// statistics screen, Y (the new JUMP) picks "save game" and, on the save screen, its first button (a new
// save); Escape leaves it; F1 again and Y on the first entry, "update save". The second run: on the
// title the stick down to "load", JUMP, JUMP on the load screen's first button; in the hub, Y must jump,
// K whip the tail, L lash the tongue and Enter jump. Runs with SDL's dummy video and audio drivers, so
// no display is needed; skipped where SDL cannot start them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "platform/headless/headless.h"
#include "platform/sdl2/sdlaudio.h"
#include "platform/sdl2/sdlbackend.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/keys.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

constexpr int kSkipped = 77;

// The SDL key event of a key the scripts below use, by its virtual-key code.
struct SdlKey {
    SDL_Keycode sym;
    SDL_Scancode scancode;
};
SdlKey sdlKeyOf(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return {SDL_Keycode('a' + (vk - 'A')), SDL_Scancode(SDL_SCANCODE_A + (vk - 'A'))};
    switch (vk) {
    case VK_RETURN:
        return {SDLK_RETURN, SDL_SCANCODE_RETURN};
    case VK_ESCAPE:
        return {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE};
    case VK_F1:
        return {SDLK_F1, SDL_SCANCODE_F1};
    default:
        return {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN};
    }
}

// The real SDL back-end with a player's hands on the keyboard: the key events of a headless input
// script (its `level` lines and frames) go into SDL's event queue as the system would send them, as
// each game frame begins, and the back-end's own pump hands them to the game. A key held longer than
// the keyboard's repeat delay (15 frames, half a second) repeats once a frame, as the system's
// auto-repeat does.
class KeyboardOnSdl : public SysBackend {
  public:
    KeyboardOnSdl(SdlBackend& sdl, std::vector<HeadlessEvent> events)
        : sdl_(sdl), events_(std::move(events)) {}
    bool createWindow(const char* title) override { return sdl_.createWindow(title); }
    void destroyWindow() override { sdl_.destroyWindow(); }
    void bringWindowToTop() override { sdl_.bringWindowToTop(); }
    void minimiseWindow() override { sdl_.minimiseWindow(); }
    void showCursor(bool show) override { sdl_.showCursor(show); }
    bool peekMessage(SysMessage& out) override { return sdl_.peekMessage(out); }
    void waitMessage() override { sdl_.waitMessage(); }
    uint32_t defWindowProc(const SysMessage& msg) override { return sdl_.defWindowProc(msg); }
    void messageBox(const char* text, const char* caption) override { sdl_.messageBox(text, caption); }
    uint32_t tickCount() override { return sdl_.tickCount(); }
    void inputFrame() override { sdl_.inputFrame(); }
    uint32_t joyGetPos(uint32_t id, SysJoyInfo& out) override { return sdl_.joyGetPos(id, out); }
    uint32_t joyGetCaps(uint32_t id, SysJoyCaps& out) override { return sdl_.joyGetCaps(id, out); }
    void levelBegins(const char* name) override {
        sdl_.levelBegins(name);
        if (name != nullptr && next_ < events_.size() && events_[next_].kind == HeadlessEvent::LEVEL &&
            events_[next_].level == name) {
            ++next_;
            frame_ = 0;
        }
    }
    void gameFrameBegins() override {
        while (next_ < events_.size() && events_[next_].kind != HeadlessEvent::LEVEL &&
               events_[next_].frame <= frame_) {
            const HeadlessEvent& e = events_[next_++];
            const bool down = e.kind == HeadlessEvent::KEY_DOWN;
            if (!down && e.kind != HeadlessEvent::KEY_UP) continue;
            push(e.a, down, false);
            if (down) {
                held_ = e.a;
                heldFrames_ = 0;
            } else if (held_ == e.a) {
                held_ = 0;
            }
        }
        if (held_ != 0 && ++heldFrames_ > kRepeatDelay) push(held_, true, true);
        ++frame_;
        sdl_.gameFrameBegins();
    }

  private:
    static constexpr uint32_t kRepeatDelay = 15;
    void push(uint32_t vk, bool down, bool repeat) {
        const SdlKey k = sdlKeyOf(vk);
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = k.sym;
        e.key.keysym.scancode = k.scancode;
        SDL_PushEvent(&e);
    }
    SdlBackend& sdl_;
    std::vector<HeadlessEvent> events_;
    size_t next_ = 0;
    uint32_t frame_ = 0;
    uint32_t held_ = 0; // the key the auto-repeat repeats (the last one pressed), 0 when none
    uint32_t heldFrames_ = 0;
};

// What a run showed, passed from its process to the test's.
struct RunSeen {
    int result = -1;            // WinMain's
    uint32_t hubFrames = 0;     // frames played in the hub
    uint8_t jumpKey = 0;        // JUMP's key at the end of the run
    bool updateSaved = false;   // the hub's select object reached "saving..." from "update save"
    uint32_t states[2048] = {}; // the hero's state word in each hub frame
};
RunSeen* gSeen = nullptr;

Object* liveNamed(GameState* gs, const char* name) {
    if (gs->objectList == nullptr) return nullptr;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (!(o->flags & OBJ_KILLED) && objectIsNamed(o, name)) return o;
    return nullptr;
}

void observe(GameState* gs) {
    RunSeen& s = *gSeen;
    s.jumpKey = keyBindingVirtualKey(keyBindings[0].key);
    if (gs->currentLevel != kHubLevel || gs->player == nullptr) return;
    const uint32_t frame = gs->frameCount;
    if (frame < std::size(s.states)) s.states[frame] = playerStateWord(gs->player);
    s.hubFrames = std::max(s.hubFrames, frame + 1);
    static uint8_t lastSelectState = 0;
    if (Object* select = liveNamed(gs, "select__")) {
        const uint8_t state = scriptData<SelectState>(select).state;
        if (state == SELECT_SAVED && lastSelectState == SELECT_UPDATE_SAVE) s.updateSaved = true;
        lastSelectState = state;
    }
}

// One run of the game on the data directory, as `vuz --data DIR` runs it on a display, in a process of
// its own; `frames` game frames, then the window is closed.
RunSeen runGame(const std::string& data, const std::string& script, int frames) {
    std::vector<HeadlessEvent> events;
    std::string error;
    EXPECT_TRUE(headlessParseScript(script, events, error)) << error;
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        auto seen = std::make_unique<RunSeen>();
        gSeen = seen.get();
        auto sdl = SdlBackend::create();
        if (sdl == nullptr) _exit(kSkipped);
        sdl->setFrameLimit(frames);
        KeyboardOnSdl backend(*sdl, events);
        SdlSoundOutput sound;
        soundSetOutput(&sound);
        sysSetBackend(&backend);
        frameSetObserver(observe);
        seen->result = WinMain(data.c_str());
        soundSetOutput(nullptr);
        const char* bytes = reinterpret_cast<const char*>(seen.get());
        size_t left = sizeof(RunSeen);
        while (left > 0) {
            const ssize_t n = write(channel[1], bytes, left);
            if (n <= 0) _exit(1);
            bytes += n;
            left -= size_t(n);
        }
        _exit(0);
    }
    close(channel[1]);
    RunSeen seen;
    char* bytes = reinterpret_cast<char*>(&seen);
    size_t got = 0;
    while (got < sizeof seen) {
        const ssize_t n = read(channel[0], bytes + got, sizeof seen - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped) {
        seen.result = kSkipped;
        return seen;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game's process ended badly";
    EXPECT_EQ(got, sizeof seen) << "the game's process said nothing";
    return seen;
}

std::string press(uint32_t frame, const char* key, uint32_t length = 3) {
    return std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + length) + " keyup " +
           key + "\n";
}

// The first run's hub frames: the arrival ends at 66; S walks the hero back to the key-binding
// television (let go as its screen opens); Y binds JUMP, Enter keeps it. Then the statistics screen
// (F1), "save game", the save screen's first button, Escape; the statistics screen again and "update
// save" (its first entry once a save is current); "saving..." lasts 66 frames.
constexpr uint32_t kWalkBack = 166, kWalkBackEnd = 308, kRebind = 340, kKeep = 370;
constexpr uint32_t kStats = 420, kSaveGame = 450, kSavePress = 650, kSaveLeave = 800;
constexpr uint32_t kStatsAgain = 900, kUpdateSave = 950, kSaveHubFrames = 1060;
// The title's frames before the hub of a new game chosen at kDemoGameNewGameFrame.
constexpr uint32_t kTitleFrames = kDemoGameNewGameFrame + kDemoNewGameDelay + 10;

std::string saveRunScript() {
    return "level map7\n" + press(kDemoGameNewGameFrame, "J", 6) + "level map5\n" +
           std::to_string(kWalkBack) + " keydown S\n" + std::to_string(kWalkBackEnd) + " keyup S\n" +
           press(kRebind, "Y") + press(kKeep, "13") + press(kStats, "0x70") + press(kSaveGame, "Y") +
           press(kSavePress, "Y") + press(kSaveLeave, "27") + press(kStatsAgain, "0x70") +
           press(kUpdateSave, "Y");
}

// The second run: the title's load screen (frames of the title), then the hub's keys, each pressed
// once the hero stands idle again.
constexpr uint32_t kLoadDown = 150, kLoadOpen = 170, kLoadPress = 300, kLoadTitleFrames = 360;
struct HubKey {
    const char* key;
    uint32_t frame;    // of the hub
    uint32_t expected; // the hero's state it starts
    const char* action;
};
constexpr HubKey kHubKeys[] = {
    {"Y", 150, PS_JUMP, "Y (JUMP) jumps"},
    {"K", 220, PS_TAIL_WHIP, "K (TAIL WHIP) whips the tail"},
    {"L", 290, PS_TONGUE, "L (TONGUE) lashes the tongue"},
    {"13", 360, PS_JUMP, "Enter (JUMP's fixed key) jumps"},
};
constexpr uint32_t kLoadHubFrames = 430, kReactFrames = 8;

// How the load screen's first button is pressed: the title's keys, and the hub's first keys (a key
// still held as the hub begins is let go there).
struct LoadCase {
    const char* name;
    std::string title;
    std::string hub;
};
const LoadCase kLoadCases[] = {
    {"JTapped", press(kLoadPress, "J"), ""},
    {"JHeldThroughTheLoad", std::to_string(kLoadPress) + " keydown J\n", "20 keyup J\n"},
    {"EnterHeldThroughTheLoad", std::to_string(kLoadPress) + " keydown 13\n", "20 keyup 13\n"},
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

std::string loadRunScript(const LoadCase& c) {
    std::string s =
        "level map7\n" + press(kLoadDown, "S") + press(kLoadOpen, "J") + c.title + "level map5\n" + c.hub;
    for (const HubKey& k : kHubKeys)
        s += press(k.frame, k.key);
    return s;
}

std::vector<std::filesystem::path> saveFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".VUZ") out.push_back(e.path());
    return out;
}

class SdlSaveLoad : public ::testing::TestWithParam<LoadCase> {
  protected:
    static inline std::filesystem::path root;
    static inline std::vector<uint8_t> saved; // the first run's save file
    static inline std::string saveName;
    static inline bool skipped = false;

    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        root = std::filesystem::temp_directory_path() / ("vuz_sdl_saveload_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "config");
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
        std::string error;
        ASSERT_TRUE(writeDemoData((root / "data").string(), &error)) << error;
        std::filesystem::remove_all(root / "data" / "movie");

        const RunSeen first =
            runGame((root / "data").string(), saveRunScript(), int(kTitleFrames + kSaveHubFrames));
        if (first.result == kSkipped) {
            skipped = true;
            return;
        }
        ASSERT_EQ(first.result, 0);
        ASSERT_EQ(first.jumpKey, uint8_t('Y')) << "the hub's television rebound JUMP to Y";
        EXPECT_TRUE(first.updateSaved) << "\"update save\" wrote the save";
        const std::vector<std::filesystem::path> saves = saveFiles(root / "data");
        ASSERT_EQ(saves.size(), 1u) << "the one save of the first run";
        std::ifstream in(saves[0], std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        saveName = saves[0].filename().string();
        ASSERT_EQ(saved.size(), 168u);
        // The packed bindings at 139: JUMP's pair is {its button index 3 (0x80), Y}.
        EXPECT_EQ(saved[139], 3);
        EXPECT_EQ(saved[140], uint8_t('Y'));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root); }

    void SetUp() override {
        if (skipped) GTEST_SKIP() << "SDL's dummy video driver cannot start";
        ASSERT_EQ(saved.size(), 168u) << "the first run made no save";
        // Each case loads the save as the first run left it.
        for (const std::filesystem::path& p : saveFiles(root / "data"))
            std::filesystem::remove(p);
        std::ofstream out(root / "data" / saveName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    }
};

TEST_P(SdlSaveLoad, TheReboundJumpAndTheOtherActionsWorkAfterARestartAndALoad) {
    const RunSeen seen =
        runGame((root / "data").string(), loadRunScript(GetParam()), int(kLoadTitleFrames + kLoadHubFrames));
    ASSERT_EQ(seen.result, 0);
    EXPECT_EQ(seen.jumpKey, uint8_t('Y')) << "the load gave JUMP the saved key";
    ASSERT_GE(seen.hubFrames, kLoadHubFrames - 20) << "the loaded game went on to the hub";
    for (const HubKey& k : kHubKeys) {
        bool started = false;
        for (uint32_t f = k.frame; f < k.frame + kReactFrames && f < seen.hubFrames; ++f)
            started = started || seen.states[f] == k.expected;
        EXPECT_TRUE(started) << k.action;
        EXPECT_EQ(seen.states[k.frame - 1], uint32_t(PS_IDLE)) << "the hero stands idle before " << k.action;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SdlSaveLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

} // namespace
