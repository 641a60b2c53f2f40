// The pop-up eel and the steam vent: the eel hides until the hero comes within its trigger distance,
// rises eight frames, bites while he stays near, sinks and waits a short random pause before it can
// rise again, and dies to an attack; the vent puffs clouds on its quiet/puff rhythm (or always), a
// knock-back restarts the rhythm, and only a harmful cloud that reaches the hero hurts him.
#include "game/scripts/scifi/eel.h"

#include <gtest/gtest.h>

#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::ScifiTest;

constexpr int32_t kTrigger = 500; // units, horizontally
constexpr int16_t kRiseAnimFrames = 16, kBiteFrames = 30;

class Eel : public ScifiTest {
  protected:
    Object* eel = nullptr;
    void build() {
        // Animations: rise, its partner (bounds the rise and the sink), bite, sink.
        const uint32_t t = type("eel_____", "eel_____", {kRiseAnimFrames, kRiseAnimFrames, kBiteFrames, 16}, 40,
                                {0, 0, uint32_t(kTrigger * kTrigger)});
        const uint32_t p = level().place(t, 0, 0, 0);
        loadWithAir();
        eel = spawn(p);
        ASSERT_NE(eel, nullptr);
    }
    EelData& e() { return scriptData<EelData>(eel); }
    bool hidden() const { return (eel->flags & OBJ_HIDDEN) != 0; }
    size_t effects() const { return captured().of(Svc::Sound).size(); }
};

TEST_F(Eel, HidesUntilTheHeroIsWithinItsTriggerDistanceHorizontally) {
    build();
    EXPECT_TRUE(hidden());
    heroAt(kTrigger, 0, 0); // at the distance: not within it
    frames(3);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(eel->state(), EEL_HIDDEN);
    heroAt(kTrigger - 1, 0, 2000); // height does not count
    frames();
    EXPECT_FALSE(hidden());
    EXPECT_EQ(eel->state(), EEL_RISING);
    EXPECT_EQ(effects(), 1u) << "the rise sounds";
}

TEST_F(Eel, RisesEightFramesTurningToTheHeroThenBites) {
    build();
    heroAt(300, 0, 0); // yaw 1024 faces +x, where he stands
    frames(); // the rise starts and takes its first step
    EXPECT_EQ(eel->pos.z, 96);
    frames(7);
    EXPECT_EQ(eel->pos.z, 8 * 96);
    EXPECT_EQ(eel->state(), EEL_RISING);
    EXPECT_EQ(eel->rot.z & 4095, 1024) << "a quarter turn at 128 a frame, toward him";
    frames();
    EXPECT_EQ(eel->state(), EEL_BITING);
    EXPECT_EQ(eel->anim, EEL_ANIM_BITE);
    EXPECT_EQ(e().timer, kBiteFrames);
    EXPECT_EQ(eel->pos.z, 8 * 96);
}

TEST_F(Eel, KeepsBitingWhileTheHeroStaysNearThenSinksAndHides) {
    build();
    heroAt(0, 300, 0);
    frames(9 + kBiteFrames); // rise, a whole bite
    frames();                // the bite's end: he is still near
    EXPECT_EQ(eel->state(), EEL_BITING);
    EXPECT_EQ(e().timer, kBiteFrames);
    frames(kBiteFrames);
    heroAt(0, 3000, 0);
    frames(); // the second bite's end: he has gone
    EXPECT_EQ(eel->state(), EEL_SINKING);
    EXPECT_EQ(eel->anim, EEL_ANIM_SINK);
    frames(8);
    EXPECT_EQ(eel->pos.z, 0);
    EXPECT_FALSE(hidden());
    frames();
    EXPECT_TRUE(hidden());
    EXPECT_EQ(eel->state(), EEL_HIDDEN);
}

// Besides the rise, the bite sounds whenever its animation stands on frame 22.
TEST_F(Eel, TheBiteSoundsOnFrame22) {
    build();
    heroAt(0, 300, 0);
    frames(9);
    int sounded = 0;
    for (int i = 0; i < kBiteFrames; ++i) {
        const size_t before = effects();
        frames();
        if (effects() > before) {
            ++sounded;
            EXPECT_EQ(eel->frame, 22) << "bite frame " << i;
        }
    }
    EXPECT_GE(sounded, 1);
}

TEST_F(Eel, WaitsZeroToFourFramesAfterASinkEvenWithTheHeroBesideIt) {
    build();
    heroAt(0, 300, 0);
    frames(9 + kBiteFrames);
    heroAt(0, 3000, 0);
    frames(1 + 8 + 1);
    ASSERT_TRUE(hidden());
    const int32_t pause = e().pause;
    EXPECT_GE(pause, 0);
    EXPECT_LT(pause, 5);
    heroAt(0, 100, 0);
    for (int32_t i = 0; i < pause; ++i) {
        frames();
        EXPECT_TRUE(hidden()) << "frame " << i;
    }
    frames();
    EXPECT_FALSE(hidden());
    EXPECT_EQ(eel->state(), EEL_RISING);
}

// Only the hero's attack (his class-8 sphere) kills it.
struct EelContactCase {
    const char* name;
    uint8_t cls;
    bool fromHero;
    bool killed;
};
class EelContact : public Eel, public ::testing::WithParamInterface<EelContactCase> {};

TEST_P(EelContact, DiesOnlyToTheHerosAttack) {
    const EelContactCase& c = GetParam();
    build();
    ObjectRef ref;
    objectRefSet(&ref, eel);
    hit(eel, CONTACT_SPHERE, c.cls, c.fromHero ? nullptr : eel);
    frames(3);
    EXPECT_EQ(objectRefGet(ref) == nullptr, c.killed);
}

INSTANTIATE_TEST_SUITE_P(Cases, EelContact,
                         ::testing::Values(EelContactCase{"HeroAttack", 8, true, true},
                                           EelContactCase{"HeroBody", 5, true, false},
                                           EelContactCase{"OtherObject", 8, false, false}),
                         CaseName());

// ---- Steam vent ----------------------------------------------------------------------------------

class Vent : public ScifiTest {
  protected:
    Object* vent = nullptr;
    // A vent at the origin facing up; `block` its parameter words (none when empty).
    void build(std::vector<int16_t> block = {}) {
        const uint32_t t = type("stmvent_", "stmvent_");
        ScriptTypeSpec spray;
        spray.name = "sprysht_";
        // Its second model is the harmless vent's.
        ModelSpec m;
        addBoxSegment(m, {-20, -20, -20}, {20, 20, 20}, 0x2080C0E0, 0, -1);
        spray.models = {m, m};
        level().type(spray);
        const uint32_t p = level().place(t, 0, 0, 0);
        blockOfWords(p, block);
        loadWithAir();
        vent = spawn(p);
        ASSERT_NE(vent, nullptr);
    }
    StmventData& v() { return scriptData<StmventData>(vent); }
    int clouds() const {
        int n = 0;
        for (Addr32 a = gFxSystem->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
            if (ptr32<FxParticle>(a)->update == stmventSprayUpdate) ++n;
        return n;
    }
    // Frames that puffed among the next n (the clouds are not run: none dies meanwhile).
    std::vector<int> puffFrames(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            const int before = clouds();
            frames();
            if (clouds() > before) out.push_back(i);
        }
        return out;
    }
};

TEST_F(Vent, WithoutABlockPuffsOn59OfEvery120Frames) {
    build();
    heroAt(0, 3000, 0);
    const std::vector<int> puffs = puffFrames(240);
    ASSERT_EQ(puffs.size(), 2u * 59);
    EXPECT_EQ(puffs.front(), 61);
    EXPECT_EQ(puffs[58], 119);
    EXPECT_EQ(puffs[59], 120 + 61);
}

TEST_F(Vent, TheBlockSetsPhaseAndRhythm) {
    build({5, 10, 4, 0, 0, 0}); // counter starts at 5; quiet 10, puff 4: t from 11 to 13
    heroAt(0, 3000, 0);
    const std::vector<int> puffs = puffFrames(28);
    EXPECT_EQ(puffs, (std::vector<int>{6, 7, 8, 20, 21, 22}));
}

TEST_F(Vent, AContinuousVentPuffsEveryFrame) {
    build({0, 60, 60, 0, 1, 0});
    heroAt(0, 3000, 0);
    EXPECT_EQ(puffFrames(30).size(), 30u);
}

// Quiet and puff frames that add up to nothing give no rhythm to divide by: the vent stays quiet.
TEST_F(Vent, AVentWithoutARhythmStaysQuiet) {
    build({0, 0, 0, 0, 0, 0});
    heroAt(0, 3000, 0);
    EXPECT_TRUE(puffFrames(30).empty());
}

TEST_F(Vent, CloudsRiseAlongItsUpAxisAndTheHissStartsOnce) {
    build({0, 60, 60, 0, 1, 0});
    heroAt(0, 3000, 0);
    // The capture's handle of the next sound: it keeps playing.
    busySound = uint32_t((captured().of(Svc::Sound).size() + 1) % 32 + 1);
    frames();
    const FxParticle* p = ptr32<FxParticle>(gFxSystem->particleActive.next);
    // Up axis x 100 halved, and the wobbles' first step of 4096 (1 unit) each.
    EXPECT_EQ(p->velocity.x, 1);
    EXPECT_EQ(p->velocity.y, 1);
    EXPECT_EQ(p->velocity.z, 50 + 1);
    frames(5);
    const std::vector<Sound> sounds = captured().sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].id, kStmventHissSound);
    busySound = 0;
}

TEST_F(Vent, TenKnockedBackPuffFramesRestartTheRhythmAtTheQuietPhase) {
    build();
    heroAt(0, 3000, 0);
    frames(62); // t 0..61: one puff
    playerStateWord(hero) = PS_KNOCK_BACK;
    frames(9);
    EXPECT_EQ(v().knockFrames, 9);
    frames(); // the tenth
    EXPECT_EQ(v().knockFrames, 0);
    EXPECT_EQ(v().counter, 1);
    playerStateWord(hero) = 0;
    const std::vector<int> puffs = puffFrames(61);
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0], 60) << "t runs from 1 again: the puff resumes at t 61";
}

// A cloud hurts the hero within 128 horizontally and 128 vertically of its centre, unless he is
// already knocked back or the vent is harmless.
struct CloudCase {
    const char* name;
    int16_t dx, dy, dz; // the hero minus the cloud
    uint32_t heroState;
    int16_t harmless;
    bool hurts;
};
class VentCloud : public Vent, public ::testing::WithParamInterface<CloudCase> {};

TEST_P(VentCloud, HurtsAHeroItReaches) {
    const CloudCase& c = GetParam();
    build({0, 60, 60, 0, 1, c.harmless});
    startHero();
    heroAt(0, 3000, 0);
    frames();
    playerState(gs)->setI16(pst::kInvulnerable, 0);
    gs->hitPoints = 3;
    FxParticle* p = ptr32<FxParticle>(gFxSystem->particleActive.next);
    ASSERT_EQ(p->update, stmventSprayUpdate);
    const int16_t corner = p->vertices[0][0];
    heroAt(int16_t(p->position.x + p->velocity.x + c.dx), int16_t(p->position.y + p->velocity.y + c.dy),
           int16_t(p->position.z + p->velocity.z + c.dz));
    playerStateWord(hero) = c.heroState;
    stmventSprayUpdate(p, gFxSystem);
    EXPECT_EQ(std::abs(p->vertices[0][0]), std::abs(corner) + 10) << "the cloud grows";
    EXPECT_EQ(playerStateWord(hero) == PS_KNOCK_BACK && c.heroState != PS_KNOCK_BACK, c.hurts);
}

INSTANTIATE_TEST_SUITE_P(Cases, VentCloud,
                         ::testing::Values(CloudCase{"AtItsCentre", 0, 0, 0, PS_WALK, 0, true},
                                           CloudCase{"JustWithinReach", 127, 0, 127, PS_WALK, 0, true},
                                           CloudCase{"AtReach", 128, 0, 0, PS_WALK, 0, false},
                                           CloudCase{"DiagonallyOutOfReach", 91, 91, 0, PS_WALK, 0, false},
                                           CloudCase{"TooHigh", 0, 0, 128, PS_WALK, 0, false},
                                           CloudCase{"TooLow", 0, 0, -128, PS_WALK, 0, false},
                                           CloudCase{"AlreadyKnockedBack", 0, 0, 0, PS_KNOCK_BACK, 0, false},
                                           CloudCase{"HarmlessVent", 0, 0, 0, PS_WALK, 1, false}),
                         CaseName());

} // namespace
