// CameraState: the camera record GameState points to. It holds what the level load, the frame, the
// renderer, the player and the object scripts read and write; the camera subsystem drives it each
// frame. All angles are 12-bit (4096 a turn), distances in world units, fractions 4.12.
//
// The camera's rotation (and the desired, target and look rotations) hold the angles of the direction
// from the point looked at to the camera: tilt about x, roll, heading about z. A negative tilt puts the
// camera above what it looks at.
#pragma once

#include <cstdint>

#include "game/objects/object.h"
#include "platform/sys/addr32.h"
#include "game/render/geometry.h"

struct MatrixRecord;
struct Object;

inline constexpr int kCameraStackDepth = 8;
inline constexpr int kCameraDistanceStackDepth = 8;
inline constexpr int kCameraValueSlots = 38;
inline constexpr int kCameraLookPoses = 10;
inline constexpr int kCameraProbes = 3;

// A sphere of the line-of-sight test.
struct CameraProbe {
    SVector point;
    int16_t radius;
    int32_t radiusSq;
};

// What a pole-mode entry of the mode stack keeps.
struct CameraPoleSnapshot {
    int16_t x, y, bottom, top;
    int32_t minDistance, maxDistance; // value slots 7 and 8
};

// What a cinematic entry of the mode stack keeps.
struct CameraCinematicSnapshot {
    SVector position, lookAt, splineWork, desiredPosition, lookAtTarget, orbitCentre;
    int16_t rotation[3];
    int16_t desiredRotation[3];
    int16_t tiltTarget, rollTarget, headingTarget;
    int32_t distanceVelocity, distanceAccel;
    int32_t leadDistance;
    Addr32 positionSpline, lookAtSpline;
};

// The eight-deep stack of modes to return to; the oldest entry is dropped when a ninth is pushed.
struct CameraModeStack {
    int32_t depth; // -1 empty
    int32_t mode[kCameraStackDepth];
    int32_t arg[kCameraStackDepth]; // the wall-view flag at push time
    SVector turnPosition;           // the player's position at the last pad turn or re-aim
    uint32_t turnFrame;             // and the frame count then
    CameraPoleSnapshot pole[kCameraStackDepth];
    CameraCinematicSnapshot cinematic[kCameraStackDepth];
};

// A settle: eases one value back to a stored target over several frames.
enum CameraSettleState : uint32_t {
    CAMERA_SETTLE_IDLE = 0,
    CAMERA_SETTLE_RUNNING = 3,
};

struct CameraState {
    // Pose.
    SVector position;
    int16_t snapCount; // frames during which the position jumps instead of easing
    int16_t rotation[3];
    SVector secondPosition; // the desired position: where the mode asks the camera to be
    int16_t snapCount2;
    int16_t desiredRotation[3];
    uint16_t headingCopy;
    int16_t viewAngles[3]; // the look rotation: the view matrix is built from it
    uint16_t headingCopy2;

    // Projection.
    int32_t projection;
    int32_t screenWidth, screenHeight;
    SVector lookAt;
    int32_t distance; // from the look-at point to the camera
    int32_t nearDistance;
    int32_t farDistance;

    // The five view planes in camera space (near, top, right, left, bottom), from the projection
    // distance; and in world space: rows P0 (the near plane), P1, P2 in the first block, P3, P4 and a
    // zero row in the second, with offsets dk = Pk . position >> 12. Every frustum test reads these.
    int16_t viewSpacePlanes[5][3];
    int16_t viewPlanes[2][3][3];
    int32_t planeOffsets[5];

    // Matrices. The renderer fills the three view records each frame; the base orientation points at
    // the up matrix, which tilts the orbit while the hero walks on walls.
    int16_t viewScale[3];     // 4.12, 4096 by default
    MatrixRecord* viewMatrix; // with the screen scaling: every projection uses it
    MatrixRecord* viewMatrixUnscaled;
    MatrixRecord* inverseView; // camera to world
    const int16_t (*baseOrientation)[3];
    // The wall-view flag (value slot 31): while set the view, the orbit and the aim angles ignore the
    // up matrix. Requests 10 and 11 and pole mode set and clear it.
    int32_t identityBase;
    int16_t upMatrix[3][3];
    int16_t upStart[4], upTarget[4]; // quaternions the up matrix is blended between
    int16_t blendFraction, blendStep;
    int16_t movementFrame[3][3]; // the hero's wall-mode movement frame
    int32_t steerByStickAngle;
    int32_t wallEntry;

    // Follow tuning and state.
    int16_t turned;     // the pad turned the camera this frame
    int16_t turnedLast; // and last frame
    int16_t radius;
    int32_t radiusSq;
    Addr32 target; // camera marker or pole record of the level image
    int32_t mode;
    uint32_t smooth;
    int32_t leadDistance; // the smoothed lead distance
    int32_t leadVelocity, leadAccel;
    uint16_t storedHeading; // applied when a snap of 3 frames starts in the follow modes
    int16_t tiltTarget, rollTarget, headingTarget;
    SVector positionVelocity, positionAccel;
    int16_t headingSettleVelocity, headingSettleAccel;
    int16_t tiltSettleVelocity, tiltSettleAccel;
    int32_t distanceVelocity, distanceAccel;
    int32_t settleDistanceVelocity, settleDistanceAccel;
    int32_t distanceTarget;
    uint16_t savedTilt, savedHeading;
    int32_t distanceDepth; // -1 empty
    int32_t distanceStack[kCameraDistanceStackDepth];
    uint32_t lock;
    uint16_t settleTilt, settleHeading;
    uint32_t settlePosition, settleHeadingState, settleTiltState, settleDistanceState;
    int32_t settleDistance;
    int32_t lookFrames;
    uint32_t zoom; // 0..2
    int16_t lookPitch, lookYaw;
    int32_t lookSavedDistance;
    // The ten head entries of the hero's look pose (the hero's `playerSetLookPose` fills them): rotation
    // x, y, z and a code (segment, 0x1000 a second rotation, 0xFFFF the end), as the hero's pose lists.
    PointEntry lookPose[kCameraLookPoses];
    SVector playerPrevious, playerCurrent, playerMotion;
    int16_t playerMotionLength;
    int16_t reaim; // semi-automatic: swing back behind the hero
    int16_t poleX, poleY, poleTop, poleBottom;
    int32_t lastPlayerMode; // the hero's movement mode last frame

    // The working points of the modes.
    int16_t easedRotation[3];
    int16_t easedVelocity[3], easedAccel[3];
    SVector lookAtTarget, lookAtVelocity, lookAtAccel;
    SVector orbitCentre, orbitCentreTarget, orbitVelocity, orbitAccel;
    int16_t turnBlock; // the obstruction turned the heading: no pad turning this frame
    int32_t heroMoved; // 1 after the debug checkpoint warp moved the hero, 0 after its pending move
    SVector splineWork, lookAtWork;
    SVector storedSplinePoint;
    Object* focusObject; // when set the modes look at it instead of the hero

    // The follow modes: the hero's heading as the camera follows it (late, see cameraFollowUpdate),
    // the slope tilt of the ground under the hero, the obstruction reaction's memory and the focus
    // sphere of last frame.
    int16_t laggedHeading;
    int16_t lagFrames;
    int16_t slopeTilt, slopeTiltTarget, slopeVelocity, slopeAccel;
    int16_t tiltOffset;   // added to the eased tilt for the line-of-sight probe
    int16_t lastTurnSide; // of the last obstruction turn: CAMERA_TURNED_UP or CAMERA_TURNED_DOWN
    int32_t closeFrames;  // frames the obstruction has held the camera closer than 761
    SVector obstructionPlayer;
    SVector lastFocus;

    // The automatic view: the heading behind the hero it turns toward and its turn speed, the focus
    // sphere of last frame, and the history cameraAutoChanged compares.
    int16_t behindHeading, previousBehindHeading;
    int32_t autoTurnSpeed;
    SVector autoLastFocus;
    SVector historyPlayer[2];
    int16_t historyRotation[2][3];
    int32_t historyDistance[2];
    // The LOOK view's history, kept by cameraLookChanged: hero position, rotation targets, preset target.
    SVector lookHistoryPlayer[2];
    int16_t lookHistoryRotation[2][3];
    int32_t lookHistoryPreset[2];

    // The semi-automatic view: the swing-behind idle counter, the following state, the horizontal
    // reach of the camera, a short history of headings, and what its last line-of-sight test found.
    SVector previousDesiredPosition, previousLookAt;
    int32_t idleFrames;
    int16_t swingDone;
    int16_t following;
    int32_t followingFrames;
    int16_t followingHeading;
    int16_t headingHistory[4];
    int32_t reach, previousReach;
    SVector semiLastPlayer, semiLastFocus;
    int16_t semiLastHit;        // the last line-of-sight test met a wall
    int16_t semiLastReaction;   // the last obstruction reaction turned the heading
    int32_t semiTargetVelocity, semiTargetAccel;

    // The fixed mode: its angles, the distance target it replaced and its look-at offset.
    int16_t fixedAngles[4]; // tilt, roll, heading, a word not read
    int32_t savedDistanceTarget;
    int16_t fixedOffset[3];

    // The value slots of the event language (see cameraSetValue); slot 31 lives in identityBase.
    int32_t values[kCameraValueSlots];

    // Timers and effects.
    uint32_t timer;
    int32_t shakeFrames, shakeAmplitude;
    Addr32 positionSpline, lookAtSpline; // records: a KeyTrack, then its cursor from byte 16
    CameraProbe probes[kCameraProbes];   // focus, ray start, ray end
    uint32_t refuseCount;
    int16_t ltHold, rtHold;
    int16_t headingTurning;
    int16_t lookArmed;
    int16_t iconCount;
    uint32_t baseProjection;

    CameraModeStack stack;

    // Used by the renderer, the frame and the player.
    SVector freePosition;
    int16_t freeAngles[3];
    SVector savedPosition;
    int16_t heightWords[2]; // the hero's z when landing and when its wall mode ends
    int32_t levelWords[2];  // cleared at each level load
    int16_t tintCounter;    // while above 0 the frame links the tint packet

    // The rocket the hero rides, set by the ride-on rocket while he is on board and cleared when it
    // goes; the camera itself does not read it. Cleared with the rest of the record at each level load.
    Object* rideObject;
};
