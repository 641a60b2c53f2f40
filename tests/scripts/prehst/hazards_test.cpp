// Boulders, spitting plants and lava drops: the generator's timing, the boulder's impacts with their
// chips and its end with its path, its crush, the plant's ring of spit balls and its death, the spit
// balls' spiral and landing, and the lava drop's splash parameters.
#include "game/scripts/prehst/hazards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/scripts/routines/bounceshard.h"
#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

// Generator and boulder -----------------------------------------------------------------------------

class Boulders : public PrehstTest {
  protected:
    uint32_t gen = 0;
    Object* generator = nullptr;
    // A generator whose path has six keys of 4 frames; `block` false: no parameter block.
    void build(int32_t period, int32_t delay, std::vector<uint32_t> impacts = {}, bool block = true) {
        level().floor(-4000, -4000, 4000, 4000, 0);
        gen = level().place(type("bldrgen", "bldrgen_"), 0, 0, 600);
        type("boulder", "boulder_", {1});
        if (block) {
            ParamBlock b;
            b.i32(period).i32(delay).u32(uint32_t(impacts.size()));
            if (!impacts.empty()) {
                ParamBlock list;
                for (uint32_t k : impacts)
                    list.u32(k);
                b.ptr(level().block(list));
            } else {
                b.u32(0);
            }
            level().params(gen, b);
        }
        level().keys(gen, {{4, 0, 0, 900}, {4, 100, 0, 800}, {4, 200, 0, 600}, {4, 300, 0, 800},
                           {4, 400, 0, 600}, {4, 500, 0, 700}});
        loadOrFail();
        generator = spawn(gen);
        ASSERT_NE(generator, nullptr);
    }
    // The frames (1-based) of the first `frames` on which a boulder appeared.
    std::vector<int> releases(int n) {
        std::vector<int> out;
        for (int f = 1; f <= n; ++f) {
            const int before = int(spawnedSoFar());
            frames();
            if (int(spawnedSoFar()) > before) out.push_back(f);
        }
        return out;
    }
    // Boulders made since the test began, counted by their serials.
    size_t spawnedSoFar() {
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "boulder_")) seen_.insert(o->serial);
        return seen_.size();
    }
    std::set<uint32_t> seen_;
};

TEST_F(Boulders, WithoutADelayTheFirstBoulderComesOnTheFirstFrameThenOneEachPeriod) {
    build(10, 0);
    EXPECT_EQ(releases(31), (std::vector<int>{1, 11, 21, 31}));
}

TEST_F(Boulders, AFirstDelayHoldsTheFirstBoulderBack) {
    build(10, 5);
    EXPECT_EQ(releases(27), (std::vector<int>{6, 16, 26}));
}

TEST_F(Boulders, AGeneratorWithoutABlockReleasesNothing) {
    build(10, 0, {}, false);
    EXPECT_TRUE(releases(40).empty());
}

// The boulder plays the generator's path: at each listed impact key a sound and fifteen chips; a listed
// key the path never reaches bursts nothing; the boulder goes when its path ends.
TEST_F(Boulders, BurstsChipsAtItsImpactKeysAndGoesAtThePathsEnd) {
    build(1000, 0, {2, 4, 9});
    frames();
    ASSERT_EQ(liveNamed("boulder_"), 1);
    Object* b = allNamed("boulder_")[0];
    EXPECT_NE(b->flags & OBJ_KEEP_ALIVE, 0u);
    std::vector<int32_t> impactKeys;
    std::vector<int> chips;
    for (int i = 0; i < 40 && liveNamed("boulder_") == 1; ++i) {
        const int32_t before = scriptData<BoulderData>(b).impactIndex;
        const int particles = liveParticles();
        frames();
        if (liveNamed("boulder_") == 1 && scriptData<BoulderData>(b).impactIndex != before) {
            impactKeys.push_back(b->keyCursors()[0].key());
            chips.push_back(liveParticles() - particles);
        }
    }
    EXPECT_EQ(impactKeys, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(chips, (std::vector<int>{kBoulderChips, kBoulderChips}));
    ASSERT_EQ(captured().sounds().size(), 2u);
    EXPECT_EQ(captured().sounds()[0].id, kBoulderImpactSound);
    EXPECT_EQ(liveNamed("boulder_"), 0);
}

TEST_F(Boulders, ChipsFlyFromBelowTheBoulderAndBounce) {
    build(1000, 0, {2});
    for (int i = 0; i < 12 && liveParticles() == 0; ++i)
        frames();
    ASSERT_EQ(liveParticles(), kBoulderChips);
    const FxParticle* p = fxFirst(gFxSystem);
    EXPECT_EQ(p->update, boulderChipUpdate);
    EXPECT_EQ(p->acceleration.z, -5);
    EXPECT_GE(p->velocity.z, 25);
    EXPECT_LT(p->velocity.z, 45);
    EXPECT_EQ(bounceShardLaunchSpeed(p), p->velocity.z);
}

// A boulder whose chip model is textured with a texture animation: every chip shows the model's
// animation, from phases of its own (random), not all from its start.
TEST_F(Boulders, TexturedChipsTakeTheTextureAnimationAtRandomPhases) {
    level().floor(-4000, -4000, 4000, 4000, 0);
    gen = level().place(type("bldrgen", "bldrgen_"), 0, 0, 600);
    ModelSpec chips;
    TexturedQuadSpec quad;
    quad.corners = {{{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}};
    quad.frames = {UVRect{0, 0, 5, 5}, UVRect{10, 0, 15, 5}, UVRect{20, 0, 25, 5}};
    quad.period = 4;
    addTexturedQuadSegment(chips, quad, -1);
    ModelSpec body;
    addBoxSegment(body, {-40, -40, -40}, {40, 40, 40}, 0x00808080, 0, -1);
    ScriptTypeSpec spec;
    spec.name = "boulder";
    spec.script = "boulder_";
    spec.animFrames = {1};
    spec.models = {body, chips};
    const uint32_t boulderType = level().type(spec);
    level().params(gen, ParamBlock().i32(1000).i32(0).u32(1).ptr(level().block(ParamBlock().u32(2))));
    level().keys(gen, {{4, 0, 0, 900}, {4, 100, 0, 800}, {4, 200, 0, 600}});
    loadOrFail();
    generator = spawn(gen);
    ASSERT_NE(generator, nullptr);
    for (int i = 0; i < 12 && liveParticles() == 0; ++i)
        frames();
    ASSERT_EQ(liveParticles(), kBoulderChips);
    const Model* model = modelOf(boulderType, 1);
    ASSERT_NE(model->uvAnimTable(), 0u);
    std::set<uint32_t> phases;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p)) {
        EXPECT_TRUE(p->flags & FXP_TEXTURED);
        EXPECT_TRUE(p->flags & FXP_ANIMATED);
        EXPECT_EQ(p->uvTable, model->uvAnimTable());
        phases.insert(p->uvCounter);
    }
    EXPECT_GT(phases.size(), 1u);
}

struct CrushCase {
    const char* name;
    bool fromHero, invulnerable;
    bool crushes;
};
class BoulderCrush : public Boulders, public ::testing::WithParamInterface<CrushCase> {};

// A boulder crushes a hero who is not invulnerable with two sounds, at pitch 200 and at 0.
TEST_P(BoulderCrush, CrushesOnlyAVulnerableHero) {
    const CrushCase& c = GetParam();
    build(1000, 0);
    startHero();
    frames();
    Object* b = allNamed("boulder_")[0];
    gs->hitPoints = 4;
    if (c.invulnerable) playerState(gs)->setI16(pst::kInvulnerable, 30);
    captured().clear();
    touch(b, Touch{.other = c.fromHero ? nullptr : generator});
    EXPECT_EQ(gs->hitPoints, c.crushes ? 3 : 4);
    if (c.crushes) {
        ASSERT_EQ(captured().sounds().size(), 2u);
        EXPECT_EQ(captured().sounds()[0].id, kBoulderCrushSound);
        EXPECT_EQ(captured().sounds()[0].pitch, 200);
        EXPECT_EQ(captured().sounds()[1].pitch, 0);
    } else {
        EXPECT_TRUE(captured().sounds().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BoulderCrush,
                         ::testing::Values(CrushCase{"Hero", true, false, true},
                                           CrushCase{"InvulnerableHero", true, true, false},
                                           CrushCase{"OtherObject", false, false, false}),
                         CaseName());

// Spitting plant and spit balls -----------------------------------------------------------------------

// Frames of idle and spit.
const std::vector<int16_t> kPlantAnims = {20, 30};

class Plant : public PrehstTest {
  protected:
    Object* plant = nullptr;
    // `colas` >= 0: the plant's block holds that many collectables.
    void build(int32_t colas = -1) {
        spitpltLevelReset();
        level().floor(-4000, -4000, 4000, 4000, 0);
        const uint32_t p = level().place(type("spitplt", "spitplt_", kPlantAnims), 0, 0, 100);
        if (colas >= 0) level().params(p, ParamBlock().i32(colas));
        type("sptball", "sptball_", {1});
        type("cola", "");
        std::string why;
        ASSERT_TRUE(load(&why)) << why;
        plant = spawn(p);
        ASSERT_NE(plant, nullptr);
    }
};

TEST_F(Plant, SpitsFiveBallsAtFrameFifteenOfItsSpitEverySixtyIdleFrames) {
    build();
    frames(kSpitIdleFrames - 1);
    EXPECT_EQ(plant->state(), SPIT_IDLE);
    frames();
    ASSERT_EQ(plant->state(), SPIT_SPIT);
    EXPECT_EQ(plant->anim, 1);
    frames(kSpitFrame - 1);
    EXPECT_EQ(liveNamed("sptball_"), 0);
    frames();
    const std::vector<Object*> balls = allNamed("sptball_");
    ASSERT_EQ(balls.size(), 5u);
    std::vector<int32_t> headings;
    for (Object* b : balls)
        headings.push_back(scriptData<SptballData>(b).heading);
    std::sort(headings.begin(), headings.end());
    EXPECT_EQ(headings, (std::vector<int32_t>{0, 819, 1638, 2457, 3276}));
    for (Object* b : balls)
        EXPECT_EQ(b->pos.z, 100 + kSptballRaise);
    frames(kPlantAnims[1] - 1 - kSpitFrame);
    EXPECT_EQ(plant->state(), SPIT_IDLE);
    EXPECT_EQ(plant->anim, 0);
}

// A plant holding collectables throws one after a 15-frame wind-up: 300 above itself, stepped by the
// shared spread (-15 across, then 8, as the spread grows by 113), rising at 50 less 3 a frame, not
// touchable while it flies; landed at the plant's height it is touchable again and the plant idles. The
// last one leaves the plant to die.
TEST_F(Plant, ThrowsItsCollectablesOneByOneThenDies) {
    build(2);
    uint8_t* count = ptr32<uint8_t>(plant->params, 4);
    for (int32_t left : {1, 0}) {
        plant->state() = SPIT_WIND_UP;
        frames(kSpitWindUp - 1);
        EXPECT_EQ(plant->state(), SPIT_WIND_UP);
        frames();
        EXPECT_EQ(plant->state(), SPIT_THROW_COLA);
        frames();
        ASSERT_EQ(plant->state(), SPIT_COLA_FLYING);
        EXPECT_EQ(rdI32(count), left);
        std::vector<Object*> colas = allNamed("cola____");
        ASSERT_FALSE(colas.empty());
        Object* cola = colas.front();
        EXPECT_EQ(cola->pos.z, 100 + kSpitColaRaise);
        EXPECT_EQ(cola->collide, nullptr);
        const SpitpltData& d = scriptData<SpitpltData>(plant);
        if (left == 1) {
            EXPECT_EQ(d.dx, -15);
            EXPECT_EQ(d.dy, 8);
        }
        const SVector start = cola->pos;
        const int32_t dx = d.dx, dy = d.dy;
        int32_t z = start.z, vz = 50, n = 0;
        while (plant->state() == SPIT_COLA_FLYING && n < 200) {
            frames();
            ++n;
            vz -= 3;
            z = z + vz > 100 ? z + vz : 100;
            EXPECT_EQ(cola->pos.z, z) << "frame " << n;
            EXPECT_EQ(cola->pos.x, start.x + n * dx);
            EXPECT_EQ(cola->pos.y, start.y + n * dy);
        }
        EXPECT_EQ(cola->pos.z, 100);
        EXPECT_NE(cola->collide, nullptr);
        EXPECT_EQ(plant->state(), left > 0 ? SPIT_IDLE : SPIT_DIES);
    }
    frames();
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds().back().id, kSpitDeathSound);
}

TEST_F(Plant, ABallSpiralsThirtyTwoUnitsOfHeadingAFrameFallsAndShrinksAway) {
    build();
    frames(kSpitIdleFrames + kSpitFrame);
    Object* b = allNamed("sptball_")[0];
    SptballData& d = scriptData<SptballData>(b);
    const int32_t heading = d.heading;
    frames();
    EXPECT_EQ(d.heading, (heading + 32) & 4095);
    EXPECT_EQ(d.verticalSpeed, kSptballRise - 1);
    int flying = 1;
    while (d.engine.state == 0 && flying < 200) {
        frames();
        ++flying;
        ASSERT_GE(d.verticalSpeed, kSptballFall);
    }
    ASSERT_EQ(d.engine.state, 1);
    EXPECT_GT(b->pos.z, 100);
    const int16_t scale = b->scale.x;
    frames();
    EXPECT_EQ(b->scale.x, scale - kSptballShrink);
    frames(12);
    EXPECT_EQ(liveNamed("sptball_"), 0);
}

TEST_F(Plant, ABallHurtsTheHeroItTouches) {
    build();
    startHero();
    frames(kSpitIdleFrames + kSpitFrame);
    gs->hitPoints = 4;
    hit(allNamed("sptball_")[0], kContactHit, 0);
    EXPECT_EQ(gs->hitPoints, 3);
}

TEST_F(Plant, DiesAtOnceToTheHerosAttack) {
    build();
    startHero();
    hit(plant, kContactHit, 3);
    EXPECT_EQ(plant->state(), SPIT_IDLE);
    hit(plant, kContactHit, 8);
    EXPECT_EQ(plant->state(), SPIT_DIES);
    frames();
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds()[0].id, kSpitDeathSound);
    for (int i = 0; i < 60 && liveNamed("spitplt_") > 0; ++i)
        frames();
    EXPECT_EQ(liveNamed("spitplt_"), 0);
}

// Lava drop -------------------------------------------------------------------------------------------

class Lava : public PrehstTest {
  protected:
    Object* drop = nullptr;
    // Two models (the drop and its splash); the type's splash makes `typeCount` drops, the placement's
    // block (when `blockCount` >= 0) that many.
    void build(int16_t typeCount, int16_t blockCount) {
        ScriptTypeSpec spec;
        spec.name = "lavadrp";
        spec.script = "lavadrp_";
        spec.animFrames = {40};
        spec.typeData = words16({typeCount, 10, 5, 20, 10, 3, 30, 0});
        ModelSpec m;
        addBoxSegment(m, {-20, -20, -20}, {20, 20, 20}, 0x00FF4000, 0, -1);
        spec.models = {m, m};
        const uint32_t p = level().place(level().type(spec), 0, 0, 1000);
        if (blockCount >= 0)
            level().params(p, ParamBlock().i16(blockCount).i16(10).i16(5).i16(20).i16(10).i16(3).i16(30).i16(0));
        level().keys(p, {{4, 0, 0, 1000}, {4, 0, 0, 600}, {4, 0, 0, 200}});
        loadOrFail();
        drop = spawn(p);
        ASSERT_NE(drop, nullptr);
    }
    // Frames until the drop is gone (at most 100).
    void untilGone() {
        for (int i = 0; i < 100 && liveNamed("lavadrp_") > 0; ++i)
            frames();
    }
};

TEST_F(Lava, WithoutABlockTheTypesDropsSplash) {
    build(4, -1);
    EXPECT_EQ(scriptData<LavadrpData>(drop).drop.count, 4);
    untilGone();
    EXPECT_EQ(liveNamed("lavadrp_"), 0);
    EXPECT_EQ(liveParticles(), 4);
}

// The placement's block counts only for the splash: until then the type's words stand.
TEST_F(Lava, ThePlacementsBlockOverridesTheTypeOnlyForTheSplash) {
    build(4, 7);
    EXPECT_EQ(scriptData<LavadrpData>(drop).drop.count, 4);
    frames(3);
    EXPECT_EQ(scriptData<LavadrpData>(drop).drop.count, 4);
    untilGone();
    EXPECT_EQ(liveParticles(), 7);
}

// The forming cursors start marked (one frame into the first key, unit bit clear); when the forming
// keys end the cursors restart unmarked for the fall.
TEST_F(Lava, FormingCursorsStartMarkedFallingOnesDoNot) {
    build(4, -1);
    const LavadrpData& l = scriptData<LavadrpData>(drop);
    for (const KeyCursor& k : l.engine.keys) {
        EXPECT_EQ(k.key(), 0);
        EXPECT_EQ(k.timeWord(), kLavaCursorMark);
    }
    EXPECT_EQ(l.phase, 0);
    frames(); // no keys of its own model: the forming ends at once
    EXPECT_EQ(l.phase, 1);
    for (const KeyCursor& k : l.engine.keys)
        EXPECT_EQ(k.word, 0u);
}

struct BurnCase {
    const char* name;
    uint8_t heroPart; // byte 4 of the hero's primitive
    bool burns;
};
class LavaBurn : public Lava, public ::testing::WithParamInterface<BurnCase> {};

TEST_P(LavaBurn, BurnsTheHerosBodyPartOnly) {
    build(4, -1);
    startHero();
    gs->hitPoints = 4;
    touch(drop, Touch{.otherPart = GetParam().heroPart});
    EXPECT_EQ(gs->hitPoints, GetParam().burns ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Table, LavaBurn,
                         ::testing::Values(BurnCase{"Body", 0, true}, BurnCase{"Tail", 9, false}), CaseName());

} // namespace
