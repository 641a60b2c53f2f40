/*
 * Takes the sprayer through its cycle of rest and spray frame by frame, and tests its shots both
 * as particles it leaves behind and alone through their callback. The sprayer's tests build a
 * level, spawn the object and count frames from that spawn, so an extra frame before a check
 * shifts the numbers after it. frames() leaves fired shots where they are, while run() also puts
 * them through the effect system. The shot cases need no sprayer: they call the callback once on a
 * particle placed by hand.
 */
#include "game/scripts/common/sprayer.h"

#include "game/core/maths.h"
#include "game/objects/objref.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// A sprayer at the origin; the shot's type "sprysht_" in the level unless asked otherwise.
class Sprayer : public ScriptTest {
  protected:
    Object* sprayer = nullptr;

    void build(bool withShot = true) {
        const uint32_t t = type("spray___", "spray___");
        if (withShot) type("sprysht_", "", {}, 20);
        const uint32_t p = level().place(t, 0, 0, 0);
        loadOrFail();
        sprayer = spawn(p);
        ASSERT_NE(sprayer, nullptr);
    }
    SprayData& s() { return scriptData<SprayData>(sprayer); }
    int shots() const {
        int n = 0;
        // Follows the 32-bit links of the active list to the 0 that ends it. Comparing the update
        // function keeps other effects out of the count.
        for (Addr32 a = gFxSystem->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
            if (ptr32<FxParticle>(a)->update == sprayShotCallback) ++n;
        return n;
    }
    // Frames, with the shots' own frames run as the particle pass does.
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            frames();
            fxProcessAll(gFxSystem);
        }
    }
};

// The 90th frame only changes the state, so the first shot comes in frame 91. Frames 91 to 180
// fire one each, and the last of them both fires the 90th shot and goes back to rest. All 90 can
// still be counted because frames() does not run the shots' own updates.
TEST_F(Sprayer, RestsNinetyFramesThenSpraysNinetyOneShotAFrame) {
    build();
    heroAt(0, 3000, 0);
    frames(89);
    EXPECT_EQ(sprayer->state(), SPRAY_RESTING);
    frames();
    EXPECT_EQ(sprayer->state(), SPRAY_SPRAYING);
    EXPECT_EQ(shots(), 0);
    frames(89);
    EXPECT_EQ(sprayer->state(), SPRAY_SPRAYING);
    EXPECT_EQ(shots(), 89);
    frames();
    EXPECT_EQ(sprayer->state(), SPRAY_RESTING);
    EXPECT_EQ(shots(), 90);
    frames(89);
    EXPECT_EQ(sprayer->state(), SPRAY_RESTING);
    frames();
    EXPECT_EQ(sprayer->state(), SPRAY_SPRAYING);
}

// The stream sweeps 8 a frame between -128 and 128, and the sweep carries over to the next spray.
TEST_F(Sprayer, SweepsBetweenItsLimitsAndCarriesTheSweepOver) {
    build();
    heroAt(0, 3000, 0);
    // After the rest, 16 steps of -8 from 0 reach -128, and the direction turns in that same
    // frame.
    frames(90 + 16);
    EXPECT_EQ(s().offset, -128);
    EXPECT_EQ(s().sweepUp, 1);
    frames(32);
    EXPECT_EQ(s().offset, 128);
    EXPECT_EQ(s().sweepUp, 0);
    // The spray's last 42 frames: down to -128, then 10 up.
    frames(42);
    EXPECT_EQ(sprayer->state(), SPRAY_RESTING);
    // 32 frames lead from 128 down to -128, and 10 x 8 back up gives -48. The spray is over here,
    // as 16 + 32 + 42 = 90.
    EXPECT_EQ(s().offset, -48);
    frames(90);
    EXPECT_EQ(s().offset, -48);
    frames();
    EXPECT_EQ(s().offset, -40);
}

// The shot leaves 128 units in front and flies 50 units a frame along the heading turned by the sweep.
TEST_F(Sprayer, ShootsFromItsMuzzleAlongTheSweptHeading) {
    build();
    heroAt(0, 3000, 0);
    frames(90 + 16); // the sweep at -128
    ASSERT_EQ(shots(), 16);
    EXPECT_EQ(sprayer->rot.z, 2048) << "facing +y";
    // The newest shot: heading 2048 - 128 - 1024 = 896, (cos, sin) x 50 >> 12.
    const FxParticle* p = ptr32<FxParticle>(gFxSystem->particleActive.next);
    EXPECT_EQ(p->velocity.x, (rcos(896) * 50) >> 12);
    EXPECT_EQ(p->velocity.y, (rsin(896) * 50) >> 12);
    EXPECT_EQ(p->velocity.x, 9);
    EXPECT_EQ(p->velocity.y, 49);
    EXPECT_EQ(p->velocity.z, 0);
    // The muzzle follows the heading without the sweep: 128 units along +y leave x at 0, where the
    // swept heading would put it near 25.
    EXPECT_EQ(p->position.x, 0);
    EXPECT_EQ(p->position.y, 128);
}

TEST_F(Sprayer, KeepsTurningTowardTheHeroAtMost512AFrameInBothStates) {
    build();
    heroAt(3000, 0, 0); // heading 1024 faces +x
    frames();
    EXPECT_EQ(sprayer->rot.z, 512);
    frames();
    EXPECT_EQ(sprayer->rot.z, 1024);
    frames(88);
    ASSERT_EQ(sprayer->state(), SPRAY_SPRAYING);
    heroAt(-3000, 0, 0); // heading 3072
    frames();
    EXPECT_EQ(sprayer->rot.z, 1024 + 512);
    // From 1024 to 3072 is half a turn of 4096, taken in four steps of 512: 1536 above, then 2048,
    // 2560 and 3072.
    frames(3);
    EXPECT_EQ(sprayer->rot.z, 3072);
}

TEST_F(Sprayer, StopsEarlyOnceTheHeroHasBeenKnockedBackTenSprayingFrames) {
    build();
    heroAt(0, 3000, 0);
    frames(90);
    playerStateWord(hero) = PS_KNOCK_BACK;
    frames(9);
    EXPECT_EQ(sprayer->state(), SPRAY_SPRAYING) << "9 counted";
    frames();
    EXPECT_EQ(sprayer->state(), SPRAY_RESTING);
    EXPECT_EQ(s().hitCounter, 0);
    EXPECT_EQ(s().frameCounter, 0);
}

TEST_F(Sprayer, WithoutTheShotsTypeItSpraysNothing) {
    build(false);
    heroAt(0, 3000, 0);
    // 90 frames of rest and 30 of spray: the states go on without the type, and just the shots are
    // left out.
    run(120);
    EXPECT_EQ(sprayer->state(), SPRAY_SPRAYING);
    EXPECT_EQ(shots(), 0);
}

// A shot hurts the hero when it passes within 128 units horizontally and within 256 of his middle.
struct ShotCase {
    const char* name;
    int16_t dx, dy, dz; // shot minus the hero's feet
    uint32_t heroState;
    bool hurts;
};
class SprayShot : public ScriptTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(SprayShot, HurtsAHeroItPassesClose) {
    const ShotCase& c = GetParam();
    type("sprysht_", "", {}, 20);
    loadOrFail();
    startHero();
    playerState(gs)->setI16(pst::kInvulnerable, 0);
    playerStateWord(hero) = c.heroState;
    FxParticle* p = fxAllocParticle(gFxSystem);
    ASSERT_NE(p, nullptr);
    p->life = 20;
    p->position =
        SVector{int16_t(hero->pos.x + c.dx), int16_t(hero->pos.y + c.dy), int16_t(hero->pos.z + c.dz)};
    const int16_t before[2] = {p->vertices[0][0], p->vertices[1][2]};
    sprayShotCallback(p, gFxSystem);
    EXPECT_EQ(p->vertices[0][0], before[0] - 5);
    EXPECT_EQ(p->vertices[1][2], before[1] + 5);
    // A hurt is read from the hero's change into PS_KNOCK_BACK, so a hero who starts in that state
    // counts as unhurt.
    EXPECT_EQ(playerStateWord(hero) == PS_KNOCK_BACK && c.heroState != PS_KNOCK_BACK, c.hurts);
}

// His middle lies 256 above his feet and both limits are exclusive: dz 511 is 255 away and hits,
// while 512 and 0 are 256 away and miss. At (91, 91) each axis is under 128 but the distance is
// about 128.7, so the reach is a circle, not a square.
INSTANTIATE_TEST_SUITE_P(Cases, SprayShot,
                         ::testing::Values(ShotCase{"AtHisMiddle", 0, 0, 256, PS_WALK, true},
                                           ShotCase{"JustWithinReach", 127, 0, 256, PS_WALK, true},
                                           ShotCase{"AtReach", 128, 0, 256, PS_WALK, false},
                                           ShotCase{"DiagonallyOutOfReach", 91, 91, 256, PS_WALK, false},
                                           ShotCase{"JustBelowHisHead", 0, 0, 511, PS_WALK, true},
                                           ShotCase{"AboveHisHead", 0, 0, 512, PS_WALK, false},
                                           ShotCase{"AtHisFeet", 0, 0, 1, PS_WALK, true},
                                           ShotCase{"BelowHisFeet", 0, 0, 0, PS_WALK, false},
                                           ShotCase{"AlreadyKnockedBack", 0, 0, 256, PS_KNOCK_BACK, false}),
                         CaseName());

// An attack of the hero (class 6 or more) destroys it; his body or another object does not.
struct SprayContactCase {
    const char* name;
    uint8_t cls;
    bool fromHero;
    bool destroyed;
};
class SprayContact : public Sprayer, public ::testing::WithParamInterface<SprayContactCase> {};

TEST_P(SprayContact, OnlyTheHerosAttackDestroysIt) {
    const SprayContactCase& c = GetParam();
    build();
    ObjectRef ref;
    // The reference is asked after the frames instead of the raw pointer, because the object may
    // be gone by then.
    objectRefSet(&ref, sprayer);
    hit(sprayer, kContactHit, c.cls, c.fromHero ? nullptr : sprayer);
    frames(3);
    EXPECT_EQ(objectRefGet(ref) == nullptr, c.destroyed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SprayContact,
                         ::testing::Values(SprayContactCase{"HeroAttack", 6, true, true},
                                           SprayContactCase{"HeroBody", 5, true, false},
                                           SprayContactCase{"AnotherObject", 8, false, false}),
                         CaseName());

} // namespace
