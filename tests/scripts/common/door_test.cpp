#include "game/scripts/common/door.h"

#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Camera smoothing the door type's data gives on release (its i16 at offset 10).
constexpr int16_t kTypeSmooth = 5;
constexpr int16_t kNoBlock = -1;

class Door : public ScriptTest {
  protected:
    uint32_t doorDef = 0;

    void SetUp() override {
        ScriptTest::SetUp();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.snapCount2 = 0;
        gCamera.position = SVector{0, -20000, 0};
        heroAt(0, -20000, 0);
        doorCameraReset();
    }

    // A door placement at (x, y, 0) with yaw and flags (kNoBlock: no parameter block).
    uint32_t door(int16_t x, int16_t y, int16_t yaw = 0, int16_t flags = kNoBlock) {
        if (doorDef == 0) doorDef = type("hdoor", "door____", {}, 60, {0, 0, uint32_t(uint16_t(kTypeSmooth)) << 16});
        const uint32_t p = level().place(doorDef, x, y, 0);
        level().w.putI16(p + 12, yaw);
        if (flags != kNoBlock) level().params(p, ParamBlock().i16(flags).i16(0));
        return p;
    }
    Object* lone(int16_t flags = kNoBlock) {
        const uint32_t p = door(0, 0, 0, flags);
        EXPECT_TRUE(load());
        return spawn(p);
    }
    static DoorData& data(Object* obj) { return *reinterpret_cast<DoorData*>(obj->script); }
    std::vector<int32_t> soundIds() const {
        std::vector<int32_t> ids;
        for (const Sound& s : captured().sounds())
            ids.push_back(s.id);
        return ids;
    }
};

struct TriggerCase {
    const char* name;
    int16_t flags;
    int16_t x, y, z; // the hero, the door at the origin with yaw 0
    bool opens;
};

class DoorTrigger : public Door, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(DoorTrigger, OpensOnlyInsideTheCylinderAroundTheDoorway) {
    const TriggerCase& c = GetParam();
    Object* obj = lone(c.flags);
    heroAt(c.x, c.y, c.z);
    frames();
    EXPECT_EQ(data(obj).state, c.opens ? DOOR_OPENING : DOOR_CLOSED);
    EXPECT_EQ(soundIds(), c.opens ? std::vector<int32_t>{kDoorSoundOpen} : std::vector<int32_t>{});
}

// The doorway's centre is 320 along the door (640 for a large door); the trigger radius 1200 (2000).
INSTANTIATE_TEST_SUITE_P(
    Edges, DoorTrigger,
    ::testing::Values(TriggerCase{"ExactlyAtTheRadius", 0, 320 + 1200, 0, 0, false},
                      TriggerCase{"JustInsideTheRadius", 0, 320 + 1199, 0, 0, true},
                      TriggerCase{"SixHundredBelow", 0, 320, -100, -600, true},
                      TriggerCase{"SixHundredAndOneBelow", 0, 320, -100, -601, false},
                      TriggerCase{"TwoThousandAbove", 0, 320, -100, 2000, true},
                      TriggerCase{"TwoThousandAndOneAbove", 0, 320, -100, 2001, false},
                      TriggerCase{"LowDoorAt1280Above", DOOR_LOW, 320, -100, 1280, true},
                      TriggerCase{"LowDoorAt1281Above", DOOR_LOW, 320, -100, 1281, false},
                      TriggerCase{"LargeDoorReachesFarther", DOOR_LARGE, 640 + 1999, 0, 0, true},
                      TriggerCase{"LargeDoorAtItsRadius", DOOR_LARGE, 640 + 2000, 0, 0, false}),
    CaseName());

struct SwingCase {
    const char* name;
    int16_t flags;
    int16_t heroY;
    int32_t openAngle;
};

class DoorSwing : public Door, public ::testing::WithParamInterface<SwingCase> {};

// A lone door opens away from the hero whatever its hand: toward +1024 about the first hinge from the
// near side, toward -1024 about the second from the far side.
TEST_P(DoorSwing, SwingsAQuarterTurnIn32FramesAndBackIn32More) {
    const SwingCase& c = GetParam();
    Object* obj = lone(c.flags);
    heroAt(320, c.heroY, 0);
    frames(32);
    EXPECT_EQ(obj->rot.z, c.openAngle);
    EXPECT_EQ(data(obj).state, DOOR_OPENING);
    frames(1);
    EXPECT_EQ(data(obj).state, DOOR_WAITING) << "fully open, then waiting in the same frame";
    EXPECT_EQ(obj->rot.z, c.openAngle);
    // The leaf turned about its hinge, 64 to either side of the origin along the door's y: its origin
    // swings from beside the hinge to 64 along the doorway.
    EXPECT_EQ(obj->pos.x, 64);
    EXPECT_EQ(obj->pos.y, c.openAngle > 0 ? 64 : -64);

    heroAt(0, -20000, 0);
    frames(1);
    EXPECT_EQ(data(obj).state, DOOR_CLOSED);
    frames(31);
    EXPECT_EQ(obj->rot.z, 0);
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->pos.y, 0);
    EXPECT_EQ(soundIds(), std::vector<int32_t>{kDoorSoundOpen}) << "a lone door closes silently";
}

INSTANTIATE_TEST_SUITE_P(Sides, DoorSwing,
                         ::testing::Values(SwingCase{"NearSide", 0, -300, 1024},
                                           SwingCase{"FarSide", 0, 300, -1024},
                                           SwingCase{"OppositeHandNearSide", DOOR_OPPOSITE_HAND, 300, 1024},
                                           SwingCase{"OppositeHandFarSide", DOOR_OPPOSITE_HAND, -300, -1024}),
                         CaseName());

TEST_F(Door, InitReducesThePlacementYawAndKeepsTheDoorwayAlongIt) {
    const uint32_t p = door(1000, 2000, 4096 + 1024);
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    EXPECT_EQ(placement(p)->yaw(), 1024);
    // Yaw a quarter turn: the door's x axis is world +y.
    EXPECT_EQ(data(obj).centre[0], 1000);
    EXPECT_EQ(data(obj).centre[1], 2320);
    EXPECT_EQ(data(obj).poleA.x, 1000 + 960);
    EXPECT_EQ(data(obj).poleB.x, 1000 - 960);
    EXPECT_EQ(data(obj).poleA.z, 384);
    EXPECT_EQ(data(obj).poleA.pointZ, 384);
}

TEST_F(Door, StaysOpenWhileTheCameraIsNearAndReopensWhenTheHeroComesBack) {
    Object* obj = lone();
    heroAt(320, -300, 0);
    frames(33);
    ASSERT_EQ(data(obj).state, DOOR_WAITING);
    heroAt(0, -20000, 0);
    gCamera.position = SVector{320, -2000, 300}; // within sqrt(3) x 1200 of the doorway
    frames(10);
    EXPECT_EQ(data(obj).state, DOOR_WAITING);
    gCamera.position = SVector{320, -2100, 300};
    frames(5);
    EXPECT_EQ(data(obj).state, DOOR_CLOSED);
    const int16_t closing = obj->rot.z;
    EXPECT_LT(closing, 1024);
    // Back from the far side: open again, the other way, with the opening sound.
    heroAt(320, 300, 0);
    frames();
    EXPECT_EQ(data(obj).state, DOOR_OPENING);
    EXPECT_EQ(data(obj).swing, 1);
    EXPECT_EQ(obj->rot.z, closing - 32);
    EXPECT_EQ(soundIds(), (std::vector<int32_t>{kDoorSoundOpen, kDoorSoundOpen}));
}

// A double door across a passage: the left leaf at x -512 facing +x, the right at +512 facing -x.
class DoorPair : public Door {
  protected:
    Object* left = nullptr;
    Object* right = nullptr;

    void build(int16_t leftFlags = 0, int16_t rightFlags = 0) {
        const uint32_t l = door(-512, 0, 0, leftFlags);
        const uint32_t r = door(512, 0, 2048, rightFlags);
        level().group({l, r});
        ASSERT_TRUE(load());
        left = spawn(l);
        right = spawn(r);
    }
};

TEST_F(DoorPair, BothLeavesOpenAwayFromTheHeroAndCloseWithTheirOwnSounds) {
    build();
    heroAt(0, -1000, 0);
    frames(33);
    // Both swing into +y: the left leaf turns +1024, the right (facing -x) -1024.
    EXPECT_EQ(left->rot.z, 1024);
    EXPECT_EQ(right->rot.z, -1024);
    EXPECT_EQ(soundIds(), std::vector<int32_t>{kDoorSoundOpen}) << "one opening sound for the group";
    heroAt(0, -20000, 0);
    frames(32 + 8);
    EXPECT_EQ(left->rot.z, 0);
    EXPECT_EQ(right->rot.z, 0);
    EXPECT_EQ(soundIds(), (std::vector<int32_t>{kDoorSoundOpen, kDoorSoundClose, kDoorSoundClose}));
}

TEST_F(DoorPair, HandsTheCameraThePoleOnItsSideWhileTheHeroIsInTheDoorway) {
    build();
    gCamera.position = SVector{0, -2500, 600};
    const int32_t style = gCamera.mode;
    heroAt(0, -1000, 0);
    frames(2);
    EXPECT_EQ(gCamera.mode, style) << "the hero is not in the doorway yet";
    heroAt(0, -300, 0);
    frames();
    ASSERT_EQ(gCamera.mode, CAMERA_MODE_POLE);
    Object* holder = objectRefGet(gDoorCamera.claim);
    ASSERT_TRUE(holder == left || holder == right);
    // The pole on the camera's side (-y) of the doorway, 960 from it, 384 up: record A of the left leaf,
    // B of the right (its axes turned half a turn).
    const DoorPole& pole = holder == left ? data(holder).poleA : data(holder).poleB;
    EXPECT_EQ(gCamera.target, addr32(&pole));
    EXPECT_EQ(gDoorCamera.poleTarget, addr32(&pole));
    EXPECT_EQ(gCamera.poleY, -960);
    EXPECT_EQ(gCamera.poleBottom, 384);
    EXPECT_EQ(gCamera.smooth, 30u);
    EXPECT_EQ(cameraGetValue(&gCamera, CAMERA_VALUE_POLE_MAX), 0);
    EXPECT_EQ(data(left).cameraState, 1);
    EXPECT_EQ(data(right).cameraState, 1);

    heroAt(0, 300, 0);
    frames(3);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_POLE) << "still in the doorway";
    heroAt(0, 700, 0);
    frames();
    EXPECT_EQ(gCamera.mode, style) << "left the zone: the camera goes back";
    EXPECT_EQ(gCamera.target, 0u);
    EXPECT_EQ(gCamera.smooth, 8u);
    EXPECT_EQ(objectRefGet(gDoorCamera.claim), nullptr);
    EXPECT_EQ(data(left).cameraState, 0);
    EXPECT_EQ(data(right).cameraState, 0);
}

TEST_F(DoorPair, TheCameraStaysWhileASnapRuns) {
    build();
    gCamera.position = SVector{0, -2500, 600};
    heroAt(0, -300, 0);
    frames();
    ASSERT_EQ(gCamera.mode, CAMERA_MODE_POLE);
    heroAt(0, 700, 0);
    gCamera.snapCount2 = 1;
    frames();
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_POLE);
}

TEST_F(DoorPair, ANoCameraDoorLeavesTheModeButSetsTheTypeSmoothingOnLeaving) {
    build(DOOR_NO_CAMERA, DOOR_NO_CAMERA);
    gCamera.position = SVector{0, -2500, 600};
    const int32_t style = gCamera.mode;
    gCamera.smooth = 16;
    heroAt(0, -300, 0);
    frames();
    EXPECT_EQ(gCamera.mode, style);
    EXPECT_EQ(objectRefGet(gDoorCamera.claim), nullptr);
    heroAt(0, 700, 0);
    frames();
    EXPECT_EQ(gCamera.mode, style);
    EXPECT_EQ(gCamera.smooth, uint32_t(kTypeSmooth));
}

TEST_F(Door, ALoneDoorNeverMovesTheCamera) {
    Object* obj = lone();
    gCamera.position = SVector{320, -2500, 600};
    const int32_t style = gCamera.mode;
    heroAt(320, -300, 0);
    frames(5);
    heroAt(320, 800, 0);
    frames(5);
    EXPECT_EQ(gCamera.mode, style);
    EXPECT_EQ(data(obj).cameraState, 0);
}

// Doors on both sides of a passage: the near one (flags 0) and, far off, its answer (opposite hand).
class DoorHandOver : public Door {
  protected:
    Object* nearDoor = nullptr;
    Object* farDoor = nullptr;

    void build() {
        const uint32_t a = door(0, 0, 0, 0);
        const uint32_t b = door(0, 8000, 0, DOOR_OPPOSITE_HAND);
        level().group({a, b});
        ASSERT_TRUE(load());
        nearDoor = spawn(a);
        farDoor = spawn(b);
    }
};

TEST_F(DoorHandOver, AHeroMovedToThePairedDoorTakesTheCameraToItsMatchingPole) {
    build();
    gCamera.position = SVector{320, -2500, 600};
    heroAt(320, -300, 0);
    frames();
    ASSERT_EQ(objectRefGet(gDoorCamera.claim), nearDoor);
    ASSERT_EQ(gCamera.target, addr32(&data(nearDoor).poleA));
    // A teleport: the hero lands by the far door and the snap counts down from 3.
    heroAt(320, 8000 - 300, 0);
    gCamera.storedHeading = 777;
    gCamera.snapCount2 = 2;
    frames();
    EXPECT_EQ(gCamera.target, addr32(&data(farDoor).poleB));
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_POLE);
    EXPECT_EQ(gCamera.poleX, data(farDoor).poleB.x);
    EXPECT_EQ(gCamera.poleY, data(farDoor).poleB.y);
    EXPECT_EQ(gCamera.headingTarget, 777);
    EXPECT_EQ(gCamera.smooth, 0u);
    gCamera.snapCount2 = 1;
    frames();
    EXPECT_EQ(objectRefGet(gDoorCamera.claim), farDoor) << "the far door holds its own pole";
}

TEST_F(DoorHandOver, ACameraAtNeitherPoleOnlyLosesItsTiltAndHeadingLocks) {
    build();
    objectRefSet(&gDoorCamera.claim, nearDoor);
    gCamera.poleX = 12345;
    gCamera.lock = 0xF;
    const int32_t mode = gCamera.mode;
    gCamera.snapCount2 = 2;
    frames();
    EXPECT_EQ(gCamera.lock, 0x9u);
    EXPECT_EQ(gCamera.mode, mode);
}

TEST_F(Door, AFreedDoorNoLongerHoldsTheCamera) {
    const uint32_t a = door(0, 0, 0, 0);
    const uint32_t b = door(2000, 0, 0, 0);
    level().group({a, b});
    ASSERT_TRUE(load());
    Object* obj = spawn(a);
    spawn(b);
    gCamera.position = SVector{320, -2500, 600};
    heroAt(320, -300, 0);
    frames();
    ASSERT_EQ(objectRefGet(gDoorCamera.claim), obj);
    objectFree(list, obj, kSweepMaskCull);
    EXPECT_EQ(objectRefGet(gDoorCamera.claim), nullptr);
}

TEST_F(Door, TypeDataTooShortForTheSmoothingIsRefusedAtLoad) {
    const uint32_t d = type("hdoor", "door____");
    level().place(d, 0, 0, 0);
    level().finish();
    const uint32_t shortData = level().block(ParamBlock().u32(0).u32(0));
    level().w.pointer(d + 28, shortData);
    std::string reason;
    EXPECT_FALSE(load(&reason));
    EXPECT_NE(reason.find("DoorTypeData"), std::string::npos) << reason;
}

} // namespace
