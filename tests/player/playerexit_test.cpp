/*
 * Drives the hero's exit handlers by hand, a frame per call, on a small level: the walk to a spot
 * in front of the exit, then the tally that fades out, shows icons, counts and leaves. build()
 * comes first in a HeroExit test, because it loads the level, starts the hero, spawns the exit and
 * links the two. After it, walk() runs the approach handler, while startTally() followed by
 * tally() runs the level-complete handler without the walk. What the rest of a frame would supply,
 * such as an ended animation or a button press, is set by the tests. Results are read from the
 * player state, the game state, the gTallyIcons references and the captured quads and calls. The
 * best-time and icon-count rules are called with plain values and need no level.
 */
#include "game/player/playerexit.h"

#include <string>
#include <vector>

#include "game/camera/cameramode.h"
#include "game/core/fixed.h"
#include "game/core/frame.h"
#include "game/core/levelload.h"
#include "game/render/matrixrecord.h"
#include "game/shell/gamemode.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// The hero, the real one, on a small level with an exit object and the tally's icon types; the exit
// stands at (0, 0, 100).
class HeroExit : public ScriptTest {
  protected:
    uint32_t exitPlace = 0;
    // Null until build() has spawned it; TearDown relies on that when a test stops early.
    Object* exit = nullptr;
    PlayerState* ps = nullptr;
    // Lent to the exit by build() as its segment transforms. It belongs to the fixture, so
    // TearDown takes the pointer back before the base class tears the level down.
    MatrixRecord exitXform{};

    // A level television's block (`script` "lvltv___") is a screen slot, then the number and family.
    void build(const char* exitName = "tvend___", int16_t yaw = 0, bool familyBlock = false, const char* script = "") {
        // Types, tiers, the placement and its parameter block all go into the level description,
        // so they come before loadOrFail(); the hero and the exit object come after it.
        const uint32_t exitType = type(exitName, script, {}, 60);
        for (const char* icon : {"remred__", "remsilv_", "remgold_", "clacker_", "coin____", "gem_____"})
            type(icon, "", {}, 20);
        level().tiers({"coin____", "gem_____", "none____"}, {10, 5, 0});
        exitPlace = level().place(exitType, 0, 0, 100);
        // The level number, then the family name NUL-padded to 8 characters.
        if (familyBlock) {
            // With the "lvltv___" script the block is 3, 4, "horror"; without it, 4, "horror". The
            // slot differs from the level number, so reading the wrong word would give a path
            // other than horror4.dfx. Two NULs bring the six letters to 8.
            ParamBlock block;
            if (std::string(script) == "lvltv___") block.i16(3);
            level().params(exitPlace, block.i16(4).u8('h').u8('o').u8('r').u8('r').u8('o').u8('r').u8(0).u8(0));
        }
        loadOrFail();
        // The yaw goes into the loaded placement before spawn() makes the exit from it. A full
        // turn is 4096, so 1024 is a quarter.
        wr16(placement(exitPlace)->raw + 12, uint16_t(yaw));
        startHero();
        // The render has not run: the camera looks along its identity view.
        ASSERT_NE(gCamera.inverseView, nullptr);
        *gCamera.inverseView = MatrixRecord{};
        // 4096 is 1.0 in the matrices' fixed point, so this diagonal makes an identity rotation.
        for (int i = 0; i < 3; ++i)
            gCamera.inverseView->m[i][i] = 4096;
        ps = playerStateOf(hero);
        exit = spawn(exitPlace);
        exit->segmentXforms = &exitXform;
        // The hero is tied to the exit by two things: the target address here and the touched flag
        // below. The flag decides whether the ended walk goes on to the tally; one test clears it
        // to show the difference.
        ps->setU32(pst::kExitTarget, addr32(exit));
        playerFlagsWord(hero) |= PF_EXIT_TOUCHED;
        playerExitReset();
    }
    void TearDown() override {
        if (exit != nullptr) exit->segmentXforms = nullptr;
        playerExitReset();
        ScriptTest::TearDown();
    }
    // Calls the approach handler alone: no animation advances between the steps, so a test that
    // needs the exit animation finished sets OBJ2_ANIM_ENDED itself.
    void walk(int n = 1) {
        for (int i = 0; i < n; ++i)
            playerStateExitApproach(hero, gs, ps, &gs->pads[0]);
    }
    // Into the tally as the walk leaves it: counters and frame counter 0.
    void startTally(uint8_t level) {
        gs->currentLevel = level;
        playerStateWord(hero) = PS_LEVEL_COMPLETE;
        ps->setI16(pst::kStateTimer, 0);
        for (uint32_t k = 0; k < 3; ++k)
            ps->setI16(pst::kTally + 2 * k, 0);
    }
    // `pressed` is put on the raw pad before each of the n steps, so a button given here counts as
    // newly pressed in all of them. The sweep after each step removes objects the handler has
    // marked dead, as a frame would.
    void tally(int n = 1, uint32_t pressed = 0) {
        for (int i = 0; i < n; ++i) {
            gs->rawPads[0].pressed = pressed;
            playerStateLevelComplete(hero, gs, ps, &gs->pads[0]);
            objectSweepDead(list, kSweepMaskProcess);
        }
    }
    std::vector<int16_t> counters() const {
        return {ps->i16(pst::kTally), ps->i16(pst::kTally + 2), ps->i16(pst::kTally + 4)};
    }
    // References that no longer resolve to an object are skipped, so the size of the result is the
    // number of live red icons.
    std::vector<Object*> redIcons() const {
        std::vector<Object*> out;
        for (const ObjectRef& r : gTallyIcons.red)
            if (Object* o = objectRefGet(r)) out.push_back(o);
        return out;
    }
};

// The spot lies 575 from the exit's origin along the way it faces: yaw 0 faces -y and gives (0,
// -575), yaw 1024 faces +x and gives (575, 0).
struct SpotCase {
    const char* name;
    int16_t yaw;
    int16_t x, y; // where the hero stops
};

class HeroExitWalk : public HeroExit, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(HeroExitWalk, StepsSixteenAFrameToTheSpotInFrontAndTurnsToFaceTheExit) {
    build("tvend___", GetParam().yaw);
    // The two axes start at different distances and on opposite sides of the spot, so each must
    // step by itself: after one frame -100 becomes -84 and +40 becomes +24.
    hero->pos = SVector{int16_t(GetParam().x - 100), int16_t(GetParam().y + 40), 0};
    // The hero should end half a turn from the exit's yaw and starts 200 past that. It turns 64 a
    // frame: 200, 136, 72, 8, then the last 8 without overshooting.
    hero->rot.z = int16_t(GetParam().yaw - 2048 + 200);
    walk();
    EXPECT_EQ(hero->pos.x, GetParam().x - 84);
    EXPECT_EQ(hero->pos.y, GetParam().y + 24);
    EXPECT_EQ(hero->pos.z, 130) << "30 above the exit";
    // Both sides are wrapped because angles a full turn apart are the same heading, and yaw - 2048
    // is negative for both cases.
    EXPECT_EQ(fx::angleWrap(hero->rot.z), fx::angleWrap(GetParam().yaw - 2048 + 136));
    // Steps of 16 end within one step of the spot: x from -100 stops at -4, y from +40 at +8.
    walk(10);
    EXPECT_EQ(hero->pos.x, GetParam().x - 4);
    EXPECT_EQ(hero->pos.y, GetParam().y + 8);
    EXPECT_EQ(fx::angleWrap(hero->rot.z), fx::angleWrap(GetParam().yaw - 2048));
}

INSTANTIATE_TEST_SUITE_P(Facings, HeroExitWalk,
                         ::testing::Values(SpotCase{"FacingMinusY", 0, 0, -575},
                                           SpotCase{"FacingPlusX", 1024, 575, 0}),
                         CaseName());

TEST_F(HeroExit, PlaysTheExitAnimationThenHidesAndStartsTheTally) {
    build();
    playerStateWord(hero) = PS_EXIT_WALK;
    hero->anim = 0;
    // The timer and the first counter start at nonzero values, so the zeros checked at the end
    // prove that entering the tally clears them.
    ps->setI16(pst::kStateTimer, 5);
    ps->setI16(pst::kTally, 7);
    walk();
    EXPECT_EQ(hero->anim, kExitAnim);
    EXPECT_EQ(hero->frame, 0);
    EXPECT_TRUE(gs->stateFlags & STATE_ONE_FRAME);
    walk();
    EXPECT_EQ(playerStateWord(hero), PS_EXIT_WALK) << "the animation has not ended";
    EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
    // The handler hides the hero and changes state on the first step that sees this flag; the step
    // before it shows that the walk waits.
    hero->flags2 |= OBJ2_ANIM_ENDED;
    walk();
    EXPECT_TRUE(hero->flags & OBJ_HIDDEN);
    EXPECT_EQ(playerStateWord(hero), PS_LEVEL_COMPLETE);
    EXPECT_EQ(ps->i16(pst::kStateTimer), 0);
    EXPECT_EQ(counters(), (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(HeroExit, WithoutTheExitFlagTheEndedAnimationOnlyHidesTheHero) {
    build();
    playerStateWord(hero) = PS_EXIT_WALK;
    playerFlagsWord(hero) &= ~PF_EXIT_TOUCHED;
    hero->anim = kExitAnim;
    hero->flags2 |= OBJ2_ANIM_ENDED;
    walk();
    EXPECT_TRUE(hero->flags & OBJ_HIDDEN);
    EXPECT_EQ(playerStateWord(hero), PS_EXIT_WALK);
}

TEST_F(HeroExit, WhileAVoiceLinePlaysTheHeroLooksAtTheCameraInstead) {
    build();
    playerStateWord(hero) = PS_EXIT_WALK;
    hero->anim = 0;
    // The hero already stands on the spot and faces the exit, so no walking or turning is left and
    // the waiting voice line is what holds the animation back.
    hero->pos = SVector{0, -575, 0};
    hero->rot.z = 2048;
    gs->camera->position = SVector{3000, -575, 0}; // off to the hero's right
    ps->setI16(pst::kExitWord, 0);
    voiceState = 3;
    walk();
    EXPECT_EQ(hero->anim, 0) << "the exit animation waits for the line";
    EXPECT_EQ(ps->i16(pst::kExitWord), -128) << "the head turns toward the camera, 128 a frame";
}

TEST_F(HeroExit, FadesOutOverEightFramesThenSetsTheScreenUp) {
    build();
    startTally(1);
    std::vector<uint8_t> greys;
    // The mode changes on the eighth step and not before, so the screen is set up once the picture
    // is fully black.
    tally(7);
    EXPECT_EQ(gs->tallyMode, 0);
    tally();
    for (const Quad& q : captured().quads) {
        greys.push_back(q.rgb[0]);
        EXPECT_EQ(q.mode, 2u) << "subtractive";
        EXPECT_EQ(q.xy, (std::array<int16_t, 8>{0, 0, 512, 0, 0, 384, 512, 384}));
    }
    // Step n subtracts 32 * n - 1: 31 on the first and 255 on the eighth, which takes any colour
    // down to black. The quads of all eight steps are collected together, one for each.
    EXPECT_EQ(greys, (std::vector<uint8_t>{31, 63, 95, 127, 159, 191, 223, 255}));
    EXPECT_EQ(gs->tallyMode, 1);
    EXPECT_TRUE(gs->gameFlags & GAME_NO_WORLD);
    EXPECT_EQ(gCamera.mode, 8);
    EXPECT_EQ(gCamera.lock & 0x6u, 0x6u);
    EXPECT_TRUE(exit->flags & OBJ_HIDDEN) << "the world's objects are hidden";
    EXPECT_EQ(gs->gameMode, kTallyGameMode);
    captured().clear();
    tally(3);
    EXPECT_TRUE(captured().quads.empty()) << "no fade on the screen itself";
    EXPECT_EQ(ps->i16(pst::kStateTimer), kTallyScreenFrame) << "the frame counter stops at 9";
}

// Model 0 is the look of a remote that was found and 1 of one that was not. Bits 0x5 have bits 0
// and 2 set, so three icons show 0, 1, 0.
struct IconCase {
    const char* name;
    uint8_t level;
    uint8_t bits;
    std::vector<int16_t> models; // of the red icons, in order
    std::vector<int16_t> xs;     // their x, from the first
};

class HeroTallyRedIcons : public HeroExit, public ::testing::WithParamInterface<IconCase> {};

TEST_P(HeroTallyRedIcons, OneIconPerRedRemoteFoundOnesInTheirOwnLook) {
    build();
    const IconCase& c = GetParam();
    startTally(c.level);
    // Level 0xFF has no entry in the bits table, so nothing is written for it; the handler must
    // still show three icons, all as not found.
    if (c.level < kLevelCount) gs->redRemoteBits[c.level] = c.bits;
    tally(kTallySetupFrame);
    const std::vector<Object*> icons = redIcons();
    std::vector<int16_t> models, xs;
    for (Object* o : icons) {
        models.push_back(o->model);
        // Positions are taken relative to the first icon, so the case lists the 640 spacing and
        // not where the row starts. With no icons the loop does not run and icons[0] is not
        // touched.
        xs.push_back(int16_t(o->pos.x - icons[0]->pos.x));
        EXPECT_FALSE(o->flags & OBJ_HIDDEN);
    }
    EXPECT_EQ(models, c.models);
    EXPECT_EQ(xs, c.xs);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HeroTallyRedIcons,
    ::testing::Values(IconCase{"ThreeRemotesFirstAndThirdFound", 1, 0x5, {0, 1, 0}, {0, 640, 1280}},
                      IconCase{"TwoRemotesSecondFound", 3, 0x2, {1, 0}, {0, 640}},
                      IconCase{"OneRemote", 13, 0x0, {1}, {0}}, IconCase{"TheHubHasNone", 30, 0x0, {}, {}},
                      IconCase{"ALevelOutsideTheTableHasFoundNone", 0xFF, 0x0, {1, 1, 1}, {0, 640, 1280}}),
    CaseName());

TEST_F(HeroExit, SilverIconsShowWhichSilverRemotesWereFound) {
    build();
    startTally(2);
    playerFlagsWord(hero) |= PF_SILVER_2;
    tally(kTallySetupFrame);
    // The extra slots are shared by kind of level: two silver remotes here, the clacker on a
    // secret level, the gold remote on a bonus level. Silver uses the same looks as red, so the
    // second, found, has model 0.
    Object* first = objectRefGet(gTallyIcons.extra[0]);
    Object* second = objectRefGet(gTallyIcons.extra[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->model, 1);
    EXPECT_EQ(second->model, 0);
    EXPECT_EQ(first->pos.x - second->pos.x, 960);
}

TEST_F(HeroExit, ASecretLevelShowsTheClackerOnlyWhenItsWordIsSet) {
    build();
    startTally(24);
    gs->secretLevelWord = 1;
    tally(kTallySetupFrame);
    Object* clacker = objectRefGet(gTallyIcons.extra[0]);
    ASSERT_NE(clacker, nullptr);
    // Twice the normal size, as 4096 is a scale of 1.
    EXPECT_EQ(clacker->scale.x, 8192);
    EXPECT_EQ(objectRefGet(gTallyIcons.extra[1]), nullptr) << "no silver remotes";
    EXPECT_EQ(redIcons().size(), 1u);
}

TEST_F(HeroExit, ASecretLevelWithoutItsWordShowsNoClacker) {
    build();
    startTally(24);
    tally(kTallySetupFrame);
    EXPECT_EQ(objectRefGet(gTallyIcons.extra[0]), nullptr);
}

TEST_F(HeroExit, ABonusLevelShowsTheGoldRemoteAlone) {
    build();
    startTally(15);
    tally(kTallySetupFrame);
    EXPECT_TRUE(redIcons().empty());
    Object* gold = objectRefGet(gTallyIcons.extra[0]);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->model, 0);
    EXPECT_EQ(objectRefGet(gTallyIcons.extra[1]), nullptr);
    tally(5);
    EXPECT_EQ(counters(), (std::vector<int16_t>{0, 0, 0})) << "a bonus level counts nothing";
}

TEST_F(HeroExit, TheIconsSpin) {
    build();
    startTally(13);
    tally(kTallySetupFrame);
    Object* icon = redIcons().at(0);
    const int16_t before = icon->rot.z;
    tally(2);
    // Two frames at 64 each. The cast wraps the sum to 16 bits, as the stored angle does.
    EXPECT_EQ(icon->rot.z, int16_t(before + 128));
}

TEST_F(HeroExit, CountsEachCounterUpToItsCollectCountInTurn) {
    build();
    startTally(2);
    gs->tierCounters[0] = 3;
    gs->tierCounters[1] = 2;
    tally(kTallySetupFrame);
    std::vector<std::vector<int16_t>> seen;
    for (int i = 0; i < 7; ++i) {
        tally();
        seen.push_back(counters());
    }
    // One counter moves by one a frame, and the next starts on the frame after the previous has
    // reached its count. With counts 3 and 2 that takes five frames; the last two rows show that
    // nothing runs past them.
    const std::vector<std::vector<int16_t>> expected{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0},
                                                     {3, 2, 0}, {3, 2, 0}, {3, 2, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(HeroExit, TicksEveryEighthValueAndSoundsTheEndOneBeforeTheCount) {
    build();
    startTally(2);
    gs->tierCounters[0] = 17;
    tally(kTallySetupFrame);
    playerNeighboursReset();
    std::vector<std::pair<int32_t, int16_t>> sounds; // {sound, counter value}
    for (int i = 0; i < 20; ++i) {
        const int32_t before = playerCallCount();
        tally();
        // The counter is read after the step, so each sound is paired with the value just reached.
        // At a count of 17 the ticks fall on 8 and 16, and the end sound also on 16, after the
        // tick.
        for (int32_t k = before; k < playerCallCount(); ++k)
            if (std::string(playerCall(k).name) == "soundPlayAt")
                sounds.emplace_back(playerCall(k).a, ps->i16(pst::kTally));
    }
    const std::vector<std::pair<int32_t, int16_t>> expected{
        {kTallyTickSound, 8}, {kTallyTickSound, 16}, {kTallyDoneSound, 16}};
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(ps->i16(pst::kTally), 17) << "it stops at the count";
}

struct ColumnCase {
    const char* name;
    int16_t c1, c2, c3;
    int32_t columns;
};

class HeroTallyColumns : public HeroExit, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(HeroTallyColumns, ColumnsGrowAsTheLaterCountersStart) {
    build();
    startTally(2);
    // The counters are set directly and one count step is run, without the fade or the icons: its
    // return value is the number of columns to show.
    ps->setI16(pst::kTally, GetParam().c1);
    ps->setI16(pst::kTally + 2, GetParam().c2);
    ps->setI16(pst::kTally + 4, GetParam().c3);
    EXPECT_EQ(tallyCountStep(hero, gs, ps), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(Counters, HeroTallyColumns,
                         ::testing::Values(ColumnCase{"OnlyTheFirst", 4, 0, 0, 1},
                                           ColumnCase{"TheSecondStarted", 4, 1, 0, 2},
                                           ColumnCase{"TheThirdStarted", 4, 2, 1, 3}),
                         CaseName());

TEST_F(HeroExit, EnterLeavesForTheHub) {
    build();
    startTally(2);
    // A recognisable value, to show that leaving copies the secret level's word into the saved
    // one.
    gs->secretLevelWord = 0x55;
    // Reaching the screen does not leave by itself; the request appears with the button press in
    // the next step.
    tally(kTallyScreenFrame);
    EXPECT_EQ(gs->levelExitRequest, 0);
    tally(1, PAD_JUMP);
    EXPECT_EQ(gs->levelExitRequest, 1);
    EXPECT_NE(std::string(gs->levelImagePath).find("map5.dfx"), std::string::npos) << gs->levelImagePath;
    EXPECT_EQ(gs->currentLevel, kHubLevel);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_EXIT_TOUCHED);
    EXPECT_EQ(gs->secretLevelSaved, 0x55u);
}

// The tally leaves with its flag set; the next level's hero must not stay in it (no terrain, no
// contacts, frozen in place).
TEST_F(HeroExit, TheNextLevelsSetUpEndsTheTally) {
    build();
    startTally(2);
    tally(kTallyScreenFrame);
    tally(1, PAD_JUMP);
    ASSERT_EQ(gs->levelExitRequest, 1);
    ASSERT_EQ(gs->tallyMode, 1);
    callPlayerLevelSetup(gs);
    EXPECT_EQ(gs->tallyMode, 0);
}

// The hub's level television as the exit (an open boss television's button was stood on): its block
// holds a screen slot before the number and the name.
TEST_F(HeroExit, ALevelTelevisionLeavesForTheLevelItsBlockNames) {
    build("bosstv__", 0, true, "lvltv___");
    startTally(30);
    // One step is enough: an exit that names its own level skips the fade and the tally screen.
    tally();
    EXPECT_EQ(gs->levelExitRequest, 1);
    EXPECT_NE(std::string(gs->levelImagePath).find("horror4.dfx"), std::string::npos) << gs->levelImagePath;
}

TEST_F(HeroExit, AnotherExitObjectLeavesAtOnceForTheLevelItNames) {
    build("warpexit", 0, true);
    startTally(2);
    tally();
    EXPECT_EQ(gs->levelExitRequest, 1);
    EXPECT_NE(std::string(gs->levelImagePath).find("horror4.dfx"), std::string::npos) << gs->levelImagePath;
    EXPECT_EQ(gs->tallyMode, 0) << "no tally screen";
    EXPECT_TRUE(captured().quads.empty());
}

// A best of 0 means no time is stored yet, so any run replaces it. Times are kept in 16 bits:
// 70000 cut to 16 bits would be 4464, and 100000 would be 34464 and beat a stored 65535, so the
// value must be limited before it is compared.
struct BestCase {
    const char* name;
    uint16_t best;
    uint32_t ticks;
    uint16_t kept;
};

class TallyBestTime : public ::testing::TestWithParam<BestCase> {};

TEST_P(TallyBestTime, KeepsTheShorterTimeAndSaturates) {
    EXPECT_EQ(tallyBestTime(GetParam().best, GetParam().ticks), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Times, TallyBestTime,
    ::testing::Values(BestCase{"NoneYet", 0, 1950, 1950}, BestCase{"Faster", 2000, 1950, 1950},
                      BestCase{"Slower", 1800, 1950, 1800},
                      BestCase{"LongerThanTheTableHoldsSaturates", 0, 70000, 65535},
                      BestCase{"ASaturatedBestStaysUnderALongerRun", 65535, 100000, 65535}),
    CaseName());

TEST_F(HeroExit, WithTheTimerOptionTheBestTimeOfTheVariantIsKept) {
    // The variant is the mission the hint screen picked (1..3); a level entered without one (the
    // level load clears it to -1) keeps its time in the first slot.
    const struct {
        // The slot is the mission less one, with -1 sent to slot 0 as well.
        int32_t mission, slot;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {-1, 0}};
    build();
    for (const auto& c : cases) {
        startTally(4);
        gs->cheatFlags |= CHEAT_LEVEL_TIMER;
        gs->levelTimer = 3000;
        gs->hintIndex = c.mission;
        // All three slots are set back to 4000 for each case, slower than the 3000 of the run, so
        // the one slot that changes shows which variant was written. No button is pressed: the
        // time is stored without leaving the tally.
        for (int v = 0; v < 3; ++v)
            gs->levelProgress[4][v] = 4000;
        tally(kTallyScreenFrame);
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(gs->levelProgress[4][v], v == c.slot ? 3000 : 4000)
                << "mission " << c.mission << " slot " << v << ": other variants keep theirs";
    }
}

// A level outside the table counts as having three, which agrees with the three icons the tally
// shows for level 0xFF.
struct RedCountCase {
    const char* name;
    int32_t level, icons;
};

class TallyRedIconCount : public ::testing::TestWithParam<RedCountCase> {};

TEST_P(TallyRedIconCount, FollowsTheLevelTableAtMostThree) {
    EXPECT_EQ(tallyRedIconCount(GetParam().level), GetParam().icons);
}

INSTANTIATE_TEST_SUITE_P(Levels, TallyRedIconCount,
                         ::testing::Values(RedCountCase{"Three", 1, 3}, RedCountCase{"Two", 3, 2},
                                           RedCountCase{"One", 13, 1}, RedCountCase{"Bonus", 15, 0},
                                           RedCountCase{"Hub", 30, 0},
                                           RedCountCase{"OutsideTheTable", 200, 3}),
                         CaseName());

} // namespace
