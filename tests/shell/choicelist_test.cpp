#include "game/shell/choicelist.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/render/text.h"
#include "shell/shell_fixture.h"

namespace {

const char* const kItems[] = {"YES", "NO", "MAYBE"};

class ChoiceList : public ShellLevel {
  protected:
    void SetUp() override {
        ShellLevel::SetUp();
        gs->frameCount = 100;
    }
    // One frame with the raw pad's newly pressed and released words and pad 0's stick.
    void frame(uint32_t pressed = 0, uint32_t released = 0, int32_t stickY = 0) {
        clearTextQueue();
        gs->rawPads[0].pressed = pressed;
        gs->rawPads[0].released = released;
        gs->pads[0].y = stickY;
        choiceListUpdate(gs, kItems, 3, &cursor, &result, -1);
        gs->frameCount += 1;
    }
    int32_t cursor = 0;
    uint32_t result = 0xFFFF;
};

TEST_F(ChoiceList, AButtonHeldFromBeforeAndReleasedInTheFirstFifteenFramesChoosesNothing) {
    frame(PAD_JUMP);
    for (int i = 0; i < 9; ++i)
        frame();
    frame(0, PAD_JUMP);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(result, 0xFFFFu);
    frame(PAD_JUMP);
    frame();
    frame(0, PAD_JUMP);
    EXPECT_EQ(result, uint32_t(CHOICE_JUMP));
}

TEST_F(ChoiceList, AReleaseWithoutItsPressSinceTheStartChoosesNothing) {
    for (int i = 0; i < 20; ++i)
        frame();
    frame(0, PAD_TONGUE);
    EXPECT_EQ(result, 0xFFFFu);
}

TEST_F(ChoiceList, JumpAndTongueReleasedTogetherGiveThree) {
    for (int i = 0; i < 16; ++i)
        frame();
    frame(PAD_JUMP | PAD_TONGUE);
    frame(0, PAD_JUMP | PAD_TONGUE);
    EXPECT_EQ(result, 3u);
}

TEST_F(ChoiceList, InputIsIgnoredUntilFifteenFramesAfterTheStartFrame) {
    for (int i = 0; i < 15; ++i)
        frame(i == 14 ? uint32_t(PAD_LOOK) : 0u); // pressed 14 frames after the start: not noted
    frame(0, PAD_LOOK);                           // 15 after: still guarded
    EXPECT_EQ(result, 0xFFFFu);
    frame(PAD_LOOK); // 16 after
    frame(0, PAD_LOOK);
    EXPECT_EQ(result, uint32_t(CHOICE_LOOK));
}

// A push moves the cursor at once; held, the stick moves it again every fourth frame, and it stops at
// the ends without wrapping.
TEST_F(ChoiceList, APushMovesAtOnceAndAHeldStickEveryFourthFrameStoppingAtTheEnd) {
    for (int i = 0; i <= kChoiceListGuardFrames; ++i)
        frame();
    std::vector<int32_t> cursors;
    for (int i = 0; i < 10; ++i) {
        frame(0, 0, 127);
        cursors.push_back(cursor);
    }
    EXPECT_EQ(cursors, (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(gShellRecord.sounds.size(), 2u);
    EXPECT_EQ(gShellRecord.sounds.at(0), (PlayedSound{kChoiceListSound, 91, 64, 0}));
    for (int i = 0; i < 12; ++i)
        frame(0, 0, -127);
    EXPECT_EQ(cursor, 0);
}

// Pushes of one frame, one frame apart, each move one step at the push.
TEST_F(ChoiceList, EachShortPushMovesOneStepAtOnce) {
    for (int i = 0; i <= kChoiceListGuardFrames; ++i)
        frame();
    for (int32_t stick : {127, -127, 127, 127, -127}) {
        const int32_t before = cursor;
        frame(0, 0, stick);
        EXPECT_EQ(cursor, before + (stick > 0 ? 1 : -1));
        frame();
    }
}

// A stick held from before the list moves nothing until let go; then a push moves at once.
TEST_F(ChoiceList, AStickHeldFromBeforeTheListMovesNothingUntilLetGo) {
    for (int i = 0; i < 30; ++i)
        frame(0, 0, 127);
    EXPECT_EQ(cursor, 0);
    frame();
    frame(0, 0, 127);
    EXPECT_EQ(cursor, 1);
}

TEST_F(ChoiceList, AFrameNotShownStartsTheGuardAgain) {
    for (int i = 0; i < 20; ++i)
        frame();
    gs->frameCount += 5; // not shown for five frames
    frame(PAD_JUMP);
    frame(0, PAD_JUMP);
    EXPECT_EQ(result, 0xFFFFu);
}

TEST_F(ChoiceList, ItemsAreCentredBigLinesFortyEightApartWithTheCursorHighlighted) {
    cursor = 1;
    frame();
    struct Line {
        int x;
        int y;
        int colour;
    };
    std::vector<Line> starts;
    for (int i = 0; i < gGlyphQueue.count; ++i) {
        const GlyphEntry& e = gGlyphQueue.entries[i];
        if (starts.empty() || starts.back().y != e.y) starts.push_back({e.x, e.y, e.colour});
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].x, (512 - 2 * 42) / 2);
    EXPECT_EQ(starts[2].x, (512 - 4 * 42) / 2);
    EXPECT_EQ(starts[0].y, 63 * 384 / 240);
    EXPECT_EQ(starts[1].y, (63 + 48) * 384 / 240);
    EXPECT_EQ(starts[1].colour, 2);
    EXPECT_EQ(starts[0].colour, 0);
}

} // namespace
