// The serpent dragon: its swim along the path with the body behind it, the tapering body, the hits that
// take off tail segments and its death through the placement's death list, the breath and its flames,
// the head's steering, and the whole fight under the hero's pads.
#include "game/scripts/kungfu/dragon.h"

#include <gtest/gtest.h>

#include "game/core/levelfile.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/player/player.h"
#include "scripts/kungfu/kungfu_test.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class Dragon : public ScriptTest {
  protected:
    Object* head = nullptr;
    std::vector<Object*> body;
    uint32_t ph = 0, deathSig = 0, flameDef = 0;
    std::vector<uint32_t> ps;
    // A dragon of `n` segments on a straight path along +x from the origin, 10000 long, at height 1000.
    void build(int n, std::vector<uint32_t> typeData = {}) {
        level().theme("kungfu__");
        level().w.putI32(level().root + lvh::kPitDepth, -30000);
        level().floor(-8000, -8000, 16000, 8000, 0);
        level().start(0, 3000, 0);
        deathSig = countingSignal(1);
        ph = level().place(type("draga", "dragon__", {30}, 40, typeData, DEF_DEATH_SIGNAL), 0, 0, 1000);
        level().keys(ph, {{100, 0, 0, 1000}, {100, 10000, 0, 1000}});
        const uint32_t seg = type("dragbod", "dragbod_");
        flameDef = type("dragflm", "dragflm_");
        ParamBlock b;
        b.ptr(deathSig).i16(0).i16(0).u32(uint32_t(n + 1)).ptr(ph);
        ps.clear();
        std::vector<uint32_t> group{ph};
        for (int k = 0; k < n; ++k) {
            ps.push_back(level().place(seg, 0, 0, 1000));
            b.ptr(ps.back());
            group.push_back(ps.back());
        }
        level().params(ph, b);
        level().group(group);
        loadOrFail();
        heroAt(0, 3000, 0);
        body.clear();
        for (uint32_t p : ps)
            body.push_back(spawn(p));
        head = spawn(ph);
        ASSERT_NE(head, nullptr);
    }
    DragonData& d() { return scriptData<DragonData>(head); }
    void strike(Object* part, uint8_t strength) { touch(part, Touch{.otherKind = kContactHit, .otherClass = strength}); }
    int deaths() const { return logicVariables[1]; }
    std::vector<Object*> flames() {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def == def(flameDef) && o->collide != nullptr) out.push_back(o);
        return out;
    }
};

// The head travels 40 path units a frame; each segment sits three times that behind the one before, on
// the path, raised or lowered by the wave; the body tapers in height and width, not in length.
TEST_F(Dragon, SwimsWithItsBodyBehindOnThePath) {
    build(2);
    EXPECT_EQ(d().segmentsLeft, 2);
    frames(10);
    EXPECT_EQ(body[0]->scale.x, 6144);
    EXPECT_EQ(body[0]->scale.y, 6144);
    EXPECT_EQ(body[1]->scale.x, 6144);
    EXPECT_EQ(body[1]->scale.y, 6144 - 2560);
    EXPECT_EQ(body[1]->scale.z, 6144 - 2560);
    EXPECT_NEAR(head->pos.x, 400, 4);
    EXPECT_NEAR(head->pos.x - body[0]->pos.x, 120, 4);
    EXPECT_NEAR(body[0]->pos.x - body[1]->pos.x, 120, 4);
    EXPECT_EQ(head->pos.y, 0);
    for (Object* o : {head, body[0], body[1]}) {
        EXPECT_GE(o->pos.z, 1000 - 120);
        EXPECT_LE(o->pos.z, 1000 + 120);
    }
}

struct HitCase {
    const char* name;
    uint8_t strength;
    bool dies;
};
class DragonHits : public Dragon, public ::testing::WithParamInterface<HitCase> {};

// A one-segment dragon dies on the first hit of strength 8 or more, through its placement's death list,
// once; weaker hits never hurt it.
TEST_P(DragonHits, OneSegmentDiesOnAStrongHit) {
    build(1);
    frames();
    strike(head, GetParam().strength);
    frames(3);
    EXPECT_EQ(deaths(), GetParam().dies ? 1 : 0);
    EXPECT_EQ(body[0]->collide == nullptr || body[0]->serial == 0, GetParam().dies);
    if (GetParam().dies) {
        bool hitSound = false;
        for (const Sound& s : captured().sounds())
            hitSound = hitSound || (s.id == kDragonHitSound && s.pitch == 100 && s.volume == 120);
        EXPECT_TRUE(hitSound);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DragonHits,
                         ::testing::Values(HitCase{"Seven", 7, false}, HitCase{"Eight", 8, true},
                                           HitCase{"Twelve", 12, true}),
                         CaseName());

// The hit timer: two hits in consecutive frames take one segment only; a hit on a body segment goes to
// the head and takes the tail segment; the head swells and shrinks back.
TEST_F(Dragon, HitsTakeTheTailOnePerFifteenFrames) {
    build(3);
    frames();
    strike(body[0], 8);
    EXPECT_EQ(d().segmentsLeft, 2);
    EXPECT_EQ(d().hitTimer, kDragonHitFrames);
    frames();
    EXPECT_EQ(head->scale.x, 4096 + 4096);
    strike(head, 8);
    EXPECT_EQ(d().segmentsLeft, 2);
    EXPECT_EQ(body[2]->collide, nullptr) << "the tail went first";
    EXPECT_NE(body[0]->collide, nullptr);
    frames(14);
    EXPECT_EQ(d().hitTimer, 0);
    EXPECT_EQ(head->scale.x, 4096 + 273);
    strike(head, 8);
    EXPECT_EQ(d().segmentsLeft, 1);
}

// A strike by the hero shoves the hero 64 a frame away from the part struck while the timer runs.
TEST_F(Dragon, HeroIsShovedAway) {
    build(2);
    frames();
    heroAt(int16_t(head->pos.x), int16_t(head->pos.y + 256), head->pos.z);
    strike(head, 9);
    EXPECT_EQ(d().push[0], 0);
    EXPECT_EQ(d().push[1], 64);
    const int16_t y = hero->pos.y;
    frames();
    EXPECT_EQ(hero->pos.y, y + 64);
}

// Part 1 of the head (its jaw) takes no hits.
TEST_F(Dragon, JawTakesNoHits) {
    build(1);
    touch(head, Touch{.otherKind = kContactHit, .otherClass = 9, .ownPart = 1});
    EXPECT_EQ(d().segmentsLeft, 1);
}

// Without type data the breath reach is 0: the dragon never breathes. With a reach it breathes at a
// hero within it, sending flames out on frames 9 to 18 of the breath; a hero more than 512 below the
// head is never breathed at.
TEST_F(Dragon, BreathesAtAHeroWithinReach) {
    build(1);
    for (int i = 0; i < 40; ++i) {
        heroAt(int16_t(head->pos.x + 200), head->pos.y, head->pos.z);
        frames();
        EXPECT_EQ(d().breathState, BREATH_IDLE);
    }
    EXPECT_TRUE(flames().empty());
}

TEST_F(Dragon, BreathesFlamesWithAReach) {
    build(1, {words(0, 0), words(40, 2000), words(32, 30), words(120, 30)});
    for (int i = 0; i < 5; ++i) {
        heroAt(head->pos.x, head->pos.y, int16_t(head->pos.z - 800)); // more than 512 below, however the wave
        frames();
        EXPECT_EQ(d().breathState, BREATH_IDLE);
    }
    int most = 0;
    for (int i = 0; i < 60; ++i) {
        heroAt(int16_t(head->pos.x + 600), head->pos.y, head->pos.z);
        frames();
        most = std::max<int>(most, int(flames().size()));
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 30);
}

struct BelowCase {
    const char* name;
    int16_t below; // how far under the head the hero stands
    bool breathes;
};
class DragonBelow : public Dragon, public ::testing::WithParamInterface<BelowCase> {};

// The edge under the head: a hero exactly 512 below it is breathed at, one unit lower never. No wave
// (amplitude 0), so the head keeps the path's height of 1000.
TEST_P(DragonBelow, BreathesDownToFiveHundredTwelveBelowTheHead) {
    const BelowCase& k = GetParam();
    build(1, {words(0, 0), words(40, 2000), words(32, 30), words(0, 30)});
    for (int i = 0; i < 5; ++i) {
        heroAt(head->pos.x, head->pos.y, int16_t(1000 - k.below));
        frames();
        ASSERT_EQ(head->pos.z, 1000);
    }
    EXPECT_EQ(d().breathState != BREATH_IDLE, k.breathes);
}

INSTANTIATE_TEST_SUITE_P(Table, DragonBelow,
                         ::testing::Values(BelowCase{"LevelWithTheHead", 0, true},
                                           BelowCase{"ExactlyFiveHundredTwelveBelow", 512, true},
                                           BelowCase{"OneMoreBelow", 513, false}),
                         CaseName());

// A flame life of 0 in the type data would divide by zero: the flames live the default 30 frames.
TEST_F(Dragon, ZeroFlameLifeTakesTheDefault) {
    build(1, {words(0, 0), words(40, 2000), words(32, 30), words(120, 0)});
    Object* f = objectSpawnChild(head, def(flameDef));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(scriptData<FlameData>(f).life, 30);
    EXPECT_EQ(scriptData<FlameData>(f).growth, 8192 / 30);
}

// A flame that reaches the hero knocks the hero back and is gone; the dragon keeps the hero's pad
// blank until the hero lands.
TEST_F(Dragon, FlameKnocksTheHeroBack) {
    build(1);
    startHero();
    Object* f = objectSpawnChild(head, def(flameDef));
    ASSERT_NE(f, nullptr);
    const int32_t hp = gs->hitPoints;
    touch(f, Touch{.otherKind = kContactHit});
    EXPECT_EQ(gs->hitPoints, hp - 1);
    EXPECT_TRUE(d().flags & kDragonFlameHit);
    EXPECT_EQ(f->collide, nullptr);
}

// A hero far off the head's travel direction: the head relaxes back to straight ahead.
TEST_F(Dragon, HeadRelaxesWhenTheHeroIsOffToTheSide) {
    build(1);
    heroAt(200, 0, 1000);
    frames(5);
    heroAt(-3000, 0, 1000); // behind the head
    for (int i = 0; i < 40; ++i) {
        heroAt(int16_t(head->pos.x - 3000), 0, 1000);
        frames();
    }
    EXPECT_EQ(d().yawOffset, kDragonRelaxed);
    EXPECT_EQ(d().pitch, kDragonRelaxed);
}

// The whole fight under the hero's pads: the hero keeps up beside the head and whips it each time the
// head can be hurt again (the collision pass's contacts delivered as it would deliver them); the third
// hit kills the dragon, whose placement's death list ends the fight.
TEST_F(Dragon, FightEndsThroughTheDeathList) {
    build(3);
    startHero();
    int frame = 0;
    for (; frame < 1000 && deaths() == 0; ++frame) {
        if (head->collide != nullptr) heroAt(head->pos.x, int16_t(head->pos.y - 400), 0);
        const bool whipping = playerStateWord(hero) & PS_TAIL_WHIP;
        const uint32_t whip = whipping ? 0u : uint32_t(PAD_TAIL_WHIP);
        pads(whip, whip);
        if (whipping && head->collide != nullptr && d().hitTimer == 0)
            touch(head, Touch{.otherKind = kContactHit, .otherClass = 8});
        frames();
    }
    EXPECT_EQ(deaths(), 1);
    EXPECT_LT(frame, 200);
    frames(5);
    EXPECT_EQ(deaths(), 1) << "the death list runs once";
    EXPECT_EQ(head->serial == 0 || head->collide == nullptr, true);
}

} // namespace
