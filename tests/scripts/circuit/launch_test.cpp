// The launch pad: who it throws, the rise in slowing steps to the set height, and one throw at a time
// in a group.
#include <gtest/gtest.h>

#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/player/player.h"
#include "game/render/fxspawn.h"
#include "scripts/circuit/circuit_fixture.h"
#include "tools/lib/herowriter.h"

namespace {

using namespace scriptfix;
using circuitfix::CircuitTest;

class LaunchPad : public CircuitTest {
  protected:
    // A pad whose type data gives height 1280, first step 128 and the flags.
    uint32_t padType(int16_t flags) { return type("launch", "launch__", {}, 60, words16({1280, 128, flags})); }
    uint32_t pad(int16_t flags, int16_t x = 0) { return level().place(padType(flags), x, 0, 0); }
    // The hero in the air: its contact record no longer reports ground.
    void airborne() { playerStateOf(hero)->setI16(pst::kContactFlags, 0); }
    // The hero's body touching the pad (a box contact of its part 0).
    void body(Object* p) { heroPart(p, CONTACT_BOX, 0); }
};

struct WhoCase {
    const char* name;
    int16_t flags;
    bool charged;
    bool throws;
};
class LaunchWho : public LaunchPad, public ::testing::WithParamInterface<WhoCase> {};

TEST_P(LaunchWho, ThrowsOnlyTheHeroItsFlagsAllow) {
    const WhoCase& c = GetParam();
    const uint32_t p = pad(c.flags);
    loadWithHero();
    Object* o = spawn(p);
    if (c.charged) charge(500);
    body(o);
    EXPECT_EQ(o->state() == LAUNCH_RISE, c.throws);
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchWho,
                         ::testing::Values(WhoCase{"NoFlagsCharged", 0, true, true},
                                           WhoCase{"NoFlagsUncharged", 0, false, false},
                                           WhoCase{"AnyHero", LAUNCH_NO_CHARGE, false, true},
                                           WhoCase{"OnlySquashChargedToo", LAUNCH_SQUASH, true, false},
                                           WhoCase{"BounceOnlyNotOnContact", LAUNCH_ON_BOUNCE, true, false}),
                         [](const ::testing::TestParamInfo<WhoCase>& i) { return std::string(i.param.name); });

TEST_F(LaunchPad, RisesInSlowingStepsAndEndsExactlyAtItsHeight) {
    const uint32_t p = pad(LAUNCH_NO_CHARGE);
    loadWithHero();
    Object* o = spawn(p);
    captured().clear();
    airborne();
    body(o);
    ASSERT_EQ(o->state(), LAUNCH_RISE);
    EXPECT_TRUE(hero->flags & kHeroRisingFlag);
    EXPECT_EQ(captured().sounds().at(0).id, kLaunchSound);
    // n = 1280 / 128 = 10; past 128 x (10 - 4) = 768 risen, the step falls by 32 a frame to 32.
    std::vector<int> steps;
    int16_t z = hero->pos.z;
    while (o->state() == LAUNCH_RISE && steps.size() < 40) {
        launchProcess(o, gs);
        steps.push_back(hero->pos.z - z);
        z = hero->pos.z;
    }
    EXPECT_EQ(steps, (std::vector<int>{128, 128, 128, 128, 128, 128, 128, 96, 64, 32, 32, 32, 32, 32, 32, 32}));
    EXPECT_EQ(hero->pos.z, 1280);
    EXPECT_EQ(o->state(), LAUNCH_RISEN);
    EXPECT_FALSE(hero->flags & kHeroRisingFlag);
}

TEST_F(LaunchPad, TwoPadsOfAGroupNeverThrowAtOnce) {
    const uint32_t t = padType(LAUNCH_NO_CHARGE);
    const uint32_t a = level().place(t, 0, 0, 0), b = level().place(t, 500, 0, 0);
    level().group({a, b});
    loadWithHero();
    Object* pa = spawn(a);
    Object* pb = spawn(b);
    body(pa);
    ASSERT_EQ(pa->state(), LAUNCH_RISE);
    body(pb);
    EXPECT_EQ(pb->state(), LAUNCH_IDLE);
}

TEST_F(LaunchPad, ABouncePadThrowsOnTheJumpButtonAfterAContact) {
    const uint32_t p = pad(LAUNCH_ON_BOUNCE);
    loadWithHero();
    Object* o = spawn(p);
    body(o);
    EXPECT_EQ(o->state(), LAUNCH_IDLE);
    EXPECT_TRUE(playerFlagsWord(hero) & kHeroLaunchAsked);
    pads(PAD_JUMP);
    launchProcess(o, gs);
    EXPECT_EQ(o->state(), LAUNCH_RISE);
}

// A bounce pad asked to throw holds the hero whose state record has its hold-launch switch set, and
// raises any other hero.
class LaunchHoldSwitch : public LaunchPad, public ::testing::WithParamInterface<int16_t> {};

TEST_P(LaunchHoldSwitch, ABouncePadHoldsAHeroWhoseSwitchIsSetAndRaisesAnyOther) {
    const uint32_t p = pad(LAUNCH_ON_BOUNCE);
    loadWithHero();
    playerStateOf(hero)->setI16(pst::kHoldLaunch, GetParam());
    Object* o = spawn(p);
    body(o);
    pads(PAD_JUMP);
    launchProcess(o, gs);
    EXPECT_EQ(o->state(), GetParam() != 0 ? LAUNCH_HOLD : LAUNCH_RISE);
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchHoldSwitch, ::testing::Values(int16_t(0), int16_t(1), int16_t(-1)),
                         [](const ::testing::TestParamInfo<int16_t>& i) {
                             return std::string(i.param == 0  ? "Clear"
                                                : i.param > 0 ? "SetOne"
                                                              : "SetMinusOne");
                         });

// The hold: the launch gravity at the throw and the JUMP-held gravity after it (flag 0x400); each frame
// the hero flies with the pad's hold value (the type data's ninth word) as its speed factor and its
// animation stays one short of its last frame; after 4 frames a grounded hero leaves it.
TEST_F(LaunchPad, AHoldFliesTheHeroWithThePadsHoldValueUntilHeLands) {
    const uint32_t t =
        type("launch", "launch__", {}, 60, words16({1280, 128, LAUNCH_ON_BOUNCE, 0, 0, 0, 0, 0, 6144}));
    const uint32_t p = level().place(t, 0, 0, 0);
    level().floor(-8000, -8000, 8000, 8000, 0);
    ASSERT_TRUE(load());
    startHero(heroStatesSpec()); // a hero whose animations have frames to hold
    PlayerState* ps = playerStateOf(hero);
    ps->setI16(pst::kHoldLaunch, 1);
    ps->setI16(pst::kGravityLaunch, -5);
    Object* o = spawn(p);
    captured().clear();
    airborne();
    body(o);
    hero->script[kPlayerStateWord] = PS_BOUNCE; // a bounce dive onto the pad asks as JUMP does
    launchProcess(o, gs);
    ASSERT_EQ(o->state(), LAUNCH_HOLD);
    EXPECT_EQ(int32_t(hero->script[kPlayerGravityWord]), -5);
    EXPECT_TRUE(playerFlagsWord(hero) & kHeroLaunchGravity);
    EXPECT_EQ(captured().sounds().at(0).id, kLaunchSound);
    const int32_t last = animLastFrame(hero);
    ASSERT_GT(last, 1) << "the hero's animation needs frames to hold";
    for (int f = 0; f < 6; ++f) {
        hero->frame = int16_t(last);
        launchProcess(o, gs);
        EXPECT_EQ(hero->frame, last - 1) << "frame " << f;
        EXPECT_TRUE(playerFlagsWord(hero) & kHeroLaunchHeld);
        EXPECT_EQ(ps->i16(pst::kSpeedFactor), 6144);
        EXPECT_EQ(o->state(), LAUNCH_HOLD) << "still in the air, frame " << f;
    }
    ps->setI16(pst::kContactFlags, CONTACT_GROUNDED); // lands
    launchProcess(o, gs);
    EXPECT_EQ(o->state(), LAUNCH_IDLE);
    EXPECT_FALSE(playerFlagsWord(hero) & (kHeroLaunchHeld | kHeroLaunchGravity));
}

TEST_F(LaunchPad, AVisiblePadSquashesAndComesHome) {
    const uint32_t p = pad(LAUNCH_NO_CHARGE | LAUNCH_SQUASH, 100);
    loadWithHero(300, 0, 0);
    Object* o = spawn(p);
    EXPECT_TRUE(o->flags & OBJ_HIDDEN);
    body(o);
    EXPECT_FALSE(o->flags & OBJ_HIDDEN);
    EXPECT_EQ(o->pos.x, 300); // moved under the hero
    launchProcess(o, gs);
    EXPECT_EQ(o->scale.x, 4096 + 16 * 512 / 20);
    for (int f = 0; f < 4; ++f)
        launchProcess(o, gs);
    EXPECT_EQ(o->scale.x, 4096);
    EXPECT_EQ(o->pos.x, 100);
    EXPECT_FALSE(o->flags & OBJ_HIDDEN);
}

// The hero's own body part: the box of its body segment, as its model file gives it, reaching the pad
// through the contact record as the collision pass fills it.
class LaunchBody : public LaunchPad {
  protected:
    Object* padObj = nullptr;
    Object* gem = nullptr;

    void SetUp() override {
        LaunchPad::SetUp();
        const uint32_t p = pad(LAUNCH_NO_CHARGE);
        const uint32_t g = level().place(type("gem", ""), 0, 300, 0);
        level().floor(-8000, -8000, 8000, 8000, 0);
        level().start(0, 0, 0);
        ASSERT_TRUE(load());
        HeroSpec spec = referenceHeroSpec();
        addHeroBodyBox(spec);
        startHero(spec);
        heroAt(0, 0, 0);
        padObj = spawn(p);
        gem = spawn(g);
    }
    // The first primitive of the hero's segment `seg` in the list `which` (spheres or boxes).
    Addr32 heroPrim(uint32_t seg, uint32_t which) const {
        const Addr32 at = segmentCollision(defModel(hero->def, 0), seg, which);
        return at != 0 ? collisionList(at).array : 0;
    }
    void hold(int16_t segment) {
        playerStateOf(hero)->setU32(pst::kHeldObject, addr32(gem));
        playerStateOf(hero)->setI16(pst::kHeldSegment, segment);
    }
    void contactWith(int16_t kind, Addr32 prim) {
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.thisKind = CONTACT_SPHERE;
        gCollisionRecord.thisPrim = primitive(0, 0);
        gCollisionRecord.otherKind = kind;
        gCollisionRecord.otherPrim = prim;
        gCollisionRecord.self = padObj;
        gCollisionRecord.other = hero;
        padObj->collision = &gCollisionRecord;
        launchCollide(padObj, gs);
        padObj->collision = nullptr;
    }
};

TEST_F(LaunchBody, TheHerosBodyBoxIsABodyPartThatThrowsTheHero) {
    const Addr32 box = heroPrim(kHeroBodySegment, kCollBoxes);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(playerPartSegment(hero, box), kHeroBodySegment);
    EXPECT_EQ(playerPartSegment(hero, heroPrim(kHeroTailSegment, kCollSpheres)), kHeroTailSegment);
    EXPECT_EQ(playerPartSegment(hero, addr32(gem)), -1);
    contactWith(CONTACT_BOX, box);
    EXPECT_EQ(padObj->state(), LAUNCH_RISE);
}

struct HeldCase {
    const char* name;
    int16_t heldOn; // segment carrying the held object; -1: nothing held
    bool throws;
};
class LaunchHeld : public LaunchBody, public ::testing::WithParamInterface<HeldCase> {};

// Only a part that carries nothing counts: the body box throws the hero unless what it holds rides on
// the body segment.
TEST_P(LaunchHeld, TheBodyThrowsUnlessItIsTheHeldPart) {
    const HeldCase& c = GetParam();
    if (c.heldOn >= 0) hold(c.heldOn);
    contactWith(CONTACT_BOX, heroPrim(kHeroBodySegment, kCollBoxes));
    EXPECT_EQ(padObj->state() == LAUNCH_RISE, c.throws);
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchHeld,
                         ::testing::Values(HeldCase{"NothingHeld", -1, true},
                                           HeldCase{"HeldOnTheTail", kHeroTailSegment, true},
                                           HeldCase{"HeldOnTheBody", kHeroBodySegment, false}),
                         [](const ::testing::TestParamInfo<HeldCase>& i) {
                             return std::string(i.param.name);
                         });

// A box's class is its fourth byte: a box of class 8 or more is not a body part; and a sphere of the
// hero's body is no body contact at all.
TEST_F(LaunchBody, AnAttackClassBoxOrABodySphereThrowsNobody) {
    const Addr32 box = heroPrim(kHeroBodySegment, kCollBoxes);
    ptr32<uint8_t>(box, 4)[3] = 8;
    contactWith(CONTACT_BOX, box);
    EXPECT_EQ(padObj->state(), LAUNCH_IDLE);
    contactWith(CONTACT_SPHERE, heroPrim(kHeroBodySegment, kCollSpheres));
    EXPECT_EQ(padObj->state(), LAUNCH_IDLE);
    ptr32<uint8_t>(box, 4)[3] = 7;
    contactWith(CONTACT_BOX, box);
    EXPECT_EQ(padObj->state(), LAUNCH_RISE);
}

} // namespace
