/*
 * Drives a hint sign through its life: spinning at rest, opened by a hit, showing a panel with
 * text, then slowing down and closing. open() builds the level, loads it, spawns the sign and hits
 * it; turn() then runs one frame and returns how far the sign rotated. That rotation serves as the
 * readout of the state: 64 at rest, 300 while open, and 6 less with each closing frame. The quads
 * and texts in captured() tell whether the panel was drawn.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint32_t kGameFlagNoHints = 0x2000;

class HintPanel : public ScriptTest {
  protected:
    uint32_t sign = 0, line0 = 0;

    // A sign at the origin; with a block: panel (20, 30)-(80, 60) percent, open for `openFrames`, two
    // lines.
    void build(bool withBlock = true, int16_t openFrames = 50) {
        sign = level().place(type("qmark", "qmark___", {}, 30), 0, 0, 0);
        if (!withBlock) return;
        line0 = level().text("Hit_the_switch");
        const uint32_t line1 = level().text("to_open_the_door_");
        // After the four percentages come the open time and the number of lines, then for each
        // line its x and y percent and its text pointer.
        level().params(sign, ParamBlock()
                                 .i16(20)
                                 .i16(30)
                                 .i16(80)
                                 .i16(60)
                                 .i16(openFrames)
                                 .i16(2)
                                 .i16(25)
                                 .i16(35)
                                 .ptr(line0)
                                 .i16(25)
                                 .i16(45)
                                 .ptr(line1));
    }
    Object* open(bool withBlock = true, int16_t openFrames = 50) {
        build(withBlock, openFrames);
        // ASSERT_TRUE needs a function that returns void, so a failed load is reported here
        // without stopping the helper.
        EXPECT_TRUE(load());
        Object* obj = spawn(sign);
        // The hit opens the panel but draws nothing yet; callers must run a frame before they look
        // at the quads.
        hit(obj, kContactHit, 8);
        return obj;
    }
    // The sign's turn in the next frame.
    int32_t turn(Object* obj) {
        // The mask keeps the difference right when the angle wraps: from 4000 to 204 is -3796, and
        // -3796 & 4095 is 300.
        const int32_t before = obj->rot.z;
        frames();
        return (obj->rot.z - before) & 4095;
    }
};

TEST_F(HintPanel, AHitOpensTheGreyPanelWithItsLinesSpacedAndLeavesTheTextAlone) {
    Object* obj = open();
    frames();
    ASSERT_EQ(captured().quads.size(), 1u);
    const Quad& q = captured().quads[0];
    // Percent of 512 and 384, integer division: 20 -> 102, 30 -> 115, 80 -> 409, 60 -> 230.
    EXPECT_EQ(q.xy, (std::array<int16_t, 8>{102, 115, 409, 115, 102, 230, 409, 230}));
    EXPECT_EQ(q.rgb, (std::array<uint8_t, 3>{160, 160, 160}));
    EXPECT_EQ(q.mode, 2u);
    EXPECT_EQ(q.entry, 2);
    ASSERT_EQ(captured().texts.size(), 2u);
    // Underscores are drawn as spaces, a trailing one included, while the string in level memory
    // keeps them, as the check on line0 shows.
    EXPECT_EQ(captured().texts[0].text, "Hit the switch");
    EXPECT_EQ(captured().texts[0].x, 128); // 25% of 512
    EXPECT_EQ(captured().texts[0].y, 134); // 35% of 384
    EXPECT_EQ(captured().texts[1].text, "to open the door ");
    EXPECT_EQ(captured().texts[1].y, 172);
    EXPECT_STREQ(at<char>(line0), "Hit_the_switch");
    (void)obj;
}

TEST_F(HintPanel, APlacementWithoutABlockShowsTheDefaultPanel) {
    open(false);
    frames();
    ASSERT_EQ(captured().quads.size(), 1u);
    // These numbers fit a panel from (10, 80) to (90, 95) percent with its line at (15, 83): 83%
    // of 384 is 318.72, cut to 318.
    EXPECT_EQ(captured().quads[0].xy, (std::array<int16_t, 8>{51, 307, 460, 307, 51, 364, 460, 364}));
    ASSERT_EQ(captured().texts.size(), 1u);
    EXPECT_EQ(captured().texts[0].text, "No Help Here");
    EXPECT_EQ(captured().texts[0].x, 76);
    EXPECT_EQ(captured().texts[0].y, 318);
}

TEST_F(HintPanel, SpinsAtRestUntilHitAndOnlyTheHerosAttackOpensIt) {
    build();
    loadOrFail();
    Object* obj = spawn(sign);
    EXPECT_EQ(turn(obj), 64);
    // Three contacts that must not open the panel come before a single turn: a class below 8, a
    // contact of another kind, and a class-8 hit by another object.
    hit(obj, kContactHit, 7);
    hit(obj, kContactStoodOn, 8);
    Object* other = spawn(sign); // another object's class-8 hit
    hit(obj, kContactHit, 8, other);
    EXPECT_EQ(turn(obj), 64);
    EXPECT_TRUE(captured().quads.empty());
    hit(obj, kContactHit, 8);
    EXPECT_EQ(turn(obj), 300);
    EXPECT_EQ(captured().quads.size(), 1u);
}

struct ReachCase {
    const char* name;
    int16_t x, y, z;
    bool stays;
};

class HintPanelReach : public HintPanel, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(HintPanelReach, StaysWhileTheHeroIsWithinAThousand) {
    Object* obj = open();
    heroAt(GetParam().x, GetParam().y, GetParam().z);
    // The sign stands at the origin, so the case's coordinates are the hero's offset. 294 is the
    // first closing step, 300 - 6. In TheRootIsFloored the squares sum to 1000001, whose root of
    // about 1000.0005 is floored to 1000 and still counts as within reach.
    EXPECT_EQ(turn(obj), GetParam().stays ? 300 : 294);
}

INSTANTIATE_TEST_SUITE_P(Distances, HintPanelReach,
                         ::testing::Values(ReachCase{"AtAThousandStays", 1000, 0, 0, true},
                                           ReachCase{"AtAThousandAndOneCloses", 0, -1001, 0, false},
                                           ReachCase{"SixEightHundredIsAThousand", 600, 800, 0, true},
                                           ReachCase{"TheRootIsFloored", 600, 800, 1, true},
                                           ReachCase{"OnTopStays", 0, 0, 0, true}),
                         CaseName());

TEST_F(HintPanel, StaysOpenForItsFramesThenSlowsAndClosesFortyFramesLater) {
    Object* obj = open(true, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(turn(obj), 300) << i;
    // The stay counter has run out: closing begins, the spin falls by 6 a frame.
    int drawn = 0, frame = 0;
    // The bound of 60 ends the loop even if the spin never returns to 64.
    for (; frame < 60; ++frame) {
        captured().quads.clear();
        const int32_t t = turn(obj);
        drawn += captured().quads.empty() ? 0 : 1;
        // Drawing is counted before this exit. Frames 0 to 39 turn 294 down to 60, and frame 40
        // turns 64 but still draws, which makes 41.
        if (t == 64) break;
        EXPECT_EQ(t, 300 - 6 * (frame + 1));
    }
    // Drawn in the frame closing began and the 40 after it, when the speed 60 is below 65.
    EXPECT_EQ(drawn, 41);
    EXPECT_EQ(frame, 40);
    captured().quads.clear();
    EXPECT_EQ(turn(obj), 64);
    EXPECT_TRUE(captured().quads.empty());
}

TEST_F(HintPanel, ZeroOpenFramesStartsClosingOnTheFirstFrame) {
    Object* obj = open(true, 0);
    // The open time is used up at once, yet the panel is still drawn in this closing frame.
    EXPECT_EQ(turn(obj), 294);
    EXPECT_EQ(captured().quads.size(), 1u);
}

TEST_F(HintPanel, AHitWhileOpenStartsTheOpenTimeAgain) {
    Object* obj = open(true, 2);
    EXPECT_EQ(turn(obj), 300);
    hit(obj, kContactHit, 8);
    // One of the two open frames was already spent. Without the restart the second of these turns
    // would be 294.
    EXPECT_EQ(turn(obj), 300);
    EXPECT_EQ(turn(obj), 300);
    EXPECT_EQ(turn(obj), 294);
}

TEST_F(HintPanel, HintsOffSpinsTheSignButShowsNoPanel) {
    Object* obj = open();
    // The flag is raised after the panel has opened, so the sign keeps its open speed and only the
    // drawing stops.
    gs->gameFlags |= kGameFlagNoHints;
    EXPECT_EQ(turn(obj), 300);
    EXPECT_TRUE(captured().quads.empty());
    EXPECT_TRUE(captured().texts.empty());
}

} // namespace
