// A hurt in the LOOK view, played through the real loop on the demo's kung-fu level with the keys a
// player uses: the hero walks onto the bed of spikes while they are sunk, Space (LOOK) held there puts
// him into the look view, and the spikes rising out of the floor hurt him while he looks. The hurt ends
// the look: the camera is back in its mode, the hero in normal play, LOOK still held does nothing, and
// once it is let go W walks the hero and Escape opens the pause.
#include "tools/lib/demo_kungfu.h"

#include <gtest/gtest.h>

#include <string>

#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/player/player.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

// The frames of the keys. W walks the hero from his start onto the spikes' bed in the frames they are
// sunk and stops him there; Space is held from just after, longer than the 10 frames that start the look,
// past the spikes' rising, and let go well after the hurt; W again, then Escape.
constexpr uint32_t kWalkFrom = 158, kWalkTo = 230;
constexpr uint32_t kLookFrom = 232, kLookTo = 263;
constexpr uint32_t kWalkAgainFrom = 270, kWalkAgainTo = 280;
constexpr uint32_t kEscapeAt = 290;
constexpr int kFrames = 320;

std::string script() {
    return "# Onto the spikes' bed; LOOK held while they rise; W, then Escape.\n" +
           std::to_string(kWalkFrom) + " keydown W\n" + std::to_string(kWalkTo) + " keyup W\n" +
           std::to_string(kLookFrom) + " keydown 0x20\n" + std::to_string(kLookTo) + " keyup 0x20\n" +
           std::to_string(kWalkAgainFrom) + " keydown W\n" + std::to_string(kWalkAgainTo) + " keyup W\n" +
           std::to_string(kEscapeAt) + " keydown 27\n" + std::to_string(kEscapeAt + 1) + " keyup 27\n";
}

struct Seen {
    int frame = 0;           // the game frame the observer sees next
    int lookFrame = -1;      // the first frame that ended in the look view
    int hurtFrame = -1;      // the frame the hero lost a hit point in
    bool hurtInLook = false; // the frame before the hurt ended in the look view
    int32_t hitPoints = -1;
    int32_t depthBeforeLook = -2, zoomBeforeLook = -1;
    // At the end of the hurt's frame.
    int32_t cameraAtHurt = -1, heroAtHurt = -1, depthAtHurt = -2;
    int lookAgainFrame = -1;  // the first frame after the hurt that ended in the look view
    int heroNotNormal = -1;   // a frame between LOOK let go and Escape with the hero out of normal play
    int32_t zoomAtLetGo = -1; // the zoom at the end of the frame LOOK was let go in
    int16_t yBeforeWalk = 0, yAfterWalk = 0;
    int pauseFrame = -1; // the first frame that ended paused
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
    if (s.lookFrame < 0 && !look) {
        s.depthBeforeLook = cam->stack.depth;
        s.zoomBeforeLook = int32_t(cam->zoom);
    }
    if (s.lookFrame < 0 && look) s.lookFrame = f;
    if (s.hurtFrame < 0 && s.hitPoints >= 0 && gs->hitPoints < s.hitPoints) {
        s.hurtFrame = f;
        s.cameraAtHurt = cam->mode;
        s.heroAtHurt = playerMovementMode(hero);
        s.depthAtHurt = cam->stack.depth;
    } else if (s.hurtFrame >= 0 && look && s.lookAgainFrame < 0) {
        s.lookAgainFrame = f;
    }
    if (s.hurtFrame < 0) s.hurtInLook = look;
    s.hitPoints = gs->hitPoints;
    if (f == int(kLookTo)) s.zoomAtLetGo = int32_t(cam->zoom);
    if (f > int(kLookTo) && f < int(kEscapeAt) && playerMovementMode(hero) != PLAYER_MODE_NORMAL &&
        s.heroNotNormal < 0)
        s.heroNotNormal = f;
    if (f == int(kWalkAgainFrom) - 1) s.yBeforeWalk = hero->pos.y;
    if (f == int(kWalkAgainTo)) s.yAfterWalk = hero->pos.y;
    if (s.pauseFrame < 0 && gs->gameMode == GAME_MODE_PAUSE) s.pauseFrame = f;
}

class DemoLookHurt : public DemoBoot {};

TEST_F(DemoLookHurt, AHurtInTheLookViewEndsTheLookAndThePauseOpens) {
    bootLevel = kDemoKungfuLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(script(), input, error)) << error;
    gSeen = Seen{};
    boot(kFrames, observe);
    const Seen& s = gSeen;

    // The scene: Space held 10 frames on the bed starts the look, and the spikes hurt the hero in it.
    ASSERT_EQ(s.lookFrame, int(kLookFrom + kCameraLookFrames - 1)) << "the look view never started";
    ASSERT_GT(s.hurtFrame, s.lookFrame) << "the hero was not hurt after the look started";
    ASSERT_LT(s.hurtFrame, int(kLookTo)) << "the hero was not hurt while LOOK was held";
    ASSERT_TRUE(s.hurtInLook) << "the hurt did not come in the look view";

    // The hurt ends the look at once: the camera back in the mode under it, the hero in normal play.
    EXPECT_EQ(s.cameraAtHurt, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(s.heroAtHurt, PLAYER_MODE_NORMAL);
    EXPECT_EQ(s.depthAtHurt, s.depthBeforeLook);
    // LOOK still held after the hurt does not start the look again, and letting it go changes no zoom.
    EXPECT_EQ(s.lookAgainFrame, -1) << "in the look view after the hurt at frame " << s.lookAgainFrame;
    EXPECT_EQ(s.zoomAtLetGo, s.zoomBeforeLook);
    // After LOOK is let go the hero is in normal play: W walks him (up the corridor, toward +y)...
    EXPECT_EQ(s.heroNotNormal, -1) << "the hero out of normal play at frame " << s.heroNotNormal;
    EXPECT_GT(s.yAfterWalk, s.yBeforeWalk);
    // ...and Escape opens the pause in the frame it is pressed.
    EXPECT_EQ(s.pauseFrame, int(kEscapeAt));
}

} // namespace
