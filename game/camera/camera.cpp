#include "game/camera/camera.h"

void cameraEnterFixed(CameraState* camera, const int16_t angles[4], int32_t distance,
                      const int16_t offset[3]) {
    if (camera == nullptr) return;
    camera->pushedMode = camera->mode;
    camera->mode = kCameraModeFixed;
    for (int i = 0; i < 4; ++i)
        camera->fixedAngles[i] = angles[i];
    camera->savedDistanceTarget = camera->distanceTarget;
    camera->distanceTarget = distance;
    for (int i = 0; i < 3; ++i)
        camera->fixedOffset[i] = offset[i];
}

void cameraLeaveFixed(CameraState* camera) {
    if (camera == nullptr) return;
    camera->mode = camera->pushedMode;
    camera->distanceTarget = camera->savedDistanceTarget;
}
