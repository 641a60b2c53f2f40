// The frame's matrices: view matrices from the camera, segment matrices of static and animated models
// (hierarchy, channels, scale, pose overrides), the arena's limits and the rigid inverse.
#include "game/render/segxform.h"

#include <gtest/gtest.h>

#include "game/camera/camerastate.h"
#include "game/core/rotation.h"
#include "game/render/model.h"
#include "objects/object_fixture.h"
#include "tools/lib/modelwriter.h"

namespace {

constexpr int16_t kQuarter = 1024;

void expectMatrix(const int16_t m[3][3], const int16_t (&e)[3][3], const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m[r][c], e[r][c]) << what << " [" << r << "][" << c << "]";
}

// Within a few units: the integer arctangent is an approximation.
void expectMatrixNear(const int16_t m[3][3], const int16_t (&e)[3][3], const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[r][c], e[r][c], 8) << what << " [" << r << "][" << c << "]";
}

void expectTranslation(const MatrixRecord& rec, int32_t x, int32_t y, int32_t z, const char* what) {
    EXPECT_EQ(rec.t[0], x) << what;
    EXPECT_EQ(rec.t[1], y) << what;
    EXPECT_EQ(rec.t[2], z) << what;
}

class SegmentMatrices : public objfix::ObjectTest {
  protected:
    objfix::LevelImage li;
    CameraState camera{};

    void SetUp() override {
        ObjectTest::SetUp();
        matrixArenaInstall(gGameState);
        matrixArenaBegin(gGameState);
        gGameState->camera = &camera;
    }

    // A model of n segments chained 0 <- 1 <- 2 ..., each with one polygon.
    uint32_t chainModel(int n) {
        ModelSpec spec;
        spec.vertices = {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 0, 0, 0}};
        for (int i = 0; i < n; ++i) {
            spec.polygons.push_back({0, 1, 2, 0, POLY_UNLIT, 0x20FFFFFF});
            ModelSegmentSpec s;
            s.firstPolygon = s.lastPolygon = uint16_t(i);
            s.parent = int16_t(i - 1);
            spec.segments.push_back(s);
        }
        return placeModel(li.w, spec);
    }

    Object* spawnActive(uint32_t def) {
        Object* obj = spawn(li.at<ObjectDef>(def));
        obj->scale = {4096, 4096, 4096};
        return obj;
    }
};

TEST_F(SegmentMatrices, ThreeSegmentHierarchyWithChannelsScaleAndPoseOverrides) {
    const uint32_t def = li.objectDef(0, "jointed_");
    const uint32_t model = chainModel(3);
    AnimationSpec anim;
    anim.frames = 2;
    anim.masks = {CHAN_ROT_Z, CHAN_ROT_X | CHAN_MOVE_X, CHAN_SCALE_Y};
    anim.rest = {{{10, 0, 0, 0, 0, 0}}, {{0, 20, 0, 0, 0, 0}}, {{0, 0, 30, 0, 0, 0}}};
    // Channels in the order they are consumed: rotations and scales by segment, then translations.
    anim.channels = {0, kQuarter, 0, kQuarter, 4096, 8192, 0, 50};
    setObjectDefModels(li.w, def, {model}, {placeAnimation(li.w, anim)});
    li.load();
    Object* obj = spawnActive(def);
    obj->pos = {1000, 2000, 300};
    obj->rot = {0, 0, kQuarter};
    obj->anim = 3;  // clamped to the only animation
    obj->frame = 5; // clamped to the last frame, 1
    // After segment 1's parent: a quarter turn about z; segment 2's own rotation: a quarter about x.
    PointEntry poses[] = {
        {0, 0, kQuarter, kPoseAfterParent + 1}, {kQuarter, 0, 0, 2}, {0, 0, 0, kPointTableEnd}};
    obj->points = poses;

    segmentMatricesUpdate(gGameState);

    EXPECT_EQ(obj->anim, 0);
    EXPECT_EQ(obj->frame, 1);
    MatrixRecord* root = gGameState->matrixArena[0];
    ASSERT_EQ(obj->segmentXforms, root + 1);
    EXPECT_EQ(gGameState->matrixArenaCursor, root + 4);
    const MatrixRecord* seg = obj->segmentXforms;
    // Root: Rz(90), at the object's position.
    expectMatrix(root->m, {{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}, "root");
    expectTranslation(*root, 1000, 2000, 300, "root");
    // Segment 0: Rz(90) x Rz(90) = Rz(180); t = Rz(90) (10, 0, 0) + root.
    expectMatrix(seg[0].m, {{-4096, 0, 0}, {0, -4096, 0}, {0, 0, 4096}}, "segment 0");
    expectTranslation(seg[0], 1000, 2010, 300, "segment 0");
    // Segment 1: Rz(90) x (Rz(180) x Rx(90)); t = Rz(180) (50 animated, 20, 0) + segment 0.
    expectMatrix(seg[1].m, {{0, 0, -4096}, {-4096, 0, 0}, {0, 4096, 0}}, "segment 1");
    expectTranslation(seg[1], 950, 1990, 300, "segment 1");
    // Segment 2: segment 1 x (Rx(90) scaled by (1, 2, 1)); t = segment 1 x (0, 0, 30) + segment 1.
    expectMatrix(seg[2].m, {{0, -8192, 0}, {-4096, 0, 0}, {0, 0, -4096}}, "segment 2");
    expectTranslation(seg[2], 920, 1990, 300, "segment 2");
    EXPECT_EQ(root->scaledMark, 0);
    EXPECT_EQ(seg[0].scaledMark, 0);
    EXPECT_EQ(seg[1].scaledMark, 0);
    EXPECT_EQ(seg[2].scaledMark, 1);
}

TEST_F(SegmentMatrices, StaticSegmentsTakeTheObjectMatrixAndPlacement) {
    const uint32_t def = li.objectDef(0, "static__");
    ModelSpec spec;
    spec.vertices = {{0, 0, 0, 0}};
    spec.polygons = {{0, 0, 0, 0, 0, 0}};
    ModelSegmentSpec drawn, attached, bare;
    drawn.lastPolygon = 0;
    attached.attachment = 1;
    spec.segments = {drawn, attached, bare};
    setObjectDefModels(li.w, def, {placeModel(li.w, spec)}, {});
    const uint32_t place = li.placement(def);
    li.placementRotation(place, 0, 0, kQuarter);
    li.load();
    Object* obj = spawnActive(def);
    obj->placement = li.at<Placement>(place);
    obj->pos = {5, 6, 7};
    obj->rot = {kQuarter, 0, 0};
    obj->scale = {8192, 4096, 4096};
    MatrixRecord* area = gGameState->matrixArena[0];
    area[2].m[0][0] = 1234; // a segment without polygons or attachment keeps what it had

    segmentMatricesUpdate(gGameState);

    ASSERT_EQ(obj->segmentXforms, area);
    // Placement yaw x (Rx(90) x diag(2, 1, 1)).
    const int16_t expected[3][3] = {{0, 0, 4096}, {8192, 0, 0}, {0, 4096, 0}};
    expectMatrix(area[0].m, expected, "drawn");
    expectTranslation(area[0], 5, 6, 7, "drawn");
    expectMatrix(area[1].m, expected, "attached");
    EXPECT_EQ(area[2].m[0][0], 1234);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(area[i].scaledMark, 1) << i;
    EXPECT_EQ(gGameState->matrixArenaCursor, area + 3);
}

TEST_F(SegmentMatrices, ArenaHandsOutOnlyWhatFitsAndAnimatedTypesUseTheSlack) {
    struct Case {
        bool animated;
        int remaining; // records between cursor and end mark
        bool built;
        int used;
    };
    const Case cases[] = {{false, 3, true, 3}, {false, 2, false, 0}, {true, 3, true, 4}, {true, 2, false, 0}};
    for (const Case& c : cases) {
        objfix::LevelImage image;
        const uint32_t def = image.objectDef(0, "arena___");
        li.w = image.w;
        const uint32_t model = chainModel(3);
        AnimationSpec anim;
        anim.masks = {0, 0, 0};
        anim.rest = {{}, {}, {}};
        setObjectDefModels(li.w, def, {model},
                           c.animated ? std::vector<uint32_t>{placeAnimation(li.w, anim)}
                                      : std::vector<uint32_t>{});
        li.load();
        Object* obj = spawnActive(def);
        MatrixRecord previous{};
        obj->segmentXforms = &previous;
        obj->prevSegmentXforms = nullptr;
        MatrixRecord* area = gGameState->matrixArena[0];
        gGameState->matrixArenaEnd = area + (kMatrixArenaRecords - 1);
        gGameState->matrixArenaCursor = gGameState->matrixArenaEnd - c.remaining;

        segmentMatricesUpdate(gGameState);

        MatrixRecord* start = gGameState->matrixArenaEnd - c.remaining;
        if (c.built) {
            EXPECT_EQ(obj->segmentXforms, c.animated ? start + 1 : start);
            EXPECT_EQ(obj->prevSegmentXforms, &previous);
        } else {
            EXPECT_EQ(obj->segmentXforms, nullptr);
            EXPECT_EQ(obj->prevSegmentXforms, nullptr);
        }
        EXPECT_EQ(gGameState->matrixArenaCursor, start + c.used);
        objectMarkDead(list, obj);
        objectSweepDead(list, kSweepMaskProcess);
    }
}

TEST_F(SegmentMatrices, WholeObjectBillboardTakesOneRecordTurnedToTheCamera) {
    const uint32_t def = li.objectDef(DEF_BILLBOARD, "sprite__");
    setObjectDefModels(li.w, def, {chainModel(3)}, {});
    li.load();
    struct Case {
        SVector camera;
        int16_t m[3][3];
    };
    // A billboard faces -y: a camera level with it along -y leaves it unturned; one along +x turns it
    // a quarter about z.
    const Case cases[] = {{{100, -500, 0}, {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}},
                          {{600, 0, 0}, {{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}}};
    Object* obj = spawnActive(def);
    obj->pos = {100, 0, 0};
    for (const Case& c : cases) {
        matrixArenaBegin(gGameState);
        camera.position = c.camera;
        segmentMatricesUpdate(gGameState);
        MatrixRecord* area = gGameState->matrixArena[0];
        EXPECT_EQ(obj->segmentXforms, area);
        EXPECT_EQ(gGameState->matrixArenaCursor, area + 1);
        expectTranslation(area[0], 100, 0, 0, "billboard");
        expectMatrixNear(area[0].m, c.m, "billboard");
    }
}

TEST(CameraMatrix, IdentityBaseGivesTheScaledAxisSwap) {
    gameStateReset();
    buildSineTable();
    transformRegsReset();
    MatrixRecord view{}, unscaled{};
    CameraState cam{};
    cam.identityBase = 1;
    cam.viewScale[0] = cam.viewScale[1] = cam.viewScale[2] = 4096;
    cam.viewMatrix = &view;
    cam.viewMatrixUnscaled = &unscaled;
    cam.position = {100, 200, 300};
    cameraMatrixSetup(&cam);
    // 4096 x 512 / 320 = 6553 and 4096 x 384 / 240 = 6553.
    expectMatrix(view.m, {{6553, 0, 0}, {0, 0, -6553}, {0, 4096, 0}}, "view");
    expectMatrix(unscaled.m, {{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, "unscaled");
    // Translation: rotation x -(position), floored.
    expectTranslation(unscaled, -100, 300, -200, "unscaled");
    expectTranslation(view, -160, 479, -200, "view"); // -655300 >> 12, 1965900 >> 12
}

TEST(CameraMatrix, FreeCameraUsesItsOwnPositionAndSavesTheOld) {
    gameStateReset();
    buildSineTable();
    transformRegsReset();
    gGameState->stateFlags = STATE_FREE_CAMERA;
    MatrixRecord view{}, unscaled{};
    CameraState cam{};
    cam.viewScale[0] = cam.viewScale[1] = cam.viewScale[2] = 4096;
    cam.viewMatrix = &view;
    cam.viewMatrixUnscaled = &unscaled;
    cam.position = {1, 2, 3};
    cam.freePosition = {10, 20, 30};
    cam.freeAngles[2] = kQuarter; // heading: the view turns the world back by a quarter about z
    cameraMatrixSetup(&cam);
    EXPECT_EQ(cam.savedPosition.x, 1);
    EXPECT_EQ(cam.position.x, 10);
    // axisSwap x Rz(-90): world +x is seen along -y in the view's depth row.
    expectMatrix(unscaled.m, {{0, 4096, 0}, {0, 0, -4096}, {-4096, 0, 0}}, "unscaled");
    expectTranslation(unscaled, -20, 30, 10, "unscaled");
}

TEST(MatrixFromTransform, InvertsARigidTransform) {
    buildSineTable();
    transformRegsReset();
    MatrixRecord in{};
    const int16_t angles[3] = {300, -700, 1500};
    rotMatrix(angles, in.m);
    in.t[0] = 1234;
    in.t[1] = -567;
    in.t[2] = 89;
    MatrixRecord out{};
    matrixFromTransform(&out, &in);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out.m[r][c], in.m[c][r]);
    EXPECT_EQ(out.scaledMark, 0);
    // t' = (R^T x -t) >> 12, row by row.
    for (int r = 0; r < 3; ++r) {
        int64_t sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += int64_t(in.m[k][r]) * -in.t[k];
        EXPECT_EQ(out.t[r], int32_t(sum >> 12)) << r;
    }
    // Points go through the transform and back.
    const int32_t points[][3] = {{0, 0, 0}, {500, -300, 200}, {-2000, 1500, 700}};
    for (const auto& p : points) {
        int32_t q[3], back[3];
        for (int r = 0; r < 3; ++r)
            q[r] = int32_t((int64_t(in.m[r][0]) * p[0] + int64_t(in.m[r][1]) * p[1] +
                            int64_t(in.m[r][2]) * p[2]) >>
                           12) +
                   in.t[r];
        for (int r = 0; r < 3; ++r)
            back[r] = int32_t((int64_t(out.m[r][0]) * q[0] + int64_t(out.m[r][1]) * q[1] +
                               int64_t(out.m[r][2]) * q[2]) >>
                              12) +
                      out.t[r];
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(back[r], p[r], 3) << p[0] << " axis " << r;
    }
}

TEST(MatrixFromTransform, RemovesAScaleBeforeInverting) {
    buildSineTable();
    transformRegsReset();
    MatrixRecord in{};
    const int16_t angles[3] = {0, 0, kQuarter};
    rotMatrix(angles, in.m);
    const int32_t twice[3] = {8192, 8192, 8192};
    scaleMatrix(in.m, twice);
    in.scaledMark = 1;
    in.t[0] = 100;
    EXPECT_EQ(matrixColumnLength(in.m, 0), 8192);
    MatrixRecord out{};
    matrixFromTransform(&out, &in);
    // The rotation part of Rz(90) x 2, transposed: Rz(-90); t' = Rz(-90) x (-100, 0, 0).
    expectMatrix(out.m, {{0, 4096, 0}, {-4096, 0, 0}, {0, 0, 4096}}, "inverse");
    expectTranslation(out, 0, 100, 0, "inverse");
    EXPECT_EQ(out.scaledMark, 1);
}

} // namespace
