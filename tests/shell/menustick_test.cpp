/*
 * Feeds runs of stick directions to the menu stick and compares the steps that come back, frame by
 * frame. A table drives most of the rule: steps() reads one direction per frame on a stick set up
 * by menuStickStart, and the tests after it number the frames by hand to repeat or skip one. The
 * stick carries its state from read to read, so the frame numbers matter as much as the
 * directions.
 */
#include "game/shell/menustick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The steps of a run of frames, one direction read per frame from frame 100 on.
std::vector<int32_t> steps(MenuStick& stick, const std::vector<int32_t>& directions, MenuRepeat repeat,
                           uint32_t first = 100) {
    std::vector<int32_t> out;
    // The number goes up by one per read, since a jump in it would make the stick start again and
    // swallow a push.
    uint32_t frame = first;
    for (int32_t d : directions)
        out.push_back(menuStickStep(stick, frame++, d, repeat));
    return out;
}

struct StickCase {
    const char* name;
    MenuRepeat repeat;
    std::vector<int32_t> directions; // from the start, frame by frame
    std::vector<int32_t> steps;
};

class MenuStickSteps : public ::testing::TestWithParam<StickCase> {};

TEST_P(MenuStickSteps, FollowTheRule) {
    MenuStick stick{};
    menuStickStart(stick);
    EXPECT_EQ(steps(stick, GetParam().directions, GetParam().repeat), GetParam().steps);
}

// With repeat {3, 2} the push at index 1 steps again 3 frames later at index 4, then 2 frames
// later at index 6. With {2, 0} the push at index 1 repeats at index 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuStickSteps,
    ::testing::Values(
        StickCase{"APushStepsAtOnceAndHeldOnlyOnceWithoutRepeat",
                  kMenuNoRepeat,
                  {0, 1, 1, 1, 0, 1},
                  {0, 1, 0, 0, 0, 1}},
        StickCase{"ATurnWithoutLettingGoIsAPush", kMenuNoRepeat, {0, 1, -1, -1, 1}, {0, 1, -1, 0, 1}},
        StickCase{"HeldFromBeforeTheStartNothingUntilLetGo", {2, 2}, {1, 1, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 1}},
        StickCase{"RepeatsFromFirstThenByPeriod", {3, 2}, {0, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 0, 1, 0}},
        StickCase{"APeriodOfZeroRepeatsByFirst", {2, 0}, {0, -1, -1, -1, -1}, {0, -1, 0, -1, 0}}),
    [](const ::testing::TestParamInfo<StickCase>& info) { return info.param.name; });

TEST(MenuStick, ASecondReadInTheSameFrameStepsNothing) {
    MenuStick stick{};
    EXPECT_EQ(menuStickStep(stick, 10, 0, kMenuNoRepeat), 0);
    EXPECT_EQ(menuStickStep(stick, 11, 1, kMenuNoRepeat), 1);
    EXPECT_EQ(menuStickStep(stick, 11, 1, kMenuNoRepeat), 0);
    // The second read of frame 11 gives no step, yet the push of that frame is still reported.
    EXPECT_TRUE(menuStickPushed(stick));
}

// A read that does not follow the previous frame's (the screen was not shown between) starts again: a
// direction held then is held from before.
TEST(MenuStick, AGapBetweenReadsStartsAgain) {
    MenuStick stick{};
    EXPECT_EQ(menuStickStep(stick, 10, 0, kMenuNoRepeat), 0);
    EXPECT_EQ(menuStickStep(stick, 15, 1, kMenuNoRepeat), 0);
    EXPECT_FALSE(menuStickPushed(stick));
    EXPECT_EQ(menuStickStep(stick, 16, 0, kMenuNoRepeat), 0);
    EXPECT_EQ(menuStickStep(stick, 17, 1, kMenuNoRepeat), 1);
}

TEST(MenuStick, AxisGivesTheDirection) {
    EXPECT_EQ(menuStickAxis(-128), -1);
    EXPECT_EQ(menuStickAxis(0), 0);
    EXPECT_EQ(menuStickAxis(1), 1);
    EXPECT_EQ(menuStickAxis(127), 1);
}

} // namespace
