// Skeletons and thrown heads: the light reaction, the patrol and the chase, the vanish to the lamp and
// the circle around it, the pulse, the contact table, the thrower's cycle and the head's flight.
#include "game/scripts/horror/skel.h"

#include <gtest/gtest.h>

#include "game/core/maths.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// Drives skeletons, a head thrower and its thrown heads through a small built level, checking
// state, position, scale and hit points after counted frames. Each fixture lays down floor, types,
// placements and key paths, loads the level, and only then spawns from the placement ids it kept.
// The Skeleton cases steer behaviour through the hero's light, movement mode and state word, while
// the Thrower cases do it through the placement's parameter block. Contacts go in through the
// collide operation or the hit helpers, and time moves either by whole frames or by single calls
// of an object's process operation.
class Skeleton : public HorrorTest {
  protected:
    uint32_t skel = 0, lamp = 0;
    // A skeleton at the origin patrolling a square path, and a lamp placement at (3000, 0, 200).
    void build() {
        level().floor(-8000, -8000, 8000, 8000, 0);
        // Three animations are needed because the circling state plays index 2.
        skel = level().place(type("skel", "skel____", {8, 8, 8}), 0, 0, 0);
        level().keys(skel, {{20, 0, 0, 0}, {20, 1000, 0, 0}, {20, 1000, 1000, 0}, {20, 0, 1000, 0}});
        lamp = level().place(type("lamp", ""), 3000, 0, 200);
    }
    // The order matters: the layout has to be complete before it is loaded, and spawning comes
    // last. The hero starts 5000 away along y, well outside the 128 units at which a chase slows
    // down.
    Object* make() {
        build();
        loadOrFail();
        heroAt(0, 5000, 0);
        return spawn(skel);
    }
    // Eight frames are exactly what the vanish takes, 4096 / 512, so the skeleton is handed back
    // just after it reappears: in the circle state, at scale 1, with its growth still to come. The
    // lamp object goes out through lampObj so that a caller can measure the circle's radius.
    Object* circling(Object** lampObj) {
        Object* obj = make();
        *lampObj = spawn(lamp);
        skelSetLamp(obj, *lampObj, 512);
        hero->light = kHeroAlarm;
        frames(8);
        return obj;
    }
};

// The state in before is forced onto the object and after is what one frame must make of it. A
// scale of 4096 is full size; 5000 puts the skeleton in the middle of a pulse.
struct LightCase {
    const char* name;
    uint8_t light;
    int32_t mode;
    int16_t scale;
    int32_t before, after;
};
class SkeletonLight : public Skeleton, public ::testing::WithParamInterface<LightCase> {};

TEST_P(SkeletonLight, ReactsToTheHerosLightOnlyAtFullScale) {
    const LightCase& c = GetParam();
    Object* obj = make();
    Object* l = spawn(lamp);
    // Each row gets a lamp, since the alarm makes a skeleton vanish only when it has a lamp to go
    // to.
    skelSetLamp(obj, l, 0);
    obj->state() = c.before;
    obj->scale = SVector{c.scale, c.scale, c.scale};
    hero->light = c.light;
    playerMovementMode(hero) = c.mode;
    // A single frame is enough, because the reaction to the light takes effect in the same frame
    // that sees it.
    frames(1);
    EXPECT_EQ(obj->state(), c.after);
}

// The order of precedence shows in the rows: a scale other than 4096 blocks the light reaction in
// either direction, wall mode turns a lit hero into one that is not chased, and a skeleton already
// circling is not sent through the vanish again by the alarm.
INSTANTIATE_TEST_SUITE_P(
    Table, SkeletonLight,
    ::testing::Values(LightCase{"UnlitPatrols", kHeroUnlit, 0, 4096, SKEL_CHASE, SKEL_PATROL},
                      LightCase{"LitChases", kHeroLit, 0, 4096, SKEL_PATROL, SKEL_CHASE},
                      LightCase{"AlarmVanishes", kHeroAlarm, 0, 4096, SKEL_PATROL, SKEL_VANISH},
                      LightCase{"AlarmKeepsCircling", kHeroAlarm, 0, 4096, SKEL_CIRCLE, SKEL_CIRCLE},
                      LightCase{"WallModePatrols", kHeroLit, PLAYER_MODE_WALL, 4096, SKEL_CHASE, SKEL_PATROL},
                      LightCase{"PulsingIgnoresUnlit", kHeroUnlit, 0, 5000, SKEL_CHASE, SKEL_CHASE},
                      LightCase{"PulsingIgnoresLit", kHeroLit, 0, 5000, SKEL_PATROL, SKEL_PATROL}),
    CaseName());

TEST_F(Skeleton, PatrolsItsPathAtTheSlowestSpeed) {
    Object* obj = make();
    EXPECT_EQ(obj->model, 1);
    EXPECT_NE(obj->flags & OBJ_NOT_KEY_DRIVEN, 0u);
    // Thirty frames run past the first key's 20, and the skeleton must have left the origin
    // towards +x, where the second key lies.
    frames(30);
    EXPECT_GT(obj->pos.x, 0);
    EXPECT_EQ(skelView(obj).speed, kSkelSlowest);
}

TEST_F(Skeleton, ChasesALitHeroSpeedingUpTo64AndSlowsWithin128) {
    Object* obj = make();
    hero->light = kHeroLit;
    heroAt(0, 3000, 0);
    frames(1);
    EXPECT_EQ(skelView(obj).speed, 25);
    // The speed climbs frame by frame from 25, so the top is reached only after a run of frames;
    // 50 more are enough for it to reach the limit and stay there.
    frames(50);
    EXPECT_EQ(skelView(obj).speed, kSkelFastest);
    EXPECT_GT(obj->pos.y, 1000);
    // The hero is put 100 units ahead, inside the 128 at which the chase brakes. The cast is
    // needed because adding to an int16_t yields an int.
    heroAt(obj->pos.x, int16_t(obj->pos.y + 100), 0);
    obj->pos.z = 40;
    frames(1);
    // One braking frame takes 2 off the top speed of 64.
    EXPECT_EQ(skelView(obj).speed, 62);
    EXPECT_EQ(obj->pos.z, 24); // above the hero: it settles 16 a frame
}

// Lit by the alarm it shrinks by 512 a frame to nothing and reappears on the circle of 1050 around its
// lamp, at the lamp's placement height, turned by the hero's heading and its slot.
TEST_F(Skeleton, VanishesAndReappearsCirclingItsLamp) {
    Object* obj = make();
    Object* l = spawn(lamp);
    skelSetLamp(obj, l, 512);
    hero->light = kHeroAlarm;
    hero->rot.z = 1024;
    // The frame that sees the alarm already makes the first shrinking step, so seven frames give
    // seven steps and leave a scale of 512.
    frames(7);
    EXPECT_EQ(obj->state(), SKEL_VANISH);
    EXPECT_EQ(obj->scale.x, 4096 - 7 * 512);
    frames(1);
    EXPECT_EQ(obj->state(), SKEL_CIRCLE);
    // The eighth step would reach 0. The skeleton changes to the circle state at that point and
    // starts again from a scale of 1.
    EXPECT_EQ(obj->scale.x, 1);
    EXPECT_EQ(obj->model, 2);
    EXPECT_EQ(obj->anim, 2);
    // The hero's heading of 1024 less a quarter turn of 1024, less the slot of 512, plus 256 gives
    // -256, a sixteenth of a turn below the +x axis. With a radius of 1050 that puts the skeleton
    // near (3970, -402).
    const int32_t angle = 1024 - 1024 - 512 + 256;
    // rcos and rsin return 4096 for one, so the product is shifted down by 12 to get back to level
    // units.
    EXPECT_EQ(obj->pos.x, 3000 + ((rcos(angle) * 1050) >> 12));
    EXPECT_EQ(obj->pos.y, 0 + ((rsin(angle) * 1050) >> 12));
    EXPECT_EQ(obj->pos.z, 200);
    // Then it grows back by 512 a frame while it circles.
    frames(1);
    EXPECT_EQ(obj->scale.x, 513);
}

// skelSetLamp is not called here, so the alarm has no lamp to send the skeleton to and neither its
// state nor its scale may change.
TEST_F(Skeleton, WithoutALampTheAlarmLeavesItPatrolling) {
    Object* obj = make();
    hero->light = kHeroAlarm;
    frames(3);
    EXPECT_EQ(obj->state(), SKEL_PATROL);
    EXPECT_EQ(obj->scale.x, 4096);
}

TEST_F(Skeleton, AWhippedCirclingSkeletonShrinksForSixtyFramesThenGrowsBack) {
    Object* l = nullptr;
    Object* obj = circling(&l);
    // From a scale of 1, eight steps of 512 would give 4097; the growth must stop at exactly 4096,
    // the only scale at which the light is looked at.
    frames(8);
    ASSERT_EQ(obj->scale.x, 4096);
    startHero();
    // The hero pointer is taken again from the game state after startHero, so that the light and
    // the state word set below land on the player that the skeleton's contact code uses.
    hero = gs->player;
    hero->light = kHeroAlarm;
    playerStateWord(hero) = PS_TAIL_WHIP;
    const int32_t hp = gs->hitPoints;
    hit(obj, kContactHit, 8);
    EXPECT_EQ(skelView(obj).shrink, kSkelWhipShrinkFrames);
    EXPECT_EQ(gs->hitPoints, hp);
    for (int f = 1; f <= 60; ++f) {
        // Calling the process operation directly advances the skeleton alone, so the hero's whip
        // state and light stay as they were set for the whole count.
        obj->process(obj, gs);
        // Eight steps of 512 use up the full 4096, but the scale is held at 1 and does not reach
        // 0. It then stays there for the other 52 frames of the count.
        if (f == 8) {
            EXPECT_EQ(obj->scale.x, 1);
        }
    }
    EXPECT_EQ(obj->scale.x, 1);
    obj->process(obj, gs);
    EXPECT_EQ(obj->scale.x, 513);
    // Circling on: each frame 1050 from the lamp.
    const int64_t dx = obj->pos.x - l->pos.x, dy = obj->pos.y - l->pos.y;
    // Comparing squares avoids a root. An error of 3 units in the radius changes the square by
    // about 2 * 1050 * 3, which allows for the rounding of the fixed-point sine and cosine.
    EXPECT_NEAR(double(dx * dx + dy * dy), 1050.0 * 1050.0, 2 * 1050.0 * 3);
}

// cursorWord goes into the first key cursor before the contact; a whip on a chaser has its effect
// at 0 and none at 1. pulses and hurts are separate because a contact can start the pulse without
// costing the hero a hit point.
struct SkelContact {
    const char* name;
    int32_t state;
    uint32_t heroState;
    int32_t heroMode;
    uint32_t cursorWord;
    bool pulses, hurts;
};
class SkeletonContacts : public Skeleton, public ::testing::WithParamInterface<SkelContact> {};

TEST_P(SkeletonContacts, PushedByContactsAndHurtsByTheHerosState) {
    const SkelContact& c = GetParam();
    build();
    loadOrFail();
    startHero();
    Object* obj = spawn(skel);
    obj->state() = c.state;
    // This is written after the spawn and before the contact, because the collide operation reads
    // it when it decides on a whip.
    obj->keyCursors()[0].word = c.cursorWord;
    playerStateWord(gs->player) = c.heroState;
    playerMovementMode(gs->player) = c.heroMode;
    const int32_t hp = gs->hitPoints;
    gCollisionRecord = CollisionRecord{};
    gCollisionRecord.otherKind = kContactHit;
    // The hero touches with a primitive of class 3, its body. In the whip rows it is the hero's
    // state word, not this class, that changes the outcome.
    gCollisionRecord.otherPrim = primitive(0, 3);
    gCollisionRecord.other = gs->player;
    gCollisionRecord.push = SVector{6, -4, 9};
    obj->collision = &gCollisionRecord;
    const SVector before = obj->pos;
    obj->collide(obj, gs);
    obj->collision = nullptr;
    // The push does not depend on whether the contact hurts: circling skeletons and dying heroes
    // still give one. Only a held hero suppresses it. The vertical part, 9, is dropped in each
    // row.
    const bool pushed = c.heroMode != PLAYER_MODE_HELD;
    EXPECT_EQ(obj->pos.x, pushed ? before.x + 6 : before.x);
    EXPECT_EQ(obj->pos.y, pushed ? before.y - 4 : before.y);
    EXPECT_EQ(obj->pos.z, before.z);
    EXPECT_EQ(skelView(obj).pulse == SKEL_PULSE_GROW, c.pulses);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
}

// The rows after the first mostly change one condition of BodyHurts or of the chaser's whip, so a
// failing name points at the condition that broke.
INSTANTIATE_TEST_SUITE_P(
    Table, SkeletonContacts,
    ::testing::Values(SkelContact{"BodyHurts", SKEL_PATROL, PS_WALK, 0, 0, true, true},
                      // A whip on a chaser pulses it and calls the hero's hurt, which a whipping hero refuses.
                      SkelContact{"WhipOnAChaserPulses", SKEL_CHASE, PS_TAIL_WHIP, 0, 0, true, false},
                      SkelContact{"DuckWhipOnAChaserPulses", SKEL_CHASE, PS_DUCK_WHIP, 0, 0, true, false},
                      SkelContact{"WhipOnAChaserAtCursorWordOneNothing", SKEL_CHASE, PS_TAIL_WHIP, 0, 1, false, false},
                      SkelContact{"WhipOnAPatrollerNothing", SKEL_PATROL, PS_TAIL_WHIP, 0, 0, false, false},
                      SkelContact{"BodyOnACirclerNothing", SKEL_CIRCLE, PS_WALK, 0, 0, false, false},
                      SkelContact{"HurtHeroNothing", SKEL_PATROL, PS_HURT, 0, 0, false, false},
                      SkelContact{"DyingHeroNothing", SKEL_PATROL, PS_WALK, PLAYER_MODE_DYING, 0, false, false},
                      SkelContact{"HeldHeroNotEvenPushed", SKEL_PATROL, PS_WALK, PLAYER_MODE_HELD, 0, false, false}),
    CaseName());

TEST_F(Skeleton, AnotherSkeletonPushesItButAnotherObjectDoesNot) {
    build();
    // The second skeleton has a type entry of its own and shares only the name "skel____" with the
    // first, whereas the rock has an empty name.
    const uint32_t second = level().place(type("skel2", "skel____", {8}), 500, 0, 0);
    const uint32_t rock = level().place(type("rock", ""), 900, 0, 0);
    loadOrFail();
    Object* obj = spawn(skel);
    const auto pushBy = [&](Object* other) {
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.otherKind = kContactHit;
        gCollisionRecord.other = other;
        gCollisionRecord.push = SVector{-7, 3, 5};
        obj->collision = &gCollisionRecord;
        obj->collide(obj, gs);
        obj->collision = nullptr;
    };
    // The rock goes first, so that x still being 0 shows its push was refused before the second
    // skeleton moves the object.
    pushBy(spawn(rock));
    EXPECT_EQ(obj->pos.x, 0);
    pushBy(spawn(second));
    EXPECT_EQ(obj->pos.x, -7);
    EXPECT_EQ(obj->pos.y, 3);
    EXPECT_EQ(obj->pos.z, 0);
}

TEST_F(Skeleton, APulseGrowsTo6144AndBackTo4096HurtingEachFrame) {
    Object* obj = make();
    startHero();
    hit(obj, kContactHit, 3);
    ASSERT_EQ(skelView(obj).pulse, SKEL_PULSE_GROW);
    // By the end of the loop the scale is back at 4096, so the peak has to be recorded along the
    // way. top is an int16_t because std::max needs both arguments to have one type.
    int16_t top = 0;
    for (int i = 0; i < 20; ++i) {
        obj->process(obj, gs);
        top = std::max(top, obj->scale.x);
    }
    EXPECT_EQ(top, kSkelPulseLargest);
    EXPECT_EQ(obj->scale.x, 4096);
    EXPECT_EQ(skelView(obj).pulse, SKEL_PULSE_NONE);
}

// Thrower and head ------------------------------------------------------------------------------------

class Thrower : public HorrorTest {
  protected:
    uint32_t thrower = 0, head = 0, bounceKeys = 0;
    // A thrower at (0, 0, 500), yaw 0, with period and delay, whose placement's path has six keys.
    Object* make(int16_t period, int16_t delay, std::vector<uint32_t> bounces = {}) {
        level().floor(-4000, -4000, 4000, 4000, 0);
        // The second animation is the throw. Its 40 frames, 0 to 39, set the frame counts used in
        // the timing cases.
        thrower = level().place(type("skel", "skel____", {10, 40}), 0, 0, 500);
        // No head is placed, only its type is declared, because the thrower creates the heads
        // itself.
        type("skelh", "skelh___", {1});
        ParamBlock b;
        // The block carries the length of the bounce list ahead of the pointer to it. Without a
        // list both are zero.
        b.i16(0).i16(1).i16(period).i16(delay).u32(uint32_t(bounces.size()));
        if (!bounces.empty()) {
            ParamBlock list;
            for (uint32_t k : bounces)
                list.u32(k);
            bounceKeys = level().block(list);
            b.ptr(bounceKeys);
        } else {
            b.u32(0);
        }
        level().params(thrower, b);
        level().keys(thrower, {{4, 0, 0, 900}, {4, 100, 0, 800}, {4, 200, 0, 600}, {4, 300, 0, 800},
                               {4, 400, 0, 600}, {4, 500, 0, 700}});
        loadOrFail();
        return spawn(thrower);
    }
    std::vector<Object*> heads() {
        std::vector<Object*> out;
        // A killed head can stay on the active list while it waits to be removed, so the killed
        // flag is checked as well as the name.
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "skelh___") && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    }
};

TEST_F(Thrower, StandsBack384AndDown128FromItsPlacement) {
    Object* obj = make(100, 0);
    EXPECT_EQ(obj->model, 0);
    EXPECT_EQ(obj->process, skelThrowerProcess);
    EXPECT_EQ(obj->collide, skelThrowerCollide);
    // Yaw 0: the direction yaw - 1024 is -y, so it stands 384 along +y.
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->pos.y, 384);
    EXPECT_EQ(obj->pos.z, 372);
}

// Without a delay the counter starts at the period, so the throw begins at once; the head comes at
// frame 30 of the throw, 480 above the thrower.
TEST_F(Thrower, ThrowsAHeadAtFrame30OfItsThrow) {
    Object* obj = make(100, 0);
    frames(1);
    EXPECT_EQ(obj->state(), THROWER_THROWING);
    EXPECT_EQ(obj->anim, 1);
    // The first frame started the throw at animation frame 0, so 29 more bring it to frame 29, one
    // short of the release.
    frames(29);
    EXPECT_TRUE(heads().empty());
    frames(1);
    ASSERT_EQ(heads().size(), 1u);
    EXPECT_EQ(heads()[0]->pos.z, obj->pos.z + 480);
    frames(9); // to the throw's last frame (39)
    EXPECT_EQ(obj->state(), THROWER_THROWING);
    frames(1);
    EXPECT_EQ(obj->state(), THROWER_IDLE);
    EXPECT_EQ(obj->anim, 0);
}

TEST_F(Thrower, WaitsItsStartDelayThenItsPeriodLessThirty) {
    Object* obj = make(100, 20);
    EXPECT_EQ(obj->state(), THROWER_DELAY);
    frames(19);
    EXPECT_EQ(obj->state(), THROWER_DELAY);
    frames(1);
    EXPECT_EQ(obj->state(), THROWER_IDLE);
    // The end of the delay sets the counter to the full period, which is why the first throw
    // follows on the very next frame and not a period later.
    EXPECT_EQ(throwerView(obj).counter, 100);
    frames(1);
    EXPECT_EQ(obj->state(), THROWER_THROWING);
    frames(40);
    ASSERT_EQ(obj->state(), THROWER_IDLE);
    // The wait between throws is 100 - 30 = 70 idle frames: 69 must leave it idle and the 70th
    // starts the throw.
    frames(69);
    EXPECT_EQ(obj->state(), THROWER_IDLE);
    frames(1);
    EXPECT_EQ(obj->state(), THROWER_THROWING);
}

TEST_F(Thrower, APeriodBelowThirtyThrowsOnTheFirstCountedFrame) {
    // 10 - 30 is negative, so the first counted idle frame is already past the threshold. The
    // opening throw takes frames 1 to 40, frame 41 is idle and frame 42 throws again.
    Object* obj = make(10, 0);
    frames(41);
    ASSERT_EQ(obj->state(), THROWER_IDLE);
    frames(1);
    EXPECT_EQ(obj->state(), THROWER_THROWING);
}

TEST_F(Thrower, DiesToAnAttackAndNotToATouch) {
    Object* obj = make(100, 0);
    hit(obj, kContactHit, 3);
    EXPECT_FALSE(obj->flags & OBJ_KILLED);
    hit(obj, kContactHit, 8);
    EXPECT_NE(obj->flags & OBJ_KILLED, 0u);
}

TEST_F(Thrower, TheHeadBouncesAtItsListedKeysAndDiesAtThePathsEnd) {
    make(100, 0, {2, 4});
    frames(31);
    ASSERT_EQ(heads().size(), 1u);
    Object* h = heads()[0];
    EXPECT_NE(h->flags & OBJ_KEEP_ALIVE, 0u);
    captured().clear();
    std::vector<int32_t> bounceKeys;
    // The six keys of 4 frames add up to 24, so 40 frames outlast the flight. With a period of 100
    // the next throw starts only at frame 111, so no second head can enter the list meanwhile.
    for (int i = 0; i < 40 && !heads().empty(); ++i) {
        const int32_t before = headView(h).bounces;
        frames(1);
        // The list is checked before the head is read, since the frame just run may have ended its
        // flight.
        if (!heads().empty() && headView(h).bounces != before) bounceKeys.push_back(h->keyCursors()[0].key());
    }
    // The cursor still stands on the key before the listed one when the bounce is counted, so a
    // list of 2 and 4 reads back as 1 and 3.
    EXPECT_EQ(bounceKeys, (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(captured().sounds().size(), 2u);
    EXPECT_EQ(captured().sounds()[0].id, kHeadBounceSound);
    EXPECT_TRUE(heads().empty());
}

TEST_F(Thrower, AHeadWithoutABounceListFliesSilently) {
    make(100, 0);
    frames(31);
    ASSERT_EQ(heads().size(), 1u);
    captured().clear();
    frames(30);
    EXPECT_TRUE(captured().sounds().empty());
}

struct HeadContact {
    const char* name;
    uint8_t cls, part;
    bool dies, hurts;
};
class HeadContacts : public Thrower, public ::testing::WithParamInterface<HeadContact> {};

TEST_P(HeadContacts, DiesToAnAttackOnItsFirstPartAndHurtsOtherwise) {
    const HeadContact& c = GetParam();
    make(100, 0);
    startHero();
    frames(31);
    ASSERT_EQ(heads().size(), 1u);
    Object* h = heads()[0];
    const int32_t hp = gs->hitPoints;
    hitOwn(h, kContactHit, c.cls, c.part, 0);
    // A dying head loses its collide operation at once, which makes the null pointer the sign of
    // its death.
    EXPECT_EQ(h->collide == nullptr, c.dies);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
}

// Both conditions are needed to destroy a head: class 8 on part 1 and class 3 on part 0 each cost
// the hero a hit point instead.
INSTANTIATE_TEST_SUITE_P(Table, HeadContacts,
                         ::testing::Values(HeadContact{"AttackOnPart0", 8, 0, true, false},
                                           HeadContact{"AttackOnPart1", 8, 1, false, true},
                                           HeadContact{"Touch", 3, 0, false, true}),
                         CaseName());

TEST_F(Thrower, AHeadWhoseThrowerHasGoneIsRemoved) {
    Object* obj = make(100, 0);
    frames(31);
    ASSERT_EQ(heads().size(), 1u);
    Object* h = heads()[0];
    // The thrower is freed directly while its head is in flight, and the head has to notice this
    // on its next frame.
    objectFree(list, obj, 0);
    frames(1);
    EXPECT_EQ(h->collide, nullptr); // killed: its death wait took its collide operation
}

} // namespace
