#include "game/camera/camera.h"

#include <cstring>

#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/render/matrixrecord.h"

CameraState gCamera;

namespace {
// The three matrix records the frame fills for the one camera.
MatrixRecord gViewMatrix, gViewMatrixUnscaled, gInverseView;
} // namespace
uint32_t cameraStyle = kCameraStyleDefault;

void cameraInit(CameraState* camera) {
    std::memset(camera, 0, sizeof *camera);
    camera->nearDistance = kCameraNearDefault;
    camera->farDistance = kCameraFarDefault;
    camera->projection = kCameraProjectionDefault;
    for (int16_t& s : camera->viewScale)
        s = kCameraScaleOne;
    camera->mode = int32_t(cameraStyle);
    if (camera == &gCamera) {
        camera->viewMatrix = &gViewMatrix;
        camera->viewMatrixUnscaled = &gViewMatrixUnscaled;
        camera->inverseView = &gInverseView;
    }
}

void cameraComputeFrustum(CameraState* camera) {
    // Forward plane, then the left, right, top and bottom planes through the eye at the screen edges
    // (half width 256, half height 192 at the projection distance), as unit normals in 4.12.
    const int32_t h = camera->projection;
    const int32_t edges[4][3] = {{h, 0, 256}, {-h, 0, 256}, {0, h, 192}, {0, -h, 192}};
    camera->viewSpacePlanes[0][0] = 0;
    camera->viewSpacePlanes[0][1] = 0;
    camera->viewSpacePlanes[0][2] = 4096;
    for (int i = 0; i < 4; ++i) {
        const int32_t x = edges[i][0], y = edges[i][1], z = edges[i][2];
        const int32_t len = int32_t(sqrtFixedBits(uint32_t(x * x + y * y + z * z), 0));
        for (int a = 0; a < 3; ++a)
            camera->viewSpacePlanes[i + 1][a] = int16_t(len > 0 ? edges[i][a] * 4096 / len : 0);
    }
}

void cameraUpdate(GameState*) {}

void cameraCinematicPad(GameState*) {}

void cameraUpdateFrustum(CameraState* camera) {
    // World normal = the camera-to-world rotation applied to the view-space normal.
    const MatrixRecord* toWorld = camera->inverseView;
    const SVector& p = camera->position;
    for (int i = 0; i < 5; ++i) {
        const int16_t* n = camera->viewSpacePlanes[i];
        int16_t* w = camera->viewPlanes[i / 3][i % 3];
        for (int r = 0; r < 3; ++r) {
            w[r] = toWorld == nullptr
                       ? n[r]
                       : fx::trunc16((int32_t(toWorld->m[r][0]) * n[0] + int32_t(toWorld->m[r][1]) * n[1] +
                                      int32_t(toWorld->m[r][2]) * n[2]) >>
                                     12);
        }
        camera->planeOffsets[i] = (int32_t(w[0]) * p.x + int32_t(w[1]) * p.y + int32_t(w[2]) * p.z) >> 12;
    }
}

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
