// Zombie and its limbs: the walk inside the leash, the strike's reach, the limbs lost to attack hits, the
// falls and the collectables of the fallen body, its contact table, and the limbs' flights.
#include "game/scripts/horror/zombie.h"

#include <gtest/gtest.h>

#include "game/core/fixed.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// Puts a zombie on a flat floor and checks how far it walks, when its strike lands, what each
// attack hit costs it and which contacts move it, then follows the severed arm and leg. The Zombie
// fixture declares the types, delivers attack hits and searches the active list for spawned limbs
// and drops. State carries over from hit to hit, so most cases first bring the zombie to a given
// stage: the first hit takes an arm, the second a leg, the third fells it and later ones strike
// the fallen body. ZombieLimbs adds a made-up terrain landing for the arm.
constexpr uint8_t kAttack = 8, kBody = 3;
// Frame counts of the zombie's eleven animations; the strikes (8..10) have 6 frames.
const std::vector<int16_t> kZombieAnims = {8, 8, 6, 6, 8, 10, 10, 10, 6, 6, 6};

class Zombie : public HorrorTest {
  protected:
    uint32_t zombie = 0, chandelier = 0;
    // A zombie at the origin on a wide floor, with its leash (none when `leash` is negative: no block).
    void build(int64_t leash = 0) {
        level().floor(-4000, -4000, 4000, 4000, 0);
        zombie = level().place(type("zombie", "zombie__", kZombieAnims), 0, 0, 0);
        // The block holds the leash as a single unsigned word. A leash of 0 still writes a block,
        // while a negative one leaves the placement without parameters; either way the walk is
        // unlimited.
        if (leash >= 0) level().params(zombie, ParamBlock().u32(uint32_t(leash)));
        // The limbs and the collectable are declared as types but not placed, because the zombie
        // creates them by itself when it is hit.
        type("zomarm", "zomarm__", {1});
        type("zomleg", "zomleg__", {1});
        type("cold", "cold____");
        chandelier = level().place(type("chand", "chand___"), 3000, 3000, 0);
        level().params(chandelier, ParamBlock().i32(100));
    }
    // Turning the zombie to 1024 puts its walk on the x axis, so steps forward and knocks backward
    // can be read from pos.x alone.
    Object* facingEast(Object* obj) {
        obj->rot.z = 1024; // forward is +x
        return obj;
    }
    int liveNamed(const char* name) {
        int n = 0;
        // Killed objects are skipped here, so a drop that has already been removed from play does
        // not count.
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, name) && !(o->flags & OBJ_KILLED)) ++n;
        return n;
    }
    Object* firstNamed(const char* name) {
        // Unlike liveNamed this does not look at the killed flag; it returns the first object on
        // the list with that name, or null when there is none.
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, name)) return o;
        return nullptr;
    }
    void attack(Object* obj) { hitOwn(obj, kContactHit, kAttack, 0, 0); }
    // `hits` attack hits, each followed by its whole reaction (12 frames).
    void knockDown(Object* obj, int hits) {
        for (int i = 0; i < hits; ++i) {
            attack(obj);
            frames(12);
        }
    }
};

TEST_F(Zombie, WalksTowardTheHeroAtTwiceTheAnimationRateWithoutALeash) {
    build(0);
    loadOrFail();
    Object* obj = facingEast(spawn(zombie));
    heroAt(3000, 0, 0);
    frames(1);
    // One game frame plays two animation frames and moves the zombie 28 units, so the ten frames
    // of this case must give exactly 280.
    EXPECT_EQ(obj->pos.x, 28);
    EXPECT_EQ(obj->pos.y, 0);
    EXPECT_EQ(obj->frame, 2); // both legs: two animation frames a game frame
    frames(9);
    EXPECT_EQ(obj->pos.x, 280);
}

// The two rows sit on either side of the limit: 71 + 28 = 99 may walk, while 72 + 28 = 100 may
// not, because the comparison is strict.
struct LeashCase {
    const char* name;
    int16_t x;  // the zombie's x; the point 28 ahead must lie strictly inside 100 units
    bool walks;
};
class ZombieLeash : public Zombie, public ::testing::WithParamInterface<LeashCase> {};

TEST_P(ZombieLeash, StandsOnceThePointAheadReachesTheLeash) {
    // The leash is given as a squared distance, so 100 * 100 stands for 100 units.
    build(100 * 100);
    loadOrFail();
    Object* obj = facingEast(spawn(zombie));
    // The zombie is moved after the spawn and its placement stays at the origin, so the distance
    // is measured from there and not from where it stands.
    obj->pos.x = GetParam().x;
    heroAt(3000, 0, 0);
    frames(1);
    EXPECT_EQ(obj->pos.x, GetParam().walks ? GetParam().x + 28 : GetParam().x);
}

INSTANTIATE_TEST_SUITE_P(Edges, ZombieLeash,
                         ::testing::Values(LeashCase{"AheadAt99", 71, true}, LeashCase{"AheadAt100", 72, false}),
                         CaseName());

struct ReachCase {
    const char* name;
    int16_t heroX;
    bool hurt;
};
class ZombieStrike : public Zombie, public ::testing::WithParamInterface<ReachCase> {};

// The strike ends at its animation's frame count - 2 (frame 4 of 6, two double-rate frames after
// frame 0) and hurts a hero strictly closer than 384.
TEST_P(ZombieStrike, HurtsAHeroCloserThan384AtTheStrikesEnd) {
    build(0);
    loadOrFail();
    startHero();
    Object* obj = facingEast(spawn(zombie));
    heroAt(GetParam().heroX, 0, 0);
    // The hero's body touching part 0 starts the strike within the contact itself, before a frame
    // has run.
    hitOwn(obj, kContactHit, kBody, 0, 0);
    ASSERT_EQ(obj->subState(), kZombieStriking);
    EXPECT_EQ(obj->anim, ZOMBIE_STRIKE);
    // The hit points are read after the contact, so the loss counted below comes from the end of
    // the strike and not from the touch that began it.
    const int32_t hp = gs->hitPoints;
    frames(1);
    EXPECT_EQ(obj->subState(), kZombieStriking);
    EXPECT_EQ(obj->pos.x, 0); // no walk during a strike
    // The second frame brings the animation from 2 to 4, which is 6 - 2, so the strike ends here.
    // The reach is tested at this moment only.
    frames(1);
    EXPECT_EQ(obj->subState(), 0);
    EXPECT_EQ(obj->anim, ZOMBIE_WALK);
    EXPECT_EQ(gs->hitPoints, GetParam().hurt ? hp - 1 : hp);
}

// The limit itself is out of reach: a hero at 383 loses a hit point and one at 384 does not.
INSTANTIATE_TEST_SUITE_P(Edges, ZombieStrike,
                         ::testing::Values(ReachCase{"At383", 383, true}, ReachCase{"At384", 384, false}),
                         CaseName());

TEST_F(Zombie, LosesAnArmThenALegThenFalls) {
    build(0);
    loadOrFail();
    Object* obj = facingEast(spawn(zombie));
    heroAt(3000, 0, 0);
    // The hit is handled at once: state, animation, knock speed and the flying arm are all in
    // place before the next frame.
    attack(obj);
    EXPECT_EQ(obj->state(), ZOMBIE_HIT);
    EXPECT_EQ(obj->anim, ZOMBIE_LOSE_ARM);
    EXPECT_EQ(zombieView(obj).knockSpeed, 20);
    EXPECT_NE(obj->flags2 & 0x200, 0u);
    Object* arm = firstNamed("zomarm__");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->pos.z, 320);
    // The reaction slides the zombie back (against its heading) during its first half, then walks on
    // without the arm.
    frames(5);
    EXPECT_EQ(obj->state(), ZOMBIE_HIT);
    EXPECT_EQ(obj->pos.x, -20); // one step: only frame 1 lies in the first half of six frames
    // The sixth frame completes the six-frame animation, and only then does the zombie return to
    // stalking with its one-armed walk.
    frames(1);
    EXPECT_EQ(obj->state(), ZOMBIE_STALKING);
    EXPECT_EQ(obj->anim, ZOMBIE_WALK_ONE_ARM);
    // resumeAnim remembers the walk that fits the remaining limbs, so that the zombie goes back to
    // it and not to the two-armed one.
    EXPECT_EQ(zombieView(obj).resumeAnim, ZOMBIE_WALK_ONE_ARM);
    attack(obj);
    EXPECT_EQ(obj->anim, ZOMBIE_LOSE_LEG);
    EXPECT_EQ(zombieView(obj).knockSpeed, 30);
    ASSERT_NE(firstNamed("zomleg__"), nullptr);
    // The zombie has moved since it was spawned, so the leg's height is taken relative to where it
    // stands now.
    EXPECT_EQ(firstNamed("zomleg__")->pos.z, obj->pos.z + 120);
    frames(6);
    EXPECT_EQ(obj->anim, ZOMBIE_HOP);
    // With one leg the animation runs at one frame a game frame.
    const int16_t f = obj->frame;
    frames(1);
    EXPECT_EQ(obj->frame, f + 1);
    attack(obj);
    EXPECT_GE(obj->anim, ZOMBIE_FALL_A);
    EXPECT_LE(obj->anim, ZOMBIE_FALL_A + 2);
    // Each of the three falls has its own knock speed. The case accepts whichever fall was chosen
    // and uses its offset from ZOMBIE_FALL_A to look up the matching value.
    const int16_t knock[3] = {19, 16, 18};
    EXPECT_EQ(zombieView(obj).knockSpeed, knock[obj->anim - ZOMBIE_FALL_A]);
    // The falls have 10 frames, so the ninth must still show the hit state and the tenth leaves
    // the body lying, without its shadow.
    frames(9);
    EXPECT_EQ(obj->state(), ZOMBIE_HIT);
    frames(1);
    EXPECT_EQ(obj->state(), ZOMBIE_DOWN);
    EXPECT_EQ(obj->flags2 & OBJ2_CASTS_SHADOW, 0u);
}

// Hits 4, 5 and 6 each shake out one collectable once the cooldown has run down; the seventh none.
TEST_F(Zombie, TheFallenBodyDropsOneCollectableForEachOfHitsFourToSix) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    knockDown(obj, 3);
    ASSERT_EQ(obj->state(), ZOMBIE_DOWN);
    for (int hit = 4; hit <= 7; ++hit) {
        attack(obj);
        frames(12);
        // Hits 4, 5, 6 and 7 must leave 1, 2, 3 and 3 collectables. Capping the hit number at 6
        // expresses that the seventh adds nothing, although it is still counted in hits.
        EXPECT_EQ(liveNamed("cold____"), std::min(hit, 6) - 3) << "after hit " << hit;
    }
    // A hit while the fall replays is ignored; the cooldown does not let two drops out of one hit.
    EXPECT_EQ(zombieView(obj).hits, 7);
}

TEST_F(Zombie, ADroppedCollectableStarts256AboveTheUsualDrop) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    // Three hits only fell the zombie, and the fourth is the first that can shake something loose.
    knockDown(obj, 3);
    attack(obj);
    frames(1);
    Object* drop = firstNamed("cold____");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->pos.z, obj->pos.z + 128 + 256);
    // The drop starts upwards at 40 and is pulled down by 6 a frame, so it rises out of the body
    // before it falls.
    EXPECT_EQ(drop->velocity()[2], 40);
    EXPECT_EQ(drop->acceleration()[2], -6);
}

// hitsBefore chooses the stage the contact meets: 0 is a whole zombie, 2 one that hops, 3 one that
// is down. The three results are checked in each row, so a contact must also not cause either of
// the others.
struct ContactCase {
    const char* name;
    int32_t hitsBefore; // attack hits taken first (each followed by its reaction)
    int16_t kind;
    uint8_t cls;
    uint8_t ownPart;
    bool fromHero;
    bool striking, struck, pushed;
};
class ZombieContacts : public Zombie, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ZombieContacts, ReactsByContactKindClassAndPart) {
    const ContactCase& c = GetParam();
    build(0);
    const uint32_t rock = level().place(type("rock", ""), 2000, 0, 0);
    loadOrFail();
    Object* obj = spawn(zombie);
    Object* other = spawn(rock);
    // The position and the hit count are read only after these hits, since each knocks the zombie
    // back and raises the count.
    knockDown(obj, c.hitsBefore);
    const int16_t hits = zombieView(obj).hits;
    const SVector before = obj->pos;
    touch(obj, c.kind, c.fromHero ? hero : other, SVector{5, 7, 9}, SVector{}, primitive(c.ownPart, 0),
          primitive(0, c.cls));
    EXPECT_EQ(obj->subState() == kZombieStriking, c.striking);
    EXPECT_EQ(zombieView(obj).hits, c.struck ? hits + 1 : hits);
    // The contact sets pushed to 2, and that also keeps the zombie from walking in the frame that
    // follows.
    EXPECT_EQ(zombieView(obj).pushed == 2, c.pushed);
    EXPECT_EQ(obj->pos.x, c.pushed ? before.x + 5 : before.x);
    EXPECT_EQ(obj->pos.y, c.pushed ? before.y + 7 : before.y);
    EXPECT_EQ(obj->pos.z, before.z);
}

// A hero's contact can start a strike or count as a hit but does not push, whereas contacts with
// other objects only push. Of the kinds tried, 4 is the one that does not push, and a zombie that
// is down is not pushed either.
INSTANTIATE_TEST_SUITE_P(
    Table, ZombieContacts,
    ::testing::Values(ContactCase{"HeroBodyStrikes", 0, kContactHit, kBody, 0, true, true, false, false},
                      ContactCase{"HeroBodyOnAnotherPartNothing", 0, kContactHit, kBody, 1, true, false, false, false},
                      ContactCase{"HeroBodyWhileDownNothing", 3, kContactHit, kBody, 0, true, false, false, false},
                      ContactCase{"HeroAttackHits", 0, kContactHit, kAttack, 0, true, false, true, false},
                      ContactCase{"HeroClassSixHits", 0, kContactHit, 6, 0, true, false, true, false},
                      ContactCase{"HeroAttackOnAnotherPartNothing", 0, kContactHit, kAttack, 1, true, false, false, false},
                      ContactCase{"HeroFaceContactNotPushed", 0, 2, kBody, 0, true, false, false, false},
                      ContactCase{"ObjectSpherePushes", 0, kContactHit, kBody, 0, false, false, false, true},
                      ContactCase{"ObjectFacePushes", 0, 2, kBody, 0, false, false, false, true},
                      ContactCase{"ObjectBoxPushes", 0, 5, kBody, 0, false, false, false, true},
                      ContactCase{"ObjectStoodOnNothing", 0, 4, kBody, 0, false, false, false, false},
                      ContactCase{"PushAfterTwoHits", 2, 2, kBody, 0, false, false, false, true},
                      ContactCase{"NoPushOnceDown", 3, 2, kBody, 0, false, false, false, false}),
    CaseName());

TEST_F(Zombie, TerrainPushesWithoutAnOtherObject) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    // A terrain contact comes with no other object, so the collide operation has to settle this
    // kind without reading one. Only the horizontal part of the push is applied, and the 50
    // upwards is dropped.
    touch(obj, 3, nullptr, SVector{-4, 3, 50});
    EXPECT_EQ(obj->pos.x, -4);
    EXPECT_EQ(obj->pos.y, 3);
    EXPECT_EQ(obj->pos.z, 0);
    // A pushed zombie does not walk that frame.
    heroAt(3000, 0, 0);
    // The zombie faces the hero, so without the push it would take its step of 28 and end at 24.
    facingEast(obj);
    frames(1);
    EXPECT_EQ(obj->pos.x, -4);
}

TEST_F(Zombie, AChandelierKillsItInAnyState) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    Object* chand = spawn(chandelier);
    // A zombie that is down ignores body contacts and pushes, which makes this the stage where the
    // chandelier has to be recognised ahead of the other rules.
    knockDown(obj, 3);
    // The contact class is 0, so it is the chandelier itself as the other object that kills, not
    // an attack class. The kill also raises the body from 0 to 384.
    hit(obj, kContactHit, 0, chand);
    EXPECT_EQ(obj->pos.z, 384);
    EXPECT_EQ(obj->collide, nullptr); // the kill took its collide operation
}

TEST_F(Zombie, AKilledZombieMarksItsPlacementSpawnedAtRemovalAndAWholeOneDoesNot) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    // The placement's flags are cleared just before the removal, so a spawned mark found
    // afterwards can only come from the removal itself.
    placement(zombie)->setFlags(0);
    objectFree(list, obj, 0);
    EXPECT_EQ(placement(zombie)->flags() & PLACE_SPAWNED, 0u);
    obj = spawn(zombie);
    // Three hits are enough to count as killed; the fallen body does not have to be finished off.
    // The mark is therefore expected on this second removal.
    knockDown(obj, 3);
    placement(zombie)->setFlags(0);
    objectFree(list, obj, 0);
    EXPECT_NE(placement(zombie)->flags() & PLACE_SPAWNED, 0u);
}

TEST_F(Zombie, WithoutItsBlockItHasNoLeash) {
    // With no block to read, the leash must come out as 0, and 0 means no limit, so the first step
    // is the full 28.
    build(-1);
    loadOrFail();
    Object* obj = facingEast(spawn(zombie));
    EXPECT_EQ(zombieView(obj).leash, 0u);
    heroAt(3000, 0, 0);
    frames(1);
    EXPECT_EQ(obj->pos.x, 28);
}

TEST_F(Zombie, GroansAtRandomWithSound2320AndKeepsOneGroanAtATime) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    heroAt(3000, 0, 0);
    // busySound is the handle that counts as still playing. At 0 the sound system is idle and a
    // groan may start.
    busySound = 0;
    int groans = 0;
    // The groan comes at random, so 400 frames are only an upper bound and the loop stops at the
    // first one.
    for (int i = 0; i < 400; ++i) {
        frames(1);
        for (const Sound& s : captured().sounds()) {
            EXPECT_EQ(s.id, kZombieGroan);
            EXPECT_EQ(s.volume, 95);
            EXPECT_EQ(s.range, 4000);
            ++groans;
            // While the groan plays no other starts.
            busySound = zombieView(obj).groan;
        }
        // This comes before the break, so the list is empty when the silent stretch of 200 frames
        // begins.
        captured().clear();
        if (groans > 0) break;
    }
    ASSERT_EQ(groans, 1);
    frames(200);
    EXPECT_TRUE(captured().sounds().empty());
    // Once the sound has ended, the next frame has to reset the stored handle to 0, because a
    // handle left in place would hold back later groans.
    busySound = 0;
    frames(1);
    EXPECT_EQ(zombieView(obj).groan, 0u);
}

// Limbs ------------------------------------------------------------------------------------------------

class ZombieLimbs : public Zombie {
  protected:
    // A landing: a terrain contact (its polygon's flags word 0) that pushes the arm up by 10.
    void landArm(Object* arm, uint16_t polyFlags = 0) {
        const Addr32 poly = primitive(0, 0);
        // The polygon's flags word is 16 bits at offset 6 of the primitive, and bit 0 decides
        // whether the arm accepts the landing.
        wr16(ptr32<uint8_t>(poly, 8) + 6, polyFlags);
        touch(arm, 3, nullptr, SVector{0, 0, 10}, SVector{}, 0, poly);
    }
};

TEST_F(ZombieLimbs, TheArmBouncesTwiceAndLiesStillOnItsThirdLanding) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    attack(obj);
    Object* arm = firstNamed("zomarm__");
    ASSERT_NE(arm, nullptr);
    const LimbView start = limbView(arm);
    // The sideways speed is chosen at random from a span of 20 values, so only its limits can be
    // checked, while gravity is fixed.
    EXPECT_GE(start.horizontalSpeed, 90);
    EXPECT_LE(start.horizontalSpeed, 109);
    EXPECT_EQ(start.gravity, -16);
    std::vector<int32_t> bounces;
    for (int i = 0; i < 200 && arm->state() == 1; ++i) {
        const int32_t before = limbView(arm).bounces;
        frames(1);
        // The vertical speed is noted only while the arm is still flying. The third landing also
        // raises bounces but sets the state to 0, so it adds no entry and the list ends at 80 and
        // 60.
        if (limbView(arm).bounces != before && arm->state() == 1) bounces.push_back(limbView(arm).verticalSpeed);
        // A landing is reported as soon as the arm starts to fall, without waiting for the floor.
        // The arm takes it up on the next frame, where the change in bounces shows it.
        if (limbView(arm).verticalSpeed < 0) landArm(arm);
    }
    EXPECT_EQ(bounces, (std::vector<int32_t>{80, 60}));
    EXPECT_EQ(arm->state(), 0);
    EXPECT_EQ(limbView(arm).bounces, 3);
    const SVector rest = arm->pos;
    frames(5);
    EXPECT_EQ(arm->pos.z, rest.z);
}

TEST_F(ZombieLimbs, TheArmIgnoresALandingWhileRisingOrOnAFaceWithFlagOne) {
    build(0);
    loadOrFail();
    Object* obj = spawn(zombie);
    attack(obj);
    Object* arm = firstNamed("zomarm__");
    ASSERT_NE(arm, nullptr);
    arm->subState() = 0;
    // Word 14 of the script area is the vertical speed. The words are unsigned, so the -5 used
    // below is stored as its two's complement pattern.
    arm->script[14] = uint32_t(5); // vertical speed rising
    landArm(arm);
    EXPECT_EQ(arm->subState(), 0);
    arm->script[14] = uint32_t(-5);
    // The arm is now falling, so the polygon's flag is the one thing left that can refuse the
    // landing. The last call clears it, and subState becomes 1.
    landArm(arm, 0x1);
    EXPECT_EQ(arm->subState(), 0);
    landArm(arm);
    EXPECT_EQ(arm->subState(), 1);
}

TEST_F(ZombieLimbs, TheArmFliesBackwardUntilItsSpeedRunsOut) {
    build(0);
    loadOrFail();
    Object* obj = facingEast(spawn(zombie));
    attack(obj);
    Object* arm = firstNamed("zomarm__");
    ASSERT_NE(arm, nullptr);
    int32_t speed = limbView(arm).horizontalSpeed, travelled = 0;
    // This repeats the arm's own braking of 4 a frame, because the starting speed is random. A
    // start of 90 gives 90 + 86 + ... + 2 = 1058 over 23 frames.
    while (speed >= 1) {
        travelled += speed;
        speed -= 4;
    }
    // The fastest start, 109, needs 28 frames to fall below 1, so after 40 the arm has stopped
    // sideways whatever speed was drawn.
    frames(40);
    EXPECT_EQ(arm->pos.x, -travelled);
    EXPECT_LT(limbView(arm).horizontalSpeed, 1);
}

TEST_F(ZombieLimbs, TheLegTopplesInEightFramesAndSlides480Backward) {
    build(0);
    loadOrFail();
    Object* obj = facingEast(spawn(zombie));
    heroAt(3000, 0, 0);
    attack(obj);
    frames(12);
    // The zombie was knocked back and has walked on since the first hit, so the slide is measured
    // from where it stands when the leg comes off.
    const int16_t x0 = obj->pos.x;
    attack(obj);
    Object* leg = firstNamed("zomleg__");
    ASSERT_NE(leg, nullptr);
    // Eight frames turn the leg by 1024, a quarter turn. It still counts as moving then, and only
    // the ninth frame puts it to rest.
    frames(8);
    EXPECT_EQ(leg->rot.y, 1024);
    EXPECT_EQ(leg->state(), 1);
    frames(1);
    EXPECT_EQ(leg->state(), 0);
    // Ten more frames show that the leg stays at rest, neither sliding past 480 nor turning
    // further.
    frames(10);
    EXPECT_EQ(leg->pos.x, x0 - 480);
    EXPECT_EQ(leg->rot.y, 1024);
}

} // namespace
