// The default follow view: the points it aims at behind the hero, the lagged heading, the tilt limits,
// the five-ray line of sight and the obstruction reaction, run on a synthetic corridor of upright walls
// with a scripted hero.
#include "game/camera/camerafollow.h"

#include <cstdlib>
#include <vector>

#include "camera/camera_fixture.h"
#include "game/camera/cameramode.h"
#include "game/core/pad.h"
#include "support/casenames.h"

namespace {

// An upright wall: the plane x = at (axis 0) or y = at (axis 1), spanning lo..hi along the other
// horizontal axis and all heights; its normal faces the side the ray comes from.
struct Wall {
    int axis;
    int32_t at, lo, hi;
};
std::vector<Wall> gWalls;
int gRays = 0;

int32_t lengthOf(const SVector& a, const SVector& b) {
    return vecLength(SVector{int16_t(a.x - b.x), int16_t(a.y - b.y), int16_t(a.z - b.z)});
}

bool corridorRay(GameState*, SVector* from, const SVector& to, SVector* normal) {
    ++gRays;
    const int64_t f[3] = {from->x, from->y, from->z}, t[3] = {to.x, to.y, to.z};
    bool hit = false;
    int64_t bestNum = 1, bestDen = 1; // the nearest crossing fraction so far
    SVector bestNormal{};
    for (const Wall& w : gWalls) {
        const int a = w.axis, o = 1 - w.axis;
        const int64_t den = t[a] - f[a], num = w.at - f[a];
        if (den == 0) continue;
        if ((den > 0 && (num < 0 || num > den)) || (den < 0 && (num > 0 || num < den))) continue;
        const int64_t across = f[o] + (t[o] - f[o]) * num / den;
        if (across < w.lo || across > w.hi) continue;
        if (!hit || num * (den < 0 ? -1 : 1) * bestDen < bestNum * (den < 0 ? -den : den)) {
            hit = true;
            bestNum = num * (den < 0 ? -1 : 1);
            bestDen = den < 0 ? -den : den;
            bestNormal = a == 0 ? SVector{int16_t(den > 0 ? -4096 : 4096), 0, 0}
                                : SVector{0, int16_t(den > 0 ? -4096 : 4096), 0};
        }
    }
    if (!hit) return false;
    for (int i = 0; i < 3; ++i) {
        const int64_t v = f[i] + (t[i] - f[i]) * bestNum / bestDen;
        (i == 0 ? from->x : i == 1 ? from->y : from->z) = int16_t(v);
    }
    *normal = bestNormal;
    return true;
}

class CameraFollow : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        gWalls.clear();
        gRays = 0;
        CameraServices s = cameraServices();
        s.terrainRay = corridorRay;
        cameraSetServices(s);
        cameraSetMode(cam, CAMERA_MODE_DEFAULT);
        player->pos = {0, 0, 0};
        player->rot = {0, 0, 2048}; // facing +y: the camera's place behind it is heading 0
        cam->heightWords[0] = cam->heightWords[1] = 0;
    }
    void TearDown() override {
        gWalls.clear();
        CameraTest::TearDown();
    }
    void frames(int n, int16_t stepY = 0) {
        for (int i = 0; i < n; ++i) {
            player->pos.y = int16_t(player->pos.y + stepY);
            cameraUpdate(gs);
        }
    }
    int32_t preset() const { return cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET); }
};

TEST(CameraTiltLimit, WrapsIntoTheHeldLimits) {
    struct Case {
        int32_t tilt, limit, held;
    } cases[] = {{1024, 1024, 1024}, {1025, 1024, 1024}, {2047, 1024, 1024}, {2048, 1024, -1024},
                 {3071, 1024, -1024}, {3072, 1024, 3072},  {-200, 1024, 3896},  {4096 + 1100, 1024, 1024},
                 {768, 768, 768},     {769, 768, 768},     {3327, 768, -768},   {3328, 768, 3328}};
    for (const Case& c : cases)
        EXPECT_EQ(cameraLimitTilt(c.tilt, c.limit), c.held) << c.tilt << " within " << c.limit;
}

TEST_F(CameraFollow, TiltTargetPlusSlopeIsHeldAtTheLimit) {
    cameraLock(cam, CAMERA_LOCK_TILT); // keeps the aim at the look-at point from replacing the tilt
    for (auto [target, held] : {std::pair{1500, 1024}, std::pair{2500, 4096 - 1024}}) {
        cam->tiltTarget = int16_t(target);
        frames(120);
        EXPECT_NEAR(cam->easedRotation[0], held, 3) << "tilt target " << target;
    }
}

TEST_F(CameraFollow, FollowTargetsLeadRaiseAndChest) {
    cam->values[CAMERA_VALUE_MIN_DISTANCE] = 800;
    cam->values[CAMERA_VALUE_MAX_DISTANCE] = 4000;
    cam->distance = 3200;
    cam->laggedHeading = 2048;
    player->pos = {100, 200, 0};
    SVector look, orbit, lead, chest;
    cameraFollowUpdate(gs, cam, &look, &orbit, &lead, &chest);
    // raise = 180 + (4000 x 3200 / 12) / (4000 - 800) = 513; lead = 3200 / 4 along +y.
    EXPECT_EQ(cameraRaiseHeight(gs, cam), 513);
    EXPECT_NEAR(look.x, 100, 1);
    EXPECT_NEAR(look.y, 200 + 800, 1);
    EXPECT_EQ(look.z, 0 + 513);
    EXPECT_NEAR(orbit.y, 1000, 1);
    EXPECT_EQ(orbit.z, 513);
    EXPECT_EQ(chest.z, 128);
    EXPECT_NEAR(lead.y, 200 + 800, 1);

    cameraLock(cam, CAMERA_LOCK_NO_SCALE); // no lead
    cameraFollowUpdate(gs, cam, &look, &orbit, &lead, &chest);
    EXPECT_EQ(look.x, 100);
    EXPECT_EQ(look.y, 200);
}

TEST_F(CameraFollow, ARaiseWithNoZoomRangeIsTheBareRaise) {
    cam->values[CAMERA_VALUE_MIN_DISTANCE] = cam->values[CAMERA_VALUE_MAX_DISTANCE] = 2000;
    EXPECT_EQ(cameraRaiseHeight(gs, cam), 180);
}

TEST_F(CameraFollow, TheFollowedHeadingLagsTwentyFrames) {
    cam->laggedHeading = 2048;
    cam->snapCount = cam->snapCount2 = 0;
    player->rot.z = 1024;
    SVector a, b, c, d;
    for (int frame = 1; frame <= 20; ++frame) {
        cameraFollowUpdate(gs, cam, &a, &b, &c, &d);
        EXPECT_EQ(cam->laggedHeading, 2048) << "frame " << frame;
    }
    cameraFollowUpdate(gs, cam, &a, &b, &c, &d);
    EXPECT_EQ(cam->laggedHeading, 1024);

    // A turn that comes back within the twenty frames is never followed, and a snap follows at once.
    player->rot.z = 0;
    for (int i = 0; i < 15; ++i)
        cameraFollowUpdate(gs, cam, &a, &b, &c, &d);
    player->rot.z = 1024;
    cameraFollowUpdate(gs, cam, &a, &b, &c, &d);
    player->rot.z = 0;
    for (int i = 0; i < 15; ++i)
        cameraFollowUpdate(gs, cam, &a, &b, &c, &d);
    EXPECT_EQ(cam->laggedHeading, 1024);
    cam->snapCount2 = 2;
    cameraFollowUpdate(gs, cam, &a, &b, &c, &d);
    EXPECT_EQ(cam->laggedHeading, 0);
}

TEST_F(CameraFollow, TheOrbitCentreRestsWhileTheHeroJumps) {
    cam->distance = 1000;
    const int32_t h = cameraRaiseHeight(gs, cam);
    SVector look, orbit, lead, chest;
    struct Case {
        int16_t heroZ;
        int32_t reference; // after the frame
    } cases[] = {
        {900, 0},       // within the band above (distance 1000): the centre stays
        {1100, 100},    // above it: the centre rises to z - distance
        {-1900, 100},   // within the band below (twice the distance)
        {-2200, -4200}, // below it: z - twice the distance
    };
    for (const Case& c : cases) {
        player->pos.z = c.heroZ;
        cameraFollowUpdate(gs, cam, &look, &orbit, &lead, &chest);
        EXPECT_EQ(cam->heightWords[0], c.reference) << "hero at " << c.heroZ;
        EXPECT_EQ(orbit.z, c.reference + h) << "hero at " << c.heroZ;
    }
}

TEST_F(CameraFollow, TheLookAtPointIsHeldNearTheReferenceHeight) {
    cam->distance = 900; // t = 300
    const int32_t h = cameraRaiseHeight(gs, cam);
    SVector look, orbit, lead, chest;
    for (auto [heroZ, lookZ] : {std::pair{-100, -100 + h}, std::pair{200, h}, std::pair{400, 400 + h - 300}}) {
        player->pos.z = int16_t(heroZ);
        cameraFollowUpdate(gs, cam, &look, &orbit, &lead, &chest);
        EXPECT_EQ(look.z, lookZ) << "hero at " << heroZ;
        cam->heightWords[0] = 0;
    }
}

// The corridor runs along y between walls at x = +-1500; the hero walks up it with the camera behind.
TEST_F(CameraFollow, AClearCorridorKeepsTheCameraBehindAtThePreset) {
    gWalls = {{0, 1500, -30000, 30000}, {0, -1500, -30000, 30000}};
    frames(200, 10);
    EXPECT_EQ(cam->distanceTarget, preset());
    EXPECT_NEAR(cam->distance, preset(), 4);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_VIEW_CLEAR), 1);
    EXPECT_LT(cam->position.y, player->pos.y - 1500);
    EXPECT_LT(std::abs(cam->position.x), 100);
    EXPECT_LT(cam->position.z, player->pos.z + 3000);
    EXPECT_GT(cam->position.z, player->pos.z + 300);
    EXPECT_GT(gRays, 0);
}

TEST_F(CameraFollow, AWallAcrossEveryRayPullsTheCameraInAndThenRoundBehind) {
    gWalls = {{0, 700, -30000, 30000}};
    cam->headingTarget = cam->easedRotation[2] = 1024; // the camera to the hero's +x side
    cameraSetHeading(1024);
    frames(3); // the start's snap runs no ray test
    bool turned = false;
    for (int frame = 0; frame < 80; ++frame) {
        frames(1);
        EXPECT_GE(cam->distanceTarget, kCameraMinimumRayDistance) << "frame " << frame;
        if (turned) continue;
        if (cam->headingTarget == 1024) {
            EXPECT_LT(cam->distanceTarget, 761) << "frame " << frame;
            continue;
        }
        // Held closer than 761 for more than 30 frames, it turns toward the hero's back (heading 0).
        turned = true;
        EXPECT_EQ(cam->closeFrames, 31);
        EXPECT_EQ(cam->headingTarget, 1024 - 256);
    }
    // Behind the hero the view is clear and the camera goes back out to the preset.
    EXPECT_TRUE(turned);
    EXPECT_LT(angleDistance(cam->headingTarget, 0), 256);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_VIEW_CLEAR), 1);
    EXPECT_EQ(cam->distanceTarget, preset());
}

TEST_F(CameraFollow, AWallBesideTheViewTurnsTheCameraAway) {
    frames(60); // settle behind the hero, the corridor clear
    const int16_t before = cam->headingTarget;
    // A wall end across the view 280 units to the +x side of its centre line: only ray 0 meets it.
    gWalls = {{1, -1500, 150, 2000}};
    frames(1);
    EXPECT_EQ(cam->values[CAMERA_VALUE_VIEW_CLEAR], 0);
    EXPECT_LT(angleTurnSign(cam->headingTarget, before), 0);
    EXPECT_EQ(cam->lastTurnSide, CAMERA_TURNED_DOWN);
    EXPECT_EQ(cam->turnBlock, 1);
}

TEST_F(CameraFollow, AWallsTurnBlocksThePadForTheNextFrameOnly) {
    frames(60);
    gWalls = {{1, -1500, 150, 2000}};
    frames(1); // the wall turns the heading
    ASSERT_EQ(cam->turnBlock, 1);
    gWalls.clear();

    // The pad input of the next frame is refused while the block of the wall's turn holds.
    gs->pads[0].held = PAD_CAMERA_LT;
    const int16_t before = cam->headingTarget;
    cameraPlayerInput(player, gs);
    EXPECT_EQ(cam->headingTarget, before);
    EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundRefuse});
    frames(1); // a clear view: nothing turns the heading this frame

    // The frame after, the pad turns again, without a refusal.
    for (int frame = 0; frame < 20; ++frame) {
        const int16_t heading = cam->headingTarget;
        cameraPlayerInput(player, gs);
        EXPECT_EQ(cam->headingTarget, int16_t((heading - 32) & 4095)) << "frame " << frame;
        frames(1);
    }
    EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundRefuse});
}

TEST_F(CameraFollow, AllThreeLocksStopTheRayTestAndKeepTheDistance) {
    cameraLock(cam, CAMERA_LOCK_DISTANCE | CAMERA_LOCK_TILT | CAMERA_LOCK_HEADING);
    gWalls = {{0, 300, -30000, 30000}, {1, -300, -30000, 30000}};
    frames(50, 5);
    EXPECT_EQ(gRays, 0);
    EXPECT_EQ(cam->distanceTarget, preset());
    EXPECT_NEAR(cam->distance, preset(), 4);
}

TEST_F(CameraFollow, TheDistanceTargetIsAtLeast320) {
    gWalls = {{1, -100, -30000, 30000}}; // right behind the hero
    for (int frame = 0; frame < 30; ++frame) {
        frames(1);
        EXPECT_GE(cam->distanceTarget, 320) << "frame " << frame;
    }
    EXPECT_EQ(cam->distanceTarget, 320);
}

// The obstruction reaction on its own: a wall nearest on one side ray at a given distance.
class CameraObstruction : public CameraFollow {
  protected:
    int32_t react(uint32_t mask, int32_t count, int32_t nearest, int32_t distance) {
        CameraRayHit hits[kCameraRays] = {};
        int32_t distances[kCameraRays] = {};
        for (int i = 0; i < kCameraRays; ++i)
            distances[i] = distance + (i == nearest ? 0 : 100);
        const CameraProbe& start = cam->probes[1];
        const CameraProbe& end = cam->probes[2];
        return cameraObstructionUpdate(gs, cam, mask, count, nearest, hits, distances, start, end, 3000);
    }
};

TEST_F(CameraObstruction, NearerWallsTurnFaster) {
    struct Case {
        int32_t distance, step;
    } cases[] = {{2048, 33}, {1024, 38}, {700, 42}, {512, 48}, {256, 48}, {0, 48}};
    for (const Case& c : cases) {
        for (auto [ray, sign] : {std::pair{0, -1}, std::pair{1, 1}}) {
            cam->headingTarget = 1000;
            cam->lastTurnSide = 0;
            player->pos.x = int16_t(player->pos.x + 1); // a new place each time
            EXPECT_EQ(react(1u << ray, 1, ray, c.distance), 1);
            EXPECT_EQ(cam->headingTarget, 1000 + sign * c.step) << "ray " << ray << " at " << c.distance;
        }
    }
}

TEST_F(CameraObstruction, AStillHeroIsNotTurnedBackTheWayItLastTurned) {
    cam->headingTarget = 1000;
    EXPECT_EQ(react(0x2, 1, 1, 1024), 1); // turns up
    EXPECT_EQ(cam->headingTarget, 1038);
    EXPECT_EQ(react(0x1, 1, 0, 1024), 0); // the hero has not moved: no turn down
    EXPECT_EQ(cam->headingTarget, 1038);
    EXPECT_EQ(react(0x2, 1, 1, 1024), 1); // further the same way is allowed
    EXPECT_EQ(cam->headingTarget, 1076);
    player->pos.y = 50; // moved: now it may turn back
    EXPECT_EQ(react(0x1, 1, 0, 1024), 1);
    EXPECT_EQ(cam->headingTarget, 1038);
}

TEST_F(CameraObstruction, RaysAboveAndBelowPullInOnlyWhenTheCentreIsBlocked) {
    player->pos.y = 77; // moved since the last reaction
    EXPECT_EQ(react(0x4 | 0x10, 2, 2, 1000), 0);
    EXPECT_EQ(cam->distanceTarget, preset() * 1100 / 3000); // the centre ray's distance, scaled
    player->pos.y = 78;
    react(0x4, 1, 2, 1000);
    EXPECT_EQ(cam->distanceTarget, preset());
}

TEST_F(CameraObstruction, UnderTheHeadingLockOnlyASideAloneTurns) {
    cameraLock(cam, CAMERA_LOCK_HEADING);
    cam->headingTarget = 1000;
    EXPECT_EQ(react(0x1 | 0x10, 2, 0, 1024), 1);
    EXPECT_EQ(cam->headingTarget, 962);
    EXPECT_EQ(react(0x3 | 0x10, 3, 0, 1024), 0);
    EXPECT_EQ(cam->distanceTarget, preset() * 1024 / 3000);
}

TEST_F(CameraObstruction, WhileThePadTurnsASideWallStopsTheTurn) {
    cam->turned = 1;
    cam->desiredRotation[2] = 500;
    cam->values[CAMERA_VALUE_TURN_DIRECTION] = 1; // turning up into a wall on the up side
    EXPECT_EQ(react(0x1, 1, 0, 1024), 1);
    EXPECT_EQ(cam->headingTarget, 500 - 64);
    ASSERT_EQ(gCameraCalls.sounds.size(), 1u);
    EXPECT_EQ(gCameraCalls.sounds[0], kCameraSoundRefuse);
}

} // namespace

namespace {

// The automatic view on the same corridor.
class CameraAuto : public CameraFollow {
  protected:
    void SetUp() override {
        CameraFollow::SetUp();
        cameraSetMode(cam, CAMERA_MODE_AUTO);
    }
    int32_t autoPreset() const { return cameraDistancePreset(cam, CAMERA_MODE_AUTO, cam->zoom); }
};

TEST_F(CameraAuto, SwingsBehindTheHeroAtItsPreset) {
    gWalls = {{0, 1500, -30000, 30000}, {0, -1500, -30000, 30000}};
    frames(5);
    player->rot.z = 0; // now facing -y: behind it is heading 2048
    for (int i = 0; i < 300; ++i) {
        player->pos.y = int16_t(player->pos.y - 5);
        cameraUpdate(gs);
    }
    EXPECT_LE(angleDistance(cam->desiredRotation[2], 2048), 16);
    EXPECT_EQ(cam->distanceTarget, cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET));
    EXPECT_GT(cam->position.y, player->pos.y + 1000); // behind a hero walking toward -y
    EXPECT_EQ(cam->projection, kCameraProjectionAuto);
}

TEST_F(CameraAuto, TheTurnSpeedFollowsTheGapAndSmallGapsKeepThePreviousHeading) {
    struct Case {
        int32_t gap;
        int32_t keep, speed; // -1: the previous behind heading (500) and speed (77) kept
    } cases[] = {{10, -1, -1}, {16, -1, -1}, {-16, -1, -1}, {17, 0, 12}, {1024, 0, 42}, {-2000, 0, 83}};
    for (const Case& c : cases) {
        cam->snapCount = 1;
        cam->snapCount2 = 0;
        cam->laggedHeading = player->rot.z = 2048;
        SVector look, orbit, lead, chest;
        cameraFollowUpdate(gs, cam, &look, &orbit, &lead, &chest);
        const int16_t at[3] = {3900, 0, 1000};
        cameraPlaceOnOrbit(cam, &cam->secondPosition, look, at, 2000);
        int16_t orbitAngles[3];
        anglesToPointUp(cam, orbitAngles, look, cam->secondPosition);
        player->rot.z = int16_t((orbitAngles[2] + c.gap - 2048) & 4095); // behind it: orbit + gap
        cam->previousBehindHeading = 500;
        cam->autoTurnSpeed = 77;
        cameraAutoModeUpdate(gs);
        const int32_t behind = c.keep < 0 ? 500 : (orbitAngles[2] + c.gap) & 4095;
        EXPECT_EQ(cam->behindHeading, behind) << "gap " << c.gap;
        EXPECT_EQ(cam->autoTurnSpeed, c.speed < 0 ? 77 : c.speed) << "gap " << c.gap;
    }
}

TEST_F(CameraAuto, AWallBehindBringsTheCameraToTheHitClampedToTheZoomRange) {
    gWalls = {{1, -1200, -30000, 30000}};
    frames(120);
    EXPECT_LT(cam->distanceTarget, autoPreset());
    EXPECT_GE(cam->distanceTarget, cam->values[CAMERA_VALUE_MIN_DISTANCE]);
    EXPECT_GT(cam->position.y, -1200);
    const int32_t hit = cam->distanceTarget;
    cam->values[CAMERA_VALUE_MIN_DISTANCE] = hit + 300; // the hit is now nearer than the minimum
    player->pos.x = int16_t(player->pos.x + 1);
    frames(1);
    EXPECT_EQ(cam->distanceTarget, hit + 300);
}

TEST_F(CameraAuto, ChangedAnswersOnMotionRotationDistanceAndBlend) {
    cam->desiredRotation[0] = 100;
    cameraAutoChanged(cam);
    EXPECT_EQ(cameraAutoChanged(cam), 0); // nothing changed since
    struct Case {
        const char* what;
        void (*change)(CameraState*, Object*);
        int32_t answer;
    } cases[] = {
        {"hero moved", [](CameraState*, Object* p) { p->pos.x = int16_t(p->pos.x + 1); }, 1},
        {"tilt by 3", [](CameraState* c, Object*) { c->desiredRotation[0] = int16_t(c->desiredRotation[0] + 3); }, 0},
        {"tilt by 4", [](CameraState* c, Object*) { c->desiredRotation[0] = int16_t(c->desiredRotation[0] + 4); }, 1},
        {"heading across 0", [](CameraState* c, Object*) { c->desiredRotation[2] = int16_t(4094); }, 0},
        {"distance target", [](CameraState* c, Object*) { c->distanceTarget += 1; }, 1},
        {"up-frame blend", [](CameraState* c, Object*) { c->blendFraction = 4000; }, 1},
    };
    cam->desiredRotation[2] = 1;
    cameraAutoChanged(cam);
    cameraAutoChanged(cam);
    for (const Case& c : cases) {
        c.change(cam, player);
        EXPECT_EQ(cameraAutoChanged(cam), c.answer) << c.what;
        cam->blendFraction = 4096;
        cameraAutoChanged(cam);
    }
}

TEST_F(CameraAuto, AStillHeroAndCameraLeaveTheCameraWhereItIs) {
    frames(200);
    const SVector before = cam->position;
    frames(5);
    EXPECT_EQ(cam->position.x, before.x);
    EXPECT_EQ(cam->position.y, before.y);
    EXPECT_EQ(cam->position.z, before.z);
}

} // namespace

namespace {

// The three styles on one corridor: the hero starts with its back to a wall across it and walks away
// up the corridor, then stops. Each style keeps the camera on the hero's side of the wall, behind the
// hero and inside the corridor, leads the look-at target a quarter of the distance ahead of the hero,
// and goes back out to its own distance once the wall is far behind.
struct StyleCase {
    const char* name;
    int32_t mode;
};
class CameraStyles : public CameraFollow, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(CameraStyles, FollowAHeroWalkingAwayFromAWallUpTheCorridor) {
    const StyleCase& c = GetParam();
    gs->frameCount = 1000;
    cameraSetMode(cam, c.mode);
    gWalls = {{0, 1500, -30000, 30000}, {0, -1500, -30000, 30000}, {1, -1200, -1500, 1500}};
    frames(60); // settles in front of the wall behind the hero
    // The follow view places the camera 160 beyond the distance its probe tests.
    const int32_t beyond = c.mode == CAMERA_MODE_DEFAULT ? 160 : 0;
    bool pulledIn = false;
    for (int f = 0; f < 400; ++f) {
        const int32_t before = cam->distance; // the lead is taken from the distance at the time
        frames(1, 10);
        ++gs->frameCount;
        const SVector& p = cam->position;
        EXPECT_GT(p.y, -1200 - beyond) << "frame " << f;
        EXPECT_LT(p.y, player->pos.y) << "frame " << f;
        EXPECT_LT(std::abs(p.x), 1500) << "frame " << f;
        EXPECT_GE(cam->distanceTarget, kCameraMinimumRayDistance) << "frame " << f;
        if (player->pos.y < 500 && cam->distanceTarget < preset()) pulledIn = true;
        // The lead: a quarter of the distance along the hero's heading, +y.
        const int32_t lead = cam->lookAtTarget.y - player->pos.y;
        EXPECT_TRUE(std::abs(lead - before / 4) <= 1 || std::abs(lead - cam->distance / 4) <= 1)
            << "frame " << f << ": lead " << lead << " at distance " << before << ".." << cam->distance;
        EXPECT_NEAR(cam->lookAtTarget.x, 0, 2) << "frame " << f;
    }
    EXPECT_TRUE(pulledIn) << "the wall close behind never pulled the camera in";
    frames(100); // the hero stops
    const int32_t far = c.mode == CAMERA_MODE_AUTO ? cameraDistancePreset(cam, CAMERA_MODE_AUTO, cam->zoom)
                                                    : preset();
    EXPECT_EQ(cam->distanceTarget, far);
    EXPECT_NEAR(lengthOf(cam->position, cam->lookAt), far, far / 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraStyles,
                         ::testing::Values(StyleCase{"Manual", CAMERA_MODE_DEFAULT},
                                           StyleCase{"SemiAutomatic", CAMERA_MODE_SEMI_AUTO},
                                           StyleCase{"Automatic", CAMERA_MODE_AUTO}),
                         CaseName());

} // namespace
