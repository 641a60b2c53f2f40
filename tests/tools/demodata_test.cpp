// The demo data as the game plays it: boot on the data directory, the level load, N frames through the
// real main loop. A golden picture of one frame, and what the frames must have done for that picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/camera/camera.h"
#include "game/camera/camerastate.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "support/demorun.h"
#include "support/fakesys.h"
#include "tools/lib/demodata.h"

namespace {

// Reviewed by eye against tests/golden/demo/map7_frame60.png. Regenerate both with VUZ_UPDATE_GOLDEN=1
// only after looking at the new picture.
constexpr const char* kGoldenHash = "a5b42eb83252d204";
constexpr uint32_t kShotFrame = 60;

struct RunResult {
    std::string shotHash;
    int particlesAtShot = -1;
};
RunResult gRun;

void observe(GameState* gs) {
    if (gs->frameCount != kShotFrame + 1) return;
    gRun.shotHash = frameHashText(frontBufferHash());
    gRun.particlesAtShot = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        ++gRun.particlesAtShot;
    if (std::getenv("VUZ_UPDATE_GOLDEN") != nullptr) {
        const std::string png = std::string(VUZ_SOURCE_DIR) + "/tests/golden/demo/map7_frame60.png";
        EXPECT_TRUE(writeFrontBufferPng(png));
        std::printf("map7_frame60: %s\n", gRun.shotHash.c_str());
    }
}

class DemoRun : public DemoRunTest {
  protected:
    // The scene these frames show is the one seen from the level's start camera: a script-held camera
    // keeps it there instead of the follow view going to the hero.
    void run(int frames) {
        gRun = RunResult{};
        runDemo(frames, CAMERA_MODE_HELD, observe, true);
    }

    static const Object* find(const char* name) {
        for (const Object* o = gGameState->objectList->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && o->def->objectName() != 0 &&
                std::memcmp(ptr32<char>(o->def->objectName(), 8), name, 8) == 0)
                return o;
        return nullptr;
    }
    static int count(const char* name) {
        int n = 0;
        for (const Object* o = gGameState->objectList->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && o->def->objectName() != 0 &&
                std::memcmp(ptr32<char>(o->def->objectName(), 8), name, 8) == 0)
                ++n;
        return n;
    }
};

TEST_F(DemoRun, GoldenFrameOfTheWorldObjectsShadowBurstAndText) {
    run(int(kShotFrame) + 1);
    EXPECT_EQ(gRun.shotHash, kGoldenHash)
        << "compare the frame written with VUZ_UPDATE_GOLDEN=1 against tests/golden/demo/map7_frame60.png";
}

TEST_F(DemoRun, ObjectsAheadOfTheCameraAreDrawnAnimatedShadowedAndTheBombBursts) {
    run(int(kShotFrame) + 1);
    GameState* gs = gGameState;
    // The camera stays at the start with view angles 0, looking along +y.
    EXPECT_EQ(gs->camera->position.y, kDemoStart[1]);
    EXPECT_EQ(gs->camera->viewAngles[2], 0);

    // Both figures and the crate were spawned by the visibility walk and are in view.
    EXPECT_EQ(count("figure__"), 2);
    for (const char* name : {"figure__", "crate___"}) {
        SCOPED_TRACE(name);
        const Object* o = find(name);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->flags & OBJ_IN_VIEW);
        EXPECT_GT(o->pos.y, kDemoStart[1]);
    }
    // The figures' animation has advanced past its first frame.
    EXPECT_NE(find("figure__")->frame, 0);
    // The crate's ground probe finds the floor right below it, where its shadow is drawn.
    const Object* crate = find("crate___");
    EXPECT_TRUE(crate->flags2 & OBJ2_CASTS_SHADOW);
    EXPECT_EQ(crate->groundZ, 0);
    EXPECT_EQ(crate->shadowY, kDemoCratePosition[1]);
    // The bomb was killed when its keys ended and burst into particles still flying at the shot.
    EXPECT_EQ(count("bomb____"), 0);
    EXPECT_GT(gRun.particlesAtShot, 0);
}

} // namespace
