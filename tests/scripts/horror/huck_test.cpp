// Huck and its head: the walk inside the leash, the head knocked off by the first hit and the stagger of
// later hits, the head's flight, bounces and rest, the two halves taking each other with them, and the
// ice cube broken for a frozen half.
#include "game/scripts/horror/huck.h"

#include <gtest/gtest.h>

#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/player/playerpower.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// Follows a walking body and the head that its first hit knocks off as a second object. The two
// point at each other, through huckView(body).head and headFlightView(head).body, and the last
// tests check that neither half outlives the other and that the body's pointer is cleared. The
// body is mostly stepped with frames(), while the flight tests call the head's own process and
// collide, so that each call is one exact step of the head. The constants are the contact classes
// of an attack and of the hero's body.
constexpr uint8_t kAttack = 8, kBody = 3;

class Huck : public HorrorTest {
  protected:
    uint32_t huck = 0;
    // The leash is a squared distance, and 0 means no leash. A negative value writes no block at
    // all; the wide signed type keeps that apart from the unsigned leashes a block can hold.
    Object* make(int64_t leash = 0) {
        level().floor(-4000, -4000, 4000, 4000, 0);
        huck = level().place(type("huck", "huck____", {6, 6, 6, 6, 6}), 0, 0, 0);
        if (leash >= 0) level().params(huck, ParamBlock().u32(uint32_t(leash)));
        // Just the type is added, without a placement: the head comes into being when the body is
        // first hit.
        type("huckhed", "huckhed_", {1, 4});
        loadOrFail();
        heroAt(3000, 0, 0);
        Object* obj = spawn(huck);
        obj->rot.z = 1024; // facing +x
        return obj;
    }
    Object* head(Object* body) { return huckView(body).head; }
};

TEST_F(Huck, WalksTowardTheHeroAndWithoutABlockHasNoLeash) {
    Object* obj = make(-1);
    EXPECT_EQ(huckView(obj).leash, 0u);
    EXPECT_EQ(huckView(obj).knockSpeed, 25);
    frames(1);
    EXPECT_EQ(obj->pos.x, 30);
}

TEST_F(Huck, StopsWhereThePointAheadReachesItsLeash) {
    Object* obj = make(100 * 100);
    obj->pos.x = 70; // 30 ahead is at 100: at the leash
    frames(1);
    EXPECT_EQ(obj->pos.x, 70);
    // One step is 30. From 69 the point ahead is 99, and 99 * 99 = 9801 is still under the leash
    // of 10000; from 70 it is 100, which is not.
    obj->pos.x = 69;
    frames(1);
    EXPECT_EQ(obj->pos.x, 99);
}

TEST_F(Huck, TheFirstHitKnocksTheHeadOffAndLaterHitsStagger) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    EXPECT_EQ(obj->state(), HUCK_HIT);
    EXPECT_EQ(obj->anim, HUCK_LOSE_HEAD);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pos.z, 250);
    EXPECT_EQ(headFlightView(h).body, obj);
    EXPECT_NE(h->flags & OBJ_KEEP_ALIVE, 0u);
    // Each huck animation has six frames, so six frames play one reaction to its end. The first
    // hit leads straight back to walking, while a stagger is followed by a recovery of another
    // six.
    frames(6);
    EXPECT_EQ(obj->state(), HUCK_WALKING);
    EXPECT_EQ(obj->anim, HUCK_WALK_HEADLESS);
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    EXPECT_EQ(obj->anim, HUCK_STAGGER);
    EXPECT_EQ(huckView(obj).hits, 2);
    frames(6);
    EXPECT_EQ(obj->state(), HUCK_STAGGERED);
    EXPECT_EQ(obj->anim, HUCK_RECOVER);
    frames(6);
    EXPECT_EQ(obj->state(), HUCK_WALKING);
    EXPECT_EQ(obj->anim, HUCK_WALK_HEADLESS);
    EXPECT_FALSE(obj->flags & OBJ_KILLED);
}

struct HuckContact {
    const char* name;
    int32_t state;
    uint8_t cls;
    bool hurts, struck;
};
class HuckContacts : public Huck, public ::testing::WithParamInterface<HuckContact> {};

TEST_P(HuckContacts, HurtsByItsBodyAndIsStruckByAttacks) {
    const HuckContact& c = GetParam();
    Object* obj = make();
    startHero();
    heroAt(3000, 0, 0);
    obj->state() = c.state;
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactHit, c.cls);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
    EXPECT_EQ(huckView(obj).hits, c.struck ? 1 : 0);
}

// The body hurts the hero while walking but not while staggered. Attacks count in both of those
// states, but not in HUCK_HIT, so a reaction has to end before the next hit is taken.
INSTANTIATE_TEST_SUITE_P(Table, HuckContacts,
                         ::testing::Values(HuckContact{"BodyWhileWalking", HUCK_WALKING, kBody, true, false},
                                           HuckContact{"BodyWhileStaggered", HUCK_STAGGERED, kBody, false, false},
                                           HuckContact{"AttackWhileWalking", HUCK_WALKING, kAttack, false, true},
                                           HuckContact{"AttackWhileStaggered", HUCK_STAGGERED, kAttack, false, true},
                                           HuckContact{"AttackDuringAReaction", HUCK_HIT, kAttack, false, false}),
                         CaseName());

TEST_F(Huck, APushStopsTheWalkForThatFrame) {
    Object* obj = make();
    touch(obj, 2, nullptr, SVector{-3, 4, 5});
    EXPECT_EQ(obj->pos.x, -3);
    EXPECT_EQ(obj->pos.z, 5);
    EXPECT_EQ(obj->subState(), 1);
    // The push has set the sub-state to 1, which costs this one frame of walking; the frame after
    // it walks again.
    frames(1);
    EXPECT_EQ(obj->pos.x, -3);
    frames(1);
    EXPECT_GT(obj->pos.x, -3);
}

// Head ------------------------------------------------------------------------------------------------

TEST_F(Huck, TheHeadsSpeedFallsBy4To4AndThenStops) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    std::vector<int32_t> speeds;
    for (int i = 0; i < 30; ++i) {
        h->process(h, gs);
        speeds.push_back(headFlightView(h).horizontalSpeed);
    }
    EXPECT_EQ(speeds[0], 92);
    // Each call takes 4 off, so call i leaves 92 - 4 * i: 92 - 88 = 4 here, and the next call
    // reaches 0 and marks the head as stopped.
    EXPECT_EQ(speeds[22], 4);
    EXPECT_EQ(speeds[23], 0);
    EXPECT_EQ(headFlightView(h).stopped, 1);
}

TEST_F(Huck, AfterAWallBounceTheSpeedRisesToZeroTurnsTo4AndStops) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    h->process(h, gs); // 92
    touch(h, 3, nullptr, SVector{0, 0, 0}, SVector{4096, 0, 0});
    EXPECT_EQ(headFlightView(h).horizontalSpeed, -92);
    // Only one wall bounce a frame.
    touch(h, 3, nullptr, SVector{0, 0, 0}, SVector{4096, 0, 0});
    EXPECT_EQ(headFlightView(h).horizontalSpeed, -92);
    std::vector<int32_t> speeds;
    for (int i = 0; i < 26; ++i) {
        h->process(h, gs);
        speeds.push_back(headFlightView(h).horizontalSpeed);
    }
    // After the bounce each call adds 4, from -88 up to -4 and 0. Zero reached from below is not
    // yet the end: the speed goes on to 4, and the next 0 stops the head.
    EXPECT_EQ(speeds[0], -88);
    EXPECT_EQ(speeds[21], -4);
    EXPECT_EQ(speeds[22], 0);
    EXPECT_EQ(speeds[23], 4);
    EXPECT_EQ(speeds[24], 0);
    EXPECT_EQ(headFlightView(h).stopped, 1);
}

TEST_F(Huck, TheHeadBouncesOnFloorsUntilItHasStoppedThenLies) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    // The floor's polygon under the head: its normal points straight up.
    SVector from{h->pos.x, h->pos.y, -100};
    const SVector to{h->pos.x, h->pos.y, 100};
    // The line runs upwards through the floor at height 0. The polygon it finds is handed over as
    // the contact's other primitive, while the normal in the record stays zero.
    const Addr32 floor = terrainLineQuery(levelWorld(gs), &from, &to, nullptr);
    ASSERT_NE(floor, 0u);
    const auto land = [&](SVector push) {
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.otherKind = 3;
        gCollisionRecord.otherPrim = floor;
        gCollisionRecord.push = push;
        h->collision = &gCollisionRecord;
        h->collide(h, gs);
        h->collision = nullptr;
    };
    land(SVector{0, 0, 7});
    EXPECT_EQ(h->subState(), 1);
    // Taken after the landing, so that the push is not counted in the rise of 96 checked below.
    const int16_t z = h->pos.z;
    h->process(h, gs);
    EXPECT_EQ(headFlightView(h).verticalSpeed, 96);
    EXPECT_EQ(h->pos.z, z + 96);
    for (int i = 0; i < 30; ++i)
        h->process(h, gs);
    ASSERT_EQ(headFlightView(h).stopped, 1);
    // The same contact now leads to rest, because the horizontal flight has stopped; before that,
    // a landing sent the head up again.
    land(SVector{0, 0, 0});
    h->process(h, gs);
    EXPECT_EQ(h->state(), HEAD_LYING);
    EXPECT_EQ(headFlightView(h).verticalSpeed, 0);
    // Lying, it takes no more landings.
    land(SVector{0, 0, 9});
    EXPECT_EQ(h->subState(), 0);
}

TEST_F(Huck, StrikingTheHeadKillsHeadAndBody) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    hit(h, kContactHit, kAttack);
    // A cleared collide handler is how these tests see that an object has been taken out of play.
    EXPECT_EQ(h->collide, nullptr);
    EXPECT_EQ(obj->collide, nullptr);
    EXPECT_EQ(huckView(obj).head, nullptr);
}

TEST_F(Huck, AHeadWhoseBodyHasGoneDiesAlone) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    objectFree(list, obj, 0); // the body's removal releases the head
    EXPECT_EQ(h->collide, nullptr);
}

TEST_F(Huck, RemovingTheHeadTakesTheBodyWithIt) {
    Object* obj = make();
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    objectFree(list, h, 0);
    EXPECT_EQ(obj->collide, nullptr);
    EXPECT_EQ(huckView(obj).head, nullptr);
}

TEST_F(Huck, AFrozenBodyIsReleasedByBreakingItsIceCube) {
    // This type and the rock must be in place before make(), which loads the level.
    type("icecube", "icecube_");
    const uint32_t rock = level().place(type("rock", ""), 2000, 0, 0);
    Object* obj = make();
    Object* other = spawn(rock);
    hitOwn(obj, kContactHit, kAttack, 0, 0);
    Object* h = head(obj);
    ASSERT_NE(h, nullptr);
    // The decoy cube is made first, on an unrelated object. Striking the head must break the cube
    // that holds the body, not simply the first cube there is.
    Object* decoy = freezeObject(other, 300, gs);
    Object* cube = freezeObject(obj, 300, gs);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(decoy, nullptr);
    ASSERT_NE(obj->flags2 & 0x4, 0u);
    hit(h, kContactHit, kAttack);
    EXPECT_EQ(cube->collide, nullptr); // broken
    EXPECT_NE(obj->flags & OBJ_KILLED, 0u);
    EXPECT_NE(decoy->collide, nullptr);
    EXPECT_FALSE(other->flags & OBJ_KILLED);
}

} // namespace
