// The camera record and the camera services the engine calls, as far as the level load and the game
// frame need them until the camera subsystem is built: the record, its defaults and the per-frame
// entry points (which do not move the camera yet).
#pragma once

#include <cstdint>

#include "game/camera/camerastate.h"
#include "game/render/geometry.h"

struct GameState;
struct MatrixRecord;

inline constexpr int32_t kCameraNearDefault = 50;
inline constexpr int32_t kCameraFarDefault = 12000;
inline constexpr int32_t kCameraProjectionDefault = 320;
inline constexpr int16_t kCameraScaleOne = 4096;
inline constexpr uint32_t kCameraStyleDefault = 12;
inline constexpr int32_t kCameraModeFixed = 7;
inline constexpr uint32_t kCameraLockNoWarpMode = 0x200; // the warp sequence leaves the hero's mode alone


// The one camera record and the global camera style word.
extern CameraState gCamera;
extern uint32_t cameraStyle;

// Clears the record and sets the defaults; the mode comes from the camera style word.
void cameraInit(CameraState* camera);
// The view-space normals of the five view planes, from the projection distance.
void cameraComputeFrustum(CameraState* camera);
void cameraUpdate(GameState* gs);
void cameraCinematicPad(GameState* gs);
// Puts the camera position into the geometry engine and the view planes into world space.
void cameraUpdateFrustum(CameraState* camera);
// Pushes the current mode and enters the fixed mode at the given angles and distance, aimed at the
// player's position plus the offset.
void cameraEnterFixed(CameraState* camera, const int16_t angles[4], int32_t distance,
                      const int16_t offset[3]);
// Pops the mode pushed by cameraEnterFixed and restores the distance target.
void cameraLeaveFixed(CameraState* camera);
