// Straight moves of an object along its own forward axis, local -y: in the ground plane by its facing
// (its yaw plus its placement's yaw), or in three dimensions by its full rotation.
#pragma once

#include <cstdint>

struct Object;

// x and y grow by (0, -distance) turned by the facing; a negative distance moves backward.
void objectMoveForward(Object* obj, int32_t distance);
// x, y and z grow by (0, -speed, 0) turned by the object's x, y and z angles.
void objectMoveForward3D(Object* obj, int16_t speed);
// The 4.12 matrix times a vector, each product shifted down by 12 before the sum.
void matrixApply12(const int16_t m[3][3], const int32_t v[3], int32_t out[3]);
