// Small library routines for scripts: a corner-zone classifier for a rectangular arena, two ways of
// parking the camera under object control, lace thrown at two frames of an animation, and the heading
// of the held direction buttons.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"

struct CameraState;
struct GameState;
struct Object;

// Writes the corner zone 0..3 of a point in one of the four corner regions; leaves it otherwise.
void arenaQuadrant(uint16_t* zone, int16_t x, int16_t y);
// The camera at `position` looking at `target`, in the object-controlled mode.
void cameraPlaceLookAt(const SVector& position, const SVector& target, GameState* gs);
// The camera at `position` with the rotation (tilt, roll, heading), in the object-controlled mode.
void cameraPlaceFixed(CameraState* camera, const SVector& position, const int16_t rotation[3]);
// On frames 6 and 17 of animation 0: lace at the points of the object's segment records 2 and 6.
void laceAtJointFrames(Object* obj, GameState* gs);
// The heading of the held direction buttons of the first pad (DOWN alone gives 4096), -1 for none.
int16_t padDirectionHeading(const GameState* gs);
