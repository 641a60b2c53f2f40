/*
 * Tests what a game mode puts on the screen and how the shell waits. The level timer is checked
 * twice, first as pure text made from ticks, then through gameModeOverlays, where LevelTimer reads
 * the printed characters back from the glyph queue. The same fixture serves the position lines,
 * the frozen mode and the projection of a point through the camera. The wait test stands apart: it
 * replaces the system backend with a clock of its own and must put the defaults back when it ends.
 */
#include "game/shell/gamemode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/text.h"
#include "shell/shell_fixture.h"
#include "support/casenames.h"
#include "support/sleepclock.h"

namespace {

struct TimerTextCase {
    const char* name;
    uint32_t ticks;
    const char* text;
};

class LevelTimerText : public ::testing::TestWithParam<TimerTextCase> {};

TEST_P(LevelTimerText, ReadsMinutesAndSeconds) {
    // There are 30 ticks to a second and the rest is dropped: 1950 / 30 = 65 seconds reads 1:05.
    // Minutes do not carry into hours, so 108030 ticks, 3601 seconds, read 60:01.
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
        // Assigned and not added, so the timer is the only option on and nothing else that depends
        // on a cheat flag is printed.
        gs->cheatFlags = CHEAT_LEVEL_TIMER;
    }
    // What the overlays print this frame, small font, as one string.
    std::string overlayText() {
        clearTextQueue();
        // This call also brings gs->levelTimer up to date, so a test may call overlayText just to
        // let a frame pass. Separate lines are joined without a break.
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
    // The steps sit on both sides of the limit: 17699 ticks are 589 whole seconds, 17700 exactly
    // 590, and 30000 must still read as the limit.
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
    // 208 is a height out of 240 lines, scaled to 384: 79872 / 240 gives 332 in whole numbers.
    EXPECT_EQ(gGlyphQueue.entries[0].y, 208 * 384 / 240);
}

// A case is one change to the state that must silence the timer. The lambdas capture nothing, so
// they convert to the plain function pointer.
struct QuietCase {
    const char* name;
    void (*set)(GameState* gs);
};

class LevelTimerQuiet : public LevelTimer, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(LevelTimerQuiet, PrintsNothing) {
    // Frame 100 would read TIME 0:03, so the empty text comes from the case's change.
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
    // Run for its effect: it leaves the timer at 300 ticks, the 0:10 that the next two checks must
    // still find.
    overlayText();
    gs->frameCount = 600;
    gs->gameMode = GAME_MODE_PAUSE;
    EXPECT_EQ(overlayText(), "TIME 0:10");
    gs->gameMode = GAME_MODE_PLAY;
    playerStateWord(gs->player) = PS_SHOW_PRIZE;
    EXPECT_EQ(overlayText(), "TIME 0:10");
    playerStateWord(gs->player) = PS_IDLE;
    // The timer follows the frame count and does not add up the frames it ran, so it jumps to 600
    // / 30 = 20 seconds once nothing holds it.
    EXPECT_EQ(overlayText(), "TIME 0:20");
}

TEST_F(LevelTimer, PositionLinesFollowTheHero) {
    // Turns the timer off so that the text holds the position lines alone.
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
    // The camera is pointed at a matrix on this function's stack, so the old pointer must go back
    // before the function returns.
    MatrixRecord* const kept = gCamera.viewMatrix;
    gCamera.viewMatrix = &view;
    const int16_t point[3] = {100, -50, 160};
    int16_t out[3];
    const int32_t index = projectToScreen(gs, point, out);
    // 100 * 320 / 800 = 40 puts x at 296, and 50 * 320 / 800 = 20 puts y at 172. The ordering
    // index is 800 / 4 - 20 = 180.
    EXPECT_EQ(out[0], 256 + 100 * 320 / 800);
    EXPECT_EQ(out[1], 192 - 50 * 320 / 800);
    EXPECT_EQ(out[2], 800);
    EXPECT_EQ(index, 800 / 4 - 20);
    gCamera.viewMatrix = kept;
}

// The service lambdas below capture nothing, so they reach the clock and the end of the sound
// through these two globals.
SleepingClock* gRunningClock = nullptr;
uint64_t gPlaysUntilUs = 0;

// Waiting in place for a sound or a voice line to end looks at it about every millisecond and sleeps
// in between: the clock is read for well under 1 % of the wait, which ends within a look of the
// sound's end, or at the 3000 ms bound for a sound that plays on.
TEST(ShellWaits, WaitingForASoundOrAVoiceSleepsBetweenLooks) {
    SleepingClock running;
    gRunningClock = &running;
    sysSetBackend(&running);
    ShellServices s = shellDefaultServices();
    s.soundPlaying = [](int32_t) -> int32_t { return gRunningClock->us < gPlaysUntilUs; };
    // Answers 3 while the voice plays and 0 once it is over; the wait ends on the 0.
    s.voiceState = []() -> int32_t { return gRunningClock->us < gPlaysUntilUs ? 3 : 0; };
    s.voiceUpdate = [] {};
    shellSetServices(s);
    const struct {
        const char* what;
        void (*wait)();
        uint32_t playsMs, endsMs;
    } cases[] = {{"sound", [] { shellWaitSound(7); }, 200, 200},
                 {"sound playing on", [] { shellWaitSound(7); }, 5000, 3000},
                 {"voice", [] { shellWaitVoice(); }, 450, 450},
                 {"voice playing on", [] { shellWaitVoice(); }, 5000, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock is set first, because the end of the sound and the start of the wait are both
        // taken from it afterwards.
        running.setTick(20000);
        running.readingUs = 0;
        gPlaysUntilUs = running.us + uint64_t(c.playsMs) * 1000;
        const uint64_t from = running.us;
        c.wait();
        const uint64_t waited = running.us - from;
        // A sound of 200 ms must take 200 to 202 ms, and one of 5000 ms is cut off at 3000 to
        // 3002. Time spent reading the clock must stay below a hundredth of that.
        EXPECT_GE(waited, uint64_t(c.endsMs) * 1000);
        EXPECT_LE(waited, uint64_t(c.endsMs) * 1000 + 2000);
        EXPECT_LT(running.readingUs * 100, waited);
    }
    // The services and the backend refer to the local clock, so both are put back before it goes
    // out of scope.
    shellStateReset();
    sysSetBackend(nullptr);
}

} // namespace
