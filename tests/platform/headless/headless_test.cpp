#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/headless/headless.h"
#include "support/fakesys.h"

namespace {

using namespace std::string_view_literals;

std::vector<SysMessage> gSeen;
uint32_t recordingProc(uint32_t message, uint32_t wParam, uint32_t lParam) {
    gSeen.push_back({message, wParam, lParam});
    return 0;
}

std::vector<HeadlessEvent> parse(const std::string& text) {
    std::vector<HeadlessEvent> events;
    std::string error;
    EXPECT_TRUE(headlessParseScript(text, events, error)) << error;
    return events;
}

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        gSeen.clear();
        resetGameAndPlatform(nullptr);
    }
    void TearDown() override { sysSetBackend(nullptr); }
};

TEST_F(Headless, ScriptEventsReachTheWindowWhenTheirFrameReadsItsInput) {
    HeadlessBackend b(parse("# comment\n0 keydown J\n2 keyup 0x4A   # J again\n2 close\n"));
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    b.inputFrame();
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, WM_KEYDOWN);
    EXPECT_EQ(gSeen[0].wParam, uint32_t('J'));
    b.inputFrame();
    EXPECT_EQ(gSeen.size(), 1u);
    b.inputFrame();
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[1].message, WM_KEYUP);
    EXPECT_EQ(gSeen[2].message, WM_CLOSE);
}

// Counting game frames: the polls before play (the boot movies) take no event; a poll between two game
// frames takes the next frame's; a wait of eight polls with nothing to take gets the next event, and
// past the script's end a close.
TEST_F(Headless, CountingGameFramesLeavesTheMoviesOutAndEndsAWait) {
    HeadlessBackend b(parse("0 keydown J\n1 keyup J\n500 keydown K\n"));
    b.countGameFrames(true);
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    for (int i = 0; i < 20; ++i)
        b.inputFrame();
    EXPECT_TRUE(gSeen.empty()) << "a poll before play takes no event";
    b.gameFrameBegins();
    b.inputFrame();
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, WM_KEYDOWN);
    b.inputFrame();
    ASSERT_EQ(gSeen.size(), 2u) << "a poll between frames 0 and 1 takes frame 1's events";
    EXPECT_EQ(gSeen[1].message, WM_KEYUP);
    for (int i = 0; i < 7; ++i)
        b.inputFrame();
    EXPECT_EQ(gSeen.size(), 2u);
    b.inputFrame();
    ASSERT_EQ(gSeen.size(), 3u) << "the eighth empty poll of a wait takes the next event";
    EXPECT_EQ(gSeen[2].wParam, uint32_t('K'));
    for (int i = 0; i < 8; ++i)
        b.inputFrame();
    ASSERT_EQ(gSeen.size(), 4u);
    EXPECT_EQ(gSeen[3].message, WM_CLOSE);
    EXPECT_EQ(b.gameFramesBegun(), 1u);
}

// Told to go on waiting past the script's end (the window's way), a wait for a key brings no close
// however long it lasts; an event still to come is delivered as before.
TEST_F(Headless, AWaitPastTheScriptsEndCanGoOnWaiting) {
    HeadlessBackend b(parse("0 keydown J\n500 keydown K\n"));
    b.countGameFrames(true);
    b.closeWaitsPastScriptEnd(false);
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    b.gameFrameBegins();
    b.inputFrame();
    for (int i = 0; i < 8; ++i)
        b.inputFrame();
    ASSERT_EQ(gSeen.size(), 2u) << "the eighth empty poll of a wait takes the next event";
    EXPECT_EQ(gSeen[1].wParam, uint32_t('K'));
    for (int i = 0; i < 100; ++i)
        b.inputFrame();
    EXPECT_EQ(gSeen.size(), 2u) << "past the end a wait goes on with no close";
}

// A level line: the frames after it start again from 0; it keeps its level's name.
TEST_F(Headless, ALevelLineStartsItsFramesAgain) {
    const std::vector<HeadlessEvent> events = parse("500 keydown J\nlevel horror2  # the corridor\n0 keyup J\n");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, HeadlessEvent::LEVEL);
    EXPECT_EQ(events[1].level, "horror2");
    EXPECT_EQ(events[2].frame, 0u);
}

// Drives `b` through game frames: runs `frames` frames (each begins, then reads its input), announcing
// `level` before the first; returns the game frame numbers at which keys went down.
std::vector<uint32_t> keyFrames(HeadlessBackend& b, const char* level, int frames) {
    std::vector<uint32_t> at;
    for (int i = 0; i < frames; ++i) {
        if (i == 0 && level != nullptr) b.levelBegins(level);
        const size_t before = gSeen.size();
        b.gameFrameBegins();
        b.inputFrame();
        for (size_t k = before; k < gSeen.size(); ++k) {
            if (gSeen[k].message == WM_KEYDOWN) at.push_back(b.gameFramesBegun() - 1);
        }
    }
    return at;
}

// The events under a level line count from the first frame of the next level of that name to begin;
// other levels leave them waiting. The frame limit still counts every game frame.
TEST_F(Headless, EventsUnderALevelLineCountFromThatLevelsFirstFrame) {
    HeadlessBackend b(parse("2 keydown A\nlevel horror2\n0 keydown B\n3 keydown C\nlevel map5\n1 keydown D\n"));
    b.countGameFrames(true);
    b.setFrameLimit(40);
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    EXPECT_EQ(keyFrames(b, "map5", 5), std::vector<uint32_t>{2}) << "map5 is not the level the script waits for";
    EXPECT_TRUE(b.waitingForLevel());
    EXPECT_TRUE(keyFrames(b, nullptr, 6).empty());
    // The name compares without regard to case (the game's files do).
    EXPECT_EQ(keyFrames(b, "HORROR2", 7), (std::vector<uint32_t>{11, 14}));
    EXPECT_TRUE(keyFrames(b, "horror2", 3).empty());
    EXPECT_EQ(keyFrames(b, "map5", 4), std::vector<uint32_t>{22});
    EXPECT_FALSE(b.waitingForLevel());
    // Past the script, the limit of 40 frames closes the run at its last frame, as without level lines.
    keyFrames(b, nullptr, 14);
    const size_t before = gSeen.size();
    keyFrames(b, nullptr, 1);
    ASSERT_EQ(gSeen.size(), before + 1);
    EXPECT_EQ(gSeen.back().message, WM_CLOSE);
    EXPECT_EQ(b.gameFramesBegun(), 40u);
}

// The level begins before the events meant for the frames before it came due (the television was
// reached sooner than the walk assumed): they come at once, and the level's own events follow its
// first frame.
TEST_F(Headless, ALevelBeginningEarlyBringsTheEventsBeforeItsLine) {
    HeadlessBackend b(parse("1 keydown A\n90 keydown B\nlevel map5\n2 keydown C\n"));
    b.countGameFrames(true);
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    EXPECT_EQ(keyFrames(b, nullptr, 4), std::vector<uint32_t>{1});
    EXPECT_EQ(keyFrames(b, "map5", 5), (std::vector<uint32_t>{4, 6}));
}

// A wait for a key between frames (the hint screen) cannot start a level: at a level line it ends
// the run as the script's end does.
TEST_F(Headless, AWaitAtALevelLineCloses) {
    HeadlessBackend b(parse("0 keydown A\nlevel horror2\n0 keydown B\n"));
    b.countGameFrames(true);
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    keyFrames(b, nullptr, 1);
    for (int i = 0; i < 8; ++i)
        b.inputFrame();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[1].message, WM_CLOSE);
}

// Events added while the run goes on count from the frame given and fall in frame order among the
// script's own still to come; while the script waits at a level line none are taken.
TEST_F(Headless, EventsAddedDuringTheRunComeAtTheirFramesAmongTheScripts) {
    HeadlessBackend b(parse("1 keydown A\n9 keydown D\n"));
    b.countGameFrames(true);
    sysSetBackend(&b);
    sysRegisterClass("test", recordingProc);
    EXPECT_EQ(keyFrames(b, nullptr, 3), std::vector<uint32_t>{1});
    ASSERT_TRUE(b.appendEvents(parse("2 keydown B\n8 keydown C\n"), 3));
    EXPECT_EQ(keyFrames(b, nullptr, 10), (std::vector<uint32_t>{5, 9, 11}));
    EXPECT_EQ(gSeen[2].wParam, uint32_t('D'));
    EXPECT_EQ(gSeen[3].wParam, uint32_t('C'));

    HeadlessBackend waiting(parse("level horror2\n0 keydown A\n"));
    EXPECT_FALSE(waiting.appendEvents(parse("0 keydown B\n"), 0));
}

struct BadScriptCase {
    const char* name;
    std::string_view text; // may hold zero bytes
    const char* error;
};

// Numbers are decimal (a leading zero makes no octal one) or hexadecimal after "0x".
TEST_F(Headless, NumbersAreDecimalOrHexadecimalAfter0x) {
    const std::vector<HeadlessEvent> events = parse("010 keydown 0x1f\n0x10 pad 1 09\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 10u);
    EXPECT_EQ(events[0].a, 31u);
    EXPECT_EQ(events[1].frame, 16u);
    EXPECT_EQ(events[1].b, 9u);
}

class BadScripts : public ::testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScripts, AreRefusedNamingTheLine) {
    std::vector<HeadlessEvent> events;
    std::string error;
    EXPECT_FALSE(headlessParseScript(std::string(GetParam().text), events, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScripts,
    ::testing::Values(BadScriptCase{"UnknownEvent", "0 keydown J\n1 jump\n", "line 2: unknown event"},
                      BadScriptCase{"MissingOperand", "3 pad 0\n", "line 1: bad operand"},
                      BadScriptCase{"ExtraOperand", "3 close now\n", "line 1: too many operands"},
                      BadScriptCase{"FramesBackwards", "5 close\n4 close\n",
                                    "line 2: frames must not go backwards"},
                      BadScriptCase{"KeyAbove255", "0 keydown 256\n", "line 1: key code above 255"},
                      BadScriptCase{"ThirdPlayer", "0 pad 2 1\n", "line 1: player must be 0 or 1"},
                      BadScriptCase{"NegativeFrame", "-1 close\n", "line 1: expected a frame and an event"},
                      BadScriptCase{"LevelWithoutName", "level\n", "line 1: a level line needs a level name"},
                      BadScriptCase{"LevelWithTwoNames", "level horror2 map5\n", "line 1: too many operands"},
                      BadScriptCase{"LevelNameWithAPath", "level level/horror2\n",
                                    "line 1: a level name holds letters, digits and '_' only"},
                      BadScriptCase{"LevelNameTooLong", "level abcdefghijklmnopqrstuvwxyz012345\n",
                                    "line 1: level name longer than 31 characters"},
                      BadScriptCase{"BackwardsUnderALevel", "level map5\n9 close\n4 close\n",
                                    "line 3: frames must not go backwards"},
                      // A zero byte ends no number early: the frame "12<NUL>9" is not frame 12.
                      BadScriptCase{"ZeroByteInAFrame", "0 close\n12\0\x39 close\n"sv,
                                    "line 2: expected a frame and an event"},
                      BadScriptCase{"ZeroByteInAKey", "0 keydown 0x41\0\n"sv, "line 1: bad operand"},
                      BadScriptCase{"HexWithoutDigits", "0x close\n", "line 1: expected a frame and an event"},
                      BadScriptCase{"FrameBeyond32Bits", "4294967296 close\n",
                                    "line 1: expected a frame and an event"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Headless, VirtualClockMovesOnlyWhileItIsPolled) {
    HeadlessBackend b({}, 1000);
    const uint32_t t0 = b.tickCount();
    b.inputFrame(); // any other call: the next read does not move the clock
    EXPECT_EQ(b.tickCount(), t0);
    uint32_t t = t0;
    while (t - t0 < 34)
        t = b.tickCount();
    EXPECT_EQ(t, t0 + 34);
    SysMessage msg;
    b.peekMessage(msg);
    EXPECT_EQ(b.tickCount(), t0 + 34); // the next frame starts where the wait ended
}

// A wait for ticks moves the virtual clock exactly as reading it again and again until the wait is
// over did (the wait's own loop: over once the count is ms past the start, or below it), so runs
// and their traces stay as they were; near the wrap too. Each wait follows another call of the
// back-end, as a frame's does, or directly follows the read of its start.
TEST_F(Headless, AWaitForTicksMovesTheVirtualClockAsRepeatedReadsDo) {
    const struct {
        uint32_t clock;
        bool otherCallFirst;
        uint32_t ms;
    } cases[] = {{1000, true, 34}, {1000, false, 34}, {1000, true, 27}, {1000, false, 0},
                 {0xFFFFFFF0u, true, 34}, {0xFFFFFFF0u, false, 34}, {0xFFFFFFDEu, true, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock << (c.otherCallFirst ? " after a call" : "") << " " << c.ms);
        HeadlessBackend spun({}, c.clock), waited({}, c.clock);
        const uint32_t start = spun.tickCount();
        ASSERT_EQ(waited.tickCount(), start);
        if (c.otherCallFirst) {
            spun.inputFrame();
            waited.inputFrame();
        }
        uint32_t t;
        do {
            t = spun.tickCount();
        } while (t >= start && t - start < c.ms);
        sysSetBackend(&waited);
        EXPECT_EQ(sysWaitTicks(start, c.ms), t);
        sysSetBackend(nullptr);
        EXPECT_EQ(waited.tickCount(), spun.tickCount()) << "the next read finds the clock where the reads left it";
    }
}

// A sleep is no read of the clock: it neither moves it nor breaks a run of reads.
TEST_F(Headless, ASleepLeavesTheVirtualClockAlone) {
    HeadlessBackend b({}, 500);
    sysSetBackend(&b);
    EXPECT_EQ(sysGetTickCount(), 500u);
    sysSleep(20);
    EXPECT_EQ(sysGetTickCount(), 501u);
    sysSetBackend(nullptr);
}

TEST_F(Headless, VirtualClockWrapsAt32Bits) {
    HeadlessBackend b({}, 0xFFFFFFFEu);
    EXPECT_EQ(b.tickCount(), 0xFFFFFFFEu);
    EXPECT_EQ(b.tickCount(), 0xFFFFFFFFu);
    EXPECT_EQ(b.tickCount(), 0u);
}

TEST_F(Headless, PadWordsArriveThroughTheJoystick) {
    HeadlessBackend b(parse("0 pad 0 0x8A\n1 pad 0 0x400\n"));
    sysSetBackend(&b);
    joystickInit();
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, uint32_t(PAD_JUMP | PAD_RIGHT | PAD_DOWN));
    inputPoll(gGameState);
    EXPECT_EQ(gGameState->pads[0].held, uint32_t(PAD_DUCK2)); // button 7 is bound to the duck action
}

TEST_F(Headless, WaitingDeliversTheNextEventWhateverItsFrame) {
    HeadlessBackend b(parse("0 focus-lost\n40 keydown K\n90 focus-gained\n"));
    sysSetBackend(&b);
    sysRegisterClass(kWindowClassName, mainWindowProc);
    b.inputFrame();
    ASSERT_EQ(appInactive, 1u);
    EXPECT_TRUE(b.cursorShown());
    EXPECT_TRUE(b.minimised());
    pumpMessages(); // waits twice: the key, then the focus
    EXPECT_EQ(appInactive, 0u);
    EXPECT_EQ(lastKeyDown, uint32_t('K'));
    EXPECT_FALSE(b.cursorShown());
}

TEST_F(Headless, WaitingPastTheEndOfTheScriptGivesFocusBackAndCloses) {
    HeadlessBackend b(parse("0 focus-lost\n"));
    sysSetBackend(&b);
    sysRegisterClass(kWindowClassName, mainWindowProc);
    b.inputFrame();
    pumpMessages();
    EXPECT_EQ(appInactive, 0u);
    EXPECT_EQ(gLoopState.quit, 1);
}

void noLoadLevel(const char*, const char*, GameState*) {}
Addr32 noLoad(const char*) {
    return 0;
}
void noLoadFont() {}

class FrameLimit : public Headless, public ::testing::WithParamInterface<int> {};

TEST_P(FrameLimit, RunEndsAfterExactlyThatManyFrames) {
    TempDir config("vuz_headless_config");
    ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    HeadlessBackend b;
    b.setFrameLimit(GetParam());
    sysSetBackend(&b);
    LoopServices services = loopDefaultServices();
    services.loadLevel = noLoadLevel;
    services.loadRelocatable = noLoad;
    services.loadFont = noLoadFont;
    loopSetServices(services);
    startup("/d");
    int passes = 0;
    while (mainLoopPass() && ++passes < 1000) {
    }
    loopSetServices(loopDefaultServices());
    EXPECT_EQ(gGameState->frameCount, uint32_t(GetParam()));
    EXPECT_EQ(b.framesPolled(), uint32_t(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, FrameLimit, ::testing::Values(0, 1, 5),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

} // namespace
