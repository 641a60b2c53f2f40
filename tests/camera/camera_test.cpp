// The camera record's start values, the projection with its depth cue, the frustum and the shake.
#include "game/camera/camera.h"

#include "camera/camera_fixture.h"
#include "game/core/levelload.h"

namespace {

using CameraRecord = CameraTest;

// The fixture's SetUp has already run cameraInit with cameraStyle at kCameraStyleDefault, so these
// are the values straight after init. That constant selects the semi-automatic mode, whereas
// CAMERA_MODE_DEFAULT is a different mode.
TEST_F(CameraRecord, StartValuesOfTheSemiAutomaticStyle) {
    EXPECT_EQ(cam->snapCount, 3);
    EXPECT_EQ(cam->rotation[0], 3925);
    EXPECT_EQ(cam->desiredRotation[0], 3925);
    EXPECT_EQ(cam->viewAngles[0], 3925);
    EXPECT_EQ(cam->tiltTarget, 3925);
    EXPECT_EQ(cam->projection, 320);
    EXPECT_EQ(cam->nearDistance, 50);
    EXPECT_EQ(cam->farDistance, 12000);
    EXPECT_EQ(cam->viewScale[0], 4096);
    EXPECT_EQ(cam->radius, 200);
    // The squares are stored beside the radius and must follow it: 200 * 200 = 40000. The probes
    // have larger radii, 300 (90000) and 280 (78400).
    EXPECT_EQ(cam->radiusSq, 40000);
    EXPECT_EQ(cam->smooth, 16u);
    EXPECT_EQ(cam->leadDistance, 200);
    EXPECT_EQ(cam->probes[0].radiusSq, 90000);
    EXPECT_EQ(cam->probes[2].radiusSq, 78400);
    EXPECT_EQ(cam->distanceDepth, -1);
    EXPECT_EQ(cam->zoom, 2u);
    // Distance and target start at the manual middle zoom; the style's preset (set 1, zoom 2) is the
    // one the camera eases toward.
    EXPECT_EQ(cam->distance, 2250);
    EXPECT_EQ(cam->distanceTarget, 2250);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 2600);
    EXPECT_EQ(cam->reaim, 1);
    // Pairs of slot number and expected value; the raw numbers pin the numbering cameraGetValue
    // answers to. Slots 12 to 20 hold three sets of three zoom distances, so set 1 at zoom 2 is
    // slot 12 + 3 + 2 = 17, which is the 2600 expected above.
    const int32_t slots[][2] = {{0, 512},   {1, 4096},  {7, 0},     {8, 3000},  {9, -1},    {12, 1500},
                                {13, 2250}, {14, 3200}, {15, 1500}, {16, 2000}, {17, 2600}, {18, 1200},
                                {19, 1600}, {20, 2000}, {21, 3925}, {26, 3925}, {27, 3891}, {29, 3891},
                                {31, 0},    {35, 1},    {36, 1},    {37, 1}};
    for (const auto& s : slots)
        EXPECT_EQ(cameraGetValue(cam, s[0]), s[1]) << "slot " << s[0];
    EXPECT_EQ(cam->upMatrix[0][0], 4096);
    EXPECT_EQ(cam->baseOrientation, cam->upMatrix);
    EXPECT_EQ(cam->blendFraction, 4096);
}

TEST_F(CameraRecord, OtherStylesEaseTowardTheirOwnPreset) {
    const int32_t presets[][2] = {{CAMERA_MODE_DEFAULT, 3200}, {CAMERA_MODE_AUTO, 2000}};
    for (const auto& p : presets) {
        // The style must be set before cameraInit, which takes the mode and the preset from it.
        // Zoom stays at 2, so the targets are the last entries of sets 0 and 2.
        cameraStyle = uint32_t(p[0]);
        cameraInit(cam);
        EXPECT_EQ(cam->mode, p[0]);
        EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), p[1]);
    }
}

TEST_F(CameraRecord, ShakeTableAddsUpToZero) {
    for (int run = 0; run < 3; ++run) {
        crt::srand(uint32_t(run * 977 + 1));
        cameraInit(cam);
        int32_t sum[3] = {0, 0, 0};
        for (int i = 0; i < kCameraShakeEntries; ++i)
            for (int a = 0; a < 3; ++a) {
                // The last entry is left out of the range check because it has to cancel the sum
                // of all the others, which can lie well outside -128 to 127.
                if (i < kCameraShakeEntries - 1) {
                    EXPECT_GE(CameraShakeTable[i][a], -128);
                    EXPECT_LE(CameraShakeTable[i][a], 127);
                }
                sum[a] += CameraShakeTable[i][a];
            }
        EXPECT_EQ(sum[0], 0);
        EXPECT_EQ(sum[1], 0);
        EXPECT_EQ(sum[2], 0);
    }
}

// Seeding alike and drawing by hand reproduces the table's first two numbers, x before y. This
// holds only while cameraInit draws nothing from crt::rand ahead of the table.
TEST_F(CameraRecord, ShakeTableComesFromTheRuntimeGenerator) {
    crt::srand(5);
    cameraInit(cam);
    crt::srand(5);
    const int16_t first = int16_t(crt::rand() % 256 - 128);
    const int16_t second = int16_t(crt::rand() % 256 - 128);
    EXPECT_EQ(CameraShakeTable[0][0], first);
    EXPECT_EQ(CameraShakeTable[0][1], second);
}

TEST_F(CameraRecord, SixteenFramesOfFullShakeReturnTheCameraToItsPlace) {
    cam->position = {100, 200, 300};
    cameraShake(cam, 16, 4096);
    // Without this flag the test would also pass for a shake that never moved the camera.
    bool moved = false;
    for (int i = 0; i < 16; ++i) {
        cameraApplyShake(cam);
        moved |= cam->position.x != 100 || cam->position.y != 200 || cam->position.z != 300;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(cam->shakeFrames, 0);
    EXPECT_EQ(cam->position.x, 100);
    EXPECT_EQ(cam->position.y, 200);
    EXPECT_EQ(cam->position.z, 300);
    cameraApplyShake(cam); // no frames left: nothing moves
    EXPECT_EQ(cam->position.x, 100);
}

// Frames and amplitude are each raised on their own: 20 and 16 give 20, while 400 and 1024 give
// 1024. Once no frames are left, the old amplitude no longer counts and the smaller new request is
// taken as it is.
TEST_F(CameraRecord, ShakeKeepsTheLargerOfEachWhileShaking) {
    cameraShake(cam, 20, 400);
    cameraShake(cam, 16, 1024);
    EXPECT_EQ(cam->shakeFrames, 20);
    EXPECT_EQ(cam->shakeAmplitude, 1024);
    cam->shakeFrames = 0;
    cameraShake(cam, 5, 100);
    EXPECT_EQ(cam->shakeFrames, 5);
    EXPECT_EQ(cam->shakeAmplitude, 100);
}

// Camera-space planes for a projection distance, worked from the rule: h = 192, w = 256; the side
// normals (0, 2wd >> 12, 2wh >> 12) and so on, scaled by 16384 / ((9a + 12b + 30c) / 8).
TEST_F(CameraRecord, FrustumPlanesFromTheProjection) {
    // In the length estimate a, b and c are the components from smallest to largest. For d 320 the
    // top normal has 2 * 256 * 320 >> 12 = 40, then 40 * 16384 / 186 = 3523. Multiplying before
    // dividing matters, since 16384 / 186 cut to 88 first would give 3520.
    struct Case {
        int32_t projection;
        int16_t top[3], right[3];
    } cases[] = {
        // d 320: top (0, 40, 24), L = (288 + 1200) / 8 = 186; right (30, 0, 24), L = (288 + 900) / 8 = 148
        {320, {0, 3523, 2114}, {3321, 0, 2656}},
        // d 213: top (0, 26, 24), L = (288 + 780) / 8 = 133; right (19, 0, 24), L = (228 + 720) / 8 = 118
        {213, {0, 3202, 2956}, {2638, 0, 3332}},
    };
    for (const Case& c : cases) {
        cameraSetProjection(cam, c.projection);
        const int16_t(*p)[3] = cam->viewSpacePlanes;
        // Plane 0 faces straight along the view. Planes 1 and 4 mirror each other in y, and 2 and
        // 3 in x, so the cases list just one of each pair.
        const int16_t expected[5][3] = {{0, 0, 4096},
                                        {c.top[0], c.top[1], c.top[2]},
                                        {c.right[0], c.right[1], c.right[2]},
                                        {int16_t(-c.right[0]), 0, c.right[2]},
                                        {0, int16_t(-c.top[1]), c.top[2]}};
        for (int i = 0; i < 5; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(p[i][a], expected[i][a]) << "d " << c.projection << " plane " << i << " axis " << a;
    }
}

TEST_F(CameraRecord, WorldFrustumRotatesThePlanesAndTakesTheirOffsets) {
    cameraSetProjection(cam, 320);
    cam->inverseView = nullptr; // camera space is world space
    cam->position = {1000, -2000, 400};
    cameraUpdateFrustum(cam);
    for (int i = 0; i < 5; ++i) {
        // The five world planes are stored as two groups of three rows, so plane 4 is group 1, row
        // 1. The sixth row is unused and must stay zero, as checked at the end.
        const int16_t* w = cam->viewPlanes[i / 3][i % 3];
        const int16_t* n = cam->viewSpacePlanes[i];
        EXPECT_EQ(w[0], n[0]);
        EXPECT_EQ(w[2], n[2]);
        EXPECT_EQ(cam->planeOffsets[i], (w[0] * 1000 + w[1] * -2000 + w[2] * 400) >> 12);
    }
    // Worked through for plane 0: 4096 * 400 >> 12 = 400, the camera's own height.
    EXPECT_EQ(cam->planeOffsets[0], 400);
    EXPECT_EQ(cam->viewPlanes[1][2][0] | cam->viewPlanes[1][2][1] | cam->viewPlanes[1][2][2], 0);
}

class CameraProjection : public CameraTest {
  protected:
    // Puts a header with the given fog distances on the game state. It has to run before
    // cameraSetProjection, which works the depth cue out from them.
    void level(uint16_t nearDist, uint16_t farDist) {
        uint8_t* h = ptr32<uint8_t>(memPackAlloc(128), 128);
        wr16(h + fogfield::kFogNear, nearDist);
        wr16(h + fogfield::kFogFar, farDist);
        gs->levelHeader = reinterpret_cast<LevelHeader*>(h);
    }
};

TEST_F(CameraProjection, LoadsTheEngineAndTheDepthCue) {
    // A is -near * far / (far - near), held to 16 bits and then shifted up by 12; B is far * 4096
    // / (far - near). For 1000 and 5000 that gives -5000000 / 4000 = -1250 and 20480000 / 4000 =
    // 5120.
    struct Case {
        uint16_t nearDist, farDist;
        int32_t a, b;
    } cases[] = {
        {1000, 5000, -1250 * 4096, 5000 * 4096 / 4000},
        {30000, 30001, -32768 * 4096, 30001 * 4096}, // A saturates before the shift
        {2000, 2000, -32768 * 4096, 2001 * 4096},    // equal: far is taken as near + 1
        {0, 0, 0, 4096},                             // 0 and 1
        {65535, 65535, -32768 * 4096, 65536 * 4096}, // the product and far + 1 kept in 64 bits
    };
    for (const Case& c : cases) {
        level(c.nearDist, c.farDist);
        cameraSetProjection(cam, 213);
        EXPECT_EQ(gTransformRegs.projection, 213);
        // Half the projection distance, rounded down: 213 / 2 = 106.
        EXPECT_EQ(gTransformRegs.nearLimit, 106);
        EXPECT_EQ(cam->projection, 213);
        EXPECT_EQ(gTransformRegs.depthCueA, c.a) << c.nearDist << " " << c.farDist;
        EXPECT_EQ(gTransformRegs.depthCueB, c.b) << c.nearDist << " " << c.farDist;
    }
}

TEST_F(CameraRecord, SetHeadingSetsEveryHeadingAndStopsTheSettle) {
    // A settle is put under way first, so that the zero velocity and idle state below can come
    // only from cameraSetHeading. That call takes no camera and works on gCamera, which the
    // fixture's cam points to.
    cam->settleHeadingState = CAMERA_SETTLE_RUNNING;
    cam->headingSettleVelocity = 40;
    cameraSetHeading(1536);
    EXPECT_EQ(cam->rotation[2], 1536);
    EXPECT_EQ(cam->desiredRotation[2], 1536);
    EXPECT_EQ(cam->viewAngles[2], 1536);
    EXPECT_EQ(cam->headingTarget, 1536);
    EXPECT_EQ(cam->headingCopy, 1536);
    EXPECT_EQ(cam->headingCopy2, 1536);
    EXPECT_EQ(cam->headingSettleVelocity, 0);
    EXPECT_EQ(cam->settleHeadingState, CAMERA_SETTLE_IDLE);
}

TEST_F(CameraRecord, LooneyLevelsByTheLevelTable) {
    const int32_t looney = levelFindByName("looney69");
    // A negative index means the name was not found; stopping here keeps it from being cast to
    // uint8_t and taken for a level number.
    ASSERT_GE(looney, 0);
    gs->currentLevel = uint8_t(looney);
    EXPECT_TRUE(levelIsLooney(gs));
    gs->currentLevel = uint8_t(levelFindByName("map7"));
    EXPECT_FALSE(levelIsLooney(gs));
    gs->currentLevel = 255;
    EXPECT_FALSE(levelIsLooney(gs));
}

} // namespace
