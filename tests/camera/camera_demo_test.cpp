// The demo level through the real main loop with the manual and automatic camera styles: golden
// pictures at three moments of the run (the camera leaving the level's start, then settled behind the
// hero, who stands still and is not drawn yet), the hero in front of the camera, and what the style
// choice changes on screen.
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
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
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
const char* const kGolden[2][3] = {{"849aec6ad2050fdc", "239ccd64e4008d28", "9a1b7e94c7cfc9ec"},
                                   {"3c08cf158010e591", "00ab986f6e02c477", "e8b088cd73263684"}};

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

} // namespace
