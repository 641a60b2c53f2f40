// CameraState: the camera record GameState points to. It holds what the level load, the frame, the
// renderer and the player read and write; the camera subsystem drives it each frame.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct MatrixRecord;

struct CameraState {
    SVector position;
    SVector secondPosition;
    int16_t viewAngles[3]; // tilt (about x), roll (about y), heading (about z); 12-bit
    int16_t tiltTarget, headingTarget;
    int32_t mode;
    int32_t projection;
    int32_t nearDistance;
    int32_t farDistance;
    int16_t viewScale[3];     // 4.12, 4096 by default
    MatrixRecord* viewMatrix; // with the screen scaling: every projection uses it
    MatrixRecord* viewMatrixUnscaled;
    MatrixRecord* inverseView;           // camera to world
    const int16_t (*baseOrientation)[3]; // 3 x 3, 4.12
    uint32_t identityBase;               // non-zero: the view ignores baseOrientation
    // The five view planes in view space (forward plane first), from the projection distance.
    int16_t viewSpacePlanes[5][3];
    // The same planes in world space: rows P0 (viewing direction), P1, P2 in the first block, P3, P4
    // and an unread row in the second; offsets dk = Pk . position >> 12. Every frustum test reads these.
    int16_t viewPlanes[2][3][3];
    int32_t planeOffsets[5];
    SVector freePosition;
    int16_t freeAngles[3];
    SVector savedPosition;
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
