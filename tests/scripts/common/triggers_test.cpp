/*
 * Tests a trigger that runs signals by the hero's distance, a switch that starts a linked door
 * when struck, and an opener that waits for a remote bit. The tests write types, placements and
 * parameter blocks through the level writer, call loadOrFail() and then spawn the objects; a
 * placement flag meant to shape a new object has to be set between those two. Results are read
 * from captured signals, logic variables and the flags of objects and placements.
 */
#include <gtest/gtest.h>

#include "game/core/levelfile.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Proximity trigger ------------------------------------------------------------------------------------

struct ProxCase {
    const char* name;
    int16_t heroX;
    std::vector<int> bands; // indexes of the bands that run, in order
};

class ProximityTrigger : public ScriptTest, public ::testing::WithParamInterface<ProxCase> {
  protected:
    uint32_t trigger = 0, signals[3] = {};

    // Bands [100, 200), [150, 300) and [0, 0) around a trigger at the origin.
    void build(bool armed = true) {
        ScriptLevelWriter& lv = level();
        trigger = lv.place(type("proxsig", "proxsig_", {}, 0), 0, 0, 0);
        for (uint8_t i = 0; i < 3; ++i)
            signals[i] = countingSignal(i);
        lv.params(trigger, ParamBlock()
                               .u32(3)
                               .i16(100)
                               .i16(200)
                               .ptr(signals[0])
                               .i16(150)
                               .i16(300)
                               .ptr(signals[1])
                               .i16(0)
                               .i16(0)
                               .ptr(signals[2]));
        // The trigger acts only while this word is non-zero. The signal chosen here belongs to the
        // empty band, so a run of it would show up as an extra stream in the band cases.
        if (armed) lv.deathSignal(trigger, signals[2]);
    }
};

// Runs a single frame, so a band that holds the hero gives one run, and compares the whole list in
// order: at 150 both bands hold, and signal 0 must come before signal 1. The signals run with the
// hero as their owner, not the trigger.
TEST_P(ProximityTrigger, RunsEveryBandThatHoldsTheHeroInTableOrder) {
    build();
    loadOrFail();
    spawn(trigger);
    heroAt(GetParam().heroX, 0, 0);
    frames();
    std::vector<Addr32> expected;
    for (int b : GetParam().bands)
        expected.push_back(streamOf(signals[b]));
    EXPECT_EQ(signalStreams(), expected);
    for (const SignalRun& r : captured().signals) {
        EXPECT_EQ(r.owner, hero);
        EXPECT_EQ(r.run, 1);
    }
}

// Bands are half open: 100 lies inside [100, 200) and 200 does not. The distance has no sign, so
// -299 counts as 299, still under 300. The empty band [0, 0) fails even at distance 0, since 0 is
// not below its max.
INSTANTIATE_TEST_SUITE_P(Bands, ProximityTrigger,
                         ::testing::Values(ProxCase{"AtZeroOnlyTheEmptyBandCouldHoldAndItNeverDoes", 0, {}},
                                           ProxCase{"JustInsideFirstMin", 100, {0}},
                                           ProxCase{"JustOutsideFirstMin", 99, {}},
                                           ProxCase{"AtSecondMinBothRunInOrder", 150, {0, 1}},
                                           ProxCase{"JustInsideFirstMaxBoth", 199, {0, 1}},
                                           ProxCase{"AtFirstMaxOnlySecond", 200, {1}},
                                           ProxCase{"JustInsideSecondMax", -299, {1}},
                                           ProxCase{"AtSecondMaxNone", 300, {}}),
                         CaseName());

TEST_F(ProximityTrigger, RunsAgainEveryFrameTheHeroStaysInABand) {
    build();
    loadOrFail();
    spawn(trigger);
    heroAt(120, 0, 0);
    frames(3);
    // One run for each of the three frames: being inside the band counts, not entering it. 120 is
    // short of the second band's 150.
    EXPECT_EQ(logicVariables[0], 3);
    EXPECT_EQ(logicVariables[1], 0);
}

TEST_F(ProximityTrigger, DoesNothingWhileItsDeathSignalWordIsZero) {
    build(false);
    loadOrFail();
    Object* obj = spawn(trigger);
    heroAt(120, 0, 0);
    frames(2);
    EXPECT_TRUE(captured().signals.empty());
    EXPECT_TRUE(obj->flags & OBJ_HIDDEN);
}

TEST_F(ProximityTrigger, MeasuresOffsetsTruncatedToSixteenBits) {
    // 30000 - (-30000) = 60000 wraps to -5536: the hero counts as 5536 away.
    ScriptLevelWriter& lv = level();
    trigger = lv.place(type("proxsig", "proxsig_", {}, 0), 30000, 0, 0);
    signals[0] = countingSignal(0);
    // The band is one unit wide, [5536, 5537), so only the wrapped distance can run the signal.
    lv.params(trigger, ParamBlock().u32(1).i16(5536).i16(5537).ptr(signals[0]));
    lv.deathSignal(trigger, signals[0]);
    loadOrFail();
    spawn(trigger);
    heroAt(-30000, 0, 0);
    frames();
    EXPECT_EQ(logicVariables[0], 1);
}

TEST_F(ProximityTrigger, RunsForTheRealHeroStandingAtTheLevelStart) {
    build();
    level().start(0, 160, 0);
    loadOrFail();
    spawn(trigger);
    startHero();
    pads(0);
    frames(2);
    ASSERT_FALSE(captured().signals.empty());
    EXPECT_EQ(captured().signals[0].owner, hero);
    EXPECT_EQ(captured().signals[0].stream, streamOf(signals[0])); // 160 lies in both of the first bands
    EXPECT_EQ(captured().signals[1].stream, streamOf(signals[1]));
}

// On/off switch ---------------------------------------------------------------------------------------

constexpr int16_t kSwitchFrames = 4;

// The fixture with its helpers public, for the level builders below.
struct SwitchTest : ScriptTest {
    using ScriptTest::doorType;
    using ScriptTest::type;
};

struct SwitchLevel {
    uint32_t sw = 0, door = 0, signal = 0, switchDef = 0;
};

// A switch linked to one door on a rising spline (or to none), its signal counting in logic 0.
SwitchLevel buildSwitch(SwitchTest& t, ScriptLevelWriter& lv, int16_t mode, int16_t links, bool gong = false,
                        std::vector<uint32_t> typeData = {}) {
    SwitchLevel s;
    // The gong differs from the switch by its type name alone; script, frames and type data are
    // the same. Its separate behaviour over a moving door therefore hangs on that name.
    s.switchDef = t.type(gong ? "gong" : "switch", "onoff___", {kSwitchFrames}, 40, typeData);
    s.sw = lv.place(s.switchDef, 0, 0, 0);
    s.door = lv.place(t.doorType("door"), 500, 0, 0);
    lv.keys(s.door, {{20, 500, 0, 0}, {0, 500, 0, 400}});
    s.signal = lv.signal(SignalStream().cmd(EV_LOGIC_ADD, {SignalArg::bytes(0, 0, kOne)}).cmd(EV_END));
    ParamBlock b;
    b.i16(links).i16(mode);
    // Writes a single door pointer, so links may only be 0 or 1. The marker and the signal follow
    // the links directly and move up when there are none.
    if (links > 0) b.ptr(s.door);
    b.u32(kSignalMarker).ptr(s.signal);
    lv.params(s.sw, b);
    return s;
}

// A view laid over the switch's script data: forwardOnly comes right after the engine's words, so
// the order and sizes here must match what the script stores.
struct OnOffData {
    ScriptWords engine;
    int32_t forwardOnly;
};

struct SwitchCase {
    const char* name;
    int16_t mode;
    int16_t links;
    bool placementToggled; // the placement's changed-state bit is set before the switch is made
    bool doorReversed;
    bool doorMoving;
    bool gong;
    uint8_t cls;
    int16_t kind;
    bool expectStart;
    bool expectToggle;
    bool expectSignal;
};

class OnOffSwitch : public SwitchTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(OnOffSwitch, DecidesFromItsModeStateAndLinkedObjects) {
    const SwitchCase& c = GetParam();
    const SwitchLevel s = buildSwitch(*this, level(), c.mode, c.links, c.gong);
    loadOrFail();
    // Has to come before the spawn, because the switch works out its state when it is made: the
    // starting state of its mode, turned over by this bit. Mode 2 starts on, so with the bit set
    // the switch comes up off.
    if (c.placementToggled) placement(s.sw)->setFlags(placement(s.sw)->flags() | PLACE_KEYS_AT_END);
    Object* sw = spawn(s.sw);
    Object* door = spawn(s.door);
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(door, nullptr);
    // The door is taken off its keys and must not be playing, so that a start shows in its flags:
    // playing set, not-key-driven cleared and the loop sound allowed.
    door->flags |= OBJ_NOT_KEY_DRIVEN;
    ASSERT_FALSE(door->flags & keysPlaying);
    if (c.doorReversed) door->flags |= keysReversed;
    if (c.doorMoving) door->flags |= keysPlaying;
    const int32_t stateBefore = sw->state();
    const uint32_t placementBefore = placement(s.sw)->flags();

    hit(sw, c.kind, c.cls);

    // With a moving door the test itself has set keysPlaying, so the flag would say nothing about
    // a start.
    if (!c.doorMoving) {
        EXPECT_EQ((door->flags & keysPlaying) != 0, c.expectStart);
        EXPECT_EQ((door->flags & OBJ_NOT_KEY_DRIVEN) == 0, c.expectStart);
        EXPECT_EQ((door->flags2 & kFlags2LoopSoundAllowed) != 0, c.expectStart);
    }
    // State and placement bit must change together, since the bit is what carries the state over
    // to a switch spawned again later.
    EXPECT_EQ(sw->state() != stateBefore, c.expectToggle);
    EXPECT_EQ(((placement(s.sw)->flags() ^ placementBefore) & PLACE_KEYS_AT_END) != 0, c.expectToggle);
    EXPECT_EQ(logicVariables[0], c.expectSignal ? 1 : 0);
    EXPECT_EQ(sw->subState(), c.expectSignal ? 1 : 0);
    if (c.expectSignal) {
        ASSERT_EQ(captured().signals.size(), 1u);
        EXPECT_EQ(captured().signals[0].owner, sw);
    }
}

// Class 8 is enough and 7 is not. With a link, mode 1 acts when the switch is off and the door
// forward, mode 2 when it is on and the door reversed. For example, mode 2 with the placement bit
// set is off, so the hit does nothing although the door is reversed. A moving door stops the
// toggle, but a gong still fires its signal. Without links the mode no longer matters.
INSTANTIATE_TEST_SUITE_P(
    Hits, OnOffSwitch,
    ::testing::Values(
        // name, mode, links, placement toggled, door reversed, door moving, gong, class, kind; expected
        // start, toggle, signal
        SwitchCase{"ModeZeroStartsTogglesAndFires", 0, 1, false, false, false, false, 8, 1, true, true, true},
        SwitchCase{"ClassSevenIsTooWeak", 0, 1, false, false, false, false, 7, 1, false, false, false},
        SwitchCase{"ClassNineIsEnough", 0, 1, false, false, false, false, 9, 1, true, true, true},
        SwitchCase{"StandingOnItIsNoHit", 0, 1, false, false, false, false, 8, 4, false, false, false},
        SwitchCase{"WhileOffModeActsWhenOff", 1, 1, false, false, false, false, 8, 1, true, true, true},
        SwitchCase{"WhileOffModeNeedsAForwardDoor", 1, 1, false, true, false, false, 8, 1, false, false,
                   false},
        SwitchCase{"WhileOffModeIgnoresHitsWhenOn", 1, 1, true, false, false, false, 8, 1, false, false,
                   false},
        SwitchCase{"WhileOnModeStartsOnAndRunsAReversedDoor", 2, 1, false, true, false, false, 8, 1, true,
                   true, true},
        SwitchCase{"WhileOnModeNeedsAReversedDoor", 2, 1, false, false, false, false, 8, 1, false, false,
                   false},
        SwitchCase{"WhileOnModeIgnoresHitsWhenOff", 2, 1, true, true, false, false, 8, 1, false, false,
                   false},
        SwitchCase{"OtherModesNeverAct", 5, 1, false, false, false, false, 8, 1, false, false, false},
        SwitchCase{"AMovingDoorBlocksTheToggleAndTheSignal", 0, 1, false, false, true, false, 8, 1, false,
                   false, false},
        SwitchCase{"AGongOverAMovingDoorFiresWithoutToggling", 0, 1, false, false, true, true, 8, 1, false,
                   false, true},
        SwitchCase{"NoLinksTogglesWhateverTheMode", 2, 0, true, false, false, false, 8, 1, false, true, true},
        SwitchCase{"NoLinksTogglesInAnUnknownModeToo", 7, 0, false, false, false, false, 8, 1, false, true,
                   true}),
    CaseName());

class OnOffSwitchLife : public SwitchTest {};

class OnOffStartsOn : public SwitchTest, public ::testing::WithParamInterface<int16_t> {};

// Either bit is enough, and 0x12 holds both. A switch that is on rests on its last frame, 4 - 1 =
// 3, straight after the spawn; its texture frame is checked once a frame has run.
TEST_P(OnOffStartsOn, ForModeBitsTwoOrSixteenAndShowsItsLastFrame) {
    const SwitchLevel s = buildSwitch(*this, level(), GetParam(), 1);
    loadOrFail();
    Object* sw = spawn(s.sw);
    EXPECT_EQ(sw->state(), 1);
    EXPECT_EQ(sw->frame, kSwitchFrames - 1);
    frames();
    EXPECT_EQ(sw->texFrame, 0); // on shows texture frame 0
}

INSTANTIATE_TEST_SUITE_P(Modes, OnOffStartsOn, ::testing::Values(int16_t(0x2), int16_t(0x10), int16_t(0x12)),
                         [](const ::testing::TestParamInfo<int16_t>& i) {
                             return "Mode" + std::to_string(i.param);
                         });

TEST_F(OnOffSwitchLife, AForwardOnlySwitchRestsOnFrameZeroEvenWhenOn) {
    const SwitchLevel s = buildSwitch(*this, level(), 0x10, 1, false, {1});
    loadOrFail();
    Object* sw = spawn(s.sw);
    EXPECT_EQ(sw->state(), 1);
    // The type data word 1 gives this: without it a switch that starts on would rest on frame 3.
    EXPECT_EQ(sw->frame, 0);
    EXPECT_EQ(scriptData<OnOffData>(sw).forwardOnly, 1);
}

TEST_F(OnOffSwitchLife, AnimatesAfterAHitIgnoresHitsMeanwhileAndRestsOnItsNewState) {
    const SwitchLevel s = buildSwitch(*this, level(), 0, 0);
    loadOrFail();
    Object* sw = spawn(s.sw);
    frames();
    EXPECT_EQ(sw->texFrame, 1); // off shows texture frame 1
    hit(sw, kContactHit, 8);
    ASSERT_EQ(sw->state(), 1);
    ASSERT_EQ(sw->subState(), 1);
    frames();
    hit(sw, kContactHit, 8); // under way: ignored
    EXPECT_EQ(sw->state(), 1);
    EXPECT_EQ(logicVariables[0], 1);
    // Stops when the animation ends. The bound of 2 x 4 = 8 frames makes an endless animation fail
    // the check below instead of hanging the test.
    for (int i = 0; i < 2 * kSwitchFrames && sw->subState() == 1; ++i)
        frames();
    EXPECT_EQ(sw->subState(), 0);
    EXPECT_EQ(sw->frame, kSwitchFrames - 1);
    EXPECT_EQ(sw->texFrame, 0);
    // Off again: the animation runs backward and rests on frame 0.
    hit(sw, kContactHit, 8);
    EXPECT_EQ(sw->state(), 0);
    for (int i = 0; i < 2 * kSwitchFrames && sw->subState() == 1; ++i)
        frames();
    EXPECT_EQ(sw->subState(), 0);
    EXPECT_EQ(sw->frame, 0);
}

TEST_F(OnOffSwitchLife, AHitSwitchOpensItsDoorAlongTheDoorsSpline) {
    const SwitchLevel s = buildSwitch(*this, level(), 0, 1);
    loadOrFail();
    Object* sw = spawn(s.sw);
    Object* door = spawn(s.door);
    // Keeps the door off its keys, so it stands still for the five frames before the hit and any
    // later rise comes from the switch.
    door->flags |= OBJ_NOT_KEY_DRIVEN;
    const int16_t closedZ = door->pos.z;
    frames(5);
    EXPECT_EQ(door->pos.z, closedZ);
    hit(sw, kContactHit, 8, door); // any object's strong primitive counts
    frames(30);
    EXPECT_GT(door->pos.z, closedZ);
}

TEST_F(OnOffSwitchLife, KeepsItsStateAcrossRemovalButARestartPutsItBack) {
    const SwitchLevel s = buildSwitch(*this, level(), 0, 0);
    loadOrFail();
    Object* sw = spawn(s.sw);
    hit(sw, kContactHit, 8);
    ASSERT_EQ(sw->state(), 1);
    objectKill(sw);
    frames();
    // Cleared by hand so that the placement can be spawned again. The bit with the toggled state
    // is left alone, which is why the new switch comes up on.
    placement(s.sw)->setFlags(placement(s.sw)->flags() & ~uint32_t(PLACE_SPAWNED));
    sw = spawn(s.sw);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->state(), 1);

    // The reset works on the whole placement table, whose address and count are read from the
    // header of the loaded level. It clears the toggled bit, so this mode 0 switch starts off
    // again.
    const uint32_t count = rd32(at(level().root + lvh::kPlacementCount));
    objectsResetForRestart(ptr32<Placement>(rd32(at(level().root + lvh::kPlacements))), count);
    EXPECT_FALSE(placement(s.sw)->flags() & PLACE_KEYS_AT_END);
    sw = spawn(s.sw);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->state(), 0);
}

// Gate opener -----------------------------------------------------------------------------------------

struct GateCase {
    const char* name;
    int16_t bit;
    int16_t disabled;
    uint8_t bitsOfThisLevel;
    uint8_t bitsOfAnotherLevel;
    bool expectOpen;
};

class GateOpener : public ScriptTest, public ::testing::WithParamInterface<GateCase> {};

// Two frames pass before the bits are written and the gate must stay still. Then a single frame
// has to both start the gate and remove the opener. In the cases where the gate stays shut, the
// opener must still be alive.
TEST_P(GateOpener, StartsTheGateOnceItsRemoteBitIsSetThenRemovesItself) {
    const GateCase& c = GetParam();
    ScriptLevelWriter& lv = level();
    const uint32_t op = lv.place(type("gateop", "kgateop_", {}, 0), 0, 0, 0);
    const uint32_t gate = lv.place(doorType("gate"), 800, 0, 0);
    lv.keys(gate, {{20, 800, 0, 0}, {0, 800, 0, 400}});
    lv.params(op, ParamBlock().i16(c.bit).i16(c.disabled).ptr(gate));
    loadOrFail();
    gs->currentLevel = 4;
    Object* opener = spawn(op);
    Object* g = spawn(gate);
    g->flags |= OBJ_NOT_KEY_DRIVEN;
    frames(2);
    EXPECT_FALSE(g->flags & keysPlaying);
    gs->redRemoteBits[4] = c.bitsOfThisLevel;
    gs->redRemoteBits[5] = c.bitsOfAnotherLevel;
    frames();
    EXPECT_EQ((g->flags & keysPlaying) != 0, c.expectOpen);
    EXPECT_EQ((g->flags & OBJ_NOT_KEY_DRIVEN) == 0, c.expectOpen);
    EXPECT_FALSE(g->flags2 & kFlags2LoopSoundAllowed); // the opener leaves the sound bit alone
    EXPECT_EQ(placement(op)->liveObject() == 0, c.expectOpen);
    (void)opener;
}

// Bit 3 is 0x08, and 0xF7 is every bit of the byte but that one. The index is taken modulo 32, so
// 35 becomes 3 and opens the gate; 11 stays 11, past the 8 bits kept for a level, and finds
// nothing even in 0xFF.
INSTANTIATE_TEST_SUITE_P(Bits, GateOpener,
                         ::testing::Values(GateCase{"ItsBitSetOpens", 3, 0, 0x08, 0, true},
                                           GateCase{"OtherBitsDoNotOpen", 3, 0, 0xF7, 0, false},
                                           GateCase{"AnotherLevelsBitDoesNotOpen", 3, 0, 0, 0x08, false},
                                           GateCase{"DisabledNeverOpens", 3, 1, 0xFF, 0, false},
                                           GateCase{"BitIndexTakenModulo32", 35, 0, 0x08, 0, true},
                                           GateCase{"BitsPastTheByteNeverSet", 11, 0, 0xFF, 0, false}),
                         CaseName());

} // namespace
