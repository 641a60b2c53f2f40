// A look that the level's camera rows meet, played through the real loop on the demo's kung-fu level
// with the keys a player uses: the hero stands at his start, Space (LOOK) held there puts him into the
// look view, and the level's event rows run through the command table while he looks: a camera timer set
// just before the look and ending during it, or a camera mode saved during the look and restored after
// it. Whatever they do, once LOOK is let go the camera is in the mode under the look, the hero walks
// with W, Escape opens the pause, and the camera's stack is as deep as before the rows ran.
#include "tools/lib/demo_kungfu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/events/commands.h"
#include "game/player/player.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

// Space held from 170 to 220 (the look view from 179), W from 240 to 250, Escape at 270.
constexpr uint32_t kLookFrom = 170, kLookTo = 220;
constexpr uint32_t kWalkFrom = 240, kWalkTo = 250;
constexpr uint32_t kEscapeAt = 270;
constexpr int kFrames = 290;
// The stack and mode are taken at the end of this frame, before any row runs and before the look.
constexpr int kBeforeFrame = int(kLookFrom) - 3;

std::string script() {
    return "# LOOK held at the start; W, then Escape.\n" + std::to_string(kLookFrom) + " keydown 0x20\n" +
           std::to_string(kLookTo) + " keyup 0x20\n" + std::to_string(kWalkFrom) + " keydown W\n" +
           std::to_string(kWalkTo) + " keyup W\n" + std::to_string(kEscapeAt) + " keydown 27\n" +
           std::to_string(kEscapeAt + 1) + " keyup 27\n";
}

// An event row of the level run at the end of a game frame, as a stream runs it: the row's number and
// its argument word.
struct Row {
    int frame;
    uint32_t row, argument;
};

struct Case {
    const char* name;
    std::vector<Row> rows;
    // The frame by which the look has ended: the timer's end while LOOK is still held, else the
    // let-go of LOOK.
    bool endsWhileHeld;
};

struct Seen {
    const Case* c = nullptr;
    int frame = 0;
    int32_t depthBefore = -2, modeBefore = -1; // at the end of kBeforeFrame
    int lookFrame = -1;                        // the first frame that ended in the look view
    int lookEnd = -1;                          // the first frame after it that did not
    int32_t heroAtLookEnd = -1, cameraAtLookEnd = -1;
    int timerEnd = -1; // the frame the camera timer reached 0 in
    bool timerEndInLook = false;
    int lookAfter = -1; // a frame after the look's end that ended in the look view (camera or hero)
    int32_t depthAfter = -2, modeAfter = -1; // just before W
    int16_t yBeforeWalk = 0, yAfterWalk = 0;
    int pauseFrame = -1;
    uint32_t lastTimer = 0;
};
Seen gSeen;

bool inLookView(const GameState* gs) {
    return gs->camera->mode == CAMERA_MODE_LOOK || playerMovementMode(gs->player) == PLAYER_MODE_WARP;
}

void observe(GameState* gs) {
    Seen& s = gSeen;
    const int f = s.frame++;
    const CameraState* cam = gs->camera;
    Object* hero = gs->player;
    const bool look = inLookView(gs);
    // Judged on the frame before: whether the look was under way when the timer's end came.
    if (s.lastTimer >= 1 && cam->timer == 0 && s.timerEnd < 0) {
        s.timerEnd = f;
        s.timerEndInLook = s.lookFrame >= 0 && s.lookEnd < 0;
    }
    s.lastTimer = cam->timer;
    if (f == kBeforeFrame) {
        s.depthBefore = cam->stack.depth;
        s.modeBefore = cam->mode;
    }
    if (s.lookFrame < 0 && look) s.lookFrame = f;
    if (s.lookFrame >= 0 && s.lookEnd < 0 && !look) {
        s.lookEnd = f;
        s.heroAtLookEnd = playerMovementMode(hero);
        s.cameraAtLookEnd = cam->mode;
    } else if (s.lookEnd >= 0 && look && s.lookAfter < 0) {
        s.lookAfter = f;
    }
    if (f == int(kWalkFrom) - 1) {
        s.yBeforeWalk = hero->pos.y;
        s.depthAfter = cam->stack.depth;
        s.modeAfter = cam->mode;
    }
    if (f == int(kWalkTo)) s.yAfterWalk = hero->pos.y;
    if (s.pauseFrame < 0 && gs->gameMode == GAME_MODE_PAUSE) s.pauseFrame = f;
    for (const Row& r : s.c->rows) {
        if (r.frame != f) continue;
        uint32_t words[2] = {r.row, r.argument};
        EventCommandTable[r.row].handler(hero, words);
        if (r.row == EV_CAMERA_TIMER) s.lastTimer = cam->timer;
    }
}

class DemoLookCamera : public DemoBoot, public ::testing::WithParamInterface<Case> {};

TEST_P(DemoLookCamera, LookLetGoGivesTheWalkThePauseAndTheModeUnderTheLook) {
    const Case& c = GetParam();
    bootLevel = kDemoKungfuLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(script(), input, error)) << error;
    gSeen = Seen{};
    gSeen.c = &c;
    boot(kFrames, observe);
    const Seen& s = gSeen;

    ASSERT_EQ(s.lookFrame, int(kLookFrom + kCameraLookFrames - 1)) << "the look view never started";
    ASSERT_GE(s.lookEnd, 0) << "the look never ended";
    if (c.endsWhileHeld) {
        // The timer ends while the hero looks, and its restore ends the look in that frame, as its
        // release would: the camera in the mode under it, the hero in normal play.
        ASSERT_TRUE(s.timerEndInLook) << "the timer ended at frame " << s.timerEnd << ", not in the look";
        EXPECT_EQ(s.lookEnd, s.timerEnd);
        EXPECT_LT(s.lookEnd, int(kLookTo));
    } else {
        EXPECT_EQ(s.lookEnd, int(kLookTo));
    }
    EXPECT_EQ(s.heroAtLookEnd, PLAYER_MODE_NORMAL);
    EXPECT_EQ(s.cameraAtLookEnd, s.modeBefore);
    // Nothing brings the look view back: LOOK still held, its let-go, or the rows that follow.
    EXPECT_EQ(s.lookAfter, -1) << "in the look view again at frame " << s.lookAfter;
    // The rows' save and restore leave the stack as they found it.
    EXPECT_EQ(s.modeAfter, s.modeBefore);
    EXPECT_EQ(s.depthAfter, s.depthBefore);
    // W walks the hero (up the corridor, toward +y) and Escape opens the pause in the frame it is pressed.
    EXPECT_GT(s.yAfterWalk, s.yBeforeWalk + 50);
    EXPECT_EQ(s.pauseFrame, int(kEscapeAt));
}

// The timer of 25 frames set two frames before Space ends about 15 frames into the look; the save at
// frame 190 comes in the middle of the look and the restore after LOOK is let go, before W.
INSTANTIATE_TEST_SUITE_P(
    Rows, DemoLookCamera,
    ::testing::Values(Case{"TimerEndsInTheLook", {{int(kLookFrom) - 2, EV_CAMERA_TIMER, 25}}, true},
                      Case{"ModeSavedInTheLook",
                           {{190, EV_CAMERA_SAVE, CAMERA_SAVE_MODE},
                            {232, EV_CAMERA_RESTORE, CAMERA_SAVE_MODE}},
                           false},
                      Case{"TimerSetInTheLook", {{190, EV_CAMERA_TIMER, 40}}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
