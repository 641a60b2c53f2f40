/*
 * Drives the hub's select object through its whole life: level data opened by unlocks, the hero's
 * arrival, the statistics screen and saving, then the debug menu's progress counts. Each hub test
 * builds a level image holding the select object, sets the shared game state, spawns the object so
 * that its init reads that state, and steps frames while checking state, signals, sounds and drawn
 * text. The order matters, because init already acts on the stored unlocks, the previous level and
 * the lives. The save tests also redirect the global data directory to a temporary folder and put
 * it back afterwards. The debug count tests need no level and call their function directly.
 */
#include "game/scripts/shell/hub.h"

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/player/player.h"
#include "game/render/text.h"
#include "game/scripts/common/scriptdata.h"
#include "game/shell/choicelist.h"
#include "game/shell/debugmenu.h"
#include "scripts/shell/hub_fixture.h"
#include "support/fakesys.h"

namespace {

using namespace scriptfix;
using namespace hubfix;

// Logic variables the counting signals count in (0..20 are the unlocks').
constexpr uint8_t kStatsSignal = 21, kSaveSignal = 22, kBeginSignal = 23, kEndSignal = 24;
// Listed in the order of the signal parameters, not of the unlock bits: the second entry is run
// for the 0xf000 unlocks and the last for the 0x1ff ones.
constexpr uint8_t kCategorySignal[4] = {25, 26, 27, 28};

// Builds a hub with one select object and three props tied to unlock bits. The tests call build(),
// then adjust gs, then call spawnSelect(); st() may be used only after the spawn, since it reads
// the data of `sel`.
class Select : public HubTest {
  protected:
    Object* sel = nullptr;
    uint32_t selPlace = 0;
    // Index order is the meaning the tests rely on: 0 statistics, 1 save, 2 begin, 3 end, 4 to 7
    // the categories. signalsRun() returns these indices.
    uint32_t signals[8] = {};
    // The props of unlock bits 16, 12 and 0. Opening bits 16 and 12 sets PLACE_REMOVE_AT_ONCE on
    // their props; opening bit 0 clears it and moves the prop to its second key.
    uint32_t hiddenAtBit16 = 0, hiddenAtBit12 = 0, movedAtBit0 = 0;

    void build() {
        const uint32_t t = type("select__", "select__", {}, 0);
        const uint32_t prop = type("prop____", "", {}, 20);
        selPlace = level().place(t, 0, 0, 0);
        hiddenAtBit16 = level().place(prop, 0, 0, 0);
        hiddenAtBit12 = level().place(prop, 0, 0, 0);
        movedAtBit0 = level().place(prop, 0, 0, 0, PLACE_REMOVE_AT_ONCE);
        // The second key is where the prop has to end up once bit 0 is open. The first differs in
        // all three coordinates, so a prop left on it is noticed.
        level().keys(movedAtBit0, {{{10, 0, 0, 0}}, {{10, 700, 800, 900}}});
        const uint8_t counters[8] = {kStatsSignal,       kSaveSignal,        kBeginSignal,
                                     kEndSignal,         kCategorySignal[0], kCategorySignal[1],
                                     kCategorySignal[2], kCategorySignal[3]};
        // Each signal gets its own logic variable, so the streams stay distinct and none of them
        // counts in a variable that an unlock uses.
        for (int i = 0; i < 8; ++i)
            signals[i] = countingSignal(counters[i]);
        // The parameters are laid out by position: eight signal pointers, the entry of bit 16,
        // those of bits 12 to 15, then those of bits 0 to 11. That makes 25 words; leaving one out
        // would shift every later unlock to the wrong bit.
        ParamBlock b;
        for (uint32_t s : signals)
            b.ptr(s);
        // The bit 16 entry points to a list, a count of 1 followed by the placement, whereas the
        // entries of bits 12 and 0 point straight at their placements.
        const uint32_t group = level().block(ParamBlock().u32(1).ptr(hiddenAtBit16));
        b.ptr(group).ptr(hiddenAtBit12).u32(0).u32(0).u32(0).ptr(movedAtBit0);
        for (int i = 1; i < 12; ++i)
            b.u32(0);
        level().params(selPlace, b);
        loadOrFail();
        // Lives must not be 0 by default, because spawning with none left opens the game-over
        // screen instead of the arrival.
        gs->currentLevel = 30;
        gs->lives = 3;
    }
    // Spawning runs the object's init, so whatever init reads from gs, such as previousLevel,
    // unlockWord and lives, has to be set before this call.
    void spawnSelect() { sel = spawn(selPlace); }
    SelectState& st() { return scriptData<SelectState>(sel); }
    // Red remotes in levels 0.., silver bits, gold bits.
    void progress(int red, uint32_t silverMask, uint32_t goldMask = 0) {
        // Fills the levels in order, each up to its own number of remotes. If level 0 held 2, a
        // count of 3 would give it bits 0b11 and leave 0b1 for level 1. Levels past the last one
        // needed keep the bits they had.
        for (int level = 0; red > 0 && level <= 13; ++level) {
            const int n = std::min<int>(red, levelRedRemoteCount(level));
            gs->redRemoteBits[level] = uint8_t((1u << n) - 1);
            red -= n;
        }
        gs->silverMask = silverMask;
        gs->goldMask = goldMask;
    }
    // Streams of the signals run, as the numbers of this fixture's signals (index into `signals`).
    std::vector<int> signalsRun() {
        std::vector<int> out;
        // Keeps the order in which the streams ran and lists a signal once per run, so the tests
        // can check both sequence and repetition. Streams that belong to none of the eight signals
        // are left out.
        for (Addr32 s : signalStreams())
            for (int i = 0; i < 8; ++i)
                if (s == streamOf(signals[i])) out.push_back(i);
        return out;
    }
};

// One unlock is handled per frame. Bits 0 and 12 are earned together: the first frame runs begin
// and the category of bit 0, the second the category of bit 12, and the third runs the end and
// returns to idle. Logic variable 12 therefore stays 0 for one frame after variable 0 is set.
TEST_F(Select, NewUnlocksAreAnnouncedOneAfterAnother) {
    build();
    gs->previousLevel = 3;
    progress(3, 0x7); // 3 red: bit 12; 3 silver: bit 0
    spawnSelect();
    // Skips the arrival, during which the state is not idle, so that the first frame already looks
    // for new unlocks.
    st().state = SELECT_IDLE;
    frames(1);
    EXPECT_EQ(signalsRun(), (std::vector<int>{2, 7})) << "begin, then the 0x1ff category";
    EXPECT_EQ(logicVariables[0], 1);
    EXPECT_EQ(logicVariables[12], 0);
    EXPECT_EQ(st().state, SELECT_UNLOCKING);
    frames(1);
    EXPECT_EQ(signalsRun(), (std::vector<int>{2, 7, 5})) << "then the 0xf000 category";
    EXPECT_EQ(logicVariables[12], 1);
    frames(1);
    EXPECT_EQ(signalsRun(), (std::vector<int>{2, 7, 5, 3})) << "then the end";
    EXPECT_EQ(st().state, SELECT_IDLE);
    // Bit 12 plus bit 0 is 0x1000 + 0x1 = 0x1001.
    EXPECT_EQ(gs->unlockWord, 0x1001u);
    frames(5);
    EXPECT_EQ(signalsRun().size(), 4u) << "each unlock is announced once";
}

// With no previous level the same progress sets the same logic variables and unlock word, but runs
// neither the begin, the end nor a category signal.
TEST_F(Select, FirstArrivalUnlocksSilently) {
    build();
    gs->previousLevel = kNoLevel;
    progress(3, 0x7);
    spawnSelect();
    st().state = SELECT_IDLE;
    frames(3);
    EXPECT_TRUE(signalsRun().empty());
    EXPECT_EQ(logicVariables[0], 1);
    EXPECT_EQ(logicVariables[12], 1);
    EXPECT_EQ(gs->unlockWord, 0x1001u);
    EXPECT_EQ(st().knownUnlocks, 0x1001u);
}

TEST_F(Select, NothingIsAnnouncedWhileLogic29IsSet) {
    build();
    gs->previousLevel = 3;
    progress(3, 0);
    spawnSelect();
    st().state = SELECT_IDLE;
    // Set before the first frame, since a single frame would be enough to announce bit 12.
    logicVariables[kUnlockLogicGuard] = 1;
    frames(3);
    EXPECT_TRUE(signalsRun().empty());
    EXPECT_EQ(logicVariables[12], 0);
}

// Unlocks already in unlockWord are applied by init, so no frame is run here. They leave other
// values than an unlock earned during play, which sets its variable to 1: here bits 0 and 12 give
// 2 and bit 16 gives 3.
TEST_F(Select, StoredUnlocksOpenTheirLevelDataAtInit) {
    build();
    gs->unlockWord = (1u << 16) | (1u << 12) | (1u << 0);
    spawnSelect();
    EXPECT_EQ(logicVariables[16], 3) << "gates open from the start";
    EXPECT_EQ(logicVariables[12], 2);
    EXPECT_EQ(logicVariables[0], 2);
    EXPECT_TRUE(placement(hiddenAtBit16)->flags() & PLACE_REMOVE_AT_ONCE);
    EXPECT_TRUE(placement(hiddenAtBit12)->flags() & PLACE_REMOVE_AT_ONCE);
    Placement* moved = placement(movedAtBit0);
    EXPECT_EQ(moved->x(), 700);
    EXPECT_EQ(moved->y(), 800);
    EXPECT_EQ(moved->z(), 900);
    // The prop has to lose its key set along with taking the second key's position.
    EXPECT_EQ(moved->keySet(), 0u);
    EXPECT_FALSE(moved->flags() & PLACE_REMOVE_AT_ONCE);
    EXPECT_EQ(st().knownUnlocks, gs->unlockWord);
}

struct ArrivalCase {
    const char* name;
    uint8_t previousLevel;
    // The height expected after arrival. Level 3 keeps the return point's own 600, while levels 13
    // and 29 replace it with 88 and use the other animation.
    int16_t z;
    uint8_t anim;
};
class SelectArrival : public Select, public ::testing::WithParamInterface<ArrivalCase> {};

// The first frame places the hero, holds him and uses up the return point by zeroing its x and y.
// The arrival then lasts kSelectArrivalEnd frames in all: 1 + (kSelectArrivalEnd - 2) still shows
// it running, and one more ends it.
TEST_P(SelectArrival, PutsTheHeroAtTheReturnPoint) {
    const ArrivalCase& c = GetParam();
    build();
    gs->previousLevel = c.previousLevel;
    gs->hubReturn = HubReturn{1200, -3400, 600, 1024};
    spawnSelect();
    frames(1);
    EXPECT_EQ(hero->pos.x, 1200);
    EXPECT_EQ(hero->pos.y, -3400);
    EXPECT_EQ(hero->pos.z, c.z);
    EXPECT_EQ(hero->anim, c.anim);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_HELD);
    EXPECT_EQ(gs->hubReturn.x, 0);
    EXPECT_EQ(gs->hubReturn.y, 0);
    frames(kSelectArrivalEnd - 2);
    EXPECT_EQ(st().state, SELECT_ARRIVAL);
    frames(1);
    EXPECT_EQ(st().state, SELECT_STATS) << "back from a level: the statistics screen";
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(hero->anim, 0);
}

INSTANTIATE_TEST_SUITE_P(From, SelectArrival,
                         ::testing::Values(ArrivalCase{"Level3", 3, 600, 50},
                                           ArrivalCase{"Level13", 13, 88, 49},
                                           ArrivalCase{"Level29", 29, 88, 49}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Select, ArrivalWithoutAReturnPointOrAfterThePauseMenuGoesIdle) {
    build();
    gs->previousLevel = kNoLevel;
    spawnSelect();
    // Set after the spawn and before the first frame, so a position other than 5 can only come
    // from the arrival moving him.
    hero->pos = SVector{5, 6, 7};
    frames(kSelectArrivalEnd);
    EXPECT_EQ(hero->pos.x, 5) << "no previous level: the hero stays at the level's start";
    EXPECT_EQ(st().state, SELECT_IDLE);

    gs->previousLevel = 4;
    gShellSave.runFlags |= RUN_LEFT_BY_PAUSE;
    // The same object is initialised again instead of being spawned anew, so the arrival's clock
    // is put back by hand to make the second arrival run its full length.
    selectInit(sel, gs);
    st().arrivalTicks = 0;
    // Besides suppressing the statistics screen, the arrival uses up RUN_LEFT_BY_PAUSE; left set,
    // it would also affect the next return from a level.
    frames(kSelectArrivalEnd);
    EXPECT_EQ(st().state, SELECT_IDLE) << "left through the pause menu: no statistics screen";
    EXPECT_FALSE(gShellSave.runFlags & RUN_LEFT_BY_PAUSE);
}

// A return point stored in an earlier game (its last television led to the ending, not back here) is
// dropped by a hub entered from the title: back from the new game's first level, whose television stored
// none, the hero stays at the hub's start.
TEST_F(Select, ArrivalFromTheTitleDropsAReturnPointOfAnEarlierGame) {
    build();
    gs->previousLevel = kNoLevel;
    gs->hubReturn = HubReturn{-1300, 2700, 450, 3000};
    spawnSelect();
    hero->pos = SVector{5, 6, 7};
    frames(kSelectArrivalEnd);
    EXPECT_EQ(hero->pos.x, 5) << "arriving from the title, the hero stays at the level's start";
    EXPECT_EQ(gs->hubReturn.x, 0);
    EXPECT_EQ(gs->hubReturn.y, 0);

    // Second arrival, now from a level. Had the old point only been ignored the first time and not
    // zeroed, the hero would be moved to x -1300 here.
    gs->previousLevel = 4;
    selectInit(sel, gs);
    st().arrivalTicks = 0;
    hero->pos = SVector{5, 6, 7};
    frames(kSelectArrivalEnd);
    EXPECT_EQ(hero->pos.x, 5) << "back from a level entered with no return point: still at the start";
    EXPECT_EQ(hero->pos.y, 6);
}

// The statistics screen -----------------------------------------------------------------------------

class SelectStats : public Select {
  protected:
    // Opens the screen directly through selectBeginSave(), without waiting for the arrival. The
    // save name and result are filled in first, because they decide which menu the screen gets:
    // with a file the list can update it, without one it offers a new save.
    void open(bool saveFile) {
        build();
        gs->previousLevel = 3;
        if (saveFile) {
            gShellSave.saveResult = 1;
            std::strcpy(gShellSave.saveName, "VUZ210A.VUZ");
        }
        spawnSelect();
        selectBeginSave(&st(), gs);
    }
    // Lets the list's guard pass, then presses and releases JUMP with the cursor at `cursor`.
    void choose(int cursor) {
        // The list ignores input for its guard frames, so an earlier press would be lost. The
        // cursor is written directly, which keeps these tests independent of how the stick moves
        // it.
        frames(kChoiceListGuardFrames + 1);
        st().cursor = uint8_t(cursor);
        raw(PAD_JUMP, PAD_JUMP);
        frames(1);
        // Press and release take a frame each, so one call advances the game by
        // kChoiceListGuardFrames + 3 frames. The pad is then cleared so that later frames see no
        // button.
        gs->rawPads[0] = PadState{0, 0, PAD_JUMP, 0, 0};
        frames(1);
        raw(0);
    }
};

// A push turns a page at once; held, the stick turns one every eighth frame.
TEST_F(SelectStats, PagingNeedsTheStickCentredAndWraps) {
    open(true);
    gs->pads[0].x = -100;
    frames(3);
    EXPECT_EQ(st().page, 0) << "the stick held from before the screen does not page";
    gs->pads[0].x = 0;
    frames(1);
    // From page 0 the push gives 29 at once. Held, the stick gives 28 on the eighth frame after
    // and 27 eight frames later. Turning it to the other side counts as a new push and gives 28,
    // and two more pushes with the stick centred in between give 29 and then 0.
    gs->pads[0].x = -100;
    frames(1);
    EXPECT_EQ(st().page, kSelectPages - 1) << "page -1 is page 29";
    EXPECT_EQ(shellSoundIds().back(), kSelectPageSound);
    frames(7);
    EXPECT_EQ(st().page, kSelectPages - 1) << "held: the next page 8 frames after the push";
    frames(1);
    EXPECT_EQ(st().page, kSelectPages - 2);
    frames(8);
    EXPECT_EQ(st().page, kSelectPages - 3);
    gs->pads[0].x = 100; // turned: a new push
    frames(1);
    EXPECT_EQ(st().page, kSelectPages - 2);
    for (int i = 0; i < 2; ++i) {
        gs->pads[0].x = 0;
        frames(1);
        gs->pads[0].x = 100;
        frames(1);
    }
    EXPECT_EQ(st().page, 0) << "page 30 is page 0";
}

TEST_F(SelectStats, TheGamePageShowsTheCounts) {
    open(true);
    // Four red remotes, two silver bits and one gold bit give the three lower lines "x 4", "x 2"
    // and "x 1".
    progress(4, 0x3, 0x1);
    gs->lives = 5;
    gs->hitPoints = 2;
    frames(1);
    std::vector<std::string> lines;
    for (const TextLine& t : captured().texts)
        lines.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
    // The lines are searched for by position and text, so the order in which they are drawn is
    // free to change.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "205,147 x 5\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "305,147 x 2\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "255,169 x 4\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "255,189 x 2\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "255,209 x 1\n"), lines.end());
    ASSERT_FALSE(captured().quads.empty());
    EXPECT_EQ(captured().quads[0].rgb, (std::array<uint8_t, 3>{128, 128, 128}));
    EXPECT_EQ(captured().quads[0].mode, 2u);
}

TEST_F(SelectStats, BestTimesShowWithTailWhipWhenTheTimerOptionIsOn) {
    open(true);
    st().page = 1; // level 0
    gs->cheatFlags |= CHEAT_LEVEL_TIMER;
    // Times are stored in frames, 30 to the second: 1800 is one minute and 5 * 30 five seconds,
    // 1950 frames in all.
    gs->levelProgress[0][0] = 1800 + 5 * 30; // 1:05
    pads(0, PAD_TAIL_WHIP);
    frames(1);
    bool found = false;
    for (const TextLine& t : captured().texts)
        found |= t.text == "a: 1:05" && t.x == 225 && t.y == 150;
    EXPECT_TRUE(found);
}

TEST_F(SelectStats, WithoutASaveFileTheListOffersSaveAndResume) {
    open(false);
    EXPECT_EQ(st().menuMode, SELECT_MENU_NO_FILE);
    choose(0);
    EXPECT_EQ(st().state, SELECT_IDLE) << "entry 0 of mode 1 is \"save game\"";
    // Index 1 is the save signal: with no file to update, the object hands over to the level's own
    // save stream and closes the screen.
    EXPECT_EQ(signalsRun(), std::vector<int>{1});
}

TEST_F(SelectStats, ResumeClosesTheScreenAndGivesThePadBack) {
    open(true);
    EXPECT_EQ(st().menuMode, SELECT_MENU_SAVE_FILE);
    // Entry 2 is "resume" in the list shown with a save file. The lists differ between modes, so
    // an index is valid only together with the menuMode checked above.
    choose(2);
    EXPECT_EQ(st().state, SELECT_IDLE);
    EXPECT_FALSE(hero->flags & 0x100);
    EXPECT_EQ(shellSoundIds().back(), kSelectMenuSound);
}

TEST_F(SelectStats, MenuClosesTheScreen) {
    open(true);
    frames(1);
    EXPECT_TRUE(hero->flags & 0x100) << "the hero's pad is cut while the screen shows";
    raw(PAD_MENU);
    frames(1);
    EXPECT_EQ(st().state, SELECT_IDLE);
    EXPECT_FALSE(hero->flags & 0x100);
}

TEST_F(SelectStats, GameOverShowsTheScreenAndQuitLeavesForTheFrontEnd) {
    build();
    gs->previousLevel = 3;
    gs->lives = 0;
    // With no lives left, init itself opens the screen, so these checks need no frame. It also
    // refills the lives, so a later spawn would not count as game over again.
    spawnSelect();
    EXPECT_EQ(st().state, SELECT_STATS);
    EXPECT_EQ(st().menuMode, SELECT_MENU_GAME_OVER);
    EXPECT_EQ(gs->lives, kPlayerDefaultLives);
    EXPECT_EQ(gs->transitionCounter, 30);
    EXPECT_EQ(gs->gameFlags & 0x10080u, 0x10080u);
    raw(PAD_MENU);
    frames(1);
    EXPECT_EQ(st().state, SELECT_STATS) << "MENU does not close the game-over screen";
    choose(1); // mode 2: "resume play", "quit"
    EXPECT_EQ(st().state, SELECT_QUIT);
    // A value the object has to overwrite: while quitting it sets the counter back to 30 each
    // frame, or the iris would go on opening over the departure.
    gs->transitionCounter = 12;
    frames(1);
    EXPECT_EQ(gs->transitionCounter, 30) << "while it leaves the screen stays shut behind the iris's start";
    // Leaving waits for the menu sound; eight frames after the choice, counting the one above, the
    // level change has been recorded.
    frames(7);
    ASSERT_FALSE(gShellRecord.levels.empty()) << "once the menu sound has ended";
    EXPECT_EQ(gShellRecord.levels[0], "map/map7");
}

// The game over holds the screen shut at rest (-1, whose one cover quad lies below the letters) while
// its screen shows; "resume play" starts the 30-frame opening iris, which the screen then leaves to run.
TEST_F(SelectStats, GameOverHoldsTheScreenShutAndResumeOpensTheIris) {
    build();
    gs->previousLevel = 3;
    gs->lives = 0;
    spawnSelect();
    for (int i = 0; i < 3; ++i) {
        // Stands in for the transition code moving the counter between frames; the object has to
        // force it back to -1 each time, not just once.
        gs->transitionCounter = 12; // whatever the frame left
        frames(1);
        EXPECT_EQ(gs->transitionCounter, -1) << "frame " << i;
    }
    choose(0); // mode 2: "resume play"
    EXPECT_EQ(st().state, SELECT_IDLE);
    EXPECT_EQ(gs->transitionCounter, 30);
    EXPECT_EQ(gs->transitionLength, 30);
    EXPECT_EQ(gs->transitionType, 0);
    // Stepped by hand to show that the object no longer writes the counter. Had it still done so,
    // 29 would have become -1 again.
    gs->transitionCounter = 29; // the frame's first step of the iris
    frames(1);
    EXPECT_EQ(gs->transitionCounter, 29) << "the hub no longer holds the transition";
}

// Game over gives back the hero's own starting hit points (his file's), not a number of the screen's.
TEST_F(SelectStats, GameOverGivesBackTheHerosStartingHitPoints) {
    build();
    gs->previousLevel = 3;
    startHero();
    // The starting value goes into the player state before the spawn, because init copies it to
    // gs->hitPoints when it finds no lives left.
    playerStateOf(hero)->setI16(pst::kStartHitPoints, 3);
    gs->lives = 0;
    gs->hitPoints = 0;
    spawnSelect();
    EXPECT_EQ(st().menuMode, SELECT_MENU_GAME_OVER);
    EXPECT_EQ(gs->hitPoints, 3);
}

TEST_F(SelectStats, MenuInTheHubOpensTheScreenWhenTheHeroStandsStill) {
    build();
    gs->previousLevel = kNoLevel;
    startHero();
    spawnSelect();
    st().state = SELECT_IDLE;
    PlayerState* ps = playerStateOf(hero);
    ps->setI16(pst::kContactFlags, 0x200);
    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    playerStateWord(hero) = PS_IDLE;
    // selectProcess() is called directly, so no other object runs in between to change the
    // standing pose set up above. Twelve frames without a button come before the press.
    for (int i = 0; i < 12; ++i) {
        raw(0);
        selectProcess(sel, gs);
    }
    raw(PAD_MENU);
    selectProcess(sel, gs);
    EXPECT_EQ(st().state, SELECT_STATS);
    // The press has to be consumed, or the screen, which also closes on MENU, could react to the
    // very press that opened it.
    EXPECT_FALSE(gs->rawPads[0].pressed & PAD_MENU) << "MENU is taken from the pad";
}

// Saving --------------------------------------------------------------------------------------------

class SelectSave : public SelectStats {
  protected:
    TempDir dir{"vuz_hub_saves"};
    char oldData[sizeof dataDirectory] = {};
    std::string oldXdg;
    // Tells a variable that was unset from one that was set to an empty string, so TearDown() can
    // restore either case.
    bool hadXdg = false;
    void SetUp() override {
        SelectStats::SetUp();
        std::memcpy(oldData, dataDirectory, sizeof oldData);
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.str().c_str());
        // The second place saves are read from: inside the test's folder (never made), not the user's.
        if (const char* v = std::getenv("XDG_DATA_HOME")) {
            hadXdg = true;
            oldXdg = v;
        }
        ::setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
        // Called after both locations are changed, here and again in TearDown(), so that the save
        // code does not go on using a folder it settled on before.
        saveDirectoryReset();
    }
    void TearDown() override {
        if (hadXdg) {
            ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        std::memcpy(dataDirectory, oldData, sizeof oldData);
        saveDirectoryReset();
        SelectStats::TearDown();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before the tests
        // compare whole lists.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SelectSave, UpdateSaveWritesTheNewFileAndRemovesTheOld) {
    open(true);
    // The old file has to exist for the update to go through: the save deletes it first and stops
    // if that fails. Its content is only zeros, since the test looks at names alone.
    ASSERT_TRUE(writeFileBytes((dir.path() / "VUZ210A.VUZ").string(), std::vector<uint8_t>(168, 0)));
    choose(0);
    EXPECT_EQ(st().state, SELECT_UPDATE_SAVE);
    // Choosing the entry only sets the state; the deletion and the write happen on the following
    // frame. "Saved" then stays up for kSelectArrivalEnd frames before the object is idle.
    frames(1);
    EXPECT_EQ(st().state, SELECT_SAVED);
    EXPECT_EQ(files(), std::vector<std::string>{"VUZ200A.VUZ"});
    EXPECT_STREQ(gShellSave.saveName, "VUZ200A.VUZ");
    EXPECT_EQ(shellSoundIds().back(), kSelectSavedSound);
    frames(kSelectArrivalEnd - 1);
    EXPECT_EQ(st().state, SELECT_SAVED);
    frames(1);
    EXPECT_EQ(st().state, SELECT_IDLE);
}

// Updating a save of the percentage the game is at writes it over under its own name, as deleting it
// and saving again gives it: twice over, the name stays and one file is there.
TEST_F(SelectSave, UpdateSaveAtTheSamePercentKeepsTheName) {
    open(true);
    std::strcpy(gShellSave.saveName, "VUZ200A.VUZ");
    ASSERT_TRUE(writeFileBytes((dir.path() / "VUZ200A.VUZ").string(), std::vector<uint8_t>(168, 0)));
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        // Gives each round different contents, 4 lives and then 5, which byte 12 of the file must
        // show. An update that left the old file in place would keep the right name but fail that
        // check.
        gs->lives = uint8_t(3 + update);
        if (update > 1) {
            // The first round uses the screen opened by open(); the second has to open it again,
            // because a finished save returns to idle.
            selectBeginSave(&st(), gs);
            ASSERT_EQ(st().menuMode, 0) << "a current save file exists";
        }
        choose(0);
        frames(1);
        ASSERT_EQ(st().state, SELECT_SAVED);
        EXPECT_STREQ(gShellSave.saveName, "VUZ200A.VUZ");
        EXPECT_EQ(files(), std::vector<std::string>{"VUZ200A.VUZ"});
        std::ifstream in(dir.path() / "VUZ200A.VUZ", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(bytes.size(), 168u);
        EXPECT_EQ(bytes[12], 3 + update) << "the file holds the update";
        frames(kSelectArrivalEnd);
        ASSERT_EQ(st().state, SELECT_IDLE);
    }
}

TEST_F(SelectSave, AnOldFileThatCannotBeDeletedEndsTheSaveWithItsSignal) {
    open(true); // "VUZ210A.VUZ" is not in the folder
    choose(0);
    frames(1);
    EXPECT_EQ(st().state, SELECT_IDLE);
    // A failed deletion drops the remembered name as well as setting the result, so the game no
    // longer claims a current save file, and the save signal runs as it does when there is none.
    EXPECT_EQ(gShellSave.saveResult, -1);
    EXPECT_STREQ(gShellSave.saveName, "");
    EXPECT_EQ(signalsRun(), std::vector<int>{1});
    EXPECT_TRUE(files().empty()) << "nothing was written";
}

// The debug menu's counts ---------------------------------------------------------------------------

// The menu's silver count (0 to 28) holds that many of the game's 28 silver remotes, whatever came
// before: a count after a larger one leaves none of the larger one's; a count past 28 holds all 28.
TEST_F(HubTest, DebugSilverCountHoldsThatManyOfTheTwentyEightRemotes) {
    // Bits 28 to 31 are set beforehand and expected back after each step, which shows that only
    // the low 28 bits are rewritten.
    gs->silverMask = 0xF0000000u; // bits past the 28 remotes are no remotes and stay
    struct Step {
        uint32_t count;
        uint32_t held;
    };
    // Mostly falling counts, so bits left over from a larger one would show. For 23 the low bits
    // must be 0x7FFFFF; 40 is limited to 28 and gives 0x0FFFFFFF.
    for (const Step& s : {Step{28, 28}, Step{27, 27}, Step{23, 23}, Step{14, 14}, Step{0, 0}, Step{40, 28}}) {
        gDebugMenu.silverRemotes = s.count;
        ProgressCounts c{};
        applyDebugCounts(&c, gs);
        EXPECT_EQ(gs->silverMask, 0xF0000000u | ((1u << s.held) - 1)) << "count " << s.count;
        EXPECT_EQ(c.silver, s.held) << "count " << s.count;
    }
}

TEST_F(HubTest, DebugCountsFillTheProgressWords) {
    gDebugMenu.goldRemotes = 6;
    gDebugMenu.silverRemotes = 5;
    gDebugMenu.redRemotes = 1000;
    // Starting from all ones shows what gets cleared: bits 2 to 8, 30 and 31 must go, while 9 to
    // 25 survive. Six remotes then take bits 26 to 29 and, for the remaining two, bits 0 and 1.
    gs->goldMask = 0xFFFFFFFFu;
    gs->silverMask = 0xFFFFC000u;
    ProgressCounts c{};
    applyDebugCounts(&c, gs);
    EXPECT_EQ(gs->goldMask, 0x03FFFE00u | (0xFu << 26) | 0x3u) << "bits 9..25 kept; 26..29 first, then 0, 1";
    EXPECT_EQ(gs->silverMask, 0xF0000000u | 0x1Fu) << "the 28 silver remotes' bits cleared, 5 set";
    int total = 0;
    for (int level = 0; level <= 13; ++level) {
        total += levelRedRemoteCount(level);
        // A level's full mask is its low bits, one per remote; 3 remotes would give 0b111.
        EXPECT_EQ(gs->redRemoteBits[level], (1u << levelRedRemoteCount(level)) - 1) << level;
    }
    // The menu's own value is written back, so 1000 becomes the real total and not just the bits.
    EXPECT_EQ(int(gDebugMenu.redRemotes), total) << "clamped to the remotes there are";
    EXPECT_EQ(c.red, total);
    EXPECT_EQ(c.silver, 5);
    EXPECT_EQ(c.gold, 6);

    // After a full count, a count of 1 must clear the other levels' bits too. The single remote
    // goes to level 0, or to a later level if level 0 has none.
    gDebugMenu.redRemotes = 1;
    applyDebugCounts(&c, gs);
    int set = 0;
    for (int level = 0; level <= 13; ++level)
        set += std::popcount(gs->redRemoteBits[level]);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(gs->redRemoteBits[0], levelRedRemoteCount(0) > 0 ? 1 : 0);
}

} // namespace
