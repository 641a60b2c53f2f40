// The demo corridor's hinged doors, sinking platforms and props, run by their scripts on the demo level
// image, and met by the hero as the game plays the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/camera/camera.h"
#include "game/core/levelfile.h"
#include "game/scripts/common/door.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/props.h"
#include "platform/headless/headless.h"
#include "scripts/script_fixture.h"
#include "support/demoboot.h"
#include "tools/lib/demo_doors.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

class DemoDoors : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        std::string reason;
        ASSERT_TRUE(loadFile(demoLevelFiles().image, &reason)) << reason;
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.snapCount2 = 0;
    }
    std::vector<Object*> make(const char* name) { return spawnAllNamed(name); }
};

TEST_F(DemoDoors, TheHeroWalkingDownTheMiddleFindsBothLeavesOpenAndTheCameraLeftAlone) {
    const std::vector<Object*> doors = make("hdoor___");
    ASSERT_EQ(doors.size(), 2u);
    const int32_t style = gCamera.mode;
    bool openAtTheLine = false, poled = false;
    for (int32_t y = -10500; y < -6500; y += 30) {
        heroAt(0, int16_t(y), 0);
        gCamera.position = SVector{0, int16_t(y - 1500), 500};
        frames();
        if (y >= kDemoDoorsY - 30 && y < kDemoDoorsY)
            openAtTheLine = std::abs(doors[0]->rot.z) == 1024 && std::abs(doors[1]->rot.z) == 1024;
        poled = poled || gCamera.mode == CAMERA_MODE_POLE;
    }
    EXPECT_TRUE(openAtTheLine) << "the leaves must be open before the hero reaches them";
    // Both swing away from the hero, into +y: the left leaf turning +, the right (facing -x) -.
    EXPECT_EQ(doors[0]->rot.z, 1024);
    EXPECT_EQ(doors[1]->rot.z, -1024);
    // The demo's doors are marked to leave the camera alone: a pole view would turn the hero steered
    // through them off the walk to the exit.
    EXPECT_FALSE(poled);
    EXPECT_EQ(gCamera.mode, style);
}

TEST_F(DemoDoors, StandingOnEitherPlatformSinksBothAndTheSparkleSwells) {
    const std::vector<Object*> platforms = make("sinkplt_");
    ASSERT_EQ(platforms.size(), 2u);
    hit(platforms[1], kContactStoodOn, 0);
    EXPECT_EQ(platforms[0]->pos.z, kDemoPlatformTop - 2);
    EXPECT_EQ(platforms[1]->pos.z, kDemoPlatformTop - 2);
    for (int i = 0; i < 40; ++i)
        hit(platforms[0], kContactStoodOn, 0);
    EXPECT_EQ(platforms[0]->pos.z, kDemoPlatformBottom);

    Object* sparkle = make("sparkle_")[0];
    hit(sparkle, kContactHit, 8);
    frames(10);
    EXPECT_GT(sparkle->scale.x, 1000);
}

// The game as it plays the demo: the hero, walking straight up the corridor, passes the doors' line
// and the props, and nothing stops him.
class DemoDoorsWalk : public DemoBoot {};

int16_t gBestY = 0;
int16_t gDoorOpenAt = 0;
int16_t gSparkleScale = 0; // the largest scale the corridor's sparkle showed

void observeWalk(GameState* gs) {
    if (gs->player == nullptr) return;
    gBestY = std::max(gBestY, gs->player->pos.y);
    if (gs->objectList == nullptr) return;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
        if (o->process == magicProcess) gSparkleScale = std::max(gSparkleScale, o->scale.x);
        if (gDoorOpenAt == 0 && o->process == doorProcess && std::abs(o->rot.z) == 1024)
            gDoorOpenAt = gs->player->pos.y;
    }
}

TEST_F(DemoDoorsWalk, TheHeroWalksThroughTheDoorsLineAndTheSparkleSwellsAsHePasses) {
    gBestY = -32768;
    gDoorOpenAt = 0;
    gSparkleScale = 0;
    std::string error;
    ASSERT_TRUE(headlessParseScript("30 keydown W\n", input, error)) << error;
    boot(600, observeWalk);
    EXPECT_GT(gBestY, kDemoDoorsY + 300) << "the hero passed the doors";
    EXPECT_NE(gDoorOpenAt, 0);
    EXPECT_LT(gDoorOpenAt, kDemoDoorsY) << "a leaf was fully open before the hero reached it";
    // Unseen (drawn at 1/4096) until the hero's touch, it then swells toward its full size.
    EXPECT_GT(gSparkleScale, 2048) << "the hero walking up the corridor touches the sparkle beside his way";
}

} // namespace
