#include "game/player/playerstates.h"

#include <gtest/gtest.h>

#include "player/hero_fixture.h"

#include <string>
#include <vector>

#include "game/core/pad.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/player/playerhooks.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "platform/sys/crt.h"
#include "support/casenames.h"
#include "support/fatal_trap.h"

namespace {

constexpr uint16_t kStanding = CONTACT_ON_GROUND | CONTACT_FLOOR_AHEAD;
constexpr uint16_t kInAir = CONTACT_FLOOR_AHEAD;
constexpr uint32_t kUp = PAD_UP;

// The hero with state tuning, driven frame by frame with the contact flags the movement would give.
class HeroStates : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        start(heroStatesSpec());
    }
    // One update with this frame's contact flags (the on-ground-last bit is kept from the last frame).
    void step(uint16_t contact, uint32_t pressed = 0, uint32_t held = 0) {
        ps->setI16(pst::kContactFlags, (ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND_LAST) | contact);
        frame(pressed, held);
    }
    // One update as `step`, with the raw stick pushed to (x, y) for this frame only.
    void stepWithStick(int32_t x, int32_t y, uint16_t contact, uint32_t pressed = 0, uint32_t held = 0) {
        gs->rawPads[0].x = x;
        gs->rawPads[0].y = y;
        step(contact, pressed, held);
        gs->rawPads[0].x = gs->rawPads[0].y = 0;
    }
    // Puts the hero in `state` playing `anim`, `framesLeft` frames before the animation's end.
    void enter(uint32_t state, int anim, int framesLeft = kHeroStateAnimFrames) {
        playerStateWord(hero) = state;
        hero->anim = uint8_t(anim);
        hero->frame = int16_t(heroStateAnimFrames(anim) - framesLeft);
    }
    // Puts the animation on its last frame, so that the next update wraps it.
    void atAnimEnd() { hero->frame = int16_t(heroStateAnimFrames(hero->anim) - 1); }
    uint32_t state() const { return playerStateWord(hero); }
    int32_t& vz() { return playerVelocity(hero)[2]; }
    // The gravity of the frame: the update applies it after the state handler, in the same frame, so the
    // vertical speed read after a frame is the speed the handler gave plus this.
    int32_t gravity(uint32_t offset) const { return ps->i16(offset); }
    // A live object of a type with nothing set, carrying pick-up kind `kind`.
    Object* pickup(uint32_t kind) {
        Object* obj = objectPoolTake(gs->objectList);
        ObjectDef* def = memPackNew<ObjectDef>();
        *def = ObjectDef{};
        obj->def = def;
        obj->script[0] = kind;
        return obj;
    }
    // Running at the top speed index, the stick held to the right as the run goes; the hero's speed
    // thresholds let the top step frame keep the top index, so the run lasts.
    void runAtTopSpeed() {
        HeroSpec spec = heroStatesSpec();
        spec.thresholdTable = {2, 4, 6, 8};
        start(spec);
        enter(PS_RUN, 9);
        ps->setI16(pst::kStickAngle, 1024);
        ps->setI16(pst::kSpeedIndex, ps->i16(pst::kSpeedSteps) - 1);
        ps->setI16(pst::kSpeedStepFrame, ps->i16(pst::kTopStepFrames) - 1);
    }
    bool tailShown() const {
        return rd32(ptr32<uint8_t>(ps->u32(pst::kMeshSlots), 4)) == ps->u32(pst::kTailMesh);
    }
};

// Transitions from one state on one frame --------------------------------------------------------------

struct Transition {
    const char* name;
    uint32_t from;
    int anim;
    int16_t speedIndex;
    uint16_t contact;
    uint32_t pressed, held;
    uint32_t to;
    int toAnim;
};

const Transition kTransitions[] = {
    {"IdleWithNoInputStaysIdle", PS_IDLE, 0, 0, kStanding, 0, 0, PS_IDLE, 0},
    {"IdleJumpPressedJumps", PS_IDLE, 0, 0, kStanding, PAD_JUMP, 0, PS_JUMP, 10},
    {"IdleTailWhipStandingUsesAnim11", PS_IDLE, 0, 0, kStanding, PAD_TAIL_WHIP, 0, PS_TAIL_WHIP, 11},
    {"IdleTongueLashes", PS_IDLE, 0, 0, kStanding, PAD_TONGUE, 0, PS_TONGUE, 34},
    {"IdleDuckPressedDucks", PS_IDLE, 0, 0, kStanding, PAD_DUCK, 0, PS_DUCK, 27},
    {"IdleSecondDuckButtonDucks", PS_IDLE, 0, 0, kStanding, PAD_DUCK2, 0, PS_DUCK, 27},
    {"IdleOnSlipperyGroundSlides", PS_IDLE, 0, 0, kStanding | CONTACT_SLIPPERY, 0, 0, PS_SLIDE, 23},
    {"IdleWithoutFloorAheadStandsAtTheEdge", PS_IDLE, 0, 0, CONTACT_ON_GROUND, 0, 0, PS_EDGE, 33},
    {"IdleOffTheGroundFalls", PS_IDLE, 0, 0, kInAir, 0, 0, PS_FALL, 19},
    {"WalkSlowKeepsWalking", PS_WALK, 8, 2, kStanding, 0, kUp, PS_WALK, 8},
    {"WalkAtTheRunLimitRuns", PS_WALK, 8, 3, kStanding, 0, kUp, PS_RUN, 9},
    {"WalkWithNoInputGoesIdle", PS_WALK, 8, 2, kStanding, 0, 0, PS_IDLE, 0},
    {"WalkAgainstAWallPushes", PS_WALK, 8, 2, kStanding | CONTACT_WALL_PUSH, 0, kUp, PS_PUSH, 24},
    {"WalkTailWhipMovingUsesAnim26", PS_WALK, 8, 2, kStanding, PAD_TAIL_WHIP, kUp, PS_TAIL_WHIP, 26},
    {"WalkOffTheGroundFalls", PS_WALK, 8, 2, kInAir, 0, kUp, PS_FALL, 19},
    {"RunBelowTheLimitWalks", PS_RUN, 9, 2, kStanding, 0, kUp, PS_WALK, 8},
    {"RunWithNoInputStops", PS_RUN, 9, 3, kStanding, 0, 0, PS_STOP, 17},
    {"RunJumpWithDuckHeldDuckJumps", PS_RUN, 9, 3, kStanding, PAD_JUMP, kUp | PAD_DUCK, PS_DUCK_JUMP, 32},
    {"RunTailWhipMovingUsesAnim26", PS_RUN, 9, 3, kStanding, PAD_TAIL_WHIP, kUp, PS_TAIL_WHIP, 26},
    {"PushWithTheWallGoneWalks", PS_PUSH, 24, 0, kStanding, 0, kUp, PS_WALK, 8},
    {"SlideOffSlipperyGroundStops", PS_SLIDE, 23, 0, kStanding, 0, 0, PS_STOP, 17},
    {"EdgeWithFloorAheadAgainIdles", PS_EDGE, 33, 0, kStanding, 0, 0, PS_IDLE, 0},
    {"EdgeJumpPressedJumps", PS_EDGE, 33, 0, CONTACT_ON_GROUND, PAD_JUMP, 0, PS_JUMP, 10},
    {"LandWithADirectionHeldWalks", PS_LAND, 20, 0, kStanding, 0, kUp, PS_WALK, 8},
    {"LandJumpPressedJumps", PS_LAND, 20, 0, kStanding, PAD_JUMP, 0, PS_JUMP, 10},
    {"LandWithNothingHeldKeepsLanding", PS_LAND, 20, 0, kStanding, 0, 0, PS_LAND, 20},
    // Any button held ends the landing; one that is no move leaves the hero idle.
    {"LandWithLookHeldEnds", PS_LAND, 20, 0, kStanding, 0, PAD_LOOK, PS_IDLE, 0},
    {"LandWithCameraLeftHeldEnds", PS_LAND, 20, 0, kStanding, 0, PAD_CAMERA_LT, PS_IDLE, 0},
    {"LandWithCameraRightHeldEnds", PS_LAND, 20, 0, kStanding, 0, PAD_CAMERA_RT, PS_IDLE, 0},
    {"DuckWithDuckReleasedStandsUp", PS_DUCK, 27, 0, kStanding, 0, 0, PS_STAND_UP, 28},
    {"DuckHeldKeepsDucking", PS_DUCK, 27, 0, kStanding, 0, PAD_DUCK, PS_DUCK, 27},
    {"DuckTailWhipDuckWhips", PS_DUCK, 27, 0, kStanding, PAD_TAIL_WHIP, PAD_DUCK, PS_DUCK_WHIP, 30},
    {"FallJumpPressedAfterTheWindowDives", PS_FALL, 19, 0, kInAir, PAD_JUMP, 0, PS_BOUNCE, 25},
    {"FallOntoTheGroundWithNoInputLands", PS_FALL, 19, 0, kStanding, 0, 0, PS_LAND, 20},
    {"FallOntoTheGroundSteeringWalks", PS_FALL, 19, 0, kStanding, 0, kUp, PS_WALK, 8},
};

class HeroTransition : public HeroStates, public ::testing::WithParamInterface<Transition> {};

TEST_P(HeroTransition, ReachesTheStateAndAnimationTheRulesGive) {
    const Transition& c = GetParam();
    enter(c.from, c.anim, kHeroStateAnimFrames / 2);
    ps->setI16(pst::kSpeedIndex, c.speedIndex);
    ps->setI16(pst::kFallFrames, kHeroLateJumpFrames); // a fall after a jump: no late jump
    step(c.contact, c.pressed, c.held);
    EXPECT_EQ(state(), c.to);
    EXPECT_EQ(hero->anim, c.toAnim);
}

INSTANTIATE_TEST_SUITE_P(Pad, HeroTransition, ::testing::ValuesIn(kTransitions), CaseName());

// While the hero's Object has the scripted-pad flag, the script pad drives the states and the first
// game pad is not read.
TEST_F(HeroStates, TheScriptPadDrivesTheStatesWhileTheHeroIsScripted) {
    const struct {
        const char* name;
        uint32_t pressed;
        uint32_t want;
    } cases[] = {
        {"jump", PAD_JUMP, PS_JUMP},
        {"tail whip", PAD_TAIL_WHIP, PS_TAIL_WHIP},
        {"tongue", PAD_TONGUE, PS_TONGUE},
        {"duck", PAD_DUCK, PS_DUCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enter(PS_IDLE, 0);
        hero->flags |= kPlayerHoldFlag;
        gs->scriptPads[0] = PadState{0, c.pressed, 0, 0, 0};
        ps->setI16(pst::kContactFlags, kStanding);
        frame(c.pressed == PAD_JUMP ? PAD_TAIL_WHIP : PAD_JUMP); // the first game pad, unread
        EXPECT_EQ(state(), c.want);
    }
}

TEST_F(HeroStates, StateZeroRunsTheIdleHandlerAndBit31RunsNone) {
    enter(0, 0);
    step(kStanding, PAD_JUMP);
    EXPECT_EQ(state(), PS_JUMP);
    enter(0x80000000u, 5);
    step(kStanding, PAD_JUMP);
    EXPECT_EQ(state(), 0x80000000u);
    EXPECT_EQ(hero->anim, 5);
}

// Idle animations drawn by weight -----------------------------------------------------------------------

// A seed whose first draw of rand() % 100 is `roll`.
uint32_t seedRolling(int roll) {
    for (uint32_t seed = 1;; ++seed) {
        crt::srand(seed);
        if (crt::rand() % 100 == roll) return seed;
    }
}

struct IdleRoll {
    const char* name;
    int roll;
    int anim; // weights 40, 30, 20, 10: rolls 0-40 give 0, 41-70 give 1, 71-90 give 2, 91-99 give 3
};
const IdleRoll kIdleRolls[] = {
    {"RollZeroIsAnimZero", 0, 0},         {"RollOneIsAnimZero", 1, 0},
    {"RollFortyIsAnimZero", 40, 0},       {"RollFortyOneIsAnimOne", 41, 1},
    {"RollSeventyIsAnimOne", 70, 1},      {"RollSeventyOneIsAnimTwo", 71, 2},
    {"RollNinetyIsAnimTwo", 90, 2},       {"RollNinetyOneIsAnimThree", 91, 3},
    {"RollNinetyNineIsAnimThree", 99, 3},
};

class HeroIdleChoice : public HeroStates, public ::testing::WithParamInterface<IdleRoll> {};

TEST_P(HeroIdleChoice, TheWeightsPickTheIdleAnimationAtItsEnd) {
    const IdleRoll& c = GetParam();
    enter(PS_IDLE, 0, 1);
    ps->setI16(pst::kLastIdleAnim, 7); // none of the draws repeats it
    crt::srand(seedRolling(c.roll));
    step(kStanding);
    EXPECT_EQ(state(), PS_IDLE);
    EXPECT_EQ(hero->anim, c.anim);
    EXPECT_EQ(ps->i16(pst::kLastIdleAnim), c.anim);
}

INSTANTIATE_TEST_SUITE_P(Weights, HeroIdleChoice, ::testing::ValuesIn(kIdleRolls), CaseName());

TEST_F(HeroStates, IdleDrawsAgainWhileTheChoiceRepeatsTheLastAndKeepsItAfterThree) {
    // Three rolls of 10 (anim 0, the last one): the last choice stands.
    enter(PS_IDLE, 3, 1);
    ps->setI16(pst::kLastIdleAnim, 0);
    for (uint32_t seed = 1;; ++seed) {
        crt::srand(seed);
        const int a = crt::rand() % 100, b = crt::rand() % 100, c = crt::rand() % 100;
        if (a <= 40 && b <= 40 && c <= 40) {
            crt::srand(seed);
            break;
        }
    }
    step(kStanding);
    EXPECT_EQ(hero->anim, 0);
    // A first roll repeating the last, a second giving anim 2: the second stands.
    enter(PS_IDLE, 1, 1);
    ps->setI16(pst::kLastIdleAnim, 1);
    for (uint32_t seed = 1;; ++seed) {
        crt::srand(seed);
        const int a = crt::rand() % 100, b = crt::rand() % 100;
        if (a > 40 && a <= 70 && b > 70 && b <= 90) {
            crt::srand(seed);
            break;
        }
    }
    step(kStanding);
    EXPECT_EQ(hero->anim, 2);
}

TEST_F(HeroStates, IdleAnimationSixOnlyPlaysWhileTheHeroWasInView) {
    HeroSpec spec = heroStatesSpec();
    spec.idleWeights = {10, 10, 10, 10, 10, 10, 40}; // rolls 61-99 give anim 6
    start(spec);
    for (const bool inView : {false, true}) {
        SCOPED_TRACE(inView);
        enter(PS_IDLE, 0, 1);
        ps->setI16(pst::kLastIdleAnim, 3);
        hero->flags = inView ? (hero->flags | OBJ_IN_VIEW) : (hero->flags & ~uint32_t(OBJ_IN_VIEW));
        crt::srand(seedRolling(80));
        step(kStanding);
        EXPECT_EQ(hero->anim, inView ? 6 : 0);
    }
}

// Jumps and the late-jump window ---------------------------------------------------------------------

TEST_F(HeroStates, JumpTakesOffWithTheJumpSpeedOfItsSpeedIndex) {
    const struct {
        const char* name;
        int16_t speedIndex;
        uint32_t flags;
        int16_t index, speed; // the jump table is 30, 34, 38, 42; the lowest jump index is 1
    } cases[] = {
        {"standing: raised to the lowest jump index", 0, 0, 1, 34},
        {"walking at index 2", 2, 0, 2, 38},
        {"player flag 0x200: the top index", 0, PF_FRAME_200, 3, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enter(PS_IDLE, 0);
        hero->pos = {120, -40, 16};
        ps->setI16(pst::kSpeedIndex, c.speedIndex);
        ps->setI16(pst::kFallHeight, 99);
        playerFlagsWord(hero) = (playerFlagsWord(hero) & ~uint32_t(PF_FRAME_200)) | c.flags;
        step(kStanding, PAD_JUMP);
        EXPECT_EQ(state(), PS_JUMP);
        EXPECT_EQ(hero->anim, 10);
        EXPECT_EQ(hero->frame, 0);
        EXPECT_EQ(ps->i16(pst::kSpeedIndex), c.index);
        // The step frame starts one before the index's threshold (6, 6, 8, 8).
        EXPECT_EQ(ps->i16(pst::kSpeedStepFrame), (c.index < 2 ? 6 : 8) - 1);
        EXPECT_EQ(vz(), c.speed + gravity(pst::kGravity)); // JUMP pressed, not held: the plain gravity
        EXPECT_EQ(ps->i16(pst::kTakeOff), 120);
        EXPECT_EQ(ps->i16(pst::kTakeOff + 2), -40);
        EXPECT_EQ(ps->i16(pst::kTakeOff + 4), 16);
        EXPECT_EQ(ps->i16(pst::kFallHeight), 0);
        EXPECT_EQ(ps->i16(pst::kStateTimer), 0);
    }
}

TEST_F(HeroStates, DuckJumpFromARunHalvesTheJumpSpeed) {
    enter(PS_RUN, 9);
    ps->setI16(pst::kSpeedIndex, 3);
    playerFlagsWord(hero) |= PF_IMPACT_MADE;
    step(kStanding, PAD_JUMP, kUp | PAD_DUCK);
    EXPECT_EQ(state(), PS_DUCK_JUMP);
    EXPECT_EQ(hero->anim, 32);
    EXPECT_EQ(vz(), 42 / 2 + gravity(pst::kGravityDuckJump));
    EXPECT_FALSE(playerFlagsWord(hero) & PF_IMPACT_MADE);
}

TEST_F(HeroStates, NoJumpWhileTheHeroObjectForbidsIt) {
    enter(PS_IDLE, 0);
    hero->flags |= 0x40000;
    step(kStanding, PAD_JUMP);
    EXPECT_EQ(state(), PS_IDLE);
}

TEST_F(HeroStates, JumpLandsOnlyFromItsSecondFrame) {
    enter(PS_IDLE, 0);
    step(kStanding, PAD_JUMP);
    ASSERT_EQ(state(), PS_JUMP);
    step(kStanding); // the first frame of the jump: still jumping though on the ground
    EXPECT_EQ(state(), PS_JUMP);
    step(kStanding);
    EXPECT_EQ(state(), PS_LAND);
}

TEST_F(HeroStates, JumpHoldsItsLastFrameAndFallsWhenDescending) {
    enter(PS_JUMP, 10, 1);
    vz() = 10;
    step(kInAir);
    EXPECT_EQ(state(), PS_JUMP);
    EXPECT_EQ(hero->frame, kHeroStateAnimFrames - 1);
    vz() = -1;
    step(kInAir);
    EXPECT_EQ(state(), PS_FALL);
    EXPECT_EQ(hero->anim, 19);
    // A fall after a jump allows no late jump: JUMP dives instead.
    step(kInAir, PAD_JUMP);
    EXPECT_EQ(state(), PS_BOUNCE);
}

class HeroLateJump : public HeroStates, public ::testing::WithParamInterface<int> {};

// Walking off the edge, JUMP pressed on the n-th frame of the fall: within the late-jump frames it jumps,
// after them it dives.
TEST_P(HeroLateJump, JumpsWithinTheLateJumpFramesAfterWalkingOffAnEdge) {
    const int n = GetParam();
    enter(PS_WALK, 8);
    ps->setI16(pst::kSpeedIndex, 2);
    step(kStanding, 0, kUp);
    step(kInAir, 0, kUp); // off the edge
    ASSERT_EQ(state(), PS_FALL);
    EXPECT_EQ(ps->i16(pst::kFallFrames), 0);
    for (int i = 1; i < n; ++i)
        step(kInAir, 0, kUp);
    ASSERT_EQ(state(), PS_FALL);
    step(kInAir, PAD_JUMP, kUp);
    EXPECT_EQ(state(), n <= kHeroLateJumpFrames ? PS_JUMP : PS_BOUNCE);
}

INSTANTIATE_TEST_SUITE_P(FallFrame, HeroLateJump,
                         ::testing::Values(1, kHeroLateJumpFrames, kHeroLateJumpFrames + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Frame" + std::to_string(info.param);
                         });

// Dive and rebound -----------------------------------------------------------------------------------

TEST_F(HeroStates, DiveLandingWithJumpHeldReboundsWithTheReboundFactor) {
    enter(PS_BOUNCE, 25);
    ps->setI16(pst::kSpeedIndex, 2); // jump speed 38
    vz() = -20;
    step(kStanding, 0, PAD_JUMP);
    EXPECT_EQ(state(), PS_REBOUND);
    EXPECT_EQ(hero->anim, 18);
    EXPECT_EQ(vz(), 0 + gravity(pst::kGravityJumpHeld)); // stopped, then this frame's gravity
    EXPECT_EQ(playerCallsNamed("spawnImpactEffect"), 1);
    step(kStanding, 0, PAD_JUMP); // frame 1 of anim 18: the rebound speed
    EXPECT_EQ(state(), PS_REBOUND);
    EXPECT_EQ(vz(), (38 * 2048 >> 12) + gravity(pst::kGravityJumpHeld));
}

TEST_F(HeroStates, ReboundWithTheJumpGravityFlagTakesTheFullJumpSpeed) {
    enter(PS_REBOUND, 18, kHeroStateAnimFrames);
    ps->setI16(pst::kSpeedIndex, 2);
    playerFlagsWord(hero) |= PF_JUMP_GRAVITY;
    step(kStanding);
    EXPECT_EQ(hero->frame, 1);
    EXPECT_EQ(vz(), 38 + gravity(pst::kGravityJumpHeld)); // the flag also selects the jump-held gravity
}

TEST_F(HeroStates, ReboundDivesAgainOnlyBelowAVerticalSpeedOf32) {
    for (const int32_t speed : {31, 32}) {
        SCOPED_TRACE(speed);
        enter(PS_REBOUND, 18, 4);
        vz() = speed;
        step(kInAir, PAD_JUMP);
        EXPECT_EQ(state(), speed < 32 ? PS_BOUNCE : PS_REBOUND);
    }
}

TEST_F(HeroStates, DiveLandingWithoutJumpLandsHighOrLow) {
    for (const int16_t fallStart : {1024, 1025}) {
        SCOPED_TRACE(fallStart);
        enter(PS_BOUNCE, 25);
        hero->pos.z = 0;
        ps->setI16(pst::kFallStartZ, fallStart);
        step(kStanding);
        EXPECT_EQ(state(), PS_LAND);
        EXPECT_EQ(hero->anim, fallStart >= 1025 ? 37 : 20);
        EXPECT_TRUE(tailShown());
    }
}

// Tail whip, tongue, duck, land, stop and skid -------------------------------------------------------

TEST_F(HeroStates, TailWhipShowsTheTailAndEndsBackInIdle) {
    enter(PS_IDLE, 0);
    playerFlagsWord(hero) |= PF_IMPACT_MADE | PF_HIT_ANIMATED;
    step(kStanding, PAD_TAIL_WHIP);
    ASSERT_EQ(state(), PS_TAIL_WHIP);
    EXPECT_FALSE(playerFlagsWord(hero) & (PF_IMPACT_MADE | PF_HIT_ANIMATED));
    for (int i = 1; i < kHeroStateAnimFrames; ++i) {
        step(kStanding);
        EXPECT_EQ(state(), PS_TAIL_WHIP);
        EXPECT_TRUE(tailShown());
    }
    step(kStanding); // the animation ends: walk, and with no input idle
    EXPECT_EQ(state(), PS_IDLE);
    EXPECT_EQ(hero->anim, 0);
}

TEST_F(HeroStates, TailWhipThatStruckAnAnimatedObjectAsksForAVoiceOnLevelsWithOne) {
    enter(PS_TAIL_WHIP, 11);
    playerFlagsWord(hero) |= PF_HIT_ANIMATED;
    step(kStanding);
    EXPECT_EQ(playerCallsNamed("voiceMaybePlay"), 0);
    gPlayerStateNeighbours.levelVoiceEntry = [](GameState*) { return int32_t(3); };
    step(kStanding);
    EXPECT_EQ(playerCallsNamed("voiceMaybePlay"), 1);
}

TEST_F(HeroStates, TongueHoldsTheStickAndEndsIdleWhenNothingWasCaught) {
    enter(PS_IDLE, 0);
    step(kStanding, PAD_TONGUE);
    ASSERT_EQ(state(), PS_TONGUE);
    ps->setI16(pst::kSpeedIndex, 2);
    playerStateTongue(hero, gs, ps, &gs->pads[0]); // the handler itself holds the stick
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 0);
    hero->flags &= ~kPlayerHoldFlag;
    step(kStanding);
    for (int i = 2; i < kHeroTongueFrames; ++i)
        step(kStanding);
    EXPECT_EQ(state(), PS_TONGUE);
    step(kStanding);
    EXPECT_EQ(state(), PS_IDLE);
    EXPECT_EQ(hero->anim, 0);
}

TEST_F(HeroStates, ATongueRequestFlagLashesWithoutTheButton) {
    enter(PS_IDLE, 0);
    playerFlagsWord(hero) |= PF_TONGUE_ASKED;
    step(kStanding);
    EXPECT_EQ(state(), PS_TONGUE);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_TONGUE_ASKED);
}

TEST_F(HeroStates, TongueWithACatchEatsItAtTheEnd) {
    Object* caught = pickup(0); // a hit point
    gs->hitPoints = 2;
    enter(PS_TONGUE, 34, 1);
    ps->setU32(pst::kShield, addr32(caught));
    step(kStanding);
    EXPECT_EQ(state(), PS_TONGUE);
    EXPECT_EQ(hero->anim, 35);
    EXPECT_EQ(ps->u32(pst::kShield), 0u);
    EXPECT_EQ(gs->hitPoints, 3);
}

TEST_F(HeroStates, EatenPickupsRaiseHitPointsToFourAndLivesToNinetyNine) {
    const struct {
        const char* name;
        uint32_t kind;
        int32_t hitPoints, lives, wantHitPoints, wantLives;
    } cases[] = {
        {"hit point from 3", 0, 3, 5, 4, 5},    {"hit point at 4", 0, 4, 5, 4, 5},
        {"life from 98", 4, 2, 98, 2, 99},      {"life at 99", 4, 2, 99, 2, 99},
        {"kind 3 does nothing", 3, 2, 5, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object* eaten = pickup(c.kind);
        gs->hitPoints = c.hitPoints;
        gs->lives = c.lives;
        playerTonguePickup(eaten, gs);
        EXPECT_NE(eaten->process, nullptr) << "the eaten object is dying";
        EXPECT_EQ(gs->hitPoints, c.wantHitPoints);
        EXPECT_EQ(gs->lives, c.wantLives);
    }
}

// The tongue eats a collectible (a type bound to a row tagged as one) by running the first collectible's
// collide operation on it, with a contact record whose other party is the hero; other objects it leaves
// alone, whatever their collide operation.
TEST_F(HeroStates, TheTongueEatsOnlyCollectiblesThroughTheirCollideOperation) {
    static Object* sEaten = nullptr;
    static Object* sBy = nullptr;
    sEaten = sBy = nullptr;
    const ObjectOp cola = [](Object* obj, GameState*) {
        sEaten = obj;
        sBy = obj->collision->other;
    };
    const ObjectOp colc = [](Object*, GameState*) {};
    gCollectibleCollide[0] = cola;
    gCollectibleCollide[2] = colc;
    const ObjectScript rows[] = {
        {"thing___", nullptr, nullptr, nullptr, colc},
        {"colc____", nullptr, nullptr, nullptr, colc, SCRIPT_TAG_COLLECTABLE},
        {},
    };
    objectScriptsInstall(rows);
    CollisionRecord touched{};
    touched.thisKind = CONTACT_SPHERE;
    for (const bool collectible : {false, true}) {
        SCOPED_TRACE(collectible);
        Object* candidate = pickup(0);
        candidate->def->setScriptRow(collectible ? 1 : 0);
        candidate->collide = colc;
        candidate->collision = &touched;
        playerTongueEat(candidate, gs);
        EXPECT_EQ(sEaten, collectible ? candidate : nullptr);
        EXPECT_EQ(sBy, collectible ? hero : nullptr);
        EXPECT_EQ(candidate->collision, &touched) << "its own record is put back";
    }
    objectScriptsInstall(nullptr);
}

TEST_F(HeroStates, DuckCrouchesAtItsEndAndStandsUpIntoIdle) {
    enter(PS_IDLE, 0);
    step(kStanding, PAD_DUCK, PAD_DUCK);
    ASSERT_EQ(state(), PS_DUCK);
    for (int i = 1; i < kHeroStateAnimFrames; ++i)
        step(kStanding, 0, PAD_DUCK);
    EXPECT_EQ(hero->anim, 27);
    step(kStanding, 0, PAD_DUCK);
    EXPECT_EQ(hero->anim, 29); // the held crouch
    EXPECT_EQ(hero->frame, 0);
    step(kStanding);
    EXPECT_EQ(state(), PS_STAND_UP);
    EXPECT_EQ(hero->anim, 28);
    for (int i = 1; i < kHeroStateAnimFrames; ++i)
        step(kStanding);
    EXPECT_EQ(state(), PS_STAND_UP);
    step(kStanding);
    EXPECT_EQ(state(), PS_IDLE);
}

TEST_F(HeroStates, APendingPrizeStandsTheDuckingHeroUp) {
    enter(PS_DUCK, 29);
    playerFlagsWord(hero) |= PF_PRIZE_PENDING;
    step(kStanding, 0, PAD_DUCK);
    EXPECT_EQ(state(), PS_STAND_UP);
}

TEST_F(HeroStates, LandEndsInWalkThenIdle) {
    enter(PS_LAND, 20, 1);
    ps->setI16(pst::kSpeedIndex, 3);
    step(kStanding);
    EXPECT_EQ(state(), PS_IDLE);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 0);
}

TEST_F(HeroStates, SkidNeedsStickAnglesDifferingBy1422AtTheStopSpeed) {
    // The stick pushed right reads as angle 1024 this frame; the steering makes the last ground frame's
    // angle (+124) the one compared, as the stick was held last frame too.
    constexpr int16_t kRight = 1024;
    const struct {
        const char* name;
        int16_t speedIndex, angle, lastAngle;
        uint32_t want;
    } cases[] = {
        {"difference 1422", 3, kRight, kRight + 1422, PS_SKID},
        {"difference 1421", 3, kRight, kRight + 1421, PS_RUN},
        {"below the stop speed index", 1, kRight, kRight + 2048, PS_WALK},
        {"no last angle", 3, kRight, 0, PS_RUN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enter(PS_RUN, 9, 4);
        ps->setI16(pst::kSpeedIndex, c.speedIndex);
        ps->setI16(pst::kStickAngle, c.angle);
        ps->setI16(pst::kStickAngle3, c.lastAngle);
        stepWithStick(127, 0, kStanding, 0, kUp);
        EXPECT_EQ(ps->i16(pst::kStickAngle), c.angle);
        EXPECT_EQ(ps->i16(pst::kStickAngle2), c.lastAngle);
        EXPECT_EQ(state(), c.want);
    }
}

TEST_F(HeroStates, SkidEndsRunningAtTopSpeedAlongTheWantedHeading) {
    // The handler alone: the same frame's move step re-derives the speed index from the step frame.
    enter(PS_SKID, 36, 1);
    ps->setI16(pst::kWantedHeading, 3000);
    ps->setI16(pst::kWallFrames, 12);
    hero->flags2 |= OBJ2_ANIM_ENDED;
    gs->pads[0] = PadState{kUp, 0, 0, 0, 0};
    playerStateSkid(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(state(), PS_RUN);
    EXPECT_EQ(hero->anim, 9);
    EXPECT_EQ(ps->i16(pst::kHeading), 3000);
    EXPECT_EQ(ps->i16(pst::kTargetHeading), 3000);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 3);
    EXPECT_EQ(ps->i16(pst::kSpeedStepFrame), 8 - 1);
    EXPECT_EQ(ps->i16(pst::kWallFrames), 0);

    // A whole frame, the stick still held as when the skid began (the steering leaves the skid's stick
    // angle and wanted heading alone): the hero runs on along the wanted heading at the top step frame.
    enter(PS_SKID, 36, 1);
    ps->setI16(pst::kWantedHeading, 3000);
    ps->setI16(pst::kStickAngle, 1024);
    ps->setI16(pst::kWallFrames, 12);
    stepWithStick(127, 0, kStanding, 0, kUp);
    EXPECT_EQ(state(), PS_RUN);
    EXPECT_EQ(hero->anim, 9);
    EXPECT_EQ(ps->i16(pst::kHeading), 3000);
    EXPECT_EQ(ps->i16(pst::kTargetHeading), 3000);
    EXPECT_EQ(ps->i16(pst::kSpeedStepFrame), 8 - 1);
    EXPECT_EQ(ps->i16(pst::kWallFrames), 0);
}

// A run puffs dust in its first three frames only, also once its state timer (an i16) has counted
// past 32767: the run below starts three frames short of that.
TEST_F(HeroStates, DustPuffsOnlyInTheFirstThreeFramesOfARunHoweverLong) {
    FxSystem* fx = memPackNew<FxSystem>();
    fxInit(fx);
    gFxSystem = fx;
    auto particles = [fx] {
        int n = 0;
        for (Addr32 a = fx->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
            ++n;
        return n;
    };
    struct Case {
        int16_t timer;
        std::vector<bool> puffs; // by frame
    };
    for (const Case& c : {Case{0, {true, true, true, false, false, false, false, false}},
                          Case{INT16_MAX - 2, std::vector<bool>(8, false)}}) {
        runAtTopSpeed();
        gPlayerDustModel = defModel(hero->def, 0); // the hero's model stands in for the level's dust
        ps->setI16(pst::kStateTimer, c.timer);
        std::vector<bool> puffs;
        for (size_t f = 0; f < c.puffs.size(); ++f) {
            const int before = particles();
            stepWithStick(127, 0, kStanding, 0, kUp);
            ASSERT_EQ(state(), PS_RUN);
            puffs.push_back(particles() > before);
        }
        EXPECT_EQ(puffs, c.puffs) << "timer " << c.timer;
    }
    gPlayerDustModel = nullptr;
    gFxSystem = nullptr;
}

// A jump into a wall bumps after more than 30 frames of running, however long the run: its counter
// (an i16) starts three frames short of 32767 and the run goes on past it.
TEST_F(HeroStates, AJumpIntoAWallBumpsAfterARunOfAnyLength) {
    runAtTopSpeed();
    ps->setI16(pst::kWallFrames, INT16_MAX - 2);
    for (int f = 0; f < 6; ++f)
        stepWithStick(127, 0, kStanding, 0, kUp);
    ASSERT_EQ(state(), PS_RUN);
    // The jump's handler alone, against a wall facing +x that the hero has come 300 toward.
    enter(PS_JUMP, 10);
    ps->setI16(pst::kSpeedIndex, 3);
    ps->setI16(pst::kContactFlags, CONTACT_WALL_PUSH);
    ps->setI16(pst::kTakeOff, int16_t(hero->pos.x + 300));
    ps->setI16(pst::kTakeOff + 2, hero->pos.y);
    gPlayerContact.normal = {4096, 0, 0};
    gs->pads[0] = PadState{};
    playerStateJump(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(state(), PS_WALL_BUMP);
}

TEST_F(HeroStates, StopBrakesWhileItsAnimationRunsWithoutInput) {
    enter(PS_STOP, 17);
    step(kStanding);
    EXPECT_EQ(state(), PS_STOP);
    step(kStanding, 0, kUp); // steering again: back to walking
    EXPECT_EQ(state(), PS_WALK);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 0);
}

// Impulses, blinking, squash -------------------------------------------------------------------------

TEST_F(HeroStates, DampImpulseMovesAndDecaysEachAxisToZero) {
    hero->pos = {0, 0, 0};
    ps->setI16(pst::kImpulse, 10);
    ps->setI16(pst::kImpulse + 2, -5);
    ps->setI16(pst::kImpulse + 4, 7);
    ps->setI16(pst::kImpulseDamping, -4);
    ps->setI16(pst::kImpulseDamping + 2, 3);
    ps->setI16(pst::kImpulseDamping + 4, 0);
    playerDampImpulse(hero, gs, ps);
    EXPECT_EQ(hero->pos.x, 10);
    EXPECT_EQ(hero->pos.y, -5);
    EXPECT_EQ(hero->pos.z, 7);
    EXPECT_EQ(ps->i16(pst::kImpulse), 6);     // |10 - 4| > 4
    EXPECT_EQ(ps->i16(pst::kImpulse + 2), 0); // |-5 + 3| = 2 is not above 3: both stop
    EXPECT_EQ(ps->i16(pst::kImpulseDamping + 2), 0);
    EXPECT_EQ(ps->i16(pst::kImpulse + 4), 0); // no damping: stops at once
    playerDampImpulse(hero, gs, ps);
    EXPECT_EQ(hero->pos.x, 16);
    EXPECT_EQ(ps->i16(pst::kImpulse), 0); // |6 - 4| = 2 is not above 4
}

TEST_F(HeroStates, HurtEndsWalkingAndInvulnerable) {
    enter(PS_HURT, 40, 1);
    step(kStanding, 0, kUp);
    EXPECT_EQ(state(), PS_WALK);
    EXPECT_EQ(hero->anim, 8);
    EXPECT_GE(ps->i16(pst::kInvulnerable), kPlayerInvulnerableFrames - 1);
}

TEST_F(HeroStates, WallBumpEndsDazedOnTheGroundWithStars) {
    enter(PS_WALL_BUMP, 48, 1);
    step(kStanding);
    EXPECT_EQ(state(), PS_IDLE);
    EXPECT_EQ(hero->anim, 40);
    ASSERT_EQ(playerCallsNamed("objectSpawnStars"), 1);
}

TEST_F(HeroStates, LaunchLandsOnlyOnceTheImpulseHasDiedAway) {
    enter(PS_LAUNCH, 19);
    ps->setI16(pst::kStateTimer, 1);
    ps->setI16(pst::kImpulse, 20); // 20, then 12, then stopped (|12 - 8| is not above 8)
    ps->setI16(pst::kImpulseDamping, -8);
    step(kStanding);
    EXPECT_EQ(state(), PS_LAUNCH) << "the impulse was still moving the hero this frame";
    step(kStanding);
    EXPECT_EQ(state(), PS_LAND);
}

TEST_F(HeroStates, KnockBackInItsOwnAnimationAsksForItsVoice) {
    enter(PS_KNOCK_BACK, 46);
    step(kInAir);
    ASSERT_EQ(playerCallsNamed("voiceMaybePlay"), 1);
    for (int32_t i = 0; i < playerCallCount(); ++i)
        if (std::string(playerCall(i).name) == "voiceMaybePlay") {
            EXPECT_EQ(playerCall(i).a, 81);
            EXPECT_EQ(playerCall(i).b, 100);
        }
}

TEST_F(HeroStates, RecoverEndsInNormalModeWalkingThenIdle) {
    enter(PS_RECOVER, 38, 1);
    ps->setI16(pst::kStickAngle, 300);
    ps->setI16(pst::kSpeedIndex, 2);
    step(kStanding);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(ps->i16(pst::kStickAngle), 0);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 0);
    EXPECT_EQ(state(), PS_IDLE);
}

TEST_F(HeroStates, ShowPrizeRunsThePrizeAndPausesTheTimers) {
    static int runs = 0;
    runs = 0;
    Object* prize = objectPoolTake(gs->objectList);
    prize->process = [](Object*, GameState*) { ++runs; };
    ps->setU32(pst::kPrizeObject, addr32(prize));
    enter(PS_SHOW_PRIZE, 52);
    ps->setI16(pst::kSpeedIndex, 3);
    step(kStanding);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(gs->stateFlags & 0x8000000);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 0);
    EXPECT_EQ(state(), PS_SHOW_PRIZE) << "only the prize's own script ends the show";
}

TEST_F(HeroStates, DuckWhipReturnsToTheCrouch) {
    enter(PS_DUCK_WHIP, 30, 1);
    step(kStanding, 0, PAD_DUCK);
    EXPECT_EQ(state(), PS_DUCK);
    EXPECT_EQ(hero->anim, 29);
}

// The file ------------------------------------------------------------------------------------------

TEST_F(Hero, RefusesIdleWeightsRunningPastTheEnd) {
    HeroSpec spec = heroStatesSpec();
    spec.lookPose = spec.trailBuffer = false;
    loadHero(spec);
    const Addr32 image = addr32(hero->def);
    const Addr32 weights = ps->u32(pst::kIdleWeights);
    ASSERT_NE(weights, 0u);
    const std::string path = (dir.path() / "vuz.dfx").string();
    // An image that ends before the list's ending 0 (after four weights).
    const std::string message =
        expectFatal([&] { playerValidateHeroImage(path.c_str(), image, weights + 6 - image); }).message;
    EXPECT_NE(message.find(path), std::string::npos);
    EXPECT_NE(message.find("idle weights"), std::string::npos);
}

} // namespace
