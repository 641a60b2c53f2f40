// The follow machinery the default, semi-automatic, automatic, pole and cinematic views share: the
// points the camera aims at behind the hero, the five-ray line-of-sight test between two spheres, and
// the reaction to what blocks it (turning the camera aside or pulling it in).
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct CameraProbe;
struct CameraState;
struct GameState;

inline constexpr int kCameraRays = 5;
inline constexpr uint32_t kCameraAllRays = 0x1f;
// The side of the last obstruction turn.
inline constexpr int16_t CAMERA_TURNED_UP = 1;
inline constexpr int16_t CAMERA_TURNED_DOWN = 2;
// Ground faces whose slope tilts the camera.
inline constexpr uint16_t kCameraSlopeFace = 0x1000;
inline constexpr int32_t kCameraMinimumRayDistance = 320;
inline constexpr int32_t kCameraCloseDistance = 761;

// Where a ray met the terrain, and the normal of the face it met.
struct CameraRayHit {
    SVector point;
    SVector normal;
};

// The terrain under the camera's rays: true when the ray from -> to meets solid terrain, with from
// moved to the hit and the face's normal; the camera services' default.
bool cameraTerrainRay(GameState* gs, SVector* from, const SVector& to, SVector* normal);

// The look-at target, the orbit centre target, the lead point ahead of the hero and its chest point.
void cameraFollowUpdate(GameState* gs, CameraState* camera, SVector* lookAtTarget, SVector* orbitTarget,
                        SVector* leadPoint, SVector* chestPoint);
// The hero's raise above its feet at the current distance (see cameraFollowUpdate).
int32_t cameraRaiseHeight(GameState* gs, const CameraState* camera);

// Five rays between the spheres: 0 and 1 offset to each side by the radii, 2 and 3 above and below,
// 4 between the centres; only those in rayMask run. Returns the nearest blocked ray (-1 when all are
// clear) with the count and mask of the blocked ones and, for each, the hit and its distance.
int32_t cameraLineOfSight(GameState* gs, const CameraState* camera, int32_t* count, uint32_t* mask,
                          CameraRayHit hits[kCameraRays], int32_t distances[kCameraRays],
                          const CameraProbe& start, const CameraProbe& end, uint32_t rayMask);
// Turns the heading target away from a wall beside the view or pulls the distance target in; 1 when it
// turned the heading. `length` is the length of the unblocked ray.
int32_t cameraObstructionUpdate(GameState* gs, CameraState* camera, uint32_t mask, int32_t count,
                                int32_t nearest, const CameraRayHit hits[kCameraRays],
                                const int32_t distances[kCameraRays], const CameraProbe& start,
                                const CameraProbe& end, int32_t length);

// The slope of the hero's ground face toward the heading, when it tilts the camera down (0 otherwise).
int32_t cameraSlopeTarget(GameState* gs, int32_t heading);
// The eased tilt plus the slope, held within +-limit.
int32_t cameraLimitTilt(int32_t tilt, int32_t limit);
