// The demo data as the game plays it: boot on the data directory, the level load, N frames through the
// real main loop. A golden picture of one frame, and what the frames must have done for that picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "support/golden.h"
#include "tools/lib/demodata.h"

namespace {

// Reviewed by eye against tests/golden/demo/map7_frame60.png. Regenerate both with VUZ_UPDATE_GOLDEN=1
// only after looking at the new picture.
constexpr const char* kGoldenHash = "05f4cefc65c5203b";
constexpr uint32_t kShotFrame = 60;

struct RunResult {
    std::vector<uint16_t> shot; // the front buffer after the shot frame
    int particlesAtShot = -1;
};
RunResult gRun;

void observe(GameState* gs) {
    if (gs->frameCount != kShotFrame + 1) return;
    gRun.shot.assign(glideFrontBuffer(),
                     glideFrontBuffer() + size_t(glideScreenWidth()) * glideScreenHeight());
    gRun.particlesAtShot = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        ++gRun.particlesAtShot;
}

class DemoRun : public DemoBoot {
  protected:
    // The game's own camera: the follow view behind the hero.
    void run(int frames) {
        gRun = RunResult{};
        boot(frames, observe, 1);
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
    ASSERT_EQ(gRun.shot.size(), 512u * 384u);
    expectGoldenPixels("demo", "map7_frame60", gRun.shot.data(), 512, 384, kGoldenHash);
}

TEST_F(DemoRun, ObjectsAheadOfTheCameraAreDrawnAnimatedShadowedAndTheBombBursts) {
    run(int(kShotFrame) + 1);
    GameState* gs = gGameState;
    // The follow camera stands behind the hero, looking along +y past it.
    EXPECT_LT(gs->camera->position.y, kDemoStart[1]);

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

TEST_F(DemoRun, TheHeroStandsOnTheFloorAtTheStartFacingDownTheCorridor) {
    run(int(kShotFrame) + 1);
    const Object* hero = gGameState->player;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->pos.x, kDemoStart[0]);
    EXPECT_EQ(hero->pos.y, kDemoStart[1]);
    // Its feet are on the floor: the ground probe under it finds the floor at its own height.
    EXPECT_EQ(hero->pos.z, 0);
    EXPECT_EQ(hero->groundZ, hero->pos.z);
    // Heading 2048 looks along +y, down the corridor toward the figures.
    EXPECT_EQ(hero->rot.z, 2048);
    EXPECT_EQ(playerMovementMode(const_cast<Object*>(hero)), PLAYER_MODE_NORMAL);
    EXPECT_TRUE(hero->flags & OBJ_IN_VIEW);
}

// JUMP (the J key) pressed on the demo level: a few frames later the hero is in the air in its jump
// pose, the tail swung up behind it. Reviewed by eye against tests/golden/demo/map7_jump_pose.png.
constexpr const char* kJumpPoseHash = "7b0eb32b7cd5fc9d";
constexpr uint32_t kJumpFrame = 60, kJumpShot = kJumpFrame + 4;

struct JumpShot {
    std::vector<uint16_t> shot;
    uint32_t state = 0;
    int anim = -1;
    int16_t z = 0;
};
JumpShot gJump;

void observeJump(GameState* gs) {
    if (gs->frameCount != kJumpShot + 1) return;
    gJump.shot.assign(glideFrontBuffer(), glideFrontBuffer() + size_t(glideScreenWidth()) * glideScreenHeight());
    gJump.state = playerStateWord(gs->player);
    gJump.anim = gs->player->anim;
    gJump.z = gs->player->pos.z;
}

TEST_F(DemoRun, GoldenFrameOfTheHeroInItsJumpPose) {
    input = {{kJumpFrame, HeadlessEvent::KEY_DOWN, 'J', 0}, {kJumpFrame + 2, HeadlessEvent::KEY_UP, 'J', 0}};
    gJump = JumpShot{};
    boot(int(kJumpShot) + 1, observeJump);
    ASSERT_EQ(gJump.shot.size(), 512u * 384u);
    EXPECT_EQ(gJump.state, PS_JUMP);
    EXPECT_EQ(gJump.anim, 10);
    EXPECT_GT(gJump.z, 0) << "off the floor";
    expectGoldenPixels("demo", "map7_jump_pose", gJump.shot.data(), 512, 384, kJumpPoseHash);
}

} // namespace
