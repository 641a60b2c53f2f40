// Leap stones, ring wheels and balance pads: the partners they spawn, the turns they take and the
// contacts that drive them.
#include "game/scripts/unreg/partners.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

uint32_t flagsWord(const Object* o) {
    return rd32(ptr32<uint8_t>(o->params, 4));
}

class LeapStones : public ScriptTest {
  protected:
    Object* a = nullptr; // placed first: it spawns b
    Object* b = nullptr;
    // Stone a at the origin with waypoints (0, 1000, 0) and (0, 2000, 0); its partner b at (2000, 0, 0)
    // with one waypoint (2000, 1000, 200). Type data {hop frames, amplitude}.
    void build(int32_t frames, int32_t amplitude) {
        const uint32_t stone = type("stone", "leapstn_", {}, 40, {uint32_t(frames), uint32_t(amplitude)});
        const uint32_t mark = type("mark", "");
        const uint32_t pa = level().place(stone, 0, 0, 0);
        const uint32_t pb = level().place(stone, 2000, 0, 0);
        const uint32_t a0 = level().place(mark, 0, 1000, 0);
        const uint32_t a1 = level().place(mark, 0, 2000, 0);
        const uint32_t b0 = level().place(mark, 2000, 1000, 200);
        auto block = [](uint32_t partner, const std::vector<uint32_t>& waypoints) {
            ParamBlock p;
            p.u32(0).i16(0).i16(0).i16(0).i16(0).i32(int32_t(waypoints.size())).i32(0).ptr(partner).u32(0);
            for (uint32_t w : waypoints)
                p.ptr(w).u32(0);
            return p;
        };
        level().params(pa, block(pb, {a0, a1}));
        level().params(pb, block(pa, {b0}));
        loadWithReason();
        heroAt(0, 0, 5000);
        a = spawn(pa);
        ASSERT_NE(a, nullptr);
        b = ptr32<Object>(placement(pb)->liveObject());
        ASSERT_NE(b, nullptr);
    }
    LeapStoneData& d(Object* o) { return scriptData<LeapStoneData>(o); }
    int32_t index(Object* o) { return rdI32(ptr32<uint8_t>(o->params + 16, 4)); }
};

// The first stone spawns its partner (marked as spawned, its init run) and the waypoint objects; both
// blocks name the other stone and both stones may start the other.
TEST_F(LeapStones, FirstStoneSpawnsItsPartnerAndWaypoints) {
    build(10, 300);
    EXPECT_EQ(flagsWord(a), kPartnerSpawnedOne | kLeapMayStart);
    EXPECT_EQ(flagsWord(b), kPartnerIsSpawned | kLeapMayStart);
    EXPECT_EQ(rd32(ptr32<uint8_t>(a->params + 24, 4)), addr32(b));
    EXPECT_EQ(rd32(ptr32<uint8_t>(b->params + 24, 4)), addr32(a));
    for (uint32_t i = 0; i < 2; ++i) {
        const Addr32 w = rd32(ptr32<uint8_t>(a->params + 32 + 8 * i, 4));
        ASSERT_NE(w, 0u);
        EXPECT_EQ(ptr32<Object>(w)->pos.y, int16_t(1000 * (i + 1)));
    }
    EXPECT_EQ(d(a).state, 0);
    EXPECT_EQ(d(b).state, 0);
}

// Touching a stone sends its partner on a hop of exactly T frames to its next waypoint, bulging sideways
// by up to the amplitude; on landing the partner may start the other and the stone just touched may not.
TEST_F(LeapStones, TouchSendsThePartnerOnAHopOfTFrames) {
    build(10, 300);
    touch(a, Touch{});
    EXPECT_EQ(d(b).state, 1);
    int widest = 0;
    for (int f = 1; f <= 9; ++f) {
        frames();
        EXPECT_EQ(d(b).state, 1) << "frame " << f;
        EXPECT_LT(b->pos.y, 1000) << "frame " << f;
        EXPECT_EQ(b->pos.z, 200 * f / 10) << "frame " << f;
        widest = std::max(widest, std::abs(b->pos.x - 2000));
    }
    EXPECT_GE(widest, 290);
    EXPECT_LE(widest, 300);
    frames();
    EXPECT_EQ(xyz(b->pos), (std::array<int, 3>{2000, 1000, 200}));
    EXPECT_EQ(d(b).state, 0);
    EXPECT_EQ(index(b), 1);
    EXPECT_TRUE(flagsWord(b) & kLeapMayStart);
    EXPECT_FALSE(flagsWord(a) & kLeapMayStart);
    const SVector start = {rdI16(ptr32<uint8_t>(b->params + 4, 2)), rdI16(ptr32<uint8_t>(b->params + 6, 2)),
                           rdI16(ptr32<uint8_t>(b->params + 8, 2))};
    EXPECT_EQ(xyz(start), xyz(b->pos)) << "the next hop starts where it landed";
    // Now only a touch on the stone that just landed moves the other.
    touch(a, Touch{});
    EXPECT_EQ(d(b).state, 0);
    touch(b, Touch{});
    EXPECT_EQ(d(a).state, 1);
    frames(10);
    EXPECT_EQ(xyz(a->pos), (std::array<int, 3>{0, 1000, 0}));
}

// An amplitude of 0 hops in a straight line.
TEST_F(LeapStones, ZeroAmplitudeHopsStraight) {
    build(8, 0);
    touch(a, Touch{});
    for (int f = 0; f < 8; ++f) {
        frames();
        EXPECT_EQ(b->pos.x, 2000);
    }
    EXPECT_EQ(b->pos.y, 1000);
}

// A stone whose index has reached its waypoint count no longer moves, though a touch still sets its
// state.
TEST_F(LeapStones, StoneAtTheEndOfItsWaypointsStaysPut) {
    build(4, 100);
    touch(a, Touch{});
    frames(4);
    touch(b, Touch{});
    frames(4);
    ASSERT_EQ(index(b), 1);
    touch(a, Touch{});
    EXPECT_EQ(d(b).state, 1);
    const SVector at = b->pos;
    frames(20);
    EXPECT_EQ(xyz(b->pos), xyz(at));
}

// A hop length below 1 from data would divide by zero: the stone does not hop.
TEST_F(LeapStones, HopOfZeroFramesNeverMoves) {
    build(0, 300);
    touch(a, Touch{});
    frames(30);
    EXPECT_EQ(xyz(b->pos), (std::array<int, 3>{2000, 0, 0}));
}

// Any kind of contact starts the partner.
class LeapContacts : public LeapStones, public ::testing::WithParamInterface<std::pair<const char*, int16_t>> {};
TEST_P(LeapContacts, AnyContactStartsThePartner) {
    build(10, 0);
    Touch t;
    t.otherKind = GetParam().second;
    touch(a, t);
    EXPECT_EQ(d(b).state, 1);
}
INSTANTIATE_TEST_SUITE_P(Kinds, LeapContacts,
                         ::testing::Values(std::pair<const char*, int16_t>{"Sphere", CONTACT_SPHERE},
                                           std::pair<const char*, int16_t>{"Face", CONTACT_FACE},
                                           std::pair<const char*, int16_t>{"Terrain", CONTACT_TERRAIN},
                                           std::pair<const char*, int16_t>{"StoodOn", 4},
                                           std::pair<const char*, int16_t>{"Box", CONTACT_BOX}),
                         [](const auto& info) { return std::string(info.param.first); });

class RingWheels : public ScriptTest {
  protected:
    Object* parent = nullptr;
    Object* child = nullptr;
    // A parent wheel at (0, 0, 1000), radius 500, with one child wheel at (3000, 0, 1000).
    void build() {
        const uint32_t wheel = type("ring", "ringwhl_");
        const uint32_t pp = level().place(wheel, 0, 0, 1000);
        const uint32_t pc = level().place(wheel, 3000, 0, 1000);
        level().params(pc, ParamBlock().u32(0).i32(500).i16(0).i16(0).i16(0).i16(0));
        level().params(pp, ParamBlock().u32(0).i32(500).i16(1).i16(0).i16(0).i16(0).ptr(pc).u32(0));
        loadWithReason();
        heroAt(0, 0, 5000);
        parent = spawn(pp);
        child = ptr32<Object>(placement(pc)->liveObject());
        ASSERT_NE(child, nullptr);
    }
    RingWheelData& d(Object* o) { return scriptData<RingWheelData>(o); }
    void strike(Object* o, Object* by = nullptr) { hit(o, kContactHit, 8, by); }
};

// The parent turns at 32 a frame from its half turn; its child waits stopped, set to turn back at -32.
TEST_F(RingWheels, ParentTurnsAndItsChildWaits) {
    build();
    EXPECT_EQ(flagsWord(parent), kPartnerSpawnedOne);
    EXPECT_EQ(flagsWord(child), kPartnerIsSpawned);
    EXPECT_EQ(rd32(ptr32<uint8_t>(parent->params + 20, 4)), addr32(child));
    EXPECT_EQ(d(child).state, 1);
    EXPECT_EQ(d(child).speed, -32);
    EXPECT_EQ(d(child).timer, 50);
    frames(32);
    EXPECT_EQ(d(parent).angle, 2048 + 32 * 32);
    // At three quarters of a turn the carried point is at the bottom of a circle of radius 500 round
    // (500, 0, 1000).
    EXPECT_EQ(xyz(parent->pos), (std::array<int, 3>{500, 0, 500}));
    frames(32);
    EXPECT_EQ(xyz(parent->pos), (std::array<int, 3>{1000, 0, 1000}));
    EXPECT_EQ(xyz(child->pos), (std::array<int, 3>{3000, 0, 1000})) << "a stopped wheel does not move";
}

// A hit on a turning wheel stops it at its next half turn; hits within 20 frames of an accepted one are
// ignored; a hit on a stopped wheel restarts it at the hero's x velocity, negated.
TEST_F(RingWheels, HitStopsAtTheNextHalfTurnAndRestartsAtTheHerosSpeed) {
    build();
    frames(49);
    strike(parent);
    EXPECT_EQ(d(parent).state, 0) << "the timer has one frame to run";
    frames();
    strike(parent);
    EXPECT_EQ(d(parent).state, 2);
    const int32_t toHalfTurn = (4096 - d(parent).angle) / 32;
    frames(toHalfTurn - 1);
    EXPECT_EQ(d(parent).state, 2);
    frames();
    EXPECT_EQ(d(parent).state, 1);
    const SVector stopped = parent->pos;
    frames(5);
    EXPECT_EQ(xyz(parent->pos), xyz(stopped));
    playerVelocity(hero)[0] = 64;
    strike(parent);
    EXPECT_EQ(d(parent).state, 1) << "within 20 frames of the last hit";
    frames(20);
    strike(parent);
    EXPECT_EQ(d(parent).state, 0);
    EXPECT_EQ(d(parent).speed, -64);
}

// A restart speed that does not divide 2048 runs past the next half turn.
TEST_F(RingWheels, SpeedNotDividingAHalfTurnRunsPastIt) {
    build();
    frames(50);
    playerVelocity(hero)[0] = -100;
    strike(child);
    EXPECT_EQ(d(child).speed, 100);
    frames(21);
    strike(child);
    EXPECT_EQ(d(child).state, 2);
    frames(2048 / 100 + 2);
    EXPECT_EQ(d(child).state, 2);
}

// Only a hit by a primitive counts, and only the hero's velocity or another wheel's word is read: a hit
// from another kind of object restarts the wheel at speed 0.
TEST_F(RingWheels, OnlyHitsCountAndOtherObjectsGiveNoSpeed) {
    build();
    frames(60);
    for (int16_t kind : {int16_t(CONTACT_FACE), int16_t(CONTACT_TERRAIN), int16_t(4), int16_t(CONTACT_BOX)}) {
        Touch t;
        t.otherKind = kind;
        touch(child, t);
        EXPECT_EQ(d(child).state, 1) << kind;
    }
    strike(child, parent);
    EXPECT_EQ(d(child).state, 0);
    EXPECT_EQ(d(child).speed, -d(parent).state) << "a wheel's first word";
}

class BalancePads : public ScriptTest {
  protected:
    Object* a = nullptr;
    Object* b = nullptr;
    void build(int32_t top) {
        const uint32_t pad = type("pad", "balpad__");
        const uint32_t pa = level().place(pad, 0, 0, 1000);
        const uint32_t pb = level().place(pad, 1000, 0, 1000);
        level().params(pa, ParamBlock().u32(0).i32(top).ptr(pb).u32(0));
        level().params(pb, ParamBlock().u32(0).i32(top).ptr(pa).u32(0));
        loadWithReason();
        heroAt(0, 0, 1050);
        a = spawn(pa);
        b = ptr32<Object>(placement(pb)->liveObject());
        ASSERT_NE(b, nullptr);
    }
    void stand(Object* o, int16_t depth) {
        Touch t;
        t.otherKind = 4;
        t.measure = depth;
        touch(o, t);
    }
};

// Standing on a pad sinks it one unit a frame faster up to the top speed, raises its partner likewise,
// and carries the hero down with it (by the speed less 2).
TEST_F(BalancePads, StandingSinksThePadAndRaisesItsPartner) {
    build(5);
    EXPECT_EQ(rd32(ptr32<uint8_t>(a->params + 12, 4)), addr32(b));
    EXPECT_EQ(rd32(ptr32<uint8_t>(b->params + 12, 4)), addr32(a));
    const int expectA[] = {999, 997, 994, 990, 985, 980, 975};
    for (int f = 0; f < 7; ++f) {
        const int16_t heroZ = hero->pos.z;
        const int32_t speed = scriptData<BalancePadData>(a).speed;
        stand(a, 11);
        frames();
        EXPECT_EQ(hero->pos.z, heroZ + speed - 2) << f;
        EXPECT_EQ(a->pos.z, expectA[f]) << f;
        EXPECT_EQ(b->pos.z, 2000 - expectA[f]) << f;
    }
    // Once the hero leaves both settle where they are, not at their start height.
    frames(20);
    EXPECT_EQ(a->pos.z, 975 - 4 - 3 - 2 - 1);
    EXPECT_EQ(b->pos.z, 1025 + 4 + 3 + 2 + 1);
    EXPECT_EQ(scriptData<BalancePadData>(a).speed, 0);
}

// A contact no deeper than 10 is not standing on the pad.
TEST_F(BalancePads, ShallowContactDoesNothing) {
    build(5);
    stand(a, 10);
    frames(3);
    EXPECT_EQ(a->pos.z, 1000);
    EXPECT_EQ(b->pos.z, 1000);
    EXPECT_EQ(hero->pos.z, 1050);
}

} // namespace
