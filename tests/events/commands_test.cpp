/*
 * Runs small signal streams on a built level and reads back the game state their commands leave
 * behind. A table holds one case per command row, and a shared context carries it through build,
 * load, setup, run and check. The runner puts a write of logic[35] after the command, so that
 * variable shows whether the stream went on with its arguments consumed. Image offsets serve until
 * the level is installed; pointers into it are taken afterwards. The tests after the table cover
 * sequences of commands, zero and out-of-range arguments, and the stream writer.
 */
#include "game/events/commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "events/event_fixture.h"
#include "game/events/eventrows.h"

namespace {

using namespace evfix;

// Bits of a placement's flags, not of a live object's: the cases test an object's own flags and
// flags2 with literal masks.
constexpr uint32_t kHidden = 0x80, kFrozen = 0x100, kNotRemoved = 0x2000;
constexpr int32_t kMark = 0x600D; // logic[35] after the command: its arguments were consumed

// What one row's case works with: the level while it is built, the command's arguments, and the
// objects and records set up for it.
struct RowCtx {
    // Refers to the runner's local level, so a context must not outlive the case it was made for.
    EventLevel& lv;
    Object* player;
    // One entry for each argument word. The build step fills it, and its size must equal the row's
    // argument count in the command table.
    std::vector<SignalArg> args;
    Object* obj = nullptr; // live object of placement 0, when the case asks for one
    uint32_t record = 0;   // a record the case placed (image offset)
    uint32_t target = 0;   // a stream or signal that sets logic[8] to 1
    // Offset of a second object def, for the case that needs an object of another kind than the
    // level's own def.
    uint32_t def2 = 0;
    // Must be set in the build step: the runner reads it right after loading and spawns the object
    // before setup, so a later change has no effect.
    bool wantsObject = false;

    // An image offset, known while the level is still being built, so it can go into arguments.
    // place() turns the same index into a pointer for the steps that run after loading.
    uint32_t p(int i) const { return lv.placement(i); }
    Placement* place(int i) const { return lv.placementAt(lv.placement(i)); }
    // The target writes logic[8] and then ends by itself, so a case can tell "the target ran"
    // (logic[8] is 1) apart from "the caller went on" (logic[35] holds the mark).
    uint32_t streamSettingLogic8() {
        return lv.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(8), A::word(1)}).cmd(EV_END));
    }
    // Same commands as the stream above, but written as a signal, which has a word in front of its
    // first command: the z signal case expects a stored address 4 bytes past the start.
    uint32_t signalSettingLogic8() {
        return lv.signal(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(8), A::word(1)}).cmd(EV_END));
    }
};

using Step = void (*)(RowCtx&);

// The steps are plain function pointers, so their lambdas cannot capture; whatever one step leaves
// for the next has to go through RowCtx or a variable with static storage.
struct RowCase {
    // Must equal the case's index in the table, which a test below checks.
    uint32_t row;
    Step build;            // before the image is loaded: the arguments (and records)
    Step setup;            // after loading, before the run
    Step check;            // after the run
    // False for a command that jumps away, ends the stream or puts the rest off to a later frame.
    // It is judged right after the run, before the check step moves any frames on.
    bool continues = true; // the stream goes on after the command
};

// Stands in for a step with nothing to do. As a build step it leaves the argument list empty, so
// it fits there only for rows that take no arguments.
void none(RowCtx&) {}

// Rows whose service records the request: the row and its first argument words are seen.
Step requestCheck() {
    // Returns a lambda without captures, which converts to a Step; the expected words come from
    // the context, so one check serves many rows.
    return [](RowCtx& c) {
        const EventRequest r = eventLastRequest();
        // A failed ASSERT leaves the lambda at once, so no argument words are compared when the
        // row is 0xFFFFFFFF.
        ASSERT_NE(r.row, 0xFFFFFFFFu);
        // Compares at most four words, however many the command has, and none for a row without
        // arguments.
        for (size_t k = 0; k < c.args.size() && k < 4; ++k)
            EXPECT_EQ(r.args[k], c.args[k].value) << "argument " << k;
    };
}

// Handle last passed to the stop-voice hook. It lives outside the case because the hook is a
// lambda without captures; the runner zeroes it before each case.
uint32_t sfxStopped;

// Widens the four 16-bit values to int so that they compare directly with a vector literal. The
// order is x, y, z, turn: an offset of (5, -6, 7) with turn 512 reads back as {5, -6, 7, 512}.
std::vector<int> pendingMove(const Object* player) {
    int16_t m[4];
    playerPendingMove(player, m);
    return {m[0], m[1], m[2], m[3]};
}

// Built once, on the first call, and shared by the tests that walk it. A new command needs its
// case at the position of its row number, not at the end.
const std::vector<RowCase>& rowCases() {
    static const std::vector<RowCase> cases = {
        {EV_HIDE_OBJECT, [](RowCtx& c) { c.args = {A::at(c.p(0))}; }, none,
         [](RowCtx& c) { EXPECT_TRUE(c.place(0)->flags() & kHidden); }},
        {EV_UNHIDE_OBJECT, [](RowCtx& c) { c.args = {A::at(c.p(0))}; },
         [](RowCtx& c) { c.place(0)->setFlags(kHidden | 1); },
         [](RowCtx& c) { EXPECT_EQ(c.place(0)->flags(), 1u); }},
        {EV_TIMER, [](RowCtx& c) { c.args = {A::word(5)}; }, none,
         [](RowCtx&) {
             // The run returns with the wait pending, hence continues is false.
             EXPECT_EQ(signalTimers[0].frames, 5);
             // Five updates use up the five frames, and the rest of the stream then writes the
             // mark.
             for (int i = 0; i < 5; ++i)
                 signalUpdateFrame();
             EXPECT_EQ(logicVariables[35], kMark);
         },
         false},
        {EV_GOTO_FRAME,
         [](RowCtx& c) {
             c.wantsObject = true;
             // The value is wider than a byte on purpose: only the low byte of 0x1A7 arrives in
             // the frame, giving 0xA7.
             c.args = {A::at(c.p(0)), A::word(0x1A7)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(c.obj->frame, 0xA7); }},
        {EV_CHANGE_MODEL,
         [](RowCtx& c) {
             c.wantsObject = true;
             // Both values share one argument word; the first, 3, becomes the model. The 9 differs
             // from it so that a swap of the halves would show.
             c.args = {A::at(c.p(0)), A::pair(3, 9)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(c.obj->model, 3); }},
        {EV_START_ANI_TEX, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_STOP_ANI_TEX, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_START_SPLINE,
         [](RowCtx& c) {
             c.wantsObject = true;
             c.args = {A::at(c.p(0))};
         },
         none,
         [](RowCtx& c) {
             EXPECT_TRUE(c.obj->flags & 0x2000000);
             // The same flags2 bit that unfreezing sets on an object whose loop sound is not
             // playing.
             EXPECT_TRUE(c.obj->flags2 & 0x1000);
         }},
        {EV_STOP_SPLINE,
         [](RowCtx& c) {
             // Placement 0 needs a live object here, because the spline bit that the command
             // clears sits in the object and not in the placement.
             c.wantsObject = true;
             c.args = {A::at(c.p(0))};
         },
         [](RowCtx& c) { c.obj->flags |= 0x2000000; },
         [](RowCtx& c) { EXPECT_FALSE(c.obj->flags & 0x2000000); }},
        {EV_DEATH_Z, [](RowCtx& c) { c.args = {A::word(uint32_t(-500))}; }, none,
         [](RowCtx& c) { EXPECT_EQ(int32_t(c.lv.headerWord(lvh::kPitDepth)), -500); }},
        {EV_DSIGNAL,
         [](RowCtx& c) {
             c.target = c.signalSettingLogic8();
             // The signal is only stored in the placement, not run. The address kept is that of
             // the signal's start, whereas a z signal keeps the address 4 bytes further on.
             c.args = {A::at(c.p(0)), A::at(c.target)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(c.place(0)->deathSignal(), c.lv.addr(c.target)); }},
        {EV_GSIGNAL, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_LIGHT_GROUP, [](RowCtx& c) { c.args = {A::word(0x1234)}; }, none,
         [](RowCtx& c) { EXPECT_EQ(c.player->light, 0x34); }},
        {EV_CAMERA_ADJUST,
         [](RowCtx& c) {
             c.record = c.lv.w.place(24); // a camera marker at the origin
             c.args = {A::word(0)};
         },
         [](RowCtx& c) {
             // Set after loading, since the marker has an address only then. The command's own
             // argument is 0, so the camera must already have a target.
             gCamera.target = c.lv.addr(c.record);
             gCamera.mode = CAMERA_MODE_SEMI_AUTO;
         },
         [](RowCtx&) { EXPECT_EQ(gCamera.reaim, 1); }}, // the semi-automatic view swings back
        {EV_CAMERA_MODE, [](RowCtx& c) { c.args = {A::word(CAMERA_MODE_SEMI_AUTO)}; }, none,
         [](RowCtx&) { EXPECT_EQ(gCamera.mode, CAMERA_MODE_SEMI_AUTO); }},
        {EV_CAMERA,
         [](RowCtx& c) {
             // The marker is a record of its own and not one of the level's placements. Its offset
             // is kept so that the check can work out the same address.
             c.record = c.lv.w.place(24);
             c.args = {A::at(c.record)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(gCamera.target, c.lv.addr(c.record)); }},
        {EV_CAMERA_TIMER, [](RowCtx& c) { c.args = {A::word(12)}; }, none,
         [](RowCtx&) { EXPECT_EQ(gCamera.timer, 12u); }},
        {EV_CAMERA_SMOOTH, [](RowCtx& c) { c.args = {A::word(13)}; }, none,
         [](RowCtx&) { EXPECT_EQ(gCamera.smooth, 13u); }},
        {EV_CAMERA_VALUE,
         [](RowCtx& c) {
             c.args = {A::word(CAMERA_VALUE_SKIPPABLE), A::word(1)};
         },
         none, [](RowCtx&) { EXPECT_EQ(gCamera.values[CAMERA_VALUE_SKIPPABLE], 1); }},
        {EV_CAMERA_LOCK, [](RowCtx& c) { c.args = {A::word(0x10)}; }, [](RowCtx&) { gCamera.lock = 1; },
         [](RowCtx&) { EXPECT_EQ(gCamera.lock, 0x11u); }},
        {EV_CAMERA_UNLOCK, [](RowCtx& c) { c.args = {A::word(0x10)}; }, [](RowCtx&) { gCamera.lock = 0x11; },
         [](RowCtx&) { EXPECT_EQ(gCamera.lock, 1u); }},
        {EV_CAMERA_SAVE, [](RowCtx& c) { c.args = {A::word(CAMERA_SAVE_DISTANCE)}; },
         [](RowCtx&) {
             // A depth of -1 means an empty stack. Saving raises it to 0 and stores the distance
             // there, so 777 ends up in distanceStack[0].
             gCamera.distanceDepth = -1;
             gCamera.distanceTarget = 777;
         },
         [](RowCtx&) {
             EXPECT_EQ(gCamera.distanceDepth, 0);
             EXPECT_EQ(gCamera.distanceStack[0], 777);
         }},
        {EV_CAMERA_RESTORE, [](RowCtx& c) { c.args = {A::word(CAMERA_SAVE_TILT)}; },
         [](RowCtx& c) {
             // This is the look mode. Restoring the tilt from it must first send a look-release
             // request, which the check finds as the last one.
             playerMovementMode(c.player) = PLAYER_MODE_WARP;
             // Restoring does not jump to the saved tilt: 123 becomes the value to settle towards,
             // and the settle state is set running.
             gCamera.savedTilt = 123;
         },
         [](RowCtx&) {
             EXPECT_EQ(eventLastRequest().row, kRequestLookRelease); // the look released first
             EXPECT_EQ(gCamera.settleTilt, 123);
             EXPECT_EQ(gCamera.settleTiltState, uint32_t(CAMERA_SETTLE_RUNNING));
         }},
        {EV_TELEPORT,
         [](RowCtx& c) {
             // The words hold the pivot (0, 0, 0), the turn 2048 and the destination offset B =
             // (10, 20, 30). With d the hero's offset from the pivot and r the same offset turned,
             // the move is r - d + B; in x that is -100 - 100 + 10 = -190.
             c.args = {A::pair(0, 0), A::pair(0, 2048), A::pair(10, 20), A::pair(30, 0)};
         },
         [](RowCtx& c) {
             c.player->pos = {100, 0, 0};
             // Nonzero starting values show that the command adds to the camera and does not
             // overwrite it: the heading becomes 100 + 2048 = 2148, and the z below becomes 5 + 30
             // = 35.
             gCamera.rotation[2] = 100;
             gCamera.playerCurrent.z = 5;
         },
         [](RowCtx& c) {
             // Half a turn about the origin takes (100, 0) to (-100, 0); then B = (10, 20, 30).
             EXPECT_EQ(pendingMove(c.player), (std::vector<int>{-190, 20, 30, 2048}));
             // The camera turns with the hero and snaps.
             EXPECT_EQ(gCamera.storedHeading, 2148);
             EXPECT_EQ(gCamera.snapCount2, 3);
             EXPECT_EQ(gCamera.playerCurrent.z, 35);
         }},
        {EV_FAR_PLANE, [](RowCtx& c) { c.args = {A::word(9000)}; }, none,
         [](RowCtx&) { EXPECT_EQ(gCamera.farDistance, 9000); }},
        {EV_SOUND_START_SEQUENCE,
         [](RowCtx& c) {
             c.args = {A::word(2), A::word(1)};
         },
         none, requestCheck()},
        {EV_SOUND_STOP_SLOT, [](RowCtx& c) { c.args = {A::word(1)}; }, none, requestCheck()},
        {EV_SOUND_PAUSE_SLOT, [](RowCtx& c) { c.args = {A::word(1)}; }, none, requestCheck()},
        {EV_SOUND_RESUME_SLOT, [](RowCtx& c) { c.args = {A::word(1)}; }, none, requestCheck()},
        {EV_SOUND_MUTE_CHANNEL,
         [](RowCtx& c) {
             c.args = {A::word(1), A::word(2)};
         },
         none, requestCheck()},
        {EV_SOUND_UNMUTE_CHANNEL,
         [](RowCtx& c) {
             c.args = {A::word(1), A::word(2)};
         },
         none, requestCheck()},
        {EV_TIMES,
         [](RowCtx& c) {
             // The word at offset 4 of the record counts the runs left. It goes from 2 to 1, and
             // as the count was not used up the stream goes on to the mark.
             c.record = placeCounter(c.lv.w, 2);
             c.args = {A::at(c.record)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(rdI32(c.lv.at<uint8_t>(c.record + 4)), 1); }},
        {EV_FREEZE,
         [](RowCtx& c) {
             c.wantsObject = true;
             c.args = {A::at(c.p(0))};
         },
         [](RowCtx& c) {
             // Both bits are set beforehand so that the check can see them cleared together:
             // 0x10000 | 0x20000 is the 0x30000 mask it uses.
             c.obj->flags2 |= 0x10000 | 0x20000;
             // Freezing must stop the voice with this handle. The hook below records it, and 7
             // differs from the zero the runner put into sfxStopped.
             c.obj->keySoundHandle() = 7;
             gObjectServices.sfxStopVoice = [](uint32_t h) { sfxStopped = h; };
         },
         [](RowCtx& c) {
             EXPECT_TRUE(c.place(0)->flags() & kFrozen);
             EXPECT_EQ(c.obj->flags2 & 0x30000, 0u);
             EXPECT_EQ(sfxStopped, 7u);
         }},
        {EV_UNFREEZE,
         [](RowCtx& c) {
             c.wantsObject = true;
             c.args = {A::at(c.p(0))};
         },
         [](RowCtx& c) {
             // Puts placement and object into a frozen state by hand, so the case does not depend
             // on the freeze command working.
             c.place(0)->setFlags(kFrozen);
             c.obj->flags |= 0x800000;
         },
         [](RowCtx& c) {
             EXPECT_FALSE(c.place(0)->flags() & kFrozen);
             EXPECT_FALSE(c.obj->flags & 0x800000);
             // flags2 bit 0x10000 is clear here, so unfreezing asks for the loop sound again; a
             // separate test below covers the object whose bit is set.
             EXPECT_TRUE(c.obj->flags2 & 0x1000);
         }},
        {EV_FREEZE_ALL, none, none,
         [](RowCtx& c) {
             // The command works through the level's own list of placements to freeze. Placement 0
             // is not in that list and must keep its flags, while the player is held as well.
             EXPECT_TRUE(c.lv.placementAt(c.lv.frozen(0))->flags() & kFrozen);
             EXPECT_TRUE(c.lv.placementAt(c.lv.frozen(1))->flags() & kFrozen);
             EXPECT_FALSE(c.place(0)->flags() & kFrozen);
             EXPECT_EQ(playerMovementMode(c.player), PLAYER_MODE_HELD);
         }},
        {EV_UNFREEZE_ALL, none,
         [](RowCtx& c) {
             c.lv.placementAt(c.lv.frozen(0))->setFlags(kFrozen);
             c.lv.placementAt(c.lv.frozen(1))->setFlags(kFrozen);
             // Sets the state a freeze leaves behind: the player is held and the mode to go back
             // to is kept in savedPlayerMode. Unfreezing must bring back WALL from there.
             playerMovementMode(c.player) = PLAYER_MODE_HELD;
             savedPlayerMode = PLAYER_MODE_WALL;
         },
         [](RowCtx& c) {
             EXPECT_FALSE(c.lv.placementAt(c.lv.frozen(0))->flags() & kFrozen);
             EXPECT_FALSE(c.lv.placementAt(c.lv.frozen(1))->flags() & kFrozen);
             EXPECT_EQ(playerMovementMode(c.player), PLAYER_MODE_WALL);
         }},
        {EV_HIDE_BG, none, none,
         [](RowCtx& c) {
             // Background model records lie 24 bytes apart, and bit 0 of the 16-bit word at the
             // start hides one. Both records are checked, since the command must reach the whole
             // list.
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels)) & 1, 1);
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels + 24)) & 1, 1);
         }},
        {EV_UNHIDE_BG, none,
         [](RowCtx& c) {
             // The first record also has bit 1 set, to show that only bit 0 is cleared: 3 becomes
             // 2, and 1 becomes 0.
             wr16(c.lv.at<uint8_t>(c.lv.bgModels), 3);
             wr16(c.lv.at<uint8_t>(c.lv.bgModels + 24), 1);
         },
         [](RowCtx& c) {
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels)), 2);
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels + 24)), 0);
         }},
        {EV_HIDE_BG_OBJECT, [](RowCtx& c) { c.args = {A::at(c.lv.bgModels + 24)}; }, none,
         [](RowCtx& c) {
             // The first record is the control: the command names one record and must leave its
             // neighbour alone.
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels)) & 1, 0);
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels + 24)) & 1, 1);
         }},
        {EV_UNHIDE_BG_OBJECT, [](RowCtx& c) { c.args = {A::at(c.lv.bgModels)}; },
         [](RowCtx& c) { wr16(c.lv.at<uint8_t>(c.lv.bgModels), 1); },
         [](RowCtx& c) { EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.bgModels)), 0); }},
        {EV_MIRROR, none, none, [](RowCtx& c) { EXPECT_TRUE(c.player->flags & 0x20000000); }},
        {EV_UNMIRROR, none, [](RowCtx& c) { c.player->flags = 0x20000001; },
         [](RowCtx& c) { EXPECT_EQ(c.player->flags, 1u); }},
        {EV_SET_MIRROR, [](RowCtx& c) { c.args = {A::at(c.lv.mirrorRecord)}; }, none,
         [](RowCtx& c) { EXPECT_EQ(gGameState->mirrorPlane, c.lv.at<uint8_t>(c.lv.mirrorRecord)); }},
        {EV_FOG_NEAR, [](RowCtx& c) { c.args = {A::word(1000)}; },
         [](RowCtx& c) { wr16(c.lv.at<uint8_t>(c.lv.root + lvh::kFogFar), 1000); },
         [](RowCtx& c) {
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.root + lvh::kFogNear)), 1000);
             // Far started at 1000, the same as the new near value. Setting near moves far out to
             // 1250, so the two do not meet.
             EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.root + lvh::kFogFar)), 1250);
         }},
        {EV_FOG_FAR, [](RowCtx& c) { c.args = {A::word(3000)}; }, none,
         [](RowCtx& c) { EXPECT_EQ(rd16(c.lv.at<uint8_t>(c.lv.root + lvh::kFogFar)), 3000); }},
        {EV_START_VERTEX_MORPH, [](RowCtx& c) { c.args = {A::at(c.lv.vertexAnim)}; },
         [](RowCtx& c) { wr32(c.lv.at<uint8_t>(c.lv.vertexAnim), 3); },
         [](RowCtx& c) { EXPECT_EQ(rd32(c.lv.at<uint8_t>(c.lv.vertexAnim)), 1u); }},
        {EV_STOP_VERTEX_MORPH, [](RowCtx& c) { c.args = {A::at(c.lv.vertexAnim)}; }, none,
         [](RowCtx& c) { EXPECT_EQ(rd32(c.lv.at<uint8_t>(c.lv.vertexAnim)), 2u); }},
        {EV_LOGIC_VALUE,
         [](RowCtx& c) {
             // The cast carries a negative number through the unsigned argument word; it must come
             // back as -7 and not as a large positive value.
             c.args = {A::word(3), A::word(uint32_t(-7))};
         },
         none, [](RowCtx&) { EXPECT_EQ(logicVariables[3], -7); }},
        {EV_CAMERA_SHAKE,
         [](RowCtx& c) {
             c.args = {A::word(4), A::word(20)};
         },
         none,
         [](RowCtx&) {
             // The first argument is the number of frames and the second the amplitude; the values
             // differ so that swapped arguments fail.
             EXPECT_EQ(gCamera.shakeFrames, 4);
             EXPECT_EQ(gCamera.shakeAmplitude, 20);
         }},
        {EV_LOGIC_AND, [](RowCtx& c) { c.args = {A::bytes(4, 5, 6)}; },
         [](RowCtx&) { logicVariables[4] = 9, logicVariables[5] = 3, logicVariables[6] = 0; },
         [](RowCtx&) { EXPECT_EQ(logicVariables[4], 0); }},
        {EV_LOGIC_OR, [](RowCtx& c) { c.args = {A::bytes(4, 5, 6)}; },
         [](RowCtx&) { logicVariables[4] = 9, logicVariables[5] = 0, logicVariables[6] = 2; },
         [](RowCtx&) { EXPECT_EQ(logicVariables[4], 1); }},
        {EV_LOGIC_XOR, [](RowCtx& c) { c.args = {A::bytes(4, 5, 6)}; },
         [](RowCtx&) { logicVariables[5] = 6, logicVariables[6] = 3; },
         [](RowCtx&) { EXPECT_EQ(logicVariables[4], 5); }},
        {EV_LOGIC_TRUE,
         [](RowCtx& c) {
             // The first argument is the index of the variable tested, not its value. Setup makes
             // variable 7 nonzero, so the stream jumps to the target and never reaches the mark.
             c.target = c.streamSettingLogic8();
             c.args = {A::word(7), A::at(c.target)};
         },
         [](RowCtx&) { logicVariables[7] = 1; }, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }, false},
        {EV_LOGIC_FALSE,
         [](RowCtx& c) {
             // Needs no setup, because variable 7 is still zero from the fresh game state, and
             // zero is what makes this row jump.
             c.target = c.streamSettingLogic8();
             c.args = {A::word(7), A::at(c.target)};
         },
         none, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }, false},
        {EV_CALL_SIGNAL,
         [](RowCtx& c) {
             // The target is a signal and not a bare stream. The call comes back when the signal
             // ends, so both logic[8] and the mark are written.
             c.target = c.signalSettingLogic8();
             c.args = {A::at(c.target)};
         },
         none, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }},
        {EV_OFFSET,
         [](RowCtx& c) {
             // The words split into x, y and then z, turn. With no pending move before it, the
             // command's values appear unchanged.
             c.args = {A::pair(5, -6), A::pair(7, 512)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(pendingMove(c.player), (std::vector<int>{5, -6, 7, 512})); }},
        {EV_LOGIC_ADD, [](RowCtx& c) { c.args = {A::bytes(4, 5, 6)}; },
         [](RowCtx&) { logicVariables[5] = INT32_MAX, logicVariables[6] = 1; },
         [](RowCtx&) { EXPECT_EQ(logicVariables[4], INT32_MIN); }},
        {EV_LOGIC_SUB, [](RowCtx& c) { c.args = {A::bytes(4, 5, 6)}; },
         [](RowCtx&) { logicVariables[5] = 10, logicVariables[6] = 13; },
         [](RowCtx&) { EXPECT_EQ(logicVariables[4], -3); }},
        {EV_GOTO,
         [](RowCtx& c) {
             // The jump does not return: the target's own end command finishes the run, so the
             // mark stays unwritten.
             c.target = c.streamSettingLogic8();
             c.args = {A::at(c.target)};
         },
         none, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }, false},
        {EV_LABEL, none, none, none},
        {EV_END, none, none, none, false},
        {EV_GOSUB,
         [](RowCtx& c) {
             // Same target as for the jump above, but here its end command returns to the caller
             // and the mark is written.
             c.target = c.streamSettingLogic8();
             c.args = {A::at(c.target)};
         },
         none, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }},
        {EV_STOP_PLAYER_CONTROL, none, none, [](RowCtx&) { EXPECT_EQ(gGameState->gameFlags & 0x90, 0x90u); }},
        {EV_START_PLAYER_CONTROL, none, [](RowCtx&) { gGameState->gameFlags = 0x91; },
         [](RowCtx&) { EXPECT_EQ(gGameState->gameFlags, 1u); }},
        {EV_SET_PLAYER_CONTROL,
         [](RowCtx& c) {
             // Holds the given buttons for three frames. The rest of the stream waits for them,
             // which is why continues is false.
             c.args = {A::word(3), A::word(0x401)};
         },
         none,
         [](RowCtx&) {
             for (int i = 0; i < 3; ++i) {
                 // Cleared before each update, so that a value left from the frame before cannot
                 // pass for one written in this frame.
                 gGameState->scriptPads[0].held = 0;
                 signalUpdateFrame();
                 EXPECT_EQ(gGameState->scriptPads[0].held, PAD_DUCK2 | PAD_UP);
             }
             // By the end of the third frame the wait is over and the stream has run on to the
             // mark.
             EXPECT_EQ(logicVariables[35], kMark);
         },
         false},
        {EV_LAUNCH,
         [](RowCtx& c) {
             c.args = {A::pair(10, 20), A::pair(30, 0)};
         },
         none, requestCheck()},
        {EV_COSTUME_CHANGE, [](RowCtx& c) { c.args = {A::word(2)}; }, none, requestCheck()},
        {EV_GAME_VALUE,
         [](RowCtx& c) {
             // The def's name is what makes the object count as a power; the query writes 1 to
             // variable 9 when such an object is carried.
             c.def2 = c.lv.objectDef(0, "fpower__");
             c.args = {A::word(9), A::word(0)};
         },
         [](RowCtx& c) {
             // Static, because the hook reads the object during the run, after this step has
             // returned, and a lambda without captures can reach only static variables.
             static Object held;
             // Static storage is zeroed only once, so the object is cleared by hand for a case
             // that runs again. The cast to void* makes the raw overwrite of a class object
             // explicit.
             std::memset(static_cast<void*>(&held), 0, sizeof held);
             // The def can be looked up only now, as it has an address only in the loaded level.
             held.def = c.lv.at<ObjectDef>(c.def2);
             static Object* heldPtr;
             heldPtr = &held;
             eventHeldObject = [] { return heldPtr; };
         },
         [](RowCtx&) { EXPECT_EQ(logicVariables[9], 1); }},
        {EV_SET_Z_SIGNAL,
         [](RowCtx& c) {
             c.target = c.signalSettingLogic8();
             // Slot 2 and height 300 share the first word; then come the rising and the falling
             // signal.
             c.args = {A::pair(2, 300), A::at(c.target), A::word(0)};
         },
         none,
         [](RowCtx& c) {
             EXPECT_EQ(zSignals[2].z, 300);
             // The address kept skips the signal's first word, so it points at its commands. The
             // falling argument is 0 and has to stay 0, not become 4.
             EXPECT_EQ(zSignals[2].rising, c.lv.addr(c.target + 4));
             EXPECT_EQ(zSignals[2].falling, 0u);
         }},
        {EV_RESET_Z_SIGNAL, [](RowCtx& c) { c.args = {A::pair(4, 0)}; },
         [](RowCtx&) { zSignals[4].rising = zSignals[4].falling = 0x10000; },
         [](RowCtx&) { EXPECT_EQ(zSignals[4].rising | zSignals[4].falling, 0u); }},
        {EV_SOUND_EFFECT, [](RowCtx& c) { c.args = {A::word(200)}; }, none, requestCheck()},
        {EV_MUSIC_CONTROL, [](RowCtx& c) { c.args = {A::word(90)}; }, none, requestCheck()},
        {EV_LEVEL_CHANGE, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_VOICE_CONTROL, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_BANK_CHANGE, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_GAME_LOAD_SAVE, [](RowCtx& c) { c.args = {A::word(1)}; }, none, none},
        {EV_HIDE_OBJECT_GROUP,
         [](RowCtx& c) {
             // The group lists placements 1 and 2 and leaves out 0, which shows that the command
             // follows the group and not the whole level.
             c.args = {A::at(placeGroup(c.lv.w, {c.p(1), c.p(2)}))};
         },
         none,
         [](RowCtx& c) {
             EXPECT_FALSE(c.place(0)->flags() & kHidden);
             EXPECT_TRUE(c.place(1)->flags() & kHidden);
             EXPECT_TRUE(c.place(2)->flags() & kHidden);
         }},
        {EV_UNHIDE_OBJECT_GROUP,
         [](RowCtx& c) {
             c.args = {A::at(placeGroup(c.lv.w, {c.p(1), c.p(2)}))};
         },
         [](RowCtx& c) {
             // All three are hidden first, so that placement 0 staying hidden means something.
             for (int i = 0; i < 3; ++i)
                 c.place(i)->setFlags(kHidden);
         },
         [](RowCtx& c) {
             EXPECT_TRUE(c.place(0)->flags() & kHidden);
             EXPECT_FALSE(c.place(1)->flags() & kHidden);
             EXPECT_FALSE(c.place(2)->flags() & kHidden);
         }},
        {EV_SHARDS,
         [](RowCtx& c) {
             // The first byte is the number of shards. The last word names a shard def in the
             // level, as the command does nothing with a record of another kind.
             c.args = {A::bytes(3, 0), A::bytes(0, 0), A::at(c.lv.shardDef)};
         },
         none,
         [](RowCtx&) {
             int n = 0;
             // The particle system has no count in use here, so its list is walked. The pool is
             // fresh for each row, so the three particles found come from this command.
             for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
                 ++n;
             EXPECT_EQ(n, 3);
         }},
        {EV_CAMERA_SPLINE,
         [](RowCtx& c) {
             c.record = c.lv.w.place(44);
             // The camera slot receives the word at offset 40 of the record, not the record's
             // address, so the check looks for 0x1234.
             c.lv.w.put32(c.record + 40, 0x1234);
             c.args = {A::word(1), A::at(c.record)};
         },
         [](RowCtx&) { gCamera.positionSpline = 9; },
         [](RowCtx&) {
             EXPECT_EQ(gCamera.lookAtSpline, 0x1234u); // slot 1: the look-at spline
             EXPECT_EQ(gCamera.positionSpline, 9u);
         }},
        {EV_SCREEN_WIPE, [](RowCtx& c) { c.args = {A::pair(2, -30)}; }, none,
         [](RowCtx&) {
             // The counter keeps the sign of the argument while the length is its magnitude: -30
             // gives counter -30 and length 30.
             EXPECT_EQ(gGameState->transitionCounter, -30);
             EXPECT_EQ(gGameState->transitionLength, 30);
             EXPECT_EQ(gGameState->transitionType, 2);
         }},
        {EV_VOICE_QUEUE, [](RowCtx& c) { c.args = {A::word(12)}; }, none, requestCheck()},
        {EV_VOICE_UNQUEUE, [](RowCtx& c) { c.args = {A::word(12)}; }, none, requestCheck()},
        {EV_VOICE_REQUEST, [](RowCtx& c) { c.args = {A::word(13)}; }, none, requestCheck()},
        {EV_VOICE_CLEAR_QUEUE, none, none,
         [](RowCtx&) { EXPECT_EQ(eventLastRequest().row, uint32_t(EV_VOICE_CLEAR_QUEUE)); }},
        {EV_VOICE_FORCE, [](RowCtx& c) { c.args = {A::word(14)}; }, none, requestCheck()},
        {EV_SET_MUSIC_VARIABLE,
         [](RowCtx& c) {
             c.args = {A::word(1), A::word(2)};
         },
         none, requestCheck()},
        {EV_INTRO_ACTIVE,
         [](RowCtx& c) {
             // The jump is taken only if the placement has been spawned; setup sets that flag by
             // hand, without creating an object.
             c.target = c.streamSettingLogic8();
             c.args = {A::at(c.p(0)), A::at(c.target)};
         },
         [](RowCtx& c) { c.place(0)->setFlags(PLACE_SPAWNED); },
         [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }, false},
        {EV_INTRO_FX,
         [](RowCtx& c) {
             c.args = {A::word(uint32_t(-40)), A::word(0)};
         },
         none,
         [](RowCtx&) {
             // Sign and magnitude are split as for the screen wipe: -40 gives counter -40 and
             // length 40. A zero second argument means no target.
             EXPECT_EQ(gGameState->warpCounter, -40);
             EXPECT_EQ(gGameState->warpLength, 40);
             EXPECT_EQ(gGameState->warpTarget, nullptr);
         }},
        {EV_GOTO_POS,
         [](RowCtx& c) {
             c.args = {A::pair(100, 200), A::pair(300, 0)};
         },
         [](RowCtx& c) {
             // The arguments give a position but the pending move is a difference: (100, 200, 300)
             // - (10, 20, 30) = (90, 180, 270).
             c.player->pos = {10, 20, 30};
             // A turn of 64 is already pending; the command must replace the move and keep this
             // turn.
             playerSetPendingMove(c.player, 0, 0, 0, 64);
         },
         [](RowCtx& c) {
             EXPECT_EQ(pendingMove(c.player), (std::vector<int>{90, 180, 270, 64}));
             EXPECT_EQ(gCamera.snapCount, 3);
         }},
        {EV_FRAME, [](RowCtx& c) { c.args = {A::word(104)}; }, [](RowCtx&) { gGameState->frameCount = 100; },
         [](RowCtx&) { EXPECT_EQ(signalTimers[0].frames, 4); }, false},
        {EV_BIRTH_OBJECT, [](RowCtx& c) { c.args = {A::at(c.p(3))}; }, none,
         [](RowCtx& c) {
             // Birth has to mark the placement as spawned and also link it to its new object; the
             // flag alone can be set without one.
             EXPECT_TRUE(c.place(3)->flags() & PLACE_SPAWNED);
             EXPECT_NE(c.place(3)->liveObject(), 0u);
         }},
        {EV_BLEND_START, [](RowCtx& c) { c.args = {A::word(77)}; }, none,
         [](RowCtx& c) { EXPECT_EQ(c.lv.headerWord(lvh::kBlendValue), 77u); }},
        {EV_MISC_VALUE,
         [](RowCtx& c) {
             c.args = {A::word(5), A::word(uint32_t(-3))};
         },
         none, [](RowCtx&) { EXPECT_EQ(gameMiscValues[5], -3); }},
        {EV_VOICE_DISABLE, none, none,
         [](RowCtx&) { EXPECT_EQ(eventLastRequest().row, uint32_t(EV_VOICE_DISABLE)); }},
        {EV_VOICE_REENABLE, none, none,
         [](RowCtx&) { EXPECT_EQ(eventLastRequest().row, uint32_t(EV_VOICE_REENABLE)); }},
        {EV_SET_TIMES,
         [](RowCtx& c) {
             // Starts from 0, so the 9 found afterwards can come only from the command. This is
             // also the spent state from which a counter is armed again.
             c.record = placeCounter(c.lv.w, 0);
             c.args = {A::at(c.record), A::word(9)};
         },
         none, [](RowCtx& c) { EXPECT_EQ(rdI32(c.lv.at<uint8_t>(c.record + 4)), 9); }},
        {EV_SCREEN_WIPE_COLOR, [](RowCtx& c) { c.args = {A::bytes(10, 20, 30)}; }, none,
         [](RowCtx&) {
             EXPECT_EQ(gGameState->tint[0], 10);
             EXPECT_EQ(gGameState->tint[1], 20);
             EXPECT_EQ(gGameState->tint[2], 30);
         }},
        {EV_RELOCATE,
         [](RowCtx& c) {
             // Same arguments and hero position as in the teleport case, so the two moves compare
             // directly: -140 here against -190 there.
             c.args = {A::pair(0, 0), A::pair(0, 2048), A::pair(10, 20), A::pair(30, 0)};
         },
         [](RowCtx& c) {
             c.player->pos = {100, 0, 0};
         },
         [](RowCtx& c) {
             // r = (-100, 0, 0) halved in x and y: the move is B - d + r/2 = (10 - 100 - 50, 20, 30).
             EXPECT_EQ(pendingMove(c.player), (std::vector<int>{-140, 20, 30, 2048}));
         }},
        {EV_LOGIC_TRUE_ELSE,
         [](RowCtx& c) {
             // With a real target this row acts like the plain one. The two differ when the stream
             // argument is zero, which a test below covers.
             c.target = c.streamSettingLogic8();
             c.args = {A::word(7), A::at(c.target)};
         },
         [](RowCtx&) { logicVariables[7] = 1; }, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }, false},
        {EV_LOGIC_FALSE_ELSE,
         [](RowCtx& c) {
             // Variable 7 is left at zero, so the condition holds and the jump is taken.
             c.target = c.streamSettingLogic8();
             c.args = {A::word(7), A::at(c.target)};
         },
         none, [](RowCtx&) { EXPECT_EQ(logicVariables[8], 1); }, false},
        {EV_PRINT,
         [](RowCtx& c) {
             c.record = c.lv.text("HI");
             // The first word is the position. The second says that variable 12 is the one to show
             // and that it gets the value 30 first.
             c.args = {A::pair(10, 20), A::pair(30, 12), A::at(c.record)};
         },
         none,
         [](RowCtx& c) {
             EXPECT_EQ(signalTexts[0].text, c.lv.addr(c.record));
             EXPECT_EQ(signalTexts[0].variable, 12u);
             EXPECT_EQ(logicVariables[12], 30);
         }},
        {EV_TAG_TIMER, none, none, [](RowCtx&) { EXPECT_EQ(tagPending, 1); }},
        {EV_SET_NO_REMOVE,
         [](RowCtx& c) {
             // The object is needed because the command sets a bit in both places: kNotRemoved in
             // the placement and 0x400 in the live object.
             c.wantsObject = true;
             c.args = {A::at(c.p(0))};
         },
         none,
         [](RowCtx& c) {
             EXPECT_TRUE(c.place(0)->flags() & kNotRemoved);
             EXPECT_TRUE(c.obj->flags & 0x400);
         }},
        {EV_RESET_NO_REMOVE,
         [](RowCtx& c) {
             c.wantsObject = true;
             c.args = {A::at(c.p(0))};
         },
         [](RowCtx& c) {
             // Both bits are set by hand, so that a reset which reached only the placement or only
             // the object would fail.
             c.place(0)->setFlags(kNotRemoved);
             c.obj->flags |= 0x400;
         },
         [](RowCtx& c) {
             EXPECT_FALSE(c.place(0)->flags() & kNotRemoved);
             EXPECT_FALSE(c.obj->flags & 0x400);
         }},
    };
    return cases;
}

// Runs one case on a fresh level: the command with the case's arguments, then a mark that shows
// whether the stream went on after it.
class EventRowTable : public EventTest {
  protected:
    // The order is fixed: build may still add records to the level, installing gives them
    // addresses, and spawn and setup then work on the loaded data.
    void runCase(const RowCase& rc) {
        EventLevel level;
        RowCtx c{level, player, {}};
        sfxStopped = 0;
        rc.build(c);
        // With a wrong count the command would swallow the mark's words or leave its own to be
        // run. A failed ASSERT ends this case only; the caller's loop goes on to the next row.
        ASSERT_EQ(c.args.size(), eventCommandArgc(rc.row));
        SignalStream full;
        // Writes the words one by one, since cmd() throws on a wrong argument count while the
        // assertion above reports it as an ordinary failure.
        full.raw(A::word(rc.row));
        for (const SignalArg& a : c.args)
            full.raw(a);
        full.cmd(EV_LOGIC_VALUE, {A::word(35), A::word(uint32_t(kMark))}).cmd(EV_END);
        // Written before the level is installed, like the records; what comes back is an offset,
        // turned into an address for the run.
        const uint32_t stream = level.stream(full);
        level.install();
        // Has to come before setup, because several setup steps write through c.obj.
        if (c.wantsObject) c.obj = spawn(level.at<ObjectDef>(level.def), level.placementAt(c.p(0)));
        rc.setup(c);
        // Drops requests made while spawning or setting up, so that the last request seen by the
        // check belongs to the command.
        eventRequestsClear();
        signalRunStream(player, level.addr(stream), nullptr);
        // Must be read before the check step: the checks of the waiting commands run frames until
        // the mark appears, which would hide that the stream had stopped here.
        EXPECT_EQ(logicVariables[35] == kMark, rc.continues);
        EXPECT_EQ(signalFaultCount, 0u);
        rc.check(c);
    }
};

TEST(EventCommandTable, EveryRowHasACaseInRowOrder) {
    // Asserted, not just expected, as the loop below indexes the cases up to the command count and
    // would run past a shorter table.
    ASSERT_EQ(rowCases().size(), size_t(kEventCommandCount));
    for (uint32_t i = 0; i < kEventCommandCount; ++i)
        EXPECT_EQ(rowCases()[i].row, i);
}

TEST(EventCommandTable, TwelveRowsAreUngated) {
    std::vector<std::string> ungated;
    for (const EventCommand& c : EventCommandTable)
        if (!(c.flags & kEventGated)) ungated.push_back(c.name);
    // Listed in table order, because the names are gathered by walking the table; the comparison
    // fails on a changed order as well as on a changed flag.
    const std::vector<std::string> expected = {"hideObject", "unhideObject", "lightGroup",  "mirror",
                                               "unmirror",   "offset",       "goto",        "label",
                                               "end",        "gosub",        "SoundEffect", "Shards"};
    EXPECT_EQ(ungated, expected);
    // Ties names to row constants from two parts of the table, so that a row inserted or dropped
    // before either of them shows up here.
    EXPECT_STREQ(EventCommandTable[EV_CAMERA_VALUE].name, "cameraValue??");
    EXPECT_STREQ(EventCommandTable[EV_RESET_NO_REMOVE].name, "resetNoRemove");
}

TEST_F(EventRowTable, EveryRowConsumesItsArgumentsAndActs) {
    for (size_t i = 0; i < rowCases().size(); ++i) {
        const RowCase& rc = rowCases()[i];
        // Adds the row number and the command's name to each failure message; without it a failure
        // in the shared runner would not say which case it came from.
        SCOPED_TRACE(std::to_string(rc.row) + " " + EventCommandTable[rc.row].name);
        // The framework has already called SetUp for the first row and will call TearDown after
        // the last, so only the changes between rows are made by hand.
        if (i != 0) {
            // Each row starts from a fresh game state, arena, pool and event state.
            TearDown();
            SetUp();
        }
        runCase(rc);
    }
}

// Gives the single tests their own suite name. They use the fixture's level lv and its run(),
// where the table runner builds a level for each case.
class EventCommandTest : public EventTest {};

TEST_F(EventCommandTest, LogicTrueWithoutAStreamStopsOnZeroWhileTheElseFormContinues) {
    // Variable 1 is zero in all three streams. With no stream to jump to, the plain form acts as a
    // gate: the condition fails, the stream ends and variable 2 is never written.
    const uint32_t a = lv.stream(SignalStream()
                                     .cmd(EV_LOGIC_TRUE, {A::word(1), A::word(0)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(2), A::word(1)})
                                     .cmd(EV_END));
    // Same arguments as above, but the else form goes on when its condition fails, so variable 3
    // is written.
    const uint32_t b = lv.stream(SignalStream()
                                     .cmd(EV_LOGIC_TRUE_ELSE, {A::word(1), A::word(0)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(3), A::word(1)})
                                     .cmd(EV_END));
    // Here the condition holds, as variable 1 is zero. There is nothing to jump to, so the stream
    // simply goes on to the next command.
    const uint32_t f = lv.stream(SignalStream()
                                     .cmd(EV_LOGIC_FALSE, {A::word(1), A::word(0)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(4), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    run(a);
    run(b);
    run(f);
    EXPECT_EQ(logicVariables[2], 0);
    EXPECT_EQ(logicVariables[3], 1);
    EXPECT_EQ(logicVariables[4], 1);
}

TEST_F(EventCommandTest, TimesLetsTheTailRunThreeTimesThenStopsUntilSetTimesReArmsIt) {
    const uint32_t counter = placeCounter(lv.w, 3);
    // The addition does logic[0] = logic[0] + logic[1]. With logic[1] at 1, logic[0] counts how
    // often the tail ran.
    const uint32_t s = lv.stream(
        SignalStream().cmd(EV_TIMES, {A::at(counter)}).cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 1)}).cmd(EV_END));
    const uint32_t rearm =
        lv.stream(SignalStream().cmd(EV_SET_TIMES, {A::at(counter), A::word(1)}).cmd(EV_END));
    lv.install();
    logicVariables[1] = 1;
    // One run more than the counter allows: three add 1 each, and the fourth is stopped at the
    // first command.
    for (int i = 0; i < 4; ++i)
        run(s);
    EXPECT_EQ(logicVariables[0], 3);
    // Arms the counter for a single run, so of the two runs that follow only the first adds: 3 + 1
    // = 4.
    run(rearm);
    run(s);
    run(s);
    EXPECT_EQ(logicVariables[0], 4);
}

TEST_F(EventCommandTest, FreezingThePlayerTwiceThenUnfreezingRestoresTheFirstMode) {
    // A zero argument stands for the player here. The second freeze finds the player already held
    // and must not save HELD over the mode to be restored.
    const uint32_t freeze =
        lv.stream(SignalStream().cmd(EV_FREEZE, {A::word(0)}).cmd(EV_FREEZE, {A::word(0)}).cmd(EV_END));
    const uint32_t unfreeze = lv.stream(SignalStream().cmd(EV_UNFREEZE, {A::word(0)}).cmd(EV_END));
    // Freezes and unfreezes in one stream; the saved mode has to survive this pair of commands
    // just as it does the single ones.
    const uint32_t all = lv.stream(SignalStream().cmd(EV_FREEZE_ALL).cmd(EV_UNFREEZE_ALL).cmd(EV_END));
    lv.install();
    playerMovementMode(player) = PLAYER_MODE_WALL;
    run(freeze);
    EXPECT_EQ(playerMovementMode(player), PLAYER_MODE_HELD);
    run(unfreeze);
    EXPECT_EQ(playerMovementMode(player), PLAYER_MODE_WALL);
    run(all);
    EXPECT_EQ(playerMovementMode(player), PLAYER_MODE_WALL);
    // Freezing from the look mode releases the camera's look first.
    playerMovementMode(player) = PLAYER_MODE_WARP;
    // Empties the list first, so that the look release found below can come only from this freeze.
    eventRequestsClear();
    run(freeze);
    EXPECT_EQ(eventLastRequest().row, kRequestLookRelease);
}

TEST_F(EventCommandTest, UnfreezeOfAnObjectWhoseLoopSoundPlaysDoesNotAskForItAgain) {
    const uint32_t s = lv.stream(SignalStream().cmd(EV_UNFREEZE, {A::at(lv.placement(0))}).cmd(EV_END));
    lv.install();
    Object* obj = liveObject(lv.placement(0));
    // Marks the loop sound as already playing. Unfreezing must then leave 0x1000 clear, whereas
    // the table's case, without this bit, expects it set.
    obj->flags2 |= 0x10000;
    run(s);
    EXPECT_FALSE(obj->flags2 & 0x1000);
}

TEST_F(EventCommandTest, GameValuePowerQueryAndHooks) {
    const uint32_t query0 =
        lv.stream(SignalStream().cmd(EV_GAME_VALUE, {A::word(9), A::word(0)}).cmd(EV_END));
    const uint32_t query5 =
        lv.stream(SignalStream().cmd(EV_GAME_VALUE, {A::word(9), A::word(5)}).cmd(EV_END));
    // With the top bit set, the first word names a hook and not a variable to write.
    const uint32_t hook =
        lv.stream(SignalStream().cmd(EV_GAME_VALUE, {A::word(0x80000003), A::word(0x7FFFFFD9)}).cmd(EV_END));
    const uint32_t badHook =
        lv.stream(SignalStream().cmd(EV_GAME_VALUE, {A::word(0x80070003), A::word(1)}).cmd(EV_END));
    lv.install();
    // A starting value that is neither 0 nor 1, so "left alone" and "written as 0" look different:
    // query 5 keeps the 7, and query 0 replaces it.
    logicVariables[9] = 7;
    run(query5);
    EXPECT_EQ(logicVariables[9], 7);
    run(query0); // carries nothing
    EXPECT_EQ(logicVariables[9], 0);
    run(hook);
    run(badHook); // an unknown hook is ignored
    EXPECT_EQ(signalFaultCount, 0u);
}

TEST_F(EventCommandTest, SoundEffectValuesBelow128DoNothingAndTheSwitchesAreRequests) {
    // The table's case uses 200, which does make a request; 100 lies below the limit of 128 and
    // must make none.
    const uint32_t quiet = lv.stream(SignalStream().cmd(EV_SOUND_EFFECT, {A::word(100)}).cmd(EV_END));
    // A switch value is not carried out by the command but passed on unchanged as the request's
    // first argument.
    const uint32_t off = lv.stream(SignalStream().cmd(EV_SOUND_EFFECT, {A::word(0xFFFE)}).cmd(EV_END));
    lv.install();
    run(quiet);
    EXPECT_EQ(eventRequestCount(), 0u);
    run(off);
    EXPECT_EQ(eventLastRequest().args[0], 0xFFFEu);
}

TEST_F(EventCommandTest, IndexesPastTheVariablesAndForeignRecordsAreIgnored) {
    // Variables run from 0 to 35, so 36 is the first index past the end. All the bad commands
    // share one stream; the last write to variable 35 shows that each was skipped with its
    // arguments consumed and did not end the run.
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_LOGIC_VALUE, {A::word(36), A::word(1)})
                                     .cmd(EV_LOGIC_ADD, {A::bytes(40, 0, 0)})
                                     .cmd(EV_LOGIC_TRUE, {A::word(99), A::word(0)})
                                     .cmd(EV_MISC_VALUE, {A::word(kMiscValues), A::word(1)})
                                     .cmd(EV_PRINT, {A::pair(0, 0), A::pair(5, 36), A::at(lv.def)})
                                     // Not a placement of the level: the def record itself.
                                     .cmd(EV_HIDE_OBJECT, {A::at(lv.def)})
                                     .cmd(EV_BIRTH_OBJECT, {A::word(0x12345)})
                                     .cmd(EV_TIMES, {A::word(0x10)})
                                     .cmd(EV_SET_MIRROR, {A::word(0xFFFFFFF0)})
                                     .cmd(EV_SHARDS, {A::bytes(3), A::word(0), A::at(lv.placement(0))})
                                     .cmd(EV_LOGIC_VALUE, {A::word(35), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    // Read before the run, to prove that hiding the def record as if it were a placement changed
    // nothing in this word.
    const uint32_t defFlags = rd32(lv.at<uint8_t>(lv.def + 28));
    run(s);
    EXPECT_EQ(logicVariables[35], 1);
    EXPECT_EQ(signalTexts[0].text, 0u);
    EXPECT_EQ(rd32(lv.at<uint8_t>(lv.def + 28)), defFlags);
    EXPECT_EQ(gGameState->mirrorPlane, nullptr);
    EXPECT_EQ(fxFirst(gFxSystem), nullptr);
}

TEST_F(EventCommandTest, IntroActiveTakesItsStreamAsASecondArgumentWord) {
    // With the placement not spawned the stream goes on after both words: the stream pointer is never
    // run as a command.
    const uint32_t target =
        lv.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(8), A::word(1)}).cmd(EV_END));
    // Placement 0 has not been spawned here, the opposite of the table's case, so the jump is not
    // taken and variable 8 stays 0.
    const uint32_t s = lv.stream(SignalStream()
                                     .cmd(EV_INTRO_ACTIVE, {A::at(lv.placement(0)), A::at(target)})
                                     .cmd(EV_LOGIC_VALUE, {A::word(9), A::word(1)})
                                     .cmd(EV_END));
    lv.install();
    run(s);
    EXPECT_EQ(logicVariables[8], 0);
    EXPECT_EQ(logicVariables[9], 1);
    EXPECT_EQ(signalFaultCount, 0u);
}

TEST_F(EventCommandTest, IntroFxWithAPlacementWithoutAnObjectDoesNothing) {
    // The same stream runs twice. The first time placement 1 has no live object and the warp does
    // not start; once it has one, the counter becomes 20.
    const uint32_t s =
        lv.stream(SignalStream().cmd(EV_INTRO_FX, {A::word(20), A::at(lv.placement(1))}).cmd(EV_END));
    lv.install();
    run(s);
    EXPECT_EQ(gGameState->warpCounter, 0);
    Object* obj = liveObject(lv.placement(1));
    run(s);
    EXPECT_EQ(gGameState->warpCounter, 20);
    // What is kept as the target is the placement, although the command insists on its object
    // being there.
    EXPECT_EQ(gGameState->warpTarget, lv.placementAt(lv.placement(1)));
    EXPECT_NE(obj, nullptr);
}

TEST_F(EventCommandTest, SignalWriterRefusesAWrongArgumentCount) {
    SignalStream s;
    // Hiding takes one argument and end takes none, so too few and too many are both tried.
    // kEventCommandCount is the first number past the table and is refused as well.
    EXPECT_THROW(s.cmd(EV_HIDE_OBJECT), std::invalid_argument);
    EXPECT_THROW(s.cmd(EV_END, {A::word(1)}), std::invalid_argument);
    EXPECT_THROW(s.cmd(kEventCommandCount), std::invalid_argument);
    s.cmd(EV_GOTO_FRAME, {A::word(0), A::word(1)});
    // One word for the command and two for its arguments. The refused calls before it must have
    // written nothing, or the position would be higher.
    EXPECT_EQ(s.next(), 3u);
}

} // namespace

// teleport with angle 0 moves by B wherever the pivot lies; relocate with angle 0 adds half of d's x and
// y back; an owner that is not the player keeps its script words.
TEST_F(EventCommandTest, MovesOfTheOwnerAtAngleZeroAndForAnotherObject) {
    // Builds the same arguments for both commands: pivot (40, -60, 8), angle 0 and B = (1, 2, 3).
    const auto moveStream = [&](uint32_t row) {
        return lv.stream(SignalStream()
                             .cmd(row, {A::pair(40, -60), A::pair(8, 0), A::pair(1, 2), A::pair(3, 0)})
                             .cmd(EV_END));
    };
    const uint32_t teleport = moveStream(EV_TELEPORT), relocate = moveStream(EV_RELOCATE);
    lv.install();
    // The offset from the pivot is d = (100 - 40, 20 + 60, 10 - 8) = (60, 80, 2). At angle 0 the
    // turned offset equals d and cancels out, which leaves B.
    player->pos = {100, 20, 10};
    run(teleport);
    EXPECT_EQ(pendingMove(player), (std::vector<int>{1, 2, 3, 0}));
    // d = (60, 80, 2): B - d + (30, 40, 2).
    run(relocate);
    // In x this is 1 - 60 + 30 = -29. The z part is not halved, so 3 - 2 + 2 stays 3.
    EXPECT_EQ(pendingMove(player), (std::vector<int>{1 - 30, 2 - 40, 3, 0}));

    Object* other = liveObject(lv.placement(0));
    // A copy and not a pointer: the comparison below needs the words as they were before the run.
    const std::vector<uint32_t> before(other->script, other->script + kScriptWords);
    signalRunStream(other, lv.addr(teleport), nullptr);
    EXPECT_EQ(std::vector<uint32_t>(other->script, other->script + kScriptWords), before);
}

TEST_F(EventCommandTest, CameraSplineSlotsOutsideZeroAndOneDoNothingAndZeroClears) {
    const uint32_t slot2 = lv.stream(SignalStream().cmd(EV_CAMERA_SPLINE, {A::word(2), A::word(0)}).cmd(EV_END));
    const uint32_t clear0 = lv.stream(SignalStream().cmd(EV_CAMERA_SPLINE, {A::word(0), A::word(0)}).cmd(EV_END));
    lv.install();
    // Two different nonzero values, so that a write to the wrong slot or to both would be noticed.
    gCamera.positionSpline = 5;
    gCamera.lookAtSpline = 6;
    run(slot2);
    EXPECT_EQ(gCamera.positionSpline, 5u);
    EXPECT_EQ(gCamera.lookAtSpline, 6u);
    // A zero record clears the slot and is not read for its word at offset 40. Only slot 0
    // changes; the look-at spline keeps its 6.
    run(clear0);
    EXPECT_EQ(gCamera.positionSpline, 0u);
    EXPECT_EQ(gCamera.lookAtSpline, 6u);
}
