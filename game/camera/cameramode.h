// The camera mode machine: the mode switch, the eight-deep mode stack, save and restore of distance,
// tilt and heading, the lock bits, the camera timer, the settles that ease the camera back to stored
// values, the per-frame driver, the mode icon, shake, and the pad's turning, LOOK and zoom.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/render/geometry.h"

struct CameraState;
struct GameState;
struct Object;

using CameraModeUpdate = void (*)(GameState* gs);

// What the driver does after a mode's update.
enum CameraModeTail : uint8_t {
    CAMERA_TAIL_COMMON,    // the common update, the snap countdowns and shake
    CAMERA_TAIL_CINEMATIC, // the countdowns and shake only
    CAMERA_TAIL_LOOK,      // the LOOK close: no settle, shake, countdowns, the pose taken as asked
    CAMERA_TAIL_HOLD,      // the countdowns only: a script holds the camera
    CAMERA_TAIL_NONE,      // nothing moves
};

// One row per mode number 0..15.
struct CameraModeRow {
    const char* name; // printed by the camera debug lines; null for unnamed modes
    CameraModeUpdate update;
    uint8_t presetSet; // the distance and tilt presets the mode uses
    CameraModeTail tail;
};
extern const CameraModeRow CameraModeTable[];

// What the camera asks of the player, sound, events and HUD; tests replace them.
struct CameraServices {
    void (*playSound)(GameState* gs, int32_t soundId); // a positional sound at the hero
    bool (*playerCanAct)(GameState* gs);
    void (*playerSetModeLook)(GameState* gs);
    void (*playerSetModeNormal)(GameState* gs);
    void (*playerSetLookPose)(GameState* gs, int16_t* pitch, int16_t* yaw);
    void (*expireShownTimer)();
    void (*shortenShownTimer)();
    void (*drawModeIcon)(int32_t frame, int32_t scale); // icon 46 at (468, 232), 20 x 20
    // The line-of-sight rays: true when from -> to meets solid terrain, with from moved to the hit and
    // the face's normal (cameraTerrainRay by default).
    bool (*terrainRay)(GameState* gs, SVector* from, const SVector& to, SVector* normal);
    // The hub's exit code (0 while no hub exit runs): the cinematic view waits while it is set.
    int32_t (*hubExitCode)(GameState* gs);
};
CameraServices cameraDefaultServices();
void cameraSetServices(const CameraServices& services);
const CameraServices& cameraServices();
// Default services, base mode 12, no icon delay, free move off.
void cameraStateReset();

inline constexpr int32_t kCameraSoundTurn = 2070;
inline constexpr int32_t kCameraSoundRefuse = 2069;
inline constexpr int32_t kCameraLookPreset = 500;
inline constexpr int32_t kCameraLookFrames = 10;

// The base mode (0, 12 or 13) last entered; the free-move switch (PAUSE with UP or DOWN moves the hero).
extern int32_t cameraBaseMode;
extern int32_t cameraFreeMove;

// The distance and tilt presets of a mode at a zoom step (modes outside 0..15 use set 0).
int32_t cameraDistancePreset(const CameraState* camera, int32_t mode, uint32_t zoom);
int32_t cameraTiltPreset(const CameraState* camera, int32_t mode, uint32_t zoom);

// Records of the level image the camera reads. A camera marker (the target of cameraSetTarget, a pole
// in pole mode): i16 position x, y, z, pad, tilt, roll, heading, pad, point x, y, z. A camera spline:
// a KeyTrack, then the cursor the camera walks it with, written in play.
inline constexpr uint32_t kCameraMarkerBytes = 22;
inline constexpr uint32_t kCameraSplineBytes = 20;
inline constexpr uint32_t kCameraSplineCursor = 16;

// Event-command back ends.
void cameraSetMode(CameraState* camera, int32_t mode);
void cameraSetTarget(CameraState* camera, Addr32 marker);
void cameraAdjust(CameraState* camera, uint32_t mask);
void cameraLock(CameraState* camera, uint32_t bits);
void cameraUnlock(CameraState* camera, uint32_t bits);
void cameraSetSmooth(CameraState* camera, uint32_t value);
void cameraSave(CameraState* camera, uint32_t mask);
void cameraRestore(CameraState* camera, uint32_t mask);
void cameraSetTimer(CameraState* camera, uint32_t frames);
// Slots outside the table are ignored (the read gives 0).
void cameraSetValue(CameraState* camera, int32_t slot, int32_t value);
int32_t cameraGetValue(const CameraState* camera, int32_t slot);
// Keeps the larger frame count and amplitude while a shake runs.
void cameraShake(CameraState* camera, int32_t frames, int32_t amplitude);

// The mode stack. A pop from an empty stack does nothing.
void cameraPushMode(CameraState* camera, int32_t mode, int32_t arg);
void cameraPopMode(CameraState* camera);

// Mask bits of cameraSave, cameraRestore and cameraAdjust.
enum CameraSaveMask : uint32_t {
    CAMERA_SAVE_DISTANCE = 0x1,
    CAMERA_SAVE_TILT = 0x2,
    CAMERA_SAVE_HEADING = 0x4,
    CAMERA_SAVE_MODE = 0x100,
    CAMERA_SAVE_ALL = 0x107,
};

// Per frame: the timer, the settles and the common tail, and the whole driver.
void cameraTickTimer(CameraState* camera);
void cameraCommonUpdate(CameraState* camera, GameState* gs);
void cameraUpdate(GameState* gs);
void cameraDrawModeIcon(CameraState* camera, GameState* gs);

// The pad: turning and snapping, LOOK, zoom; called by the player update.
void cameraPlayerInput(Object* player, GameState* gs);
void cameraLookRelease(CameraState* camera);
// A hurt while the hero is in its look mode. In the LOOK view the view ends as a release after ten or
// more frames ends it (the mode under LOOK back, the hero in normal play), and LOOK stays unarmed until
// it is let go, so that a LOOK still held neither counts toward a new look nor zooms when let go.
// Outside the view (a warp) the frame count goes back to 0 and the release does nothing.
void cameraLookCancel(CameraState* camera);
void cameraCinematicPad(GameState* gs);
// The next point of a spline record (a KeyTrack, then its cursor); false at its end or without one.
bool cameraSplineStep(Addr32 spline, SVector* out);
// Down (direction -1) or up (1) to a multiple of 512.
int32_t cameraSnapHeading(int32_t heading, int32_t direction);
// The refusal sound, at most once per 15 frames.
void cameraRefuseSound(CameraState* camera);

// The fixed mode: pushes the current mode, enters mode 7 at the angles {tilt, roll, heading, unused}
// and distance, looking at the hero's position plus the offset; cameraLeaveFixed pops it and gives the
// distance target back.
void cameraEnterFixed(CameraState* camera, const int16_t angles[4], int32_t distance,
                      const int16_t offset[3]);
void cameraLeaveFixed(CameraState* camera);

// The camera's place on the pole: the preset distance from the look-at point at the tilt target,
// kept within the pole's heights and its distance slots.
void cameraPolePosition(SVector* out, GameState* gs, const CameraState* camera);

// The automatic view: 1 when the hero moved, the desired rotation changed by 4 or more, the distance
// target changed or the up-frame blend runs (it keeps the histories it compares).
int32_t cameraAutoChanged(CameraState* camera);
// The LOOK view's history: 1 when the hero moved, a rotation target or the preset target changed, or
// the up-frame blend runs; the view keeps the history but does not act on the answer.
int32_t cameraLookChanged(CameraState* camera);
// The heading of the direction behind the hero, as the camera's heading of a camera behind it.
int32_t cameraBehindHeading(GameState* gs, const CameraState* camera);

// The mode updates.
void cameraDefaultModeUpdate(GameState* gs);
void cameraPoleModeUpdate(GameState* gs);
void cameraCinematicUpdate(GameState* gs);
void cameraLookModeUpdate(GameState* gs);
void cameraIdleModeUpdate(GameState* gs);
void cameraSemiAutoModeUpdate(GameState* gs);
void cameraAutoModeUpdate(GameState* gs);
