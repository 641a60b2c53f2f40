// The cartoon hunter and his bullets: idling, walking his loop, aiming and firing, the hits that knock,
// squash and end him, and the bullets that home, fall and strike.
#include "game/scripts/cartoon/hunter.h"

#include <gtest/gtest.h>

#include "game/core/fixed.h"
#include "game/objects/anim.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr uint8_t kAttack = 8;

class Hunter : public ScriptTest {
  protected:
    uint32_t hunter = 0, bulletType = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("looney__");
    }
    // Animation frame counts: a walk long enough for its 14..73 loop, short idles and aims, a knocked
    // flight longer than its 0..13 loop.
    uint32_t hunterType() { return type("hunter", "hunter__", {80, 4, 4, 3, 3, 3, 20, 5, 4}); }
    void companions() {
        bulletType = type("bullet", "bullet__", {1});
        type("elmpuff", "", {}, 10);
    }
    // Waypoints {x, y, z} as the block's table of pointers.
    uint32_t waypoints(const std::vector<std::array<int16_t, 3>>& points) {
        ParamBlock table;
        for (const auto& p : points)
            table.ptr(level().block(ParamBlock().i16(p[0]).i16(p[1]).i16(p[2])));
        return level().block(table);
    }
    void hunterBlock(int16_t aimMode, int16_t range, int32_t flight, const std::vector<std::array<int16_t, 3>>& pts,
                     int16_t first = 0) {
        const uint32_t table = pts.empty() ? 0 : waypoints(pts);
        ParamBlock b;
        b.i16(aimMode).i16(range).i32(flight).i16(int16_t(pts.size())).i16(first);
        if (table != 0)
            b.ptr(table);
        else
            b.u32(0);
        level().params(hunter, b);
    }
    // A standing hunter at the origin (no block: the defaults), the hero far away.
    Object* standing() {
        hunter = level().place(hunterType(), 0, 0, 0);
        companions();
        load();
        heroAt(0, 10000, 0);
        return spawn(hunter);
    }
    std::vector<Object*> bullets() const {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && o->def == def(bulletType)) out.push_back(o);
        return out;
    }
};

TEST_F(Hunter, WithoutWaypointsIdlesPausesAndIdlesAgain) {
    Object* obj = standing();
    EXPECT_EQ(hunterView(obj).state, HUNTER_IDLE);
    EXPECT_EQ(hunterView(obj).hitPoints, 3);
    frames(3); // animation 1 of four frames ends
    EXPECT_EQ(hunterView(obj).state, HUNTER_IDLE2);
    frames(3);
    EXPECT_EQ(hunterView(obj).state, HUNTER_PAUSE);
    // Thirty frames' pause: the timer goes below 0 on the 31st.
    frames(30);
    EXPECT_EQ(hunterView(obj).state, HUNTER_PAUSE);
    frames(1);
    EXPECT_EQ(hunterView(obj).state, HUNTER_IDLE);
    EXPECT_EQ(xyz(obj->pos), (std::array<int, 3>{0, 0, 0}));
}

struct RangeCase {
    const char* name;
    int16_t heroY;
    bool aims;
};
class HunterRange : public Hunter, public ::testing::WithParamInterface<RangeCase> {};

// The hero counts as in range strictly below the range (1800 by default).
TEST_P(HunterRange, AimsOnlyAtAHeroStrictlyWithinRange) {
    Object* obj = standing();
    heroAt(0, GetParam().heroY, 0);
    frames(1);
    EXPECT_EQ(hunterView(obj).state, GetParam().aims ? HUNTER_AIM : HUNTER_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Edges, HunterRange,
                         ::testing::Values(RangeCase{"JustInside", 1799, true}, RangeCase{"OnTheEdge", 1800, false},
                                           RangeCase{"Outside", 2500, false}),
                         CaseName());

// Aim (4, 5, 6), fire (7): one bullet with the block's flight time and six puffs; a hero still in range
// sends him back to the second aim, never to a walk.
TEST_F(Hunter, AHeroInRangeKeepsHimAimingAndFiring) {
    hunter = level().place(hunterType(), 0, 0, 0);
    companions();
    hunterBlock(0, 1800, 40, {});
    loadOrFail();
    heroAt(0, 1000, 0);
    Object* obj = spawn(hunter);
    frames(1);
    ASSERT_EQ(hunterView(obj).state, HUNTER_AIM);
    frames(2 + 3 + 3); // the aims of three, four and four frames, the first entered above
    ASSERT_EQ(hunterView(obj).state, HUNTER_FIRE);
    EXPECT_TRUE(bullets().empty());
    frames(1);
    ASSERT_EQ(bullets().size(), 1u);
    // A child spawned during the process pass is linked ahead of the pass: its own process first runs
    // next frame, so the flight time stands as the block gave it.
    EXPECT_EQ(bulletView(bullets()[0]).flight, 40);
    EXPECT_EQ(bulletView(bullets()[0]).state, BULLET_HOMING);
    frames(1);
    EXPECT_EQ(bulletView(bullets()[0]).flight, 40 - 1);
    // He turns to face the hero (yaw = bearing + 1024 = 2048, the bearing along +y being 1024) by 128 a
    // frame through his eight frames of aiming: 1024 so far.
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 8 * 128);
    EXPECT_EQ(hunterView(obj).state, HUNTER_AIM2);
    heroAt(0, 5000, 0);
    frames(3 + 3 + 2);
    EXPECT_EQ(bullets().size(), 2u);
    EXPECT_EQ(hunterView(obj).state, HUNTER_IDLE);
}

// The first leg runs to the waypoint after the first index at about 5.4 units a frame; the quick
// length estimate of a straight 1000 is 937, so the leg takes (937 << 12) / 22215 = 172 frames.
TEST_F(Hunter, WalksHisLegsAndTurnsAtEachWaypoint) {
    hunter = level().place(hunterType(), 0, 0, 0);
    companions();
    hunterBlock(0, 1800, 90, {{0, 0, 0}, {0, 1000, 0}});
    loadOrFail();
    heroAt(0, -10000, 0);
    Object* obj = spawn(hunter);
    HunterView v = hunterView(obj);
    EXPECT_EQ(v.state, HUNTER_WALK);
    EXPECT_EQ(v.waypoint, 1);
    EXPECT_EQ(v.legFrames, 172);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 2048); // set straight to face along +y
    frames(171);
    EXPECT_EQ(hunterView(obj).state, HUNTER_WALK);
    EXPECT_GE(obj->frame, kHunterWalkFirst);
    EXPECT_LT(obj->frame, kHunterWalkWrap);
    frames(1);
    EXPECT_EQ(hunterView(obj).state, HUNTER_TURN);
    EXPECT_EQ(obj->pos.y, (172 * (1000 * 22215 / 937)) >> 12);
    // Half a turn back toward waypoint 0 at 128 a frame.
    frames(1);
    EXPECT_EQ(hunterView(obj).waypoint, 0);
    frames(14);
    EXPECT_EQ(hunterView(obj).state, HUNTER_TURN);
    frames(1);
    EXPECT_EQ(hunterView(obj).state, HUNTER_WALK);
    EXPECT_EQ(fx::angleWrap(obj->rot.z), 0);
}

TEST_F(Hunter, AWaypointOnTheSpotGivesALegOfNoFrames) {
    hunter = level().place(hunterType(), 0, 0, 0);
    companions();
    hunterBlock(0, 1800, 90, {{0, 0, 0}, {0, 0, 0}});
    loadOrFail();
    heroAt(0, -10000, 0);
    Object* obj = spawn(hunter);
    EXPECT_EQ(hunterView(obj).legFrames, 0);
    frames(3);
    EXPECT_EQ(xyz(obj->pos), (std::array<int, 3>{0, 0, 0}));
}

struct HitCase {
    const char* name;
    int16_t kind;
    uint8_t cls;
    bool fromHero;
    uint32_t heroState;
    int16_t state; // after the contact
    int16_t hitPoints;
};
class HunterContacts : public Hunter, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HunterContacts, OnlyTheHerosAttackCosts) {
    const HitCase& c = GetParam();
    Object* obj = standing();
    Object other{};
    playerStateWord(hero) = c.heroState;
    hit(obj, c.kind, c.cls, c.fromHero ? nullptr : &other);
    EXPECT_EQ(hunterView(obj).state, c.state);
    EXPECT_EQ(hunterView(obj).hitPoints, c.hitPoints);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HunterContacts,
    ::testing::Values(HitCase{"AttackKnocks", kContactHit, kAttack, true, 0, HUNTER_KNOCKED, 2},
                      HitCase{"BounceDiveSquashes", kContactHit, kAttack, true, PS_BOUNCE, HUNTER_SQUASHED, 2},
                      HitCase{"OtherPrimitive", kContactHit, 7, true, 0, HUNTER_IDLE, 3},
                      HitCase{"StoodOn", kContactStoodOn, kAttack, true, 0, HUNTER_IDLE, 3},
                      HitCase{"AnotherObject", kContactHit, kAttack, false, 0, HUNTER_IDLE, 3}),
    CaseName());

// Two hits by the hero and one by his own bullet end him; hits while he reacts are ignored.
TEST_F(Hunter, TwoHeroHitsAndABulletEndHim) {
    Object* obj = standing();
    hit(obj, kContactHit, kAttack);
    ASSERT_EQ(hunterView(obj).state, HUNTER_KNOCKED);
    hit(obj, kContactHit, kAttack); // during the reaction: nothing
    EXPECT_EQ(hunterView(obj).hitPoints, 2);
    // Without waypoints a knock has nowhere to fly: dazed on the spot.
    frames(1);
    EXPECT_EQ(hunterView(obj).state, HUNTER_DAZED);
    hit(obj, kContactHit, kAttack);
    EXPECT_EQ(hunterView(obj).hitPoints, 2);
    frames(5);
    ASSERT_EQ(hunterView(obj).state, HUNTER_IDLE);
    playerStateWord(hero) = PS_BOUNCE;
    hit(obj, kContactHit, kAttack);
    ASSERT_EQ(hunterView(obj).state, HUNTER_SQUASHED);
    EXPECT_EQ(hunterView(obj).hitPoints, 1);
    // Squashed: 30 frames still, then its animation of three frames, which has ended once it stands on
    // its last (frame 2): two steps; then dazed.
    frames(30);
    EXPECT_EQ(obj->frame, 0);
    frames(1);
    EXPECT_EQ(hunterView(obj).state, HUNTER_SQUASHED);
    frames(1);
    ASSERT_EQ(hunterView(obj).state, HUNTER_DAZED);
    frames(5);
    ASSERT_EQ(hunterView(obj).state, HUNTER_IDLE);
    // His own bullet.
    Object* shot = objectSpawnChild(obj, def(bulletType));
    ASSERT_NE(shot, nullptr);
    hit(shot, kContactHit, 0, obj);
    EXPECT_EQ(hunterView(obj).hitPoints, 0);
    EXPECT_EQ(hunterView(obj).state, HUNTER_KNOCKED);
    frames(1 + 5);
    ASSERT_EQ(hunterView(obj).state, HUNTER_FALL);
    frames(2);
    EXPECT_EQ(obj->collide, nullptr);
}

// A knock flies him to the next waypoint at about 65 units a frame, then he is dazed there.
TEST_F(Hunter, AKnockFliesHimToTheNextWaypoint) {
    hunter = level().place(hunterType(), 0, 0, 0);
    companions();
    hunterBlock(0, 1800, 90, {{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}});
    loadOrFail();
    heroAt(0, -10000, 0);
    Object* obj = spawn(hunter);
    hit(obj, kContactHit, kAttack);
    frames(1);
    EXPECT_EQ(hunterView(obj).waypoint, 2);
    const int legs = hunterView(obj).legFrames + 1;
    EXPECT_GT(legs, 10);
    frames(legs);
    EXPECT_EQ(hunterView(obj).state, HUNTER_DAZED);
    EXPECT_NEAR(obj->pos.x, 1000, 70);
    EXPECT_NEAR(obj->pos.y, 1000, 70);
    EXPECT_LT(obj->frame, 14); // the flight loops over its first 14 frames
}

// Bullets ------------------------------------------------------------------------------------------------

class Bullet : public Hunter {
  protected:
    Object* shooter = nullptr;
    Object* shot() {
        shooter = standing();
        Object* b = objectSpawnChild(shooter, def(bulletType));
        EXPECT_NE(b, nullptr);
        return b;
    }
};

// Homing at 30 a frame toward the hero, then falling 5 more a frame once its flight time is up; at the
// ground it stops the bullet music and is gone.
TEST_F(Bullet, HomesForItsFlightTimeThenFallsToTheGround) {
    Object* b = shot();
    shooter->pos = SVector{0, -5000, 0};
    heroAt(30000, 0, 0);
    b->pos = SVector{0, 0, 100};
    bulletInit(b, gs);
    EXPECT_EQ(fx::angleWrap(b->rot.z), fx::angleWrap(0 - 1024));
    frames(1);
    EXPECT_EQ(b->pos.x, 30);
    EXPECT_EQ(b->pos.y, 0);
    frames(88);
    EXPECT_EQ(bulletView(b).state, BULLET_HOMING);
    frames(1);
    EXPECT_EQ(bulletView(b).state, BULLET_FALLING);
    EXPECT_EQ(b->pos.x, 90 * 30);
    captured().clear();
    frames(5); // 5 + 10 + 15 + 20 + 25 = 75
    EXPECT_EQ(b->pos.z, 25);
    EXPECT_TRUE(captured().lines().empty());
    frames(1);
    EXPECT_EQ(b->pos.z, 0);
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"music 2,0"}));
    EXPECT_EQ(b->collide, nullptr);
}

TEST_F(Bullet, StrikingTheHeroHurtsHimAndDropsTheBullet) {
    Object* b = shot();
    hit(b, kContactHit, 0);
    EXPECT_EQ(bulletView(b).state, BULLET_FALLING);
    const std::vector<Sound> sounds = captured().sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].id, kBulletSound);
    EXPECT_EQ(sounds[0].volume, 100);
    EXPECT_EQ(sounds[0].range, 3500);
    EXPECT_GE(sounds[0].pitch, -15);
    EXPECT_LE(sounds[0].pitch, 16);
    EXPECT_EQ(captured().lines(), (std::vector<std::string>{"sound 2328", "music 2,0"}));
}

TEST_F(Bullet, AFallingBulletOrAReactingHunterCostsNoHitPoint) {
    Object* b = shot();
    Object* b2 = objectSpawnChild(shooter, def(bulletType));
    ASSERT_NE(b2, nullptr);
    hit(b, kContactHit, 0, shooter);
    ASSERT_EQ(hunterView(shooter).hitPoints, 2);
    hit(b2, kContactHit, 0, shooter); // he is knocked already
    EXPECT_EQ(hunterView(shooter).hitPoints, 2);
    Object* b3 = objectSpawnChild(shooter, def(bulletType));
    ASSERT_NE(b3, nullptr);
    frames(6);
    ASSERT_EQ(hunterView(shooter).state, HUNTER_IDLE);
    hit(b3, kContactHit, 0, hero);
    hit(b3, kContactHit, 0, shooter); // falling now: no longer homing
    EXPECT_EQ(hunterView(shooter).hitPoints, 2);
}

} // namespace
