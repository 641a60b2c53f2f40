/*
 * Exercises five scripted props: a spark fountain, a springy sofa, a magic sparkle, a gas vent and
 * sinking platforms. The usual test places typed objects in a level, loads it, spawns them, and
 * then mixes contacts from touch() with frames. It reads the outcome from the script's state word
 * through state(), from the object's position, scale, frame and flags, or from the hero's hit
 * points and the captured sounds. Placements and parameter blocks come before load(), spawn()
 * after it.
 */
#include "game/scripts/common/props.h"

#include <gtest/gtest.h>

#include "game/objects/anim.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

constexpr int16_t kBox = 5, kSphere = 1;

class Props : public ScriptTest {
  protected:
    Object* other = nullptr; // an object that is not the hero

    // A contact as the collision passes report it: the other party's kind and this side's kind.
    void touch(Object* obj, int16_t otherKind, int16_t thisKind, Object* by = nullptr) {
        // The record is global and reused, so it is reset first and no field of an earlier contact
        // carries over. With no `by` given the hero is the other party. The object points at the
        // record only for the length of the collide call.
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.otherKind = otherKind;
        gCollisionRecord.thisKind = thisKind;
        gCollisionRecord.self = obj;
        gCollisionRecord.other = by != nullptr ? by : hero;
        obj->collision = &gCollisionRecord;
        obj->collide(obj, gs);
        obj->collision = nullptr;
    }
    // Stands far from the props near the origin. Tests hand its object to touch() when the contact
    // must not come from the hero.
    uint32_t bystander() { return level().place(type("rock", ""), 5000, 5000, 0); }
    static int32_t state(Object* obj) { return scriptData<ScriptWords>(obj).state; }
    // The objects' pass alone: the hero stands where he is (this level has no floor for him).
    void objectFrames(int n = 1) {
        for (int i = 0; i < n; ++i)
            objectProcessAll(list);
    }
    int32_t sounds(int32_t id) const {
        int32_t n = 0;
        for (const Sound& s : captured().sounds())
            n += s.id == id;
        return n;
    }
};

// Spark fountain --------------------------------------------------------------------------------------

TEST_F(Props, TheFountainSpraysTwoFallingDropsAFrameWithTheGeneratorsVelocities) {
    const uint32_t fountain = level().place(type("fountain", "shittrn_"), 100, 200, 300);
    const uint32_t water = type("waterfx", "");
    ASSERT_TRUE(load());
    // The drop is the water effect's third model: here the type's box, in all three places.
    SpawnTable[kWaterFxRow].def = def(water);
    // A new table of three addresses, each holding the type's first model, replaces the one in the
    // type, and the count at offset 8 is set to 3 to match. The third entry is then valid when the
    // fountain asks for it.
    const Addr32 models = memPackAlloc(12);
    const Addr32 drop = def(water)->modelTable() != 0 ? ptr32<uint32_t>(def(water)->modelTable())[0] : 0;
    ASSERT_NE(drop, 0u);
    for (uint32_t k = 0; k < 3; ++k)
        ptr32<uint32_t>(models + 4 * k)[0] = drop;
    wr32(def(water)->raw + 12, models);
    wr16(def(water)->raw + 8, 3);
    Object* obj = spawn(fountain);
    ASSERT_NE(obj, nullptr);

    crt::srand(99);
    frames();
    // Seeding with 99 again replays the numbers drawn during the frame. This works only while
    // nothing draws before the fountain does and it draws x, y, z for one drop, then for the next.
    crt::srand(99);
    std::vector<SVector> expected;
    for (int i = 0; i < 2; ++i) {
        const int16_t x = int16_t(crt::rand() % 60 - 30), y = int16_t(crt::rand() % 60 - 30);
        // The remainder is 0 to 29, so z runs from 25 to 54, while x and y run from -30 to 29. The
        // bounds checked at the end hold for any seed.
        const int16_t z = int16_t(crt::rand() % 30 + 25);
        expected.push_back({x, y, z});
    }
    std::vector<SVector> seen;
    // A life of 300 picks the fountain's drops out of the live particles.
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        if (p->life == 300) seen.push_back(p->velocity);
    ASSERT_EQ(seen.size(), 2u) << "two drops, each living until it falls below the fountain";
    for (const SVector& v : seen) {
        // Either drop may match either expected velocity, so the test does not depend on the order
        // of the particle list.
        EXPECT_TRUE((v.x == expected[0].x && v.y == expected[0].y && v.z == expected[0].z) ||
                    (v.x == expected[1].x && v.y == expected[1].y && v.z == expected[1].z));
        EXPECT_GE(v.z, 25);
        EXPECT_LT(v.z, 55);
    }
}

// Springy sofa ----------------------------------------------------------------------------------------

struct SofaCase {
    const char* name;
    int16_t otherKind, thisKind;
    bool byHero;
    bool arms;
};

class SofaContact : public Props, public ::testing::WithParamInterface<SofaCase> {};

TEST_P(SofaContact, OnlyTheHeroStandingOnItsBoxArmsIt) {
    const SofaCase& c = GetParam();
    level().theme("spy_____");
    const uint32_t sofa = level().place(type("sofa", "qsofa___", {4}), 0, 0, 0);
    const uint32_t rock = bystander();
    ASSERT_TRUE(load());
    Object* obj = spawn(sofa);
    touch(obj, c.otherKind, c.thisKind, c.byHero ? nullptr : spawn(rock));
    EXPECT_EQ(state(obj), c.arms ? 1 : 0);
}

// Each refused case changes one condition of the first: the kind of contact, the part of the sofa
// touched, or who touches it.
INSTANTIATE_TEST_SUITE_P(Contacts, SofaContact,
                         ::testing::Values(SofaCase{"HeroStandsOnTheBox", kContactStoodOn, kBox, true, true},
                                           SofaCase{"HeroHitsTheBox", kContactHit, kBox, true, false},
                                           SofaCase{"HeroOnASphere", kContactStoodOn, kSphere, true, false},
                                           SofaCase{"AnotherObjectOnTheBox", kContactStoodOn, kBox, false, false}),
                         CaseName());

TEST_F(Props, TheSofaLaunchesTheHeroOncePerCycleOnItsFirstFrame) {
    level().theme("spy_____");
    const uint32_t sofa = level().place(type("sofa", "qsofa___", {4}), 0, 0, 0);
    ASSERT_TRUE(load());
    startHero();
    Object* obj = spawn(sofa);
    // The contact arms the sofa; the launch and its sound follow in the next pass over the
    // objects.
    touch(obj, kContactStoodOn, kBox);
    objectFrames();
    const PlayerState* ps = playerState(gs);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->i16(pst::kImpulse + 4), kSofaLaunchSpeed);
    EXPECT_EQ(ps->i16(pst::kImpulseDamping + 4), kSofaLaunchChange);
    EXPECT_EQ(playerStateWord(hero), uint32_t(PS_LAUNCH));
    ASSERT_EQ(sounds(kSofaSound), 1);
    EXPECT_EQ(captured().sounds()[0].volume, 100);
    EXPECT_EQ(captured().sounds()[0].range, 4000);
    // Frame 1 then 2; reaching the last frame (3) ends the cycle.
    objectFrames();
    EXPECT_EQ(state(obj), 1);
    EXPECT_EQ(obj->frame, 2);
    objectFrames();
    EXPECT_EQ(state(obj), 0);
    EXPECT_EQ(obj->frame, 0);
    // Three idle passes must add no launch. Only a new contact starts another cycle, which then
    // brings the count to 2.
    objectFrames(3);
    EXPECT_EQ(sounds(kSofaSound), 1);
    touch(obj, kContactStoodOn, kBox);
    objectFrames();
    EXPECT_EQ(sounds(kSofaSound), 2);
}

// Magic sparkle ---------------------------------------------------------------------------------------

TEST_F(Props, TheSparkleSwellsWhenTouchedHoldsAndShrinksTo137) {
    const uint32_t sparkle = level().place(type("sparkle", "magic___", {2}), 0, 0, 0);
    const uint32_t rock = bystander();
    ASSERT_TRUE(load());
    Object* obj = spawn(sparkle);
    EXPECT_EQ(obj->scale.x, 1);
    touch(obj, kContactHit, kSphere, spawn(rock));
    frames();
    EXPECT_EQ(obj->scale.x, 1) << "only the hero sets it off";
    touch(obj, kContactStoodOn, kSphere);
    frames(30);
    EXPECT_EQ(obj->scale.x, 1 + 30 * kMagicStep);
    EXPECT_EQ(obj->scale.z, 1 + 30 * kMagicStep);
    // The final scale of 137 implies a step of 136. Thirty steps from 1 give 4081, and one more
    // would give 4217, past 4096, so this frame changes the state instead of adding a step.
    frames();
    EXPECT_EQ(state(obj), 2) << "another step would reach 4096";
    // State 2 lasts kMagicHoldFrames frames after the one that entered it. The last of them only
    // switches to state 3; shrinking starts a frame later.
    frames(kMagicHoldFrames - 1);
    EXPECT_EQ(state(obj), 2);
    frames();
    EXPECT_EQ(state(obj), 3);
    // 29 steps down from 4081 leave 4081 - 3944 = 137. A 30th would reach 1, so the next frame
    // goes idle instead, and the sparkle does not return to the scale it started with.
    frames(29);
    EXPECT_EQ(obj->scale.y, 137);
    frames();
    EXPECT_EQ(state(obj), 0);
    EXPECT_EQ(obj->scale.y, 137);
}

// Gas vent --------------------------------------------------------------------------------------------

// GasParams as two type-data words.
std::vector<uint32_t> gasWords(uint16_t hold, uint16_t off, uint8_t warnFrame, uint8_t warnFrames, int8_t anim) {
    // Low halves and bytes come first. Hold 20, off 10, warning frame 2, warning length 5 and
    // animation -2 pack to 0x000A0014 and 0x00FE0502. The cast of anim through uint8_t keeps a
    // negative value from spreading ones into the top byte.
    return {uint32_t(hold) | uint32_t(off) << 16,
            uint32_t(warnFrame) | uint32_t(warnFrames) << 8 | uint32_t(uint8_t(anim)) << 16};
}

class Gas : public Props {
  protected:
    static constexpr int16_t kFrames = 6;
    uint32_t gasDef = 0;

    // The phase is 32 bits wide so that a negative value can mean "no block" while the whole
    // unsigned 16-bit range, kGasAlwaysOn included, stays usable as a phase.
    uint32_t vent(int32_t phase, uint16_t hold = 20, uint16_t off = 10, uint8_t warnFrame = 2,
                  uint8_t warnFrames = 5, int8_t anim = 0) {
        level().theme("scifi___");
        // The type is made once and shared by later calls. Its own parameters are hold, off and
        // both warning values of 1 with animation 0, unlike the block's defaults, so a test can
        // tell which set was used.
        if (gasDef == 0) gasDef = type("vent", "gas_____", {kFrames, kFrames, kFrames}, 40, gasWords(1, 1, 1, 1, 0));
        const uint32_t p = level().place(gasDef, 0, 0, 0);
        if (phase >= 0) {
            const std::vector<uint32_t> w = gasWords(hold, off, warnFrame, warnFrames, anim);
            level().params(p, ParamBlock().i16(int16_t(uint16_t(phase))).u32(w[0]).u32(w[1]));
        }
        return p;
    }
    static GasState gasState(Object* obj) { return GasState(state(obj)); }
};

struct GasStartCase {
    const char* name;
    int32_t phase;
    uint16_t hold, off;
    uint8_t warnFrames;
    GasState state;
    int16_t frame;
    bool ended; // the start asked for the frame past the end
};

class GasStart : public Gas, public ::testing::WithParamInterface<GasStartCase> {};

// off 10, warning 5, puff 6 frames, hold 20: the cycle is 35 frames.
TEST_P(GasStart, ThePhaseWalksTheCycleToTheStartingState) {
    const GasStartCase& c = GetParam();
    const uint32_t p = vent(c.phase, c.hold, c.off, 2, c.warnFrames);
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    EXPECT_EQ(gasState(obj), c.state);
    EXPECT_EQ(obj->frame, c.frame);
    EXPECT_EQ((obj->flags2 & OBJ2_ANIM_ENDED) != 0, c.ended);
    EXPECT_NE(obj->flags & OBJ_SCRIPT_TEX_FRAME, 0u);
    EXPECT_LT(obj->texFrame, 24);
}

// The hold count includes the puff's 6 frames, so the cycle is 10 + 5 + 20 = 35. Phase 17 lies 2
// past the 15 frames of quiet and warning, hence puff frame 2. Phase 25 lies 10 past them, beyond
// the puff, hence holding. Phase 38 wraps to 3. A cycle of 0 frames leaves nothing to wrap by and
// starts quiet.
INSTANTIATE_TEST_SUITE_P(
    Phases, GasStart,
    ::testing::Values(GasStartCase{"Quiet", 3, 20, 10, 5, GAS_QUIET, 0, true},
                      GasStartCase{"Warning", 12, 20, 10, 5, GAS_WARNING, 0, true},
                      GasStartCase{"Puffing", 17, 20, 10, 5, GAS_PUFFING, 2, false},
                      GasStartCase{"Holding", 25, 20, 10, 5, GAS_HOLDING, 0, true},
                      GasStartCase{"PhaseWrapsAtTheCycle", 38, 20, 10, 5, GAS_QUIET, 0, true},
                      GasStartCase{"CycleOfNoLengthStartsQuiet", 7, 0, 0, 0, GAS_QUIET, 0, false}),
    CaseName());

TEST_F(Gas, WithoutABlockTheTypeDefaultsStartQuiet) {
    const uint32_t p = vent(-1);
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    EXPECT_EQ(gasState(obj), GAS_QUIET);
    EXPECT_EQ(obj->frame, 0);
    // The type's off time is 1: the warning starts on the first frame.
    frames();
    EXPECT_EQ(gasState(obj), GAS_WARNING);
}

TEST_F(Gas, AlwaysOnStandsAtTheLastFrameAndIsInitialisedAgainAtRemoval) {
    const uint32_t p = vent(kGasAlwaysOn);
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    EXPECT_EQ(gasState(obj), GAS_ALWAYS_ON);
    EXPECT_EQ(obj->frame, kFrames - 1);
    EXPECT_NE(obj->flags & OBJ_CLEANUP_INIT, 0u);
    // A hundred frames is several times the 35-frame cycle of the same block with an ordinary
    // phase, so a vent that still kept time would have left this state.
    frames(100);
    EXPECT_EQ(gasState(obj), GAS_ALWAYS_ON);
}

TEST_F(Gas, ANegativeAnimationSpinsTheVentAndPlaysAnimationMinusVMinusOne) {
    const uint32_t p = vent(0, 20, 10, 2, 5, -2);
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    // -2 selects animation 2 - 1 = 1, and the negative sign also turns on the spin of 512 a frame.
    EXPECT_EQ(obj->anim, 1);
    frames(3);
    EXPECT_EQ(obj->rot.z, 3 * 512);
}

// off 3, warning 4 (flicker up to frame 2), puff of 6 frames, hold 8.
TEST_F(Gas, TheCycleRunsQuietWarningPuffHoldAndFade) {
    const uint32_t p = vent(0, 8, 3, 2, 4);
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    std::vector<int32_t> states, frameSeen;
    // 21 frames cover one cycle and the start of the next warning. State and frame are recorded
    // after each frame, so the third quiet frame already shows state 1. The second quiet shows
    // only one 0 instead of two, because its counter stands at 6 or more against an off time of 3.
    for (int i = 0; i < 21; ++i) {
        frames();
        states.push_back(state(obj));
        frameSeen.push_back(obj->frame);
    }
    // Quiet for 3 frames; the warning flickers forward to frame 2, back a frame, and the puff plays
    // from there; it ends one frame after its last frame; the hold counts on from 6 to 8; the fade
    // plays back and ends one frame after frame 0; the quiet counter starts from 6 again.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 0, 1}));
    EXPECT_EQ(frameSeen, (std::vector<int32_t>{0, 0, 0, 1, 2, 1, 1, 2, 3, 4, 5, 5, 5, 5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(obj->flags & OBJ_KEEP_ALIVE, 0u) << "kept alive only from puff to fade";
}

// A vent state and hero state at the moment of contact, and whether the contact costs a hit point.
struct GasHurtCase {
    const char* name;
    GasState state;
    uint32_t heroState; // 0: as the hero stands
    bool hurts;
};

class GasHurt : public Gas, public ::testing::WithParamInterface<GasHurtCase> {};

TEST_P(GasHurt, HurtsTheHeroInsideThePuffUnlessHeWhips) {
    const GasHurtCase& c = GetParam();
    const uint32_t p = vent(0);
    ASSERT_TRUE(load());
    startHero();
    Object* obj = spawn(p);
    // The state is written straight into the script data and no frame runs before the contact, so
    // the result depends on this state and not on the cycle's timing.
    scriptData<ScriptWords>(obj).state = c.state;
    // The cases that set a hero state use GAS_HOLDING, which hurts otherwise, so only his whip or
    // knock-back can explain the missing damage.
    if (c.heroState != 0) playerStateWord(hero) = c.heroState;
    const int32_t hp = gs->hitPoints;
    touch(obj, kContactStoodOn, kSphere);
    EXPECT_EQ(gs->hitPoints, c.hurts ? hp - 1 : hp);
    if (c.hurts) {
        EXPECT_EQ(playerStateWord(hero), uint32_t(PS_KNOCK_BACK));
    }
}

INSTANTIATE_TEST_SUITE_P(States, GasHurt,
                         ::testing::Values(GasHurtCase{"Quiet", GAS_QUIET, 0, false},
                                           GasHurtCase{"Warning", GAS_WARNING, 0, false},
                                           GasHurtCase{"Puffing", GAS_PUFFING, 0, true},
                                           GasHurtCase{"Holding", GAS_HOLDING, 0, true},
                                           GasHurtCase{"Fading", GAS_FADING, 0, true},
                                           GasHurtCase{"AlwaysOn", GAS_ALWAYS_ON, 0, true},
                                           GasHurtCase{"TailWhip", GAS_HOLDING, PS_TAIL_WHIP, false},
                                           GasHurtCase{"DuckWhip", GAS_HOLDING, PS_DUCK_WHIP, false},
                                           GasHurtCase{"KnockedBack", GAS_HOLDING, PS_KNOCK_BACK, false}),
                         CaseName());

TEST_F(Gas, AnInvulnerableHeroIsNotHurtAndOtherObjectsNever) {
    const uint32_t p = vent(kGasAlwaysOn);
    const uint32_t rock = bystander();
    ASSERT_TRUE(load());
    startHero();
    Object* obj = spawn(p);
    const int32_t hp = gs->hitPoints;
    // The rock comes first, while the hero is still vulnerable, and the vent is always on.
    // Unchanged hit points therefore mean that the other party was ignored, not that the vent was
    // quiet or the hero protected.
    touch(obj, kContactStoodOn, kSphere, spawn(rock));
    EXPECT_EQ(gs->hitPoints, hp);
    playerState(gs)->setI16(pst::kInvulnerable, 10);
    touch(obj, kContactStoodOn, kSphere);
    EXPECT_EQ(gs->hitPoints, hp);
}

TEST_F(Gas, TypeDataShorterThanItsParametersIsRefusedAtLoad) {
    level().theme("scifi___");
    const uint32_t d = type("vent", "gas_____");
    level().place(d, 0, 0, 0);
    level().finish();
    // The type was made without data words, so the pointer at its offset 28 is set by hand, after
    // finish(), to a block of a single word. The vent's parameters take two, and the reason for
    // the refusal must name them.
    level().w.pointer(d + 28, level().block(ParamBlock().u32(0)));
    std::string reason;
    EXPECT_FALSE(load(&reason));
    EXPECT_NE(reason.find("GasParams"), std::string::npos) << reason;
}

// Sinking platforms -----------------------------------------------------------------------------------

class Sink : public Props {
  protected:
    uint32_t platDef = 0;
    // The type is made by the first call and shared by later ones. platDef is 0 until then, so a
    // test may use it directly only after calling plat().
    uint32_t plat(int16_t z) {
        if (platDef == 0) platDef = type("plat", "tstrplt_");
        return level().place(platDef, 0, 0, z);
    }
    // In stored order: the step down for each contact, the step up for each frame, the frames to
    // wait before rising, and the lowest z.
    static ParamBlock block(uint32_t sink, uint32_t rise, uint32_t delay, uint32_t bottom) {
        return ParamBlock().u32(sink).u32(rise).u32(delay).u32(bottom);
    }
};

TEST_F(Sink, StandingOnAnyPlatformSinksTheGroupEachToItsBottomAndTheyRiseAtTheirOwnSteps) {
    const uint32_t a = plat(100), b = plat(300), c = plat(500);
    level().params(c, block(2, 7, 60, 0));
    level().group({a, b, c});
    ASSERT_TRUE(load());
    Object* first = spawn(a);
    Object* second = spawn(b);
    Object* third = spawn(c);
    // Only the third platform is touched, yet each contact lowers the whole group by one step.
    // With a contact every frame the rise delay never runs out. Ten steps of 2 take the second
    // from 300 to 280 and the third from 500 to 480.
    for (int i = 0; i < 10; ++i) {
        touch(third, kContactStoodOn, kBox);
        frames();
    }
    // The first has no member before it: its bottom is its own height. The second's is the first's z,
    // the third's the second's.
    EXPECT_EQ(first->pos.z, 100);
    EXPECT_EQ(second->pos.z, 280);
    EXPECT_EQ(third->pos.z, 480);
    frames(kSinkDelay - 1);
    EXPECT_EQ(second->pos.z, 280) << "the delay holds them down";
    frames();
    EXPECT_EQ(second->pos.z, 300) << "20 a frame, not above its rest height";
    EXPECT_EQ(third->pos.z, 487);
    // The third rises by the 7 of its block: 487, 494, and then 501 is held to its rest height of
    // 500.
    frames(2);
    EXPECT_EQ(third->pos.z, 500);
}

TEST_F(Sink, APlatformGoesNoLowerThanItsBottom) {
    const uint32_t a = plat(100), b = plat(110);
    level().params(b, block(8, 20, 60, 0));
    level().group({a, b});
    ASSERT_TRUE(load());
    spawn(a);
    Object* obj = spawn(b);
    // The contact itself moves the platform, with no frame run. 110 - 8 = 102, and the next step
    // to 94 is held at 100, the z of the member before it, although the block gives a bottom of 0.
    touch(obj, kContactStoodOn, kBox);
    EXPECT_EQ(obj->pos.z, 102);
    touch(obj, kContactStoodOn, kBox);
    EXPECT_EQ(obj->pos.z, 100);
}

TEST_F(Sink, ALonePlatformSinksOnlyToTheBottomItsBlockGives) {
    const uint32_t bare = plat(200);
    const uint32_t withBlock = level().place(platDef, 1000, 0, 200);
    // With no group the block's bottom of 150 applies, which leaves room for one step of 5, from
    // 200 to 195.
    level().params(withBlock, block(5, 20, 60, 150));
    ASSERT_TRUE(load());
    Object* a = spawn(bare);
    Object* b = spawn(withBlock);
    touch(a, kContactStoodOn, kBox);
    touch(b, kContactStoodOn, kBox);
    EXPECT_EQ(a->pos.z, 200) << "no member before it: the bottom is its own height";
    EXPECT_EQ(b->pos.z, 195);
}

TEST_F(Sink, OnlyTheHeroStandingOnItSinksIt) {
    const uint32_t a = plat(100), b = plat(300);
    level().group({a, b});
    const uint32_t rock = bystander();
    ASSERT_TRUE(load());
    spawn(a);
    Object* obj = spawn(b);
    // The member before it stands at 100, so the platform has room to sink. Staying at 300 shows
    // that the hero's hit and the rock's standing were both ignored.
    touch(obj, kContactHit, kBox);
    touch(obj, kContactStoodOn, kBox, spawn(rock));
    EXPECT_EQ(obj->pos.z, 300);
}

} // namespace
