// A level load as the game does it, on a fake platform: the arena, the board selected, texture memory
// empty, no scripts bound, no level before, and the data directory a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "platform/glide/glide.h"
#include "support/fakesys.h"

class LevelLoadFixture : public ::testing::Test {
  protected:
    explicit LevelLoadFixture(const char* dirName) : dir(dirName) {}

    TempDir dir;
    FakeBackend backend;
    std::FILE* log = nullptr;

    void SetUp() override {
        resetGameAndPlatform(&backend);
        heroModelImage = 0; // an earlier run's hero model may lie where the player record now is
        log = std::tmpfile();
        diagSetStream(log);
        memPackInit();
        grGlideInit();
        grSstSelect(0);
        textureMemoryStart = textureMemoryNext = textureMemoryLevelBase = 0;
        textureMemoryEnd = 0x200000;
        objectScriptsInstall(nullptr);
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gGameState->currentLevel = gGameState->previousLevel = kNoLevel;
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.str().c_str());
    }
    void TearDown() override {
        diagSetStream(nullptr);
        std::fclose(log);
        sysSetBackend(nullptr);
    }
};
