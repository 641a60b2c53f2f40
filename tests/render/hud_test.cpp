/*
 * Runs the HUD counters frame by frame and checks the sprites they leave in the ordering table,
 * along with the state kept in the global gHudItems. A value set with hudSetItem starts an item
 * sliding in; each hudDraw then advances the items by one step and draws them, so the tests count
 * frames to reach a given moment. The fixture empties the packets before a frame, so what is read
 * back belongs to that frame alone.
 */
#include "game/render/hud.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/shell/shell.h"
#include "render/hud_fixture.h"

namespace {

using hudfix::Drawn;
using hudfix::spritesAt;

// 240-line units on the screen.
int32_t screenY(int32_t y) {
    return y * 384 / 240;
}

// Half extents, as Drawn holds them: 20 x 3/4 = 15, and 10 x 3/4 = 7.5 floored to 7.
constexpr int32_t kIconH = 15, kDigitH = 7; // 20 and 10 high at scale 1.0, in 3/4 pixels
// Half scale makes 3.75, floored to 3; mirrored it is -3.75, floored to -4. That is why the two
// differ in size as well as sign.
constexpr int32_t kHalfDigitH = 3, kMirroredDigitH = -4;
constexpr int kRestY = 38; // 24 x 384 / 240

class Hud : public ::testing::Test {
  protected:
    // As a member it is built before SetUp runs, so the sprite types and the ordering table are in
    // place when hudInit is called.
    hudfix::HudScene s;
    void SetUp() override { hudInit(); }
    // One frame of the HUD: the sprites it drew.
    std::vector<Drawn> frame() {
        // Without this the sprites of earlier frames would still be linked and be counted again.
        s.newFrame();
        gGameState->frameCount += 1;
        hudDraw();
        return spritesAt(s.table);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

// d is the digit's value, 0 to 9; its picture is that many cells after the one for 0.
Drawn digit(int32_t x, int32_t y, int d, int32_t hh = kDigitH) {
    return {x, y, 10, hh, HUD_CELL_DIGIT0 + d};
}

// Lives show their number at once, without counting up to it. The slide offset shrinks by 4 a
// frame from 48, so frame 1 draws at 24 - 44 = -20 and frame 12 at 24. The icon is drawn first,
// then the ones digit, then the tens.
TEST_F(Hud, LivesSlideInShowTheirNumberStayAndSlideOut) {
    hudSetItem(HUD_LIVES, 12);
    int frameNo = 0;
    // 12 frames down from above the screen, the last at rest.
    for (int f = 1; f <= 12; ++f) {
        const std::vector<Drawn> d = frame();
        ++frameNo;
        const int32_t y = screenY(24 - (48 - 4 * f));
        ASSERT_EQ(d.size(), 3u) << f;
        EXPECT_EQ(d[0], (Drawn{48, y, 20, kIconH, HUD_CELL_LIVES})) << f;
        EXPECT_EQ(d[1], digit(105, y, 2)) << f;
        EXPECT_EQ(d[2], digit(83, y, 1)) << f;
    }
    // The state changes in the same frame that draws the item at rest, so the 90 frames below
    // start with the next one.
    EXPECT_EQ(gHudItems[HUD_LIVES].state, HUD_SHOWN);
    // 90 frames of showing (the last is the first of sliding out, still at rest).
    for (int f = 1; f <= 90; ++f) {
        const std::vector<Drawn> d = frame();
        ASSERT_EQ(d.size(), 3u);
        EXPECT_EQ(d[0].y, kRestY) << f;
    }
    EXPECT_EQ(gHudItems[HUD_LIVES].state, HUD_SLIDING_OUT);
    // Back up over the next 11 frames, then gone.
    for (int f = 1; f <= 11; ++f) {
        const std::vector<Drawn> d = frame();
        ASSERT_EQ(d.size(), 3u) << f;
        EXPECT_EQ(d[0].y, screenY(48 - 4 * f - 24)) << f;
    }
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(gHudItems[HUD_LIVES].state, HUD_HIDDEN);
}

// Going from 17 to 21 takes four steps of three frames, twelve in all; the thirteenth expected
// frame shows the finished number standing still.
TEST_F(Hud, ACountRisesOneUnitEveryThreeFramesFlippingItsDigits) {
    hudSetItem(1, 17);
    frames(12 + 17 * 3); // in, then counted up from 0
    ASSERT_EQ(gHudItems[1].shown, 17);
    hudSetItem(1, 21);
    const int32_t y = kRestY;
    // Ones digit (x 466) and tens digit (x 444) per frame: half height, mirrored, then the next number.
    const std::vector<std::vector<Drawn>> expected = {
        {digit(466, y, 7, kHalfDigitH), digit(444, y, 1)},
        {digit(466, y, 7, kMirroredDigitH), digit(444, y, 1)},
        {digit(466, y, 8), digit(444, y, 1)},
        {digit(466, y, 8, kHalfDigitH), digit(444, y, 1)},
        {digit(466, y, 8, kMirroredDigitH), digit(444, y, 1)},
        {digit(466, y, 9), digit(444, y, 1)},
        // 19 to 20: the tens digit turns with the ones.
        {digit(466, y, 9, kHalfDigitH), digit(444, y, 1, kHalfDigitH)},
        {digit(466, y, 9, kMirroredDigitH), digit(444, y, 1, kMirroredDigitH)},
        {digit(466, y, 0), digit(444, y, 2)},
        {digit(466, y, 0, kHalfDigitH), digit(444, y, 2)},
        {digit(466, y, 0, kMirroredDigitH), digit(444, y, 2)},
        {digit(466, y, 1), digit(444, y, 2)},
        {digit(466, y, 1), digit(444, y, 2)},
    };
    for (size_t f = 0; f < expected.size(); ++f) {
        const std::vector<Drawn> d = frame();
        ASSERT_EQ(d.size(), 3u) << f;
        EXPECT_EQ(d[0], (Drawn{416, y, 20, kIconH, HUD_CELL_GEM_A})) << f;
        EXPECT_EQ(std::vector<Drawn>(d.begin() + 1, d.end()), expected[f]) << "frame " << f + 1;
    }
    // Counting kept it on screen: 90 frames from the last step.
    EXPECT_EQ(gHudItems[1].state, HUD_SHOWN);
    // The last step set the timer back to 90 and the one still frame after it took 1 off.
    EXPECT_EQ(gHudItems[1].timer, 89);
}

// Going down from 17 to 5 takes a single flip, not twelve steps. The old number stays for the two
// turning frames, and the tens digit goes when the new one appears.
TEST_F(Hud, ALowerValueShowsAtOnceAfterOneFlip) {
    hudSetItem(2, 17);
    frames(12 + 17 * 3);
    ASSERT_EQ(gHudItems[2].shown, 17);
    hudSetItem(2, 5);
    const int expectedOnes[4] = {7, 7, 5, 5};
    for (int f = 0; f < 4; ++f) {
        const std::vector<Drawn> d = frame();
        EXPECT_EQ(d[1].cell, HUD_CELL_DIGIT0 + expectedOnes[f]) << f;
        EXPECT_EQ(d.size(), f < 2 ? 3u : 2u) << f; // no tens digit once it reads 5
    }
    EXPECT_EQ(gHudItems[2].shown, 5);
}

// Hiding is what ends the disabled state here: the same hudSetItem call that was ignored before
// hudHideItem takes effect after it.
TEST_F(Hud, ADisabledItemIgnoresValuesUntilHidden) {
    hudDisableItem(3);
    hudSetItem(3, 9);
    EXPECT_EQ(gHudItems[3].target, 0);
    EXPECT_EQ(gHudItems[3].state, HUD_DISABLED);
    EXPECT_TRUE(frame().empty());
    hudHideItem(3);
    hudSetItem(3, 9);
    EXPECT_EQ(gHudItems[3].target, 9);
    EXPECT_EQ(gHudItems[3].state, HUD_SLIDING_IN);
    EXPECT_FALSE(frame().empty());
}

// Four pictures are drawn whatever the value, so 7 fills no more than four and -1 looks like 0.
// Frame 12 is the one read, when the slide has ended.
TEST_F(Hud, HitPointsShowFourPicturesFullOrEmpty) {
    const struct {
        int32_t value;
        int full;
    } cases[] = {{7, 4}, {4, 4}, {2, 2}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // Puts the item back to hidden, so that each value slides in from the start and rests on
        // the twelfth frame.
        hudInit();
        hudSetItem(HUD_HIT_POINTS, c.value);
        frames(11);
        const std::vector<Drawn> d = frame();
        ASSERT_EQ(d.size(), 4u) << c.value;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d[size_t(k)], (Drawn{170 + 56 * k, kRestY, 20, kIconH,
                                           k < c.full ? HUD_CELL_HEART : HUD_CELL_HEART_EMPTY}))
                << c.value << " " << k;
    }
}

// A count moves down by 24 when the one just before it is shown. The third row has item 2 hidden,
// so item 3 stays at the top, while the offset asked for item 2 is still 24 because item 1 is
// shown.
TEST_F(Hud, CollectCountsStackBelowTheOnesShown) {
    const struct {
        bool shown[3];
        int32_t offset[3];
    } cases[] = {
        {{true, true, true}, {0, 24, 24}},
        {{false, true, true}, {0, 0, 24}},
        {{true, false, true}, {0, 24, 0}},
    };
    for (const auto& c : cases) {
        hudInit();
        for (int k = 0; k < 3; ++k)
            if (c.shown[k]) hudSetItem(1 + k, 3);
        frames(11);
        std::vector<int32_t> ys;
        // Keeps the gem pictures and drops the digits, leaving one height per count shown.
        for (const Drawn& d : frame())
            if (d.cell >= HUD_CELL_GEM_A && d.cell < HUD_CELL_GEM_A + 3) ys.push_back(d.y);
        std::vector<int32_t> expected;
        for (int k = 0; k < 3; ++k)
            if (c.shown[k]) expected.push_back(screenY(24 + c.offset[k]));
        EXPECT_EQ(ys, expected);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(hudStackOffset(1 + k), c.offset[k]) << k;
    }
}

// Sliding in, an item sits at 24 - slide; sliding out, at slide - 24. To turn round without a
// jump, the slide must become 48 minus itself: 48 - 36 = 12, and both formulas give a height of
// 12.
TEST_F(Hud, ANewValueWhileSlidingOutTurnsBackFromWhereItIs) {
    hudSetItem(HUD_LIVES, 3);
    frames(12 + 90 + 2); // two frames into sliding out
    ASSERT_EQ(gHudItems[HUD_LIVES].state, HUD_SLIDING_OUT);
    ASSERT_EQ(gHudItems[HUD_LIVES].slide, 40);
    const int32_t y = frame()[0].y;
    EXPECT_EQ(y, screenY(36 - 24));
    hudSetItem(HUD_LIVES, 4);
    EXPECT_EQ(gHudItems[HUD_LIVES].slide, 12);
    // 24 - 8, 24 - 4, at rest.
    EXPECT_EQ(frame()[0].y, screenY(16));
    EXPECT_EQ(frame()[0].y, screenY(20));
    EXPECT_EQ(frame()[0].y, kRestY);
    EXPECT_EQ(gHudItems[HUD_LIVES].state, HUD_SHOWN);
}

// For these two items the value is a waiting time in frames, not a number to show.
TEST_F(Hud, BonusPicturesWaitInTheMiddleMoveToTheCornerAndStay) {
    hudSetItem(HUD_BTIMER_BIG, 5);
    hudSetItem(HUD_BTIMER_CLOCK, 5);
    const Drawn bigCentre{320, screenY(150), 40, 30, HUD_CELL_GEM_A};
    const Drawn clockCentre{250, screenY(140), 21, 38, HUD_CELL_CLOCK};
    // The value's frames in the middle (the last is the first of the move).
    for (int f = 1; f <= 5; ++f)
        EXPECT_EQ(frame(), (std::vector<Drawn>{bigCentre, clockCentre})) << f;
    // 20 frames to the corners, each a step nearer.
    Drawn lastBig = bigCentre, lastClock = clockCentre;
    // Stops at 19, the last frame still moving: 320 - 190 / 20 = 311, one pixel short of the
    // corner. The divisions truncate, so the path has to be computed from the start point, not by
    // adding a rounded step.
    for (int f = 1; f < 20; ++f) {
        const std::vector<Drawn> d = frame();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].x, 320 - f * 10 / 20) << f;
        EXPECT_EQ(d[0].y, screenY(150 + f * 80 / 20)) << f;
        EXPECT_EQ(d[1].x, 250 + f * 150 / 20) << f;
        EXPECT_EQ(d[1].y, screenY(140 + f * 85 / 20)) << f;
        lastBig = d[0];
        lastClock = d[1];
    }
    EXPECT_EQ(lastBig.x, 311);
    // Parked for as long as nobody hides them.
    frames(500);
    const std::vector<Drawn> parked = frame();
    EXPECT_EQ(parked, (std::vector<Drawn>{{310, screenY(230), 40, 30, HUD_CELL_GEM_A},
                                          {400, screenY(225), 21, 38, HUD_CELL_CLOCK}}));
    hudHideAll();
    EXPECT_TRUE(frame().empty());
}

// One call to the overlay function must step the HUD exactly once: the slide falls from 48 to 44.
TEST_F(Hud, TheShellsOverlayStepsAndDrawsTheHudEachFrame) {
    hudSetItem(HUD_HIT_POINTS, 2);
    gameModeOverlays(gGameState, s.table);
    EXPECT_EQ(gHudItems[HUD_HIT_POINTS].slide, 44);
    EXPECT_EQ(spritesAt(s.table).size(), 4u);
}

// Disabled items are reset too: item 6 was disabled just before, yet it must read hidden like the
// rest.
TEST_F(Hud, InitHidesEveryItem) {
    for (int item = 0; item < kHudItems; ++item)
        hudSetItem(item, 2);
    hudDisableItem(6);
    hudInit();
    for (const HudItem& h : gHudItems) {
        EXPECT_EQ(h.state, HUD_HIDDEN);
        EXPECT_EQ(h.shown, 0);
    }
    EXPECT_TRUE(frame().empty());
}

} // namespace
