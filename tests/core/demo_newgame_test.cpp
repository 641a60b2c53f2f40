// A new game chosen on the demo's title starts afresh: the start object clears what a game has won
// (gold and silver bits, the unlock mask, the progress byte, every level's red remotes and best times),
// puts lives and hit points back to the hero's defaults, forgets the current save (result -1, no name)
// and sets camera style 12. Played through the main loop from the title, as `vuz` plays it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/player/player.h"
#include "game/shell/savefile.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"

namespace {

// What the new game leaves, read as the title gives way to the hub.
struct NewGameFields {
    bool seen = false;
    uint32_t gold = 0, silver = 0, unlock = 0;
    int16_t progress = 0;
    uint8_t red[kLevelCount] = {};
    uint16_t best[kLevelCount][3] = {};
    int32_t lives = 0, hitPoints = 0, defaultHitPoints = 0, saveResult = 0;
    std::string saveName;
    uint32_t style = 0;
};

// The title visit in which the new game is chosen (1: the first of the run), the frame of it at which
// the game's fields are set to a won game's (the title needs none of them), and what the new game left.
int gNewGameVisit = 1;
constexpr uint32_t kWonGameFrame = 10;
int gTitleVisits = 0;
uint8_t gLastLevel = 0;
NewGameFields gAfterNewGame;
uint32_t gTitleLastFrame = 0; // the title's own frame count on its last frame before the hub
std::map<std::string, std::vector<uint8_t>> gSavesBefore; // the save files as the new game begins

std::filesystem::path gDataDir;

// A game that has won much: no field at its new-game value, none at a round one.
void winMuch(GameState* gs) {
    gs->goldMask = 0x2A00'0013u;
    gs->silverMask = 0x0000'1235u;
    gs->unlockWord = 0x001F'F0E1u;
    gs->tallyMode = 7;
    for (int i = 0; i < kLevelCount; ++i) {
        gs->redRemoteBits[i] = uint8_t(1 + i % 7);
        for (int k = 0; k < 3; ++k)
            gs->levelProgress[i][k] = uint16_t(901 + 37 * i + k);
    }
    gs->lives = 7;
    gs->hitPoints = 1;
    cameraStyle = 13;
}

void observeNewGame(GameState* gs) {
    const uint8_t level = gs->currentLevel;
    if (level == kNoLevel && gLastLevel != kNoLevel) ++gTitleVisits;
    if (level == kNoLevel && gTitleVisits == gNewGameVisit && gs->frameCount == kWonGameFrame) {
        winMuch(gs);
        gSavesBefore = demoSaveFiles(gDataDir);
    }
    if (level == kNoLevel && !gAfterNewGame.seen) gTitleLastFrame = gs->frameCount;
    if (level == kHubLevel && gLastLevel == kNoLevel && gTitleVisits == gNewGameVisit &&
        !gAfterNewGame.seen) {
        NewGameFields& f = gAfterNewGame;
        f.seen = true;
        f.gold = gs->goldMask;
        f.silver = gs->silverMask;
        f.unlock = gs->unlockWord;
        f.progress = gs->tallyMode;
        std::memcpy(f.red, gs->redRemoteBits, sizeof f.red);
        std::memcpy(f.best, gs->levelProgress, sizeof f.best);
        f.lives = gs->lives;
        f.hitPoints = gs->hitPoints;
        f.defaultHitPoints = playerDefaultHitPoints(gs);
        f.saveResult = gShellSave.saveResult;
        f.saveName = gShellSave.saveName;
        f.style = cameraStyle;
    }
    gLastLevel = level;
}

void expectNewGame(const NewGameFields& f) {
    ASSERT_TRUE(f.seen) << "the title never gave way to the hub";
    EXPECT_EQ(f.gold, 0u);
    EXPECT_EQ(f.silver, 0u);
    EXPECT_EQ(f.unlock, 0u);
    EXPECT_EQ(f.progress, 0);
    for (int i = 0; i < kLevelCount; ++i) {
        EXPECT_EQ(f.red[i], 0) << "level " << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.best[i][k], 0) << "level " << i << " remote " << k;
    }
    EXPECT_EQ(f.lives, kPlayerDefaultLives);
    EXPECT_EQ(f.hitPoints, f.defaultHitPoints);
    EXPECT_EQ(f.saveResult, -1);
    EXPECT_EQ(f.saveName, "");
    EXPECT_EQ(f.style, 12u);
}

class DemoNewGame : public DemoSoundBoot {
  protected:
    DemoNewGame() { withMovie = true; }
    void play(const std::string& script, int frames, int newGameVisit) {
        bootLevel.clear();
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        gDataDir = data.path();
        gNewGameVisit = newGameVisit;
        gTitleVisits = 0;
        gLastLevel = 0;
        gAfterNewGame = NewGameFields{};
        gTitleLastFrame = 0;
        gSavesBefore.clear();
        boot(frames, observeNewGame);
    }
};

// A game saved, then back to the title and a new game: the new game starts afresh, and its hub's
// statistics screen, with no current save, offers "save game" first, not "update save": JUMP on the
// first entry leaves the old save as it was.
TEST_F(DemoNewGame, ANewGameAfterASavedOneStartsAfreshAndLeavesTheSaveAlone) {
    uint32_t frames = 0;
    const std::string script = demoSaveThenNewGameScript(&frames);
    play(script, int(frames), 2);
    expectNewGame(gAfterNewGame);
    EXPECT_EQ(gGameState->currentLevel, kHubLevel) << "the second game ends in the hub";
    EXPECT_EQ(gGameState->previousLevel, uint8_t(levelFindByName(kDemoCorridorLevel)));
    ASSERT_EQ(gSavesBefore.size(), 1u) << "the first game's save";
    EXPECT_EQ(demoSaveFiles(data.path()), gSavesBefore);
}

// PAUSE sends the box on to the hub at once; pressed on any of the first frames after "new game" it
// still finds the new game's clearing done.
struct PauseCase {
    const char* name;
    uint32_t after; // frames after the frame "new game" is pressed on
};
const PauseCase kPauseCases[] = {
    {"WithNewGame", 0}, {"OneFrameOn", 1}, {"TwoFramesOn", 2}, {"ThreeFramesOn", 3}};

class DemoNewGamePause : public DemoNewGame, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(DemoNewGamePause, PausePressedAtOnceStillStartsAfresh) {
    const uint32_t pause = kDemoGameNewGameFrame + GetParam().after;
    const std::string script = "level map7\n" + std::to_string(kDemoGameNewGameFrame) + " keydown J\n" +
                               std::to_string(pause) + " keydown 27\n" + std::to_string(pause + 2) +
                               " keyup 27\n" + std::to_string(kDemoGameNewGameFrame + 6) + " keyup J\n";
    play(script, int(kDemoGameNewGameFrame + kDemoNewGameDelay + 30), 1);
    expectNewGame(gAfterNewGame);
}

INSTANTIATE_TEST_SUITE_P(Frames, DemoNewGamePause, ::testing::ValuesIn(kPauseCases),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return info.param.name; });

// A player who taps JUMP (Return) again and again on the title, as many do to hurry a game on, starts
// it with the first tap, whether the taps come every other frame or more than a second apart, and they
// go on until well after the hub begins: the hub begins no later than after one tap (a frame with JUMP
// down moves the title's camera on by a key, so the taps may bring it sooner).
struct TapCase {
    const char* name;
    uint32_t every; // frames from one tap to the next
};
const TapCase kTapCases[] = {{"EveryOtherFrame", 2}, {"EveryFifthFrame", 5}, {"ThreeTimesASecond", 10},
                             {"TwiceASecond", 15}, {"EveryFortiethFrame", 40}};

class DemoNewGameTaps : public DemoNewGame, public ::testing::WithParamInterface<TapCase> {};

TEST_P(DemoNewGameTaps, TheFirstTapStartsTheGame) {
    constexpr int kFrames = int(kDemoGameNewGameFrame + kDemoNewGameDelay + 160);
    const auto tap = [](uint32_t frame) {
        return std::to_string(frame) + " keydown 0x0D\n" + std::to_string(frame) + " keyup 0x0D\n";
    };
    // The title's last frame after one tap, measured once for every case.
    static uint32_t onePress = 0;
    if (onePress == 0) {
        play("level map7\n" + tap(kDemoGameNewGameFrame), kFrames, 1);
        ASSERT_TRUE(gAfterNewGame.seen) << "one tap never left the title";
        onePress = gTitleLastFrame;
    }
    ASSERT_GT(onePress, kDemoGameNewGameFrame);

    std::string taps = "level map7\n";
    for (uint32_t f = kDemoGameNewGameFrame; f < uint32_t(kFrames); f += GetParam().every) taps += tap(f);
    play(taps, kFrames, 1);
    expectNewGame(gAfterNewGame);
    EXPECT_LE(gTitleLastFrame, onePress) << "the later taps held the title back";
    EXPECT_EQ(gGameState->currentLevel, kHubLevel);
}

INSTANTIATE_TEST_SUITE_P(Gaps, DemoNewGameTaps, ::testing::ValuesIn(kTapCases),
                         [](const ::testing::TestParamInfo<TapCase>& info) { return info.param.name; });

} // namespace
