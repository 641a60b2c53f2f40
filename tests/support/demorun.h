// A fixture that writes the demo data into a temporary directory and runs the game on it through the
// real main loop for a number of frames, with a chosen camera style and a frame observer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/headless/headless.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

class DemoRunTest : public ::testing::Test {
  protected:
    TempDir data{"vuz_demo_data"};
    TempDir config{"vuz_demo_config"};
    std::FILE* log = nullptr;

    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        std::string error;
        ASSERT_TRUE(writeDemoData(data.str(), &error)) << error;
        log = std::tmpfile();
        diagSetStream(log);
    }
    void TearDown() override {
        cameraStyle = kCameraStyleDefault;
        frameSetObserver(nullptr);
        sysSetBackend(nullptr);
        gRenderServices = RenderServices{};
        diagSetStream(nullptr);
        std::fclose(log);
    }
    // Boots on the demo data and runs `frames` frames; demoMode sets the demo-mode byte (the game then
    // prints "DEMO MODE" every frame).
    void runDemo(int frames, uint32_t style, FrameObserver observer, bool demoMode) {
        HeadlessBackend backend;
        backend.setFrameLimit(frames);
        resetGameAndPlatform(&backend);
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        gGameState->demoMode = demoMode ? 1 : 0;
        cameraStyle = style;
        frameSetObserver(observer);
        startup(data.str().c_str());
        int passes = 0;
        while (mainLoopPass() && ++passes < 10000) {
        }
        EXPECT_EQ(backend.framesPolled(), uint32_t(frames));
        sysSetBackend(nullptr);
    }
};
