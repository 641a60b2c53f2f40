/*
 * Runs single game frames with recorders in place of the frame's steps, and checks which steps
 * run, in what order, and how the frame changes the game state around them. The fixture resets the
 * game, installs the recorders and a scripted clock, and builds the tables, packets, player and
 * camera that a frame uses. Tests call gameFrame for update and render alone, and frameTick where
 * input, presenting, the clock wait or the level announcement matter. The step fakes capture
 * nothing and report through static variables. The last tests call the menu key and next-level
 * routines directly, without running a frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/3dfx/glidestate.h"
#include "game/camera/camera.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/primpacket.h"
#include "game/render/renderlists.h"
#include "game/render/transition.h"
#include "support/fakesys.h"
#include "support/sleepclock.h"

namespace {

// The step fakes capture nothing, so they report here. A test that looks at one frame among
// several has to clear the list first, as entries pile up from frame to frame.
std::vector<std::string> gSteps;
std::vector<uint32_t> gParityAtStep;

// A fake for each step: records its name and the draw parity it ran with.
#define RECORD(field)                                                                                        \
    steps.field = [](GameState* gs) {                                                                        \
        gSteps.push_back(#field);                                                                            \
        gParityAtStep.push_back(gs->drawParity);                                                             \
    }

// Starts from the default steps, so a step without a RECORD line, such as drawTable, keeps its
// real routine. credits is recorded although neither expected list names it: a frame that ran it
// would fail the order tests.
FrameSteps recordingSteps() {
    FrameSteps steps = frameDefaultSteps();
    RECORD(inputPoll);
    RECORD(matrixArenaReset);
    RECORD(playerUpdate);
    RECORD(cinematicPad);
    RECORD(particlesUpdate);
    RECORD(animClock);
    RECORD(objectPass);
    RECORD(sweep);
    RECORD(voiceTriggers);
    RECORD(segmentMatrices);
    RECORD(events);
    RECORD(collisions);
    RECORD(shadows);
    RECORD(playerInteract);
    RECORD(camera);
    RECORD(gameModeUpdate);
    RECORD(animTextures);
    RECORD(visibility);
    RECORD(overlays);
    RECORD(transition);
    RECORD(background);
    RECORD(instances);
    RECORD(cull);
    RECORD(collectLeaves);
    RECORD(world);
    RECORD(hookNone);
    RECORD(markVisible);
    RECORD(particlesDraw);
    RECORD(warp);
    RECORD(bigText);
    RECORD(credits);
    RECORD(smallText);
    RECORD(present);
    return steps;
}

// sweep stands here twice, after the object pass and again after the player's interaction. The
// lists are compared entry by entry, so both calls must happen, each in its place.
const std::vector<std::string> kUpdateSteps = {
    "matrixArenaReset", "playerUpdate", "cinematicPad", "particlesUpdate",
    "animClock",        "objectPass",   "sweep",        "voiceTriggers",
    "segmentMatrices",  "events",       "collisions",   "shadows",
    "playerInteract",   "sweep",        "camera",       "gameModeUpdate"};
const std::vector<std::string> kRenderSteps = {
    "animTextures",  "visibility", "overlays",    "transition",    "background", "instances", "cull",
    "collectLeaves", "world",      "hookNone",    "markVisible", "particlesDraw", "warp",       "bigText",   "smallText"};

// The first list is taken by value, so the shared expected lists stay unchanged when one is
// extended.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Removes each entry whose name is listed, not just the first match: naming sweep would take out
// both of its places.
std::vector<std::string> without(std::vector<std::string> a, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& s : a) {
        bool drop = false;
        for (const std::string& n : names)
            drop = drop || s == n;
        if (!drop) out.push_back(s);
    }
    return out;
}

// A clock that gives its values in turn, then moves 34 ms a read; it counts the reads.
class ScriptedClock : public FakeBackend {
  public:
    std::vector<uint32_t> values;
    size_t reads = 0;
    // With values {0} the reads give 0, 34, 68 and so on, so a wait for 34 ms ends by itself. The
    // list must hold at least one value, since values.back() is read once it runs out.
    uint32_t tickCount() override {
        const size_t i = reads++;
        if (i < values.size()) return values[i];
        return values.back() + uint32_t(34 * (i - values.size() + 1));
    }
};

class Frame : public ::testing::Test {
  protected:
    ScriptedClock clock;
    Object* player = nullptr;

    void SetUp() override {
        resetGameAndPlatform(&clock);
        clock.values = {0};
        memPackInit();
        gSteps.clear();
        gParityAtStep.clear();
        frameSetSteps(recordingSteps());
        GameState* gs = gGameState;
        // A frame picks its table and its packet buffer by parity, so both of each pair must exist
        // before the first frame runs.
        for (OrderingTable*& t : gs->orderingTables)
            t = allocScratchOrderingTable();
        carvePrimBuffers(gs->primBuffers);
        // Frames link this packet into their table unless a running transition brings its own
        // clear, so it has to be prepared beforehand.
        prepareScreenClearPacket();
        player = playerObject();
        // Cleared as raw bytes, so the flags and the nearPoly word start at 0 whatever an earlier
        // test left in them.
        std::memset(static_cast<void*>(player), 0, sizeof *player);
        gs->player = player;
        gs->camera = &gCamera;
        cameraInit(&gCamera);
        gs->stateFlags = STATE_NORMAL_PLAY;
    }
    void TearDown() override {
        // The steps and the back-end outlive the fixture, while the clock is one of its members.
        // Without this the next user would find the recorders and a pointer to a destroyed clock.
        frameSetSteps(frameDefaultSteps());
        sysSetBackend(nullptr);
    }

    // From now on the table walk of each frame is recorded instead of drawn: its packets in order.
    static const std::vector<Addr32>& recordDrawnPackets() {
        // Static because the fake below captures nothing, which also keeps the returned reference
        // valid. Each frame assigns the list anew, so it shows the latest frame alone. Calling
        // this function again empties the same list.
        static std::vector<Addr32> drawn;
        drawn.clear();
        FrameSteps steps = recordingSteps();
        steps.drawTable = [](GameState* g) { drawn = packets(g->orderingTable); };
        frameSetSteps(steps);
        return drawn;
    }

    // Every packet chained from the far end of a table, in drawing order.
    static std::vector<Addr32> packets(OrderingTable* table) {
        std::vector<Addr32> out;
        // The callback captures nothing, so the output vector reaches it through the context
        // pointer.
        walkOrderingTable(
            orderingEntry(table, kOrderingTableLast),
            [](Addr32 p, void* ctx) { static_cast<std::vector<Addr32>*>(ctx)->push_back(p); }, &out);
        return out;
    }
};

TEST_F(Frame, RunsUpdateThenRenderInTheirFixedOrder) {
    // frameTick puts an input poll before the update steps and a present after the render steps.
    // gameFrame, used by many tests below, runs neither of the two.
    frameTick(gGameState);
    const std::vector<std::string> expected =
        join(join({"inputPoll"}, kUpdateSteps), join(kRenderSteps, {"present"}));
    EXPECT_EQ(gSteps, expected);
    EXPECT_EQ(gGameState->frameCount, 1u);
}

TEST_F(Frame, WorldStepsStandStillInPauseButObjectsAndCameraRun) {
    // Pause takes four steps out of the update. Both sweep calls stay, and the render part runs in
    // full, so the picture is still drawn while the world stands still.
    gGameState->gameMode = GAME_MODE_PAUSE;
    gameFrame(gGameState);
    EXPECT_EQ(gSteps,
              join(without(kUpdateSteps, {"particlesUpdate", "events", "collisions", "playerInteract"}),
                   kRenderSteps));
}

TEST_F(Frame, SkippedStepsFollowFlagsAndModes) {
    const struct {
        const char* what;
        uint32_t stateFlags;
        uint32_t gameFlags;
        int16_t noBackground;
        int32_t playerMode;
        std::vector<std::string> skipped;
    } cases[] = {
        {"freeze", STATE_FREEZE, 0, 0, PLAYER_MODE_NORMAL, {"events"}},
        {"one frame", STATE_ONE_FRAME, 0, 0, PLAYER_MODE_NORMAL, {"events"}},
        {"held player", 0, 0, 0, PLAYER_MODE_HELD, {"playerUpdate"}},
        {"no world", 0, GAME_NO_WORLD, 0, PLAYER_MODE_NORMAL, {"world"}},
        {"no particles", 0, GAME_NO_PARTICLES, 0, PLAYER_MODE_NORMAL, {"particlesDraw"}},
        {"no background", 0, 0, 1, PLAYER_MODE_NORMAL, {"background"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSteps.clear();
        // All the inputs are written anew for each row, so no row depends on the one before, not
        // even on flags that a frame clears by itself. STATE_NORMAL_PLAY stays set throughout, and
        // each row adds a single deviation.
        gGameState->stateFlags = STATE_NORMAL_PLAY | c.stateFlags;
        gGameState->gameFlags = c.gameFlags;
        gGameState->noBackground = c.noBackground;
        playerMovementMode(player) = c.playerMode;
        gameFrame(gGameState);
        EXPECT_EQ(gSteps, without(join(kUpdateSteps, kRenderSteps), c.skipped));
    }
}

TEST_F(Frame, RenderClearsTheLightListsCountEveryFrame) {
    // Static, because the game state still points to it after the test body has ended.
    static RenderLists lists{};
    gGameState->renderLists = &lists;
    for (int frame = 0; frame < 2; ++frame) {
        // Set to 9 again before each frame, so a clear that happened in the first frame alone
        // would fail in the second.
        lists.frameWord = 9;
        gameFrame(gGameState);
        EXPECT_EQ(lists.frameWord, 0u);
    }
}

TEST_F(Frame, ScriptPadsAreClearedBeforeTheUpdateRuns) {
    static bool clearAtUpdate;
    // Reset by hand, since a static keeps its value if the test is repeated in the same process.
    // If the fake never runs, the flag stays false and the test fails.
    clearAtUpdate = false;
    FrameSteps steps = recordingSteps();
    steps.playerUpdate = [](GameState* gs) {
        const PadState zero{};
        clearAtUpdate = std::memcmp(&gs->scriptPads[0], &zero, sizeof zero) == 0 &&
                        std::memcmp(&gs->scriptPads[1], &zero, sizeof zero) == 0;
    };
    frameSetSteps(steps);
    for (PadState& pad : gGameState->scriptPads)
        pad = PadState{1, 2, 3, 4, 5};
    gameFrame(gGameState);
    EXPECT_TRUE(clearAtUpdate);
}

// The hero's surface-effect word is cleared before its update, so that what this frame's queries
// store in it reaches the interaction pass and a surface left behind is forgotten.
TEST_F(Frame, TheHerosSurfaceEffectWordHoldsOnlyThisFramesFinds) {
    static Addr32 atUpdate, atInteract;
    // Both start at 1, so the 0 expected at the update cannot come from a fake that never ran.
    atUpdate = atInteract = 1;
    FrameSteps steps = recordingSteps();
    steps.playerUpdate = [](GameState* gs) { atUpdate = gs->player->nearPoly; };
    steps.collisions = [](GameState* gs) { gs->player->nearPoly = 0x2468; };
    steps.playerInteract = [](GameState* gs) { atInteract = gs->player->nearPoly; };
    frameSetSteps(steps);
    player->nearPoly = 0x1357;
    gameFrame(gGameState);
    EXPECT_EQ(atUpdate, 0u);
    EXPECT_EQ(atInteract, 0x2468u);
    // The first frame left 0x2468 in the word. The second must clear that before its player
    // update, which shows that the clearing is not a one-time start value.
    gameFrame(gGameState);
    EXPECT_EQ(atUpdate, 0u) << "last frame's surface is gone";
}

TEST_F(Frame, OneFrameFlagLastsOneFrame) {
    // The freeze flag is set as well, to show that the frame takes away the one-frame bit and
    // leaves its neighbour alone.
    gGameState->stateFlags |= STATE_ONE_FRAME | STATE_FREEZE;
    gameFrame(gGameState);
    EXPECT_EQ(gGameState->stateFlags, uint32_t(STATE_NORMAL_PLAY | STATE_FREEZE));
}

// From parity 0 the three frames draw with 1, 0 and 1. The first recorded step already sees the
// new value, so the flip comes before the update, and the tables and the buffer must follow it.
// The display parity flips in each of these frames too.
TEST_F(Frame, ParityFlipsAtTheStartAndPicksThatParitysSet) {
    GameState* gs = gGameState;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        gParityAtStep.clear();
        const uint32_t displayBefore = gs->displayParity;
        gameFrame(gs);
        const uint32_t p = gs->drawParity;
        EXPECT_EQ(p, (frame + 1) % 2);
        EXPECT_EQ(gParityAtStep.front(), p);
        EXPECT_EQ(gs->orderingTable, gs->orderingTables[p]);
        EXPECT_EQ(gs->otherOrderingTable, gs->orderingTables[1 - p]);
        EXPECT_EQ(gs->primBuffer, gs->primBuffers[p]);
        EXPECT_EQ(gs->displayParity, 1 - displayBefore);
    }
}

// A pending exit ends the frame after its update steps. The draw parity is then 0, where an
// ordinary first frame leaves 1, and the display parity is untouched. The frame is still counted,
// and levelChanged goes back to 0.
TEST_F(Frame, ExitRequestDrawsNothingAndKeepsTheParity) {
    GameState* gs = gGameState;
    gs->levelExitRequest = 1;
    gs->levelChanged = 1;
    const uint32_t displayBefore = gs->displayParity;
    gameFrame(gs);
    EXPECT_EQ(gSteps, kUpdateSteps);
    EXPECT_EQ(gs->drawParity, 0u);
    EXPECT_EQ(gs->displayParity, displayBefore);
    EXPECT_EQ(gs->levelChanged, 0);
    EXPECT_EQ(gs->frameCount, 1u);
}

TEST_F(Frame, ScreenClearTakesTheFarEndWithTheParitysRow) {
    GameState* gs = gGameState;
    const std::vector<Addr32>& drawn = recordDrawnPackets();
    for (int frame = 0; frame < 2; ++frame) {
        gameFrame(gs);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], screenClearPacket);
        const uint8_t* p = ptr32<uint8_t>(screenClearPacket, prim::kFillRectSize);
        EXPECT_EQ(rd32(p + prim::kSize), prim::kFillRectSize);
        // The first frame draws with parity 1 and the second with 0, so this word must be 384 and
        // then 0.
        EXPECT_EQ(rd16(p + 14), gs->drawParity * 384);
    }
}

TEST_F(Frame, RunningCoverTransitionClearsWithItsOwnPacket) {
    GameState* gs = gGameState;
    // Allocated only while the address is 0, so a packet that already exists is used again instead
    // of being replaced.
    if (transitionClearPacket == 0) transitionClearPacket = space32::allocStatic(prim::kFlatQuadSize);
    const std::vector<Addr32>& drawn = recordDrawnPackets();
    const struct {
        int16_t type, counter;
        bool ownClear;
    } cases[] = {
        {4, 10, false}, {5, 10, true}, {10, 10, true}, {11, 10, false}, {12, 10, true}, {5, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " counter " << c.counter);
        gs->transitionType = c.type;
        gs->transitionCounter = c.counter;
        gameFrame(gs);
        // Exactly one packet is expected in each row, so the transition's clear replaces the
        // screen clear and is not added to it. Types 5, 10 and 12 bring their own while the
        // counter runs; types 4 and 11, and type 5 with its counter at 0, use the screen clear.
        ASSERT_EQ(drawn.size(), 1u);
        const Addr32 clear = c.ownClear ? transitionClearPacket : screenClearPacket;
        EXPECT_EQ(drawn[0], clear);
        EXPECT_EQ(rd32(ptr32<uint8_t>(clear, 4) + prim::kSize), c.ownClear ? 0x1Cu : 0x14u);
    }
}

TEST_F(Frame, WhiteFlashAndTintAreLinkedAtTheNearEnd) {
    GameState* gs = gGameState;
    for (Addr32& a : flashPackets)
        if (a == 0) a = space32::allocStatic(prim::kFlatTriSize);
    if (tintPacket == 0) tintPacket = space32::allocStatic(prim::kFlatQuadSize);
    const std::vector<Addr32>& drawn = recordDrawnPackets();

    gs->gameFlags |= GAME_WHITE_FLASH;
    gs->camera->tintCounter = 3;
    gs->tint[0] = 200;
    gameFrame(gs);
    // Far end first: the clear, then the two flash triangles (linked after the tint, so drawn first).
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], screenClearPacket);
    EXPECT_EQ(drawn[3], tintPacket);
    // The two triangles may come in either order, so each is compared with both addresses.
    for (int i : {1, 2}) {
        const uint8_t* f = ptr32<uint8_t>(drawn[size_t(i)], prim::kFlatTriSize);
        EXPECT_TRUE(drawn[size_t(i)] == flashPackets[0] || drawn[size_t(i)] == flashPackets[1]);
        EXPECT_EQ(rd32(f + prim::kSize), prim::kFlatTriSize);
        EXPECT_TRUE(f[prim::kCode] & prim::kSemi);
    }
    EXPECT_EQ(ptr32<uint8_t>(tintPacket, prim::kFlatQuadSize)[prim::kColour], 200);
    EXPECT_EQ(rd32(ptr32<uint8_t>(tintPacket, prim::kFlatQuadSize) + prim::kSize), 0x1Cu);
    EXPECT_EQ(gs->gameFlags & GAME_WHITE_FLASH, 0u);

    // The first frame took the flash flag away itself, as checked above. With the tint counter at
    // 0 as well, nothing but the clear may remain in the next frame's table.
    gs->camera->tintCounter = 0;
    gameFrame(gs);
    EXPECT_EQ(drawn, std::vector<Addr32>{screenClearPacket});
}

TEST_F(Frame, WaitsUntil34msHavePassedSinceTheTickBegan) {
    // Reads: the tick start, the level time, then the wait's reads until one ends it.
    const struct {
        const char* what;
        std::vector<uint32_t> ticks;
    } cases[] = {
        {"a 5 ms frame", {1000, 1005, 1005, 1020, 1033, 1034}},
        {"a clock that has not advanced", {1000, 1000, 1000, 1000, 1000, 1034}},
        {"a frame longer than 34 ms", {1000, 1050, 1050}},
        {"a clock that wraps", {0xFFFFFFF0u, 0xFFFFFFF8u, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.values = c.ticks;
        // reads is the index into the list, so it must go back to 0 whenever a new list is set.
        clock.reads = 0;
        frameTick(gGameState);
        // The number of reads shows where the wait ended. In the 5 ms row, 1033 is 33 ms after the
        // start and too early, and 1034 ends it on the sixth read. In the long row 50 ms have
        // already passed, so the wait reads once and returns.
        EXPECT_EQ(clock.reads, c.ticks.size());
    }
}

// On a clock that runs by itself the frame sleeps through its 34 ms instead of reading the clock
// again and again: at most its last millisecond is spent reading, and the next frame may begin on the
// first tick 34 ms after this one began.
TEST_F(Frame, TheWaitSleepsUntilTheNextFrameIsDue) {
    SleepingClock running;
    sysSetBackend(&running);
    // The frame starts at three different offsets into tick 7000, and in each case it must end
    // while the clock shows tick 7034.
    for (uint32_t into : {0u, 400u, 990u}) {
        SCOPED_TRACE(into);
        running.setTick(7000, into);
        running.readingUs = 0;
        frameTick(gGameState);
        EXPECT_EQ(uint32_t(running.us / 1000), 7034u);
        // The ten read costs are an allowance on top of the one millisecond. A loop that read the
        // clock through the whole wait would go far beyond it.
        EXPECT_LE(running.readingUs, 1000u + 10 * running.readCostUs);
    }
    // running is a local object, so the back-end goes back to the fixture's clock before it is
    // destroyed.
    sysSetBackend(&clock);
}

// The back-end hears of each level's first frame, with the level file's name, before that frame begins;
// later frames of the level announce nothing.
TEST_F(Frame, TheFirstFrameOfALevelAnnouncesTheLevelBeforeItBegins) {
    // Derived from ScriptedClock so that the wait inside frameTick still ends by itself.
    struct Recording : ScriptedClock {
        std::vector<std::string> calls;
        void levelBegins(const char* name) override { calls.push_back(std::string("level ") + name); }
        void gameFrameBegins() override { calls.push_back("frame"); }
    } rec;
    // This is a new clock with an empty list, and its first read needs a value to return.
    rec.values = {0};
    sysSetBackend(&rec);
    std::snprintf(gGameState->levelImagePath, sizeof gGameState->levelImagePath, "%s", "D:\\data\\level\\horror4.dfx");
    // A frame count of 0 marks a level's first frame. The first tick raises it to 1, so the second
    // tick announces the frame but not the level.
    gGameState->frameCount = 0;
    frameTick(gGameState);
    frameTick(gGameState);
    // The announced name is the path without its directories and extension. The two paths use
    // different separators, and both must be split correctly.
    std::snprintf(gGameState->levelImagePath, sizeof gGameState->levelImagePath, "%s", "/d/level/map5.dfx");
    gGameState->frameCount = 0; // the next level's load
    frameTick(gGameState);
    const std::vector<std::string> expected = {"level horror4", "frame", "frame", "level map5", "frame"};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(Frame, LevelTimeCountsSixtiethsFromTheLevelStart) {
    // 256 ms before the 32-bit tick wraps to 0, so at tick 1000 the level has run for 1256 ms.
    // That is 75.36 sixtieths, and the fraction is dropped.
    levelStartTick = 0xFFFFFF00u;
    clock.values = {1000};
    gameFrame(gGameState);
    // 1000 + 256 ms since the start (across the wrap) / 16.666.
    EXPECT_EQ(gGameState->levelTime, 75u);
}

// A press that changes the mode is taken from the raw pad, where the screens read MENU; one that
// changes nothing is left to them.
TEST_F(Frame, MenuKeyMovesBetweenPlayAndTheDebugMenu) {
    // With STATE_NORMAL_PLAY set, the key does something only if cheat bit 0x2 is set too. Without
    // that state it opens the debug menu from play and returns to play from the frozen mode or the
    // menu, but it leaves a pause alone.
    const struct {
        uint32_t stateFlags;
        uint32_t cheatFlags;
        int16_t before, after;
        bool rawKept;
    } cases[] = {
        {0, 0, GAME_MODE_PLAY, GAME_MODE_DEBUG_MENU, false},
        {0, 0, GAME_MODE_FROZEN, GAME_MODE_PLAY, false},
        {0, 0, GAME_MODE_PAUSE, GAME_MODE_PAUSE, true},
        {0, 0, GAME_MODE_DEBUG_MENU, GAME_MODE_PLAY, false},
        {STATE_NORMAL_PLAY, 0, GAME_MODE_PLAY, GAME_MODE_PLAY, true},
        {STATE_NORMAL_PLAY, 0x2, GAME_MODE_PLAY, GAME_MODE_DEBUG_MENU, false},
        {STATE_NORMAL_PLAY, 0x2, GAME_MODE_DEBUG_MENU, GAME_MODE_PLAY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stateFlags << " " << c.cheatFlags << " " << c.before);
        gGameState->stateFlags = c.stateFlags;
        gGameState->cheatFlags = c.cheatFlags;
        gGameState->gameMode = c.before;
        gGameState->pads[0].pressed = 0x8000;
        // The extra bit 0x80 stands for another press in the same frame. It must survive when
        // 0x8000 is taken out of the raw pad.
        gGameState->rawPads[0].pressed = 0x8000 | 0x80;
        checkPauseKey(gGameState);
        EXPECT_EQ(gGameState->gameMode, c.after);
        EXPECT_EQ(gGameState->rawPads[0].pressed, c.rawKept ? 0x8080u : 0x80u);
        EXPECT_EQ(gGameState->pads[0].pressed, 0x8000u);
    }
}

TEST_F(Frame, HoldBitSetsThePlayersFlagUntilPauseIsLeft) {
    // The held word is what sets the player's flag here, with no press needed. leavePause then
    // does two things: it returns the game to play and takes the flag off the player.
    gGameState->pads[0].held = 0x40000000;
    checkPauseKey(gGameState);
    EXPECT_TRUE(player->flags & kPlayerHoldFlag);
    gGameState->gameMode = GAME_MODE_DEBUG_MENU;
    leavePause(gGameState);
    EXPECT_EQ(gGameState->gameMode, GAME_MODE_PLAY);
    EXPECT_FALSE(player->flags & kPlayerHoldFlag);
}

// Adds the data directory from which the level's paths are built, and a current level of 30 that
// has to turn up as the previous one.
class NextLevel : public Frame {
  protected:
    void SetUp() override {
        Frame::SetUp();
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", "D:\\vuz");
        gGameState->currentLevel = 30;
    }
};

TEST_F(NextLevel, BuildsThePathsAndLooksTheLevelUp) {
    GameState* gs = gGameState;
    gs->gameMode = GAME_MODE_DEBUG_MENU;
    static const char kName[] = "Horror4"; // read-only: never written
    // The level numbers change at once, with 30 moving to previousLevel. The exit request of 1 is
    // what makes gameFrame stop after its update. The request also leaves the debug menu for play,
    // and the paths keep the name's capital letter.
    setNextLevel(nullptr, kName, gs);
    EXPECT_STREQ(kName, "Horror4");
    EXPECT_STREQ(gs->soundBankPath, "D:\\vuz\\audio\\Horror4.tad");
    EXPECT_STREQ(gs->levelBasePath, "D:\\vuz\\level\\Horror4");
    EXPECT_STREQ(gs->levelImagePath, "D:\\vuz\\level\\Horror4.dfx");
    EXPECT_STREQ(gs->texturePackPath, "D:\\vuz\\level\\Horror4.vfx");
    EXPECT_EQ(gs->previousLevel, 30);
    EXPECT_EQ(gs->currentLevel, 1);
    EXPECT_EQ(gs->levelExitRequest, 1);
    EXPECT_EQ(gs->levelChanged, 1);
    EXPECT_EQ(gs->gameMode, GAME_MODE_PLAY);
    EXPECT_TRUE(gs->gameFlags & GAME_LEVEL_CHANGE_PENDING);
}

TEST_F(NextLevel, FirstRequestOfAFrameWins) {
    GameState* gs = gGameState;
    setNextLevel(nullptr, "prehst1", gs);
    // The second call must change nothing while a request is pending. If it did, map8 would raise
    // the request to 2 and replace level 6 with kNoLevel.
    setNextLevel(nullptr, "map8", gs);
    EXPECT_EQ(gs->levelExitRequest, 1);
    EXPECT_EQ(gs->currentLevel, 6);
    EXPECT_STREQ(gs->levelImagePath, "D:\\vuz\\level\\prehst1.dfx");
}

TEST_F(NextLevel, Map8InAnyCaseAsksForTheEndOfTheGame) {
    for (const char* name : {"map8", "MAP8", "Map8"}) {
        SCOPED_TRACE(name);
        // Cleared by hand for each name, because a request that is still pending would keep
        // setNextLevel from acting on the next one.
        gGameState->levelExitRequest = 0;
        setNextLevel(nullptr, name, gGameState);
        EXPECT_EQ(gGameState->levelExitRequest, 2);
        EXPECT_EQ(gGameState->currentLevel, kNoLevel);
        // A fixed path: unlike the level's paths, it does not start with the data directory set
        // above.
        EXPECT_STREQ(gGameState->creditsPath, "\\vuz3d\\game\\psx\\bin\\credits.bin");
    }
}

} // namespace
