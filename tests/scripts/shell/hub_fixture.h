// The hub's objects on a level of the hub's theme: the script fixture with the shell's and the hub's
// services recorded (sounds, level changes, voice lines).
#pragma once

#include <string>
#include <vector>

#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/hubservices.h"
#include "game/shell/gamemode.h"
#include "game/shell/hubexit.h"
#include "game/shell/savefile.h"
#include "scripts/script_fixture.h"
#include "shell/shell_fixture.h"

namespace hubfix {

struct HubRecord {
    std::vector<std::string> voices; // "force 67", "quiet 73"
    int enables = 0, disables = 0, polls = 0;
};
inline HubRecord gHubRecord;

class HubTest : public scriptfix::ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        gShellRecord = ShellRecord{};
        gHubRecord = HubRecord{};
        shellSaveReset();
        forwardShell(recordingShellServices());
        HubServices h;
        h.voiceForce = [](int32_t c) { gHubRecord.voices.push_back("force " + std::to_string(c)); };
        h.voiceQuiet = [](int32_t c) { gHubRecord.voices.push_back("quiet " + std::to_string(c)); };
        h.voiceEnable = [] { ++gHubRecord.enables; };
        h.voiceDisable = [] { ++gHubRecord.disables; };
        h.readJoysticks = [](GameState*) {};
        h.inputPoll = [](GameState*) { ++gHubRecord.polls; };
        forwardHub(h);
        level().theme("map_____");
    }
    void TearDown() override {
        setHubExitCode(0);
        ScriptTest::TearDown();
    }
    // The raw pad of this frame (what the hub's objects read).
    void raw(uint32_t pressed, uint32_t held = 0, int32_t x = 0, int32_t y = 0) {
        gs->rawPads[0] = PadState{held, pressed, 0, x, y};
    }
    std::vector<int32_t> shellSoundIds() const {
        std::vector<int32_t> ids;
        for (const PlayedSound& s : gShellRecord.sounds)
            ids.push_back(s.id);
        return ids;
    }
};

} // namespace hubfix
