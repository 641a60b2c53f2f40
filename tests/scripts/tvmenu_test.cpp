#include "game/core/levelload.h"
#include "game/scripts/shell/tvmenu.h"

#include <vector>

#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

// A menu and three buttons in one placement group, on the hub's theme; each member stands (it has its
// two segment-record lists) and is in view. Their boxes carry no collision, so no probe finds a
// neighbour.
class TvMenu : public ScriptTest {
  protected:
    uint32_t menuPlace = 0;
    std::vector<uint32_t> buttonPlaces;
    Object* menu = nullptr;
    std::vector<Object*> buttons;
    MatrixRecord records[4][2] = {};
    uint32_t selectSignal = 0, backSignal = 0, pressSignal = 0;

    void build(bool ownPress, int16_t levelNumber = 2) {
        level().theme("map_____");
        const uint32_t menuType = type("tvmenu__", "tvmenu__", {}, 0);
        const uint32_t buttonType = type("tvbutn__", "tvbutn__", {}, 40);
        selectSignal = countingSignal(1);
        backSignal = countingSignal(2);
        pressSignal = countingSignal(3);
        menuPlace = level().place(menuType, 0, 0, 0);
        level().params(
            menuPlace,
            ParamBlock().ptr(backSignal).ptr(selectSignal).ptr(0).ptr(0).i16(0).i16(0).i16(0).i16(0).i16(0));
        for (int i = 0; i < 3; ++i) {
            const uint32_t p = level().place(buttonType, int16_t(300 * i), 0, 0);
            level().params(p, ParamBlock().ptr(ownPress && i == 0 ? pressSignal : 0).u32(0).name("play"));
            buttonPlaces.push_back(p);
        }
        level().group({menuPlace, buttonPlaces[0], buttonPlaces[1], buttonPlaces[2]});
        loadOrFail();
        gs->currentLevel = levelNumber;
        menu = spawn(menuPlace);
        for (uint32_t p : buttonPlaces)
            buttons.push_back(spawn(p));
        std::vector<Object*> all = {menu};
        all.insert(all.end(), buttons.begin(), buttons.end());
        for (size_t i = 0; i < all.size(); ++i) {
            all[i]->segmentXforms = &records[i][0];
            all[i]->prevSegmentXforms = &records[i][1];
            all[i]->flags |= OBJ_IN_VIEW;
        }
    }
    TvMenuData& m() { return scriptData<TvMenuData>(menu); }
    TvButtonData& b(int i) { return scriptData<TvButtonData>(buttons[size_t(i)]); }
    // One frame of the menu, then of its buttons, with the raw pad's newly pressed buttons and stick.
    void frame(uint32_t pressed = 0, int32_t x = 0, int32_t y = 0) {
        gs->rawPads[0] = PadState{0, pressed, 0, x, y};
        tvmenuProcess(menu, gs);
        for (Object* o : buttons)
            tvbutnProcess(o, gs);
        gs->frameCount += 1;
    }
    // Frames until the selected button is shown (its appearing frames run out).
    void settle() {
        for (int i = 0; i < 8; ++i)
            frame();
    }
};

TEST_F(TvMenu, ButtonsWithoutNeighboursAreChainedInGroupOrder) {
    build(false);
    frame();
    ASSERT_EQ(m().state, uint32_t(TVMENU_ACTIVE));
    EXPECT_EQ(m().buttonCount, 3);
    EXPECT_EQ(m().active, 1);
    EXPECT_EQ(b(0).selected, 1);
    EXPECT_EQ(findSelectedTvButton(menu), 1) << "group index: the menu is member 0";
    // Below and left go to the next button, above and right back to the one before.
    EXPECT_EQ(b(0).links[TVLINK_BELOW], 2);
    EXPECT_EQ(b(0).links[TVLINK_LEFT], 2);
    EXPECT_EQ(b(0).links[TVLINK_ABOVE], kTvNoLink);
    EXPECT_EQ(b(1).links[TVLINK_ABOVE], 1);
    EXPECT_EQ(b(1).links[TVLINK_RIGHT], 1);
    EXPECT_EQ(b(1).links[TVLINK_BELOW], 3);
    EXPECT_EQ(b(2).links[TVLINK_BELOW], kTvNoLink);
}

TEST_F(TvMenu, TheHubBuildsNoLinks) {
    build(false, kHubLevel);
    frame();
    EXPECT_EQ(m().active, 1);
    for (int i = 0; i < 3; ++i)
        for (uint16_t l : b(i).links)
            EXPECT_EQ(l, kTvNoLink);
}

TEST_F(TvMenu, TheStickMovesTheSelectionAlongALink) {
    build(false);
    settle();
    frame(0, 0, 100); // down
    EXPECT_EQ(b(0).selected, 0);
    EXPECT_EQ(b(1).selected, 1);
    // It restarts at its appear end (kind 0: 4), which the same frame's step turns into its loop.
    EXPECT_EQ(b(1).state, uint32_t(TVBUTN_SHOWN));
    EXPECT_EQ(buttons[1]->texFrame, b(1).loopFirst);
    EXPECT_EQ(b(1).canMove, 0) << "held, the stick waits for the new button's blink to re-arm it";
    frame(0, 0, 100); // still held: no second step
    EXPECT_EQ(b(1).selected, 1);
    frame(0, 100, 0); // turned right: a new push, which steps at once along button 2's right link back
    EXPECT_EQ(b(1).selected, 0);
    EXPECT_EQ(b(0).selected, 1);
}

// A push after the stick came back moves at once, though the button's blink (its odd-model frames)
// has not re-armed it: taps one frame apart each step.
TEST_F(TvMenu, EachPushStepsAtOnceWhateverTheBlink) {
    build(false);
    settle();
    // The selection's model shows even on frames whose count has bit 8 set, which re-arm nothing.
    while (!(gs->frameCount & 8))
        frame();
    frame(0, 0, 100);
    EXPECT_EQ(b(1).selected, 1);
    frame();
    frame(0, 0, 100);
    EXPECT_EQ(b(2).selected, 1);
    frame();
    frame(0, 0, -100);
    EXPECT_EQ(b(1).selected, 1);
}

// Held, the stick moves on when the newly selected button's blink re-arms it: after a full blink of
// 8 odd-model frames counted from the move, even where the button's count was high from an earlier
// selection, so a press of two frames moves once.
TEST_F(TvMenu, AHeldStickMovesOnOnlyAfterAFullBlinkOfTheNewButton) {
    build(false);
    settle();
    while ((gs->frameCount & 15) != 0)
        frame();
    b(1).blinkCount = 7;
    std::vector<int> selected;
    for (int i = 0; i < 24; ++i) {
        frame(0, 0, 100);
        selected.push_back(b(2).selected ? 2 : b(1).selected ? 1 : 0);
    }
    // The selected model shows odd on frames 0..7 of every 16, but not in the move's own frame (the
    // new button's model is set before it turns from appearing to shown): its odd frames are 1..7, then
    // 16, the eighth.
    EXPECT_EQ(selected,
              (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
}

// A button without its own signal makes the menu run its select signal on the next frame.
TEST_F(TvMenu, APressWithoutItsOwnSignalRunsTheMenusSelectNextFrame) {
    build(false);
    settle();
    captured().clear();
    frame(PAD_JUMP);
    EXPECT_EQ(m().pressed, 1);
    EXPECT_TRUE(captured().signals.empty());
    frame();
    ASSERT_EQ(captured().signals.size(), 1u);
    EXPECT_EQ(captured().signals[0].owner, menu);
    EXPECT_EQ(m().pressed, 0);
    EXPECT_EQ(m().active, 1);
}

// A button with its own press signal runs it and deactivates the menu.
TEST_F(TvMenu, APressWithItsOwnSignalRunsItAndDeactivatesTheMenu) {
    build(true);
    settle();
    captured().clear();
    frame(PAD_JUMP);
    ASSERT_EQ(captured().signals.size(), 1u);
    EXPECT_EQ(captured().signals[0].owner, buttons[0]);
    EXPECT_EQ(m().active, 0);
    EXPECT_EQ(b(0).toggle, 1);
}

TEST_F(TvMenu, LookRunsTheBackSignal) {
    build(false);
    settle();
    captured().clear();
    frame(PAD_LOOK);
    ASSERT_EQ(captured().signals.size(), 1u);
    EXPECT_EQ(captured().signals[0].stream, streamOf(backSignal));
}

// Hiding the menu's placement closes every button; PAUSE while closing kills them at once.
TEST_F(TvMenu, AHiddenMenuClosesItsButtonsAndPauseKillsThem) {
    build(false);
    settle();
    placement(menuPlace)->setFlags(placement(menuPlace)->flags() | 0x80);
    frame();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b(i).state, uint32_t(TVBUTN_CLOSING));
    EXPECT_EQ(findActiveTvMenu(gs), nullptr);
    frame();
    EXPECT_FALSE(buttons[0]->flags & OBJ_KILLED) << "still shown and in view";
    frame(PAD_PAUSE);
    for (Object* o : buttons)
        EXPECT_TRUE(o->flags & OBJ_KILLED);
    EXPECT_TRUE(placement(buttonPlaces[0])->flags() & 0x80);
}

} // namespace

namespace {

class CtrlButton : public scriptfix::ScriptTest {};

// The key-binding television pulls the camera back to 3100 and hides the hero; its removal puts both
// back.
TEST_F(CtrlButton, OpensTheBindingScreenAndPutsTheCameraBackAtRemoval) {
    level().theme("map_____");
    const uint32_t p = level().place(type("ctrlbutn", "ctrlbutn", {}, 40), 0, 0, 0);
    loadOrFail();
    gs->camera = &gCamera;
    gs->camera->distanceTarget = 1200;
    Object* tv = spawn(p);
    ASSERT_NE(tv, nullptr);
    EXPECT_TRUE(tv->flags & OBJ_HIDDEN);
    EXPECT_EQ(gs->camera->distanceTarget, kCtrlCameraDistance);
    EXPECT_TRUE(gs->player->flags & OBJ_HIDDEN);
    objectKill(tv);
    frames(1);
    EXPECT_EQ(gs->camera->distanceTarget, 1200);
    EXPECT_FALSE(gs->player->flags & OBJ_HIDDEN);
}

} // namespace
