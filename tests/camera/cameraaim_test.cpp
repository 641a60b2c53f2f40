// The camera sees what it is told to aim at: for each routine that aims the camera at a point, the
// point, projected through the real view, lands at the centre of the picture and in front of the
// camera, whether the camera stands above or below it, in any quadrant around it, on level ground or
// with the view tilted onto a wall or a ceiling.
#include "camera/camera_fixture.h"

#include <cstring>
#include <ostream>
#include <string>

#include "camera/view_spot.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "support/casenames.h"

namespace {

enum class Ground { Flat, Wall, Ceiling, WallViewFlag };
enum class Aim { LookAtPoint, PositionSettle, CinematicStart };

constexpr SVector kUp{0, 0, 4096}, kWall{-3547, -2048, 0}, kCeiling{0, 0, -4096};

// Runs the up-frame blend from one surface to the next to its end, as walking onto it does.
void blendOnto(CameraState* cam, const SVector& from, const SVector& to) {
    cameraBlendUp(cam, from, to);
    do {
        cameraBlendRotation(cam);
    } while (cam->blendFraction < 4096);
    cameraBlendRotation(cam);
}

void standOn(CameraState* cam, Ground g) {
    switch (g) {
    case Ground::Flat:
        return;
    case Ground::Wall:
        blendOnto(cam, kUp, kWall);
        return;
    case Ground::Ceiling:
        blendOnto(cam, kUp, kWall);
        blendOnto(cam, kWall, kCeiling);
        return;
    case Ground::WallViewFlag:
        cameraSetMode(cam, 10); // the wall view: the frame is taken at once and the view ignores it
        cameraBlendUp(cam, kUp, kWall);
        return;
    }
}

// The point aimed at, and where the camera stands from it: above and below, in each quadrant.
constexpr SVector kTarget{1200, -700, 400};
struct Offset {
    const char* name;
    SVector d;
};
constexpr Offset kOffsets[] = {
    {"above, +x +y", {900, 1300, 800}},   {"below, -x +y", {-1100, 600, -700}},
    {"level, -x -y", {-700, -1500, 150}}, {"below, +x -y", {1400, -400, -1000}},
    {"steeply above", {300, -200, 1500}},
};

struct AimCase {
    std::string name;
    Aim aim;
    Ground ground;
};

void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraAim : public CameraTest, public ::testing::WithParamInterface<AimCase> {
  protected:
    // Aims the camera standing at `at` at the target through the case's routine.
    void aim(const SVector& at) {
        switch (GetParam().aim) {
        case Aim::LookAtPoint:
            cam->position = at;
            cameraLookAtPoint(cam, kTarget);
            return;
        case Aim::PositionSettle:
            // Easing in toward its desired place, the camera aims at the look-at point as it goes.
            cam->lookAt = kTarget;
            cam->secondPosition = at;
            cam->position = {int16_t(at.x + 90), int16_t(at.y - 60), int16_t(at.z + 40)};
            cam->settlePosition = CAMERA_SETTLE_RUNNING;
            cameraCommonUpdate(cam, gs);
            return;
        case Aim::CinematicStart:
            // The first frame of a cinematic without a look-at spline: the camera eases onto its
            // start looking at the hero.
            player->pos = kTarget;
            cam->lookAt = kTarget;
            cam->position = cam->secondPosition = at;
            cam->mode = CAMERA_MODE_CINEMATIC;
            cam->settlePosition = CAMERA_SETTLE_RUNNING;
            cameraUpdate(gs);
            return;
        }
    }
};

TEST_P(CameraAim, TheTargetLandsAtThePicturesCentre) {
    for (const Offset& o : kOffsets) {
        cameraInit(cam);
        standOn(cam, GetParam().ground);
        aim(SVector{int16_t(kTarget.x + o.d.x), int16_t(kTarget.y + o.d.y), int16_t(kTarget.z + o.d.z)});
        const ViewSpot s = viewSpot(cam, kTarget);
        EXPECT_TRUE(atPictureCentre(s, 4))
            << o.name << ": at (" << s.x << ", " << s.y << "), depth " << s.depth;
    }
}

const AimCase kAimCases[] = {
    {"LookAtPointFlat", Aim::LookAtPoint, Ground::Flat},
    {"LookAtPointWall", Aim::LookAtPoint, Ground::Wall},
    {"LookAtPointCeiling", Aim::LookAtPoint, Ground::Ceiling},
    {"LookAtPointWallViewFlag", Aim::LookAtPoint, Ground::WallViewFlag},
    {"PositionSettleFlat", Aim::PositionSettle, Ground::Flat},
    {"PositionSettleWall", Aim::PositionSettle, Ground::Wall},
    {"PositionSettleCeiling", Aim::PositionSettle, Ground::Ceiling},
    {"PositionSettleWallViewFlag", Aim::PositionSettle, Ground::WallViewFlag},
    {"CinematicStartFlat", Aim::CinematicStart, Ground::Flat},
    {"CinematicStartWall", Aim::CinematicStart, Ground::Wall},
    {"CinematicStartCeiling", Aim::CinematicStart, Ground::Ceiling},
    {"CinematicStartWallViewFlag", Aim::CinematicStart, Ground::WallViewFlag},
};
INSTANTIATE_TEST_SUITE_P(Table, CameraAim, ::testing::ValuesIn(kAimCases), CaseName());

// The world's edge: the camera is held on the box -32768..32767 when its orbit runs outside, and at
// -32768 on any axis it shows what it shows one unit inside: the point it looks at, 1700 in from the
// edge, at the picture's centre. The free camera's own position is met at the edge the same way.
struct EdgeCase {
    const char* name;
    int axis;
    bool freeCamera;
};
const EdgeCase kEdgeCases[] = {
    {"X", 0, false}, {"Y", 1, false}, {"Z", 2, false}, {"FreeX", 0, true}, {"FreeY", 1, true}, {"FreeZ", 2, true},
};
class CameraAtTheEdge : public CameraTest, public ::testing::WithParamInterface<EdgeCase> {
  protected:
    ViewSpot seen(int16_t edge) {
        const EdgeCase& c = GetParam();
        cameraInit(cam);
        int16_t at[3] = {-21000, 17500, 2300}, target[3] = {int16_t(at[0] + 900), int16_t(at[1] - 1100), 0};
        target[2] = int16_t(at[2] - 700);
        // The target lies inside the world from the edge, off the axes.
        at[c.axis] = edge;
        target[c.axis] = int16_t(edge + 1100);
        const SVector a{at[0], at[1], at[2]}, t{target[0], target[1], target[2]};
        cam->position = a;
        cameraLookAtPoint(cam, t);
        if (c.freeCamera) {
            gs->stateFlags |= STATE_FREE_CAMERA;
            cam->position = {0, 0, 0};
            cam->freePosition = a;
            std::memcpy(cam->freeAngles, cam->viewAngles, sizeof cam->freeAngles);
        }
        const ViewSpot s = viewSpot(cam, t);
        gs->stateFlags &= ~STATE_FREE_CAMERA;
        return s;
    }
};

TEST_P(CameraAtTheEdge, ShowsAtMinus32768WhatItShowsAtMinus32767) {
    const ViewSpot inside = seen(-32767), edge = seen(-32768);
    EXPECT_TRUE(atPictureCentre(inside, 4)) << "at (" << inside.x << ", " << inside.y << "), depth " << inside.depth;
    EXPECT_TRUE(atPictureCentre(edge, 4)) << "at (" << edge.x << ", " << edge.y << "), depth " << edge.depth;
    EXPECT_NEAR(edge.x, inside.x, 1);
    EXPECT_NEAR(edge.y, inside.y, 1);
    EXPECT_NEAR(edge.depth, inside.depth, 2);
}
INSTANTIATE_TEST_SUITE_P(Table, CameraAtTheEdge, ::testing::ValuesIn(kEdgeCases), CaseName());

} // namespace
