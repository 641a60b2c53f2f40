/*
 * Copies a camera's distance, fixed offsets and view angles into 32-bit words and back; without a
 * camera the read gives zeros and the write does nothing.
 */
#include "game/scripts/unreg/touches.h"

#include "game/camera/camerastate.h"

namespace unreg {

CameraViewWords cameraViewWords(const CameraState* camera) {
    CameraViewWords w{};
    if (camera == nullptr) return w;
    w.view = camera->distance;
    for (int k = 0; k < 3; ++k) {
        w.offsets[k] = camera->fixedOffset[k];
        w.angles[k] = camera->viewAngles[k];
    }
    return w;
}

void cameraSetViewWords(CameraState* camera, const CameraViewWords& w) {
    if (camera == nullptr) return;
    camera->distance = w.view;
    for (int k = 0; k < 3; ++k) {
        // Only the low 16 bits are kept: 65537 would arrive as 1.
        camera->fixedOffset[k] = int16_t(w.offsets[k]);
        camera->viewAngles[k] = int16_t(w.angles[k]);
    }
}

} // namespace unreg
