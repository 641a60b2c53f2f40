// The camera record's set-up, the projection distance with the depth-cue registers that follow from
// it, the five-plane view frustum in camera and world space, and the shake table. The mode machine and
// its services are in cameramode.h, the geometry and easing routines in cameramath.h.
#pragma once

#include <cstdint>

#include "game/camera/camerastate.h"
#include "game/render/geometry.h"

struct GameState;
struct MatrixRecord;

inline constexpr int32_t kCameraNearDefault = 50;
inline constexpr int32_t kCameraFarDefault = 12000;
inline constexpr int32_t kCameraProjectionDefault = 320;
inline constexpr int32_t kCameraProjectionAuto = 213;
inline constexpr int16_t kCameraScaleOne = 4096;
inline constexpr uint32_t kCameraStyleDefault = 12;
inline constexpr int16_t kCameraTiltDefault = 3925;
inline constexpr int kCameraShakeEntries = 16;

// Camera modes (the mode word); 10 and 11 are requests that set and clear the wall-view flag.
enum CameraMode : int32_t {
    CAMERA_MODE_DEFAULT = 0,
    CAMERA_MODE_POLE = 2,
    CAMERA_MODE_CINEMATIC = 5,
    CAMERA_MODE_LOOK = 6,
    CAMERA_MODE_FIXED = 7,
    CAMERA_MODE_HELD = 8,
    CAMERA_MODE_WALL_VIEW_ON = 10,
    CAMERA_MODE_WALL_VIEW_OFF = 11,
    CAMERA_MODE_SEMI_AUTO = 12,
    CAMERA_MODE_AUTO = 13,
    CAMERA_MODE_BOSS = 14,
    CAMERA_MODE_PAUSE = 15,
    CAMERA_MODE_COUNT = 16,
};
inline constexpr int32_t kCameraModeFixed = CAMERA_MODE_FIXED;

// Lock bits (cameraLock, cameraUnlock).
enum CameraLock : uint32_t {
    CAMERA_LOCK_DISTANCE = 0x1, // no zoom change, no distance settle override
    CAMERA_LOCK_TILT = 0x2,
    CAMERA_LOCK_HEADING = 0x4, // no pad turning
    CAMERA_LOCK_POSITION = 0x8,
    CAMERA_LOCK_NO_SCALE = 0x80, // cameraScaleDistance gives its last argument
    CAMERA_LOCK_NO_ICON = 0x100,
    CAMERA_LOCK_NO_LOOK = 0x200,
    CAMERA_LOCK_NO_ICON2 = 0x400,
};
inline constexpr uint32_t kCameraLockNoWarpMode =
    CAMERA_LOCK_NO_LOOK; // the warp leaves the hero's mode alone

// Value slots (cameraSetValue).
enum CameraValue : int {
    CAMERA_VALUE_MIN_DISTANCE = 0,
    CAMERA_VALUE_MAX_DISTANCE = 1,
    CAMERA_VALUE_POLE_MIN = 7,
    CAMERA_VALUE_POLE_MAX = 8,
    CAMERA_VALUE_ADJUST_THRESHOLD = 9,
    CAMERA_VALUE_CINEMATIC_TRAIL = 10,
    CAMERA_VALUE_POLE_EASE = 11,
    CAMERA_VALUE_DISTANCE_PRESETS = 12, // three sets of three zoom steps
    CAMERA_VALUE_TILT_PRESETS = 21,
    CAMERA_VALUE_SKIPPABLE = 30,
    CAMERA_VALUE_WALL_VIEW = 31, // kept in CameraState::identityBase
    CAMERA_VALUE_WALL_VIEW_SAVED = 32,
    CAMERA_VALUE_PRESET_TARGET = 33,
    CAMERA_VALUE_TILTED_FRAME = 34,
    CAMERA_VALUE_VIEW_CLEAR = 35,
    CAMERA_VALUE_UNREAD = 36,
    CAMERA_VALUE_TURN_DIRECTION = 37,
};

// The one camera record and the camera style (the base mode the pause menu and the hub choose).
extern CameraState gCamera;
extern uint32_t cameraStyle;

// Sixteen offsets {x, y, z, pad} that add up to zero; refilled at every camera set-up.
extern int16_t CameraShakeTable[kCameraShakeEntries][4];

// Clears the record and sets every start value, then enters the camera style's mode and sets the
// projection 320. Called by the level load and the player reset.
void cameraInit(CameraState* camera);
// Stores the projection distance in the record and the geometry engine (with half of it as the near
// limit), rebuilds the camera-space planes and loads the depth cue from the level's fog distances.
void cameraSetProjection(CameraState* camera, int32_t distance);
// The camera-space normals of the five view planes, from the projection distance.
void cameraComputeFrustum(CameraState* camera);
// The view planes in world space with their offsets, from the camera-to-world matrix and position.
void cameraUpdateFrustum(CameraState* camera);
// One frame of shake: while frames remain the position moves by the table entry times the amplitude.
void cameraApplyShake(CameraState* camera);
// Sets every heading of the game's camera to one angle and stops their easing.
void cameraSetHeading(int16_t angle);
// An empty operation some unreached object behaviours call.
void cameraNop(const SVector* position, const int16_t* angles, int32_t distance);
// True on the two cartoon levels that keep the plain projection in the automatic mode.
bool levelIsLooney(const GameState* gs);

#include "game/camera/camerafollow.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
