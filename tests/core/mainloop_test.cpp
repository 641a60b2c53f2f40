/*
 * Steps the main loop one pass at a time and checks the states it goes through, with the loop's
 * services replaced by fakes that log their calls. The fakes are plain functions, so they share
 * one Recording through gRec: a test sets its switches before a pass and reads the call log
 * afterwards. The fixture installs the fakes before startup runs, and runUntil then carries the
 * loop to the state from which a test begins. Two parameterised suites cover the movies played at
 * the end of the game and on an ending request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/voice.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"
#include "support/fakesys.h"

namespace {

// What the loop asked of its neighbours, in order.
struct Recording {
    // One entry per call, the service's name first and its arguments after it, separated by
    // spaces, so that callsStartingWith can select by name.
    std::vector<std::string> calls;
    bool movieWindowOpens = true;
    bool glideReopens = true;
    // How many voice updates pass before the fake sets voiceState to 0. At zero the fake leaves
    // voiceState alone.
    int voiceBusyPasses = 0;
    int frames = 0;
    // Set by the fake frame to ask for a level exit.
    int16_t exitRequest = 0;
    // Copied into the game state together with exitRequest on each fake frame.
    int16_t endingRequest = 0;
};

// Points at the running test's Recording. It must be set before any fake is called, as they use it
// without a null check.
Recording* gRec = nullptr;

// Both requests are written on every frame, so a non-zero exitRequest would be raised again by the
// next frame. Tests therefore set it back to 0 after the pass that should see it.
void fakeFrameTick(GameState* gs) {
    gRec->calls.push_back("frame");
    ++gRec->frames;
    gs->levelExitRequest = gRec->exitRequest;
    gs->endingRequest = gRec->endingRequest;
}
void fakeLoadLevel(const char* image, const char* pack, GameState*) {
    gRec->calls.push_back(std::string("loadLevel ") + image + " " + pack);
}
Addr32 fakeLoadRelocatable(const char* path) {
    gRec->calls.push_back(std::string("loadRelocatable ") + path);
    return 0; // no image: the hero stays unbound
}
void fakeLoadFont() {
    gRec->calls.push_back("loadFont");
}
void fakeAudioInit() {
    gRec->calls.push_back("audioInit");
}
void fakeAudioStart(const char* bank) {
    gRec->calls.push_back(std::string("audioStart ") + bank);
}
void fakeVoiceInit() {
    gRec->calls.push_back("voiceInit");
}
void fakeVoiceUpdate() {
    gRec->calls.push_back("voiceUpdate");
    // With a count of 3, the third call brings it to 0 and clears voiceState. The first test keeps
    // the counter from going below zero once the voice is done.
    if (gRec->voiceBusyPasses > 0 && --gRec->voiceBusyPasses == 0) voiceState = 0;
}
void fakeCdClose(int) {
    gRec->calls.push_back("cdClose");
}
int fakeOpenMovieWindow() {
    gRec->calls.push_back("openMovieWindow");
    return gRec->movieWindowOpens ? 1 : 0;
}
int fakeMoviePlay(const char* base, int skippable, int holdMs) {
    // The entry reads base, skippable, holdMs: "logo 0 4000" is a movie that cannot be skipped,
    // with a hold of 4000 ms.
    gRec->calls.push_back("moviePlay " + std::string(base) + " " + std::to_string(skippable) + " " +
                          std::to_string(holdMs));
    return 0;
}
int fakeGlideWindowOpen() {
    gRec->calls.push_back("glideWindowOpen");
    return gRec->glideReopens ? 1 : 0;
}

// Holds the recording and the fake system backend for one test. Globals point at both, so TearDown
// has to detach them before the fixture is destroyed.
class MainLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        gRec = &rec;
        resetGameAndPlatform(&backend);
        voiceState = 0;
        // Fatal errors become a FatalExit exception, which a test can catch to check the message
        // and exit code.
        fatalSetTrap(throwOnFatal);
        loopSetServices({fakeFrameTick, fakeLoadLevel, fakeLoadRelocatable, fakeLoadFont, fakeAudioInit,
                         fakeAudioStart, fakeVoiceInit, fakeVoiceUpdate, fakeCdClose, fakeOpenMovieWindow,
                         fakeMoviePlay, fakeGlideWindowOpen});
        // This directory is the root of the paths that the tests expect, such as
        // D:\vuz\movie\intro. It comes last because the fakes, the backend and the trap must
        // already be in place.
        startup("D:\\vuz");
    }
    void TearDown() override {
        loopSetServices(loopDefaultServices());
        fatalSetTrap(nullptr);
        sysSetBackend(nullptr);
        gRec = nullptr;
    }

    // Runs passes until the loop reaches `state` (at most `limit` passes); the states seen, one a pass.
    std::vector<int32_t> runUntil(int32_t state, int limit = 50) {
        // A state is noted before its pass runs, so the list leaves out the target state, whose
        // own pass has not run on return. A pass that ends the loop fails the test, but running
        // out of passes does not: the caller sees that from the states or from what it checks
        // next.
        std::vector<int32_t> seen;
        while (gLoopState.state != state && limit-- > 0) {
            seen.push_back(gLoopState.state);
            EXPECT_TRUE(mainLoopPass());
        }
        return seen;
    }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : rec.calls) {
            // Searching backwards from position 0 can match only at the start of the entry, so
            // this is a prefix test.
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }

    Recording rec;
    FakeBackend backend;
};

// Each movie takes one pass in LOOP_PLAY_MOVIE, hence four of them in a row between leaving the 3D
// screen and returning to it.
TEST_F(MainLoop, BootPlaysTheFourBootMoviesThenOpensThe3dScreenAndLoadsTheLevel) {
    const std::vector<int32_t> states = runUntil(LOOP_PLAY);
    EXPECT_EQ(states,
              (std::vector<int32_t>{LOOP_BOOT, LOOP_LEAVE_3D, LOOP_PLAY_MOVIE, LOOP_PLAY_MOVIE,
                                    LOOP_PLAY_MOVIE, LOOP_PLAY_MOVIE, LOOP_RETURN_3D, LOOP_LOAD_LEVEL}));
    EXPECT_EQ(callsStartingWith("moviePlay"),
              (std::vector<std::string>{
                  "moviePlay D:\\vuz\\movie\\brmlogo 1 0", "moviePlay D:\\vuz\\movie\\plenwick 1 0",
                  "moviePlay D:\\vuz\\movie\\intro 1 0", "moviePlay D:\\vuz\\movie\\logo 0 4000"}));
    EXPECT_EQ(callsStartingWith("loadRelocatable"),
              (std::vector<std::string>{"loadRelocatable D:\\vuz\\vuz.dfx"}));
    EXPECT_EQ(callsStartingWith("audioStart"),
              (std::vector<std::string>{"audioStart D:\\vuz\\audio\\map7.tad"}));
    EXPECT_EQ(callsStartingWith("loadLevel"),
              (std::vector<std::string>{"loadLevel D:\\vuz\\level\\map7.dfx D:\\vuz\\level\\map7.vfx"}));
    EXPECT_EQ(gLoopState.previousState, LOOP_LOAD_LEVEL);
    // The level's mark is the only one left; each movie's mark was popped.
    EXPECT_EQ(gMemPack.level, 1);
}

// The whole boot chain is dropped, not just its first movie: LOOP_LEAVE_3D goes straight to
// LOOP_RETURN_3D and the level still loads.
TEST_F(MainLoop, MovieSurfaceThatCannotOpenSkipsTheMovie) {
    rec.movieWindowOpens = false;
    const std::vector<int32_t> states = runUntil(LOOP_PLAY);
    EXPECT_EQ(states, (std::vector<int32_t>{LOOP_BOOT, LOOP_LEAVE_3D, LOOP_RETURN_3D, LOOP_LOAD_LEVEL}));
    EXPECT_TRUE(callsStartingWith("moviePlay").empty());
}

TEST_F(MainLoop, BoardStateIsSavedBeforeTheMovieAndGivenBackAfterTheScreenReopens) {
    // The board's own screen this time, so that its reopening shows in the trace.
    loopSetServices({fakeFrameTick, fakeLoadLevel, fakeLoadRelocatable, fakeLoadFont, fakeAudioInit,
                     fakeAudioStart, fakeVoiceInit, fakeVoiceUpdate, fakeCdClose, fakeOpenMovieWindow,
                     fakeMoviePlay, glideWindowOpen});
    // The trace starts only here, so the screen opened during startup is not in it. The pass that
    // leaves the 3D screen has not run yet and will be traced.
    runUntil(LOOP_LEAVE_3D);
    glideTraceEnable(true);
    runUntil(LOOP_LOAD_LEVEL);
    std::vector<std::string> screen;
    for (const std::string& call : glideTrace()) {
        // Keeps the calls that open or close the screen and those that save or restore its state.
        // Other drawing calls in between do not matter here.
        if (call.rfind("grGlide", 0) == 0 || call.rfind("grSstWin", 0) == 0) screen.push_back(call);
    }
    // The order is the point: the state is read while the old screen is still open, and set only
    // once the new one exists.
    EXPECT_EQ(screen, (std::vector<std::string>{"grGlideGetState()", "grSstWinClose()",
                                                "grSstWinOpen(0,3,3,0,0,2,0)", "grGlideSetState()"}));
    // Tracing is a global switch, so it is turned off again for the tests that follow.
    glideTraceEnable(false);
}

TEST_F(MainLoop, The3dScreenThatCannotReopenIsFatal) {
    rec.glideReopens = false;
    try {
        runUntil(LOOP_PLAY);
        // Reached only if the loop gets through without throwing. FAIL returns from the test, so
        // it does not end up in the handler below.
        FAIL() << "no fatal error";
    } catch (const FatalExit& e) {
        EXPECT_STREQ(e.what(), "main: reopen grSstOpen failed!");
        EXPECT_EQ(e.exitCode, 1);
    }
}

// With voiceState non-zero, the load pass keeps updating the voice until the state clears. The
// fake clears it on the third update, so three voiceUpdate entries must come before the first
// audio call.
TEST_F(MainLoop, LoadWaitsForTheSpeakingVoiceFirst) {
    runUntil(LOOP_LOAD_LEVEL);
    voiceState = 3;
    rec.voiceBusyPasses = 3;
    rec.calls.clear();
    mainLoopPass();
    // Stops the test here if the log is too short, since the lines below index its first four
    // entries.
    ASSERT_GE(rec.calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rec.calls.begin(), rec.calls.begin() + 3),
              (std::vector<std::string>(3, "voiceUpdate")));
    EXPECT_EQ(rec.calls[3], "audioStart D:\\vuz\\audio\\map7.tad");
}

// The pass that sees the request goes back to LOOP_LOAD_LEVEL with the level's memory mark popped,
// so the level is 0. The load then pushes a fresh mark, which brings it to 1 again rather than 2.
TEST_F(MainLoop, NextLevelRequestLoadsAgainInANewMark) {
    runUntil(LOOP_PLAY);
    rec.exitRequest = 1;
    mainLoopPass();
    EXPECT_EQ(gLoopState.state, LOOP_LOAD_LEVEL);
    EXPECT_EQ(gMemPack.level, 0);
    rec.exitRequest = 0;
    mainLoopPass();
    EXPECT_EQ(gLoopState.state, LOOP_PLAY);
    EXPECT_EQ(gMemPack.level, 1);
    // One load from the boot and one from the request.
    EXPECT_EQ(callsStartingWith("loadLevel").size(), 2u);
}

// One state of the collection at the end of the game, and whether the second movie should follow
// the outro.
struct OutroCase {
    const char* name;
    int redRemotes; // the first n bits among bits 0-2 of the level bytes
    uint32_t silver;
    uint32_t gold;
    bool extraMovie;
};

class Outro : public MainLoop, public ::testing::WithParamInterface<OutroCase> {};

TEST_P(Outro, ExtraMovieOnlyForACompleteCollection) {
    const OutroCase& c = GetParam();
    runUntil(LOOP_PLAY);
    for (int i = 0; i < c.redRemotes; ++i)
        gGameState->redRemoteBits[i / 3] |= uint8_t(1u << (i % 3));
    // 0xF8 sets bits 3 to 7, five extra bits that would lift a count of 38 to 43 if they were
    // counted.
    gGameState->redRemoteBits[29] |= 0xF8; // bits above 2 are not remotes
    gGameState->silverMask = c.silver;
    gGameState->goldMask = c.gold;
    // Request 2 ends the game, whereas request 1 loads the next level.
    rec.exitRequest = 2;
    mainLoopPass();
    rec.exitRequest = 0;
    // Drops the boot movies from the log, so that only those after the request are compared.
    rec.calls.clear();
    const std::vector<int32_t> states = runUntil(LOOP_PLAY);
    std::vector<std::string> movies{"moviePlay D:\\vuz\\movie\\outro 1 0"};
    if (c.extraMovie) movies.push_back("moviePlay D:\\vuz\\movie\\scans 1 0");
    EXPECT_EQ(callsStartingWith("moviePlay"), movies);
    EXPECT_EQ(states.back(), LOOP_LOAD_LEVEL);
    // The end of the game loads the named level in credits mode.
    EXPECT_EQ(gGameState->gameMode, GAME_MODE_CREDITS);
    EXPECT_NE(gGameState->gameFlags & GAME_LEVEL_CHANGE_PENDING, 0u);
}

// A complete collection has 39 remotes, which fill the low three bits of bytes 0 to 12; with 38,
// bit 2 of byte 12 stays clear. The silver mask has its low 28 bits set, and the gold mask bits 0
// to 8 and 26 to 28. The short cases clear one bit each. The last one sets silver bit 28 as well
// and gets no extra movie, so having all the needed bits is not enough.
INSTANTIATE_TEST_SUITE_P(Table, Outro,
                         ::testing::Values(OutroCase{"Complete", 39, 0x0FFFFFFF, 0x1C0001FF, true},
                                           OutroCase{"OneRemoteShort", 38, 0x0FFFFFFF, 0x1C0001FF, false},
                                           OutroCase{"SilverShort", 39, 0x0FFFFFFE, 0x1C0001FF, false},
                                           OutroCase{"GoldShort", 39, 0x0FFFFFFF, 0x1C0000FF, false},
                                           OutroCase{"SilverWithAnExtraBit", 39, 0x1FFFFFFF, 0x1C0001FF,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndingCase {
    int16_t request;
    const char* movie; // the movie played, with its skip and hold arguments
};

class Ending : public MainLoop, public ::testing::WithParamInterface<EndingCase> {};

// The exit request is the same as for a plain next level, but an ending request sends the loop
// through LOOP_LEAVE_3D and one movie before the load.
TEST_P(Ending, PlaysItsMovieThenLoadsTheRequestedLevel) {
    runUntil(LOOP_PLAY);
    rec.exitRequest = 1;
    rec.endingRequest = GetParam().request;
    mainLoopPass();
    EXPECT_EQ(gLoopState.state, LOOP_LEAVE_3D);
    rec.exitRequest = 0;
    rec.calls.clear();
    const std::vector<int32_t> states = runUntil(LOOP_PLAY);
    EXPECT_EQ(states,
              (std::vector<int32_t>{LOOP_LEAVE_3D, LOOP_PLAY_MOVIE, LOOP_RETURN_3D, LOOP_LOAD_LEVEL}));
    EXPECT_EQ(
        callsStartingWith("moviePlay"),
        (std::vector<std::string>{std::string("moviePlay D:\\vuz\\movie\\") + GetParam().movie}));
    // Unlike the outro, an ending leaves the game in play mode.
    EXPECT_EQ(gGameState->gameMode, GAME_MODE_PLAY);
}

INSTANTIATE_TEST_SUITE_P(Table, Ending,
                         ::testing::Values(EndingCase{23, "clak1 1 0"}, EndingCase{24, "clak2 1 0"},
                                           EndingCase{25, "clak3 1 0"},
                                           // Another request keeps the index of the last movie
                                           // played: the logo that ended the boot chain.
                                           EndingCase{30, "logo 0 4000"}),
                         [](const auto& info) { return "Request" + std::to_string(info.param.request); });

TEST_F(MainLoop, QuitRequestEndsTheLoopAfterThePassInWhichItArrives) {
    runUntil(LOOP_PLAY);
    backend.queue.push_back({WM_CLOSE, 0, 0});
    EXPECT_FALSE(mainLoopPass());
    EXPECT_EQ(rec.frames, 1); // the pass still ran its frame
}

// runUntil stops before the first movie has played, so the single movie in the log belongs to the
// pass that received the close message.
TEST_F(MainLoop, QuitDuringTheBootChainEndsAfterTheCurrentMovie) {
    runUntil(LOOP_PLAY_MOVIE);
    backend.queue.push_back({WM_CLOSE, 0, 0});
    EXPECT_FALSE(mainLoopPass());
    EXPECT_EQ(callsStartingWith("moviePlay").size(), 1u);
    EXPECT_TRUE(callsStartingWith("loadLevel").empty());
}

TEST_F(MainLoop, LostFocusStopsTheLoopUntilFocusReturns) {
    runUntil(LOOP_PLAY);
    // Presses a key and polls it, so that losing the focus has a pressed button to clear.
    mainWindowProc(WM_KEYDOWN, 'J', 0);
    inputPoll(gGameState);
    ASSERT_EQ(gGameState->pads[0].pressed, uint32_t(PAD_JUMP));
    backend.queue.push_back({WM_KILLFOCUS, 0, 0});
    // The key release comes first and must not wake the loop; only the return of the focus does.
    backend.afterWait = {{WM_KEYUP, 'J', 0}, {WM_SETFOCUS, 0, 0}};
    const int framesBefore = rec.frames;
    int waitsWhileInactive = 0;
    backend.onWait = [&] {
        EXPECT_TRUE(backend.cursorShown);
        EXPECT_TRUE(backend.minimised);
        EXPECT_EQ(gGameState->pads[0].pressed, 0u);
        EXPECT_EQ(rec.frames, framesBefore);
        // Adds the flag itself, so a wait counts only while the application is marked inactive.
        // The total of 2 matches the two messages in afterWait.
        waitsWhileInactive += appInactive;
    };
    // The pass waits for messages until the focus returns, then runs its frame.
    EXPECT_TRUE(mainLoopPass());
    EXPECT_EQ(waitsWhileInactive, 2);
    EXPECT_EQ(rec.frames, framesBefore + 1);
    EXPECT_EQ(appInactive, 0u);
    EXPECT_FALSE(backend.cursorShown);
    EXPECT_FALSE(backend.minimised);
}

} // namespace
