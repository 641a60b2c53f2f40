// The camera views while the hero walks on walls: the surface vector the hero keeps, the follow view
// held within an eighth of a turn of straight out from the wall, the automatic view held near the up
// frame's axis, the follow targets on a wall, which view the driver runs there, and the real hero
// jumping onto a sticky wall and climbing it with each camera style behind it.
#include <gtest/gtest.h>

#include "player/hero_fixture.h"

#include <cstdlib>
#include <string>

#include "game/camera/camerafollow.h"
#include "game/camera/camerahero.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/player/playermove.h"
#include "game/player/playerstate.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "support/casenames.h"

namespace {

constexpr int16_t kWallX = 4512;

// The hero tests' level with a second room far off: a floor 3000..4512 on x and a sticky wall along
// x = 4512 facing -x, up to z = 3000.
LevelSpec wallLevelSpec() {
    LevelSpec s = heroTestLevelSpec();
    WorldMesh& m = s.world;
    const uint16_t base = uint16_t(m.vertices.size());
    for (const WorldVertexSpec& v : {WorldVertexSpec{3000, -2048, 0}, WorldVertexSpec{kWallX, -2048, 0},
                                     WorldVertexSpec{kWallX, 2048, 0}, WorldVertexSpec{3000, 2048, 0},
                                     WorldVertexSpec{kWallX, -2048, 3000}, WorldVertexSpec{kWallX, 2048, 3000}})
        m.vertices.push_back(v);
    const auto at = [base](int i) { return uint16_t(base + i); };
    m.leaves.push_back({{at(0), at(1), at(2)},
                        {at(0), at(2), at(3)},
                        {at(1), at(5), at(2), SURFACE_STICKY},
                        {at(1), at(4), at(5), SURFACE_STICKY}});
    return s;
}

bool noTerrain(GameState*, SVector*, const SVector&, SVector*) {
    return false;
}

class CameraWall : public Hero {
  protected:
    CameraState* cam = &gCamera;

    void SetUp() override {
        Hero::SetUp();
        cameraStateReset();
        // A body sphere clear of the floor that meets the wall while the feet are near it.
        HeroSpec spec = referenceHeroSpec();
        spec.spheres[kHeroBodySegment] = {CollisionSphereSpec{0x2000, 0, 0, {0, 0, 200}, 130}};
        start(spec, wallLevelSpec());
        objectListPush(gs->objectList, hero);
    }
    void TearDown() override {
        cameraStateReset();
        Hero::TearDown();
    }
    // The view's own tests run without rays: nothing is in the way.
    void clearView() {
        CameraServices s = cameraServices();
        s.terrainRay = noTerrain;
        cameraSetServices(s);
        cam->snapCount = cam->snapCount2 = 0;
    }
    // The hero in wall mode on a surface with the normal, as its climb test leaves it.
    void cling(const SVector& normal, bool named = true) {
        playerMovementMode(hero) = PLAYER_MODE_WALL;
        ps->setU32(pst::kWallSurface, named ? stickyBoxSurface() : 0);
        ps->setI16(pst::kWallNormal, normal.x);
        ps->setI16(pst::kWallNormal + 2, normal.y);
        ps->setI16(pst::kWallNormal + 4, normal.z);
    }
};

TEST_F(CameraWall, TheSurfaceVectorIsTheLastGoodWallNormalWhileOneIsNamed) {
    cling({-4096, 0, 0});
    EXPECT_EQ(heroSurfaceVector(gs).x, -4096);
    cling({0, 2896, 2896});
    EXPECT_EQ(heroSurfaceVector(gs).y, 2896);
    EXPECT_EQ(heroSurfaceVector(gs).z, 2896);
    cling({-4096, 0, 0}, false); // no surface named before it: no vector
    const SVector none = heroSurfaceVector(gs);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
}

// The rays meet a wall the way a view from the hero's side meets it: from in front of its face to behind
// it, stopped at the face with its normal; from behind it (where nothing of it is drawn) they pass.
TEST_F(CameraWall, TheSightRaysMeetAWallFromItsFrontOnly) {
    SVector from{int16_t(kWallX - 800), 100, 500}, normal{};
    const SVector out{int16_t(kWallX + 800), 300, 500};
    ASSERT_TRUE(cameraTerrainRay(gs, &from, out, &normal));
    EXPECT_NEAR(from.x, kWallX, 1);
    EXPECT_NEAR(from.y, 200, 2);
    EXPECT_EQ(normal.x, -4096);
    SVector back = out;
    EXPECT_FALSE(cameraTerrainRay(gs, &back, SVector{int16_t(kWallX - 800), 100, 500}, &normal));
    SVector above{int16_t(kWallX - 800), 100, 3500}; // over the wall's top
    EXPECT_FALSE(cameraTerrainRay(gs, &above, SVector{int16_t(kWallX + 800), 100, 3500}, &normal));
}

// The follow view on a wall with the wall view: the heading target is held within 512 of the heading
// toward the surface vector, on the side it lies.
struct HoldCase {
    const char* name;
    SVector normal;
    bool named, onWall, wallView;
    int16_t target, held;
};
class CameraWallHold : public CameraWall, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(CameraWallHold, TheFollowViewKeepsWithinAnEighthOfStraightOutFromTheWall) {
    const HoldCase& c = GetParam();
    clearView();
    cameraSetMode(cam, CAMERA_MODE_DEFAULT);
    cam->snapCount = cam->snapCount2 = 0;
    cling(c.normal, c.named);
    if (!c.onWall) playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, c.wallView ? 1 : 0);
    cam->headingTarget = c.target;
    cameraDefaultModeUpdate(gs);
    EXPECT_EQ(cam->headingTarget, c.held);
}

// A wall facing -x: straight out from it is heading 3072. One facing +y: heading 2048.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraWallHold,
    ::testing::Values(HoldCase{"Exactly512Above", {-4096, 0, 0}, true, true, true, 3584, 3584},
                      HoldCase{"513AboveIsHeldAt512", {-4096, 0, 0}, true, true, true, 3585, 3584},
                      HoldCase{"FarAboveAcrossZero", {-4096, 0, 0}, true, true, true, 100, 3584},
                      HoldCase{"Exactly512Below", {-4096, 0, 0}, true, true, true, 2560, 2560},
                      HoldCase{"513BelowIsHeldAt512", {-4096, 0, 0}, true, true, true, 2559, 2560},
                      HoldCase{"HalfATurnAwayTakesTheUpperSide", {-4096, 0, 0}, true, true, true, 1024, 3584},
                      HoldCase{"WallFacingPlusYFromBelow", {0, 4096, 0}, true, true, true, 1400, 1536},
                      HoldCase{"WallFacingPlusYHalfATurnAway", {0, 4096, 0}, true, true, true, 0, 2560},
                      HoldCase{"WithinTheEighthStays", {-4096, 0, 0}, true, true, true, 3300, 3300},
                      HoldCase{"NoWallViewFlag", {-4096, 0, 0}, true, true, false, 1024, 1024},
                      HoldCase{"NoSurfaceNamed", {-4096, 0, 0}, false, true, true, 1024, 1024},
                      HoldCase{"ZeroSurfaceVector", {0, 0, 0}, true, true, true, 1024, 1024},
                      HoldCase{"NotOnAWall", {-4096, 0, 0}, true, false, true, 1024, 1024}),
    CaseName());

// The automatic view on a wall with the wall view: the desired heading is held within 512 of the
// heading of the up frame's z axis when that axis has a horizontal part, and is not turned behind
// the hero there.
struct AxisCase {
    const char* name;
    SVector normal;
    int32_t offset; // desired heading before the frame, from the axis heading
    int32_t held;   // after it, from the axis heading
};
class CameraWallAxis : public CameraWall, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(CameraWallAxis, TheAutomaticViewKeepsNearTheUpFramesAxis) {
    const AxisCase& c = GetParam();
    clearView();
    cameraSetMode(cam, CAMERA_MODE_AUTO);
    cam->snapCount = cam->snapCount2 = 0;
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, 1);
    cling(c.normal);
    cameraBlendUp(cam, SVector{0, 0, 4096}, c.normal);
    hero->pos.y = int16_t(hero->pos.y + 7);
    // The axis heading from the frame the view uses this frame (its blend is complete).
    cameraBlendRotation(cam);
    int16_t axis;
    headingToPoint(&axis, SVector{0, 0, 0}, SVector{cam->upMatrix[0][2], cam->upMatrix[1][2], 0});
    cam->desiredRotation[2] = int16_t((axis + c.offset) & 4095);
    cameraAutoModeUpdate(gs);
    EXPECT_LE(angleDistance(axis, 3072), 2) << "a wall facing -x"; // its axis is the wall's normal
    EXPECT_EQ(cam->desiredRotation[2], (axis + c.held) & 4095);
    EXPECT_EQ(cam->headingTarget, cam->desiredRotation[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraWallAxis,
                         ::testing::Values(AxisCase{"FarAboveIsHeldAt512", {-4096, 0, 0}, 900, 512},
                                           AxisCase{"513AboveIsHeldAt512", {-4096, 0, 0}, 513, 512},
                                           AxisCase{"Exactly512Stays", {-4096, 0, 0}, 512, 512},
                                           AxisCase{"FarBelowIsHeldAt512", {-4096, 0, 0}, -700, -512},
                                           AxisCase{"WithinStaysUnturned", {-4096, 0, 0}, 300, 300}),
                         CaseName());

TEST_F(CameraWall, OnACeilingTheAutomaticViewNeitherHoldsNorTurnsBehind) {
    clearView();
    cameraSetMode(cam, CAMERA_MODE_AUTO);
    cam->snapCount = cam->snapCount2 = 0;
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, 1);
    cling({0, 0, -4096});
    cameraBlendUp(cam, SVector{0, 0, 4096}, SVector{0, 0, -4096});
    hero->rot.z = 0;
    cam->desiredRotation[2] = 1000;
    for (int i = 0; i < 10; ++i) {
        hero->pos.y = int16_t(hero->pos.y + 7);
        cameraAutoModeUpdate(gs);
        EXPECT_EQ(cam->desiredRotation[2], 1000) << "frame " << i;
    }
}

TEST_F(CameraWall, OnAFlatFrameTheBehindHeadingIsTheHerosBackAsOnTheFloor) {
    clearView();
    for (int16_t heading : {0, 1024, 3000}) {
        hero->rot = {0, 0, heading};
        playerMovementMode(hero) = PLAYER_MODE_NORMAL;
        const int32_t floor = cameraBehindHeading(gs, cam);
        EXPECT_EQ(floor, (heading + 2048) & 4095);
        playerMovementMode(hero) = PLAYER_MODE_WALL;
        EXPECT_LE(angleDistance(cameraBehindHeading(gs, cam), floor), 2) << "heading " << heading;
    }
}

// The follow targets on a wall: no lead, the orbit centre at the hero's own height, no hold of the
// look-at point near the reference height; the raise is dropped under the wall view except in the
// automatic view.
struct TargetCase {
    const char* name;
    int32_t mode;
    bool wallView;
    bool raised;
};
class CameraWallTargets : public CameraWall, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(CameraWallTargets, FollowTargetsOnAWall) {
    const TargetCase& c = GetParam();
    cameraSetMode(cam, c.mode);
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, c.wallView ? 1 : 0);
    cling({-4096, 0, 0});
    hero->pos = {4400, 100, 2500}; // far above the reference height
    hero->rot.z = 1024;
    cam->laggedHeading = 1024;
    cam->heightWords[0] = 0;
    cam->distance = 2000;
    SVector look, orbit, lead, chest;
    cameraFollowUpdate(gs, cam, &look, &orbit, &lead, &chest);
    SVector raise;
    cameraUpOffset(cam, &raise, c.raised ? cameraRaiseHeight(gs, cam) : 0);
    if (c.raised) EXPECT_GT(cameraRaiseHeight(gs, cam), 180);
    else EXPECT_EQ(cameraRaiseHeight(gs, cam), 0);
    const SVector want{int16_t(hero->pos.x + raise.x), int16_t(hero->pos.y + raise.y), int16_t(hero->pos.z + raise.z)};
    for (const SVector& p : {look, orbit}) {
        EXPECT_EQ(p.x, want.x);
        EXPECT_EQ(p.y, want.y);
        EXPECT_EQ(p.z, want.z);
    }
    EXPECT_EQ(cam->heightWords[0], 0); // the reference height is left alone
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraWallTargets,
                         ::testing::Values(TargetCase{"FollowWithWallView", CAMERA_MODE_DEFAULT, true, false},
                                           TargetCase{"FollowWithoutWallView", CAMERA_MODE_DEFAULT, false, true},
                                           TargetCase{"SemiAutomaticWithWallView", CAMERA_MODE_SEMI_AUTO, true, false},
                                           TargetCase{"AutomaticWithWallView", CAMERA_MODE_AUTO, true, true}),
                         CaseName());

// Which view the driver runs: the semi-automatic style turns into the follow view on any wall, the
// automatic style only under the wall view. The follow view is told by its view-clear slot, which only
// it writes.
struct DispatchCase {
    const char* name;
    int32_t mode;
    bool onWall, wallView, follow;
};
class CameraWallDispatch : public CameraWall, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(CameraWallDispatch, TheDriverRunsTheFollowViewOnWalls) {
    const DispatchCase& c = GetParam();
    clearView();
    cameraSetMode(cam, c.mode);
    cam->snapCount = cam->snapCount2 = 0;
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, c.wallView ? 1 : 0);
    cling({-4096, 0, 0});
    if (!c.onWall) playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    cam->values[CAMERA_VALUE_VIEW_CLEAR] = 7;
    cameraUpdate(gs);
    EXPECT_EQ(cam->values[CAMERA_VALUE_VIEW_CLEAR] == 1, c.follow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraWallDispatch,
    ::testing::Values(DispatchCase{"SemiOnAWall", CAMERA_MODE_SEMI_AUTO, true, false, true},
                      DispatchCase{"SemiOnAWallWithWallView", CAMERA_MODE_SEMI_AUTO, true, true, true},
                      DispatchCase{"SemiOnTheFloor", CAMERA_MODE_SEMI_AUTO, false, true, false},
                      DispatchCase{"AutoOnAWallWithWallView", CAMERA_MODE_AUTO, true, true, true},
                      DispatchCase{"AutoOnAWall", CAMERA_MODE_AUTO, true, false, false},
                      DispatchCase{"AutoOnTheFloor", CAMERA_MODE_AUTO, false, true, false}),
    CaseName());

// The real hero falls against the sticky wall, takes hold and walks on it with the stick held forward,
// each camera style following through the whole game frame order: hero, collision, interaction, camera.
struct ClimbCase {
    const char* name;
    int32_t style;
    bool wallView;
};
class CameraWallClimb : public CameraWall, public ::testing::WithParamInterface<ClimbCase> {
  protected:
    void step(int32_t x, int32_t y) {
        heroMoveFrame(gs, x, y);
        cameraUpdate(gs);
        gs->drawParity ^= 1;
    }
};

TEST_P(CameraWallClimb, EachStyleStaysOnTheRoomSideOfTheWallTheHeroWalksOn) {
    const ClimbCase& c = GetParam();
    collisionMargin = 320;
    cameraSetMode(cam, c.style);
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, c.wallView ? 1 : 0);
    // Facing the wall from 140 units off it, 600 up, falling, with the camera behind.
    hero->pos = hero->refPos = SVector{int16_t(kWallX - 140), 0, 600};
    hero->rot = {0, 0, 1024};
    ps->setI16(pst::kHeading, 1024);
    ps->setI16(pst::kTargetHeading, 1024);
    for (int a = 0; a < 3; ++a)
        ps->setI16(pst::kPrevRotation + 2 * uint32_t(a), 0);
    ps->setI16(pst::kPrevRotation + 4, 1024);
    playerStateWord(hero) = PS_FALL;
    ps->setI16(pst::kContactFlags, 0);
    cameraSetHeading(3072); // behind the hero: the stick's forward is toward the wall
    for (int f = 0; f < 30 && playerMovementMode(hero) != PLAYER_MODE_WALL; ++f)
        step(0, -128);
    ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "never took hold of the wall";
    const SVector held = hero->pos;
    for (int f = 0; f < 90; ++f) {
        step(0, -128);
        ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WALL) << "frame " << f;
        EXPECT_LT(cam->position.x, kWallX) << "frame " << f;
        EXPECT_EQ(heroSurfaceVector(gs).x, -4096) << "frame " << f;
        if (c.wallView) {
            EXPECT_LE(angleDistance(cam->headingTarget, 3072), 512) << "frame " << f;
        }
    }
    EXPECT_GT(std::abs(hero->pos.y - held.y) + std::abs(hero->pos.z - held.z), 500) << "walked along the wall";
    // Still there after the hero stops.
    for (int f = 0; f < 20; ++f) {
        step(0, 0);
        EXPECT_LT(cam->position.x, kWallX) << "standing, frame " << f;
    }
    // The hero stays in front of the camera: seen from the hero, the camera lies within a quarter turn
    // of the view's heading (both in the view's own frame), and not farther than the zoom range.
    int16_t toHero[3];
    anglesToPointUp(cam, toHero, hero->pos, cam->position);
    EXPECT_LT(angleDistance(toHero[2], cam->rotation[2]), 1024);
    const int32_t far = cam->values[CAMERA_VALUE_MAX_DISTANCE] + 1000;
    const int64_t dx = cam->position.x - hero->pos.x, dy = cam->position.y - hero->pos.y,
                  dz = cam->position.z - hero->pos.z;
    EXPECT_LT(dx * dx + dy * dy + dz * dz, int64_t(far) * far);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraWallClimb,
                         ::testing::Values(ClimbCase{"Manual", CAMERA_MODE_DEFAULT, true},
                                           ClimbCase{"SemiAutomatic", CAMERA_MODE_SEMI_AUTO, true},
                                           ClimbCase{"Automatic", CAMERA_MODE_AUTO, true},
                                           ClimbCase{"AutomaticWithoutWallView", CAMERA_MODE_AUTO, false}),
                         CaseName());

} // namespace
