#include "game/scripts/common/bouncer.h"

#include <algorithm>
#include <string>

#include "game/objects/objref.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// A bouncer at the origin on a rail along x (placement yaw 0): the hero is in front of it on the +y
// side (relative direction 2048) and behind it on the -y side.
class Bouncer : public ScriptTest {
  protected:
    Object* bouncer = nullptr;

    Object* build(int16_t railHalfLength, int16_t kind, int16_t z = 0, bool withParams = true) {
        const uint32_t t = type("bouncer_", "bouncer_", {30});
        const uint32_t p = level().place(t, 0, 0, z);
        if (withParams) level().params(p, ParamBlock().i16(railHalfLength).i16(kind));
        if (!load()) return nullptr;
        bouncer = spawn(p);
        return bouncer;
    }
    BouncerData& b() { return scriptData<BouncerData>(bouncer); }
    void heroJumps(bool jumping) { playerStateWord(hero) = jumping ? PS_JUMP : PS_IDLE; }
    // Frames until the waiting lunger starts its wind-up (it needs animation frame 18).
    void untilWindUp() {
        for (int i = 0; i < 40 && bouncer->state() != BOUNCER_WINDING_UP; ++i)
            frames();
    }
};

// The slider eases along its rail to the point level with the hero, within the rail's half length.
struct RailCase {
    const char* name;
    int16_t railHalfLength;
    int16_t heroX, heroY;
    int16_t restX; // where it comes to rest (y stays on the rail, 0)
};
class BouncerRail : public Bouncer, public ::testing::WithParamInterface<RailCase> {};

TEST_P(BouncerRail, SlidesLevelWithTheHeroWithinItsRail) {
    const RailCase& c = GetParam();
    ASSERT_NE(build(c.railHalfLength, BOUNCER_SLIDER), nullptr);
    heroAt(c.heroX, c.heroY, 0);
    frames(200);
    // The spring moves a quarter of what is left each frame, so it rests up to 3 units short.
    EXPECT_NEAR(bouncer->pos.x, c.restX, 3);
    EXPECT_EQ(bouncer->pos.y, 0);
    EXPECT_EQ(b().railX, bouncer->pos.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, BouncerRail,
                         ::testing::Values(RailCase{"HeroWithinTheRail", 1000, 400, 2000, 400},
                                           RailCase{"HeroPastTheRightEnd", 300, 900, 2000, 300},
                                           RailCase{"HeroPastTheLeftEndBehindIt", 300, -900, -2000, -300},
                                           RailCase{"NoRailStaysOnItsPoint", 0, 700, 2000, 0}),
                         CaseName());

// Easing: at most 64 units a frame, so a far target takes several frames.
TEST_F(Bouncer, EasesTowardTheRailPointAtMost64UnitsAFrame) {
    ASSERT_NE(build(2000, BOUNCER_SLIDER), nullptr);
    heroAt(1000, 2000, 0);
    int16_t last = 0;
    for (int i = 0; i < 30; ++i) {
        frames();
        EXPECT_LE(bouncer->pos.x - last, 64);
        EXPECT_GE(bouncer->pos.x, last);
        last = bouncer->pos.x;
    }
    EXPECT_GT(last, 0);
}

// It turns toward the hero's side by at most 256 a frame.
TEST_F(Bouncer, TurnsToFaceTheHeroAtMost256AFrame) {
    ASSERT_NE(build(0, BOUNCER_SLIDER), nullptr);
    heroAt(0, 2000, 0); // relative direction 2048
    frames();
    EXPECT_EQ(bouncer->rot.z, 256);
    frames(6);
    EXPECT_EQ(bouncer->rot.z, 7 * 256);
    frames();
    EXPECT_EQ(bouncer->rot.z, 2048);
}

// The hop countdown runs only while the hero jumps and is not reset when he lands: the sixth frame of
// jumping starts a hop, however the frames are spread over jumps.
TEST_F(Bouncer, HopsOnEverySixthFrameTheHeroSpendsJumping) {
    ASSERT_NE(build(0, BOUNCER_HOPPER, 100), nullptr);
    heroAt(0, 2000, 0);
    heroJumps(true);
    frames(3);
    heroJumps(false);
    frames(20);
    EXPECT_EQ(bouncer->pos.z, 100);
    heroJumps(true);
    frames(2);
    EXPECT_EQ(bouncer->subState(), 0);
    frames();
    EXPECT_EQ(bouncer->subState(), 1) << "the sixth jumping frame";
    // The hop's first frame: speed 128 less 12.
    EXPECT_EQ(bouncer->pos.z, 100 + 116);
    heroJumps(false);
    int frame = 0;
    while (bouncer->subState() == 1 && frame < 100) {
        frames();
        ++frame;
        EXPECT_GE(bouncer->pos.z, 100);
    }
    EXPECT_EQ(bouncer->subState(), 0);
    EXPECT_EQ(bouncer->pos.z, 100) << "it lands on its placement height";
}

TEST_F(Bouncer, TheRebounceCountsAsAJumpButNotInAnotherMovementMode) {
    ASSERT_NE(build(0, BOUNCER_HOPPER), nullptr);
    playerStateWord(hero) = PS_REBOUND;
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    frames(6);
    EXPECT_EQ(b().step, kBouncerHopCount) << "not counted outside the normal mode";
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    frames(6);
    EXPECT_EQ(bouncer->subState(), 1);
}

TEST_F(Bouncer, ASliderOfKindZeroNeverHops) {
    ASSERT_NE(build(0, BOUNCER_SLIDER), nullptr);
    heroJumps(true);
    frames(30);
    EXPECT_EQ(bouncer->subState(), 0);
    EXPECT_EQ(bouncer->pos.z, 0);
}

TEST_F(Bouncer, WithoutAParameterBlockItIsASliderOnItsPoint) {
    ASSERT_NE(build(0, 0, 0, false), nullptr);
    heroAt(800, 2000, 0);
    heroJumps(true);
    frames(30);
    EXPECT_EQ(bouncer->pos.x, 0);
    EXPECT_EQ(bouncer->subState(), 0);
}

TEST_F(Bouncer, KindTwoLoopsFramesZeroTo44) {
    const uint32_t t = type("bouncer_", "bouncer_", {60});
    const uint32_t p = level().place(t, 0, 0, 0);
    level().params(p, ParamBlock().i16(0).i16(BOUNCER_LOOPER));
    loadOrFail();
    bouncer = spawn(p);
    int16_t highest = 0;
    for (int i = 0; i < 120; ++i) {
        frames();
        highest = std::max(highest, bouncer->frame);
    }
    EXPECT_EQ(highest, 44);
}

// The lunger aims at most 1000 units away along the hero's direction, flies out in 10 frames, back in
// 10, and waits again where it started.
struct LungeCase {
    const char* name;
    int16_t heroY;
    int16_t peakY;
};
class BouncerLunge : public Bouncer, public ::testing::WithParamInterface<LungeCase> {};

TEST_P(BouncerLunge, FliesAtTheHeroAndBack) {
    ASSERT_NE(build(0, BOUNCER_LUNGER, 50), nullptr);
    heroAt(0, GetParam().heroY, 0);
    untilWindUp();
    ASSERT_EQ(bouncer->state(), BOUNCER_WINDING_UP);
    captured().clear();
    frames(kBouncerWindUpSteps);
    ASSERT_EQ(bouncer->state(), BOUNCER_LUNGING);
    EXPECT_EQ(bouncer->pos.z, 50 + kBouncerLungeRise);
    EXPECT_EQ(bouncer->frame, 28);
    frames(kBouncerLungeSteps);
    EXPECT_EQ(bouncer->state(), BOUNCER_RETURNING);
    EXPECT_EQ(bouncer->pos.x, 0);
    EXPECT_EQ(bouncer->pos.y, GetParam().peakY);
    EXPECT_EQ(bouncer->pos.z, 50);
    frames(kBouncerLungeSteps);
    EXPECT_EQ(bouncer->state(), BOUNCER_WAITING);
    EXPECT_EQ(bouncer->pos.y, 0);
    EXPECT_EQ(bouncer->pos.z, 50);
    EXPECT_EQ(bouncer->frame, kBouncerLungeFrame);
    EXPECT_GE(bouncer->rot.z, 0);
    EXPECT_LT(bouncer->rot.z, 4096);
    // The spin sound every 8 frames of the 36 spinning frames.
    ASSERT_EQ(captured().sounds().size(), 5u);
    EXPECT_EQ(captured().sounds()[0].id, kBouncerSpinSound);
    EXPECT_EQ(captured().sounds()[0].volume, 80);
    EXPECT_EQ(captured().sounds()[0].range, 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, BouncerLunge,
                         ::testing::Values(LungeCase{"FarHeroAimedAt1000", 3000, 1000},
                                           LungeCase{"NearHeroAimedAtDirectly", 600, 600}),
                         CaseName());

TEST_F(Bouncer, ALungerDoesNotWakeForAHeroBehindOrOutOfRange) {
    ASSERT_NE(build(0, BOUNCER_LUNGER), nullptr);
    heroAt(0, -2000, 0); // behind
    frames(60);
    EXPECT_EQ(bouncer->state(), BOUNCER_WAITING);
    heroAt(0, 5000, 0); // 5000 away: d² not below 25,000,000
    frames(60);
    EXPECT_EQ(bouncer->state(), BOUNCER_WAITING);
}

TEST_F(Bouncer, ALungerWhoseHeroLeavesDuringTheWindUpWaitsAgain) {
    ASSERT_NE(build(0, BOUNCER_LUNGER), nullptr);
    heroAt(0, 2000, 0);
    untilWindUp();
    ASSERT_EQ(bouncer->state(), BOUNCER_WINDING_UP);
    heroAt(0, -2000, 0);
    frames(kBouncerWindUpSteps);
    EXPECT_EQ(bouncer->state(), BOUNCER_WAITING);
    EXPECT_EQ(bouncer->pos.z, 0) << "no lunge";
}

// A lunger's step word is its lunge step while it lunges: the hero's jumps do not count it down.
TEST_F(Bouncer, TheHerosJumpsDoNotDisturbALunge) {
    ASSERT_NE(build(0, BOUNCER_LUNGER), nullptr);
    heroAt(0, 2000, 0);
    untilWindUp();
    heroJumps(true);
    frames(kBouncerWindUpSteps + 2 * kBouncerLungeSteps);
    EXPECT_EQ(bouncer->state(), BOUNCER_WAITING);
    EXPECT_EQ(bouncer->pos.y, 0);
}

// A hop under way when the lunge starts waits for it: the lunge alone places the height.
TEST_F(Bouncer, AHopWaitsWhileTheLungerLunges) {
    ASSERT_NE(build(0, BOUNCER_LUNGER, 50), nullptr);
    heroAt(0, 3000, 0);
    untilWindUp();
    ASSERT_EQ(bouncer->state(), BOUNCER_WINDING_UP);
    bouncer->subState() = 1;
    bouncer->velocity()[2] = 100;
    frames(kBouncerWindUpSteps + kBouncerLungeSteps);
    EXPECT_EQ(bouncer->pos.z, 50) << "the lunge's end height, untouched by the hop";
    frames(kBouncerLungeSteps);
    ASSERT_EQ(bouncer->state(), BOUNCER_WAITING);
    EXPECT_GT(bouncer->pos.z, 50) << "the hop goes on";
}

// Contacts from the hero: which part was touched, by what class, and the lunger's state.
struct ContactCase {
    const char* name;
    int16_t kind;
    int32_t state; // the lunger's
    int32_t part;
    uint8_t cls;
    bool killed, hurts;
};
class BouncerContact : public Bouncer, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(BouncerContact, KillsOrHurtsByPartAndClass) {
    const ContactCase& c = GetParam();
    ASSERT_NE(build(0, c.kind), nullptr);
    startHero();
    gs->hitPoints = 4;
    playerStateWord(hero) = PS_WALK;
    playerState(gs)->setI16(pst::kInvulnerable, 0);
    bouncer->state() = c.state;
    ObjectRef ref;
    objectRefSet(&ref, bouncer);
    hit(bouncer, kContactHit, c.cls, nullptr, c.part);
    EXPECT_EQ(gs->hitPoints, c.hurts ? 3 : 4);
    frames(3);
    EXPECT_EQ(objectRefGet(ref) == nullptr, c.killed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BouncerContact,
    ::testing::Values(
        ContactCase{"AttackOnPartZeroKills", BOUNCER_HOPPER, BOUNCER_WAITING, 0, 8, true, false},
        ContactCase{"AttackOnPartOneKills", BOUNCER_HOPPER, BOUNCER_WAITING, 1, 6, true, false},
        ContactCase{"AttackOnPartTwoHurts", BOUNCER_HOPPER, BOUNCER_WAITING, 2, 8, false, true},
        ContactCase{"AttackOnPartThreeDoesNothing", BOUNCER_HOPPER, BOUNCER_WAITING, 3, 8, false, false},
        ContactCase{"BodyOnPartZeroHurts", BOUNCER_HOPPER, BOUNCER_WAITING, 0, 5, false, true},
        ContactCase{"BodyOnPartOneDoesNothing", BOUNCER_HOPPER, BOUNCER_WAITING, 1, 5, false, false},
        ContactCase{"WaitingLungerAttackedOnPartZeroHurts", BOUNCER_LUNGER, BOUNCER_WAITING, 0, 8, false,
                    true},
        ContactCase{"WaitingLungerAttackedOnPartOneIsSafe", BOUNCER_LUNGER, BOUNCER_WAITING, 1, 8, false,
                    false},
        ContactCase{"LungingLungerDies", BOUNCER_LUNGER, BOUNCER_LUNGING, 0, 8, true, false},
        ContactCase{"WindingUpLungerDies", BOUNCER_LUNGER, BOUNCER_WINDING_UP, 1, 8, true, false}),
    CaseName());

TEST_F(Bouncer, ContactsFromOthersThanTheHeroAreIgnored) {
    ASSERT_NE(build(0, BOUNCER_HOPPER), nullptr);
    ObjectRef ref;
    objectRefSet(&ref, bouncer);
    hit(bouncer, kContactHit, 8, bouncer, 0);
    frames(3);
    EXPECT_NE(objectRefGet(ref), nullptr);
}

} // namespace
