// The alien walker: it drops in onto its placement and lands before it can hurt, attacks the hero at
// close range, turns back when it strays from home, and splits when struck hard or shot: the head pops
// off and dies, the body leaps onto the hero's ground and lingers. A split alien does not come back.
#include "game/scripts/scifi/alien.h"

#include <gtest/gtest.h>

#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::ScifiTest;

constexpr int16_t kWalk = 20, kTurn = 128, kAttackRange = 300, kDrop = 800, kHomeRange = 2000, kLinger = 2;
constexpr int16_t kDropFrames = 8, kLandFrames = 4, kSplitFrames = 6, kLeapAnimFrames = 40;

class Alien : public ScifiTest {
  protected:
    Object* walker = nullptr;
    uint32_t placement = 0, blastAt = 0, podAt = 0;
    // An alien at the origin; `dropFrames` is its drop-in animation's length.
    void build(int16_t dropFrames = kDropFrames) {
        const uint32_t t = type("alien___", "alien___", {20, 10, dropFrames, kLandFrames, kSplitFrames, kSplitFrames},
                                40, words16({kWalk, kTurn, 0, kAttackRange, kDrop, 0, kHomeRange, kLinger}));
        type("ahead___", "", {kLeapAnimFrames}, 20);
        type("aliens__", "", {kLeapAnimFrames}, 20);
        placement = level().place(t, 0, 0, 0);
        // A robot's shot and an air pod, made when a test asks for them.
        blastAt = level().place(type("rtblast_", ""), 9000, 0, 0);
        podAt = level().place(type("apod____", ""), 9000, 900, 0);
        loadWithAir();
        walker = spawn(placement);
        ASSERT_NE(walker, nullptr);
    }
    AlienData& a(Object* o = nullptr) { return scriptData<AlienData>(o != nullptr ? o : walker); }
    // Runs the drop-in and the landing: the alien stands armed.
    void landed() {
        frames(kDropFrames + kLandFrames);
        ASSERT_EQ(walker->state(), ALIEN_PATROL);
        ASSERT_EQ(a().armed, 1);
    }
    // A landed alien struck hard on the body by the ready hero at (0, 3000): the body splits off.
    void strikeBody() {
        heroAt(0, 3000, 0);
        landed();
        readyHero();
        heroAt(0, 3000, 0);
        touch(walker, strongOn(1));
    }
    static Touch strongOn(uint8_t part) {
        Touch t;
        t.otherKind = kContactHit;
        t.otherClass = 8;
        t.ownPart = part;
        return t;
    }
    void readyHero() {
        startHero();
        gs->hitPoints = 4;
        playerStateWord(hero) = PS_WALK;
        playerState(gs)->setI16(pst::kInvulnerable, 0);
    }
};

// It falls dropHeight / (drop-in frames) a frame (the walk toward the hero eases its height a little
// as well) and lands when the drop-in animation ends; only then is it armed.
TEST_F(Alien, DropsInFromAboveItsPlacementThenLandsArmed) {
    build();
    heroAt(0, 3000, 0);
    EXPECT_EQ(walker->state(), ALIEN_DROP);
    EXPECT_EQ(walker->pos.z, kDrop);
    frames();
    EXPECT_LE(walker->pos.z, kDrop - kDrop / kDropFrames);
    EXPECT_GT(walker->pos.z, kDrop - 2 * kDrop / kDropFrames);
    frames(kDropFrames - 3);
    EXPECT_EQ(walker->state(), ALIEN_DROP);
    EXPECT_EQ(a().armed, 0);
    frames(); // the animation's last frame
    EXPECT_EQ(walker->state(), ALIEN_LAND);
    EXPECT_GE(walker->pos.z, 0) << "never below its placement";
    frames(kLandFrames - 2);
    EXPECT_EQ(a().armed, 0);
    frames();
    EXPECT_EQ(walker->state(), ALIEN_PATROL);
    EXPECT_EQ(a().armed, 1);
}

// A drop-in animation without frames gives no step to divide the height by: it drops in one frame.
TEST_F(Alien, AnEmptyDropInAnimationDropsTheWholeHeightAtOnce) {
    build(0);
    heroAt(0, 3000, 0);
    frames();
    EXPECT_EQ(walker->pos.z, 0);
    frames(kLandFrames + 1);
    EXPECT_EQ(walker->state(), ALIEN_PATROL);
    EXPECT_EQ(a().armed, 1);
}

TEST_F(Alien, AttacksTheHeroWithinItsAttackRange) {
    build();
    heroAt(0, 3000, 0);
    landed();
    heroAt(int16_t(walker->pos.x), int16_t(walker->pos.y + kAttackRange + 1), walker->pos.z);
    frames();
    EXPECT_EQ(walker->state(), ALIEN_PATROL);
    heroAt(int16_t(walker->pos.x), int16_t(walker->pos.y + kAttackRange), walker->pos.z);
    frames();
    EXPECT_EQ(walker->state(), ALIEN_ATTACK);
    EXPECT_EQ(walker->anim, ALIEN_ATTACK);
}

TEST_F(Alien, TurnsBackWhenItStraysBeyondItsHomeRange) {
    build();
    heroAt(0, 3000, 0);
    landed();
    walker->pos.x = kHomeRange + 100; // away from its placement, the hero out of reach
    heroAt(kHomeRange + 100, 6000, 0);
    frames();
    EXPECT_EQ(walker->state(), ALIEN_TURN_BACK);
    const int16_t yaw = walker->rot.z;
    frames();
    EXPECT_EQ(a().turned, 1);
    EXPECT_EQ(a().turnHeading, (yaw + 2048) & 4095);
    frames(20);
    EXPECT_EQ(walker->state(), ALIEN_RETURN);
}

// Contacts of the hero: a weak one (his part no stronger than the alien's) hurts an armed alien unless
// he ducks; a strong one (7 or more) on the head or body splits it.
struct AlienContactCase {
    const char* name;
    bool armed;
    uint32_t heroState;
    uint8_t ownPart; // 0 head, 1 body, 2 other
    uint8_t strength;
    bool hurts;
    int32_t state; // after the contact
};
class AlienContact : public Alien, public ::testing::WithParamInterface<AlienContactCase> {};

TEST_P(AlienContact, HurtsOrSplitsByPartAndStrength) {
    const AlienContactCase& c = GetParam();
    build();
    heroAt(0, 3000, 0);
    if (c.armed) landed();
    readyHero();
    playerStateWord(hero) = c.heroState;
    const int32_t before = walker->state();
    Touch t;
    t.otherKind = kContactHit;
    t.otherClass = c.strength;
    t.ownPart = c.ownPart;
    touch(walker, t);
    EXPECT_EQ(gs->hitPoints, c.hurts ? 3 : 4);
    EXPECT_EQ(walker->state(), c.state < 0 ? before : c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlienContact,
    ::testing::Values(AlienContactCase{"WeakOnTheBody", true, PS_WALK, 1, 0, true, -1},
                      AlienContactCase{"AsStrongAsItsPart", true, PS_WALK, 1, 1, true, -1},
                      AlienContactCase{"Unarmed", false, PS_WALK, 1, 0, false, -1},
                      AlienContactCase{"Ducking", true, 0x1000, 1, 0, false, -1},
                      AlienContactCase{"DuckingLow", true, 0x2000, 1, 0, false, -1},
                      AlienContactCase{"StrongOnTheBody", true, PS_WALK, 1, 7, false, ALIEN_SPLIT_BODY},
                      AlienContactCase{"StrongOnTheHead", true, PS_WALK, 0, 8, false, ALIEN_SPLIT_HEAD},
                      AlienContactCase{"StrongElsewhere", true, PS_WALK, 2, 8, false, -1},
                      AlienContactCase{"NotQuiteStrongEnough", true, PS_WALK, 1, 6, false, -1}),
    CaseName());

TEST_F(Alien, AShotSplitsItsHeadOffWhichPopsAndDies) {
    build();
    heroAt(0, 3000, 0);
    landed();
    Object* shot = spawn(blastAt);
    ASSERT_NE(shot, nullptr);
    Touch t;
    t.otherKind = kContactHit;
    t.ownPart = 0;
    t.other = shot;
    touch(walker, t);
    EXPECT_EQ(walker->state(), ALIEN_SPLIT_HEAD);
    EXPECT_EQ(a().split, 1u);
    const std::vector<Object*> heads = allNamed("ahead___");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]->state(), ALIEN_POP);
    EXPECT_EQ(heads[0]->pos.z, walker->pos.z + kAlienHeadRise);
    frames(2);
    EXPECT_EQ(heads[0]->process, alienProcess);
    frames();
    EXPECT_NE(heads[0]->process, alienProcess) << "it pops for three frames, then dies";
    ObjectRef ref;
    objectRefSet(&ref, heads[0]);
    frames(3);
    EXPECT_EQ(objectRefGet(ref), nullptr);
}

TEST_F(Alien, TheBodyLeapsOntoTheHerosGroundOfFrame24AndLingers) {
    build();
    strikeBody();
    const std::vector<Object*> bodies = allNamed("aliens__");
    ASSERT_EQ(bodies.size(), 1u);
    Object* body = bodies[0];
    EXPECT_EQ(body->state(), ALIEN_LEAP);
    EXPECT_EQ(a(body).linger, kLinger * 30);
    for (int16_t f = 1; f <= 30; ++f) {
        heroAt(int16_t(100 * f), 3000, 0); // he moves on: frame 24 finds him at x 2400
        frames();
    }
    frames(5);
    EXPECT_EQ(body->frame, kAlienLeapFrames);
    EXPECT_EQ(body->pos.x, 2400);
    EXPECT_EQ(body->pos.y, 3000);
    ObjectRef ref;
    objectRefSet(&ref, body);
    frames(kLinger * 30 + 1);
    EXPECT_NE(objectRefGet(ref), nullptr);
    frames(3);
    EXPECT_EQ(objectRefGet(ref), nullptr) << "it lingers its seconds after the leap, then dies";
}

TEST_F(Alien, TheBodyDiesOnAnAirPodOnly) {
    build();
    strikeBody();
    Object* body = allNamed("aliens__").at(0);
    ObjectRef ref;
    objectRefSet(&ref, body);
    touch(body, strongOn(1)); // the hero's attack does nothing to it
    frames();
    ASSERT_NE(objectRefGet(ref), nullptr);
    Object* pod = spawn(podAt);
    ASSERT_NE(pod, nullptr);
    Touch podTouch;
    podTouch.other = pod;
    touch(body, podTouch);
    frames(3);
    EXPECT_EQ(objectRefGet(ref), nullptr);
}

TEST_F(Alien, ASplitAlienDiesAtItsAnimationsEndAndDoesNotComeBack) {
    build();
    strikeBody();
    ObjectRef ref;
    objectRefSet(&ref, walker);
    Placement* p = walker->placement;
    ASSERT_NE(p, nullptr);
    frames(kSplitFrames + 3);
    EXPECT_EQ(objectRefGet(ref), nullptr);
    EXPECT_NE(p->flags() & PLACE_SPAWNED, 0u);
}

} // namespace
