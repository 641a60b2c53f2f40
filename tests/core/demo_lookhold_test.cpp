// A look that the final villain's hit reaction interrupts, played through the real loop on the demo's
// final arena with the keys a player uses: Space (LOOK) held from before the villain appears (he locks
// LOOK only once he is there, so a look begun before goes on) until after his first swoop has hit him
// and his hit reaction holds the hero. The hold ends the look first: when it gives the hero back he is
// in normal play and the camera in the mode under the look, W walks him, Escape opens the pause, and
// over the fight's later cycles the camera's mode stack stays within its eight entries.
#include "tools/lib/demo_final.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/player/player.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

// Space from frame 60 to 200, past the first hit reaction's hold (about frame 183); W, then Escape
// while the barrage runs, Escape again to go on; a second W and Escape in the next barrage.
constexpr uint32_t kLookFrom = 60, kLookTo = 200;
constexpr uint32_t kWalkFrom = 300, kWalkTo = 310;
constexpr uint32_t kEscapeAt = 450, kResumeAt = 460;
constexpr uint32_t kWalk2From = 860, kWalk2To = 870, kEscape2At = 900;
constexpr int kFrames = 920;

std::string keyLine(uint32_t frame, const char* what, const char* key) {
    return std::to_string(frame) + " " + what + " " + key + "\n";
}

std::string script() {
    return "# LOOK held into the first hit reaction; W, Escape twice; W and Escape in the next barrage.\n" +
           keyLine(kLookFrom, "keydown", "0x20") + keyLine(kLookTo, "keyup", "0x20") +
           keyLine(kWalkFrom, "keydown", "W") + keyLine(kWalkTo, "keyup", "W") +
           keyLine(kEscapeAt, "keydown", "27") + keyLine(kEscapeAt + 1, "keyup", "27") +
           keyLine(kResumeAt, "keydown", "27") + keyLine(kResumeAt + 1, "keyup", "27") +
           keyLine(kWalk2From, "keydown", "W") + keyLine(kWalk2To, "keyup", "W") +
           keyLine(kEscape2At, "keydown", "27") + keyLine(kEscape2At + 1, "keyup", "27");
}

// One hold of the hero by the villain: the frames it began and ended in, and what it found and left.
struct Hold {
    int from = -1, to = -1;
    bool inLook = false;      // the frame before it ended in the look view
    int32_t heroAfter = -1;   // the hero's mode at the end of the frame it let him go in
    int32_t cameraAfter = -1; // the camera's mode then
};

struct Seen {
    int frame = 0;
    int lookFrame = -1;
    int32_t depthBeforeLook = -2, modeBeforeLook = -1;
    bool look = false; // the last frame ended in the look view
    std::vector<Hold> holds;
    std::vector<int32_t> depthAtRelease; // the stack's depth at the end of each hold's last frame
    int32_t maxDepth = -1;
    int heroInLookMode = -1; // a frame after LOOK was let go with the hero in his look mode
    SVector before1{}, after1{}, before2{}, after2{};
    std::vector<int> pauseFrames; // the frames a pause began in
    bool paused = false;
};
Seen gSeen;

void observe(GameState* gs) {
    Seen& s = gSeen;
    const int f = s.frame++;
    const CameraState* cam = gs->camera;
    Object* hero = gs->player;
    const int32_t heroMode = playerMovementMode(hero);
    const bool look = cam->mode == CAMERA_MODE_LOOK || heroMode == PLAYER_MODE_WARP;
    if (s.lookFrame < 0 && !look) {
        s.depthBeforeLook = cam->stack.depth;
        s.modeBeforeLook = cam->mode;
    }
    if (s.lookFrame < 0 && look) s.lookFrame = f;
    // The pause holds the hero too; only the villain's holds are counted.
    const bool held = heroMode == PLAYER_MODE_HELD && gs->gameMode != GAME_MODE_PAUSE;
    if (held && (s.holds.empty() || s.holds.back().to >= 0)) {
        s.holds.push_back(Hold{});
        s.holds.back().from = f;
        s.holds.back().inLook = s.look;
    } else if (!held && !s.holds.empty() && s.holds.back().to < 0) {
        s.holds.back().to = f;
        s.holds.back().heroAfter = heroMode;
        s.holds.back().cameraAfter = cam->mode;
        s.depthAtRelease.push_back(cam->stack.depth);
    }
    s.look = look;
    s.maxDepth = std::max(s.maxDepth, cam->stack.depth);
    if (f > int(kLookTo) && heroMode == PLAYER_MODE_WARP && s.heroInLookMode < 0) s.heroInLookMode = f;
    if (f == int(kWalkFrom) - 1) s.before1 = hero->pos;
    if (f == int(kWalkTo)) s.after1 = hero->pos;
    if (f == int(kWalk2From) - 1) s.before2 = hero->pos;
    if (f == int(kWalk2To)) s.after2 = hero->pos;
    const bool paused = gs->gameMode == GAME_MODE_PAUSE;
    if (paused && !s.paused) s.pauseFrames.push_back(f);
    s.paused = paused;
}

int64_t moved(const SVector& a, const SVector& b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

class DemoLookHold : public DemoBoot {};

TEST_F(DemoLookHold, TheVillainsHoldEndsALookAndTheHeroWalksAndPausesAfterIt) {
    bootLevel = kDemoFinalLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(script(), input, error)) << error;
    gSeen = Seen{};
    boot(kFrames, observe);
    const Seen& s = gSeen;

    // The scene: Space held 10 frames starts the look, and the first hold comes while it lasts.
    ASSERT_EQ(s.lookFrame, int(kLookFrom + kCameraLookFrames - 1)) << "the look view never started";
    ASSERT_GE(s.holds.size(), 2u) << "fewer than two hit reactions";
    const Hold& first = s.holds[0];
    ASSERT_LT(first.from, int(kLookTo)) << "the first hold came after LOOK was let go";
    ASSERT_TRUE(first.inLook) << "the first hold did not come in the look view";
    ASSERT_GT(first.to, int(kLookTo)) << "the first hold ended while LOOK was held";
    ASSERT_LT(first.to, int(kWalkFrom));

    // The hold gives back the hero in normal play and the camera in the mode under the look, with the
    // stack as deep as before the look; so does every later hold.
    for (size_t i = 0; i < s.holds.size() && s.holds[i].to >= 0; ++i) {
        SCOPED_TRACE("hold " + std::to_string(i) + " from frame " + std::to_string(s.holds[i].from));
        EXPECT_EQ(s.holds[i].heroAfter, PLAYER_MODE_NORMAL);
        EXPECT_NE(s.holds[i].cameraAfter, CAMERA_MODE_LOOK);
        EXPECT_NE(s.holds[i].cameraAfter, CAMERA_MODE_HELD);
    }
    EXPECT_EQ(first.cameraAfter, s.modeBeforeLook);
    EXPECT_EQ(s.depthAtRelease[0], s.depthBeforeLook);
    EXPECT_EQ(s.heroInLookMode, -1) << "the hero in his look mode at frame " << s.heroInLookMode;
    // W walks the hero after the first attack and in the next barrage...
    EXPECT_GT(moved(s.before1, s.after1), 50 * 50);
    EXPECT_GT(moved(s.before2, s.after2), 50 * 50);
    // ...Escape opens the pause in the frame it is pressed, both times...
    EXPECT_EQ(s.pauseFrames, (std::vector<int>{int(kEscapeAt), int(kEscape2At)}));
    // ...and the camera's stack never holds more than its eight entries.
    EXPECT_LE(s.maxDepth, kCameraStackDepth - 1);
}

} // namespace
