// The camera record, as far as the text printer and the screen transitions use it; the camera itself
// is built elsewhere.
#pragma once

#include <cstdint>

inline constexpr int32_t kDefaultProjection = 320;
inline constexpr int16_t kUnitViewScale = 4096;

struct CameraState {
    int32_t projection;   // projection distance, 320 by default
    int16_t viewScale[3]; // x, y, z factors (4.12) on the rows of the view matrix, 4096 by default
};
