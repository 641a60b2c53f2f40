// MatrixRecord: a 3 x 3 rotation in 4.12, a scaled mark and a translation. The camera's view matrices
// and the segment matrices of objects are records of this shape.
#pragma once

#include <cstdint>

struct MatrixRecord {
    int16_t m[3][3]; // row-major, acting on column vectors
    int16_t scaledMark; // non-zero once the screen scaling has been applied
    int32_t t[3];
};
static_assert(sizeof(MatrixRecord) == 32);
