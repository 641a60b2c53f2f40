// The final level's props and its scripted camera: the popper's rise, hold, knock-down and sink; the
// dropping television's timing; the timetabled television; the electric prop, the probe and the rings;
// the platform's taunts; and the camera that orbits its object trailing the hero's focus.
#include "game/scripts/final/finprops.h"

#include <gtest/gtest.h>

#include "game/camera/cameramath.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/final/qorcam.h"
#include "scripts/final/final_fixture.h"
#include "support/casenames.h"

namespace {

using namespace finalfix;

// The level is built before anything runs: types, placements, blocks and signals go in ahead of
// loadOrFail, and spawn then turns a placement into a live object. After that frames steps the
// scripts, so the exact frame counts in these tests are part of what they check.
class FinalProps : public FinalTest {};

TEST_F(FinalProps, APopperRisesToFullHeightHoldsAndSinksWhenTold) {
    const uint32_t p = popperAt(kArenaX, kArenaY);
    type("qorfx", "", {}, 10);
    loadOrFail();
    Object* popper = spawn(p);
    EXPECT_EQ(popper->pos.z, -300);
    frames(1);
    EXPECT_EQ(popperData(popper).state, POPPER_WAIT); // sank at once: it starts flat
    popperSetState(popper, POPPER_RISE, true);
    // Earlier sounds are dropped so that index 0 below is the first sound of the rise.
    captured().clear();
    frames(1);
    EXPECT_EQ(captured().sounds().at(0).id, 2309);
    EXPECT_EQ(popperData(popper).holdFrames, kPopperHold);
    // With the single frame above this makes 32 frames of rising. By their end the popper is at
    // full height and its hold has lost exactly one frame.
    frames(31);
    EXPECT_EQ(popper->scale.z, 4096);
    EXPECT_EQ(popper->pos.z, 0); // standing at its floor mark
    EXPECT_EQ(popperData(popper).holdFrames, kPopperHold - 1);
    popperSetState(popper, POPPER_SINK, true);
    frames(32);
    EXPECT_EQ(popperData(popper).state, POPPER_WAIT);
    // Sinking ends at a scale of 1, not 0, so in whole numbers the offset is 4095 * 300 / 4096 =
    // 299, one short of the -300 seen at spawn.
    EXPECT_EQ(popper->pos.z, -(4095 * 300 / 4096)); // height 1
}

// holdAfter is the hold counter expected one frame after the knock, when that frame has already
// taken one off.
struct KnockCase {
    std::string name;
    bool entryStillSet;
    int16_t holdAfter;
};
class PopperKnock : public FinalProps, public ::testing::WithParamInterface<KnockCase> {};

// A popper knocked down while rising keeps its hold counter once its entry has run, and waits 60 frames
// only when its entry flag was still set; then it sinks without the sink sound.
TEST_P(PopperKnock, KeepsItsCounterUnlessItsEntryFlagWasSet) {
    const uint32_t p = popperAt(kArenaX, kArenaY);
    const uint32_t v = level().place(type("fqor", "fqor____", kFqorAnims, 200), kArenaX, kArenaY, 0);
    loadOrFail();
    Object* popper = spawn(p);
    Object* villain = spawn(v);
    popperSetState(popper, POPPER_RISE, true);
    // Three frames let the rise run its entry, which loads the hold counter with kPopperHold, but
    // leave the popper well short of full height.
    frames(3);
    // The flag is forced by hand because the rise has already used it up. Set, it makes the
    // knocked-down state run an entry of its own and load a new count; clear, the old count
    // carries on.
    popperData(popper).entry = GetParam().entryStillSet ? 1 : 0;
    Touch t;
    t.other = villain;
    // The touch is delivered directly, so the state changes at once, before any frame runs.
    touch(popper, t);
    EXPECT_EQ(popperData(popper).state, POPPER_DOWN);
    frames(1);
    EXPECT_EQ(popperData(popper).holdFrames, GetParam().holdAfter);
    EXPECT_EQ(popper->scale.z, 1);
    captured().clear();
    // The guard ends the loop after 400 frames, so a popper stuck in POPPER_DOWN fails the state
    // check below instead of hanging the test.
    int guard = 0;
    while (popperData(popper).state == POPPER_DOWN && guard++ < 400)
        frames(1);
    EXPECT_EQ(popperData(popper).state, POPPER_SINK);
    // One frame inside POPPER_SINK is needed, since a sound made on entering that state would only
    // come then.
    frames(1);
    for (const Sound& s : captured().sounds())
        EXPECT_NE(s.id, 2308);
}

INSTANTIATE_TEST_SUITE_P(Table, PopperKnock,
                         ::testing::Values(KnockCase{"EntryRun", false, kPopperHold - 1},
                                           KnockCase{"EntryPending", true, kPopperDownFrames - 1}),
                         CaseName());

TEST_F(FinalProps, TheDroppingTelevisionSoundsSixtyThreeFramesAfterItAppears) {
    const uint32_t t = level().place(type("finltv", "finaltv_", {}, 60), 0, 0, 0);
    loadOrFail();
    Object* tv = spawn(t);
    // The placement at 0, 0, 0 is not used: the television puts itself over the arena centre at
    // its fixed start height.
    EXPECT_EQ(xyz(tv->pos), (std::array<int, 3>{kArenaX, kArenaY, kFinaltvStartZ}));
    frames(30);
    EXPECT_EQ(tv->pos.z, kFinaltvStartZ); // the delay
    // These bring the total to 30 + 32 = 62 silent frames, so the sound below falls on the 63rd.
    frames(32);
    EXPECT_TRUE(captured().sounds().empty());
    frames(1);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, 2326);
    EXPECT_EQ(scriptData<FinaltvData>(tv).speed, -100); // the speed limit
}

// With a block, the television shows when the frame count reaches the phase and again after each
// period: phase 50 and period 200 give 50 and 250, while 450 lies outside the run. Without one the
// expected counts are 180 apart, starting at 0.
struct TimetableCase {
    std::string name;
    bool block;
    uint32_t phase, period;
    std::vector<uint32_t> showsAt; // frame counts at which it leaves state 0, over 0..400
};
class Timetable : public FinalProps, public ::testing::WithParamInterface<TimetableCase> {};

TEST_P(Timetable, TheTelevisionWaitsHiddenUntilItsPhaseComesRound) {
    const TimetableCase& c = GetParam();
    const uint32_t p = level().place(type("oldpoptv", "oldpoptv", {}, 60), 0, 0, 100);
    if (c.block) level().params(p, ParamBlock().u32(c.phase).u32(c.period));
    loadOrFail();
    Object* tv = spawn(p);
    std::vector<uint32_t> shows;
    uint32_t last = 0;
    for (int f = 0; f < 400; ++f) {
        // Read before the step, so a recorded count is the one the frame began with.
        const uint32_t frameCount = gs->frameCount;
        frames(1);
        const uint32_t s = scriptData<OldpoptvData>(tv).state;
        // Only the change from 0 to 1 is recorded, so a television that stays in state 1 for
        // several frames counts once. Starting last at 0 lets a showing on the very first frame
        // count too.
        if (last == 0 && s == 1) shows.push_back(frameCount);
        last = s;
    }
    EXPECT_EQ(shows, c.showsAt);
    // The hidden flag is checked only for the case that never shows; the others may be partway
    // through a showing when the run ends.
    if (c.showsAt.empty()) {
        EXPECT_TRUE(tv->flags & OBJ_HIDDEN);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Timetable,
                         ::testing::Values(TimetableCase{"Default", false, 0, 0, {0, 180, 360}},
                                           TimetableCase{"Phased", true, 50, 200, {50, 250}},
                                           TimetableCase{"ZeroPeriodNeverShows", true, 0, 0, {}}),
                         CaseName());

TEST_F(FinalProps, TheTimetabledTelevisionDropsLandsWaitsAndBursts) {
    const uint32_t p = level().place(type("oldpoptv", "oldpoptv", {}, 60), 0, 0, 100);
    loadOrFail();
    Object* tv = spawn(p);
    frames(1);
    EXPECT_EQ(tv->pos.z, 100 + 2048);
    std::vector<uint32_t> states;
    // With the frame above this makes 171 frames, fewer than the default 180 between showings, so
    // the list ends at 0 before a second 1 can appear.
    for (int f = 0; f < 170; ++f) {
        frames(1);
        const uint32_t s = scriptData<OldpoptvData>(tv).state;
        // Repeats are folded, leaving the order of the states without their lengths.
        if (states.empty() || states.back() != s) states.push_back(s);
        if (s == 3) {
            EXPECT_EQ(tv->pos.z, 100);
        }
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 2, 3, 4, 5, 0}));
}

TEST_F(FinalProps, TheRingsGrowAndGoOnTheirSeventeenthFrame) {
    const uint32_t p = level().place(type("qortvex", "qortvex_", {}, 30), 0, 0, 0);
    loadOrFail();
    Object* rings = spawn(p);
    frames(16);
    EXPECT_FALSE(rings->flags & OBJ_KILLED);
    EXPECT_EQ(rings->scale.z, 256 + 16 * 157);
    frames(1);
    // Both outcomes count as gone: the object may still be marked for removal, or already be
    // freed, which clears its serial.
    EXPECT_TRUE((rings->flags & OBJ_KILLED) || rings->serial == 0);
}

TEST_F(FinalProps, TheProbeAndTheElectricPropActOnTheirDeathSignalWord) {
    const uint32_t sig = countingSignal(3);
    const uint32_t pr = level().place(type("probe", "probe___", {}, 30), 0, 0, 8000);
    const uint32_t le = level().place(type("lectro", "lectro__", {}, 30), 0, 0, 0);
    level().deathSignal(pr, sig);
    level().deathSignal(le, sig);
    loadOrFail();
    Object* probe = spawn(pr);
    Object* lectro = spawn(le);
    // The words are set by the level (they hold the signal); the probe flies up and goes above 8192.
    frames(1);
    EXPECT_EQ(probe->state(), 1);
    EXPECT_EQ(probe->pos.z, 8032);
    frames(5);
    EXPECT_EQ(probe->pos.z, 8192);
    // The probe climbs 32 a frame: 8000 + 6 * 32 = 8192 is exactly the limit and still allowed, so
    // it takes this seventh frame to pass it and be removed.
    frames(1);
    EXPECT_TRUE((probe->flags & OBJ_KILLED) || probe->serial == 0);
    EXPECT_TRUE((lectro->flags & OBJ_KILLED) || lectro->serial == 0);
    EXPECT_EQ(captured().sounds().at(0).id, 2313);
}

TEST_F(FinalProps, TheElectricPropHumsUntilItIsRemoved) {
    const uint32_t le = level().place(type("lectro", "lectro__", {}, 30), 0, 0, 0);
    loadOrFail();
    Object* lectro = spawn(le);
    frames(7);
    // The frame number wraps after six, so seven frames leave it at 7 - 6 = 1.
    EXPECT_EQ(lectro->texFrame, 1); // 0..5 and round
    ASSERT_FALSE(captured().sounds().empty());
    EXPECT_EQ(captured().sounds()[0].id, 2314);
    // The prop keeps its sound's handle in its script data; it is copied here, before the cleanup
    // call, to compare with what gets stopped.
    const uint32_t hum = scriptData<uint32_t>(lectro);
    lectro->flags |= OBJ_IN_CLEANUP;
    // The init function doubles as the cleanup: called with OBJ_IN_CLEANUP set, it stops the hum.
    lectroInit(lectro, gs);
    EXPECT_EQ(captured().stoppedSounds(), (std::vector<uint32_t>{hum}));
}

TEST_F(FinalProps, ThePlatformTauntsEveryTwoToFourSeconds) {
    const uint32_t p = level().place(type("finplat", "finplat_", {}, 60), 0, 0, 0);
    loadOrFail();
    // A known value before the spawn, so the 213 below can only come from the platform.
    gCamera.projection = 320;
    spawn(p);
    EXPECT_EQ(gCamera.projection, 213);
    voiceState = 0;
    frames(480);
    const std::vector<int32_t> v = captured().voices();
    if (voiceIsEnabled()) {
        // The bounds fit gaps of 120 to 240 frames: 480 / 240 = 2 lines at the slowest and 480 /
        // 120 = 4 at the quickest.
        ASSERT_GE(v.size(), 2u);
        EXPECT_LE(v.size(), 4u);
        EXPECT_EQ(v[0], 76);
    } else {
        EXPECT_TRUE(v.empty());
    }
}

// SetUp has run cameraInit on gCamera and pointed gs->camera at it, so these tests set and read
// gCamera directly.
class FinalCamera : public FinalTest {};

TEST_F(FinalCamera, HoldsTheCameraOnAnOrbitTrailingTheHerosFocus) {
    const uint32_t p = level().place(type("qorcam", "qorcam__", {}, 0), kArenaX, kArenaY, 0);
    // The third value is the pitch and the fifth the orbit's distance, checked below as orbit[0]
    // and as the length 2000.
    level().params(p, ParamBlock().i16(0).i16(0).i16(-400).i16(0).i16(2000));
    loadOrFail();
    // The hero and the camera start on opposite sides of the centre, so the heading has to be
    // worked out from both.
    heroAt(int16_t(kArenaX + 1000), kArenaY, 50);
    gCamera.position = SVector{int16_t(kArenaX - 2000), kArenaY, 800};
    Object* cam = spawn(p);
    EXPECT_TRUE(cam->flags & OBJ_HIDDEN);
    EXPECT_EQ(gCamera.mode, CAMERA_MODE_HELD);
    std::vector<int16_t> headings;
    for (int f = 0; f < 120; ++f) {
        frames(1);
        headings.push_back(scriptData<QorcamData>(cam).orbit[2]);
        EXPECT_EQ(gCamera.mode, CAMERA_MODE_HELD);
    }
    // The camera object has taken the hero's height, though it was placed at 0.
    EXPECT_EQ(cam->pos.z, 50);
    EXPECT_EQ(scriptData<QorcamData>(cam).orbit[0], -400);
    // The heading may turn by at most 64 of the 4096 units in a circle per frame, about 5.6
    // degrees, so the camera never jumps.
    for (size_t i = 1; i < headings.size(); ++i)
        EXPECT_LE(angleDistance(headings[i], headings[i - 1]), 64) << i;
    // Settled: an eighth of a turn short of the heading toward the look-at point.
    int16_t a[3];
    anglesToPoint(a, cam->pos, gCamera.lookAt);
    // The mask brings a negative difference back into range: a bearing of 100 gives 100 - 512 =
    // -412, which becomes 3684.
    EXPECT_LE(angleDistance(headings.back(), (a[2] - 512) & 4095), 8);
    // The desired position lies on the orbit, 2000 from the centre at the hero's height plus 256.
    const SVector c{cam->pos.x, cam->pos.y, int16_t(hero->pos.z + 256)};
    const SVector d{int16_t(gCamera.secondPosition.x - c.x), int16_t(gCamera.secondPosition.y - c.y),
                    int16_t(gCamera.secondPosition.z - c.z)};
    // Whole-number positions round the orbit a little, hence the margin of 4.
    EXPECT_NEAR(vecLength(d), 2000, 4);
}

TEST_F(FinalCamera, PrintsItsLinesOnlyWhileTheCameraLinesAreOn) {
    const uint32_t p = level().place(type("qorcam", "qorcam__", {}, 0), kArenaX, kArenaY, 0);
    loadOrFail();
    Object* cam = spawn(p);
    EXPECT_EQ(qorcamParams(cam).distance, kQorcamDefaults.distance); // no block: the defaults
    EXPECT_EQ(qorcamParams(cam).pitch, kQorcamDefaults.pitch);
    frames(1);
    EXPECT_TRUE(captured().texts.empty());
    // The same object is stepped once without the flag and once with it, so the flag alone
    // accounts for the six lines.
    gs->stateFlags |= STATE_CAMERA_LINES;
    frames(1);
    ASSERT_EQ(captured().texts.size(), 6u);
    EXPECT_EQ(captured().texts[5].text, "CAM  FDS = " + std::to_string(gCamera.distance));
}

// The six lines, printed through the real text printer, follow one another down the screen from the
// current text position, each a line of its own.
TEST_F(FinalCamera, ItsLinesStandOneUnderAnother) {
    const uint32_t p = level().place(type("qorcam", "qorcam__", {}, 0), kArenaX, kArenaY, 0);
    loadOrFail();
    spawn(p);
    gs->stateFlags |= STATE_CAMERA_LINES;
    // This replaces the capturing text service, so the lines reach the real printer's queue
    // instead of captured().texts. It must be in place before the frame runs.
    gScriptServices.text = scriptEngineText;
    // The reset puts the text position back at its home, which the first expected y relies on.
    textStateReset();
    frames(1);
    std::vector<int32_t> ys;
    for (const auto& [y, text] : queuedSmallLines()) {
        EXPECT_EQ(text.rfind("CAM ", 0), 0u) << text;
        ys.push_back(y);
    }
    ASSERT_EQ(ys.size(), 6u);
    for (size_t i = 0; i < ys.size(); ++i)
        EXPECT_EQ(ys[i], kSmallHomeY + kSmallLineHeight * int32_t(i));
}

} // namespace
