// CameraState: the camera record GameState points to. Only the fields the renderer reads are here; the
// camera's own modes, targets and smoothing words join them when the camera is built.
#pragma once

#include <cstdint>

struct MatrixRecord;

struct CameraState {
    int16_t position[3]; // world units
    int32_t projection;  // projection distance, 320 by default
    int32_t nearDistance;
    int32_t farDistance; // 12000 by default
    // World-space view-plane normals (4.12) as two 3 x 3 blocks: rows P0 (the viewing direction), P1,
    // P2, then P3, P4 and a row that is not read.
    int16_t viewPlanes[2][3][3];
    int32_t planeOffsets[5]; // Pk . position >> 12, recomputed by the camera each frame
    MatrixRecord* viewMatrix;
    // Read and written by the screen transitions, the big-font pass and the warp sequence.
    int16_t viewScale[3]; // x, y, z factors (4.12) on the rows of the view matrix, 4096 by default
    int16_t tiltTarget, headingTarget;
    uint32_t lock; // 0x200: the warp sequence leaves the hero's mode alone
    int32_t mode;
    int32_t distanceTarget;
    // Fixed mode: the mode and distance target it replaced, its angles and look-at offset.
    int32_t pushedMode;
    int32_t savedDistanceTarget;
    int16_t fixedAngles[4]; // tilt, roll, heading, a word not read
    int16_t fixedOffset[3];
};
