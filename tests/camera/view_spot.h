// Where a world point lands in the picture the camera shows: the view matrix built as the frame builds
// it (cameraMatrixSetup) and the point put through the geometry engine's perspective transform, as
// every emitter projects its vertices.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/camera/camerastate.h"
#include "game/render/geometry.h"
#include "game/render/segxform.h"

struct ViewSpot {
    int32_t x, y;  // screen point
    int32_t depth; // along the view; positive in front of the camera
};

inline ViewSpot viewSpot(CameraState* cam, const SVector& p) {
    cameraMatrixSetup(cam);
    TransformRegs& r = gTransformRegs;
    transformRegsReset();
    r.projection = cam->projection;
    r.nearLimit = cam->projection / 2;
    std::memcpy(r.rotation, cam->viewMatrix->m, sizeof r.rotation);
    std::memcpy(r.translation, cam->viewMatrix->t, sizeof r.translation);
    const int16_t v[3] = {p.x, p.y, p.z};
    uint32_t xy = 0, flags = 0;
    int32_t cue = 0;
    transformPointToScreen(v, &xy, &cue, &flags);
    return {screenX(xy), screenY(xy), r.screenZ0};
}

// The picture's centre is (256, 192) on the 512 x 384 screen.
inline bool atPictureCentre(const ViewSpot& s, int32_t pixels) {
    return s.depth > 0 && std::abs(s.x - 256) <= pixels && std::abs(s.y - 192) <= pixels;
}
