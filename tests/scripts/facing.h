// An object's aim as the player sees it: the bearing of its front as drawn (its model's forward axis,
// local -y, through the object's root matrix as the renderer builds it, placement turn included), the
// bearing from one point to another, and the hero's places around an aiming object that the tests walk
// through: every quadrant, off the axes, above and below.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/objects/object.h"
#include "game/render/matrixrecord.h"
#include "game/render/segxform.h"

namespace facing {

// Degrees, counter-clockwise from +x, of the ground-plane direction (dx, dy).
inline double bearingDeg(double dx, double dy) {
    return std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
}
inline double bearingDeg(const SVector& from, const SVector& to) {
    return bearingDeg(double(to.x) - from.x, double(to.y) - from.y);
}
// The ground-plane bearing of the object's local axis (x, y) as drawn.
inline double axisDeg(const Object* obj, int x, int y) {
    MatrixRecord root{};
    objectRootTransform(obj, &root);
    return bearingDeg(double(root.m[0][0]) * x + double(root.m[0][1]) * y,
                      double(root.m[1][0]) * x + double(root.m[1][1]) * y);
}
// The bearing the object's drawn front (its model's forward axis, local -y) points along.
inline double frontDeg(const Object* obj) {
    return axisDeg(obj, 0, -1);
}
// |a - b| folded into 0..180.
inline double offDeg(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}
// How far an aim may miss.
inline constexpr double kToleranceDeg = 3.0;

// The hero's offset from the aiming object.
struct Around {
    const char* name;
    int16_t dx, dy, dz;
};
inline constexpr Around kAround[] = {
    {"AheadRightAbove", 620, 270, 300},
    {"LeftAheadBelow", -350, 590, -250},
    {"BehindLeftAbove", -560, -410, 180},
    {"RightBehindBelow", 230, -660, -320},
};
// Placement yaws: none, and two turns that are not quarter turns.
inline constexpr int16_t kPlacementYaws[] = {0, 700, 2900};

} // namespace facing
