// The camera record and the camera services the engine calls, as far as the level load and the game
// frame need them until the camera subsystem is built: the record, its defaults and the per-frame
// entry points (which do not move the camera yet).
#pragma once

#include <cstdint>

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

struct CameraState {
    SVector position;
    SVector secondPosition;
    int16_t tilt, roll, heading; // 1/4096 turns
    int16_t tiltTarget, headingTarget;
    int32_t mode;
    int32_t projection;
    int32_t nearDistance, farDistance;
    int16_t viewScale[3]; // 4.12
    MatrixRecord* viewMatrix;
    MatrixRecord* viewMatrixUnscaled;
    MatrixRecord* inverseView;
    // The five view planes in view space (forward plane first) and in world space with their offsets.
    int16_t viewPlanes[5][3];
    int16_t worldPlanes[5][3];
    int32_t worldPlaneOffsets[5];
    uint32_t lock;
    int16_t heightWords[2]; // the hero's z when landing and when its wall mode ends
    int32_t levelWords[2];  // cleared at each level load
    int16_t tintCounter;    // while above 0 the frame links the tint packet
    // The fixed mode: the mode and distance target it replaced, its angles and look-at offset.
    int32_t distanceTarget;
    int32_t pushedMode;
    int32_t savedDistanceTarget;
    int16_t fixedAngles[4]; // tilt, roll, heading, a word not read
    int16_t fixedOffset[3];
};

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
