// Orientation tests and looping flight for swooping creatures: where the player lies relative to an
// object's own axes, points along its local vertical, one step of a vertical loop about a pivot, and
// easing its height. They keep no state: each reads the object (and the player) and either answers or
// writes the object's position and angles.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct GameState;
struct MatrixRecord;
struct Object;

// Segment `i` of the hero's last transforms; null without a hero, transforms or such a segment.
const MatrixRecord* heroSegmentXform(const GameState* gs, int32_t i);
// The object's angles from a rotation matrix.
void objectSetRotationFromMatrix(Object* obj, const int16_t m[3][3]);
// Turns a 12-bit angle toward `target` by up to `step`, wrapped to 0..4095.
void turnAngleWrapped(int16_t* angle, int32_t target, int32_t step);

int32_t objectIsFlipped(const Object* obj);
// Masks the x and y angles to 0..4095 and stores them back; 1 when both are then 0.
int32_t objectIsUpright(Object* obj);
int32_t objectPlayerOnSide(const Object* obj, const GameState* gs);
int16_t objectApproachSpeed(const Object* obj, const GameState* gs, int16_t base, int16_t minimum, int16_t yaw);
int32_t objectPlayerAhead(const Object* obj, const GameState* gs);
int32_t objectPlayerAheadFlat(const Object* obj, const GameState* gs);
SVector* objectPointAlongUp(SVector* out, const Object* obj, int16_t distance);
SVector* objectPointAlongDown(SVector* out, const Object* obj, int16_t distance);
// One step of a vertical loop about the object's own x axis; the pivot (x, y packed low and high, then z)
// lies `arm` units along its local up axis (backward) or down axis (forward).
void objectLoopBackward(Object* obj, uint32_t pivotXY, int16_t pivotZ, int16_t arm, int16_t step);
void objectLoopForward(Object* obj, uint32_t pivotXY, int16_t pivotZ, int16_t arm, int16_t step);
void objectApproachHeight(Object* obj, int16_t target, int16_t step);
