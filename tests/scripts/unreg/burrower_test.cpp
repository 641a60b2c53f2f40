// The burrower's patrol, bob, dive and hide, and its death.
#include "game/scripts/unreg/burrower.h"

#include <gtest/gtest.h>

#include "game/objects/objref.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Burrower : public ScriptTest {
  protected:
    // A burrower at (0, 0, z) facing yaw 1024 (moving along +x), with its block when given.
    Object* build(std::vector<int32_t> block = {}, int16_t z = 1000) {
        const uint32_t p = level().place(type("burrow", "burrower", {20, 60, 20, 10, 20}), 0, 0, z);
        level().w.putI16(p + 12, 1024);
        if (!block.empty()) {
            ParamBlock b;
            for (int32_t w : block)
                b.i32(w);
            level().params(p, b);
        }
        loadWithReason();
        heroAt(9000, 9000, 0);
        Object* o = spawn(p);
        o->rot.z = 0;
        scriptData<BurrowerData>(o).home = 0;
        return o;
    }
    BurrowerData& d(Object* o) { return scriptData<BurrowerData>(o); }
};

// Without a block the patrol radius is 1600 and the hide lasts 160 frames of animation 3.
TEST_F(Burrower, DefaultsWithoutABlock) {
    Object* b = build();
    EXPECT_EQ(d(b).radiusSquared, 1600 * 1600);
    EXPECT_EQ(d(b).hideTime, 160);
    EXPECT_EQ(d(b).speed, 16);
}

// Walking it bobs 3 a frame between base - 64 and base + 64; at the bottom it dives (speed 64), runs
// animations 2, 3 (the hide time) and 4, and surfaces walking at 16.
TEST_F(Burrower, BobsDivesHidesAndSurfaces) {
    Object* b = build({100000000, 20});
    int16_t top = b->pos.z;
    int n = 0;
    while (d(b).subState != BURROW_HIDDEN && n < 200) {
        frames();
        top = std::max(top, b->pos.z);
        ++n;
    }
    EXPECT_EQ(top, 1000 + 66);
    EXPECT_LT(b->pos.z, 1000 - 64);
    EXPECT_EQ(d(b).speed, 64);
    EXPECT_EQ(b->anim, BURROW_ANIM_DIVE);
    int under = 0;
    n = 0;
    while (d(b).subState == BURROW_HIDDEN && n < 200) {
        frames();
        if (b->anim == BURROW_ANIM_UNDER) ++under;
        ++n;
    }
    EXPECT_EQ(under, 20);
    EXPECT_EQ(b->anim, BURROW_ANIM_WALK);
    EXPECT_EQ(d(b).speed, 16);
    EXPECT_EQ(d(b).subState, BURROW_RISE);
}

// Beyond the radius it turns back by 64 a frame (256 hidden) and steps on along the new heading.
TEST_F(Burrower, TurnsBackAtThePatrolRadius) {
    Object* b = build({400 * 400, 160});
    int n = 0;
    while (d(b).state != BURROW_TURN && n < 100) {
        frames();
        ++n;
    }
    EXPECT_GT(int64_t(b->pos.x) * b->pos.x + int64_t(b->pos.y) * b->pos.y, int64_t(400) * 400);
    while (d(b).state == BURROW_TURN && n < 200) {
        frames();
        ++n;
    }
    EXPECT_EQ(b->rot.z & 4095, 2048);
    EXPECT_EQ(d(b).home & 4095, 2048);
}

struct HitCase {
    const char* name;
    uint8_t other, own;
    bool kills;
};
class BurrowerHits : public Burrower, public ::testing::WithParamInterface<HitCase> {};
// Only a stronger primitive kills it.
TEST_P(BurrowerHits, StrongerPrimitiveKills) {
    Object* b = build();
    hitOwn(b, 1, GetParam().other, 0, GetParam().own);
    EXPECT_EQ(d(b).state == BURROW_DYING, GetParam().kills);
}
INSTANTIATE_TEST_SUITE_P(Classes, BurrowerHits,
                         ::testing::Values(HitCase{"Stronger", 7, 6, true}, HitCase{"Equal", 6, 6, false},
                                           HitCase{"Weaker", 3, 6, false}),
                         CaseName());

// The death plays to frame 40, waits 60 frames, then breaks; a second hit restarts it with the new z.
TEST_F(Burrower, DiesAfterItsAnimationAndWait) {
    Object* b = build();
    ObjectRef ref;
    objectRefSet(&ref, b);
    hitOwn(b, 1, 8, 0, 2);
    EXPECT_EQ(b->anim, BURROW_ANIM_DEATH);
    EXPECT_EQ(d(b).deathZ, 1000);
    frames(10);
    b->pos.z = 900;
    hitOwn(b, 1, 8, 0, 2);
    EXPECT_EQ(b->frame, 0);
    EXPECT_EQ(d(b).deathZ, 900);
    frames(40 + 59);
    EXPECT_FALSE(removalAsked(ref, burrowerProcess));
    frames();
    EXPECT_TRUE(removalAsked(ref, burrowerProcess));
    frames();
    EXPECT_TRUE(gone(ref));
}

// From frame 24 it falls while the fall is less than the death height less 160: killed at z 160 or
// below it does not fall.
struct FallCase {
    const char* name;
    int16_t z;
    bool falls;
};
class BurrowerFall : public Burrower, public ::testing::WithParamInterface<FallCase> {};
TEST_P(BurrowerFall, FallsOnlyWhenKilledHighEnough) {
    Object* b = build({}, GetParam().z);
    hitOwn(b, 1, 8, 0, 2);
    frames(23);
    EXPECT_EQ(b->pos.z, GetParam().z) << "not before frame 24";
    frames(10);
    EXPECT_EQ(b->pos.z < GetParam().z, GetParam().falls);
}
INSTANTIATE_TEST_SUITE_P(Heights, BurrowerFall,
                         ::testing::Values(FallCase{"High", 1000, true}, FallCase{"At160", 160, false},
                                           FallCase{"Low", 100, false}),
                         CaseName());

} // namespace
