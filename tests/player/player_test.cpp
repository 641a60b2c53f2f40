/*
 * Checks the player module against the reference hero on a small test level, from the set-up
 * values through the per-frame update to the loading of the hero's model file. Hero tests usually
 * call start(), which loads hero and level and runs the level set-up. They then change the hero,
 * its PlayerState or the GameState, and run either a whole update through frame() or one step
 * directly. The HeroFile tests write altered files and read the message of the fatal stop. The
 * WhackEffect tests need no hero and use just the memory pack, the spawn table and the render
 * services. Because much of this state is global, the fixtures reset what they touch.
 */
#include "game/player/player.h"

#include <gtest/gtest.h>

#include "player/hero_fixture.h"

#include <cstring>
#include <string>

#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/playerhooks.h"
#include "game/render/hud.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "platform/sys/crt.h"
#include "platform/sys/fixedrecords.h"
#include "support/fakesys.h"
#include "support/fatal_trap.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/demodata.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/imagewriter.h"

namespace {

// A level type with only its name set.
LevelTypeSpec typeNamed(const char* name) {
    LevelTypeSpec t;
    t.name = name;
    return t;
}

// The tests combine this bit with PAD_LEFT or PAD_RIGHT in one pressed word, so a single frame
// delivers both.
constexpr uint32_t kPadDebugWarp = 0x20000000;

// Scripts keep the player's address in their words (a rider, a target), so every program that links the
// game must place the record alike, whatever static records it took before: the game, its tools and
// the tests then hash and replay the same states.
TEST(HeroRecord, StandsAtTheFirstFixedAddressWhateverWasAllocatedFirst) {
    // An allocation is made ahead of the first look at the record, so a record placed simply in
    // order of allocation would miss the base address and fail here.
    space32::allocStatic(64);
    EXPECT_EQ(addr32(playerObject()), space32::kFixedBase);
    // Later static allocations must land beyond the end of the record, or they would overlap its
    // fields.
    EXPECT_GT(space32::allocStatic(4), space32::kFixedBase + sizeof(Object));
}

TEST_F(Hero, SetUpPlacesTheHeroAtTheLevelStartWithTheListedValues) {
    start();
    EXPECT_EQ(hero->pos.x, 0);
    EXPECT_EQ(hero->pos.y, 0);
    EXPECT_EQ(hero->pos.z, 0);
    // The reference position and ground height start equal to the position, so the first frame
    // sees no earlier step and no height above the ground.
    EXPECT_EQ(hero->refPos.z, hero->pos.z);
    EXPECT_EQ(hero->groundZ, hero->pos.z);
    EXPECT_EQ(hero->rot.x, 0);
    EXPECT_EQ(hero->rot.y, 0);
    // A full turn is 4096 units, so 2048 faces the hero half a turn from zero.
    EXPECT_EQ(hero->rot.z, 2048);
    for (int16_t s : {hero->scale.x, hero->scale.y, hero->scale.z})
        EXPECT_EQ(s, 4096);
    EXPECT_EQ(hero->anim, 8);
    EXPECT_EQ(hero->frame, 0);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(playerStateWord(hero), PS_WALK);
    // The two speed words take the last speed-table entry; the terminal speed is +10.
    EXPECT_EQ(int32_t(hero->script[kPlayerSpeedWordA]), 20);
    EXPECT_EQ(int32_t(hero->script[kPlayerSpeedWordB]), 20);
    EXPECT_EQ(int32_t(hero->script[kPlayerTerminalWord]), 60);
    EXPECT_EQ(hero->collide, &playerCollide);
    EXPECT_EQ(hero->draw, &playerSegmentHook);
    // The points are the look pose itself and not a copy, which is why the lip-sync test can read
    // the jaw through hero->points.
    EXPECT_EQ(addr32(hero->points), ps->u32(pst::kLookPose));
    // Masking limits the check to the two bits named in 0x480; other flags may stand either way.
    EXPECT_EQ(hero->flags & 0x480u, 0x480u);
    EXPECT_EQ(hero->flags2 & 0x48u, 0x48u);

    EXPECT_EQ(ps->i16(pst::kHeading), 2048);
    // The target equals the heading, so the hero has no turn left to make when play begins.
    EXPECT_EQ(ps->i16(pst::kTargetHeading), 2048);
    // +160 = last threshold (8); +164 = (40 - 8) / 8 = 4; +162 = 8 / 4 = 2.
    EXPECT_EQ(ps->i16(pst::kTopStepFrames), 8);
    EXPECT_EQ(ps->i16(pst::kSpeedDerivedB), 4);
    EXPECT_EQ(ps->i16(pst::kSpeedDerivedA), 2);
    EXPECT_EQ(ps->u16(pst::kContactFlags), 145);
    EXPECT_EQ(ps->i16(pst::kSpeedFactor), 4096);
    EXPECT_EQ(ps->i32(pst::kPitDepth), kHeroTestPitDepth);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 0); // no "hud_____" type

    EXPECT_EQ(gs->hitPoints, 3);
    EXPECT_EQ(gs->fallSpeed, -4);
    // Without an "intro___" type the collect tier is 1 and the HUD is refreshed.
    EXPECT_EQ(gs->playerLevelWord, 1u);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_HUD_REFRESH);

    // The near model is the first word of the definition's model table, the same word that the
    // level-of-detail choice later overwrites.
    EXPECT_EQ(ps->u32(pst::kNearModel), rd32(ptr32<uint8_t>(hero->def->modelTable(), 4)));
    EXPECT_EQ(nearModel()->radius(), kPlayerModelRadius);
    EXPECT_EQ(ps->u32(pst::kMiddleModel), 0u);
    EXPECT_EQ(ps->u32(pst::kFarModel), 0u);
}

TEST_F(Hero, SetUpKeepsOnlyTheLastingPlayerFlagsAndRaisesHitPoints) {
    // The steps of start() are written out because the flags and hit points have to be changed
    // after the hero is bound but before the level set-up runs.
    loadHero(referenceHeroSpec());
    loadLevel(heroTestLevelSpec());
    gs->player = hero;
    // Nearly all bits go in set, and two of them must come out again. PF_HUD_REFRESH is held back
    // from the input, so finding it in the result proves that the set-up raised it.
    playerFlagsWord(hero) = 0xFFFFFFFFu & ~(PF_SILVER_1 | PF_SILVER_2 | PF_POWER_UNLOCKED | PF_HUD_REFRESH);
    gs->hitPoints = 4;
    callPlayerLevelSetup(gs);
    EXPECT_EQ(playerFlagsWord(hero), PF_NO_LIFE_LOST | PF_SKIP_FRAME | PF_HUD_REFRESH);
    EXPECT_EQ(gs->hitPoints, 4); // never lowered
}

TEST_F(Hero, ZeroDivisorsFromTheDataGiveZero) {
    HeroSpec spec = referenceHeroSpec();
    // The last threshold becomes 0 where the reference has 8. Integer division by zero is
    // undefined in C++, so the values derived from it must come out as 0 without the division
    // being made.
    spec.thresholdTable = {6, 6, 8, 0}; // +160 = 0
    start(spec);
    EXPECT_EQ(ps->i16(pst::kTopStepFrames), 0);
    EXPECT_EQ(ps->i16(pst::kSpeedDerivedB), 0);
    EXPECT_EQ(ps->i16(pst::kSpeedDerivedA), 0);
}

TEST_F(Hero, HudTypeGivesInvulnerabilityAndAnIntroLeavesTheTierAlone) {
    LevelSpec level = heroTestLevelSpec();
    // Assigning the list, not appending to it, leaves the level with exactly these two types.
    level.types = {typeNamed("hud_____"), typeNamed("intro___")};
    start(referenceHeroSpec(), level);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
    // The set-up writes tier 1 when the intro type is absent; here the 0 from before must survive,
    // and with it the HUD refresh flag stays clear.
    EXPECT_EQ(gs->playerLevelWord, 0u);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_HUD_REFRESH);
}

TEST_F(Hero, MeshSlotsHideTailAndSecondMeshAndShowTheHead) {
    start();
    EXPECT_EQ(ps->i16(pst::kHeadSegment), kHeroHeadSegment);
    EXPECT_EQ(ps->i16(pst::kTailSegment), kHeroTailSegment);
    EXPECT_EQ(ps->i16(pst::kSecondSegment), kHeroTongueSegment);
    // The meshes are checked after an update, since drawn() reads the polygon ranges as the frame
    // left them.
    frame();
    EXPECT_FALSE(drawn(kHeroTailSegment));
    EXPECT_FALSE(drawn(kHeroTongueSegment));
    EXPECT_TRUE(drawn(kHeroHeadSegment));
    EXPECT_TRUE(drawn(kHeroBodySegment));
    // Without middle and far models their slots alias the near ones.
    EXPECT_EQ(ps->u32(pst::kMeshSlots + 12), ps->u32(pst::kMeshSlots));
    // Showing the meshes restores their polygon ranges at once, without waiting for an update.
    playerShowTailMeshes(ps);
    EXPECT_TRUE(drawn(kHeroTailSegment));
    EXPECT_TRUE(drawn(kHeroTongueSegment));
    // The next update hides the tail again, so code that wants it visible has to show it after
    // each update.
    frame();
    EXPECT_FALSE(drawn(kHeroTailSegment));
}

TEST_F(Hero, AMissingSegmentKindLeavesItsSlotUnbound) {
    HeroSpec spec = referenceHeroSpec();
    // With kind -1 the segment no longer matches the kind looked for, so the search ends with
    // index -1 and a zero slot word.
    spec.model.segments[kHeroTongueSegment].kind = -1;
    start(spec);
    EXPECT_EQ(ps->i16(pst::kSecondSegment), -1);
    EXPECT_EQ(ps->u32(pst::kMeshSlots + 4), 0u);
    // The update must pass over the zero slot word: following it as an address would touch memory
    // that belongs to no segment.
    frame();
    EXPECT_TRUE(drawn(kHeroTongueSegment)); // never emptied
    EXPECT_FALSE(drawn(kHeroTailSegment));
}

// Mode dispatch: each handler leaves its own mark; the held mode calls nothing.
TEST_F(Hero, TheUpdateDispatchesOnTheMovementMode) {
    start();
    // The shadow bit is cleared first, so finding it set afterwards shows that the normal handler
    // ran.
    hero->flags2 &= ~uint32_t(OBJ2_CASTS_SHADOW);
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    ps->setI16(pst::kContactFlags, CONTACT_ON_GROUND);
    frame();
    // Normal mode: shadow on, yaw follows the heading, on-ground copied to on-ground-last.
    EXPECT_TRUE(hero->flags2 & OBJ2_CASTS_SHADOW);
    EXPECT_EQ(hero->rot.z, ps->i16(pst::kHeading));

    playerMovementMode(hero) = PLAYER_MODE_WALL;
    // Animation 3 is merely a start value that differs from 14, which makes the handler's change
    // visible.
    hero->anim = 3;
    frame();
    EXPECT_EQ(hero->anim, 14); // wall mode without a stick angle: clinging

    playerMovementMode(hero) = PLAYER_MODE_HELD;
    hero->anim = 3;
    // The normal handler would set this bit again; in held mode it must stay clear.
    hero->flags2 &= ~uint32_t(OBJ2_CASTS_SHADOW);
    frame();
    EXPECT_EQ(hero->anim, 3);
    EXPECT_FALSE(hero->flags2 & OBJ2_CASTS_SHADOW);
    // The held entry is null, so the dispatcher has to test the entry before calling through it.
    EXPECT_EQ(PlayerModeHandler[PLAYER_MODE_HELD], nullptr);
    EXPECT_EQ(PlayerModeHandler[PLAYER_MODE_WARP], &playerModeWarp);
}

TEST_F(Hero, StateHandlerIndexIsTheHighestSetBit) {
    // The index is the position of the top set bit: 0x400000 is 1 shifted left by 22, giving 22.
    // State 0 has no bit and shares index 0 with state 1. The value 0x80000000 must be treated as
    // unsigned to give 31.
    const struct {
        uint32_t state;
        int32_t index;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {0x8, 3}, {0x400000, 22}, {0x40000000, 30}, {0x80000000u, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(playerStateIndex(c.state), c.index) << std::hex << c.state;
    EXPECT_EQ(PlayerStateHandler[31], nullptr);
    EXPECT_EQ(PlayerStateHandler[6], PlayerStateHandler[22]); // the second fall behaves as the fall
    EXPECT_EQ(PlayerStateHandler[5], PlayerStateHandler[7]);  // bounce dive and rebound share one
}

TEST_F(Hero, NothingMovesWithoutLivesOrWhilePaused) {
    start();
    // The request stays pending through both variants; if either frame applied it, x would become
    // 10.
    playerSetPendingMove(hero, 10, 0, 0, 0);
    for (int variant = 0; variant < 2; ++variant) {
        // Each variant breaks one condition alone: first no lives in play mode, then three lives
        // while paused.
        gs->lives = variant == 0 ? 0 : 3;
        gs->gameMode = variant == 0 ? GAME_MODE_PLAY : GAME_MODE_PAUSE;
        frame();
        EXPECT_EQ(hero->pos.x, 0);
        // The early exit also comes before the camera gets the player's input, not just before the
        // movement.
        EXPECT_EQ(playerCallsNamed("cameraPlayerInput"), 0);
    }
}

TEST_F(Hero, APendingMoveIsAppliedOnceUnlessAPrizeIsShown) {
    start();
    // The first three numbers are an offset to the position and the last is added to the heading:
    // 2048 + 100 = 2148.
    playerSetPendingMove(hero, 10, -20, 30, 100);
    frame();
    EXPECT_EQ(hero->pos.x, 10);
    EXPECT_EQ(hero->pos.y, -20);
    // Nothing holds the hero up here: the frame's gravity step follows the move.
    EXPECT_EQ(hero->pos.z, 30 + referenceHeroSpec().gravity);
    EXPECT_EQ(ps->i16(pst::kHeading), 2148);
    EXPECT_EQ(ps->i16(pst::kTargetHeading), 2148);
    int16_t left[4];
    playerPendingMove(hero, left);
    EXPECT_EQ(left[0] | left[1] | left[2] | left[3], 0);
    // Had the request not been cleared when it was applied, this frame would take x from 10 to 20.
    frame();
    EXPECT_EQ(hero->pos.x, 10);

    playerStateWord(hero) = PS_SHOW_PRIZE;
    // While the prize is shown the request is held back, so x must stay 10 and not reach 15.
    playerSetPendingMove(hero, 5, 0, 0, 0);
    frame();
    EXPECT_EQ(hero->pos.x, 10);
}

TEST_F(Hero, FallingBelowThePitDepthStartsThePitDeath) {
    start();
    // Any mode other than 8 would do here; it makes the switch to 8 visible.
    gs->camera->mode = 12;
    hero->pos.z = int16_t(kHeroTestPitDepth - 1);
    frame();
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    EXPECT_EQ(gs->hitPoints, 0);
    EXPECT_EQ(hero->anim, 19);
    // The counter starts at minus the transition's length, so it has 30 steps to go before it
    // reaches zero.
    EXPECT_EQ(gs->transitionCounter, -30);
    EXPECT_EQ(gs->transitionLength, 30);
    EXPECT_EQ(gs->camera->mode, 8);
    EXPECT_EQ(playerCallsNamed("voiceMaybePlay"), 1);
}

TEST_F(Hero, NoPitDeathWhileTheDebugStartDisabledThePit) {
    start();
    // The position below is one unit under the pit depth, the same that kills in the test above,
    // so this flag alone makes the difference.
    gs->stateFlags |= kStateDebugStart;
    hero->pos.z = int16_t(kHeroTestPitDepth - 1);
    frame();
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    // The update drops the flag itself, so it does not linger after the start.
    EXPECT_FALSE(gs->stateFlags & kStateDebugStart);
}

TEST_F(Hero, BeepsComeFasterButNeverMoreOftenThanEveryThreeFrames) {
    start();
    ps->setI16(pst::kBeepCountdown, 40);
    // The high byte of the period is the number of frames between beeps, the low byte a fraction.
    // 4 << 8 is 1024; the first beep takes off 85, leaving 939 or 0x3AB, whose high byte is 3.
    ps->setI16(pst::kBeepPeriod, 4 << 8);
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(playerCallsNamed("soundPlayAt"), 1);
    EXPECT_EQ(ps->u16(pst::kBeepPeriod) >> 8, 3); // shrunk once by 85
    for (int i = 0; i < 9; ++i)
        frame();
    // Nine more frames at one beep every three add three beeps to the first, making four.
    EXPECT_EQ(playerCallsNamed("soundPlayAt"), 4);
    EXPECT_EQ(ps->u16(pst::kBeepPeriod) >> 8, 3); // a high byte below 4 no longer shrinks
}

TEST_F(Hero, LevelOfDetailByDistanceFromTheCamera) {
    start();
    const Addr32 nearM = ps->u32(pst::kNearModel);
    const Addr32 middle = memPackAlloc(44), far = memPackAlloc(44);
    // Both limits are inclusive: 1500 still takes the near model and 2500 the middle one. Without
    // a far model the middle one serves beyond 2500. Without a middle model the near one stays in
    // use even at 3000, although a far model exists.
    const struct {
        int16_t distance;
        bool withMiddle, withFar;
        Addr32 expect;
    } cases[] = {
        {1500, true, true, nearM}, {1501, true, true, middle},  {2500, true, true, middle},
        {2501, true, true, far},   {2501, true, false, middle}, {3000, false, true, nearM},
    };
    for (const auto& c : cases) {
        ps->setU32(pst::kMiddleModel, c.withMiddle ? middle : 0);
        ps->setU32(pst::kFarModel, c.withFar ? far : 0);
        // The hero stands at the origin, so moving the camera along one axis makes the distance
        // exactly the number in the case.
        gs->camera->position = SVector{0, int16_t(-c.distance), 0};
        playerSelectLevelOfDetail(hero, gs, ps);
        EXPECT_EQ(rd32(ptr32<uint8_t>(hero->def->modelTable(), 4)), c.expect) << c.distance;
    }
}

TEST_F(Hero, EyeStringsOverrideTheBlinkFrameByFrame) {
    HeroSpec spec = referenceHeroSpec();
    // There is one string per animation, and the set-up starts the hero in animation 8, so that is
    // the entry to fill.
    spec.eyeStrings.assign(size_t(spec.animCount), "");
    spec.eyeStrings[8] = "CHOX_";
    start(spec);
    // One letter is read per frame: C gives texture frame 1, H gives 2, O and X give 0.
    const int16_t expected[] = {1, 2, 0, 0};
    for (int16_t f = 0; f < 4; ++f) {
        hero->frame = f;
        // 7 is none of the expected results, so a step that wrote nothing would be caught.
        hero->texFrame = 7;
        playerUpdateBlink(hero, gs, ps);
        EXPECT_EQ(hero->texFrame, expected[f]) << f;
    }
    // '_' and frames past the string fall back to the blink countdown.
    for (int16_t f : {4, 9}) {
        hero->frame = f;
        // With the countdown at 3 the blink path shows frame 1 and counts down to 2, which tells
        // it apart from the string path.
        blinkCountdown = 3;
        playerUpdateBlink(hero, gs, ps);
        EXPECT_EQ(hero->texFrame, 1);
        EXPECT_EQ(blinkCountdown, 2);
    }
}

TEST_F(Hero, BlinkCountdownClosesHalvesAndOpens) {
    start();
    blinkCountdown = 3;
    // Countdown 3 shows 1, countdown 2 shows 2, and countdown 1 shows 0 and reaches the rest
    // state.
    const int16_t expected[] = {1, 2, 0};
    for (int16_t e : expected) {
        playerUpdateBlink(hero, gs, ps);
        EXPECT_EQ(hero->texFrame, e);
    }
    EXPECT_EQ(blinkCountdown, 0);
    // At rest a blink starts when the 15-bit random value has its low five bits clear.
    for (uint32_t seed = 0; seed < 64; ++seed) {
        // The first draw predicts the outcome; seeding again makes the update draw the very same
        // number.
        crt::srand(seed);
        const bool blink = (crt::rand() & 31) == 0;
        crt::srand(seed);
        // A blink started by the previous seed leaves 3 here, and then the update would count down
        // without drawing a random number.
        blinkCountdown = 0;
        playerUpdateBlink(hero, gs, ps);
        EXPECT_EQ(hero->texFrame, blink ? 1 : 0) << seed;
        // The frame that starts a blink already shows texture frame 1 while setting the countdown
        // to 3.
        EXPECT_EQ(blinkCountdown, blink ? 3 : 0);
    }
}

const uint8_t kLipBytes[] = {1, 5, 9};
// Kept at file scope because the fake is installed as a plain function and can't capture a local
// variable.
uint32_t gLipStart = 0;
bool fakeLipSync(const uint8_t** bytes, int32_t* count, uint32_t* startTime) {
    *bytes = kLipBytes;
    *count = 3;
    *startTime = gLipStart;
    return true;
}

TEST_F(Hero, LipSyncPutsTheJawValueIntoTheLookPose) {
    start();
    // This has to follow start(), which ends by resetting the neighbours.
    gPlayerNeighbours.voiceLipSync = fakeLipSync;
    gLipStart = 10;
    // The jaw is four times the chosen byte. With start time 10, time 10 picks the second byte, 5
    // x 4 = 20, and time 12 the third, 9 x 4 = 36. Time 1000 stays on the last byte, time 0 uses
    // the first, 1 x 4 = 4. Without a voice the jaw is 0.
    const struct {
        int32_t voice;
        uint32_t time;
        int16_t jaw;
    } cases[] = {{3, 10, 20}, {3, 12, 36}, {3, 1000, 36}, {3, 0, 4}, {0, 12, 0}};
    for (const auto& c : cases) {
        voiceState = c.voice;
        gs->levelTime = c.time;
        playerUpdateLipSync(gs, ps);
        EXPECT_EQ(hero->points[2].x, c.jaw) << c.time;
    }
}

TEST_F(Hero, AttachmentsFollowTheAnimationFrame) {
    HeroSpec spec = referenceHeroSpec();
    spec.attachLists.assign(size_t(spec.animCount), {});
    // The leading number is the last frame an entry covers: the first entry serves frames 0 to 2
    // and the second takes over at 3. The last entry also stays in force beyond its number, at
    // frames 5 and 9. Each entry fills slot 1 and then slot 2 with a segment and a name.
    spec.attachLists[8] = {{2, {3, "aaaaaaaa"}, {5, "cccccccc"}}, {3, {4, "bbbbbbbb"}, {6, "dddddddd"}}};
    start(spec);
    const struct {
        int16_t frame;
        const char* first;
        int32_t segment;
        const char* second;
    } cases[] = {
        {0, "aaaaaaaa", 3, "cccccccc"}, {1, "aaaaaaaa", 3, "cccccccc"}, {2, "aaaaaaaa", 3, "cccccccc"},
        {3, "bbbbbbbb", 4, "dddddddd"}, {5, "bbbbbbbb", 4, "dddddddd"}, {9, "bbbbbbbb", 4, "dddddddd"},
    };
    for (const auto& c : cases) {
        hero->frame = c.frame;
        playerUpdateAttachments(hero, gs, ps);
        EXPECT_EQ(slotName(ps, 1), c.first) << c.frame;
        // A slot begins with its segment as a 4-byte word, and the name that slotName() reads
        // follows it.
        EXPECT_EQ(ps->i32(pst::kAttachSlots + pst::kSlotBytes), c.segment) << c.frame;
        EXPECT_EQ(slotName(ps, 2), c.second) << c.frame;
    }
    hero->anim = 9; // no list: both slots empty
    playerUpdateAttachments(hero, gs, ps);
    EXPECT_EQ(slotName(ps, 1), "________");
    EXPECT_EQ(slotName(ps, 2), "________");
    EXPECT_EQ(ps->i32(pst::kAttachSlots + pst::kSlotBytes), 0);
}

int gSlotInitCalls = 0;
// It starts as a non-null value, so that finding nullptr later proves the init function really
// received it.
Object* gSlotInitObject = reinterpret_cast<Object*>(1);
void slotInit(Object* obj, GameState*) {
    ++gSlotInitCalls;
    gSlotInitObject = obj;
}

TEST_F(Hero, SlotZeroTypeRunsItsInitWithNoObject) {
    // The empty second row ends the table.
    static const ObjectScript rows[] = {{"helmet__", nullptr, slotInit, nullptr, nullptr}, {}};
    // The rows must be installed before start(), because loading the level resolves its script
    // names against them.
    objectScriptsInstall(rows);
    HeroSpec spec = referenceHeroSpec();
    spec.slot0 = {20, "helmet__"};
    LevelSpec level = heroTestLevelSpec();
    LevelTypeSpec helmet = typeNamed("helmet__");
    helmet.script = "helmet__";
    level.types = {helmet};
    gSlotInitCalls = 0;
    start(spec, level);
    EXPECT_EQ(gSlotInitCalls, 1);
    EXPECT_EQ(gSlotInitObject, nullptr);
    objectScriptsInstall(nullptr);
}

TEST_F(Hero, LevelPowersFromTheProgressMasks) {
    start();
    // On level 3 the silver bits 2 x 3 = 6 and 2 x 3 + 1 = 7 give the two silver flags, and gold
    // adds nothing. Levels 15, 22 and 27 look at gold bits 1, 8 and 27. Level 24 gains nothing
    // even with full masks, and on level 15 the bit with the level's own number doesn't count.
    const struct {
        int level;
        uint32_t silver, gold;
        uint32_t flags;
    } cases[] = {
        {3, 1u << 6, 0, PF_SILVER_1},
        {3, 1u << 7, 0, PF_SILVER_2},
        {3, 3u << 6, 0xFFFFFFFFu, PF_SILVER_1 | PF_SILVER_2},
        {15, 0xFFFFFFFFu, 1u << 1, PF_POWER_UNLOCKED},
        {22, 0, 1u << 8, PF_POWER_UNLOCKED},
        {27, 0, 1u << 27, PF_POWER_UNLOCKED},
        {24, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {15, 0, 1u << 15, 0},
    };
    for (const auto& c : cases) {
        gs->currentLevel = uint8_t(c.level);
        gs->silverMask = c.silver;
        gs->goldMask = c.gold;
        // The flags are cleared for each case, so a power gained in one can't show up in the next.
        playerFlagsWord(hero) = 0;
        playerApplyLevelPowers(hero);
        EXPECT_EQ(playerFlagsWord(hero), c.flags) << c.level;
    }
}

TEST_F(Hero, DebugWarpStepsThroughTheCheckpoints) {
    start();
    gs->stateFlags = 0; // debug play
    frame(kPadDebugWarp | PAD_RIGHT);
    EXPECT_EQ(hero->pos.x, 100); // checkpoint 0
    // The index names the next target, not the checkpoint just reached: the warp goes to 0 and
    // then steps to 1.
    EXPECT_EQ(gs->checkpointIndex, 1);
    EXPECT_EQ(playerCallsNamed("cameraSetMovedWord"), 1);
    frame(kPadDebugWarp | PAD_RIGHT);
    EXPECT_EQ(hero->pos.y, -800); // checkpoint 1
    frame(kPadDebugWarp | PAD_RIGHT);
    EXPECT_EQ(hero->pos.y, 900); // checkpoint 2
    // The index now stands at 3, past the last of the three checkpoints, so it wraps to 0 before
    // the jump.
    frame(kPadDebugWarp | PAD_RIGHT);
    EXPECT_EQ(hero->pos.x, 100); // wrapped to checkpoint 0
    EXPECT_EQ(gs->checkpointIndex, 1);
    frame(kPadDebugWarp | PAD_LEFT);
    EXPECT_EQ(hero->pos.y, -800); // checkpoint 1, then the index goes back
    EXPECT_EQ(gs->checkpointIndex, 0);
    // An index of -1 wraps to checkpoint 2, and the step back after the jump leaves 1.
    gs->checkpointIndex = -1;
    frame(kPadDebugWarp | PAD_LEFT);
    EXPECT_EQ(hero->pos.y, 900); // below 0: the last checkpoint
    EXPECT_EQ(gs->checkpointIndex, 1);
    // In normal play the warp does nothing.
    gs->stateFlags = STATE_NORMAL_PLAY;
    frame(kPadDebugWarp | PAD_RIGHT);
    EXPECT_EQ(hero->pos.y, 900);
}

// The hero's model file -----------------------------------------------------------------------------

class HeroFile : public Hero {
  protected:
    std::string path() const { return (dir.path() / "vuz.dfx").string(); }
    // Loads `bytes` as the hero's file and returns the fatal message.
    std::string refusal(const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(writeFileBytes(path(), bytes));
        // Loading and binding both run inside the trap, since some broken files are refused by the
        // first and others by the second.
        return expectFatal([&] {
                   const Addr32 image = loadRelocatable(path().c_str());
                   playerBindHeroImage(path().c_str(), image, gMemPack.marks[gMemPack.level].next - image);
               })
            .message;
    }
};

TEST_F(HeroFile, RefusesBrokenFilesNamingThem) {
    // The writer reports where it put the PlayerState, so the patches can hit single fields
    // without fixed offsets.
    HeroLayout layout;
    const std::vector<uint8_t> good = heroModelFile(referenceHeroSpec(), &layout);
    const auto patched = [&](uint32_t imageOffset, uint32_t value) {
        std::vector<uint8_t> f = good;
        // The image follows the relocation header of ((count + 512) / 512) x 2048 bytes.
        const uint32_t header = (rd32(f.data()) + 512) / 512 * 2048;
        // The header grows in steps of 2048 bytes: a count of 511 gives 1023 / 512 = 1 step, while
        // 512 gives 2 steps, or 4096 bytes.
        wr32(f.data() + header + imageOffset, value);
        return f;
    };
    ImageWriter noState;
    noState.place(52);
    ImageWriter cutState;
    cutState.place(52);
    // Word 28 is the definition's pointer to the PlayerState. Here it is valid, but its 100-byte
    // target ends before a whole PlayerState does.
    cutState.pointer(28, cutState.place(100));
    // In the patched word the high half is the number of speed steps: 0xFFFF reads as -1, and
    // 0x7FFF as 32767 steps, far more than the file can hold.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"no image after the header", std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 4}, "Unable to load"},
        {"no PlayerState", noState.file(), "has no PlayerState"},
        {"PlayerState cut by the end", cutState.file(), "PlayerState lies outside the file"},
        {"negative speed steps", patched(layout.playerState + 32, 0xFFFF0004), "speed steps is negative"},
        {"too many speed steps", patched(layout.playerState + 32, 0x7FFF0004), "speed table lies outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = refusal(c.bytes);
        EXPECT_NE(message.find(path()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // A refused file may already have taken room in the memory pack, so the pack starts again
        // for the next case.
        memPackInit();
    }
}

TEST_F(HeroFile, RuntimeModelAndSlotWordsOfTheFileAreNeverFollowed) {
    // A file whose model and mesh-slot words point far outside its image: the set-up fills them anew,
    // and the hero plays.
    HeroLayout layout;
    std::vector<uint8_t> bytes = heroModelFile(referenceHeroSpec(), &layout);
    const uint32_t header = (rd32(bytes.data()) + 512) / 512 * 2048;
    // Nine 4-byte slot words fill the 36 bytes.
    for (uint32_t at = pst::kMeshSlots; at < pst::kMeshSlots + 36; at += 4)
        wr32(bytes.data() + header + layout.playerState + at, 0x7FFFFFF0);
    // The upper bound is inclusive because kNearModel is itself the last of the model words.
    for (uint32_t at = pst::kSmallModelB; at <= pst::kNearModel; at += 4)
        wr32(bytes.data() + header + layout.playerState + at, 0x7FFFFFF0);
    ASSERT_TRUE(writeFileBytes(path(), bytes));
    const Addr32 image = loadRelocatable(path().c_str());
    // No level set-up runs in this test, so the zeros expected below must come from loading and
    // binding alone.
    playerBindHeroImage(path().c_str(), image, gMemPack.marks[gMemPack.level].next - image);
    const PlayerState* state = playerStateOf(playerObject());
    for (uint32_t at = pst::kMeshSlots; at < pst::kMeshSlots + 36; at += 4)
        EXPECT_EQ(state->u32(at), 0u) << "slot word at " << at;
    for (uint32_t at = pst::kSmallModelB; at <= pst::kNearModel; at += 4)
        EXPECT_EQ(state->u32(at), 0u) << "model word at " << at;
}

TEST_F(HeroFile, MissingOrTruncatedFilesEndNamingThem) {
    const std::vector<uint8_t> good = heroModelFile(referenceHeroSpec());
    // The header alone takes at least 2048 bytes, so a file of 200 ends inside it and holds no
    // image at all.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 200);
    EXPECT_NE(refusal(cut).find(path()), std::string::npos);
    std::filesystem::remove(path());
    const std::string missing = expectFatal([&] { loadRelocatable(path().c_str()); }).message;
    EXPECT_NE(missing.find(path()), std::string::npos);
}

TEST_F(HeroFile, RefusesAnEyeStringRunningPastTheEnd) {
    HeroSpec spec = referenceHeroSpec();
    // The shortened size could also cut off one of these parts, and its message might then come
    // before the one about the eye string.
    spec.lookPose = spec.trailBuffer = false;
    spec.eyeStrings.assign(size_t(spec.animCount), "");
    spec.eyeStrings[0] = "OOCC";
    loadHero(spec);
    // The definition stands at the start of the image, so sizes are counted from its address. With
    // "OOCC" the size text + 4 - image keeps the four letters and leaves out the closing zero
    // byte.
    const Addr32 image = addr32(hero->def);
    // The PlayerState word leads to a table of string addresses, and its first entry belongs to
    // animation 0.
    const Addr32 text = rd32(ptr32<uint8_t>(ps->u32(pst::kEyeStrings), 4));
    ASSERT_NE(text, 0u);
    // An image that ends before the string's terminator.
    const std::string message =
        expectFatal([&] { playerValidateHeroImage(path().c_str(), image, text + 4 - image); }).message;
    EXPECT_NE(message.find(path()), std::string::npos);
    EXPECT_NE(message.find("eye string"), std::string::npos);
}

} // namespace

namespace {

constexpr int kWhackRow = 12;

class WhackEffect : public ::testing::Test {
  protected:
    void SetUp() override { memPackInit(); }
    // The table outlives the test while the definition lies in the memory pack, so the row would
    // otherwise point at memory that the next test reuses.
    void TearDown() override { SpawnTable[kWhackRow].def = nullptr; }
};

} // namespace

TEST_F(WhackEffect, IsModelZeroOfTheWhackTypeUnscaled) {
    // An ObjectDef whose model table (word at 12) names two models.
    uint8_t* def = ptr32<uint8_t>(memPackAlloc(64), 64);
    const Addr32 table = memPackAlloc(8);
    const Addr32 model0 = memPackAlloc(64), model1 = memPackAlloc(64);
    wr32(ptr32<uint8_t>(table, 8), model0);
    wr32(ptr32<uint8_t>(table, 8) + 4, model1);
    wr32(def + 12, table);
    SpawnTable[kWhackRow].def = reinterpret_cast<ObjectDef*>(def);

    // The outputs start with values that differ from the expected ones, so a result left unwritten
    // would be noticed.
    int16_t scale[3] = {1, 2, 3};
    int32_t flag = 7;
    EXPECT_EQ(playerGetWhackEffect(nullptr, scale, &flag), ptr32<const Model>(model0));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(scale[0], 4096);
}

TEST_F(WhackEffect, IsNoneWhenTheLevelLacksTheType) {
    SpawnTable[kWhackRow].def = nullptr;
    int32_t flag = 7;
    // The scale pointer is null here, so the path without a type must return before writing any
    // scale; the flag is still cleared.
    EXPECT_EQ(playerGetWhackEffect(nullptr, nullptr, &flag), nullptr);
    EXPECT_EQ(flag, 0);
}

TEST_F(WhackEffect, LevelSetupInstallsItForTheEffectSpawners) {
    gRenderServices = RenderServices{};
    // The set-up gets no game state, so it has to install the function before it reads anything
    // from one.
    callPlayerLevelSetup(nullptr);
    EXPECT_EQ(gRenderServices.callPlayerGetWhackEffect, &playerGetWhackEffect);
    // The services are global and this fixture's TearDown does not restore them, so the test
    // clears them itself.
    gRenderServices = RenderServices{};
}
