#include <gtest/gtest.h>

#include <ostream>

#include "game/scripts/common/common.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

constexpr int16_t kFrames3 = 4; // animation 3 has four frames

class AnimSeq : public ScriptTest {
  protected:
    uint32_t seq = 0;

    // A sequence object with animations of 2, 2, 2 and 4 frames, its program and cue table.
    void build(const std::vector<std::array<int16_t, 2>>& program, std::vector<uint32_t> cues = {}) {
        seq = level().place(type("anim", "animseq_", {2, 2, 2, kFrames3}, 20, std::move(cues)), 0, 0, 0);
        ParamBlock b;
        for (const auto& s : program)
            b.i16(s[0]).i16(s[1]);
        level().params(seq, b);
    }
    struct Shown {
        int anim, frame;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* os) { *os << s.anim << ":" << s.frame; }
    };
    std::vector<Shown> run(Object* obj, int n) {
        std::vector<Shown> out;
        for (int i = 0; i < n; ++i) {
            frames();
            out.push_back({obj->anim, obj->frame});
        }
        return out;
    }
    static void add(std::vector<Shown>& v, int anim, std::initializer_list<int> frames) {
        for (int f : frames)
            v.push_back({anim, f});
    }
    static void hold(std::vector<Shown>& v, int anim, int frame, int n) {
        for (int i = 0; i < n; ++i)
            v.push_back({anim, frame});
    }
};

TEST_F(AnimSeq, PlayWaitRestartShowsTheAnimationThenHoldsElevenFramesAndRepeats) {
    build({{1, 3}, {0, 10}, {2, 0}});
    loadOrFail();
    Object* obj = spawn(seq);
    std::vector<Shown> expected;
    add(expected, 3, {0, 1, 2, 3}); // a play step of c frames lasts c frames
    hold(expected, 3, 3, 11);       // a wait of n lasts n + 1
    // The restart goes on with the play step as it stands: the animation wraps to 0 and runs again.
    add(expected, 3, {0, 1, 2, 3});
    hold(expected, 3, 3, 11);
    add(expected, 3, {0, 1});
    EXPECT_EQ(run(obj, int(expected.size())), expected);
}

TEST_F(AnimSeq, WaitPlayRestartHoldsElevenFramesOnlyOnItsFirstPass) {
    build({{0, 10}, {1, 3}, {2, 0}});
    loadOrFail();
    Object* obj = spawn(seq);
    std::vector<Shown> expected;
    hold(expected, 0, 0, 11);
    add(expected, 3, {0, 1, 2, 3});
    hold(expected, 3, 3, 1); // the restart frame: the wait ends at once
    add(expected, 3, {0, 1, 2, 3});
    hold(expected, 3, 3, 1);
    EXPECT_EQ(run(obj, int(expected.size())), expected);
}

TEST_F(AnimSeq, AWaitOfZeroOrLessLastsOneFrame) {
    build({{0, 0}, {1, 3}, {0, -5}, {1, 0}, {2, 0}});
    loadOrFail();
    Object* obj = spawn(seq);
    std::vector<Shown> expected;
    hold(expected, 0, 0, 1);
    add(expected, 3, {0, 1, 2, 3});
    hold(expected, 3, 3, 1);
    add(expected, 0, {0, 1});
    EXPECT_EQ(run(obj, int(expected.size())), expected);
}

TEST_F(AnimSeq, AnUnknownOpEndsTheProgram) {
    build({{0, 1}, {7, 0}, {1, 3}, {2, 0}});
    loadOrFail();
    Object* obj = spawn(seq);
    std::vector<Shown> expected;
    hold(expected, 0, 0, 8);
    EXPECT_EQ(run(obj, 8), expected);
}

TEST_F(AnimSeq, AProgramThatBeginsWithARestartIsCutOffEachFrame) {
    build({{2, 0}, {1, 3}});
    loadOrFail();
    Object* obj = spawn(seq);
    frames(3); // returns: at most kAnimSeqStepsPerFrame steps a frame
    EXPECT_EQ(obj->anim, 0);
}

TEST_F(AnimSeq, TakesOneCuePerFrameWhenItsTimeHasCome) {
    // Cues {time, texture frame}: (0, 5), (3, 6), (3, 7), then one never reached.
    build({{0, 100}}, {0 | 5u << 16, 3 | 6u << 16, 3 | 7u << 16, 0x7FFF});
    loadOrFail();
    Object* obj = spawn(seq);
    EXPECT_TRUE(obj->flags & OBJ_SCRIPT_TEX_FRAME);
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) {
        frames();
        shown.push_back(obj->texFrame);
    }
    // Clock 0 takes the first; clock 3 the second; the third, also due, waits for the next frame.
    EXPECT_EQ(shown, (std::vector<int>{5, 5, 5, 6, 7, 7, 7}));
}

// The cue of time 32767 (the largest an i16 holds) ends the table and is never reached: played past
// 32,767 frames, the last cue's frame holds and neither the end mark nor the words after it are read.
TEST_F(AnimSeq, TheLastCueHoldsPastTheLargestCueTime) {
    // Cues (0, 5), (3, 6), the end mark (32767, 4), then words that are no cue: (0, 9).
    build({{0, 100}, {2, 0}}, {0 | 5u << 16, 3 | 6u << 16, 0x7FFF | 4u << 16, 0 | 9u << 16});
    loadOrFail();
    Object* obj = spawn(seq);
    frames(32760);
    ASSERT_EQ(obj->texFrame, 6);
    for (int n = 32761; n <= 32780; ++n) {
        frames();
        EXPECT_EQ(obj->texFrame, 6) << "frame " << n;
    }
}

TEST_F(AnimSeq, WithoutCuesTheTextureFrameStaysTheEngines) {
    build({{0, 100}});
    loadOrFail();
    Object* obj = spawn(seq);
    EXPECT_FALSE(obj->flags & OBJ_SCRIPT_TEX_FRAME);
}

} // namespace
