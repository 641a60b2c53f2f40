/*
 * Drives the pause menu through opening, use and resume, and checks what it does to the game mode,
 * player, camera, sound and text. Most tests go through frame(), which writes the pad words, runs
 * the pause key check and then the mode update, as one game frame. Sounds, level requests and CD
 * calls land in gShellRecord, while printed letters are read back from the glyph queue. The last
 * group boots the demo level instead and watches the real main loop through an observer that
 * leaves its findings in gRest.
 */
#include "game/shell/pausemenu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/audio/voice.h"
#include "game/core/frame.h"
#include "game/core/input.h"
#include "game/core/window.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "platform/sys/keys.h"
#include "platform/sys/window.h"
#include "shell/shell_fixture.h"
#include "support/casenames.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "support/fatal_trap.h"

namespace {

constexpr int32_t kStickFull = 127;

class PauseMenu : public ShellLevel {
  protected:
    // One frame of the pause key check and the game-mode update with these pads.
    void frame(uint32_t rawPressed = 0, uint32_t padPressed = 0, int32_t x = 0, int32_t y = 0) {
        // Emptied first, so that bigText and smallText see the letters of the latest frame alone.
        clearTextQueue();
        gs->rawPads[0].pressed = rawPressed;
        gs->pads[0].pressed = padPressed;
        gs->pads[0].x = x;
        gs->pads[0].y = y;
        // The key check runs before the mode update, so the frame that pauses also gets its first
        // menu update, with the same pressed word still set.
        checkPauseKey(gs);
        gameModeUpdate(gs);
        // Stepped last, so both calls above see the count the frame began with.
        gs->frameCount += 1;
    }
    // The second frame has no key pressed and the stick centred, so a push in the next frame
    // counts as a new one. The ASSERTs leave just this helper on failure; the calling test runs
    // on.
    void openMenu() {
        frame(PAD_PAUSE);
        frame();
        ASSERT_EQ(gs->gameMode, GAME_MODE_PAUSE);
        ASSERT_EQ(gPause.menuShown, 1);
    }
    // The big letters queued in one colour (spaces are not queued), in capitals.
    static std::string bigText(int colour) {
        std::string s;
        for (int i = 0; i < gGlyphQueue.count; ++i) {
            const GlyphEntry& e = gGlyphQueue.entries[i];
            // Bit 0x80 marks a big letter and the low seven bits hold the character, so code 0xC1
            // reads as 'A'.
            if ((e.code & 0x80) && e.colour == colour) s += char(std::toupper(e.code & 0x7F));
        }
        return s;
    }
    static std::string smallText() {
        std::string s;
        for (int i = 0; i < gGlyphQueue.count; ++i) {
            const GlyphEntry& e = gGlyphQueue.entries[i];
            // Small letters lack bit 0x80, so the code is the character itself. Capitals make the
            // comparison independent of how the text was stored.
            if (!(e.code & 0x80)) s += char(std::toupper(e.code));
        }
        return s;
    }
};

TEST_F(PauseMenu, PauseKeyPausesTheLevelAndPressedAgainResumesIt) {
    frame(PAD_PAUSE);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PAUSE);
    EXPECT_TRUE(gs->stateFlags & STATE_WORLD_PAUSED);
    EXPECT_EQ(playerMovementMode(gs->player), PLAYER_MODE_HELD);
    EXPECT_TRUE(gs->player->flags & kPlayerHoldFlag);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_PAUSE);
    // Pausing stops the CD once and plays one sound; the resume below plays the same sound with
    // -100 as its last value and resumes the music once.
    EXPECT_EQ(gShellRecord.cdStops, 1);
    ASSERT_EQ(gShellRecord.sounds.size(), 1u);
    EXPECT_EQ(gShellRecord.sounds[0], (PlayedSound{kPauseSound, 70, 64, 0}));

    frame(); // the menu is shown
    frame(PAD_PAUSE);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    EXPECT_FALSE(gs->stateFlags & STATE_WORLD_PAUSED);
    EXPECT_EQ(playerMovementMode(gs->player), PLAYER_MODE_NORMAL);
    EXPECT_FALSE(gs->player->flags & kPlayerHoldFlag);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(gShellRecord.musicResumes, 1);
    EXPECT_EQ(gShellRecord.sounds.back(), (PlayedSound{kPauseSound, 70, 64, -100}));
}

// After a single frame the menu is already shown while the pressed word still holds PAD_PAUSE. The
// menu must not take that same press as the order to resume.
TEST_F(PauseMenu, PauseKeyInTheFrameThatOpensTheMenuDoesNotCloseIt) {
    frame(PAD_PAUSE);
    EXPECT_EQ(gPause.menuShown, 1);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PAUSE);
}

TEST_F(PauseMenu, EscapeKeyPausesThroughTheFixedPauseKey) {
    // The message argument below is null, so the key has to be in lastKeyDown before the call.
    // inputPoll then turns it into PAD_PAUSE in the raw pad word.
    lastKeyDown = VK_ESCAPE;
    keyDownMessage(nullptr);
    inputPoll(gs);
    ASSERT_TRUE(gs->rawPads[0].pressed & PAD_PAUSE);
    checkPauseKey(gs);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PAUSE);
}

TEST_F(PauseMenu, PadStartButtonPausesAndResumes) {
    FakeBackend backend;
    // The joystick must be present and the backend installed before joystickInit runs, so that it
    // can be found.
    backend.joystick[0] = true;
    sysSetBackend(&backend);
    joystickInit();
    // Unlike frame(), this leaves the pad words to inputPoll, so the button travels the whole way
    // from the backend to the pause check.
    auto poll = [&](uint32_t buttons) {
        backend.joy[0].buttons = buttons;
        inputPoll(gs);
        checkPauseKey(gs);
        gameModeUpdate(gs);
    };
    const uint32_t kStart = 1u << 9; // button 10
    poll(kStart);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PAUSE);
    // The button is let go for one poll; held on, it would not count as pressed again.
    poll(0);
    poll(kStart);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    // The backend is a local of this test, so the pointer to it has to be dropped before it goes
    // out of scope.
    sysSetBackend(nullptr);
}

TEST_F(PauseMenu, FocusLossAndReturnKeepThePauseAndForgetThePressedWords) {
    openMenu();
    // A press left waiting when the focus goes. It must be wiped, or the mode update after the
    // return would take it as an order to resume.
    gs->rawPads[0].pressed = PAD_PAUSE;
    mainWindowProc(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(gs->rawPads[0].pressed, 0u);
    EXPECT_EQ(appInactive, 1u);
    mainWindowProc(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(appInactive, 0u);
    gameModeUpdate(gs);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PAUSE);
    // A fresh press still resumes, so the focus change has not left the menu deaf.
    frame(PAD_PAUSE);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
}

struct RefusalCase {
    const char* name;
    // Spoils one condition of a level that could otherwise be paused. A plain function pointer is
    // enough because the lambdas in the table capture nothing.
    void (*set)(GameState* gs);
};

class PauseRefusal : public ShellLevel, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PauseRefusal, PauseDoesNotOpen) {
    GetParam().set(gs);
    // Called directly, without the key check, so it is pauseEnter itself that has to refuse. The
    // sound and camera checks make sure it refuses before changing anything.
    pauseEnter(gs);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    EXPECT_TRUE(gShellRecord.sounds.empty());
    EXPECT_NE(gCamera.mode, CAMERA_MODE_PAUSE);
}

// Each row breaks a single condition, so a dropped check fails under its own name. The two snap
// counters have separate rows because either one alone must refuse, and level 255 stands for no
// level.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseRefusal,
    ::testing::Values(
        RefusalCase{"NotANormalGame", [](GameState* gs) { gs->stateFlags &= ~uint32_t(STATE_NORMAL_PLAY); }},
        RefusalCase{"HeroDying", [](GameState* gs) { playerMovementMode(gs->player) = PLAYER_MODE_DYING; }},
        RefusalCase{"HeroInDeathWait",
                    [](GameState* gs) { playerMovementMode(gs->player) = PLAYER_MODE_DEATH_WAIT; }},
        RefusalCase{"HeroWarping", [](GameState* gs) { playerMovementMode(gs->player) = PLAYER_MODE_WARP; }},
        RefusalCase{"IntroEffectRuns", [](GameState* gs) { gs->warpCounter = 5; }},
        RefusalCase{"ScriptHoldsTheControls", [](GameState* gs) { gs->gameFlags |= GAME_CONTROLS_TAKEN; }},
        RefusalCase{"CameraSnapping", [](GameState* gs) { gs->camera->snapCount = 3; }},
        RefusalCase{"CameraSecondSnapRunning", [](GameState* gs) { gs->camera->snapCount2 = 1; }},
        RefusalCase{"NoLevel", [](GameState* gs) { gs->currentLevel = 255; }}),
    CaseName{});

TEST_F(PauseMenu, ResumeWithJumpOnResumeOrWithLook) {
    // The second round opens the menu again after the first resume, so it also needs the first to
    // have left the game in a state that can be paused.
    for (uint32_t button : {uint32_t(PAD_JUMP), uint32_t(PAD_LOOK)}) {
        openMenu();
        // The button goes into the pads word, the second argument, not into the raw word that the
        // pause key uses.
        frame(0, button);
        EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY) << button;
    }
}

TEST_F(PauseMenu, CursorStepsOncePerPushAndStopsAtTheEnds) {
    openMenu();
    // Drops the sound of pausing, so that the count at the end covers cursor moves alone.
    gShellRecord.sounds.clear();
    frame(0, 0, 0, kStickFull);
    frame(0, 0, 0, kStickFull); // held: no second step
    EXPECT_EQ(gPause.cursor, PAUSE_EXIT);
    // A centred frame ends the hold; without it the next push would be read as the same one still
    // held.
    frame();
    frame(0, 0, 0, kStickFull);
    EXPECT_EQ(gPause.cursor, PAUSE_QUIT);
    frame();
    // The cursor is on the last item already, so this push neither wraps round to the first nor
    // plays a sound.
    frame(0, 0, 0, kStickFull);
    EXPECT_EQ(gPause.cursor, PAUSE_QUIT);
    frame();
    frame(0, 0, 0, -kStickFull);
    EXPECT_EQ(gPause.cursor, PAUSE_EXIT);
    // Three sounds for three moves: Resume to Exit, Exit to Quit, and back to Exit. The held frame
    // and the push against the end add none.
    ASSERT_EQ(gShellRecord.sounds.size(), 3u);
    for (const PlayedSound& s : gShellRecord.sounds)
        EXPECT_EQ(s, (PlayedSound{kPauseMoveSound, 91, 64, 0}));
}

// With both axes pushed neither wins, so a slanted push cannot change an item and the camera
// option at once.
TEST_F(PauseMenu, DiagonalStickMovesNeitherTheCursorNorTheCameraOption) {
    openMenu();
    frame(0, 0, kStickFull, kStickFull);
    frame(0, 0, -kStickFull, -kStickFull);
    EXPECT_EQ(gPause.cursor, PAUSE_RESUME);
    EXPECT_EQ(cameraStyle, uint32_t(CAMERA_MODE_SEMI_AUTO));
    EXPECT_TRUE(gShellRecord.soundsAtPlayer.empty());
}

TEST_F(PauseMenu, ModifierButtonsHeldFreezeTheStick) {
    openMenu();
    // frame() writes the pressed words and the stick but not held, so this stays set for the frame
    // below.
    gs->rawPads[0].held = PAD_DUCK;
    frame(0, 0, 0, kStickFull);
    EXPECT_EQ(gPause.cursor, PAUSE_RESUME);
}

struct ExitCase {
    const char* name;
    uint8_t level;
    const char* label;
    const char* request;
};

class PauseExit : public PauseMenu, public ::testing::WithParamInterface<ExitCase> {};

// One push down reaches the second item and a centred frame follows before the button is pressed.
// The level number decides where the item leads: level 1 asks for map/map5 and level 30 for
// map/map7. The request is recorded, and the save is marked as left by way of the pause menu.
TEST_P(PauseExit, SecondItemLeavesForItsLevel) {
    const ExitCase& c = GetParam();
    gs->currentLevel = c.level;
    openMenu();
    frame(0, 0, 0, kStickFull);
    frame(); // drawn with the cursor on it
    EXPECT_NE(bigText(2).find(c.label), std::string::npos) << bigText(2);
    frame(0, PAD_JUMP);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    ASSERT_EQ(gShellRecord.levels.size(), 1u);
    EXPECT_EQ(gShellRecord.levels[0], c.request);
    EXPECT_TRUE(gShellSave.runFlags & RUN_LEFT_BY_PAUSE);
}

INSTANTIATE_TEST_SUITE_P(Table, PauseExit,
                         ::testing::Values(ExitCase{"ExitToMapInALevel", 1, "EXIT TO MAP", "map/map5"},
                                           ExitCase{"OptionsInTheHub", 30, "OPTIONS", "map/map7"}),
                         CaseName{});

TEST_F(PauseMenu, QuitGameClosesTheCdAndEndsWithoutAMessage) {
    openMenu();
    frame(0, 0, 0, kStickFull);
    // The centred frame between the two pushes makes the second a step of its own, which takes the
    // cursor from Exit to Quit.
    frame();
    frame(0, 0, 0, kStickFull);
    ASSERT_EQ(gPause.cursor, PAUSE_QUIT);
    // expectFatal runs the frame and hands back the message and exit code it ended with. An empty
    // message with code 0 is a plain quit, not an error.
    const FatalCaught caught = expectFatal([&] { frame(0, PAD_JUMP); });
    EXPECT_EQ(caught.message, "");
    EXPECT_EQ(caught.exitCode, 0);
    EXPECT_EQ(gShellRecord.cdCloses, 1);
}

TEST_F(PauseMenu, MenuShowsTheItemsWithTheCursorItemHighlightedAndTheMissionSubtitle) {
    gs->hintIndex = 2; // the mission the hint screen's second choice picked
    openMenu();
    gGlyphQueue.count = 0;
    frame(); // frame() clears the queue first; look at what this frame printed
    // Colour 2 is the item under the cursor and colour 0 the rest. That is why RESUME is missing
    // from the second string, which runs the title and the other two items together in the order
    // they were queued.
    EXPECT_EQ(bigText(2), "RESUME");
    EXPECT_EQ(bigText(0), "PAUSEDEXITTOMAPQUITGAME");
    EXPECT_NE(smallText().find("SMASHFIVEBLOODCOOLERS"), std::string::npos) << smallText();
}

// The arguments are the level and the mission. Missions 0 and 3 lie outside the range, level 13
// has no second mission, and level 31 has none at all; these give null, which a caller has to
// check before printing.
TEST_F(PauseMenu, MissionSubtitlesReadOnlyMissionsOneAndTwo) {
    EXPECT_STREQ(missionSubtitle(13, 1), "penetrate Qor\"s inner sanctum");
    EXPECT_STREQ(missionSubtitle(29, 1), "defeat qor in the final battle");
    EXPECT_EQ(missionSubtitle(13, 2), nullptr);
    EXPECT_EQ(missionSubtitle(1, 0), nullptr);
    EXPECT_EQ(missionSubtitle(1, 3), nullptr);
    EXPECT_EQ(missionSubtitle(31, 1), nullptr);
}

TEST_F(PauseMenu, CameraOptionStepsOncePerPushAndIsKeptAfterThePause) {
    openMenu();
    frame(0, 0, -kStickFull, 0);
    EXPECT_EQ(cameraStyle, uint32_t(CAMERA_MODE_DEFAULT));
    // The choice is also written to the top entry of the camera's mode stack, so that the camera
    // returns to the new mode when the pause ends.
    EXPECT_EQ(gCamera.stack.mode[gCamera.stack.depth], CAMERA_MODE_DEFAULT);
    frame(0, 0, -kStickFull, 0); // held, and at the end anyway
    frame();
    frame(0, 0, -kStickFull, 0); // at the left end: nothing
    EXPECT_EQ(cameraStyle, uint32_t(CAMERA_MODE_DEFAULT));
    frame();
    // From the left end, two pushes to the right go through semi-auto to auto. With the first push
    // to the left that makes three changes, and the three sounds below match them.
    frame(0, 0, kStickFull, 0);
    frame();
    frame(0, 0, kStickFull, 0);
    EXPECT_EQ(cameraStyle, uint32_t(CAMERA_MODE_AUTO));
    EXPECT_EQ(gShellRecord.soundsAtPlayer,
              (std::vector<int32_t>{kPauseCameraSound, kPauseCameraSound, kPauseCameraSound}));
    frame(PAD_PAUSE);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_AUTO);
    EXPECT_EQ(gCamera.projection, kCameraProjectionAuto);

    // A second pause and resume without touching the option must keep auto, so opening the menu
    // may not reset the choice.
    openMenu();
    frame(PAD_PAUSE);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_AUTO);
    EXPECT_EQ(cameraStyle, uint32_t(CAMERA_MODE_AUTO));
}

TEST_F(PauseMenu, CameraOptionIsAbsentWhileTheIconIsLockedOff) {
    // Locked before the menu opens. The push to the left, which would otherwise choose the default
    // mode, then leaves the style as it was.
    cameraLock(&gCamera, CAMERA_LOCK_NO_ICON);
    openMenu();
    frame(0, 0, -kStickFull, 0);
    EXPECT_EQ(cameraStyle, uint32_t(CAMERA_MODE_SEMI_AUTO));
}

TEST_F(PauseMenu, SoundSwitchesAreSilencedWhilePausedAndComeBackWithTheVolumesUntouched) {
    AudioSettings& a = gs->audio; // the live settings, which the sound layer and the voices read
    a.sfxOn = a.musicOn = a.voiceOn = 1;
    a.sfxVolume = 50;
    a.cdVolume = 60;
    a.voiceVolume = 70;
    openMenu();
    // Pausing turns music and voice off by their switches and leaves the effects on. The volumes
    // are set to three different values, so one that was changed or swapped with another would
    // show at the end.
    EXPECT_EQ(a.musicOn, 0);
    EXPECT_EQ(a.voiceOn, 0);
    EXPECT_EQ(a.sfxOn, 1);
    EXPECT_FALSE(voiceIsEnabled());
    frame(PAD_PAUSE);
    EXPECT_EQ(a.musicOn, 1);
    EXPECT_EQ(a.voiceOn, 1);
    EXPECT_TRUE(voiceIsEnabled());
    EXPECT_EQ(a.sfxVolume, 50);
    EXPECT_EQ(a.cdVolume, 60);
    EXPECT_EQ(a.voiceVolume, 70);
}

TEST_F(PauseMenu, FrameCountAndPadWordsAreThoseOfTheMomentOfPausing) {
    gs->frameCount = 500;
    // Marks in two pad words, which have to come back as they were once the pause ends.
    gs->pads[0].held = PAD_UP;
    gs->rawPads[0].x = 33;
    openMenu();
    for (int i = 0; i < 40; ++i)
        frame();
    // The resume puts back the 500 saved at the pause, and the step at the end of this same
    // frame() makes it 501. Had the count run on through the 43 frames, it would be 543.
    frame(PAD_PAUSE);
    EXPECT_EQ(gs->frameCount, 500u + 1); // the pausing frame's own count step is kept
    EXPECT_EQ(gs->pads[0].held, uint32_t(PAD_UP));
    EXPECT_EQ(gs->rawPads[0].x, 33);
}

TEST_F(PauseMenu, OutsideALevelThePauseEndsAtOnce) {
    openMenu();
    // The level goes away while the menu is up, and a frame without any button is enough to end
    // the pause.
    gs->currentLevel = 255;
    frame();
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
}

TEST_F(PauseMenu, WaitsForASoundThatNeverEndsAreBounded) {
    ShellServices s = recordingShellServices();
    // Both answers stay the same for good, so a wait without a limit would hang the test instead
    // of failing it.
    s.soundPlaying = [](int32_t) -> int32_t { return 1; };
    s.voiceState = []() -> int32_t { return 3; };
    shellSetServices(s);
    frame(PAD_PAUSE); // waits for the voice and the sound: both give up
    EXPECT_EQ(gs->gameMode, GAME_MODE_PAUSE);
}

// PAUSE over each rest state of a screen transition, on the demo level through the real main loop: the
// Escape key goes through the window's messages and the input poll, the frame runs the pause key, the
// menu and the transition's own steps. At rest, open (0) or held shut (-1), the menu opens at once; a
// transition still running when PAUSE comes holds the menu back until it rests. A second PAUSE resumes.
struct RestCase {
    const char* name;
    int16_t counter; // set after frame kSetFrame, with this length
    int16_t length;
};

// The transition is set at frame 60, PAUSE comes at 62 and again at 92, and the run is 100 frames
// long. The gap of 30 must be long enough for a running transition to rest and the menu to show
// before the second PAUSE.
constexpr int kSetFrame = 60;
constexpr int kPauseFrame = kSetFrame + 2;
constexpr int kResumeFrame = kPauseFrame + 30;

struct RestRun {
    RestCase c{};
    int frame = 0;
    int16_t counterBefore = 0; // the counter the frame's menu update saw (the last frame's, after its render)
    // -1 until the menu is first seen; the test fails if it stays so.
    int shownAt = -1;
    int16_t counterSeenWhenShown = 0;
    bool pausedWhileRunning = false;
    // This and the flag below start at values the test rejects, so a run in which the observer was
    // never called cannot pass.
    int16_t modeAtEnd = -1;
    bool worldPausedAtEnd = true;
};
// The observer is given nothing but the game state, so it shares the case and its findings with
// the test through this. The test resets it before each run.
RestRun gRest;

void observeRest(GameState* gs) {
    RestRun& r = gRest;
    ++r.frame;
    // Judged by the counter from the end of the last frame, because by now this frame has already
    // moved the transition on.
    if (gs->gameMode == GAME_MODE_PAUSE && transitionActive(r.counterBefore)) r.pausedWhileRunning = true;
    // Keeps the first frame with the menu shown; later frames leave it alone.
    if (r.shownAt < 0 && gs->gameMode == GAME_MODE_PAUSE && gPause.menuShown == 1) {
        r.shownAt = r.frame;
        r.counterSeenWhenShown = r.counterBefore;
    }
    if (r.frame == kSetFrame) {
        gs->transitionType = TRANSITION_IRIS;
        gs->transitionCounter = r.c.counter;
        gs->transitionLength = r.c.length;
    }
    // Stored after the block above, so that frame 61 already compares against the counter set in
    // frame 60.
    r.counterBefore = gs->transitionCounter;
    r.modeAtEnd = gs->gameMode;
    r.worldPausedAtEnd = (gs->stateFlags & STATE_WORLD_PAUSED) != 0;
}

class PauseOverATransition : public DemoBoot, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PauseOverATransition, TheMenuOpensAtRestAndPauseResumes) {
    gRest = RestRun{};
    gRest.c = GetParam();
    // The key goes up one frame after it goes down, so the second PAUSE is a press of its own.
    for (const int f : {kPauseFrame, kResumeFrame}) {
        input.push_back({uint32_t(f), HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0});
        input.push_back({uint32_t(f + 1), HeadlessEvent::KEY_UP, VK_ESCAPE, 0});
    }
    boot(kResumeFrame + 8, observeRest);
    ASSERT_GE(gRest.shownAt, 0) << "the menu never showed";
    EXPECT_FALSE(transitionActive(gRest.counterSeenWhenShown)) << "shown over a running transition";
    // True for counters 12 and -12, which are still running when PAUSE comes, and false for 0 and
    // -1, which are at rest.
    EXPECT_EQ(gRest.pausedWhileRunning, transitionActive(GetParam().counter)) << "paused before the rest";
    EXPECT_EQ(gRest.modeAtEnd, GAME_MODE_PLAY) << "the second PAUSE resumes";
    EXPECT_FALSE(gRest.worldPausedAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Table, PauseOverATransition,
                         ::testing::Values(RestCase{"Open", 0, 30}, RestCase{"HeldShut", -1, 30},
                                           RestCase{"ClosingToShut", -12, 12},
                                           RestCase{"OpeningToOpen", 12, 12}),
                         CaseName{});

} // namespace
