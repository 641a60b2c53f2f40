#include "game/shell/gamemode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/text.h"
#include "shell/shell_fixture.h"
#include "support/casenames.h"

namespace {

struct TimerTextCase {
    const char* name;
    uint32_t ticks;
    const char* text;
};

class LevelTimerText : public ::testing::TestWithParam<TimerTextCase> {};

TEST_P(LevelTimerText, ReadsMinutesAndSeconds) {
    char text[32];
    levelTimerText(GetParam().ticks, text);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelTimerText,
                         ::testing::Values(TimerTextCase{"Start", 0, "TIME 0:00"},
                                           TimerTextCase{"LastTickOfTheFirstSecond", 29, "TIME 0:00"},
                                           TimerTextCase{"OneSecond", 30, "TIME 0:01"},
                                           TimerTextCase{"OneMinuteFive", 1950, "TIME 1:05"},
                                           TimerTextCase{"FiftyNineSeconds", 1799, "TIME 0:59"},
                                           TimerTextCase{"TheLimit", 17700, "TIME 9:50"},
                                           TimerTextCase{"NineFiftyNine", 17999, "TIME 9:59"},
                                           TimerTextCase{"TenMinutes", 18000, "TIME 10:00"},
                                           TimerTextCase{"TenMinutesFive", 18150, "TIME 10:05"},
                                           TimerTextCase{"AnHourAndOneSecond", 108030, "TIME 60:01"}),
                         CaseName{});

TEST(TimeText, CarriesItsLabel) {
    char text[32];
    timeText("BEST", 18150, text);
    EXPECT_STREQ(text, "BEST 10:05");
}

class LevelTimer : public ShellLevel {
  protected:
    void SetUp() override {
        ShellLevel::SetUp();
        gs->cheatFlags = CHEAT_LEVEL_TIMER;
    }
    // What the overlays print this frame, small font, as one string.
    std::string overlayText() {
        clearTextQueue();
        gameModeOverlays(gs, nullptr);
        std::string s;
        for (int i = 0; i < gGlyphQueue.count; ++i)
            s += char(gGlyphQueue.entries[i].code);
        return s;
    }
};

TEST_F(LevelTimer, ReadsTheFrameCountAtTheRightFramesAndStopsAtNineFifty) {
    struct Step {
        uint32_t frame;
        const char* text;
    };
    for (const Step& s : {Step{0, "TIME 0:00"}, Step{1950, "TIME 1:05"}, Step{17699, "TIME 9:49"},
                          Step{17700, "TIME 9:50"}, Step{30000, "TIME 9:50"}}) {
        gs->frameCount = s.frame;
        EXPECT_EQ(overlayText(), s.text) << s.frame;
    }
    EXPECT_EQ(gs->levelTimer, kLevelTimerLimit);
}

TEST_F(LevelTimer, IsPrintedAtThirtyTwoHundredEightInTheFourHundredLineScreen) {
    overlayText();
    ASSERT_GT(gGlyphQueue.count, 0);
    EXPECT_EQ(gGlyphQueue.entries[0].x, 30);
    EXPECT_EQ(gGlyphQueue.entries[0].y, 208 * 384 / 240);
}

struct QuietCase {
    const char* name;
    void (*set)(GameState* gs);
};

class LevelTimerQuiet : public LevelTimer, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(LevelTimerQuiet, PrintsNothing) {
    gs->frameCount = 100;
    GetParam().set(gs);
    EXPECT_EQ(overlayText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelTimerQuiet,
    ::testing::Values(QuietCase{"OptionOff", [](GameState* gs) { gs->cheatFlags = 0; }},
                      QuietCase{"TimedBonusLevel14", [](GameState* gs) { gs->currentLevel = 14; }},
                      QuietCase{"TimedBonusLevel22", [](GameState* gs) { gs->currentLevel = 22; }},
                      QuietCase{"TheHub", [](GameState* gs) { gs->currentLevel = 30; }},
                      QuietCase{"TransitionRuns", [](GameState* gs) { gs->transitionCounter = -1; }},
                      QuietCase{"Credits", [](GameState* gs) { gs->gameMode = GAME_MODE_CREDITS; }}),
    CaseName{});

TEST_F(LevelTimer, StandsStillWhilePausedAndWhileThePrizeIsShown) {
    gs->frameCount = 300;
    overlayText();
    gs->frameCount = 600;
    gs->gameMode = GAME_MODE_PAUSE;
    EXPECT_EQ(overlayText(), "TIME 0:10");
    gs->gameMode = GAME_MODE_PLAY;
    playerStateWord(gs->player) = PS_SHOW_PRIZE;
    EXPECT_EQ(overlayText(), "TIME 0:10");
    playerStateWord(gs->player) = PS_IDLE;
    EXPECT_EQ(overlayText(), "TIME 0:20");
}

TEST_F(LevelTimer, PositionLinesFollowTheHero) {
    gs->cheatFlags = 0;
    gs->stateFlags |= STATE_POSITION_LINE;
    gs->player->pos = SVector{12, -3, 400};
    EXPECT_EQ(overlayText(), "VUZX12VUZY-3VUZZ400");
}

TEST_F(LevelTimer, FrozenModeHoldsTheHero) {
    gs->gameMode = GAME_MODE_FROZEN;
    gameModeUpdate(gs);
    EXPECT_TRUE(gs->player->flags & kPlayerHoldFlag);
}

} // namespace

namespace {

TEST_F(LevelTimer, ProjectToScreenUsesTheCamerasViewAndGivesTheOrderingIndex) {
    transformRegsReset();
    MatrixRecord view{};
    for (int i = 0; i < 3; ++i)
        view.m[i][i] = 4096;
    view.t[2] = 640; // the point lies 640 + 160 = 800 in front of the camera
    MatrixRecord* const kept = gCamera.viewMatrix;
    gCamera.viewMatrix = &view;
    const int16_t point[3] = {100, -50, 160};
    int16_t out[3];
    const int32_t index = projectToScreen(gs, point, out);
    EXPECT_EQ(out[0], 256 + 100 * 320 / 800);
    EXPECT_EQ(out[1], 192 - 50 * 320 / 800);
    EXPECT_EQ(out[2], 800);
    EXPECT_EQ(index, 800 / 4 - 20);
    gCamera.viewMatrix = kept;
}

} // namespace
