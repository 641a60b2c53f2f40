// The camera record as the renderer reads it: position and view angles, the view scales, the base
// orientation, the free camera, the three matrix records the frame fills, and the world view planes
// the culling tests use. The camera subsystem owns the record and keeps these fields up to date.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct MatrixRecord;

struct CameraState {
    SVector position;
    SVector position2;
    int16_t viewAngles[3]; // tilt (about x), roll (about y), heading (about z); 12-bit
    int32_t projection;
    int32_t nearDistance;
    int32_t farDistance;
    int16_t viewScale[3];     // 4.12, 4096 by default
    MatrixRecord* viewMatrix; // with the screen scaling: every projection uses it
    MatrixRecord* viewMatrixUnscaled;
    MatrixRecord* inverseView;           // camera to world
    const int16_t (*baseOrientation)[3]; // 3 x 3, 4.12
    uint32_t identityBase;               // non-zero: the view ignores baseOrientation
    // World-space view planes: rows P0 (viewing direction), P1, P2 in the first block, P3, P4 and an
    // unread row in the second; offsets dk = Pk . position >> 12.
    int16_t viewPlanes[2][3][3];
    int32_t planeOffsets[5];
    SVector freePosition;
    int16_t freeAngles[3];
    SVector savedPosition;
};
