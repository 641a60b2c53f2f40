/*
 * Checks that a stored reference turns null once its object is freed, even when the record is in
 * use again, and that forward moves follow an object's facing. Freeing takes two steps,
 * objectMarkDead and then objectSweepDead, and the reference holds until the second.
 */
#include "game/objects/objref.h"

#include <array>
#include <cstring>

#include "game/objects/objmove.h"
#include "game/player/player.h"
#include "objects/object_fixture.h"

namespace {

class ObjectRefTest : public objfix::ObjectTest {
  protected:
    objfix::LevelImage img;
    ObjectDef* def = nullptr;
    void SetUp() override {
        ObjectTest::SetUp();
        const uint32_t d = img.objectDef(0, "thing___");
        img.load();
        def = img.at<ObjectDef>(d);
    }
};

TEST_F(ObjectRefTest, AReferenceReadsNullOnceItsObjectIsFreedAndItsRecordReused) {
    Object* a = spawn(def);
    ObjectRef ref{};
    EXPECT_EQ(objectRefGet(ref), nullptr);
    objectRefSet(&ref, a);
    EXPECT_EQ(objectRefGet(ref), a);
    objectMarkDead(list, a);
    EXPECT_EQ(objectRefGet(ref), a) << "marked but not yet freed";
    objectSweepDead(list, 0);
    EXPECT_EQ(objectRefGet(ref), nullptr);
    // The new object has the same address as the old one, so objectRefGet cannot decide by
    // comparing addresses; something must tell the two uses of the record apart.
    Object* b = spawn(def);
    ASSERT_EQ(b, a) << "the freed record is handed out again";
    EXPECT_EQ(objectRefGet(ref), nullptr);
    objectRefSet(&ref, nullptr);
    EXPECT_EQ(objectRefGet(ref), nullptr);
}

TEST_F(ObjectRefTest, ThePlayersRecordIsNeverFreedSoItsReferenceHolds) {
    Object* hero = playerObject();
    // A reference to the player must hold even when its record is entirely zero.
    std::memset(static_cast<void*>(hero), 0, sizeof(Object));
    ObjectRef ref{};
    objectRefSet(&ref, hero);
    EXPECT_EQ(objectRefGet(ref), hero);
}

// Forward is local -y turned by the object's yaw plus its placement's yaw.
TEST_F(ObjectRefTest, MoveForwardFollowsTheFacing) {
    struct Case {
        int16_t yaw, placementYaw;
        int32_t distance;
        std::array<int, 3> after;
    } cases[] = {
        {0, 0, 100, {0, -100, 0}},   {1024, 0, 100, {100, 0, 0}},  {0, 1024, 100, {100, 0, 0}},
        {2048, 0, 100, {0, 100, 0}}, {0, 0, -100, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        objfix::LevelImage local;
        const uint32_t d = local.objectDef(0, "mover___");
        const uint32_t p = local.placement(d);
        local.placementRotation(p, 0, 0, c.placementYaw);
        local.load();
        Object* obj = spawn(local.at<ObjectDef>(d), local.at<Placement>(p));
        // Angles count 1024 to a quarter turn, and the two yaws add up. With either at 1024,
        // forward (0, -100) becomes (100, 0), and a negative distance moves backwards.
        obj->rot.z = c.yaw;
        objectMoveForward(obj, c.distance);
        EXPECT_EQ((std::array<int, 3>{obj->pos.x, obj->pos.y, obj->pos.z}), c.after) << c.yaw << " " << c.placementYaw;
    }
    Object* flyer = spawn(def);
    flyer->rot = SVector{1024, 0, 0}; // a quarter turn about x takes forward (-y) to -z
    objectMoveForward3D(flyer, 100);
    EXPECT_EQ((std::array<int, 3>{flyer->pos.x, flyer->pos.y, flyer->pos.z}), (std::array<int, 3>{0, 0, -100}));
}

} // namespace
