// The mode machine: mode switches, the mode stack, locks, save and restore with the settles, the
// timer, value slots, pad turning, LOOK and zoom, the fixed mode, the driver and the mode icon.
#include "game/camera/cameramode.h"

#include <cstring>

#include "camera/camera_fixture.h"
#include "game/camera/camerafollow.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/player/player.h"
#include "objects/object_fixture.h"

namespace {

using CameraModes = CameraTest;

// Compares the two records byte for byte, so a write to any field shows up without the tests
// having to name the fields. Callers copy the record first, make the call, then compare.
bool sameRecord(const CameraState& a, const CameraState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CameraModeTable, NamesAndPresetSets) {
    // A plain TEST without the fixture: the table is static data and needs no camera. The indices
    // are written as numbers on purpose, so reordering the table fails here even if the mode
    // constants move with it.
    EXPECT_STREQ(CameraModeTable[0].name, "DEFAULT MODE");
    EXPECT_STREQ(CameraModeTable[2].name, "POLE MODE");
    EXPECT_STREQ(CameraModeTable[6].name, "LOOK MODE");
    EXPECT_STREQ(CameraModeTable[7].name, "IDLE MODE");
    // Modes 12 and 13 have preset sets of their own, 1 and 2; the other modes share set 0.
    for (int m = 0; m < CAMERA_MODE_COUNT; ++m)
        EXPECT_EQ(CameraModeTable[m].presetSet, m == 12 ? 1 : m == 13 ? 2 : 0) << "mode " << m;
    // An entry may have no update routine, so code that calls through the table has to expect a
    // null here.
    EXPECT_EQ(CameraModeTable[8].update, nullptr);
    EXPECT_EQ(CameraModeTable[15].tail, CAMERA_TAIL_NONE);
}

TEST_F(CameraModes, ModesOutsideTheTableSetNothing) {
    // 16 is the first index past the table, 255 and 1 << 30 lie far beyond it, and -1 catches a
    // check that tests the upper bound alone on a signed value.
    for (int32_t m : {16, 17, 255, -1, 1 << 30}) {
        // Taken anew for each mode, so that a failure names the mode that wrote something rather
        // than a later one.
        const CameraState before = *cam;
        cameraSetMode(cam, m);
        EXPECT_TRUE(sameRecord(before, *cam)) << "mode " << m;
    }
}

// Runs the three base modes one after another on the same camera. The order matters: the game flag
// 0x40 is set by the first two, so the semi-automatic case proves that a switch also clears it,
// not just that it leaves it unset.
TEST_F(CameraModes, BaseModesSetProjectionFlagAndPreset) {
    struct Case {
        int32_t mode, projection;
        bool prefixFlag;
        int32_t preset;
    } cases[] = {{CAMERA_MODE_AUTO, 213, true, 2000},
                 {CAMERA_MODE_DEFAULT, 320, true, 3200},
                 {CAMERA_MODE_SEMI_AUTO, 320, false, 2600}};
    for (const Case& c : cases) {
        // Cleared before each switch, so that a 1 afterwards can come from this switch alone and a
        // 0 shows that the mode asked for no re-aim.
        cam->reaim = 0;
        cameraSetMode(cam, c.mode);
        EXPECT_EQ(cam->mode, c.mode);
        EXPECT_EQ(cameraBaseMode, c.mode);
        EXPECT_EQ(cam->projection, c.projection) << "mode " << c.mode;
        EXPECT_EQ((gs->gameFlags & 0x40) != 0, c.prefixFlag) << "mode " << c.mode;
        // The preset is read through its value slot and not from a field; each base mode brings
        // its own: 2000, 3200 or 2600.
        EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), c.preset);
        EXPECT_EQ(cam->reaim, c.mode == CAMERA_MODE_SEMI_AUTO ? 1 : 0);
    }
}

TEST_F(CameraModes, LeavingAutomaticRestoresTheProjection) {
    cameraSetMode(cam, CAMERA_MODE_AUTO);
    // An ASSERT, since the 320 expected below would prove nothing had the automatic view never
    // narrowed the projection to 213.
    ASSERT_EQ(cam->projection, 213);
    cameraSetMode(cam, CAMERA_MODE_HELD);
    EXPECT_EQ(cam->projection, 320);
    EXPECT_EQ(cam->mode, CAMERA_MODE_HELD);
}

// These two mode numbers act as commands: they write identityBase and return with the current mode
// and the stack depth unchanged, so no pop is owed for them.
TEST_F(CameraModes, WallViewRequestsOnlySetTheFlag) {
    const int depth = cam->stack.depth;
    cameraSetMode(cam, CAMERA_MODE_WALL_VIEW_ON);
    EXPECT_EQ(cam->identityBase, 1);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    cameraSetMode(cam, CAMERA_MODE_WALL_VIEW_OFF);
    EXPECT_EQ(cam->identityBase, 0);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(cam->stack.depth, depth);
}

TEST_F(CameraModes, PoleNeedsATarget) {
    // Without a target the request is refused and the camera stays in its starting mode, because
    // the pole's axis and ends are taken from the target.
    cameraSetMode(cam, CAMERA_MODE_POLE);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    // The marker's position gives the pole's x and y, and its two z values give the ends. Here the
    // position has the higher z, 900, and the second point 100, yet poleBottom is 100 and poleTop
    // 900: the ends are sorted. A later test passes them the other way round.
    cameraSetTarget(cam, marker({500, 600, 900}, 0, 0, 0, {0, 0, 100}));
    cameraSetMode(cam, CAMERA_MODE_POLE);
    EXPECT_EQ(cam->mode, CAMERA_MODE_POLE);
    EXPECT_EQ(cam->poleX, 500);
    EXPECT_EQ(cam->poleY, 600);
    EXPECT_EQ(cam->poleBottom, 100);
    EXPECT_EQ(cam->poleTop, 900);
    EXPECT_EQ(cam->identityBase, 1);
    // Entering the pole starts a position settle, so the camera glides to its new place instead of
    // jumping.
    EXPECT_EQ(cam->settlePosition, CAMERA_SETTLE_RUNNING);
    cameraSetMode(cam, CAMERA_MODE_DEFAULT); // leaving the pole for a base mode smooths the way back
    EXPECT_EQ(cam->smooth, 8u);
}

TEST_F(CameraModes, ANinthPushKeepsTheNewestEight) {
    // Depth is the index of the top entry, so -1 means empty and 7 means all eight entries are in
    // use.
    cam->stack.depth = -1;
    // Modes 2 and 5 are replaced by 9 in the pushes, while the argument still runs 10, 20 ... 90
    // and so identifies each push.
    for (int32_t m = 1; m <= 9; ++m)
        cameraPushMode(cam, m == 5 || m == 2 ? 9 : m, m * 10); // no snapshots needed
    EXPECT_EQ(cam->stack.depth, 7);
    // The ninth push found the stack full: the entry with argument 10 fell out and the rest moved
    // down by one, so index 0 now holds 20 and index 7 holds 90.
    EXPECT_EQ(cam->stack.arg[0], 20);
    EXPECT_EQ(cam->stack.arg[7], 90);
    // Eight pops return the arguments newest first. A pop hands the stored argument to
    // identityBase, which is how the wall-view flag travels with a mode.
    for (int32_t arg = 90; arg >= 20; arg -= 10) {
        cameraPopMode(cam);
        EXPECT_EQ(cam->identityBase, arg);
    }
    EXPECT_EQ(cam->stack.depth, -1);
}

TEST_F(CameraModes, APopFromAnEmptyStackDoesNothing) {
    cam->stack.depth = -1;
    // The whole record is compared, so a depth that slipped to -2 would fail as surely as a
    // changed mode.
    const CameraState before = *cam;
    cameraPopMode(cam);
    EXPECT_TRUE(sameRecord(before, *cam));
}

TEST_F(CameraModes, PopReturnsToTheModeAndItsPoleSnapshot) {
    // The z values are in the opposite order to the earlier pole test, 100 at the position and 900
    // at the second point; the top still comes out as 900.
    cameraSetTarget(cam, marker({500, 600, 100}, 0, 0, 0, {0, 0, 900}));
    cameraSetMode(cam, CAMERA_MODE_POLE);
    cameraSetValue(cam, CAMERA_VALUE_POLE_MAX, 1234);
    // Saving the mode pushes it together with the pole's data, which is why cameraPopMode below
    // can undo it directly.
    cameraSave(cam, CAMERA_SAVE_MODE);
    cameraSetMode(cam, CAMERA_MODE_HELD);
    // The live pole values are spoiled after the save, so the numbers checked at the end can come
    // from the snapshot alone.
    cam->poleX = cam->poleY = 0;
    cameraSetValue(cam, CAMERA_VALUE_POLE_MAX, 3000);
    cameraPopMode(cam);
    EXPECT_EQ(cam->mode, CAMERA_MODE_POLE);
    EXPECT_EQ(cam->poleX, 500);
    EXPECT_EQ(cam->poleY, 600);
    EXPECT_EQ(cam->poleTop, 900);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_POLE_MAX), 1234);
}

// Locks are a bit set and do not nest: 0x2, 0x4 and 0x200 combine to 0x206, and clearing 0x4
// leaves 0x202. One unlock undoes any number of locks of the same bit, and clearing bits that are
// not set does no harm.
TEST_F(CameraModes, LocksSetAndClearBits) {
    cameraLock(cam, 0x2 | 0x4);
    cameraLock(cam, 0x200);
    EXPECT_EQ(cam->lock, 0x206u);
    cameraUnlock(cam, 0x4);
    EXPECT_EQ(cam->lock, 0x202u);
    cameraUnlock(cam, 0xFFFFFFFFu);
    EXPECT_EQ(cam->lock, 0u);
}

TEST_F(CameraModes, SaveInPoleModeStoresNothingAndRestoreOfAnEmptyStackStartsNoSettle) {
    // With nothing saved there is no distance to return to, so the settle has to stay idle rather
    // than ease towards a stale value.
    cameraRestore(cam, CAMERA_SAVE_DISTANCE);
    EXPECT_EQ(cam->settleDistanceState, CAMERA_SETTLE_IDLE);
    cameraSetTarget(cam, marker({0, 0, 0}, 0, 0, 0, {0, 0, 500}));
    cameraSetMode(cam, CAMERA_MODE_POLE);
    // 77 is a marker value: finding it in savedTilt would mean that the save went through in pole
    // mode.
    cam->tiltTarget = 77;
    cameraSave(cam, CAMERA_SAVE_DISTANCE | CAMERA_SAVE_TILT);
    // Distances are kept on a stack and the tilt in a single slot, so the refused save is checked
    // in two ways: depth still at -1 and slot without the marker.
    EXPECT_EQ(cam->distanceDepth, -1);
    EXPECT_NE(cam->savedTilt, 77);
}

TEST_F(CameraModes, DistanceStackDropsTheOldestOfNine) {
    // Nine saves of 100 to 900 into room for eight: 100 is lost. The eight restores then give 900
    // down to 200.
    for (int32_t d = 1; d <= 9; ++d) {
        cam->distanceTarget = d * 100;
        cameraSave(cam, CAMERA_SAVE_DISTANCE);
    }
    EXPECT_EQ(cam->distanceDepth, 7);
    for (int32_t d = 9; d >= 2; --d) {
        cameraRestore(cam, CAMERA_SAVE_DISTANCE);
        EXPECT_EQ(cam->settleDistance, d * 100);
    }
    // With the stack empty again, a further restore must leave settleDistance as it is; the 0 put
    // there shows that no old entry is read once more.
    cam->settleDistance = 0;
    cameraRestore(cam, CAMERA_SAVE_DISTANCE);
    EXPECT_EQ(cam->settleDistance, 0);
}

// Restore eases each saved value back through its settle in the common update.
TEST_F(CameraModes, RestoreSettlesDistanceTiltAndHeadingBack) {
    cam->distanceTarget = 1800;
    cam->tiltTarget = 3900;
    cam->headingTarget = 1000;
    cameraSave(cam, CAMERA_SAVE_DISTANCE | CAMERA_SAVE_TILT | CAMERA_SAVE_HEADING);
    // Tilt and heading are moved away so that the settles have a way to go. The distance is not
    // moved here; its return is read from the preset target at the end.
    cam->tiltTarget = 3700;
    cam->headingTarget = 3000;
    cam->reaim = 0;
    cameraRestore(cam, CAMERA_SAVE_DISTANCE | CAMERA_SAVE_TILT | CAMERA_SAVE_HEADING);
    EXPECT_EQ(cam->reaim, 1); // semi-automatic re-aims
    int frames = 0;
    // The states are OR-ed together, which works because the idle state is 0: the loop runs until
    // all three settles are idle. The limit of 300 turns a settle that never ends into a failed
    // check instead of a hang.
    while ((cam->settleHeadingState | cam->settleTiltState | cam->settleDistanceState) != 0 && frames < 300) {
        cameraCommonUpdate(cam, gs);
        ++frames;
    }
    // More than one frame shows that the values were eased and not written at once, as they are
    // with smoothing 0.
    EXPECT_GT(frames, 1);
    EXPECT_LT(frames, 300);
    // A settle may end a few units short, so the checks allow less than 4. angleDistance is used
    // for the angles so that a difference across the end of the circle still counts as small.
    EXPECT_LT(angleDistance(cam->headingTarget, 1000), 4);
    EXPECT_LT(angleDistance(cam->tiltTarget, 3900), 4);
    EXPECT_LT(std::abs(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET) - 1800), 4);
}

TEST_F(CameraModes, APadTurnEndsTheHeadingSettleUnlessTheHeadingIsLocked) {
    cam->headingTarget = 0;
    cam->savedHeading = 2000;
    cameraRestore(cam, CAMERA_SAVE_HEADING);
    // Set by hand in place of a pad press: the common update looks at this flag and gives the
    // player's turn priority over the running settle.
    cam->turned = 1;
    cameraCommonUpdate(cam, gs);
    EXPECT_EQ(cam->settleHeadingState, CAMERA_SETTLE_IDLE);
    EXPECT_EQ(cam->headingTarget, 0);

    // The same restore under a heading lock. The settle neither moves the heading nor ends; it
    // stays running, so the saved heading is not lost while the lock holds.
    cameraRestore(cam, CAMERA_SAVE_HEADING);
    cameraLock(cam, CAMERA_LOCK_HEADING);
    for (int i = 0; i < 5; ++i)
        cameraCommonUpdate(cam, gs);
    EXPECT_EQ(cam->headingTarget, 0); // held
    EXPECT_EQ(cam->settleHeadingState, CAMERA_SETTLE_RUNNING);
}

TEST_F(CameraModes, SmoothingZeroSettlesAtOnce) {
    cameraSetSmooth(cam, 0);
    // With smoothing 0 one common update carries the tilt the whole way, from 100 to 3900. Tests
    // that want exact values after one step use this.
    cam->tiltTarget = 3900;
    cameraSave(cam, CAMERA_SAVE_TILT);
    cam->tiltTarget = 100;
    cameraRestore(cam, CAMERA_SAVE_TILT);
    cameraCommonUpdate(cam, gs);
    EXPECT_EQ(cam->tiltTarget, 3900);
}

TEST_F(CameraModes, PositionSettleEasesToTheDesiredPositionAndAimsAtTheLookAtPoint) {
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    cam->position = {0, 0, 0};
    cam->secondPosition = {0, 0, 0};
    // One update while idle puts the camera at the origin, so the settle below starts from a known
    // place.
    cameraCommonUpdate(cam, gs);
    cam->secondPosition = {600, -800, 400};
    cam->lookAt = {600, 1200, 0};
    cam->settlePosition = CAMERA_SETTLE_RUNNING;
    int frames = 0;
    while (cam->settlePosition != CAMERA_SETTLE_IDLE && frames < 200) {
        cameraCommonUpdate(cam, gs);
        // The way leads from 0 up to 600 in x and down to -800 in y. Checking the far side in each
        // frame catches an overshoot that the final position would hide.
        EXPECT_LE(cam->position.x, 600);
        EXPECT_GE(cam->position.y, -800);
        ++frames;
    }
    EXPECT_GT(frames, 2);
    EXPECT_LT(frames, 200);
    // The settle may stop up to 8 units away; the idle update after it closes the rest exactly.
    EXPECT_LE(std::abs(cam->position.x - 600), 8);
    int16_t aim[3];
    // The expected aim is worked out from the final position, since the angles have to follow the
    // camera as it moves and not the place it is heading for.
    anglesToPoint(aim, cam->lookAt, cam->position);
    EXPECT_EQ(cam->rotation[2], aim[2]);
    EXPECT_EQ(cam->viewAngles[0], aim[0]);
    // The OR of the three is 0 just when each is 0: no leftover speed may carry into the next
    // settle.
    EXPECT_EQ(cam->positionVelocity.x | cam->positionVelocity.y | cam->positionVelocity.z, 0);
    cameraCommonUpdate(cam, gs); // idle: the desired position is taken as it stands
    EXPECT_EQ(cam->position.x, 600);
    EXPECT_EQ(cam->position.y, -800);
}

TEST_F(CameraModes, TimerRestoresEverythingWhenItRunsOut) {
    cam->distanceTarget = 1700;
    cam->headingTarget = 512;
    // Setting the timer also saves the current view, which is why the distance stack holds one
    // entry, at index 0, straight afterwards.
    cameraSetTimer(cam, 3);
    EXPECT_EQ(cam->distanceDepth, 0);
    // Changed after the save, so that the 512 expected later can be told from the live heading.
    cam->headingTarget = 1024;
    cam->settlePosition = CAMERA_SETTLE_RUNNING;
    cameraTickTimer(cam); // no count while the position settles
    EXPECT_EQ(cam->timer, 3u);
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    // Two of the three counts: nothing may be restored yet. The tick above did not count, because
    // the position was still settling.
    cameraTickTimer(cam);
    cameraTickTimer(cam);
    EXPECT_EQ(cam->settleHeadingState, CAMERA_SETTLE_IDLE);
    cameraTickTimer(cam);
    EXPECT_EQ(cam->timer, 0u);
    EXPECT_EQ(cam->settleHeadingState, CAMERA_SETTLE_RUNNING);
    // Running out restores the values from the moment the timer was set, heading 512 and distance
    // 1700, as settle goals; the common update then has to do the easing.
    EXPECT_EQ(cam->settleHeading, 512);
    EXPECT_EQ(cam->settleDistance, 1700);
    EXPECT_EQ(cam->settlePosition, CAMERA_SETTLE_RUNNING);
}

TEST_F(CameraModes, ValueSlotsPastTheTableAreIgnored) {
    // 38 is the first slot past the table. A set must change no byte of the record, and a get
    // returns 0 rather than reading beyond the slots.
    for (int32_t slot : {38, 39, 1000, -1}) {
        const CameraState before = *cam;
        cameraSetValue(cam, slot, 77);
        EXPECT_TRUE(sameRecord(before, *cam)) << "slot " << slot;
        EXPECT_EQ(cameraGetValue(cam, slot), 0);
    }
}

TEST_F(CameraModes, ValueSlotsClampThePresetAndMirrorTheSkipFlag) {
    cameraSetValue(cam, CAMERA_VALUE_PRESET_TARGET, 9000);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 2600); // set 1: 1500..2600
    // Both ends of the range are tried: 9000 came down to 2600 and 100 goes up to 1500.
    cameraSetValue(cam, CAMERA_VALUE_PRESET_TARGET, 100);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 1500);
    // The limits depend on the mode: the held camera accepts far larger presets, and 20000 is cut
    // to 16000 instead of 2600.
    cameraSetMode(cam, CAMERA_MODE_HELD);
    cameraSetValue(cam, CAMERA_VALUE_PRESET_TARGET, 20000);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 16000);
    // This slot has a twin in the game flags, bit 0x80. Both directions are checked, since a slot
    // that only ever set the bit would leave later scenes skippable.
    cameraSetValue(cam, CAMERA_VALUE_SKIPPABLE, 1);
    EXPECT_NE(gs->gameFlags & 0x80, 0u);
    cameraSetValue(cam, CAMERA_VALUE_SKIPPABLE, 0);
    EXPECT_EQ(gs->gameFlags & 0x80, 0u);
    // The slot reaches the same field as the wall-view mode requests.
    cameraSetValue(cam, CAMERA_VALUE_WALL_VIEW, 1);
    EXPECT_EQ(cam->identityBase, 1);
}

TEST_F(CameraModes, AdjustAimsAtTheMarker) {
    // Without smoothing the adjust writes the values at once, so they can be read without running
    // any frames.
    cameraSetSmooth(cam, 0);
    // Position 1000 from its point along y, tilt 3900, heading 1024.
    cameraSetTarget(cam, marker({0, -1000, 0}, 3900, 0, 1024, {0, 0, 0}));
    cameraAdjust(cam, CAMERA_SAVE_DISTANCE | CAMERA_SAVE_TILT | CAMERA_SAVE_HEADING);
    // The distance is the length between the marker's two points: from (0, -1000, 0) to (0, 0, 0)
    // is 1000. It goes to the current distance, the target and the preset alike, so that none of
    // them pulls the camera away again.
    EXPECT_EQ(cam->distance, 1000);
    EXPECT_EQ(cam->distanceTarget, 1000);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 1000);
    EXPECT_EQ(cam->tiltTarget, 3900);
    EXPECT_EQ(cam->headingTarget, 1024);
    // Two points just 100 apart, to reach the lower limit of 512.
    cameraSetTarget(cam, marker({0, -100, 0}, 0, 0, 0, {0, 0, 0}));
    cameraAdjust(cam, CAMERA_SAVE_DISTANCE);
    EXPECT_EQ(cam->distance, 512); // the minimum distance
    // With smoothing on, the same call starts a settle instead of writing the distance.
    cameraSetSmooth(cam, 16);
    cameraAdjust(cam, CAMERA_SAVE_DISTANCE);
    EXPECT_EQ(cam->settleDistanceState, CAMERA_SETTLE_RUNNING);
}

TEST_F(CameraModes, PadTurnsAndTapsSnapToEighths) {
    cam->headingTarget = 1024;
    // Each frame turns the heading by 32, so two frames take 1024 to 960, and the tap then snaps
    // that down to 512.
    pad(PAD_CAMERA_LT);
    pad(PAD_CAMERA_LT);
    EXPECT_EQ(cam->headingTarget, 1024 - 64);
    EXPECT_EQ(cam->turned, 1);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_TURN_DIRECTION), -1);
    // Cleared so that the 1 after the release is seen to come from the snap.
    cam->reaim = 0;
    pad(0); // a tap of two frames: down to a multiple of 512
    EXPECT_EQ(cam->headingTarget, 512);
    EXPECT_EQ(cam->turned, 0);
    EXPECT_EQ(cam->turnedLast, 1);
    EXPECT_EQ(cam->reaim, 1);
    EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundTurn});

    // A one-frame tap: 512 plus 32 is 544, and the next multiple of 512 upwards is 1024.
    pad(PAD_CAMERA_RT);
    pad(0); // up to the next multiple
    EXPECT_EQ(cam->headingTarget, 1024);

    for (int i = 0; i < 4; ++i)
        pad(PAD_CAMERA_RT);
    pad(0); // four frames are a turn, not a tap
    // Four frames of 32 make 128, and 1152 is left where it is. The long turn adds no click
    // either, so the sound count stays at the two from the taps.
    EXPECT_EQ(cam->headingTarget, 1024 + 128);
    EXPECT_EQ(gCameraCalls.sounds.size(), 2u);
}

TEST_F(CameraModes, TurningRefusedWithARefusalSoundAtMostEvery15Frames) {
    struct Case {
        int32_t mode;
        uint32_t lock, playerFlags;
    } cases[] = {{CAMERA_MODE_AUTO, 0, 0},
                 {CAMERA_MODE_SEMI_AUTO, CAMERA_LOCK_HEADING, 0},
                 {CAMERA_MODE_SEMI_AUTO, 0, kPlayerHoldFlag}};
    for (const Case& c : cases) {
        // A fresh camera for each case, so that a countdown left by the case before cannot swallow
        // the first refusal.
        cameraInit(cam);
        gCameraCalls.sounds.clear();
        cameraSetMode(cam, c.mode);
        cam->lock = c.lock;
        player->flags = c.playerFlags;
        const int16_t heading = cam->headingTarget;
        // Twenty frames with at least 15 between refusals leave room for two: one at the start and
        // one when the countdown has run out. A third would need about thirty.
        for (int frame = 0; frame < 20; ++frame) {
            pad(PAD_CAMERA_LT);
            cameraUpdate(gs); // counts the refusal countdown down
        }
        // The automatic view sets the heading target itself each frame; the pad never turns it.
        EXPECT_EQ(cam->headingTarget, c.mode == CAMERA_MODE_AUTO ? cam->desiredRotation[2] : heading)
            << "mode " << c.mode;
        EXPECT_EQ(gCameraCalls.sounds, (std::vector<int32_t>{kCameraSoundRefuse, kCameraSoundRefuse}))
            << "mode " << c.mode;
    }
    player->flags = 0;
}

TEST_F(CameraModes, LookHeldTenFramesEntersLookAndReleaseReturns) {
    // LOOK counts only after it has been seen released, so tests that hold it call this first.
    armLook();
    for (int i = 0; i < 9; ++i)
        pad(PAD_LOOK);
    // Nine frames are one short of the threshold; the tenth, below, switches the mode.
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    pad(PAD_LOOK);
    EXPECT_EQ(cam->mode, CAMERA_MODE_LOOK);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), kCameraLookPreset);
    EXPECT_EQ(gCameraCalls.lookMode, 1);
    EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundTurn});
    gs->rawPads[0].x = 30;
    gs->rawPads[0].y = -7;
    pad(PAD_LOOK);
    // The stick's x of 30 gives a yaw of -10, a third with the sign turned round.
    EXPECT_EQ(cam->lookYaw, -10);
    EXPECT_EQ(cam->lookPitch, -1); // -7 / 4 toward zero
    // The pose is set in the frame after the entry, not in the entry frame itself, hence one call
    // so far.
    EXPECT_EQ(gCameraCalls.poses, 1);
    // Letting go pops the mode under the look and puts back its preset of 2600 in place of the
    // look's own.
    pad(0);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(gCameraCalls.normalMode, 1);
    EXPECT_EQ(cam->lookFrames, 0);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 2600);
}

// While the hero wears its alternative model the LOOK pitch never rises above 0.
TEST_F(CameraModes, TheHerosAlternativeModelKeepsTheLookPitchLevelOrBelow) {
    const struct {
        int16_t altModel;
        int32_t axisY;
        int16_t pitch;
    } cases[] = {{0, 40, 10}, {1, 40, 0}, {1, -40, -10}};
    // A stick y of 40 gives a pitch of 10, a quarter. With the alternative model the 10 is cut to
    // 0, while -10 passes unchanged: the limit is one-sided.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altModel);
        player->altModel = c.altModel;
        gs->rawPads[0].x = gs->rawPads[0].y = 0;
        // A frame without LOOK, so that the hold below counts from the start in each case.
        pad(0);
        for (int i = 0; i < kCameraLookFrames; ++i)
            pad(PAD_LOOK);
        ASSERT_EQ(cam->mode, CAMERA_MODE_LOOK);
        gs->rawPads[0].y = c.axisY;
        pad(PAD_LOOK);
        EXPECT_EQ(cam->lookPitch, c.pitch);
        // Stick centred and LOOK released, so that the next case enters the view anew rather than
        // carrying this one on.
        gs->rawPads[0].y = 0;
        pad(0);
    }
}

// The shell's free move lifts or lowers the hero by 100 and stops its fall.
TEST_F(CameraModes, TheFreeMoveShiftsTheHeroAndClearsItsVerticalSpeed) {
    cameraFreeMove = 1;
    const struct {
        uint32_t held;
        int16_t z;
    } cases[] = {{PAD_PAUSE | PAD_UP, 400}, {PAD_PAUSE | PAD_DOWN, 200}};
    for (const auto& c : cases) {
        // Height and speed are set again for each case: 300 becomes 400 with UP and 200 with DOWN,
        // and a speed left at 0 by the first case would hide a missing clear in the second.
        player->pos.z = 300;
        playerVelocity(player)[2] = -40;
        pad(c.held);
        EXPECT_EQ(player->pos.z, c.z);
        EXPECT_EQ(playerVelocity(player)[2], 0);
    }
    playerVelocity(player)[2] = -40;
    pad(PAD_PAUSE);
    EXPECT_EQ(playerVelocity(player)[2], -40) << "PAUSE alone moves nothing";
}

TEST_F(CameraModes, LookIsRefusedWhenLockedOrThePlayerCannotAct) {
    for (int variant = 0; variant < 2; ++variant) {
        cameraInit(cam);
        // The record of calls also holds the canAct answer, so it is reset before the variant
        // below changes it; the other way round the refusal would be wiped out.
        gCameraCalls = CameraCalls{};
        if (variant == 0)
            cameraLock(cam, CAMERA_LOCK_NO_LOOK);
        else
            gCameraCalls.canAct = false;
        armLook();
        // Two frames past the threshold, to show that the refusal sounds once and not in each
        // further frame of the hold.
        for (int i = 0; i < 12; ++i)
            pad(PAD_LOOK);
        EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
        EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundRefuse});
        pad(0);
        EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
        // The release after a refused look is not the end of a look, so the hero must not be told
        // to leave one.
        EXPECT_EQ(gCameraCalls.normalMode, 0);
    }
}

TEST_F(CameraModes, LookHeldSinceTheSetUpWaitsToBeLetGo) {
    // No armLook here: twelve frames would be enough to enter the view, but LOOK has not been
    // released since the camera was set up. Neither a click nor a refusal sounds.
    for (int i = 0; i < 12; ++i)
        pad(PAD_LOOK);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_TRUE(gCameraCalls.sounds.empty());
}

TEST_F(CameraModes, AModeRequestDuringLookWaitsForItsEnd) {
    armLook();
    for (int i = 0; i < 10; ++i)
        pad(PAD_LOOK);
    ASSERT_EQ(cam->mode, CAMERA_MODE_LOOK);
    // A request during the look is put on the stack and takes effect when the look pops, so the
    // player's view is not pulled away.
    cameraSetMode(cam, CAMERA_MODE_DEFAULT);
    EXPECT_EQ(cam->mode, CAMERA_MODE_LOOK);
    cameraSetMode(cam, CAMERA_MODE_WALL_VIEW_ON);
    EXPECT_EQ(cam->mode, CAMERA_MODE_LOOK);
    // The wall-view request is deferred too: written now, the flag would change the view during
    // the look.
    EXPECT_EQ(cam->identityBase, 0);
    pad(0);
    // The last request comes off first: it carries the default mode with the wall view on.
    EXPECT_EQ(cam->mode, CAMERA_MODE_DEFAULT);
    EXPECT_EQ(cam->identityBase, 1);
}

TEST_F(CameraModes, LookTapsCycleTheZoom) {
    // Zoom step and the preset it brings. The first tap goes to step 0 and the fourth wraps from 2
    // back to 0.
    const int32_t expected[][2] = {{0, 1500}, {1, 2000}, {2, 2600}, {0, 1500}};
    armLook();
    for (const auto& e : expected) {
        // Two frames are well under the threshold, so the release counts as a tap. The zoom steps
        // on the release, since until then the press could still become a look.
        pad(PAD_LOOK);
        pad(PAD_LOOK);
        pad(0);
        EXPECT_EQ(cam->zoom, uint32_t(e[0]));
        EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), e[1]);
        EXPECT_EQ(cam->tiltTarget, 3925);
    }
    EXPECT_EQ(gCameraCalls.sounds.size(), 4u);
    // Under a distance lock a tap must leave the zoom alone; it stays at 0 from the wrap.
    cameraLock(cam, CAMERA_LOCK_DISTANCE);
    pad(PAD_LOOK);
    pad(0);
    EXPECT_EQ(cam->zoom, 0u);
}

// A hurt in the LOOK view ends it as a release after ten frames would, and LOOK, still held, counts
// nothing until it is let go: no look again, no refusal, and no zoom step when it is let go.
TEST_F(CameraModes, AHurtEndsTheLookViewAndLookCountsAgainOnlyOnceLetGo) {
    armLook();
    const int depth = cam->stack.depth;
    const uint32_t zoom = cam->zoom;
    for (int i = 0; i < 12; ++i)
        pad(PAD_LOOK);
    ASSERT_EQ(cam->mode, CAMERA_MODE_LOOK);
    // Drops the click of the entry, so that the one checked below belongs to the cancel.
    gCameraCalls.sounds.clear();
    cameraLookCancel(cam);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(cam->stack.depth, depth);
    EXPECT_EQ(gCameraCalls.normalMode, 1); // the hero leaves its look mode
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), 2600);
    EXPECT_EQ(cam->lookFrames, 0);
    EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundTurn}); // the release's click
    // Twice the threshold without a release: enough to enter the view again if the hold were still
    // counted.
    for (int i = 0; i < 2 * kCameraLookFrames; ++i)
        pad(PAD_LOOK);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(cam->lookFrames, 0);
    pad(0);
    EXPECT_EQ(cam->zoom, zoom);
    EXPECT_EQ(gCameraCalls.lookMode, 1);
    EXPECT_EQ(gCameraCalls.sounds.size(), 1u);
    // Let go, LOOK works as before: ten frames held start the look again.
    for (int i = 0; i < kCameraLookFrames; ++i)
        pad(PAD_LOOK);
    EXPECT_EQ(cam->mode, CAMERA_MODE_LOOK);
    EXPECT_EQ(gCameraCalls.lookMode, 2);
}

// Outside the LOOK view (the hero is in its look mode without it during a warp) a hurt only clears the
// LOOK count, so that a count under way makes no zoom step: no sound, the mode kept, and a LOOK still
// held counts on from 1.
TEST_F(CameraModes, AHurtOutsideTheLookViewOnlyClearsTheCount) {
    armLook();
    for (int i = 0; i < 5; ++i)
        pad(PAD_LOOK);
    const uint32_t zoom = cam->zoom;
    const int depth = cam->stack.depth;
    cameraLookCancel(cam);
    EXPECT_EQ(cam->lookFrames, 0);
    EXPECT_EQ(cam->zoom, zoom);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(cam->stack.depth, depth);
    EXPECT_TRUE(gCameraCalls.sounds.empty());
    EXPECT_EQ(gCameraCalls.normalMode, 0);
    // LOOK is still held, yet counts from 1 at once: outside the view the cancel asks for no
    // release first.
    pad(PAD_LOOK);
    EXPECT_EQ(cam->lookFrames, 1);
}

// A mode saved in the LOOK view is the one under the look, its pole snapshot with it: the look's end
// and then the restore each give back the pole as it was when the look began.
TEST_F(CameraModes, ASaveInTheLookViewKeepsTheEntryUnderTheLook) {
    cameraSetTarget(cam, marker({500, 600, 100}, 0, 0, 0, {0, 0, 900}));
    cameraSetMode(cam, CAMERA_MODE_POLE);
    cameraSetValue(cam, CAMERA_VALUE_POLE_MAX, 1234);
    const int depth = cam->stack.depth;
    armLook();
    for (int i = 0; i < kCameraLookFrames; ++i)
        pad(PAD_LOOK);
    ASSERT_EQ(cam->mode, CAMERA_MODE_LOOK);
    cameraSave(cam, CAMERA_SAVE_MODE);
    // Two entries above the start: the look's entry pushed the pole, and the save pushed a copy of
    // it instead of the look mode itself.
    EXPECT_EQ(cam->stack.depth, depth + 2);
    cam->poleX = cam->poleY = 0;
    cameraSetValue(cam, CAMERA_VALUE_POLE_MAX, 3000);
    pad(0); // LOOK let go: the pole again, and the hero in normal play
    EXPECT_EQ(cam->mode, CAMERA_MODE_POLE);
    EXPECT_EQ(gCameraCalls.normalMode, 1);
    // Spoiled a second time, because the end of the look has just put the axis back. The restore
    // must bring it from its own entry.
    cam->poleX = cam->poleY = 0;
    cameraRestore(cam, CAMERA_SAVE_MODE);
    EXPECT_EQ(cam->mode, CAMERA_MODE_POLE);
    EXPECT_EQ(cam->poleX, 500);
    EXPECT_EQ(cam->poleY, 600);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_POLE_MAX), 1234);
    EXPECT_EQ(cam->stack.depth, depth);
}

// A restore of the mode in the LOOK view (a camera timer's end, a script's restore) ends the look first,
// as its release would, and then takes the entry the save kept; LOOK still held starts no new look.
TEST_F(CameraModes, ARestoreOfTheModeInTheLookViewEndsTheLookFirst) {
    const int depth = cam->stack.depth;
    cam->identityBase = 1; // the wall-view flag the saved entry keeps
    cameraSave(cam, CAMERA_SAVE_MODE);
    // The flag differs between the two entries: 1 in the saved one and 0 in the one the look
    // pushes. The 1 expected at the end therefore proves that the restore went past the look's
    // entry to the saved one.
    cam->identityBase = 0;
    armLook();
    for (int i = 0; i < kCameraLookFrames + 3; ++i)
        pad(PAD_LOOK);
    ASSERT_EQ(cam->mode, CAMERA_MODE_LOOK);
    gCameraCalls.sounds.clear();
    cameraRestore(cam, CAMERA_SAVE_MODE);
    EXPECT_EQ(gCameraCalls.normalMode, 1);
    EXPECT_EQ(gCameraCalls.sounds, std::vector<int32_t>{kCameraSoundTurn}); // the look's end
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(cam->identityBase, 1);
    EXPECT_EQ(cam->stack.depth, depth);
    for (int i = 0; i < 2 * kCameraLookFrames; ++i)
        pad(PAD_LOOK);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(gCameraCalls.lookMode, 1);
}

TEST_F(CameraModes, FixedModeAndBack) {
    cam->distanceTarget = 1900;
    // Four angles and three offsets are passed in; the view takes its tilt and heading from the
    // first array, 3900 and 1024, and the distance separately.
    const int16_t angles[4] = {3900, 0, 1024, 0};
    const int16_t offset[3] = {0, 0, 64};
    cameraEnterFixed(cam, angles, 700, offset);
    EXPECT_EQ(cam->mode, CAMERA_MODE_FIXED);
    EXPECT_EQ(cam->distanceTarget, 700);
    cam->snapCount = 1;
    cameraUpdate(gs);
    // The camera circles a point 64 above the player, so distance and angle are measured from
    // there and not from the player's own position.
    const SVector centre{player->pos.x, player->pos.y, int16_t(player->pos.z + 64)};
    const SVector d{int16_t(cam->position.x - centre.x), int16_t(cam->position.y - centre.y),
                    int16_t(cam->position.z - centre.z)};
    // The position is held in whole units, so distance and heading may be off by a few; the view
    // angle is taken over exactly.
    EXPECT_NEAR(vecLength(d), 700, 3);
    int16_t a[3];
    anglesToPoint(a, centre, cam->position);
    EXPECT_LE(angleDistance(a[2], 1024), 3);
    EXPECT_EQ(cam->viewAngles[2], 1024);
    cameraLeaveFixed(cam);
    EXPECT_EQ(cam->mode, CAMERA_MODE_SEMI_AUTO);
    // Entering the fixed mode put 700 in the distance target; leaving gives back the 1900 from
    // before along with the mode.
    EXPECT_EQ(cam->distanceTarget, 1900);
}

TEST_F(CameraModes, DriverTailsByMode) {
    // Desired and current position differ, so that each update shows by the position whether the
    // common tail ran.
    cam->secondPosition = {10, 20, 30};
    cam->position = {0, 0, 0};
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    cam->snapCount = 2;
    cameraSetMode(cam, CAMERA_MODE_PAUSE);
    cameraUpdate(gs);
    EXPECT_EQ(cam->position.x, 0); // nothing moves
    EXPECT_EQ(cam->snapCount, 2);
    cameraSetMode(cam, CAMERA_MODE_HELD);
    cameraUpdate(gs);
    EXPECT_EQ(cam->position.x, 0); // a script holds the camera: the countdowns only
    EXPECT_EQ(cam->snapCount, 1);
    cameraSetMode(cam, CAMERA_MODE_DEFAULT);
    cameraUpdate(gs);
    // Compared with the desired position as it stands after the update, not with the 10 set above,
    // since the mode's own update may have moved it. The check against 0 further down rules out
    // that both are simply unchanged at 0.
    EXPECT_EQ(cam->position.x, cam->secondPosition.x); // the common tail takes the desired position
    EXPECT_EQ(cam->position.y, cam->secondPosition.y);
    EXPECT_NE(cam->position.x, 0);
    EXPECT_EQ(cam->snapCount, 0);
}

TEST_F(CameraModes, ModeIconByModeAfterTheDelay) {
    struct Case {
        int32_t mode, frame;
    } cases[] = {{CAMERA_MODE_DEFAULT, 1}, {CAMERA_MODE_SEMI_AUTO, 2}, {CAMERA_MODE_AUTO, 3}};
    for (const Case& c : cases) {
        cameraSetMode(cam, c.mode);
        // Cleared for each case; the frame and scale checked below are those of the latest draw.
        gCameraCalls.icons = 0;
        cameraDrawModeIcon(cam, gs);
        EXPECT_EQ(gCameraCalls.iconFrame, c.frame);
        EXPECT_EQ(gCameraCalls.iconScale, 4096);
    }
    cam->iconCount = 5;
    cameraDrawModeIcon(cam, gs);
    // A running icon count enlarges the icon: at 5 it is drawn at 6144, one and a half times the
    // usual 4096.
    EXPECT_EQ(gCameraCalls.iconScale, 6144);
    gs->modeIconDelay = 2;
    gCameraCalls.icons = 0;
    // Each call during the delay counts it down by one and draws nothing, so two calls use it up.
    cameraDrawModeIcon(cam, gs);
    cameraDrawModeIcon(cam, gs);
    EXPECT_EQ(gCameraCalls.icons, 0);
    EXPECT_EQ(gs->modeIconDelay, 0);
    // The delay is now 0, so from here the lock alone, and then the mode alone, has to keep the
    // icon away. The icon count checked at the end covers all four calls.
    cameraLock(cam, CAMERA_LOCK_NO_ICON);
    cameraDrawModeIcon(cam, gs);
    cameraUnlock(cam, CAMERA_LOCK_NO_ICON);
    cameraSetMode(cam, CAMERA_MODE_HELD);
    cameraDrawModeIcon(cam, gs);
    EXPECT_EQ(gCameraCalls.icons, 0);
}

TEST_F(CameraModes, CinematicPadSkipsOrSpeedsUpOnlyWhenAllowed) {
    // Written straight to the field, to be in the mode without the spline set-up that a mode
    // switch does.
    cam->mode = CAMERA_MODE_CINEMATIC;
    // Both buttons at once: PAUSE ends the shown timer and JUMP shortens it. Neither may act until
    // the scene is marked skippable.
    gs->rawPads[0].held = PAD_PAUSE | PAD_JUMP;
    cameraCinematicPad(gs);
    EXPECT_EQ(gCameraCalls.expired, 0);
    cameraSetValue(cam, CAMERA_VALUE_SKIPPABLE, 1);
    cameraCinematicPad(gs);
    EXPECT_EQ(gCameraCalls.expired, 1);
    EXPECT_EQ(gCameraCalls.shortened, 1);
    cam->mode = CAMERA_MODE_SEMI_AUTO;
    // The scene is still skippable and the buttons are still held, so the mode is all that stops a
    // second call.
    cameraCinematicPad(gs);
    EXPECT_EQ(gCameraCalls.expired, 1);
}

TEST_F(CameraModes, TheGamesCinematicPadActsOnTheShownEventTimer) {
    // The record is copied, two entries are replaced and the whole is set again: the timer
    // routines are the game's, the rest stay as the fixture has them.
    CameraServices s = cameraServices();
    const CameraServices game = cameraDefaultServices();
    s.expireShownTimer = game.expireShownTimer;
    s.shortenShownTimer = game.shortenShownTimer;
    cameraSetServices(s);
    signalResetAll();
    cam->mode = CAMERA_MODE_CINEMATIC;
    cameraSetValue(cam, CAMERA_VALUE_SKIPPABLE, 1);
    // A timer with 40 frames in slot 2, marked as the shown one by the index below. Both are set
    // after the reset, which would clear them.
    signalTimers[2] = {40, nullptr, nullptr, 0, 0, 0};
    taggedTimerIndex = 2;

    gs->rawPads[0].held = PAD_TONGUE; // an action button: one frame off the shown timer
    cameraCinematicPad(gs);
    EXPECT_EQ(signalTimers[2].frames, 39);
    gs->rawPads[0].held = PAD_PAUSE; // PAUSE: the shown timer ends at once
    cameraCinematicPad(gs);
    EXPECT_EQ(signalTimers[2].frames, 0);
    // Ending the timer also drops the mark, so a further press cannot act on a timer that is over.
    EXPECT_EQ(taggedTimerIndex, kNoTaggedTimer);
    // The timers are globals outside the camera record, so they are cleared for the tests that
    // follow.
    signalResetAll();
}

// The services record as the program has it before main: read while the test binary's globals are set
// up, so before any test or the per-test reset puts the defaults in. The built game never resets it.
const CameraServices kCameraServicesAtStart = cameraServices();

// An entry of the record at the start: set, and the game's own routine.
template <class Routine> void expectGamesRoutine(Routine atStart, Routine game, const char* name) {
    // Checked apart from the comparison, because two null entries would be equal and pass it.
    EXPECT_NE(atStart, nullptr) << name;
    EXPECT_EQ(atStart, game) << name;
}

// A program that has just started calls the owners' routines: the line of sight meets the level's walls
// (without the terrain ray the camera looked through them), the clicks sound, LOOK acts on the hero.
TEST(CameraServicesAtStart, HoldTheGamesRoutinesBeforeAnyReset) {
    const CameraServices& s = kCameraServicesAtStart;
    const CameraServices game = cameraDefaultServices();
    // The first three are compared with the routines by name and not through the defaults record,
    // where a wrong entry would agree with itself.
    expectGamesRoutine(s.terrainRay, &cameraTerrainRay, "terrainRay");
    expectGamesRoutine(s.expireShownTimer, &signalExpireShownTimer, "expireShownTimer");
    expectGamesRoutine(s.shortenShownTimer, &signalShortenShownTimer, "shortenShownTimer");
    expectGamesRoutine(s.playSound, game.playSound, "playSound");
    expectGamesRoutine(s.playerCanAct, game.playerCanAct, "playerCanAct");
    expectGamesRoutine(s.playerSetModeLook, game.playerSetModeLook, "playerSetModeLook");
    expectGamesRoutine(s.playerSetModeNormal, game.playerSetModeNormal, "playerSetModeNormal");
    expectGamesRoutine(s.playerSetLookPose, game.playerSetLookPose, "playerSetLookPose");
    expectGamesRoutine(s.drawModeIcon, game.drawModeIcon, "drawModeIcon");
    expectGamesRoutine(s.hubExitCode, game.hubExitCode, "hubExitCode");
}

TEST(CameraSnap, DownToAndUpToMultiplesOf512) {
    // Heading, direction, result. The directions differ on an exact multiple: 1024 downwards
    // stays, 1024 upwards goes on to 1536. A full turn is 4096, so 4090 upwards reaches 4096 and
    // wraps to 0.
    const int32_t cases[][3] = {{960, -1, 512},  {1024, -1, 1024}, {1056, 1, 1536},
                                {1024, 1, 1536}, {4090, 1, 0},     {30, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(cameraSnapHeading(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(CameraModes, PopBackIntoACinematicRestoresItsSnapshotAndAims) {
    cam->mode = CAMERA_MODE_CINEMATIC;
    cam->position = {0, -3000, 500};
    cam->lookAt = {0, 0, 0};
    cam->headingTarget = 700;
    cameraSave(cam, CAMERA_SAVE_MODE);
    // Position, point and heading are overwritten after the save, so the values checked below must
    // come from the snapshot.
    cam->position = {1, 2, 3};
    cam->lookAt = {9, 9, 9};
    cam->headingTarget = 5;
    cameraSetMode(cam, CAMERA_MODE_HELD);
    cameraPopMode(cam);
    EXPECT_EQ(cam->mode, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(cam->position.y, -3000);
    EXPECT_EQ(cam->lookAt.x, 0);
    EXPECT_EQ(cam->headingTarget, 700);
    EXPECT_EQ(cam->projection, 320);
    // Aimed from the point at the camera, at its distance.
    int16_t a[3];
    anglesToPoint(a, cam->lookAt, cam->position);
    EXPECT_EQ(cam->desiredRotation[0], a[0]);
    EXPECT_EQ(cam->desiredRotation[2], a[2]);
    // The point is the origin, so the restored position is itself the offset, and its length,
    // about 3041, is the distance. The distance is recomputed on the pop rather than kept at its
    // old value.
    EXPECT_EQ(cam->distance, vecLength(SVector{0, -3000, 500}));
    EXPECT_EQ(cam->distanceTarget, cam->distance);
}

TEST_F(CameraModes, LeavingACinematicForLookTakesTheSavedDistance) {
    cam->distanceTarget = 1234;
    cameraSave(cam, CAMERA_SAVE_DISTANCE);
    // The look's entry is pushed by hand and the mode then set directly, which builds the state of
    // a cinematic that lies over a look.
    cameraPushMode(cam, CAMERA_MODE_LOOK, 0);
    cam->mode = CAMERA_MODE_CINEMATIC;
    cam->smooth = 0;
    cameraPopMode(cam);
    EXPECT_EQ(cam->mode, CAMERA_MODE_LOOK);
    EXPECT_EQ(cam->distance, 1234);
    // The saved distance is taken off its stack and not just read, so a later restore does not
    // find it again.
    EXPECT_EQ(cam->distanceDepth, -1);
    EXPECT_EQ(cam->snapCount, 3);
    EXPECT_EQ(cam->snapCount2, 3); // leaving a cinematic without smoothing snaps
    // The count is set past the ten-frame threshold, as for a LOOK that has been held long enough.
    EXPECT_EQ(cam->lookFrames, 20);
    EXPECT_EQ(cameraGetValue(cam, CAMERA_VALUE_PRESET_TARGET), kCameraLookPreset);
}

TEST_F(CameraModes, ACinematicDuringLookEndsTheLookFirst) {
    armLook();
    for (int i = 0; i < 10; ++i)
        pad(PAD_LOOK);
    ASSERT_EQ(cam->mode, CAMERA_MODE_LOOK);
    // Read while the look's own entry is on the stack. The pop takes one off and the cinematic's
    // push adds one, so the depth is the same afterwards although the entry is new.
    const int depth = cam->stack.depth;
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(cam->mode, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(gCameraCalls.normalMode, 1); // the hero leaves its look mode
    // LOOK popped back to the semi-automatic mode, which was pushed again to return to.
    EXPECT_EQ(cam->stack.depth, depth);
    EXPECT_EQ(cam->stack.mode[cam->stack.depth], CAMERA_MODE_SEMI_AUTO);
}

// Spline records: a track's header, then its cursor from byte 16 (left on a later key to see the rewind).
TEST_F(CameraModes, CinematicStartsFromTheRewoundSplines) {
    objfix::LevelImage img;
    // Each key gives a frame count and a point: the position runs from x 100 to 500 in 10 frames,
    // the look-at point from y 0 to 100.
    const uint32_t pos = img.vectorTrack({{10, 100, -2000, 400}, {10, 500, -2000, 400}});
    const uint32_t look = img.vectorTrack({{10, 0, 0, 50}, {10, 0, 100, 50}});
    const uint32_t recs[2] = {img.w.place(20), img.w.place(20)};
    img.load();
    for (int i = 0; i < 2; ++i) {
        std::memcpy(img.at<uint8_t>(recs[i]), img.at<uint8_t>(i == 0 ? pos : look), 8);
        wr32(img.at<uint8_t>(recs[i]) + 16, 1);
    }
    cam->positionSpline = img.base + recs[0];
    cam->lookAtSpline = img.base + recs[1];
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(cam->mode, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(cam->settlePosition, CAMERA_SETTLE_RUNNING);
    // One frame into the first key from its start.
    EXPECT_GE(cam->secondPosition.x, 100);
    EXPECT_LT(cam->secondPosition.x, 150);
    EXPECT_EQ(cam->secondPosition.y, -2000);
    EXPECT_EQ(cam->secondPosition.z, 400);
    EXPECT_GE(cam->lookAtTarget.y, 0);
    EXPECT_LT(cam->lookAtTarget.y, 20);
    EXPECT_EQ(cam->lookAtTarget.z, 50);
    // The working copy starts equal to the target, so the aim does not swing in from the point of
    // the previous view.
    EXPECT_EQ(cam->lookAtWork.y, cam->lookAtTarget.y);

    // The pad's speed-up steps both splines once more.
    cameraSetValue(cam, CAMERA_VALUE_SKIPPABLE, 1);
    // Read just before the press, so that the difference below is the extra step of the speed-up
    // and not the one made on entry.
    const uint32_t before = rd32(img.at<uint8_t>(recs[0]) + 16);
    gs->rawPads[0].held = PAD_JUMP;
    cameraCinematicPad(gs);
    EXPECT_NE(rd32(img.at<uint8_t>(recs[0]) + 16), before);
    EXPECT_EQ(gCameraCalls.shortened, 1);
}

TEST_F(CameraModes, CinematicWithoutAPositionSplineOnlyChangesTheMode) {
    cam->settlePosition = CAMERA_SETTLE_IDLE;
    // The desired position is kept for comparison: with no spline to read it from, the switch must
    // neither move it nor start a settle towards it.
    const SVector desired = cam->secondPosition;
    cameraSetMode(cam, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(cam->mode, CAMERA_MODE_CINEMATIC);
    EXPECT_EQ(cam->settlePosition, CAMERA_SETTLE_IDLE);
    EXPECT_EQ(cam->secondPosition.x, desired.x);
}

} // namespace
