// The boat generator and its boats, the one-way mover and the ride car.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/player.h"
#include "game/scripts/kungfu/joyride.h"
#include "game/scripts/kungfu/kboat.h"
#include "game/scripts/kungfu/oneway.h"
#include "scripts/kungfu/kungfu_test.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class BoatGen : public ScriptTest {
  protected:
    Object* gen = nullptr;
    uint32_t boatDef = 0;
    // A generator of "kboat" boats (marks 5 and 9, the given period, first delay and flags) naming `name`.
    // `genFlags`: the generator type's ObjectDef flags; `keys`: the boats ride the generator's keys, 100
    // frames from x 0 to x 1000.
    void build(uint32_t period, uint32_t delay, uint16_t flags, const std::string& name = "kboat",
               uint32_t genFlags = 0, bool keys = false) {
        level().theme("kungfu__");
        boatDef = type("kboat", "kboat___");
        const uint32_t g = level().place(type("kbgen", "kbgen___", {}, 40, {}, genFlags), 0, 0, 0);
        if (keys) level().keys(g, {{100, 0, 0, 0}, {100, 1000, 0, 0}});
        const uint32_t marks = level().block(ParamBlock().u32(5).u32(9));
        level().params(g, ParamBlock().u32(2).ptr(marks).u32(period).u32(delay).name(name).i16(int16_t(flags)));
        loadOrFail();
        gen = spawn(g);
        ASSERT_NE(gen, nullptr);
    }
    std::vector<Object*> boats() {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def == def(boatDef) && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    }
};

// A generator whose named type the level lacks removes itself.
TEST_F(BoatGen, WithoutItsTypeItRemovesItself) {
    build(30, 0, 0, "nothing");
    frames();
    EXPECT_EQ(gen->serial, 0u);
}

// With flag 0x4 the first boat comes on the first frame, then one every period; the boats' type is
// marked to be removed at the end of its keys.
TEST_F(BoatGen, AtOnceThenEveryPeriod) {
    build(30, 50, kBoatGenAtOnce);
    frames();
    EXPECT_EQ(boats().size(), 1u);
    EXPECT_TRUE(def(boatDef)->flags() & DEF_KILL_AT_KEYS_END);
    frames(29);
    EXPECT_EQ(boats().size(), 1u);
    frames();
    EXPECT_EQ(boats().size(), 2u);
}

// A first delay: the first boat comes one frame after the delay, then one every period.
TEST_F(BoatGen, FirstDelayThenPeriod) {
    build(30, 10, 0);
    frames(10);
    EXPECT_TRUE(boats().empty());
    frames();
    EXPECT_EQ(boats().size(), 1u);
}

// Each boat floats and sinks as the shared timeline's marks pass, staying on the last mark.
TEST_F(BoatGen, BoatFollowsTheTimeline) {
    build(1000, 0, kBoatGenAtOnce);
    frames();
    Object* b = boats().at(0);
    const KBoatData& k = scriptData<KBoatData>(b);
    frames(4);
    EXPECT_EQ(k.floating, 0);
    frames();
    EXPECT_EQ(k.floating, 1);
    frames(4);
    EXPECT_EQ(k.floating, 0);
    EXPECT_EQ(k.timelineIndex, 1);
    frames(20);
    EXPECT_EQ(k.floating, 0);
}

struct SeekCase {
    const char* name;
    uint32_t genFlags;
    uint16_t blockFlags;
    bool sought;
};
class BoatGenSeek : public BoatGen, public ::testing::WithParamInterface<SeekCase> {};

// A seeking generator (its type's flag 0x400) with the at-once flag sends its first boat along the keys
// to the time of the first delay: the boat's own cursor (a key-driven child rides its own) stands 30
// frames into the first key and the boat at that point of the path, eased out of the first key (short of
// 30 of the key's 100 frames of the way). The boats after it start at the keys' beginning. Without
// either flag no boat is sought.
TEST_P(BoatGenSeek, FirstBoatSoughtAlongItsKeys) {
    const SeekCase& k = GetParam();
    build(20, 30, k.blockFlags, "kboat", k.genFlags, true);
    std::vector<Object*> made;
    for (int i = 0; i < 60 && made.size() < 2; ++i) {
        frames();
        for (Object* b : boats())
            if (std::find(made.begin(), made.end(), b) == made.end()) {
                made.push_back(b);
                const bool sought = made.size() == 1 && k.sought;
                const KeyCursor& own = b->keyCursors()[0];
                EXPECT_EQ(own.key(), 0);
                EXPECT_EQ(own.timeWord(), sought ? 30 << 1 : 0) << "boat " << made.size();
                if (sought) {
                    EXPECT_GT(b->pos.x, 0);
                    EXPECT_LT(b->pos.x, 300);
                } else {
                    EXPECT_EQ(b->pos.x, 0) << "boat " << made.size();
                }
            }
    }
    ASSERT_EQ(made.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, BoatGenSeek,
                         ::testing::Values(SeekCase{"SeekingAtOnce", kBoatGenSeekDef, kBoatGenAtOnce, true},
                                           SeekCase{"NotASeekingType", 0, kBoatGenAtOnce, false},
                                           SeekCase{"SeekingAfterTheDelay", kBoatGenSeekDef, 0, false}),
                         CaseName());

class Oneway : public ScriptTest {
  protected:
    Object* a = nullptr;
    Object* b = nullptr;
    uint32_t pa = 0;
    // Two movers of one group, each along +y by 1000 in 10 frames.
    void build(std::vector<uint32_t> typeData = {}) {
        level().theme("kungfu__");
        const uint32_t t = type("mover", "oneway__", {}, 40, typeData);
        pa = level().place(t, 0, 0, 0);
        const uint32_t pb = level().place(t, 2000, 0, 0);
        level().keys(pa, {{10, 0, 0, 0}, {10, 0, 1000, 0}});
        level().keys(pb, {{10, 2000, 0, 0}, {10, 2000, 1000, 0}});
        level().group({pa, pb});
        loadOrFail();
        heroAt(0, 9000, 0);
        a = spawn(pa);
        b = spawn(pb);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    OnewayData& o(Object* m) { return scriptData<OnewayData>(m); }
};

// The second mover of the group starts ten frames after the first.
TEST_F(Oneway, GroupStartsOneAfterTheOther) {
    build();
    EXPECT_EQ(o(a).startDelay, 0);
    EXPECT_EQ(o(b).startDelay, 10);
    frames(5);
    EXPECT_GT(a->pos.y, 0);
    EXPECT_EQ(b->pos.y, 0);
}

// Going forward it rides to the end, then pauses for the pause at its start; the trigger word sends it
// the other way (and is cleared), and the trigger lock ignores the word for ten frames.
TEST_F(Oneway, TriggerTurnsIt) {
    build();
    int n = 0;
    while (o(a).pauseCounter == 0 && n++ < 40)
        frames();
    EXPECT_EQ(o(a).pauseCounter, 60);
    EXPECT_EQ(a->pos.y, 0);
    wr32(placement(pa)->raw + 44, 1);
    frames();
    EXPECT_EQ(o(a).direction, -1);
    EXPECT_EQ(rd32(placement(pa)->raw + 44), 0u);
    wr32(placement(pa)->raw + 44, 1);
    frames(5);
    EXPECT_EQ(o(a).direction, -1);
    EXPECT_EQ(rd32(placement(pa)->raw + 44), 1u);
}

// A pause of 0 from the data ends each wait at once.
TEST_F(Oneway, ZeroPauseWaitsNot) {
    build({words(0, 10)});
    frames(100);
    EXPECT_EQ(o(a).pauseCounter, 0);
}

class Joyride : public ScriptTest {
  protected:
    Object* car = nullptr;
    uint32_t pc = 0, startSig = 0, endSig = 0;
    void build() {
        level().theme("kungfu__");
        pc = level().place(type("car", "joyride_"), 0, 0, 0);
        level().keys(pc, {{30, 0, 0, 0}, {30, 0, 3000, 0}});
        startSig = countingSignal(1);
        endSig = countingSignal(2);
        level().params(pc, ParamBlock().ptr(startSig).ptr(endSig));
        loadOrFail();
        heroAt(1000, 0, 0);
        car = spawn(pc);
        ASSERT_NE(car, nullptr);
    }
    JoyrideData& j() { return scriptData<JoyrideData>(car); }
    void board() { touch(car, Touch{.otherKind = kContactHit}); }
};

// Touched, the car draws the hero onto its seat (halfway each frame until within 224), runs the boarding
// list of the start, carries the hero to the far end and throws it off there; the hero's landing turns
// the car round, and boarding at the far end runs the other list.
TEST_F(Joyride, BoardRideThrowAndReturn) {
    build();
    board();
    EXPECT_EQ(j().engine.state, JOYRIDE_BOARDING);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_HELD);
    frames();
    EXPECT_EQ(xyz(hero->pos), xyz(SVector{500, 0, 64}));
    frames(3);
    EXPECT_EQ(j().engine.state, JOYRIDE_RIDING);
    EXPECT_EQ(signalStreams(), std::vector<Addr32>{streamOf(startSig)});
    for (int i = 0; i < 100 && j().engine.state == JOYRIDE_RIDING; ++i) {
        frames();
        if (j().engine.state == JOYRIDE_RIDING) {
            EXPECT_EQ(xyz(hero->pos), xyz(SVector{car->pos.x, car->pos.y, int16_t(car->pos.z + 128)}));
        }
    }
    EXPECT_EQ(j().engine.state, JOYRIDE_THROWN);
    EXPECT_EQ(car->pos.y, 3000);
    EXPECT_EQ(hero->pos.z, car->pos.z + 256);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_FALSE(gs->gameFlags & GAME_RIDE_HOLDS_HERO);
    playerMovementMode(hero) = PLAYER_MODE_WALL; // it has landed
    frames();
    EXPECT_EQ(j().engine.state, JOYRIDE_IDLE);
    EXPECT_EQ(j().direction, -1);
    EXPECT_TRUE(placement(pc)->flags() & PLACE_KEYS_AT_END);
    heroAt(0, 3000, 0);
    board();
    frames(2);
    EXPECT_EQ(signalStreams(), (std::vector<Addr32>{streamOf(startSig), streamOf(endSig)}));
}

} // namespace
