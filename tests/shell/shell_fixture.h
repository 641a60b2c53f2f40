// A running level as the shell's menus see it: the hero, the camera in its style's mode, a normal
// game in level 1, and recording sound, music and level services.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"

struct PlayedSound {
    int32_t id, volume, pan, pitch;
    bool operator==(const PlayedSound&) const = default;
};

// What the shell asked of its services.
struct ShellRecord {
    std::vector<PlayedSound> sounds;
    std::vector<int32_t> soundsAtPlayer;
    std::vector<std::string> levels; // "bank/level"
    int cdStops = 0, musicResumes = 0, cdCloses = 0;
    int32_t soundPlayingPolls = 0;
};

inline ShellRecord gShellRecord;

inline ShellServices recordingShellServices() {
    ShellServices s = shellDefaultServices();
    s.playSound = [](int32_t id, int32_t volume, int32_t pan, int32_t pitch) -> uint32_t {
        gShellRecord.sounds.push_back({id, volume, pan, pitch});
        return uint32_t(gShellRecord.sounds.size());
    };
    s.playSoundAtPlayer = [](GameState*, int32_t id) { gShellRecord.soundsAtPlayer.push_back(id); };
    // A sound plays for three polls of the wait, then it has ended.
    s.soundPlaying = [](int32_t) -> int32_t { return ++gShellRecord.soundPlayingPolls % 4 != 0; };
    s.voiceState = []() -> int32_t { return 0; };
    s.voiceUpdate = [] {};
    s.cdStop = [] { ++gShellRecord.cdStops; };
    s.musicResume = [] { ++gShellRecord.musicResumes; };
    s.cdClose = [](int) { ++gShellRecord.cdCloses; };
    s.setNextLevel = [](const char* bank, const char* level, GameState*) {
        gShellRecord.levels.push_back(std::string(bank) + "/" + level);
    };
    return s;
}

// The hero, the camera in the default style's mode, a normal game in level 1.
inline GameState* shellLevelSetUp() {
    shellSaveReset();
    cameraStateReset();
    cameraStyle = kCameraStyleDefault;
    GameState* gs = gGameState;
    gs->player = playerObject();
    gs->camera = &gCamera;
    cameraInit(&gCamera);
    // The level start's snap has run out, as it has three frames into a level.
    gCamera.snapCount = gCamera.snapCount2 = 0;
    gs->stateFlags = STATE_NORMAL_PLAY;
    gs->currentLevel = 1;
    gs->lives = 4;
    gs->hitPoints = 3;
    return gs;
}

class ShellLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        gShellRecord = ShellRecord{};
        gs = shellLevelSetUp();
        shellSetServices(recordingShellServices());
    }
    void TearDown() override {
        cameraStyle = kCameraStyleDefault;
        cameraStateReset();
        shellSaveReset();
    }
    GameState* gs = nullptr;
};
