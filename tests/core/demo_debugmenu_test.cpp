// MENU in the demo hub with the level-select sequence on, through the main loop from the title with the
// headless input script's key messages: the sequence entered in the pause (DUCK held, then its seven
// steps), the pause left, and F1 pressed where it would open the statistics screen (the hero standing
// still). One press opens one screen: F1 opens the debug menu alone, and F1 again closes it and leaves no
// screen behind, also when the statistics screen could open only as it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

// Hub frames (from its first): the arrival ends at 66. PAUSE, then DUCK (H) held over the level-select
// sequence's steps, a key each, down and up within a frame, kStepGap frames apart; PAUSE again. Then
// F1 four times, kMenuGap frames apart, opening and closing the debug menu in turn: each while the hero
// has stood still a while, where F1 opens the statistics screen, but the third, which comes while he
// walks (W held from kWalk to the frame after it), so that the fourth closes a menu opened with no
// statistics screen to close.
constexpr uint32_t kPause = 80, kDuck = 90, kFirstStep = 93, kStepGap = 3, kResume = 120;
constexpr uint32_t kFirstMenu = 160, kMenuGap = 40, kMenuKeys = 4, kWalkingMenu = 2;
constexpr uint32_t kWalk = kFirstMenu + kWalkingMenu * kMenuGap - 10;
constexpr uint32_t kEnd = kFirstMenu + kMenuKeys * kMenuGap;
// The sequence's steps: LEFT, LEFT, TONGUE, UP, TAIL WHIP, JUMP, DOWN.
constexpr const char* kSteps[] = {"A", "A", "L", "W", "K", "J", "S"};

struct HubFrame {
    int16_t mode;
    bool stats; // the statistics screen is up
    bool levelSelect;
};
std::vector<HubFrame> gFrames;

void observeHub(GameState* gs) {
    // The hub's frames in the order they run, as the script's lines after its level line count them
    // (the frame count cannot tell: the pause puts it back as it was when the pause began).
    if (gs->currentLevel != kHubLevel || (gFrames.empty() && gs->frameCount != 1)) return;
    Object* select = liveNamed(gs, "select__");
    const bool stats = select != nullptr && scriptData<SelectState>(select).state == SELECT_STATS;
    gFrames.push_back({gs->gameMode, stats, (gs->cheatFlags & CHEAT_LEVEL_SELECT) != 0});
}

// The hub frames in [from, to) not in `mode` or with the statistics screen up.
std::vector<uint32_t> framesOff(uint32_t from, uint32_t to, int16_t mode) {
    std::vector<uint32_t> out;
    for (uint32_t f = from; f < to; ++f)
        if (gFrames[f].mode != mode || gFrames[f].stats) out.push_back(f);
    return out;
}

std::string keyLines(const char* key, uint32_t down, uint32_t up) {
    return std::to_string(down) + " keydown " + key + "\n" + std::to_string(up) + " keyup " + key + "\n";
}

class DemoHubMenuKey : public DemoBoot {};

// F1 opens the debug menu and closes it, in turn; no F1 opens the statistics screen or leaves it behind.
TEST_F(DemoHubMenuKey, WithLevelSelectOnF1OpensTheDebugMenuAloneAndClosingItLeavesNoScreen) {
    std::string script = keyLines("J", kDemoGameNewGameFrame, kDemoGameNewGameFrame + 6) + "level map5\n";
    script += keyLines("27", kPause, kPause + 1);
    script += std::to_string(kDuck) + " keydown H\n";
    uint32_t at = kFirstStep;
    for (const char* step : kSteps) {
        script += keyLines(step, at, at);
        at += kStepGap;
    }
    script += std::to_string(at) + " keyup H\n";
    script += keyLines("27", kResume, kResume + 1);
    for (uint32_t i = 0; i < kMenuKeys; ++i) {
        const uint32_t f = kFirstMenu + i * kMenuGap;
        if (i == kWalkingMenu) script += std::to_string(kWalk) + " keydown W\n";
        script += std::to_string(f) + " keydown 0x70\n";
        if (i == kWalkingMenu) script += std::to_string(f + 1) + " keyup W\n";
        script += std::to_string(f + 2) + " keyup 0x70\n";
    }
    bootLevel.clear();
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    gFrames.clear();
    // The title's frames before the hub of a new game, with room to spare.
    boot(int(kDemoGameNewGameFrame + kDemoNewGameDelay + 50 + kEnd), observeHub);
    ASSERT_GE(gFrames.size(), size_t(kEnd));
    ASSERT_TRUE(gFrames[kResume - 1].levelSelect) << "the level-select sequence took";
    ASSERT_EQ(gFrames[kFirstMenu - 1].mode, GAME_MODE_PLAY) << "the pause is left";
    for (uint32_t i = 0; i < kMenuKeys; ++i) {
        const uint32_t from = kFirstMenu + i * kMenuGap;
        const bool opens = i % 2 == 0;
        EXPECT_EQ(framesOff(from, from + kMenuGap, opens ? GAME_MODE_DEBUG_MENU : GAME_MODE_PLAY),
                  std::vector<uint32_t>{})
            << "F1 number " << i + 1
            << (opens ? " opens the debug menu alone" : " closes it, leaving no screen")
            << ": the hub frames that show otherwise";
    }
}

} // namespace
