// Pterodactyl: its home above the placement, the circle, the attack window ahead of it, the dive and its
// end (also for a bank angle off the 32 grid), the turns of a group, the tail-whip hits and the death,
// and type data whose divisors are 0.
#include "game/scripts/prehst/ptera.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>

#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/player/player.h"
#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

// Frames of flight, swoop, ride, knock-back and death.
const std::vector<int16_t> kAnims = {8, 12, 6, 10, 8};
constexpr int16_t kRadius = 600, kAttention = 3000, kCruise = 30;

struct Words {
    int16_t radius = kRadius, attention = kAttention, swoopRange = 800, leash = 30000, bank = 256;
    int16_t baseSpeed = 40, minSpeed = 10, cruise = kCruise, bubble = 7, whips = 3, window = 2, hits = 2;
    int16_t flyOff = 30, hurts = 0, swoopStep = 60, swoopRise = 200, grab = 400, dodge = 300, swoopFrames = 24;
    std::vector<int16_t> all() const {
        return {radius, attention, swoopRange, leash,   bank,  baseSpeed, minSpeed, cruise, 0,        0,
                bubble, whips,     window,     hits,    flyOff, 0,        hurts,    swoopStep, swoopRise, grab,
                0,      dodge,     swoopFrames};
    }
};

class Ptera : public PrehstTest {
  protected:
    uint32_t def = 0;
    std::vector<uint32_t> placed;
    void build(const Words& words = {}, int count = 1, bool grouped = false) {
        def = type("ptera", "ptera___", kAnims, 40, words16(words.all()));
        type("bub", "", {1});
        for (int i = 0; i < count; ++i)
            placed.push_back(level().place(def, int16_t(4000 * i), 0, 1000));
        if (grouped) {
            const uint32_t g = level().group(placed);
            for (uint32_t p : placed)
                level().w.pointer(p + 4, g);
        }
        loadOrFail();
    }
    Object* make(int i = 0) {
        Object* o = spawn(placed[size_t(i)]);
        EXPECT_NE(o, nullptr);
        return o;
    }
    PteraData& data(Object* o) { return scriptData<PteraData>(o); }
    // The hero at an offset from the flyer.
    void heroFrom(const Object* o, int16_t dx, int16_t dy, int16_t dz = 0) {
        heroAt(int16_t(o->pos.x + dx), int16_t(o->pos.y + dy), int16_t(o->pos.z + dz));
    }
};

TEST_F(Ptera, ItsHomeLiesTwoRadiiAboveAnUprightPlacement) {
    build();
    Object* p = make();
    EXPECT_EQ(p->state(), PTERA_START);
    EXPECT_EQ(data(p).home[2], 1000 + 2 * kRadius);
    EXPECT_NE(p->flags & OBJ_NO_BUCKET_1, 0u);
    heroAt(20000, 0, 0);
    frames();
    EXPECT_EQ(p->state(), PTERA_CIRCLING);
}

TEST_F(Ptera, CirclesItsPlacementTurningByItsCruiseOverSixRadii) {
    build();
    Object* p = make();
    heroAt(20000, 0, 0);
    frames(2);
    const int32_t yaw = (0 - kCruise * 4096 / (6 * kRadius)) & 4095;
    EXPECT_EQ(p->rot.z, yaw);
    EXPECT_EQ(p->pos.x, kRadius * rcos(yaw) / 4096);
    EXPECT_EQ(p->pos.y, kRadius * rsin(yaw) / 4096);
    frames();
    EXPECT_EQ(p->rot.z, (2 * yaw - 4096) & 4095);
}

struct WindowCase {
    const char* name;
    int16_t dx, dy; // the hero from the flyer, which has yaw 0 (forward is -y)
    bool dives;
};
class PteraWindow : public Ptera, public ::testing::WithParamInterface<WindowCase> {};

// With no cruise the flyer holds yaw 0 at (R, 0); it attacks only while the hero's bearing lies within
// 256 of its yaw + 256: from straight ahead round to a quarter turn less an eighth to its right.
TEST_P(PteraWindow, AttacksOnlyAHeroInTheWindowAhead) {
    Words w;
    w.cruise = 0;
    build(w);
    Object* p = make();
    heroAt(20000, 0, 0);
    frames(2);
    ASSERT_EQ(p->state(), PTERA_CIRCLING);
    heroFrom(p, GetParam().dx, GetParam().dy);
    frames();
    const bool dived = p->state() == PTERA_DIVE_LEFT || p->state() == PTERA_DIVE_RIGHT;
    EXPECT_EQ(dived, GetParam().dives);
    if (dived) {
        EXPECT_EQ(data(p).pitch, 2048);
        EXPECT_EQ(data(p).side, 1);
        EXPECT_EQ(p->flags & OBJ_NO_BUCKET_1, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PteraWindow,
                         ::testing::Values(WindowCase{"StraightAhead", 0, -1000, true},
                                           WindowCase{"AheadALittleLeft", -20, -1000, false},
                                           WindowCase{"AheadRight", 383, -924, true},
                                           WindowCase{"FarRight", 795, -606, false},
                                           WindowCase{"Behind", 0, 1000, false},
                                           WindowCase{"AheadBeyondAttention", 0, -kAttention - 100, false}),
                         CaseName());

struct SwoopCase {
    const char* name;
    int16_t heroAhead; // the hero this far along -y, level with the flyer
    int32_t then;      // the state after the swoop
};
class PteraSwoop : public Ptera, public ::testing::WithParamInterface<SwoopCase> {};

// The swoop plays its animation over 24 frames (half a frame of its 12 a frame), closing on the hero at most 60
// a frame across; it rises through the first half of the animation and sinks through the second.
// A hero within the grab reach at its end is latched on to; one beyond it is left, the flyer levelling
// out in its knock-back animation.
TEST_P(PteraSwoop, RisesThenSinksOntoTheHero) {
    const SwoopCase& k = GetParam();
    build();
    Object* p = make();
    heroAt(20000, 0, 0);
    frames();
    heroFrom(p, 0, int16_t(-k.heroAhead));
    const SVector hero0 = hero->pos;
    p->state() = PTERA_SWOOP;
    setAnimation(p, PTERA_SWOOP_ANIM, 1);
    data(p).step = 0;
    std::vector<int16_t> z{p->pos.z};
    int frames24 = 0; // frames of the swoop
    while (p->state() == PTERA_SWOOP && frames24 < 40) {
        const SVector before = p->pos;
        frames();
        ++frames24;
        hero->pos = hero0;
        if (p->state() != PTERA_SWOOP) break;
        // Set by the swoop's progress, then advanced one frame as the animation runs on.
        EXPECT_EQ(p->frame, std::min(kAnims[PTERA_SWOOP_ANIM] * data(p).step / 24 + 1, kAnims[PTERA_SWOOP_ANIM] - 1));
        EXPECT_LE(std::abs(p->pos.x - before.x), 60);
        EXPECT_LE(std::abs(p->pos.y - before.y), 60);
        EXPECT_LE(std::abs(p->pos.y - hero0.y), std::abs(before.y - hero0.y)) << "closing on the hero";
        z.push_back(p->pos.z);
    }
    // The animation also runs on by itself, so it ends a little ahead of the 24 frames.
    EXPECT_LE(frames24, 24);
    EXPECT_GE(frames24, 20);
    const auto top = std::max_element(z.begin(), z.end());
    EXPECT_GT(*top, z.front()) << "it rises";
    EXPECT_GT(top - z.begin(), 4);
    EXPECT_LT(z.end() - top, int(z.size()) - 4) << "the top comes mid-swoop";
    EXPECT_LT(z.back(), *top) << "then sinks";
    int32_t steepestRise = 0, steepestSink = 0;
    for (size_t i = 1; i < z.size(); ++i) {
        steepestRise = std::max(steepestRise, z[i] - z[i - 1]);
        steepestSink = std::max(steepestSink, z[i - 1] - z[i]);
    }
    // The sinking steps count half as much again: its steepest sink, nearer the middle of the swoop than
    // its steepest rise at the start, is as steep.
    EXPECT_GE(steepestSink, steepestRise);
    EXPECT_EQ(p->state(), k.then);
    if (k.then == PTERA_LEVEL_OUT) {
        EXPECT_EQ(p->anim, PTERA_KNOCK);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PteraSwoop,
                         ::testing::Values(SwoopCase{"ReachesTheHero", 300, PTERA_LATCHED},
                                           SwoopCase{"FallsShort", 3000, PTERA_LEVEL_OUT}),
                         CaseName());

// Returning home it turns toward the point of its circle, closes on it and snaps onto it within 12;
// with the hero far away it circles again once at home height.
TEST_F(Ptera, ReturnsHomeThenCirclesAgain) {
    build();
    Object* p = make();
    heroAt(20000, 0, 0);
    frames();
    p->state() = PTERA_RETURN;
    p->pos = SVector{int16_t(p->pos.x + 1500), int16_t(p->pos.y + 1500), int16_t(p->pos.z - 300)};
    const auto homeDistance2 = [&] {
        const int32_t hx = p->pos.x - data(p).home[0], hy = p->pos.y - data(p).home[1];
        return int64_t(hx) * hx + int64_t(hy) * hy;
    };
    const int64_t start = homeDistance2();
    int n = 0;
    while (p->state() == PTERA_RETURN && n < 600) {
        frames();
        ++n;
    }
    EXPECT_EQ(p->state(), PTERA_CIRCLING);
    EXPECT_LT(homeDistance2(), start);
    EXPECT_LE(homeDistance2(), 2 * int64_t(kRadius) * kRadius);
    EXPECT_EQ(p->pos.z, data(p).home[2]);
}

struct BankCase {
    const char* name;
    int16_t bank;
};
class PteraBank : public Ptera, public ::testing::WithParamInterface<BankCase> {};

// The dive turns its pitch 32 a frame to 2048 + the bank and then runs the flight animation out into the
// chase; a bank off the 32 grid stops on the bank angle all the same.
TEST_P(PteraBank, TheDiveReachesItsBankAndEndsInTheChase) {
    Words w;
    w.bank = GetParam().bank;
    build(w);
    Object* p = make();
    heroAt(20000, 0, 0);
    frames();
    p->state() = PTERA_DIVE_LEFT;
    data(p).pitch = 2048;
    data(p).side = 1;
    heroFrom(p, 0, -2000);
    const int32_t turning = (GetParam().bank + 31) / 32;
    frames(turning);
    EXPECT_EQ(data(p).pitch, 2048 + GetParam().bank);
    for (int i = 0; i < kAnims[PTERA_FLY] + 2 && p->state() == PTERA_DIVE_LEFT; ++i)
        frames();
    EXPECT_EQ(p->state(), PTERA_CHASE_LEFT);
}

INSTANTIATE_TEST_SUITE_P(Table, PteraBank,
                         ::testing::Values(BankCase{"OnTheGrid", 256}, BankCase{"OffTheGrid", 250},
                                           BankCase{"SmallerThanAStep", 20}),
                         CaseName());

// While one member of a group swoops or rides the hero, a chasing member circles aside; it takes up the
// chase again once the first has left those states.
TEST_F(Ptera, GroupMembersTakeTurns) {
    build(Words{}, 2, true);
    Object* a = make(0);
    Object* b = make(1);
    heroAt(2000, 0, 1000);
    frames();
    a->state() = PTERA_LATCHED;
    setAnimation(a, PTERA_RIDE, 0);
    b->state() = PTERA_CHASE_LEFT;
    frames();
    EXPECT_EQ(a->state(), PTERA_LATCHED);
    EXPECT_EQ(b->state(), PTERA_ASIDE_LEFT);
    a->state() = PTERA_LEVEL_OUT;
    b->state() = PTERA_ASIDE_LEFT;
    frames();
    EXPECT_EQ(b->state(), PTERA_CHASE_LEFT);
}

TEST_F(Ptera, AChaserSwoopsOnlyWhileNoMemberAttacks) {
    build(Words{}, 2, true);
    Object* a = make(0);
    Object* b = make(1);
    heroAt(20000, 0, 0);
    frames();
    b->state() = PTERA_CHASE_LEFT;
    setAnimation(b, PTERA_FLY, kAnims[PTERA_FLY] - 1);
    heroFrom(b, 0, -500);
    a->state() = PTERA_LATCHED;
    setAnimation(a, PTERA_RIDE, 0);
    frames();
    EXPECT_EQ(b->state(), PTERA_ASIDE_LEFT);
    a->state() = PTERA_LEVEL_OUT;
    b->state() = PTERA_CHASE_LEFT;
    setAnimation(b, PTERA_FLY, kAnims[PTERA_FLY] - 1);
    heroFrom(b, 0, -500);
    captured().clear();
    frames();
    EXPECT_EQ(b->state(), PTERA_SWOOP);
    EXPECT_EQ(b->anim, PTERA_SWOOP_ANIM);
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds()[0].id, kPteraSound);
}

// A tail whip: on every hit but the last a bubble carrying word 10 and a knock-back away from the hero;
// the last hit kills it.
TEST_F(Ptera, TailWhipsKnockItBackThenKillIt) {
    build();
    startHero();
    Object* p = make();
    heroFrom(p, 0, 500);
    playerStateWord(hero) = PS_TAIL_WHIP;
    hitOwn(p, kContactHit, 8, 0, 3);
    EXPECT_EQ(p->state(), PTERA_KNOCKED);
    EXPECT_EQ(p->anim, PTERA_KNOCK);
    ASSERT_EQ(liveNamed("bub_____"), 1);
    EXPECT_EQ(allNamed("bub_____")[0]->script[0], 7u);
    EXPECT_EQ(p->rot.z, (ratan2(-500, 0) + 1024) & 4095);
    p->state() = PTERA_CIRCLING;
    captured().clear();
    hitOwn(p, kContactHit, 8, 0, 3);
    EXPECT_EQ(p->state(), PTERA_DYING);
    EXPECT_EQ(p->anim, PTERA_DEATH);
    EXPECT_EQ(liveNamed("bub_____"), 1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].pitch, 300);
}

TEST_F(Ptera, WithOneHitTheFirstWhipKillsWithoutABubble) {
    Words w;
    w.hits = 1;
    build(w);
    startHero();
    Object* p = make();
    playerStateWord(hero) = PS_DUCK_WHIP;
    hitOwn(p, kContactHit, 8, 0, 3);
    EXPECT_EQ(p->state(), PTERA_DYING);
    EXPECT_EQ(liveNamed("bub_____"), 0);
}

TEST_F(Ptera, AHitOutsideAWhipOrFromAHigherPartDoesNothing) {
    build();
    startHero();
    Object* p = make();
    playerStateWord(hero) = PS_IDLE;
    hitOwn(p, kContactHit, 8, 0, 3);
    EXPECT_EQ(p->state(), PTERA_START);
    playerStateWord(hero) = PS_TAIL_WHIP;
    hitOwn(p, kContactHit, 8, 0, 9);
    EXPECT_EQ(p->state(), PTERA_START);
}

// Whips while it rides the hero count only on the whip's frame 0.
TEST_F(Ptera, WhipsShakeItOffOnlyAtTheirFirstFrame) {
    build();
    startHero();
    Object* p = make();
    p->state() = PTERA_LATCHED;
    setAnimation(p, PTERA_RIDE, 0);
    playerStateWord(hero) = PS_TAIL_WHIP;
    hero->frame = 1;
    frames();
    EXPECT_EQ(data(p).step, 0);
    for (int i = 0; i < 2; ++i) {
        playerStateWord(hero) = PS_TAIL_WHIP;
        hero->frame = 0;
        objectProcessAll(list);
    }
    EXPECT_EQ(data(p).step, 2);
    EXPECT_EQ(p->state(), PTERA_LATCHED);
    playerStateWord(hero) = PS_TAIL_WHIP;
    hero->frame = 0;
    objectProcessAll(list);
    EXPECT_EQ(p->state(), PTERA_SHAKEN_OFF);
}

// A radius of 0 and a swoop of 0 frames give a flyer that hovers and a swoop that ends at once.
TEST_F(Ptera, DivisorsOfZeroFromTheDataDoNotStopIt) {
    Words w;
    w.radius = 0;
    w.swoopFrames = 0;
    build(w);
    Object* p = make();
    heroAt(20000, 0, 0);
    frames(5);
    EXPECT_EQ(p->state(), PTERA_CIRCLING);
    EXPECT_EQ(p->pos.x, 0);
    p->state() = PTERA_SWOOP;
    setAnimation(p, PTERA_SWOOP_ANIM, 1);
    frames(2);
    EXPECT_NE(p->state(), PTERA_SWOOP);
}

} // namespace
