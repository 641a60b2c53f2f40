// The cannon and its ball: firing on a hit, one ball at a time, the turn by pushing in steps of 512 and
// its limit, the aim angles, and the ball's bursts.
#include "game/objects/objref.h"
#include "game/scripts/kungfu/cannon.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scripts/kungfu/kungfu_test.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Cannon : public ScriptTest {
  protected:
    Object* cannon = nullptr;
    uint32_t stranger = 0;
    // A cannon at the origin with yaw 0 (its barrel along +x); `flags` given: a block with the defaults'
    // speeds and those flags.
    void build(std::vector<uint32_t> typeData = {}) {
        level().theme("kungfu__");
        const uint32_t p = level().place(type("cannon", "cannon__", {}, 40, typeData), 0, 0, 0);
        type("canball", "canball_");
        stranger = level().place(type("post", ""), 2000, 0, 0);
        loadOrFail();
        heroAt(-500, 0, 0);
        cannon = spawn(p);
        ASSERT_NE(cannon, nullptr);
    }
    CannonData& c() { return scriptData<CannonData>(cannon); }
    Object* ball() {
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectParent(o) == cannon && !(o->flags & OBJ_KILLED)) return o;
        return nullptr;
    }
    void attack() { hit(cannon, kContactHit, 8); }
    // The hero presses the cannon's side for a frame.
    void push(int16_t side) {
        touch(cannon, Touch{.otherKind = kContactHit, .thisKind = 2, .side = side});
        frames();
    }
};

// A hit fires one ball from the muzzle (640 along the barrel, 140 up) along the barrel at the default
// speeds; a second hit while it flies fires nothing.
TEST_F(Cannon, HitFiresOneBallAtATime) {
    build();
    attack();
    frames();
    Object* b = ball();
    ASSERT_NE(b, nullptr);
    const CannonBallData& d = scriptData<CannonBallData>(b);
    EXPECT_EQ(d.velocity[0], 200);
    EXPECT_EQ(d.velocity[1], 0);
    EXPECT_EQ(d.velocity[2], 45);
    EXPECT_EQ(d.gravity, -10);
    EXPECT_EQ(c().liveBalls, 1);
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds().front().id, kCannonFireSound);
    frames();
    EXPECT_EQ(xyz(b->pos), xyz(SVector{640 + 200, 0, 140 + 45}));
    EXPECT_EQ(scriptData<CannonBallData>(b).velocity[2], 35);
    frames(20);
    attack();
    frames();
    EXPECT_EQ(ball(), b);
    // The ball bursts on the terrain; then the cannon fires again.
    touch(b, Touch{.otherKind = 3});
    frames();
    EXPECT_EQ(c().liveBalls, 0);
    EXPECT_EQ(ball(), nullptr);
    attack();
    frames();
    EXPECT_NE(ball(), nullptr);
}

struct ElevationCase {
    const char* name;
    int16_t degrees;
    int16_t horizontal, vertical; // launch speed 300 split by the elevation
};
class CannonElevation : public Cannon, public ::testing::WithParamInterface<ElevationCase> {};

// The block's speed and elevation (in degrees) split into the horizontal and vertical launch speeds,
// and the ball flies off with them; the block's gravity falls whatever its sign.
TEST_P(CannonElevation, BlockSetsTheLaunch) {
    const ElevationCase& k = GetParam();
    build({0, words(300, k.degrees), words(12, 0)});
    EXPECT_EQ(c().horizontalSpeed, k.horizontal);
    EXPECT_EQ(c().verticalSpeed, k.vertical);
    EXPECT_EQ(c().gravity, -12);
    attack();
    frames();
    ASSERT_NE(ball(), nullptr);
    const CannonBallData& d = scriptData<CannonBallData>(ball());
    EXPECT_EQ(d.velocity[0], k.horizontal);
    EXPECT_EQ(d.velocity[1], 0);
    EXPECT_EQ(d.velocity[2], k.vertical);
    EXPECT_EQ(d.gravity, -12);
}

// 300 x cos and sin of the elevation: 45 degrees is 512 in 12-bit units, where both are 4096 / sqrt 2
// (2896), so 300 x 2896 >> 12 = 212 each way; straight up (1024) all of it goes up.
INSTANTIATE_TEST_SUITE_P(Table, CannonElevation,
                         ::testing::Values(ElevationCase{"Level", 0, 300, 0},
                                           ElevationCase{"FortyFiveDegrees", 45, 212, 212},
                                           ElevationCase{"StraightUp", 90, 0, 300}),
                         CaseName());

// Pressing the side turns the cannon on the third frame of pushing, in steps of 512 that end exactly
// on the step; a negative side word turns toward higher yaw.
TEST_F(Cannon, PushTurnsByOneStepOfFiveHundredTwelve) {
    build();
    for (int i = 0; i < 3; ++i)
        push(-1);
    EXPECT_EQ(cannon->rot.z, 0);
    push(-1);
    EXPECT_EQ(c().turnSpeed, kCannonTurnSpeed + 8); // grows while still pushed
    EXPECT_EQ(cannon->rot.z, kCannonTurnSpeed);
    frames(40);
    EXPECT_EQ(cannon->rot.z, 512);
    EXPECT_EQ(c().turnSpeed, 0);
}

struct LimitCase {
    const char* name;
    int16_t start, side;
    uint16_t flags;
    int16_t end;
};
class CannonLimit : public Cannon, public ::testing::WithParamInterface<LimitCase> {};

// Without flag 0x2 the cannon does not turn past +-1024.
TEST_P(CannonLimit, TurnsWithinTheLimitUnlessFree) {
    const LimitCase& k = GetParam();
    build({0, words(200, 13), words(10, int16_t(k.flags))});
    cannon->rot.z = k.start;
    for (int i = 0; i < 4; ++i)
        push(k.side);
    frames(80);
    EXPECT_EQ(cannon->rot.z, k.end);
}

INSTANTIATE_TEST_SUITE_P(Table, CannonLimit,
                         ::testing::Values(LimitCase{"UpToTheLimit", 512, -1, 0, 1024},
                                           LimitCase{"StopsAtThePlusLimit", 1024, -1, 0, 1024},
                                           LimitCase{"StopsAtTheMinusLimit", -1024, 1, 0, -1024},
                                           LimitCase{"FreePastThePlusLimit", 1024, -1, kCannonTurnsFreely, 1536},
                                           LimitCase{"FreePastTheMinusLimit", -1024, 1, kCannonTurnsFreely, -1536}),
                         CaseName());

// A hero straight in front of the muzzle, or a push without a side, turns nothing.
TEST_F(Cannon, NoTurnFromTheMuzzleOrWithoutASide) {
    build();
    heroAt(800, 0, 0);
    for (int i = 0; i < 10; ++i)
        push(-1);
    heroAt(-500, 0, 0);
    for (int i = 0; i < 10; ++i)
        push(0);
    EXPECT_EQ(cannon->rot.z, 0);
}

struct AimCase {
    const char* name;
    SVector point;
    int16_t off, elevation;
};
class CannonAim : public Cannon, public ::testing::WithParamInterface<AimCase> {};

// The aim angles: how far off the barrel in the ground plane, and the elevation. The arc tangent
// truncates toward zero (its divisor lies just above two pi), so 45 degrees reads 511; a point straight
// above has no bearing in the ground plane, which the arc tangent of (0, 0) reads as a quarter turn.
TEST_P(CannonAim, AnglesOffTheBarrel) {
    build();
    int16_t a[2];
    cannonAimAngles(cannon, GetParam().point, a);
    EXPECT_EQ(a[0], GetParam().off);
    EXPECT_EQ(a[1], GetParam().elevation);
}

INSTANTIATE_TEST_SUITE_P(Table, CannonAim,
                         ::testing::Values(AimCase{"AlongTheBarrel", {1000, 0, 0}, 0, 0},
                                           AimCase{"ToTheLeft", {0, 1000, 0}, 1024, 0},
                                           AimCase{"ToTheRight", {0, -1000, 0}, 1024, 0},
                                           AimCase{"Behind", {-1000, 0, 0}, 2048, 0},
                                           AimCase{"FortyFiveDegreesUp", {1000, 0, 1000}, 0, 511},
                                           AimCase{"FortyFiveDegreesDown", {1000, 0, -1000}, 0, -511},
                                           AimCase{"StraightUp", {0, 0, 1000}, 1024, 1024}),
                         CaseName());

// A ball made by another type writes nothing into its maker's script area.
TEST_F(Cannon, BallOfAnotherMakerLeavesItAlone) {
    build();
    Object* spike = spawn(stranger); // a maker of another type
    ASSERT_NE(spike, nullptr);
    uint32_t before[kScriptWords];
    std::memcpy(before, spike->script, sizeof before);
    Object* b = objectSpawnChild(spike, objectDefFind("canball_"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(before, spike->script, sizeof before), 0);
    objectKill(b);
    frames();
    EXPECT_EQ(std::memcmp(before, spike->script, sizeof before), 0);
}

// The ball bursts on the terrain and not on a primitive stronger than itself; its own cannon does not
// burst it.
TEST_F(Cannon, BallBurstsOnTheTerrainNotOnItsCannon) {
    build();
    startHero();
    attack();
    frames(70); // past the hero's invulnerability at the start
    Object* b = ball();
    ASSERT_NE(b, nullptr);
    touch(b, Touch{.otherKind = 1, .otherClass = 9, .thisKind = 1, .ownClass = 5});
    EXPECT_NE(b->collide, nullptr); // stronger than the ball: no burst
    gCollisionRecord = CollisionRecord{};
    touch(b, Touch{.otherKind = 3, .other = cannon});
    EXPECT_NE(b->collide, nullptr);
    touch(b, Touch{.otherKind = 3, .other = hero});
    EXPECT_EQ(b->collide, nullptr); // on its way out
}

struct BallHitCase {
    const char* name;
    bool onHero;        // the other party is the hero (else another object)
    int16_t otherKind;  // 3: terrain
    uint32_t otherFlags; // the other primitive's flag word
    uint8_t otherStrength, ownStrength;
    bool hurts, bursts;
};
class CannonBallHit : public Cannon, public ::testing::WithParamInterface<BallHitCase> {};

// A ball hurts the hero when it bursts on it: on a terrain contact, or on a primitive that breaks balls
// (flag 0x2000) no stronger than the ball. A stronger primitive, or one that does not break balls,
// neither bursts it nor is hurt.
TEST_P(CannonBallHit, HurtsTheHeroWhereItBursts) {
    const BallHitCase& k = GetParam();
    build();
    attack();
    frames();
    Object* b = ball();
    ASSERT_NE(b, nullptr);
    startHero();
    Object* other = k.onHero ? hero : spawn(stranger);
    ASSERT_NE(other, nullptr);
    gs->hitPoints = 4;
    playerStateWord(hero) = PS_WALK;
    playerState(gs)->setI16(pst::kInvulnerable, 0);
    const int32_t hp = gs->hitPoints;
    gCollisionRecord = CollisionRecord{};
    CollisionRecord& r = gCollisionRecord;
    r.self = b;
    r.other = other;
    r.otherKind = k.otherKind;
    r.thisKind = CONTACT_SPHERE;
    r.thisPrim = primitive(0, k.ownStrength);
    r.otherPrim = primitive(0, k.otherStrength);
    wr32(ptr32<uint8_t>(r.otherPrim, 4), k.otherFlags);
    b->collision = &r;
    b->collide(b, gs);
    b->collision = nullptr;
    EXPECT_EQ(gs->hitPoints, k.hurts ? hp - 1 : hp);
    EXPECT_EQ(b->collide == nullptr, k.bursts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CannonBallHit,
    ::testing::Values(BallHitCase{"HeroOnTheTerrain", true, 3, 0, 0, 0, true, true},
                      BallHitCase{"HerosBreakingPartAsStrong", true, CONTACT_SPHERE, 0x2000, 5, 5, true, true},
                      BallHitCase{"HerosBreakingPartWeaker", true, CONTACT_SPHERE, 0x2000, 4, 5, true, true},
                      BallHitCase{"HerosBreakingPartStronger", true, CONTACT_SPHERE, 0x2000, 6, 5, false, false},
                      BallHitCase{"HerosPartThatDoesNotBreakBalls", true, CONTACT_SPHERE, 0, 0, 5, false, false},
                      BallHitCase{"AnotherObjectsBreakingPart", false, CONTACT_SPHERE, 0x2000, 0, 5, false, true}),
    CaseName());

} // namespace
