/*
 * Checks four small routines by calling them directly: the arena zone test, the pad-to-heading
 * lookup, the two camera placers and the lace particles. The camera tests share the global
 * gCamera, which their fixture resets and hangs on gGameState before each test. The lace tests
 * build a level around one object whose segment records are spread along x, so a particle's x
 * tells which record threw it. There level() has to run before any lace is spawned or any joint
 * frame is tried.
 */
#include "game/scripts/routines/stray.h"

#include "camera/view_spot.h"
#include "game/camera/camera.h"
#include "game/core/pad.h"
#include "game/scripts/routines/lace.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using scriptfix::RoutineTest;
using scriptfix::xyz;

// A corner needs both coordinates strictly past their bounds: x above 512 or below -1152, and y
// above 640 or below -640. The zone is 2 for the negative x side plus 1 for positive y, so (-1153,
// 641) gives 3, while (-1152, 700) fails on x alone and writes nothing.
TEST(ArenaQuadrant, CornerRegionsSetTheZoneAndTheRestLeaveIt) {
    struct Case {
        int16_t x, y;
        uint16_t zone; // 9: unchanged
    } cases[] = {
        {513, -641, 0},  {513, 641, 1},   {-1153, -641, 2}, {-1153, 641, 3},
        {512, -641, 9},  {513, -640, 9},  {513, 640, 9},    {-1152, 700, 9}, {0, 0, 9},
    };
    for (const Case& c : cases) {
        // Set again for each row, because a point outside the corners must leave the caller's
        // value alone; 9 cannot be mistaken for a zone from 0 to 3.
        uint16_t zone = 9;
        arenaQuadrant(&zone, c.x, c.y);
        EXPECT_EQ(zone, c.zone) << c.x << ", " << c.y;
    }
}

struct PadCase {
    const char* name;
    uint32_t held;
    int16_t heading;
};
// A turn is 4096, and a diagonal lies halfway between its two directions: up 2048 and left 3072
// give 2560. Down alone is 4096, not 0. Diagonals are matched before single directions, and -1
// means that no direction bit is held, even if another bit is.
const PadCase kPadCases[] = {
    {"UpLeft", PAD_UP | PAD_LEFT, 2560},     {"UpRight", PAD_UP | PAD_RIGHT, 1536},
    {"DownLeft", PAD_DOWN | PAD_LEFT, 3584}, {"DownRight", PAD_DOWN | PAD_RIGHT, 512},
    {"DownAloneIsAFullTurn", PAD_DOWN, 4096}, {"Left", PAD_LEFT, 3072},
    {"Right", PAD_RIGHT, 1024},              {"Up", PAD_UP, 2048},
    {"None", 0x80, -1},                      {"UpAndDownDownWins", PAD_UP | PAD_DOWN, 4096},
    {"LeftAndRightLeftWins", PAD_LEFT | PAD_RIGHT, 3072},
    {"UpLeftRightUpLeftWins", PAD_UP | PAD_LEFT | PAD_RIGHT, 2560},
};

class PadHeading : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadHeading, FirstMatchInOrderWins) {
    gameStateReset();
    gGameState->pads[0].held = GetParam().held;
    EXPECT_EQ(padDirectionHeading(gGameState), GetParam().heading);
}

INSTANTIATE_TEST_SUITE_P(Table, PadHeading, ::testing::ValuesIn(kPadCases), CaseName());

class StrayCamera : public RoutineTest {
  protected:
    // The camera is global and would otherwise carry the last test's placement into the next. The
    // link on gGameState is needed because cameraPlaceLookAt is given only the game state, not a
    // camera.
    void SetUp() override {
        RoutineTest::SetUp();
        cameraStateReset();
        cameraInit(&gCamera);
        gGameState->camera = &gCamera;
    }
};

TEST_F(StrayCamera, PlaceLookAtTurnsTowardTheTargetAndHoldsTheCamera) {
    cameraPlaceLookAt(SVector{0, 0, 0}, SVector{1000, 0, 0}, gGameState);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_HELD);
    EXPECT_EQ(xyz(gCamera.position), (std::array<int, 3>{0, 0, 0}));
    // The target lies along +x, at bearing 0, and 0 - 1024 is stored wrapped into one turn as
    // 3072.
    EXPECT_EQ(gCamera.viewAngles[2], 4096 - 1024) << "heading = bearing - 1024";
    EXPECT_EQ(gCamera.rotation[2], gCamera.viewAngles[2]);
    EXPECT_EQ(gCamera.desiredRotation[2], gCamera.viewAngles[2]);
    EXPECT_EQ(gCamera.headingCopy, uint16_t(gCamera.viewAngles[2]));
}

// Placed anywhere around its target, above or below it, the camera shows the target at the centre of
// the picture.
TEST_F(StrayCamera, PlaceLookAtShowsTheTargetAtThePicturesCentre) {
    const SVector target{-600, 900, 250};
    const SVector from[] = {{1100, 700, 900}, {-900, 1300, -600}, {-1400, -500, 1200}, {800, -1200, -300}};
    for (const SVector& d : from) {
        // The entries of `from` are offsets from the target. Adding two int16_t values yields int,
        // which a braced SVector would refuse to narrow, hence the casts; the largest sum, 900 +
        // 1300 = 2200, fits easily.
        cameraPlaceLookAt(SVector{int16_t(target.x + d.x), int16_t(target.y + d.y), int16_t(target.z + d.z)},
                          target, gGameState);
        const ViewSpot s = viewSpot(&gCamera, target);
        EXPECT_TRUE(atPictureCentre(s, 4)) << "from " << d.x << ", " << d.y << ", " << d.z << ": (" << s.x
                                           << ", " << s.y << ") depth " << s.depth;
    }
}

TEST_F(StrayCamera, PlaceFixedSetsPositionAndRotationEverywhere) {
    const int16_t rotation[3] = {100, 0, 700};
    cameraPlaceFixed(&gCamera, SVector{5, 6, 7}, rotation);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_HELD);
    EXPECT_EQ(xyz(gCamera.secondPosition), (std::array<int, 3>{5, 6, 7}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(gCamera.viewAngles[k], rotation[k]);
        EXPECT_EQ(gCamera.rotation[k], rotation[k]);
        EXPECT_EQ(gCamera.desiredRotation[k], rotation[k]);
    }
    // Index 2 of the rotation is the heading, so the copy must be 700 and not 100.
    EXPECT_EQ(gCamera.headingCopy, 700);
}

class Lace : public RoutineTest {
  protected:
    Object* obj = nullptr;
    MatrixRecord records[7] = {};
    // Builds the model with `segments` segments but always fills seven records. A routine that
    // ignored the segment count would therefore find a readable record and throw lace, which the
    // count would show. Without `withLace` the particle's type is left out of the level.
    void level(bool withLace = true, int segments = 7) {
        const uint32_t def = img.objectDef(0, "cow_____");
        const std::vector<ModelSegmentSpec> segs(static_cast<size_t>(segments), ModelSegmentSpec{});
        setObjectDefModels(img.w, def, {scriptfix::triangleModel(img.w, 1, segs)}, {});
        std::vector<uint32_t> defs = {def};
        if (withLace) defs.push_back(modelType("lace____", 2));
        load(defs);
        obj = spawn(img.at<ObjectDef>(def));
        for (int i = 0; i < 7; ++i)
            records[i].t[0] = 100 * i;
        obj->prevSegmentXforms = records;
    }
    // Particles are told apart by their update function, so other effects in the same system do
    // not count.
    int laceParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
            n += p->update == laceFxUpdate;
        return n;
    }
};

TEST_F(Lace, SpawnsPairsRisingFromAboveThePoint) {
    level();
    spawnLaceFx(SVector{10, 20, 30}, 3, 40, gGameState);
    ASSERT_EQ(laceParticles(), 6);
    const FxParticle* p = fxFirst(fx);
    EXPECT_EQ(p->position.z, 30 + kLaceRise);
    EXPECT_EQ(p->acceleration.z, -8);
    EXPECT_GE(p->velocity.z, 64);
    // The upward speed varies between particles, so only its range, 64 to 127, is fixed.
    EXPECT_LE(p->velocity.z, 127);
}

TEST_F(Lace, JointFramesOfAnimationZeroThrowLaceAtTheirRecords) {
    level();
    struct Case {
        uint8_t anim;
        int16_t frame;
        int pairs;
    } cases[] = {{0, 6, 8}, {0, 17, 8}, {0, 7, 0}, {1, 6, 0}, {1, 17, 0}};
    for (const Case& c : cases) {
        // Empties the particle system between rows; otherwise the 16 particles of the first row
        // would still be there and the second would count 32.
        fxInit(fx);
        obj->anim = c.anim;
        obj->frame = c.frame;
        laceAtJointFrames(obj, gGameState);
        EXPECT_EQ(laceParticles(), 2 * c.pairs) << int(c.anim) << " frame " << c.frame;
    }
    fxInit(fx);
    obj->anim = 0;
    obj->frame = 17;
    laceAtJointFrames(obj, gGameState);
    EXPECT_EQ(fxFirst(fx)->position.x, 600) << "record 6";
}

TEST_F(Lace, NoLaceWithoutTheTypeOrTheRecord) {
    level(false);
    // The animation is left as spawned, which is 0, so frame 6 would throw 16 particles if the
    // level had the lace type.
    obj->frame = 6;
    laceAtJointFrames(obj, gGameState);
    EXPECT_EQ(laceParticles(), 0);
}

TEST_F(Lace, AModelWithFewerSegmentsThanTheJointThrowsNothingThere) {
    level(true, 3);
    obj->frame = 17; // record 6 lies past the model's three segments
    laceAtJointFrames(obj, gGameState);
    EXPECT_EQ(laceParticles(), 0);
    // Frame 6 throws from a record within the first three segments, so the same short model still
    // gives its 8 pairs.
    obj->frame = 6;
    laceAtJointFrames(obj, gGameState);
    EXPECT_EQ(laceParticles(), 16);
}

// In the arena box lace that sinks to the floor stops at 300 and ends two frames later.
TEST_F(Lace, InsideTheArenaLaceStopsOnTheFloor) {
    level();
    spawnLaceFx(SVector{0, 0, 100}, 1, 40, gGameState);
    FxParticle* p = fxFirst(fx);
    p->position.z = 305;
    // The spawned speed varies, so it is replaced: 305 - 20 = 285 would be below the floor, and
    // the particle must be held at 300.
    p->velocity = SVector{0, 0, -20};
    p->acceleration = SVector{0, 0, 0};
    fxProcessAll(fx);
    EXPECT_EQ(p->position.z, 300);
    EXPECT_TRUE(p->flags & FXP_FROZEN);
    EXPECT_EQ(p->life, 2);
}

// Outside the box, lace with a floor stops on it and slides 190 a frame along x into its side's gap.
TEST_F(Lace, OutsideTheArenaLaceSlidesIntoTheGap) {
    level();
    spawnLaceFx(SVector{0, 0, 0}, 1, 1000, gGameState);
    FxParticle* p = fxFirst(fx);
    // y 900 is beyond the box's 640. The fall from 50 by 60 would end at -10, so the floor holds
    // it at 0 and the slide begins in that same frame.
    p->position = SVector{500, 900, 50};
    p->velocity = SVector{0, 0, -60};
    p->acceleration = SVector{0, 0, 0};
    p->flags |= FXP_FLOOR;
    p->modeArea[0] = 0;
    fxProcessAll(fx);
    EXPECT_EQ(p->position.z, 0);
    EXPECT_EQ(p->position.x, 500 - 190);
    // From 310 the slide passes 120, -70 and -260; the next step would reach -450 but is cut at
    // -310. Four frames are enough, and the other six show that it stays there.
    for (int i = 0; i < 10; ++i)
        fxProcessAll(fx);
    EXPECT_EQ(p->position.x, -310) << "slid to the gap's near edge";
}

} // namespace
