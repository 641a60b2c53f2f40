// The camera's fixed-point routines: the easing family, angle differences, vector lengths, angles
// toward a point, placing the camera on an orbit inside the 16-bit world, following the hero's motion
// and the up-matrix blend for wall walking. Angles are 12-bit.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct CameraProbe;
struct CameraState;
struct GameState;

// Easing modes.
enum CameraEase : int32_t {
    EASE_SPRING = 0,       // velocity += (difference >> 2) - velocity; no limit
    EASE_SPRING_LIMIT = 1, // the same with the velocity limited
    EASE_STEADY = 3,       // vectors: straight toward the target at the limit speed
    EASE_SETTLE = 4,       // vectors: the spring that never pulls away and never overshoots
};

// The easing family: one frame of `value` toward `target`. Speed 0 takes the target at once; a
// negative speed -s limits the velocity to 4096 / s, a positive speed is the limit itself. `accel`
// receives the frame's change of velocity.
void approach16(int32_t mode, int16_t* value, int32_t target, int16_t* velocity, int16_t* accel,
                int32_t speed);
void approach32(int32_t mode, int32_t* value, int32_t target, int32_t* velocity, int32_t* accel,
                int32_t speed);
// On 12-bit angles the short way round; the result is kept in 0..4095.
void approachAngle(int32_t mode, int16_t* angle, int32_t target, int16_t* velocity, int16_t* accel,
                   int32_t speed);
void approachVec(int32_t mode, SVector* value, const SVector& target, SVector* velocity, SVector* accel,
                 int32_t speed);

// a = b + ((a - b) x fraction >> 12) per component.
void cameraLerp(int32_t a[3], const int32_t b[3], int32_t fraction);
// Pulls the point, axis by axis, along the line toward the target onto the faces of the box where it
// lies outside; 1 when it moved.
int32_t cameraClipToWalls(const int32_t boxMin[3], const int32_t boxMax[3], int32_t point[3],
                          const int32_t target[3]);

// The length rounded to the nearest unit (any i16 vector); the second form is the pole mode's, with
// less precision before the rounding.
int32_t vecLength(const SVector& v);
int32_t vecLengthCoarse(const SVector& v);
// Each component x 4096 / length, unless the length is 0.
void vecNormalize(SVector* v);

// The short-way difference, 0..2048.
int32_t angleDistance(int32_t a, int32_t b);
// 0 equal; 1 when a lies less than half a turn above b, -1 below; at exactly half a turn 1 when
// b > a, else -1.
int32_t angleTurnSign(int32_t a, int32_t b);

// The direction from `from` to `to`: tilt = -atan2(dz, horizontal length) (-1024..1024), roll 0,
// heading = atan2(dy, dx) + 1024 (0..4095).
void anglesToPoint(int16_t out[3], const SVector& from, const SVector& to);
void headingToPoint(int16_t* out, const SVector& from, const SVector& to);
void pitchToPoint(int16_t* out, const SVector& from, const SVector& to);
// anglesToPoint in the up frame (the plain one while the wall-view flag is set).
void anglesToPointUp(const CameraState* camera, int16_t out[3], const SVector& from, const SVector& to);
// The look rotation that puts the point at the centre of the picture from where the camera is: the
// angles from the point to the camera in the up frame (anglesToPointUp), the orbit's own convention.
void cameraLookAtPoint(CameraState* camera, const SVector& point);
// The desired rotation of a camera looking at the point from where it is (the same angles), and that
// distance as the current distance and the distance target.
void cameraLookAtDistance(CameraState* camera, const SVector& point);
// Both points become the hero's position raised by 300.
void cameraPlayerFocus(GameState* gs, SVector* a, SVector* b);
// b when lock 0x80 is set or c is 0, else a x b / c.
int32_t cameraScaleDistance(const CameraState* camera, int32_t a, int32_t c, int32_t b);
// (0, 0, length) turned by the up matrix.
void cameraUpOffset(const CameraState* camera, SVector* out, int32_t length);
// The face normal turned about z by minus the heading; -atan2(y, z).
int32_t slopeTowardHeading(const SVector& normal, int32_t heading);

// The point `distance` from the centre at the orbit angles (through the up matrix unless the wall-view
// flag is set), pulled back along the line to the centre into the 16-bit world.
void cameraPlaceOnOrbit(const CameraState* camera, SVector* out, const SVector& centre,
                        const int16_t angles[3], int32_t distance);
// Where the segment from the point to the other meets solid terrain the point moves to the hit.
void cameraLineClear(SVector* point, const SVector& other);
// Sweeps the sphere from the previous point against the terrain, pushing it out of walls.
void cameraSphereSweep(CameraProbe* sphere, const SVector& previous);

// Records the hero's motion this frame and steps the smoothed lead distance.
void cameraTrackPlayerMotion(CameraState* camera, GameState* gs);

// The up-frame blend of wall walking.
void cameraSetBlendStep(CameraState* camera, int32_t angle);
void cameraBlendUp(CameraState* camera, const SVector& oldNormal, const SVector& newNormal);
void cameraSetUp(CameraState* camera, const SVector& normal);
void cameraBlendRotation(CameraState* camera);
