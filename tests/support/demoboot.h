// The demo data as the game plays it: a data directory written by the demo builder, then a boot on it
// through the real main loop, headless, for a number of frames, with an observer called each frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "platform/glide/glide.h"
#include "platform/headless/headless.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/soundoutput.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

// The first object of the active list with this name that is not killed; null when there is none.
inline Object* liveNamed(GameState* gs, const char* name) {
    if (gs->objectList == nullptr) return nullptr;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (!(o->flags & OBJ_KILLED) && objectIsNamed(o, name)) return o;
    return nullptr;
}

// The save files (".VUZ") of a folder, by name, with their bytes.
inline std::map<std::string, std::vector<uint8_t>> demoSaveFiles(const std::filesystem::path& dir) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".VUZ") continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] =
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
}

// The back-end of the boot that runs (null between boots): an observer that plays on from what it has
// seen adds its keys there (`HeadlessBackend::appendEvents`).
inline HeadlessBackend* gDemoBackend = nullptr;
// Set when an observer has ended the run before its frames (`demoEndRun`).
inline bool gDemoRunEnded = false;

// Ends the running boot after the frame that runs now (an observer that has seen what it waited for);
// the boot then expects no more frames.
inline void demoEndRun() {
    if (gDemoBackend == nullptr || gDemoRunEnded) return;
    gDemoRunEnded = gDemoBackend->appendEvents({HeadlessEvent{0, HeadlessEvent::CLOSE, 0, 0}},
                                               gDemoBackend->gameFramesBegun());
}

// The pixels of the picture last presented whose green stands 32 or more above both red and blue: the
// demo hero's colour.
inline int demoGreenPixels() {
    const uint16_t* px = glideFrontBuffer();
    const int n = glideScreenWidth() * glideScreenHeight();
    int green = 0;
    for (int i = 0; i < n; ++i) {
        const int r = (px[i] >> 11) << 3, g = ((px[i] >> 5) & 63) << 2, b = (px[i] & 31) << 3;
        if (g >= r + 32 && g >= b + 32) ++green;
    }
    return green;
}

// The headless back-end with a word to the test each time the game reads its input: at the start of
// every game frame, and between frames where a screen reads it on its own (the hint screen before a
// level, once a picture, after it has queued the picture's icons and text).
class ObservedHeadless : public HeadlessBackend {
  public:
    ObservedHeadless(std::vector<HeadlessEvent> events, void (*onInput)(GameState*))
        : HeadlessBackend(std::move(events)), onInput_(onInput) {}
    void inputFrame() override {
        HeadlessBackend::inputFrame();
        if (onInput_ != nullptr) onInput_(gGameState);
    }

  private:
    void (*onInput_)(GameState*);
};

class DemoBoot : public ::testing::Test {
  protected:
    TempDir data{"vuz_demo_data"};
    TempDir config{"vuz_demo_config"};
    std::FILE* log = nullptr;
    // The demo's movie is kept in the data only where a test asks for it.
    bool withMovie = false;
    // When set, the boot plays sound into this output on the headless clock, as `vuz --wav` does.
    SoundOutput* sound = nullptr;
    // Key and pad events the headless back-end delivers by frame, as an `--input` script does.
    std::vector<HeadlessEvent> input;
    // The level boot() starts in: the corridor, as `vuz --level horror4` starts; empty: the title.
    std::string bootLevel = kDemoCorridorLevel;
    // Called each time the game reads its input (ObservedHeadless), when set.
    void (*onInput)(GameState*) = nullptr;

    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        std::string error;
        ASSERT_TRUE(writeDemoData(data.str(), &error)) << error;
        if (!withMovie) std::filesystem::remove_all(data.path() / "movie");
        // Subclasses that call startup() themselves boot the corridor too.
        startupSetBootLevel(kDemoCorridorLevel);
        log = std::tmpfile();
        diagSetStream(log);
    }
    void TearDown() override {
        cameraStyle = kCameraStyleDefault;
        startupSetBootLevel(kFrontEndLevel);
        frameSetObserver(nullptr);
        sysSetBackend(nullptr);
        gRenderServices = RenderServices{};
        diagSetStream(nullptr);
        std::fclose(log);
    }

    // Boots on the demo data and runs `frames` frames; demoMode sets the demo-mode byte (the game then
    // prints "DEMO MODE" every frame); `style` is the camera style the level starts with.
    void boot(int frames, void (*observer)(GameState*), uint8_t demoMode = 0,
              uint32_t style = kCameraStyleDefault) {
        ObservedHeadless backend(input, onInput);
        backend.countGameFrames(true); // as `vuz` counts them
        backend.setFrameLimit(frames);
        gDemoBackend = &backend;
        gDemoRunEnded = false;
        resetGameAndPlatform(&backend);
        if (sound != nullptr) {
            backend.attachSound();
            soundSetOutput(sound);
        }
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        gGameState->demoMode = demoMode;
        cameraStyle = style;
        frameSetObserver(observer);
        startupSetBootLevel(bootLevel.empty() ? kFrontEndLevel : bootLevel.c_str());
        startup(data.str().c_str());
        // A guard against a loop that never ends: a pass runs at most one game frame, and the passes
        // between frames (movies, load screens) are few.
        const int64_t maxPasses = int64_t(frames) * 2 + 10000;
        int64_t passes = 0;
        while (mainLoopPass() && ++passes < maxPasses) {
        }
        if (!gDemoRunEnded) {
            EXPECT_EQ(backend.gameFramesBegun(), uint32_t(frames));
        }
        gDemoBackend = nullptr;
        gDemoRunEnded = false;
        sysSetBackend(nullptr);
    }
};

// A boot that plays sound into a headless output on the headless clock, as `vuz --headless` does: the
// sounds the objects start are part of the game (a voice's handle is kept in script words).
class DemoSoundBoot : public DemoBoot {
  protected:
    HeadlessSoundOutput output;
    SoundOutputMode outputMode = SoundOutputMode::Original;
    void SetUp() override {
        DemoBoot::SetUp();
        soundReset();
        dsoundForget();
        soundSetOutputMode(outputMode);
        sound = &output;
    }
    void TearDown() override {
        bankReset();
        soundReset();
        dsoundForget();
        DemoBoot::TearDown();
    }
};

// A demo boot whose second place for saves (under XDG_DATA_HOME) is a folder of the test's own, so that
// no save of the user's is listed and none is written there.
class DemoSavesBoot : public DemoBoot {
  protected:
    TempDir xdg{"vuz_demo_xdg_data"};
    std::string oldXdg;
    bool hadXdg = false;
    void SetUp() override {
        DemoBoot::SetUp();
        if (const char* v = std::getenv("XDG_DATA_HOME")) {
            hadXdg = true;
            oldXdg = v;
        }
        ::setenv("XDG_DATA_HOME", xdg.str().c_str(), 1);
    }
    void TearDown() override {
        if (hadXdg) {
            ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        DemoBoot::TearDown();
    }
};
