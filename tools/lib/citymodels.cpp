/*
 * Assembles the building and the boss from box segments, with the collision box and rest pose that
 * go with them. Helpers shared by the drawn and the posed side keep the two in step:
 * cityBuildingBox shapes both boxes, and cityRobotHeadHinge gives both the body's top and the
 * head's lift.
 */
#include "tools/lib/citymodels.h"

ModelSpec cityBuildingModel(const std::array<int16_t, 3>& half, int frames, uint32_t colour) {
    ModelSpec spec;
    spec.segments.push_back({}); // the root: no polygons, no vertices
    const BoxSpec box = cityBuildingBox(half); // the drawn box is the collision box
    addBoxSegment(spec, box.min, box.max, colour, 0, 0);
    spec.radius = int16_t(half[0] + half[1] + half[2]);
    if (frames < 1) return spec;
    TexturedQuadSpec quad;
    // The quad stands two units in front of the box so that they do not share a plane, and reaches
    // half of the box's height.
    const int16_t x = int16_t(half[0] / 2), front = int16_t(-half[1] - 2), top = int16_t(half[2]);
    quad.corners = {{{int16_t(-x), front, 0}, {x, front, 0}, {x, front, top}, {int16_t(-x), front, top}}};
    quad.frames.clear();
    // Frames are 16 texels wide side by side: frame 3 spans u 48 to 63. Sixteen fill the byte
    // range, a seventeenth would wrap to 0.
    for (int i = 0; i < frames; ++i)
        quad.frames.push_back(UVRect{uint8_t(i * 16), 0, uint8_t(i * 16 + 15), 255});
    addTexturedQuadSegment(spec, quad, 0);
    return spec;
}

BoxSpec cityBuildingBox(const std::array<int16_t, 3>& half) {
    BoxSpec box;
    box.min = {int16_t(-half[0]), int16_t(-half[1]), 0};
    box.max = {half[0], half[1], int16_t(2 * half[2])};
    return box;
}

int16_t cityRobotHeadHinge(int16_t height) {
    return int16_t(height * 5 / 6);
}

ModelSpec cityRobotModel(int16_t w, int16_t height, uint32_t colour) {
    ModelSpec spec;
    const int16_t legTop = int16_t(height / 3), top = cityRobotHeadHinge(height);
    // The order of these calls sets the segment numbers, and kCityRobotHeadSegment relies on the
    // head coming fourth.
    spec.segments.push_back({}); // the root
    addBoxSegment(spec, {int16_t(-w), int16_t(-w / 2), legTop}, {w, int16_t(w / 2), top}, colour, 0, 0);
    addBoxSegment(spec, {int16_t(-w), int16_t(-w / 3), 0}, {int16_t(-w / 3), int16_t(w / 3), legTop}, colour, 0, 0);
    // The head, from its hinge up; the rest pose lifts it onto the body.
    addBoxSegment(spec, {int16_t(-w / 2), int16_t(-w / 2), 0},
                  {int16_t(w / 2), int16_t(w / 2), int16_t(height - top)}, 0x20D04040, 0, 1);
    addBoxSegment(spec, {int16_t(w / 3), int16_t(-w / 3), 0}, {w, int16_t(w / 3), legTop}, colour, 0, 0);
    spec.radius = int16_t(w + height);
    return spec;
}

std::vector<std::array<int16_t, 6>> cityRobotRest(int16_t height) {
    std::vector<std::array<int16_t, 6>> rest(5, {0, 0, 0, 0, 0, 0});
    rest[kCityRobotHeadSegment] = {0, 0, cityRobotHeadHinge(height), 0, 0, 0};
    return rest;
}
