// Bonus timer: the stage's messages, the count-down and its pauses, the blinking last seconds, and the
// ends of the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/audio/voice.h"
#include "game/render/hud.h"
#include "game/scripts/common/common.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// The tests raise these two bits in the hero's flags word by hand, playing the part of a prize
// that has given its reward and ended.
constexpr uint32_t kRewardLife = 0x200000;
constexpr uint32_t kPrizeEnded = 0x400000;
// The 3 is the first tier's quota set in build; a change to one needs a change to the other.
const std::string kCollect3 = "$\n\n  #2COLLECT\n\n     3";
const std::string kGetThe = "$\n\n  #2GET THE";
const std::string kTrain = "$\n\n   CATCH\n    THE\n   TRAIN";

// Fixture for one stage with one timer. Each test builds the stage, then steps it frame by frame
// and reads the captured texts, so counts of frames in the tests are exact: a second is 30 frames,
// and with messages of 0 frames the first frame run already takes one off the clock.
class BonusTimer : public ScriptTest {
  protected:
    Object* timer = nullptr;
    uint32_t signal = 0;

    // A stage of `seconds` with messages of `messageFrames`; tier quotas 3, 1, 1.
    void build(int16_t seconds, int16_t messageFrames, uint32_t marker = 1010, uint8_t levelNumber = 15) {
        ScriptLevelWriter& lv = level();
        lv.tiers({"cola____", "colb____", "colc____"}, {3, 1, 1});
        const uint32_t p = lv.place(type("btimer__", "btimer__", {}, 0), 0, 0, 0);
        // The signal counts its runs in captured().signals. The block holds it as a pointer; the
        // pause test reuses it as a value for the placement's death-signal word.
        signal = countingSignal(0);
        lv.params(p, ParamBlock().i16(seconds).i16(messageFrames).u32(marker).ptr(signal));
        loadOrFail();
        // Set before the spawn, so that the timer finds the level number in place from its start;
        // level 16 brings the train message.
        gs->currentLevel = levelNumber;
        timer = spawn(p);
        ASSERT_NE(timer, nullptr);
    }
    uint32_t& heroFlags() { return playerFlagsWord(hero); }
    // The big texts of one frame.
    std::vector<std::string> frame() {
        // Clearing first means that whatever is captured afterwards, signals included, belongs to
        // this one frame.
        captured().clear();
        frames(1);
        return captured().bigTexts;
    }
    // Texts match whole, leading spaces included, so the count still to collect has to be given
    // with its padding.
    static bool shows(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The time as shown this frame ("" while it blinks off).
    static std::string timeShown(const std::vector<std::string>& texts) {
        // The time is the text that follows "$" and the position "@40,230". A text there that
        // begins with three spaces is the padded count, not the time, and is passed over. Writing
        // i + 2 < size() keeps a list of fewer than three texts from wrapping the unsigned size.
        for (size_t i = 0; i + 2 < texts.size(); ++i)
            if (texts[i] == "$" && texts[i + 1] == "@40,230" && texts[i + 2].rfind("   ", 0) != 0)
                return texts[i + 2];
        return "";
    }
};

TEST_F(BonusTimer, InitHoldsTheHeroSendsDeathsToTheHubAndShowsThePicture) {
    build(60, 20);
    EXPECT_TRUE(heroFlags() & 0x4000);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    EXPECT_TRUE(timer->flags & OBJ_HIDDEN);
    EXPECT_TRUE(timer->flags & OBJ_KEEP_ALIVE);
    ASSERT_FALSE(captured().hud().empty());
    // The second number equals the message length given to build.
    EXPECT_EQ(captured().hud()[0], (std::array<int32_t, 2>{4, 20}));
}

TEST_F(BonusTimer, TheCollectMessageStopsTheClockThenItCountsDown) {
    build(90, 2);
    for (int f = 0; f < 2; ++f) {
        const auto texts = frame();
        EXPECT_TRUE(shows(texts, kCollect3)) << f;
        EXPECT_EQ(timeShown(texts), "1.30") << "no time passes while a message shows";
    }
    auto texts = frame();
    EXPECT_FALSE(shows(texts, kCollect3));
    // 90 seconds are 2700 frames; one less leaves 2699, which is 89 full seconds, and 2699 modulo
    // 30 is 29, so the separator is a space.
    EXPECT_EQ(timeShown(texts), "1 29") << "one frame taken; the separator blinks every 15 frames";
    EXPECT_TRUE(shows(texts, "         3")) << "the count still missing";
    // Two counted of a quota of three leave one to show.
    gs->tierCounters[0] = 2;
    EXPECT_TRUE(shows(frame(), "         1"));
}

// The clock stands still while the game is paused, while input is scripted, while the placement's
// death-signal word is set, and while a voice line plays that the message waited for.
struct PauseCase {
    const char* name;
    int16_t gameMode;
    uint32_t gameFlags;
    bool deathSignal;
    bool voice;
};

class BonusTimerPause : public BonusTimer, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(BonusTimerPause, TheClockStandsStill) {
    const PauseCase& c = GetParam();
    build(60, 1);
    // Set before the first frame, because the message starts the wait for the voice; set later,
    // the line would not be one that the message waited for.
    if (c.voice) voiceState = 3;
    frame(); // the message (the voice wait starts here)
    // The one-frame message is over by now, so it no longer stops the clock and the case's own
    // cause has to.
    gs->gameMode = c.gameMode;
    gs->gameFlags |= c.gameFlags;
    if (c.deathSignal) wr32(timer->placement->raw + 44, signal + image);
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(timeShown(frame()), "1.00") << f;
    // All the causes are lifted, whichever the case used. The next frame must read 1799 frames
    // left, "0 59": the clock goes on at once and has lost nothing during the stop.
    gs->gameMode = 0;
    gs->gameFlags &= ~c.gameFlags;
    wr32(timer->placement->raw + 44, 0);
    voiceState = 0;
    EXPECT_EQ(timeShown(frame()), "0 59");
}

INSTANTIATE_TEST_SUITE_P(Pauses, BonusTimerPause,
                         ::testing::Values(PauseCase{"Paused", 6, 0, false, false},
                                           PauseCase{"ScriptedInput", 0, GAME_SCRIPTED_INPUT, false, false},
                                           PauseCase{"DeathSignal", 0, 0, true, false},
                                           PauseCase{"VoiceLine", 0, 0, false, true}),
                         CaseName());

TEST_F(BonusTimer, TheLastTenSecondsBlinkFiveFramesInFifteen) {
    build(10, 0);
    int hidden = 0;
    for (int f = 0; f < 30; ++f)
        hidden += timeShown(frame()).empty();
    // Thirty frames hold two periods of 15, each with 5 frames blinked off.
    EXPECT_EQ(hidden, 10);
}

// Minutes, then the seconds in two digits, at any length of stage: ten minutes and more read "10.00",
// an hour "60.00". The separator is "." while the frames left modulo 30 are below 15, else a space.
struct LengthCase {
    // The frames left are seconds * 30 - frames. For 601 seconds and 16 frames that is 18014: 600
    // full seconds give 10 minutes and 00, and 18014 modulo 30 is 14, so the separator is a dot.
    const char* name;
    int16_t seconds;
    int frames;
    const char* shown;
};

class BonusTimerLength : public BonusTimer, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(BonusTimerLength, TheTimeReadsMinutesAndTwoDigitSeconds) {
    const LengthCase& c = GetParam();
    build(c.seconds, 0);
    std::vector<std::string> texts;
    // Each pass replaces the texts, so the last frame alone is compared.
    for (int f = 0; f < c.frames; ++f)
        texts = frame();
    EXPECT_EQ(timeShown(texts), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BonusTimerLength,
                         ::testing::Values(LengthCase{"NineFiftyNine", 600, 1, "9 59"},     // 17999 frames
                                           LengthCase{"TenMinutes", 601, 1, "10 00"},       // 18029
                                           LengthCase{"TenMinutesDot", 601, 16, "10.00"},   // 18014
                                           LengthCase{"TenMinutesFive", 606, 16, "10.05"},  // 18164
                                           LengthCase{"AnHour", 3601, 16, "60.00"},         // 108014
                                           LengthCase{"LongestStage", 32767, 1, "546 06"}), // 983009
                         CaseName());

TEST_F(BonusTimer, TimeUpWithoutARewardEndsTheStageAndReturnsToTheHub) {
    build(1, 0);
    // One short of the quota of 3, so no reward stands in the way of the failure.
    gs->tierCounters[0] = 2;
    // The 30 frames bring the clock from 30 to 0, and 0 is not yet time up; the next frame is the
    // one that fails the stage.
    for (int f = 0; f < 30; ++f)
        EXPECT_FALSE(shows(frame(), "\n\n  TIME UP!")) << f;
    frames(1); // the timer falls below 0
    EXPECT_EQ(gs->tierCounters[0], 0u) << "the stage's count is lost";
    for (int f = 0; f < 60; ++f)
        EXPECT_TRUE(shows(frame(), "\n\n  TIME UP!")) << f;
    // Checked on both sides of the 61st frame, to pin the return to the hub to the end of the 60
    // frames of text.
    EXPECT_EQ(std::string(gs->levelImagePath).find("map5"), std::string::npos);
    frames(1);
    EXPECT_NE(std::string(gs->levelImagePath).find("map5"), std::string::npos);
}

TEST_F(BonusTimer, ACountedHigherTierStopsTheFailureAndTheEndedPrizeCompletes) {
    build(1, 0);
    gs->tierCounters[1] = 1;
    // The clock runs out on frame 31, so 40 frames go well past the point where the stage would
    // otherwise fail.
    for (int f = 0; f < 40; ++f)
        EXPECT_FALSE(shows(frame(), "\n\n  TIME UP!")) << f;
    heroFlags() |= kPrizeEnded;
    frames(1);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    for (int f = 0; f < 60; ++f)
        EXPECT_TRUE(shows(frame(), "\n\n  COMPLETE")) << f;
    frames(1);
    EXPECT_NE(std::string(gs->levelImagePath).find("map5"), std::string::npos);
}

// The first reward (an extra life given and its prize ended) runs the stage's signal once, when the
// block marks it with 1010, and shows "GET THE" again.
struct RewardCase {
    const char* name;
    uint32_t marker;
    size_t runs;
};

class BonusTimerReward : public BonusTimer, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(BonusTimerReward, TheFirstRewardRunsTheSignalOnce) {
    const RewardCase& c = GetParam();
    build(60, 3, c.marker);
    // The first quota is met from the start, so the opening message is "GET THE" instead of
    // "COLLECT"; the three frames after it let that message run out.
    gs->tierCounters[0] = 3;
    frames(3);
    EXPECT_FALSE(shows(frame(), kGetThe));
    heroFlags() |= kRewardLife | kPrizeEnded;
    frame();
    // Counts the runs of this frame, since frame() cleared the earlier ones. With the marker 666
    // the signal stays silent, yet the message below still comes.
    EXPECT_EQ(captured().signals.size(), c.runs);
    EXPECT_FALSE(heroFlags() & kPrizeEnded);
    EXPECT_TRUE(shows(frame(), kGetThe));
    // The timer took this bit down when it handled the first reward, so raising it again reports a
    // second ended prize.
    heroFlags() |= kPrizeEnded;
    gs->tierCounters[1] = 0;
    captured().clear();
    frames(1);
    EXPECT_TRUE(captured().signals.empty()) << "only the first reward";
}

INSTANTIATE_TEST_SUITE_P(Markers, BonusTimerReward,
                         ::testing::Values(RewardCase{"Marked", 1010, 1}, RewardCase{"OtherMarker", 666, 0}),
                         CaseName());

TEST_F(BonusTimer, OnTheTrainLevelTheTrainMessageComesFirst) {
    build(60, 4, 1010, 16);
    gs->tierCounters[0] = 3;
    std::vector<std::string> seen;
    for (int f = 0; f < 8; ++f) {
        const auto texts = frame();
        // The train text is tested first, so a frame showing both would count as "train".
        seen.push_back(shows(texts, kTrain) ? "train" : shows(texts, kGetThe) ? "get" : "-");
    }
    // With messages of 4 frames the train text fills four frames, while the "GET THE" after it
    // shows for two.
    EXPECT_EQ(seen, (std::vector<std::string>{"train", "train", "train", "train", "get", "get", "-", "-"}));
}

} // namespace
