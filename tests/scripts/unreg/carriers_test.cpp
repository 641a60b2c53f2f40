// The crumbling carrier and its segments, and the ball carrier: travel, release in order, the fall, and
// the landing that lets the rider go.
#include "game/scripts/unreg/carriers.h"

#include <gtest/gtest.h>

#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/objects/objref.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Crumble : public ScriptTest {
  protected:
    Object* carrier = nullptr;
    std::vector<Object*> segments;
    // A carrier at (0, 0, 1000), yaw 0 (it travels along +y), carrying `n` segments in a row along +y.
    void build(int n) {
        const uint32_t c = level().place(type("carrier", "crmbcar_"), 0, 0, 1000);
        const uint32_t segType = type("segment", "crmbseg_");
        ParamBlock b;
        b.i32(n).i32(7);
        std::vector<uint32_t> segs;
        for (int i = 0; i < n; ++i)
            segs.push_back(level().place(segType, 0, int16_t(100 * (i + 1)), 1000));
        for (uint32_t s : segs)
            b.ptr(s).u32(0);
        level().params(c, b);
        loadWithReason();
        heroAt(5000, 5000, 0);
        carrier = spawn(c);
        for (uint32_t s : segs)
            segments.push_back(ptr32<Object>(placement(s)->liveObject()));
    }
    int32_t index() { return rdI32(ptr32<uint8_t>(carrier->params + 4, 4)); }
    CrumbleSegmentData& seg(int i) { return scriptData<CrumbleSegmentData>(segments[size_t(i)]); }
};

// Init spawns the segments as the carrier's children (their init run), resets the index to 0 and waits.
TEST_F(Crumble, WaitsUntilTouched) {
    build(2);
    ASSERT_NE(segments[0], nullptr);
    EXPECT_EQ(objectParent(segments[0]), carrier);
    EXPECT_EQ(seg(0).timer, 30);
    EXPECT_EQ(index(), 0);
    frames(20);
    EXPECT_EQ(xyz(carrier->pos), (std::array<int, 3>{0, 0, 1000}));
    EXPECT_EQ(seg(0).state, 0);
}

// Touched, it travels 40 a frame carrying its segments; they drop strictly in order, 30 frames apart at
// the earliest; after the last the carrier falls and is removed 512 below its home height.
TEST_F(Crumble, TravelsDropsItsSegmentsInOrderThenFalls) {
    build(2);
    touch(carrier, Touch{});
    int f = 0;
    while (index() == 0 && f < 100) {
        frames();
        ++f;
        EXPECT_EQ(carrier->pos.y, 40 * f);
        if (index() == 0) {
            EXPECT_EQ(segments[0]->pos.y, 100 + 40 * f) << "carried while it waits";
            EXPECT_EQ(seg(1).state, 0);
        }
    }
    EXPECT_GE(f, 30);
    EXPECT_LE(f, 31);
    const int released = f;
    const int16_t dropY = segments[0]->pos.y;
    frames();
    EXPECT_EQ(seg(1).state, 1) << "released on the carrier's next frame";
    EXPECT_NE(segments[0]->pos.y - dropY, 40) << "no longer carried";
    while (index() == 1 && f < 200) {
        frames();
        ++f;
    }
    // The next segment counts its 30 frames from the frame it is released (the carrier's frame after
    // the index moved, which may come before or after the segment's own in that frame).
    EXPECT_GE(f - released, 29);
    ObjectRef ref;
    objectRefSet(&ref, carrier);
    frames();
    EXPECT_EQ(scriptData<CrumbleCarrierData>(carrier).state, 2);
    int guard = 0;
    int16_t lowest = carrier->pos.z;
    while (objectRefGet(ref) != nullptr && guard++ < 100) {
        lowest = carrier->pos.z;
        frames();
    }
    EXPECT_LT(guard, 100);
    EXPECT_LE(lowest, 1000 - 512);
}

// With no segments the carrier falls from its first frame, untouched, still moving 40 a frame.
TEST_F(Crumble, EmptyCarrierFallsAtOnce) {
    build(0);
    frames();
    EXPECT_EQ(scriptData<CrumbleCarrierData>(carrier).state, 2);
    EXPECT_EQ(carrier->pos.y, 40);
    EXPECT_EQ(carrier->pos.z, 995);
}

class Ball : public ScriptTest {
  protected:
    Object* ball = nullptr;
    Object* rider = nullptr;
    void build() {
        const uint32_t b = level().place(type("ball", "ballcar_", {}, 40, {30}), 0, 0, 2000);
        const uint32_t r = level().place(type("fball", "ballcar_"), 0, 0, 2100);
        loadWithReason();
        heroAt(5000, 5000, 0);
        ball = spawn(b);
        rider = spawn(r);
        objectRefSet(&scriptData<BallCarrierData>(rider).host, ball);
        objectRefSet(&scriptData<BallCarrierData>(ball).rider, rider);
        rider->flags |= kBallRiderHeld;
    }
    BallCarrierData& d(Object* o) { return scriptData<BallCarrierData>(o); }
    void land(uint16_t faceFlags, int16_t lift = 25, int16_t kind = CONTACT_TERRAIN) {
        Touch t;
        t.otherKind = kind;
        t.polygonFlags = faceFlags;
        t.push = SVector{0, 0, lift};
        touch(ball, t);
    }
};

// Flying, it gains 16 of fall a frame, never more than 175, and moves its speed along heading + 1024;
// the rider sits at its host's position from the start of the frame.
TEST_F(Ball, FliesBallisticallyWithItsRiderOnBoard) {
    build();
    frames();
    EXPECT_EQ(d(ball).vspeed, -16);
    EXPECT_EQ(xyz(ball->pos), (std::array<int, 3>{0, 30, 1984}));
    EXPECT_EQ(xyz(rider->pos), xyz(ball->refPos));
    frames(20);
    EXPECT_EQ(d(ball).vspeed, -160) << "16 a frame from rest stops at -160, within 175";
}

struct LandCase {
    const char* name;
    uint16_t flags;
    bool lifted, dies;
};
class BallLanding : public Ball, public ::testing::WithParamInterface<LandCase> {};
TEST_P(BallLanding, FaceFlagsChooseLiftAndLetGo) {
    build();
    frames(3);
    const int16_t z = ball->pos.z;
    const int32_t fall = d(ball).vspeed;
    ObjectRef ref;
    objectRefSet(&ref, ball);
    land(GetParam().flags);
    EXPECT_EQ(ball->pos.z, GetParam().lifted ? z + 25 : z);
    const int32_t speedAfter = GetParam().lifted ? 0 : fall;
    if (GetParam().dies) {
        // The rider leaves with the ball's speed; the ball's own words then belong to its death.
        EXPECT_EQ(objectRefGet(d(rider).host), nullptr);
        EXPECT_FALSE(rider->flags & kBallRiderHeld);
        EXPECT_EQ(d(rider).vspeed, speedAfter);
    } else {
        EXPECT_EQ(d(ball).vspeed, speedAfter);
        EXPECT_EQ(objectRefGet(d(rider).host), ball);
    }
    frames(2);
    EXPECT_EQ(objectRefGet(ref) == nullptr, GetParam().dies);
}
INSTANTIATE_TEST_SUITE_P(Faces, BallLanding,
                         ::testing::Values(LandCase{"Plain", 0, true, false}, LandCase{"LetGo", 0x8, true, true},
                                           LandCase{"NoLiftLetGo", 0x9, false, true},
                                           LandCase{"NoLift", 0x1, false, false}),
                         CaseName());

// Only terrain counts, and a ball already marked dead ignores it.
TEST_F(Ball, IgnoresOtherContactsAndWhenMarked) {
    build();
    frames();
    const int16_t z = ball->pos.z;
    land(0x8, 25, CONTACT_SPHERE);
    EXPECT_EQ(ball->pos.z, z);
    EXPECT_FALSE(ball->flags & OBJ_KILLED);
    ball->flags |= OBJ_MARKED;
    land(0x8);
    EXPECT_EQ(ball->pos.z, z);
    EXPECT_EQ(objectRefGet(d(rider).host), ball) << "the rider stays on";
}

} // namespace
