/*
 * Checks the signal interpreter and the state it drives: logic variables, timers, height triggers,
 * printed texts and respawn. A test writes command streams into the level image, calls install()
 * to load it and clear the signal state, then runs a stream and reads the result from
 * logicVariables, placement flags or the slot arrays. Commands that wait are driven by frames(),
 * which updates the signals once and then advances frameCount. All offsets must be placed before
 * install(), and logic variables set after it, because install() clears them. signalFaultCount
 * tells a run that was cut short by a diagnostic from one that ended normally.
 */
#include "game/events/signal.h"

#include "events/event_fixture.h"
#include "game/objects/collisionpass.h"

namespace {

using namespace evfix;

// The placement flag that EV_HIDE_OBJECT sets; tests use it as proof that a command was reached.
constexpr uint32_t kHidden = 0x80;

class SignalTest : public EventTest {};

// A query record as the terrain pass hands it over.
CollisionQuery terrainQuery() {
    // Zeroed fields are enough here: passing a record and not null is what turns the gating on in
    // the test below.
    CollisionQuery q{};
    return q;
}

// The same stream runs three ways: another object with a query skips the gated command, the player
// with a query runs it, and another object with a null query runs it too, because a forced run has
// no gate.
TEST_F(SignalTest, GatedCommandsOfATerrainSignalRunOnlyForThePlayer) {
    const uint32_t p0 = lv.placement(0);
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_LOGIC_VALUE, {A::word(3), A::word(7)}) // gated
                                     .cmd(EV_HIDE_OBJECT, {A::at(p0)})              // ungated
                                     .cmd(EV_END));
    lv.install();
    Object* other = liveObject(lv.placement(1));
    const CollisionQuery q = terrainQuery();
    run(s, other, &q);
    EXPECT_EQ(logicVariables[3], 0);
    EXPECT_TRUE(placementFlags(p0) & kHidden);

    lv.placementAt(p0)->setFlags(0);
    run(s, player, &q);
    EXPECT_EQ(logicVariables[3], 7);

    logicVariables[3] = 0;
    run(s, other, nullptr); // forced
    EXPECT_EQ(logicVariables[3], 7);
}

// Skipping must step over the argument words as well. Were just the command word passed over, the
// arguments 1 and 5 would be read as commands; logic[2] reaching 6 shows that reading went on at
// the next command.
TEST_F(SignalTest, SkipMarkedCommandsAreSkippedWithTheirArgumentsWhileTheCameraFlagIsSet) {
    const uint32_t s = lv.stream(SignalStream()
                                     .skippable(EV_LOGIC_VALUE, {A::word(1), A::word(5)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(2), A::word(6)})
                                     .cmd(EV_END));
    lv.install();
    run(s);
    EXPECT_EQ(logicVariables[1], 5);
    EXPECT_EQ(logicVariables[2], 6);
    logicVariables[1] = logicVariables[2] = 0;
    gGameState->gameFlags |= kGameFlagSkipMarked;
    run(s);
    EXPECT_EQ(logicVariables[1], 0);
    EXPECT_EQ(logicVariables[2], 6);
}

TEST_F(SignalTest, RunFlagZeroRunsNothingThroughInterpretButRunStreamIgnoresIt) {
    const uint32_t sig =
        lv.signal(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(4), A::word(1)}).cmd(EV_END), 0);
    lv.install();
    // A signal is its run flag in the first word and its stream from offset 4. signalInterpret is
    // handed that flag and obeys it, while signalRunStream takes no flag at all.
    signalInterpret(player, lv.addr(sig + 4), rd32(lv.at<uint8_t>(sig)), nullptr);
    EXPECT_EQ(logicVariables[4], 0);
    signalRunStream(player, lv.addr(sig + 4), nullptr);
    EXPECT_EQ(logicVariables[4], 1);
}

TEST_F(SignalTest, GosubContinuesAfterTheNestedStreamAndGotoNeverReturns) {
    const uint32_t p = lv.placement(0);
    const uint32_t sub = lv.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)}).cmd(EV_END));
    const uint32_t viaGosub =
        lv.stream(SignalStream().cmd(EV_GOSUB, {A::at(sub)}).cmd(EV_HIDE_OBJECT, {A::at(p)}).cmd(EV_END));
    const uint32_t viaGoto =
        lv.stream(SignalStream().cmd(EV_GOTO, {A::at(sub)}).cmd(EV_HIDE_OBJECT, {A::at(p)}).cmd(EV_END));
    lv.install();
    // The goto stream goes first because its check needs the placement still visible; the gosub
    // run then hides it. Both enter the same nested stream, whose EV_END ends the whole run after
    // a goto but returns to the caller after a gosub.
    run(viaGoto);
    EXPECT_EQ(logicVariables[0], 1);
    EXPECT_FALSE(placementFlags(p) & kHidden);
    logicVariables[0] = 0;
    run(viaGosub);
    EXPECT_EQ(logicVariables[0], 1);
    EXPECT_TRUE(placementFlags(p) & kHidden);
}

TEST_F(SignalTest, GotoIsATailJumpSoALongChainNeedsNoStack) {
    // A stream that counts logic[0] up 5000 times through goto, then stops.
    const uint32_t counter = placeCounter(lv.w, 5000);
    SignalStream loop;
    // EV_LOGIC_ADD with bytes 0, 0, 1 adds logic[1] to logic[0], so logic[1] = 1 makes it a
    // counter. EV_TIMES lets 5000 passes through and stops the run on the next, and here(0) sends
    // the goto back to the stream's first word.
    loop.cmd(EV_TIMES, {A::at(counter)}).cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 1)}).cmd(EV_GOTO, {A::here(0)});
    const uint32_t s = lv.stream(loop);
    lv.install();
    logicVariables[1] = 1;
    run(s);
    EXPECT_EQ(logicVariables[0], 5000);
    // No fault means 5000 jumps stay within both the depth cap and the limit that stops an endless
    // stream.
    EXPECT_EQ(signalFaultCount, 0u);
}

TEST_F(SignalTest, AStreamThatNeverStopsIsStoppedWithADiagnostic) {
    SignalStream loop;
    loop.cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 1)}).cmd(EV_GOTO, {A::here(0)});
    const uint32_t s = lv.stream(loop);
    lv.install();
    logicVariables[1] = 1;
    run(s);
    EXPECT_EQ(signalFaultCount, 1u);
    // Just shows that the loop ran before it was stopped; the exact limit is left open.
    EXPECT_GT(logicVariables[0], 0);
}

TEST_F(SignalTest, GosubDepthIsCapped) {
    SignalStream self;
    self.cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 1)}).cmd(EV_GOSUB, {A::here(0)}).cmd(EV_END);
    const uint32_t s = lv.stream(self);
    lv.install();
    logicVariables[1] = 1;
    run(s);
    // Each level adds 1 before it nests, so the sum is the number of levels that ran:
    // kSignalMaxDepth, with the next gosub refused.
    EXPECT_EQ(logicVariables[0], kSignalMaxDepth);
    EXPECT_GE(signalFaultCount, 1u);
}

TEST_F(SignalTest, RowsPastTheTableAndStreamsOffTheImageStopWithADiagnostic) {
    struct Case {
        const char* what;
        SignalArg last;
    };
    const Case cases[] = {{"row 105", A::word(105)}, {"row 0x7FFFFFFF", A::word(0x7FFFFFFF)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image for each case; its install() also clears logic[9] and logic[10] from the
        // case before.
        EventLevel level;
        const uint32_t s = level.stream(SignalStream()
                                            .cmd(EV_LOGIC_VALUE, {A::word(9), A::word(1)})
                                            .raw(c.last)
                                            .cmd(EV_LOGIC_VALUE, {A::word(10), A::word(1)}));
        level.install();
        // install() does not touch the fault count, so it is zeroed by hand to expect exactly one
        // per case.
        signalFaultCount = 0;
        // Called directly because the fixture's run() would turn the offset into an address inside
        // lv, not inside this level.
        signalRunStream(player, level.addr(s), nullptr);
        EXPECT_EQ(logicVariables[9], 1);
        EXPECT_EQ(logicVariables[10], 0);
        EXPECT_EQ(signalFaultCount, 1u);
    }
    // The image's last command has no stopping row: the run stops at the image's end.
    EventLevel level;
    // Must be the last thing placed in the image, so that reading on after the command leaves the
    // image.
    const uint32_t s = level.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(11), A::word(1)}));
    level.install();
    signalFaultCount = 0;
    signalRunStream(player, level.addr(s), nullptr);
    EXPECT_EQ(logicVariables[11], 1);
    EXPECT_EQ(signalFaultCount, 1u);
    // An argument word past the image's end.
    signalFaultCount = 0;
    signalRunStream(player, level.addr(level.w.size() - 4), nullptr);
    EXPECT_EQ(signalFaultCount, 1u);
}

// Variables 0 to 31 belong to the level and 32 to 35 to the system. Each is filled with its index
// plus 1, so a survivor is told from a cleared one: variable 32 must still hold 33.
TEST_F(SignalTest, RespawnClearsLevelLogicButKeepsSystemLogic) {
    lv.install();
    for (int i = 0; i < kLogicVariables; ++i)
        logicVariables[i] = i + 1;
    signalResetAll();
    EXPECT_EQ(logicVariables[0], 0);
    EXPECT_EQ(logicVariables[31], 0);
    EXPECT_EQ(logicVariables[32], 33);
    EXPECT_EQ(logicVariables[35], 36);
    signalClearSystemLogic();
    EXPECT_EQ(logicVariables[35], 0);
}

TEST_F(SignalTest, RespawnRestoresTheValueListResetsAndRunsTheStartSignalAgain) {
    const uint32_t word = lv.w.place(4);
    lv.w.pointer(lv.root + lvh::kValueList, placeValueList(lv.w, {{word, 77}}));
    lv.w.pointer(lv.root + lvh::kStartSignal, lv.signal(SignalStream()
                                                            .cmd(EV_LOGIC_ADD, {A::bytes(33, 33, 34)})
                                                            .cmd(EV_TIMER, {A::word(50)})
                                                            .cmd(EV_END)));
    lv.install();
    wr32(lv.at<uint8_t>(word), 5);
    logicVariables[3] = 9;
    // The step that the start signal adds is kept in system logic, since a level variable would be
    // cleared by the respawn before the signal could use it.
    logicVariables[34] = 1;
    signalRespawn();
    EXPECT_EQ(rd32(lv.at<uint8_t>(word)), 77u);
    EXPECT_EQ(logicVariables[3], 0);
    EXPECT_EQ(logicVariables[33], 1); // system logic survives; the start signal ran once
    EXPECT_EQ(signalTimers[0].frames, 50);
    signalRespawn();
    EXPECT_EQ(logicVariables[33], 2);
    EXPECT_EQ(signalTimers[1].frames, 0); // the reset freed the first timer before the second was armed
}

TEST_F(SignalTest, ValueListWritesAlignedWordsInsideTheImageOnly) {
    const uint32_t target = lv.w.place(8);
    // Room for exactly four address and value pairs with no end mark. It is the last block placed,
    // so reading a fifth pair runs off the image and gives the third fault.
    const uint32_t list = lv.w.place(8 * 4);
    lv.w.pointer(list + 0, target);
    lv.w.put32(list + 4, 0x1234);
    lv.w.pointer(list + 8, target + 4);
    lv.w.put32(list + 12, 0x5678);
    lv.w.put32(list + 16, 0x100); // outside the image (under the guard area)
    lv.w.put32(list + 20, 0xDEAD);
    lv.install();
    // A word not on a 4-byte boundary: written by hand after relocation.
    wr32(lv.at<uint8_t>(list + 24), lv.addr(target + 2));
    // Were this pair written, it would overlap both target words, and the two value checks below
    // would catch it.
    wr32(lv.at<uint8_t>(list + 28), 0xBEEF);
    signalApplyValueList(lv.addr(list));
    EXPECT_EQ(rd32(lv.at<uint8_t>(target)), 0x1234u);
    EXPECT_EQ(rd32(lv.at<uint8_t>(target + 4)), 0x5678u);
    EXPECT_EQ(signalFaultCount, 3u); // the bad address, the unaligned one, then the list runs off the image
    // A zero address means there is no list; the call just has to return.
    signalApplyValueList(0);
}

TEST_F(SignalTest, TimerResumesTheRestOfTheStreamOnceAfterItsFrames) {
    const uint32_t p = lv.placement(0);
    const uint32_t s =
        lv.stream(SignalStream().cmd(EV_TIMER, {A::word(30)}).cmd(EV_HIDE_OBJECT, {A::at(p)}).cmd(EV_END));
    lv.install();
    run(s);
    frames(29);
    EXPECT_FALSE(placementFlags(p) & kHidden);
    frames(1);
    EXPECT_TRUE(placementFlags(p) & kHidden);
    // Shown again so that a second firing in the next 60 frames would be noticed.
    lv.placementAt(p)->setFlags(0);
    frames(60);
    EXPECT_FALSE(placementFlags(p) & kHidden);
}

// A timer armed by an object's stream outlives the object: when it fires after the object was freed and
// its record handed to another, the rest of the stream runs without an owner and leaves the newcomer alone.
TEST_F(SignalTest, ATimerWhoseOwnerWasFreedRunsWithoutItAndLeavesTheNewcomerAlone) {
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_TIMER, {A::word(5)})
                                     .cmd(EV_LIGHT_GROUP, {A::word(9)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    Object* owner = liveObject(lv.placement(0));
    run(s, owner);
    owner->flags |= OBJ_MARKED;
    objectSweepDead(list, kSweepMaskCull);
    Object* newcomer = liveObject(lv.placement(1));
    ASSERT_EQ(newcomer, owner) << "the freed record is handed to the next spawn";
    // Differs from the 9 in the stream, so a light command applied to the wrong object would show.
    newcomer->light = 3;
    frames(5);
    EXPECT_EQ(logicVariables[0], 1) << "the rest of the stream still runs";
    EXPECT_EQ(newcomer->light, 3);
    // An owner that lives on is acted on.
    run(s, newcomer);
    frames(5);
    EXPECT_EQ(newcomer->light, 9);
}

TEST_F(SignalTest, TheSeventeenthTimerIsLost) {
    SignalStream arm;
    for (int i = 0; i < 17; ++i)
        arm.cmd(EV_GOSUB, {A::here(2 * 17 + 1)});
    arm.cmd(EV_END);
    // The shared tail: wait 2 frames, then count.
    arm.cmd(EV_TIMER, {A::word(2)}).cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 1)}).cmd(EV_END);
    const uint32_t s = lv.stream(arm);
    lv.install();
    logicVariables[1] = 1;
    run(s);
    frames(2);
    // There are 16 timer slots: the seventeenth request is dropped and its rest of the stream
    // never counts.
    EXPECT_EQ(logicVariables[0], 16);
}

TEST_F(SignalTest, FrameWaitsForTheFrameCountAndAPassedFrameArmsAtOne) {
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_FRAME, {A::word(100)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    // At frame 90 a wait for frame 100 lasts 10 frames, so nothing may happen in the first 9. At
    // frame 500 the target lies 400 frames back, and the wait becomes 1 frame instead of a
    // negative count.
    gGameState->frameCount = 90;
    run(s);
    frames(9);
    EXPECT_EQ(logicVariables[0], 0);
    frames(1);
    EXPECT_EQ(logicVariables[0], 1);
    logicVariables[0] = 0;
    gGameState->frameCount = 500;
    run(s);
    EXPECT_EQ(signalTimers[0].frames, 1);
    frames(1);
    EXPECT_EQ(logicVariables[0], 1);
}

TEST_F(SignalTest, HeightTriggersFireOnCrossingAndStayArmed) {
    const uint32_t up = lv.signal(SignalStream().cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 2)}).cmd(EV_END));
    const uint32_t down = lv.signal(SignalStream().cmd(EV_LOGIC_ADD, {A::bytes(1, 1, 2)}).cmd(EV_END));
    // Slot 3 at height 500, with one signal for rising and one for falling. Each adds logic[2] to
    // its own counter, logic[0] or logic[1].
    const uint32_t s =
        lv.stream(SignalStream().cmd(EV_SET_Z_SIGNAL, {A::pair(3, 500), A::at(up), A::at(down)}).cmd(EV_END));
    lv.install();
    logicVariables[2] = 1;
    player->pos.z = 400;
    signalResetAll();
    // Set again because the reset has just cleared the level's logic variables.
    logicVariables[2] = 1;
    run(s);
    player->pos.z = 500; // rises exactly to the trigger
    frames(1);
    EXPECT_EQ(logicVariables[0], 1);
    frames(1); // standing there: nothing more
    EXPECT_EQ(logicVariables[0], 1);
    // One unit below the trigger counts as falling through it, since standing exactly at 500
    // already counted as above.
    player->pos.z = 499;
    frames(1);
    EXPECT_EQ(logicVariables[1], 1);
    // Rises through the height a second time without a new EV_SET_Z_SIGNAL, so the trigger must
    // have stayed armed.
    player->pos.z = 600;
    frames(1);
    EXPECT_EQ(logicVariables[0], 2);
}

TEST_F(SignalTest, ResetZSignalDisarmsAndAnOutOfRangeSlotIsIgnored) {
    const uint32_t up = lv.signal(SignalStream().cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 2)}).cmd(EV_END));
    // Slot 16 is one past the last, so the first command must store nothing; the second arms slot
    // 0 and the third clears it again. The player starts at height 0, so the later move to 200
    // would fire either trigger if it were left.
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_SET_Z_SIGNAL, {A::pair(16, 100), A::at(up), A::word(0)})
                                     .cmd(EV_SET_Z_SIGNAL, {A::pair(0, 100), A::at(up), A::word(0)})
                                     .cmd(EV_RESET_Z_SIGNAL, {A::pair(0, 0)})
                                     .cmd(EV_END));
    lv.install();
    logicVariables[2] = 1;
    run(s);
    player->pos.z = 200;
    frames(1);
    EXPECT_EQ(logicVariables[0], 0);
    for (const ZSignal& z : zSignals)
        EXPECT_EQ(z.rising, 0u);
}

TEST_F(SignalTest, PrintKeepsItsTextForItsFramesInTheNextFreeSlot) {
    const uint32_t hello = lv.text("HELLO");
    const uint32_t world = lv.text("WORLD");
    // The first pair is the position in percent, the second the number of frames and the logic
    // variable that counts them down. HELLO stays for 90 frames on variable 20, WORLD for 3 frames
    // on variable 21.
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_PRINT, {A::pair(50, 25), A::pair(90, 20), A::at(hello)})
                                     .cmd(EV_PRINT, {A::pair(10, 50), A::pair(3, 21), A::at(world)})
                                     .cmd(EV_END));
    lv.install();
    run(s);
    EXPECT_EQ(signalTexts[0].text, lv.addr(hello));
    EXPECT_EQ(signalTexts[1].text, lv.addr(world));
    EXPECT_EQ(logicVariables[20], 90);
    frames(1);
    // Both texts queued, the first at 50 % x 512 and 25 % x 384.
    ASSERT_GE(gGlyphQueue.count, 10);
    EXPECT_EQ(gGlyphQueue.entries[0].x, 256);
    EXPECT_EQ(gGlyphQueue.entries[0].y, 96);
    EXPECT_EQ(logicVariables[20], 89);
    // Frame 3 in all, where WORLD runs out and frees its slot. The 86 frames after that bring
    // HELLO to frame 89, its last one with text, and one more frees it.
    frames(2);
    EXPECT_EQ(signalTexts[1].text, 0u);
    frames(86);
    EXPECT_NE(signalTexts[0].text, 0u);
    frames(1);
    EXPECT_EQ(signalTexts[0].text, 0u);
}

TEST_F(SignalTest, FiveTextSlotsThenPrintDoesNothing) {
    const uint32_t t = lv.text("T");
    SignalStream s;
    for (int i = 0; i < 6; ++i)
        s.cmd(EV_PRINT, {A::pair(0, 0), A::pair(10, int16_t(i)), A::at(t)});
    s.cmd(EV_END);
    const uint32_t st = lv.stream(s);
    lv.install();
    run(st);
    for (int i = 0; i < kTextSlots; ++i)
        EXPECT_EQ(signalTexts[i].variable, uint32_t(i));
    // The sixth print found no free slot, so its counter was not set either; otherwise variable 5
    // would hold 10.
    EXPECT_EQ(logicVariables[5], 0);
    // A text whose counter another command zeroes stops drawing but keeps its slot.
    logicVariables[0] = 0;
    textStateReset();
    frames(1);
    EXPECT_NE(signalTexts[0].text, 0u);
}

TEST_F(SignalTest, TaggedTimerIsSkippedOrHurried) {
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_TAG_TIMER)
                                     .cmd(EV_TIMER, {A::word(10)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    run(s);
    // EV_TAG_TIMER marks the next timer armed, and the index names the slot it took.
    EXPECT_EQ(taggedTimerIndex, 0);
    signalShortenShownTimer(); // 10 -> 9
    frames(1);                 // 9 -> 8
    EXPECT_EQ(signalTimers[0].frames, 8);
    // Runs the rest of the stream at once, without waiting for a frame, and drops the tag.
    signalExpireShownTimer();
    EXPECT_EQ(logicVariables[0], 1);
    EXPECT_EQ(taggedTimerIndex, kNoTaggedTimer);
    // Hurried every frame, the timer runs out at double speed.
    logicVariables[0] = 0;
    run(s);
    // Each round takes off 2, one by the shortening and one by the frame: 10, 8, 6, 4, 2, 0, so
    // five rounds are enough for ten frames.
    for (int i = 0; i < 5; ++i) {
        signalShortenShownTimer();
        frames(1);
    }
    EXPECT_EQ(logicVariables[0], 1);
}

TEST_F(SignalTest, ResetClearsTheTaggedIndexSoNoStaleSlotRuns) {
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_TAG_TIMER)
                                     .cmd(EV_TIMER, {A::word(10)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    run(s);
    // Empties the timer slots, so a tag still naming slot 0 would point at a timer that no longer
    // exists. With the index cleared, expiring the shown timer does nothing.
    signalResetAll();
    EXPECT_EQ(taggedTimerIndex, kNoTaggedTimer);
    signalExpireShownTimer();
    EXPECT_EQ(logicVariables[0], 0);
}

TEST_F(SignalTest, AResumedStreamReArmsTheSlotItFreed) {
    // The slot is free before its stream runs, so the stream's next timer takes the same slot.
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_TIMER, {A::word(1)})
                                     .cmd(EV_TIMER, {A::word(1)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    run(s);
    // The first timer fires here and its stream arms the second one. If that were also served in
    // this frame, logic[0] would be set one frame too early.
    frames(1);
    EXPECT_EQ(logicVariables[0], 0); // the re-armed timer took the freed slot 0: served next frame
    frames(1);
    EXPECT_EQ(logicVariables[0], 1);
}

} // namespace
