/*
 * Both moves turn a step along local -y by a matrix built from the object's angles, then add it to
 * the position in 16-bit arithmetic that wraps.
 */
#include "game/objects/objmove.h"

#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/object.h"

// Products are 32-bit, so with entries of 4096 a component must stay below 524288. Three products
// of 4095 give 0 here, not the 2 of a shifted sum.
void matrixApply12(const int16_t m[3][3], const int32_t v[3], int32_t out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[r][0] * v[0]) >> 12) + ((m[r][1] * v[1]) >> 12) + ((m[r][2] * v[2]) >> 12);
}

void objectMoveForward(Object* obj, int32_t distance) {
    int32_t facing = obj->rot.z;
    if (obj->placement != nullptr) facing += obj->placement->yaw();
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixZ(facing, m);
    const int32_t v[3] = {0, -distance, 0};
    int32_t d[3];
    matrixApply12(m, v, d);
    obj->pos.x = int16_t(obj->pos.x + d[0]);
    obj->pos.y = int16_t(obj->pos.y + d[1]);
}

void objectMoveForward3D(Object* obj, int16_t speed) {
    const int16_t angles[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    int16_t m[3][3];
    rotMatrix(angles, m);
    const int32_t v[3] = {0, -int32_t(speed), 0};
    int32_t d[3];
    matrixApply12(m, v, d);
    obj->pos.x = int16_t(obj->pos.x + d[0]);
    obj->pos.y = int16_t(obj->pos.y + d[1]);
    obj->pos.z = int16_t(obj->pos.z + d[2]);
}
