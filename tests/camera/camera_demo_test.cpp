// The demo level through the real main loop under the camera styles: golden pictures at three moments
// of a run in which the hero stands at the start (the camera leaving the level's start, then settled
// behind the hero), and of a run in which the player steers the hero up the corridor and against its
// wall; the hero in view all along, and what the style choice changes on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/maths.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "platform/sys/keys.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

namespace {

constexpr uint32_t kShots[3] = {10, 40, 90};
struct Shot {
    std::string hash;
    SVector camera, hero;
    int16_t heading;
};
std::vector<Shot> gShots;
uint32_t gStyle = 0;

void observe(GameState* gs) {
    for (int i = 0; i < 3; ++i) {
        if (gs->frameCount != kShots[i] + 1) continue;
        gShots.push_back({frameHashText(frontBufferHash()), gs->camera->position, gs->player->pos, gs->camera->rotation[2]});
        if (std::getenv("VUZ_UPDATE_GOLDEN") != nullptr) {
            const std::string png = std::string(VUZ_SOURCE_DIR) + "/tests/golden/demo/camera_style" +
                                    std::to_string(gStyle) + "_frame" + std::to_string(kShots[i]) + ".png";
            EXPECT_TRUE(writeFrontBufferPng(png));
            std::printf("style %u frame %u: %s\n", gStyle, kShots[i], gShots.back().hash.c_str());
        }
    }
}

class CameraDemo : public DemoBoot {
  protected:
    std::vector<Shot> run(uint32_t style) {
        gShots.clear();
        gStyle = style;
        boot(int(kShots[2]) + 1, observe, 0, style);
        return gShots;
    }
};

// Reviewed by eye against tests/golden/demo/camera_style*_frame*.png; regenerate with VUZ_UPDATE_GOLDEN=1 only after looking
// at the new pictures.
const char* const kGolden[2][3] = {{"c70b209626dc2311", "2cd2f4729a0534df", "e553a924ac303c54"},
                                   {"5f751d05e62e9995", "152d3b9bcaf83091", "2df9dbea474fa967"}};

TEST_F(CameraDemo, FollowStylesKeepTheHeroInViewAndLookDifferent) {
    const uint32_t styles[2] = {CAMERA_MODE_DEFAULT, CAMERA_MODE_AUTO};
    std::vector<Shot> shots[2];
    for (int s = 0; s < 2; ++s) {
        shots[s] = run(styles[s]);
        ASSERT_EQ(shots[s].size(), 3u) << "style " << styles[s];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shots[s][i].hash, kGolden[s][i]) << "style " << styles[s] << " frame " << kShots[i];
            // The camera has come from the level's start to within its zoom range of the hero.
            const Shot& shot = shots[s][i];
            const int64_t dx = shot.camera.x - shot.hero.x, dy = shot.camera.y - shot.hero.y;
            if (i == 0) continue;
            EXPECT_LT(dx * dx + dy * dy, 4500LL * 4500) << "style " << styles[s] << " frame " << kShots[i];
            // And looks toward it: the hero lies within a quarter turn of the view's centre line.
            int16_t toCamera[3];
            anglesToPoint(toCamera, shot.hero, shot.camera);
            EXPECT_LT(angleDistance(toCamera[2], shot.heading), 512) << "style " << styles[s] << " frame " << kShots[i];
        }
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(shots[0][i].hash, shots[1][i].hash) << "frame " << kShots[i];
}

// The hero steered through the real main loop: up the corridor (W) from frame 30, up and to the right
// (W and D) from 80, to the right alone from 110, then let go at 140, so that it ends turned toward +x
// against the corridor's right-hand wall. Every frame from 40 on, the hero's chest must lie inside the view's field
// (the projection distance against the half screen); golden pictures at three moments of the run.
constexpr uint32_t kSteerShots[3] = {60, 115, 180};
constexpr uint32_t kSteerFrames = 181;

struct SteerRun {
    std::vector<Shot> shots;
    int outOfView = 0, watched = 0;
    int16_t heroHeading = 0;
    uint32_t style = 0;
    bool pausable = false; // the demo level is given a level number, which the pause asks for
    int32_t modeAtEnd = -1;
    uint32_t styleAtEnd = 0;
};
SteerRun gSteer;

void observeSteer(GameState* gs) {
    const CameraState* c = gs->camera;
    if (gSteer.pausable && gs->frameCount == 5) gs->currentLevel = 1;
    gSteer.modeAtEnd = c->mode;
    gSteer.styleAtEnd = cameraStyle;
    // The paused frames (which count frames the resume gives back) show the menu, not the view.
    if (gs->gameMode == GAME_MODE_PAUSE) return;
    const SVector chest{gs->player->pos.x, gs->player->pos.y, int16_t(gs->player->pos.z + 128)};
    if (gs->frameCount >= 40) {
        ++gSteer.watched;
        int16_t toCamera[3];
        anglesToPointUp(c, toCamera, chest, c->position);
        const int32_t across = ratan2(256, c->projection), upDown = ratan2(192, c->projection);
        if (angleDistance(toCamera[2], c->viewAngles[2]) > across ||
            angleDistance(toCamera[0], c->viewAngles[0]) > upDown)
            ++gSteer.outOfView;
    }
    gSteer.heroHeading = int16_t(gs->player->rot.z & 4095);
    for (uint32_t frame : kSteerShots) {
        if (gs->frameCount != frame + 1) continue;
        gSteer.shots.push_back({frameHashText(frontBufferHash()), c->position, gs->player->pos, c->viewAngles[2]});
        if (std::getenv("VUZ_UPDATE_GOLDEN") != nullptr) {
            const std::string png = std::string(VUZ_SOURCE_DIR) + "/tests/golden/demo/camera_steer_style" +
                                    std::to_string(gSteer.style) + "_frame" + std::to_string(frame) + ".png";
            EXPECT_TRUE(writeFrontBufferPng(png));
            std::printf("steered style %u frame %u: %s\n", gSteer.style, frame, gSteer.shots.back().hash.c_str());
        }
    }
}

class CameraSteerDemo : public DemoBoot {
  protected:
    // `before` are key events ahead of the steering (which starts at frame 30), and `later` moves the
    // steering and the end of the run that many frames on.
    SteerRun run(uint32_t style, std::vector<HeadlessEvent> before = {}, uint32_t later = 0) {
        gSteer = SteerRun{};
        gSteer.style = style;
        gSteer.pausable = !before.empty();
        input = before;
        for (const HeadlessEvent& e : {HeadlessEvent{30, HeadlessEvent::KEY_DOWN, 'W', 0},
                                       HeadlessEvent{80, HeadlessEvent::KEY_DOWN, 'D', 0},
                                       HeadlessEvent{110, HeadlessEvent::KEY_UP, 'W', 0},
                                       HeadlessEvent{140, HeadlessEvent::KEY_UP, 'D', 0}})
            input.push_back({e.frame + later, e.kind, e.a, e.b});
        boot(int(kSteerFrames + later), observeSteer, 0, style);
        return gSteer;
    }
};

// Reviewed by eye against tests/golden/demo/camera_steer_style*_frame*.png; regenerate with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new pictures.
const char* const kSteerGolden[3][3] = {{"b1dcd8f0cc59e860", "8f1709ec82f1c0ff", "eb7c3f9e0f3986d6"},
                                        {"57d67fa43e5d1b00", "e4ab99b32a0b1df9", "924f5edb4a14f2bb"},
                                        {"6126daa8e9a938d9", "522a27552340139c", "be106b10604cfc73"}};

TEST_F(CameraSteerDemo, EachStyleKeepsTheSteeredHeroInViewAndTheStylesShowItDifferently) {
    const uint32_t styles[3] = {CAMERA_MODE_DEFAULT, CAMERA_MODE_SEMI_AUTO, CAMERA_MODE_AUTO};
    SteerRun runs[3];
    for (int s = 0; s < 3; ++s) {
        runs[s] = run(styles[s]);
        ASSERT_EQ(runs[s].shots.size(), 3u) << "style " << styles[s];
        EXPECT_GT(runs[s].watched, int(kSteerFrames) - 42) << "style " << styles[s];
        EXPECT_EQ(runs[s].outOfView, 0) << "style " << styles[s];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(runs[s].shots[i].hash, kSteerGolden[s][i]) << "style " << styles[s] << " frame " << kSteerShots[i];
        // The hero was steered: up the corridor, then to the right.
        const Shot& last = runs[s].shots[2];
        EXPECT_GT(last.hero.y, -16000 + 500) << "style " << styles[s];
        EXPECT_GT(last.hero.x, 200) << "style " << styles[s];
        // It turned from up the corridor (heading 2048) toward +x (1024), until the wall stopped it.
        EXPECT_LT(runs[s].heroHeading, 2048 - 512) << "style " << styles[s];
        EXPECT_GE(runs[s].heroHeading, 1024) << "style " << styles[s];
    }
    // The same run seen three ways: every picture after the turn differs between every two styles.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            for (int i = 1; i < 3; ++i)
                EXPECT_NE(runs[a].shots[i].hash, runs[b].shots[i].hash)
                    << "styles " << styles[a] << " and " << styles[b] << " frame " << kSteerShots[i];
    // The manual style turns only when the player turns it: it still looks up the corridor. The
    // automatic style has swung round behind the hero, who now faces the wall on its right, and has come
    // in short of the wall on its left.
    EXPECT_LT(angleDistance(runs[0].shots[2].heading, 0), 256);
    EXPECT_LT(angleDistance(runs[2].shots[2].heading, (runs[2].heroHeading + 2048) & 4095), 256);
    EXPECT_GT(runs[2].shots[2].camera.x, -512);
}

// The style picked in the pause menu: the level starts in the manual style; before walking, the player
// pauses (Escape), pushes the stick right twice on the camera row (manual, semi-automatic, automatic)
// and resumes (Escape), then steers the hero as above. The player sees the automatic view: the camera
// stands where it stands in a run begun in the automatic style with the same keys (there the pushes
// find no style further right), and the pictures are not the manual view's.
TEST_F(CameraSteerDemo, ThePauseMenusCameraRowChangesTheView) {
    const std::vector<HeadlessEvent> menu = {
        {30, HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0}, {31, HeadlessEvent::KEY_UP, VK_ESCAPE, 0},
        {50, HeadlessEvent::KEY_DOWN, 'D', 0},       {52, HeadlessEvent::KEY_UP, 'D', 0},
        {60, HeadlessEvent::KEY_DOWN, 'D', 0},       {62, HeadlessEvent::KEY_UP, 'D', 0},
        {75, HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0}, {76, HeadlessEvent::KEY_UP, VK_ESCAPE, 0}};
    const SteerRun picked = run(CAMERA_MODE_DEFAULT, menu, 70);
    EXPECT_EQ(picked.styleAtEnd, uint32_t(CAMERA_MODE_AUTO));
    EXPECT_EQ(picked.modeAtEnd, CAMERA_MODE_AUTO);
    ASSERT_EQ(picked.shots.size(), 3u);
    EXPECT_EQ(picked.outOfView, 0);
    const SteerRun automatic = run(CAMERA_MODE_AUTO, menu, 70);
    const SteerRun manual = run(CAMERA_MODE_DEFAULT);
    ASSERT_EQ(automatic.shots.size(), 3u);
    ASSERT_EQ(manual.shots.size(), 3u);
    EXPECT_EQ(automatic.styleAtEnd, uint32_t(CAMERA_MODE_AUTO));
    for (int i = 1; i < 3; ++i) {
        const Shot &p = picked.shots[i], &a = automatic.shots[i];
        EXPECT_EQ(p.camera.x, a.camera.x) << "frame " << kSteerShots[i];
        EXPECT_EQ(p.camera.y, a.camera.y) << "frame " << kSteerShots[i];
        EXPECT_EQ(p.camera.z, a.camera.z) << "frame " << kSteerShots[i];
        EXPECT_EQ(p.heading, a.heading) << "frame " << kSteerShots[i];
        EXPECT_NE(picked.shots[i].hash, manual.shots[i].hash) << "frame " << kSteerShots[i];
    }
    EXPECT_LT(angleDistance(picked.shots[2].heading, (picked.heroHeading + 2048) & 4095), 256);
}

} // namespace
