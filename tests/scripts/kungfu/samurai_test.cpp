// The samurai: guarding, the chase and its leash, the swing that hurts, the two whips and their head
// piece, the stand at an edge and the death list at removal.
#include "game/scripts/kungfu/samurai.h"

#include <gtest/gtest.h>

#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "scripts/kungfu/kungfu_test.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Frame counts of the samurai's eight animations (6, the bare-headed swing, is long enough for the
// home pose at frame 61).
const std::vector<int16_t> kAnims = {16, 24, 10, 12, 30, 16, 64, 30};

class Samurai : public ScriptTest {
  protected:
    Object* sam = nullptr;
    uint32_t place = 0;
    // A samurai at the origin on a floor at z 0 reaching `edge` along -y, facing -y; `leash` 0: no block.
    void build(int16_t leash = -1, int16_t edge = -5000, uint32_t defFlags = 0, uint32_t signal = 0) {
        level().theme("kungfu__");
        level().w.putI32(level().root + lvh::kPitDepth, -30000);
        level().floor(-5000, edge, 5000, 5000, 0);
        place = level().place(type("samurai", "samuri__", kAnims, 40, {}, defFlags), 0, 0, 0);
        type("samhead", "");
        if (leash >= 0) level().params(place, ParamBlock().ptr(signal).i16(leash).i16(0));
        loadOrFail();
        heroAt(0, 5000, 0);
        sam = spawn(place);
        ASSERT_NE(sam, nullptr);
    }
    SamuraiData& s() { return scriptData<SamuraiData>(sam); }
    // The hero's tail (part 9) on the samurai's body (part 1).
    void whip() { touch(sam, Touch{.otherKind = kContactHit, .otherClass = 8, .otherPart = 9, .ownPart = 1}); }
    Object* head() { return objectRefGet(s().head); }
};

// The guard turns to the chase when the hero comes within 600 (3D) and not a unit farther.
TEST_F(Samurai, GuardsUntilTheHeroIsWithinSixHundred) {
    build();
    heroAt(0, 0, 601);
    frames();
    EXPECT_EQ(s().state, SAMURAI_GUARD);
    heroAt(0, 0, 600);
    frames();
    EXPECT_EQ(s().state, SAMURAI_CHASE);
    EXPECT_EQ(sam->anim, SAMURAI_WALK);
}

// The chase walks at 30 a frame toward the hero and swings once the hero is within 512: from 590 away
// that is three steps.
TEST_F(Samurai, ChasesThenSwingsWithinReach) {
    build();
    heroAt(0, -590, 0);
    frames(1);
    ASSERT_EQ(s().state, SAMURAI_CHASE);
    frames(1);
    EXPECT_EQ(sam->pos.y, -30);
    for (int n = 0; n < 60 && s().state == SAMURAI_CHASE; ++n)
        frames();
    EXPECT_EQ(s().state, SAMURAI_ATTACK);
    EXPECT_EQ(sam->anim, SAMURAI_SWING);
    EXPECT_EQ(sam->pos.y, -90);
}

// Without a parameter block there is no leash: the samurai follows the hero far from home.
TEST_F(Samurai, WithoutABlockItChasesAnywhere) {
    build();
    heroAt(0, -600, 0);
    for (int i = 0; i < 200; ++i) {
        heroAt(0, int16_t(sam->pos.y - 600), 0);
        frames();
    }
    EXPECT_EQ(s().state, SAMURAI_CHASE);
    EXPECT_LT(sam->pos.y, -4000);
}

// With a leash, a hero and a samurai both outside it send the samurai home, where it turns back to its
// placement's facing and guards again.
TEST_F(Samurai, LeashSendsItHomeToGuard) {
    build(800);
    heroAt(0, -600, 0);
    for (int i = 0; i < 40 && s().state != SAMURAI_GO_HOME; ++i) {
        heroAt(0, int16_t(sam->pos.y - 600), 0);
        frames();
    }
    ASSERT_EQ(s().state, SAMURAI_GO_HOME);
    heroAt(0, -4000, 0);
    for (int i = 0; i < 400 && s().state != SAMURAI_GUARD; ++i)
        frames();
    EXPECT_EQ(s().state, SAMURAI_GUARD);
    EXPECT_EQ(xyz(sam->pos), xyz(SVector{0, 0, 0}));
    EXPECT_EQ(sam->rot.z, 0);
}

// At an edge it turns to face the hero and stands instead of walking off.
TEST_F(Samurai, StandsAtAnEdge) {
    build(-1, -40);
    heroAt(0, -520, -290); // within sight, beyond the reach
    frames(20);
    EXPECT_EQ(s().state, SAMURAI_CHASE);
    EXPECT_EQ(sam->anim, SAMURAI_STAND);
    EXPECT_EQ(xyz(sam->pos), xyz(SVector{0, 0, 0}));
}

struct SwingCase {
    const char* name;
    int32_t anim, frame;
    bool hurts;
};
class SamuraiSwing : public Samurai, public ::testing::WithParamInterface<SwingCase> {};

// The swing hurts only in its blow frames: 13-16 of animations 1 and 6, 20-24 of the counter-attack.
TEST_P(SamuraiSwing, HurtsInTheBlowFramesOnly) {
    const SwingCase& c = GetParam();
    build();
    startHero();
    setAnimation(sam, c.anim, c.frame);
    const int32_t hp = gs->hitPoints;
    touch(sam, Touch{.otherKind = kContactHit, .otherClass = 1, .ownClass = 2});
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
}

INSTANTIATE_TEST_SUITE_P(Table, SamuraiSwing,
                         ::testing::Values(SwingCase{"SwingBefore", 1, 12, false}, SwingCase{"SwingFirst", 1, 13, true},
                                           SwingCase{"SwingLast", 1, 16, true}, SwingCase{"SwingAfter", 1, 17, false},
                                           SwingCase{"BareSwing", 6, 14, true}, SwingCase{"CounterBefore", 7, 19, false},
                                           SwingCase{"CounterFirst", 7, 20, true}, SwingCase{"CounterLast", 7, 24, true},
                                           SwingCase{"Walking", 0, 14, false}),
                         CaseName());

// The first whip knocks the head piece off (it rides on the samurai) and the samurai counter-attacks;
// the second removes the piece and, once the dying animation has played, kills the samurai.
TEST_F(Samurai, FirstWhipTakesTheHeadSecondKills) {
    build();
    heroAt(0, 400, 0);
    whip();
    EXPECT_EQ(s().hits, 1);
    EXPECT_EQ(s().state, SAMURAI_HIT);
    EXPECT_EQ(sam->anim, SAMURAI_LOSE_HEAD);
    ASSERT_NE(head(), nullptr);
    frames();
    EXPECT_EQ(head()->pos.z, sam->pos.z + 256);
    whip(); // a whip during the hit reaction does nothing
    EXPECT_EQ(s().hits, 1);
    frames(kAnims[SAMURAI_LOSE_HEAD]);
    EXPECT_EQ(s().state, SAMURAI_ATTACK);
    EXPECT_EQ(sam->anim, SAMURAI_COUNTER);
    whip();
    EXPECT_EQ(s().hits, 2);
    EXPECT_EQ(sam->anim, SAMURAI_DIE);
    EXPECT_EQ(head(), nullptr);
    frames(kAnims[SAMURAI_DIE] - 1);
    EXPECT_FALSE(s().flags & kSoldierKilledSelf);
    frames();
    EXPECT_TRUE(s().flags & kSoldierKilledSelf);
    frames(300);
    EXPECT_TRUE(placement(place)->flags() & PLACE_SPAWNED);
}

// Removed while alive, a samurai whose type asks for a death list runs it once; one that killed itself
// has had it run by its kill.
TEST_F(Samurai, RemovalRunsTheDeathListOnce) {
    level().theme("kungfu__");
    const uint32_t sig = countingSignal(1);
    build(0, -5000, DEF_DEATH_SIGNAL, sig);
    objectKill(sam);
    frames();
    EXPECT_EQ(signalStreams(), std::vector<Addr32>{streamOf(sig)});
}

} // namespace
