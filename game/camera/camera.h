// Camera services as the text printer, the screen transitions and the warp sequence use them; the
// camera itself is built elsewhere.
#pragma once

#include <cstdint>

#include "game/camera/camerastate.h"

inline constexpr int32_t kDefaultProjection = 320;
inline constexpr int16_t kUnitViewScale = 4096;
inline constexpr int32_t kCameraModeFixed = 7;
inline constexpr uint32_t kCameraLockNoWarpMode = 0x200; // the warp does not put the hero in warp mode

// Pushes the current mode and enters the fixed mode at the given angles and distance, aimed at the
// player's position plus the offset.
void cameraEnterFixed(CameraState* camera, const int16_t angles[4], int32_t distance,
                      const int16_t offset[3]);
// Pops the mode pushed by cameraEnterFixed and restores the distance target.
void cameraLeaveFixed(CameraState* camera);
