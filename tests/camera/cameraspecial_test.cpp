// The pole and cinematic views: the camera's place on a pole, the pole view following a walking hero
// within the pole's limits, and the cinematic view running its two splines.
#include <cstdlib>
#include <cstring>

#include "camera/camera_fixture.h"
#include "objects/object_fixture.h"

namespace {

class CameraPole : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        cam->poleX = 0;
        cam->poleY = 0;
        cam->poleBottom = 0;
        cam->poleTop = 2000;
    }
    // The pole from z 0 to 1500 at (500, 500), as its marker enters it.
    void enterPole() {
        cam->poleX = cam->poleY = 500;
        cam->poleBottom = 0;
        cam->poleTop = 1500;
        cam->mode = CAMERA_MODE_POLE;
        cam->identityBase = 1;
        cam->settlePosition = CAMERA_SETTLE_RUNNING;
    }
    SVector place(SVector lookAt, int32_t preset, int16_t tilt) {
        cam->lookAt = lookAt;
        cam->values[CAMERA_VALUE_PRESET_TARGET] = preset;
        cam->tiltTarget = tilt;
        SVector out;
        cameraPolePosition(&out, gs, cam);
        return out;
    }
};

TEST_F(CameraPole, PlaceOnThePole) {
    struct Case {
        SVector lookAt;
        int32_t preset;
        int16_t tilt;
        SVector at;
        int tolerance;
    } cases[] = {
        // Level: w = the preset, h = 0; the camera stands l - w from the pole toward the look-at point.
        {{2000, 0, 500}, 1000, 0, {1000, 0, 500}, 0},
        {{0, -3000, 500}, 1000, 0, {0, -2000, 500}, 0},
        // On the pole's axis (l = 0): the pole's own x and y.
        {{0, 0, 500}, 1000, 0, {0, 0, 500}, 0},
        // Looking down at 45 degrees: h = w = 707.
        {{2000, 0, 500}, 1000, -512, {1293, 0, 1207}, 2},
        // Nearer than w: held at the pole (slot 7 is 0); far away: at most slot 8 (3000) out.
        {{500, 0, 500}, 1000, 0, {0, 0, 500}, 0},
        {{20000, 0, 500}, 1000, 0, {3000, 0, 500}, 0},
        // Heights held within bottom 0 .. top 2000.
        {{2000, 0, 1900}, 1000, -512, {1293, 0, 2000}, 2},
        {{2000, 0, -900}, 1000, 0, {1000, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const SVector at = place(c.lookAt, c.preset, c.tilt);
        EXPECT_NEAR(at.x, c.at.x, c.tolerance) << c.lookAt.x << "," << c.lookAt.y << "," << c.lookAt.z;
        EXPECT_NEAR(at.y, c.at.y, c.tolerance) << c.lookAt.x << "," << c.lookAt.y << "," << c.lookAt.z;
        EXPECT_NEAR(at.z, c.at.z, c.tolerance) << c.lookAt.x << "," << c.lookAt.y << "," << c.lookAt.z;
    }
}

TEST_F(CameraPole, ThePoleViewStaysOnThePoleAndAimsAtTheHero) {
    enterPole();
    player->pos = {-3000, -3000, 0};
    for (int frame = 0; frame < 400; ++frame) {
        player->pos.x = int16_t(player->pos.x + 20);
        player->pos.z = int16_t(frame < 200 ? frame * 10 : 4000 - frame * 10);
        const bool settled = cam->settlePosition == CAMERA_SETTLE_IDLE; // else the tail aims the camera
        cameraUpdate(gs);
        const SVector& p = cam->secondPosition;
        EXPECT_GE(p.z, 0) << "frame " << frame;
        EXPECT_LE(p.z, 1500) << "frame " << frame;
        const int64_t dx = p.x - 500, dy = p.y - 500;
        EXPECT_LE(dx * dx + dy * dy, 3001LL * 3001) << "frame " << frame;
        // The distance is the distance to the look-at point, and the heading follows it.
        EXPECT_NEAR(cam->distanceTarget,
                    vecLength(SVector{int16_t(p.x - cam->lookAt.x), int16_t(p.y - cam->lookAt.y),
                                      int16_t(p.z - cam->lookAt.z)}),
                    1);
        if (settled) {
            EXPECT_EQ(cam->headingTarget, cam->desiredRotation[2]);
        }
    }
    int16_t aim[3];
    anglesToPoint(aim, cam->lookAt, cam->secondPosition);
    EXPECT_LE(angleDistance(cam->desiredRotation[2], aim[2]), 64);
    EXPECT_EQ(cam->desiredRotation[0], aim[0]);
}

TEST_F(CameraPole, LocksHoldTheHeadingTiltAndDistance) {
    enterPole();
    cameraLock(cam, CAMERA_LOCK_HEADING | CAMERA_LOCK_TILT | CAMERA_LOCK_DISTANCE);
    cam->headingTarget = 700;
    cam->tiltTarget = 3900;
    cam->distance = cam->distanceTarget = 1234;
    for (int frame = 0; frame < 20; ++frame) {
        player->pos.x = int16_t(player->pos.x + 50);
        cameraUpdate(gs);
    }
    EXPECT_EQ(cam->desiredRotation[2], 700);
    EXPECT_EQ(cam->desiredRotation[0], 3900);
    EXPECT_EQ(cam->distanceTarget, 1234);
}

class CameraCinematic : public CameraTest {
  protected:
    objfix::LevelImage img;
    uint32_t recs[2] = {};
    // Position spline along x from 100 to 500 at y -2000, z 400; look-at spline along y.
    void splines() {
        const uint32_t pos = img.vectorTrack({{10, 100, -2000, 400}, {40, 500, -2000, 400}});
        const uint32_t look = img.vectorTrack({{10, 0, 0, 50}, {40, 0, 400, 50}});
        recs[0] = img.w.place(20);
        recs[1] = img.w.place(20);
        img.load();
        for (int i = 0; i < 2; ++i)
            std::memcpy(img.at<uint8_t>(recs[i]), img.at<uint8_t>(i == 0 ? pos : look), 8);
        cam->positionSpline = img.base + recs[0];
        cam->lookAtSpline = img.base + recs[1];
    }
};

TEST_F(CameraCinematic, SettlesOntoTheSplinesThenRidesThem) {
    splines();
    cam->position = {3000, 3000, 1000};
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    int frame = 0;
    for (; frame < 200 && cam->settlePosition != CAMERA_SETTLE_IDLE; ++frame)
        cameraUpdate(gs);
    ASSERT_EQ(cam->settlePosition, CAMERA_SETTLE_IDLE);
    EXPECT_GT(frame, 1);
    int16_t lastX = cam->position.x;
    for (int i = 0; i < 20; ++i) {
        cameraUpdate(gs);
        EXPECT_EQ(cam->position.y, -2000);
        EXPECT_EQ(cam->position.z, 400);
        EXPECT_GE(cam->position.x, lastX);
        EXPECT_LE(cam->position.x, 500);
        lastX = cam->position.x;
        // Aimed at the look-at spline's point of the frame.
        int16_t aim[3];
        anglesToPoint(aim, cam->lookAtTarget, cam->position);
        EXPECT_EQ(cam->rotation[2], aim[2]);
        EXPECT_EQ(cam->viewAngles[0], aim[0]);
        EXPECT_EQ(cam->lookAtTarget.x, 0);
        EXPECT_EQ(cam->lookAtTarget.z, 50);
    }
    EXPECT_GT(lastX, 100);
    EXPECT_GT(cam->lookAtTarget.y, 0);
}

TEST_F(CameraCinematic, TrailingRunsOneFrameBehindTheSpline) {
    splines();
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    cameraSetValue(cam, CAMERA_VALUE_CINEMATIC_TRAIL, 1);
    cameraUpdate(gs);
    int behind = 0;
    for (int i = 0; i < 10; ++i) {
        const SVector ahead = cam->storedSplinePoint;
        cameraUpdate(gs);
        EXPECT_EQ(cam->position.x, ahead.x); // last frame's spline point
        EXPECT_GE(cam->storedSplinePoint.x, cam->position.x);
        if (cam->storedSplinePoint.x > cam->position.x) ++behind;
        int16_t aim[3];
        anglesToPoint(aim, cam->storedSplinePoint, cam->position);
        EXPECT_EQ(cam->rotation[2], aim[2]); // looking where the spline goes next
    }
    EXPECT_GE(behind, 3);
}

TEST_F(CameraCinematic, WithoutAPositionSplineTheCameraStays) {
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    cam->position = {123, 456, 789};
    for (int i = 0; i < 5; ++i) {
        cameraUpdate(gs);
        EXPECT_EQ(cam->position.x, 123);
        EXPECT_EQ(cam->position.y, 456);
        EXPECT_EQ(cam->position.z, 789);
    }
}

TEST_F(CameraCinematic, WaitsWhileTheHubExits) {
    splines();
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    CameraServices s = cameraServices();
    s.hubExitCode = [](GameState*) { return int32_t(1); };
    cameraSetServices(s);
    cam->position = {1, 2, 3};
    gs->currentLevel = 31;
    cameraUpdate(gs);
    EXPECT_EQ(cam->position.x, 1);
    gs->currentLevel = 30; // only levels above 30 wait
    cameraUpdate(gs);
    EXPECT_NE(cam->position.x, 1);
}

} // namespace

namespace {

// The semi-automatic view (the camera style the game starts with).
class CameraSemiAuto : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ASSERT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
        gs->frameCount = 1000;
    }
};

TEST_F(CameraSemiAuto, AStillHeroIsSwungBehindAfterThirtyIdleFrames) {
    player->rot.z = 0; // behind the hero: heading 2048; the camera starts at heading 0
    cam->stack.turnPosition = player->pos;
    cam->stack.turnFrame = 0; // the last turn long ago
    cameraUpdate(gs);
    int32_t idle = cam->idleFrames;
    int swingFrame = -1;
    int16_t heading = cam->desiredRotation[2];
    for (int frame = 0; frame < 300; ++frame) {
        cameraUpdate(gs);
        EXPECT_EQ(cam->idleFrames, idle + 1) << "frame " << frame;
        idle = cam->idleFrames;
        const int32_t step = angleDistance(cam->desiredRotation[2], heading);
        EXPECT_LE(step, 32) << "frame " << frame;
        if (idle <= 30) {
            EXPECT_EQ(step, 0) << "frame " << frame;
        }
        if (swingFrame < 0 && step > 0) swingFrame = frame;
        heading = cam->desiredRotation[2];
    }
    EXPECT_GE(swingFrame, 0);
    EXPECT_LE(angleDistance(cam->desiredRotation[2], 2048), 32);
}

TEST_F(CameraSemiAuto, APadTurnHoldsTheSwingOffByTimeAndDistance) {
    struct Case {
        int16_t moved;
        uint32_t framesSinceTurn;
        int32_t idle; // after the frame the hero moved in
    } cases[] = {{100, 0, -290}, {1000, 100, -200}, {1000, 250, -50}, {3100, 0, 0}, {100, 400, 0}};
    for (const Case& c : cases) {
        cam->stack.turnPosition = player->pos;
        cam->stack.turnFrame = gs->frameCount - c.framesSinceTurn;
        cameraUpdate(gs); // still
        player->pos.x = int16_t(player->pos.x + c.moved);
        cameraUpdate(gs);
        EXPECT_EQ(cam->idleFrames, c.idle) << c.moved << " units, " << c.framesSinceTurn << " frames";
        cameraUpdate(gs); // still again: the count climbs from there
        EXPECT_EQ(cam->idleFrames, c.idle + 1);
    }
}

TEST_F(CameraSemiAuto, APadTurnWhileStillRestartsTheWaitFarBack) {
    cameraUpdate(gs);
    cam->turned = 1;
    cameraUpdate(gs);
    EXPECT_EQ(cam->idleFrames, -108000 + 1);
}

TEST_F(CameraSemiAuto, TheLeashPullsTheCameraAlongAtThePresetDistance) {
    cameraUpdate(gs);
    cam->reaim = 0;
    const int32_t preset = cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET);
    for (int frame = 0; frame < 200; ++frame) {
        player->pos.y = int16_t(player->pos.y + 30);
        cameraUpdate(gs);
        if (cam->reaim) continue;
        const SVector& p = cam->secondPosition;
        const SVector& o = cam->orbitCentre;
        EXPECT_LE(vecLength(SVector{int16_t(p.x - o.x), int16_t(p.y - o.y), int16_t(p.z - o.z)}), preset + 2)
            << "frame " << frame;
    }
    EXPECT_LT(cam->position.y, player->pos.y);
}

} // namespace

namespace {

class CameraLookHistory : public CameraTest {};

// Unlike the automatic view's test, any change at all counts; the LOOK view keeps the history each
// frame, so a frame with nothing changed answers 0 afterwards.
TEST_F(CameraLookHistory, ChangedAnswersOnAnyChangeOfHeroTargetsPresetOrBlend) {
    cameraLookModeUpdate(gs);
    EXPECT_EQ(cameraLookChanged(cam), 0);
    struct Case {
        const char* what;
        void (*change)(CameraState*, Object*);
        int32_t answer;
    } cases[] = {
        {"nothing", [](CameraState*, Object*) {}, 0},
        {"hero moved", [](CameraState*, Object* p) { p->pos.z = int16_t(p->pos.z + 1); }, 1},
        {"tilt target by 1", [](CameraState* c, Object*) { c->tiltTarget = int16_t(c->tiltTarget + 1); }, 1},
        {"roll target", [](CameraState* c, Object*) { c->rollTarget = int16_t(c->rollTarget + 1); }, 1},
        {"heading target", [](CameraState* c, Object*) { c->headingTarget = int16_t(c->headingTarget - 1); }, 1},
        {"preset target", [](CameraState* c, Object*) { c->values[CAMERA_VALUE_PRESET_TARGET] += 10; }, 1},
        {"up-frame blend", [](CameraState* c, Object*) { c->blendFraction = 4000; }, 1},
    };
    for (const Case& c : cases) {
        c.change(cam, player);
        EXPECT_EQ(cameraLookChanged(cam), c.answer) << c.what;
        cam->blendFraction = 4096;
        cameraLookModeUpdate(gs);
    }
}

} // namespace
