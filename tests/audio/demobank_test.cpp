// A level whose sound bank cannot be read, played through the main loop on the demo data: that level
// has no effects and the terminal names its bank once, by its host path; the next level whose bank
// loads is heard again, the player's effects switch is never touched by the failure, and a save made
// after it keeps the player's choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

// The corridor's first frames, in which its chime (repeating every kDemoChimeRepeat frames where the
// hero arrives) sounds at least twice with every bank present.
constexpr uint32_t kCorridorFrames = 130;

struct Heard {
    int corridorChimes = 0;  // chime starts in the corridor's first kCorridorFrames frames
    bool chimeWasPlaying = false;
    bool corridorSeen = false;
    int effectsSwitchOffFrames = 0; // frames with the player's effects switch off
    int silencedInHub = 0;          // hub frames with sound unavailable
    uint32_t hubFrame = 0;
    bool inHub = false;
    int32_t switchOffAtHubFrame = -1; // the player switches the effects off at this hub frame
};
Heard gHeard;
std::vector<std::string> gNotices;

bool chimePlaying() {
    const int32_t chime = gSoundBank.groups[kDemoChimeSound & 0xFF][0];
    for (int32_t h = 1; h <= kBankVoices; ++h)
        if (bankIsVoicePlaying(h) && gSoundBank.voices[h - 1].sample == chime) return true;
    return false;
}

void observe(GameState* gs) {
    Heard& h = gHeard;
    if (gs->currentLevel == kHubLevel) {
        h.hubFrame = h.inHub ? h.hubFrame + 1 : 0;
        h.inHub = true;
        if (gs->audio.soundAvailable == 0) ++h.silencedInHub;
        if (int32_t(h.hubFrame) == h.switchOffAtHubFrame) gs->audio.sfxOn = 0;
    } else {
        h.inHub = false;
    }
    if (gs->audio.sfxOn == 0) ++h.effectsSwitchOffFrames;
    if (gs->currentLevel != levelFindByName(kDemoCorridorLevel) || gs->frameCount >= kCorridorFrames) return;
    h.corridorSeen = true;
    const bool playing = chimePlaying();
    if (playing && !h.chimeWasPlaying) ++h.corridorChimes;
    h.chimeWasPlaying = playing;
}

class DemoBankFailure : public DemoSoundBoot {
  protected:
    void SetUp() override {
        DemoSoundBoot::SetUp();
        gHeard = Heard{};
        gNotices.clear();
        audioSetNoticeSink([](const char* text) { gNotices.emplace_back(text); });
        bootLevel.clear();
    }
    void TearDown() override {
        audioSetNoticeSink(nullptr);
        DemoSoundBoot::TearDown();
    }
    std::filesystem::path bank(const char* level) const {
        return data.path() / "audio" / (std::string(level) + ".tad");
    }
    // The demo's loop: the title, the hub, the corridor and the hub again.
    void playLoop() {
        std::string error;
        ASSERT_TRUE(headlessParseScript(demoLoopScript(), input, error)) << error;
        boot(int(kDemoLoopFrames), observe);
    }
};

struct MissingBank {
    const char* name;
    const char* level; // the level whose bank is removed, played before the corridor
    bool inHub;        // the hub is the level without its bank
};

class DemoBankMissing : public DemoBankFailure, public ::testing::WithParamInterface<MissingBank> {};

// The corridor after a level without its bank plays its chime: the failure turned nothing off for it.
// The bank is named once (the hub is loaded twice), by its host path, with the effects off for its
// level; the player's switch stays on throughout.
TEST_P(DemoBankMissing, TheNextLevelWhoseBankLoadsIsHeard) {
    const MissingBank& c = GetParam();
    const std::filesystem::path missing = bank(c.level);
    ASSERT_TRUE(std::filesystem::remove(missing));
    playLoop();
    ASSERT_TRUE(gHeard.corridorSeen) << "the loop reaches the corridor";
    EXPECT_GE(gHeard.corridorChimes, 1) << "the corridor's chime is heard after " << c.level;
    EXPECT_EQ(gHeard.effectsSwitchOffFrames, 0) << "the failed bank leaves the player's switch on";
    if (c.inHub) {
        EXPECT_GT(gHeard.silencedInHub, 0) << "the hub without its bank has no effects";
    }
    ASSERT_EQ(gNotices.size(), 1u) << "the failed bank is named once";
    const std::string& line = gNotices[0];
    EXPECT_EQ(line.find('\\'), std::string::npos) << line;
    EXPECT_EQ(line.rfind(missing.string() + ": ", 0), 0u) << "begins with the bank's host path: " << line;
    EXPECT_NE(line.find("sound effects are off in this level"), std::string::npos) << line;
}

const MissingBank kMissingBanks[] = {
    {"Hub", "map5", true},
    {"Title", "map7", false},
};
INSTANTIATE_TEST_SUITE_P(Banks, DemoBankMissing, ::testing::ValuesIn(kMissingBanks),
                         [](const ::testing::TestParamInfo<MissingBank>& info) { return info.param.name; });

// Effects the player switched off stay off, through a level without its bank and the next that has one.
TEST_F(DemoBankFailure, ThePlayersOwnSwitchOffStaysOff) {
    ASSERT_TRUE(std::filesystem::remove(bank("map5")));
    gHeard.switchOffAtHubFrame = 70;
    playLoop();
    ASSERT_TRUE(gHeard.corridorSeen);
    EXPECT_EQ(gHeard.corridorChimes, 0) << "the corridor is silent: the player's switch is off";
    EXPECT_EQ(gGameState->audio.sfxOn, 0);
}

// A save made in a hub without its bank stores the player's effects switch (on), not the level's
// silence: the save record's sound bytes follow its magic, masks, lives and options.
TEST_F(DemoBankFailure, ASaveAfterAFailedBankKeepsThePlayersEffectsSwitch) {
    ASSERT_TRUE(std::filesystem::remove(bank("map5")));
    uint32_t frames = 0;
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoSaveScript(&frames), input, error)) << error;
    boot(int(frames), observe);
    EXPECT_GT(gHeard.silencedInHub, 0) << "the save is made in the hub without its bank";
    const auto saves = demoSaveFiles(data.path());
    ASSERT_EQ(saves.size(), 1u);
    const std::vector<uint8_t>& save = saves.begin()->second;
    ASSERT_EQ(save.size(), 168u);
    constexpr size_t kEffectsOnByte = 14;
    EXPECT_EQ(save[kEffectsOnByte], 1) << "the effects switch saved as the player left it";
}

} // namespace
