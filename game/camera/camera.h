// The camera record, as far as the text printer, the screen transitions and the warp sequence use
// it; the camera itself is built elsewhere.
#pragma once

#include <cstdint>

inline constexpr int32_t kDefaultProjection = 320;
inline constexpr int16_t kUnitViewScale = 4096;
inline constexpr int32_t kCameraModeFixed = 7;
inline constexpr uint32_t kCameraLockNoWarpMode = 0x200; // the warp does not put the hero in warp mode

struct CameraState {
    int32_t projection;   // projection distance, 320 by default
    int16_t viewScale[3]; // x, y, z factors (4.12) on the rows of the view matrix, 4096 by default
    int16_t tiltTarget, headingTarget;
    uint32_t lock;
    int32_t mode;
    int32_t distanceTarget;
    // Fixed mode: the mode and distance target it replaced, its angles and look-at offset.
    int32_t pushedMode;
    int32_t savedDistanceTarget;
    int16_t fixedAngles[4]; // tilt, roll, heading, a word not read
    int16_t fixedOffset[3];
};

// Pushes the current mode and enters the fixed mode at the given angles and distance, aimed at the
// player's position plus the offset.
void cameraEnterFixed(CameraState* camera, const int16_t angles[4], int32_t distance,
                      const int16_t offset[3]);
// Pops the mode pushed by cameraEnterFixed and restores the distance target.
void cameraLeaveFixed(CameraState* camera);
