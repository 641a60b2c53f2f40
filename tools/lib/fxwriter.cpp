/*
 * Builds flat models as plain specs, a square card and a disc, and writes the ObjectDef that
 * carries such models. The specs touch no image: a caller places them first and hands the
 * resulting offsets to placeEffectType.
 */
#include "tools/lib/fxwriter.h"

#include <cmath>
#include <stdexcept>

ModelSpec effectCardSpec(int16_t s, uint32_t colour, uint8_t flags, uint32_t material) {
    ModelSpec spec;
    const int16_t n = int16_t(-s);
    // Round the card from its top left seen from -y: the particle drawer makes its card of vertices 0,
    // 1, 3, 2 and gives them the texture's top left, top right, bottom left and bottom right.
    spec.vertices = {{n, 0, s, 0}, {s, 0, s, 0}, {s, 0, n, 0}, {n, 0, n, 0}};
    // Both triangles run counter-clockwise seen from -y, top left to bottom left to bottom right
    // for the first, and share the diagonal 0-2.
    spec.polygons = {{0, 3, 2, 0, flags, colour, material}, {0, 2, 1, 0, flags, colour, material}};
    ModelSegmentSpec seg;
    seg.firstPolygon = 0;
    seg.lastPolygon = 1;
    seg.firstVertex = 0;
    seg.lastVertex = 3;
    spec.segments.push_back(seg);
    // Covers the corners, which lie about 1.41 s from the centre.
    spec.radius = int16_t(s * 2);
    return spec;
}

ModelSpec shadowDiscSpec(int16_t radius, uint32_t colour, int sides) {
    if (sides < 3) throw std::invalid_argument("a disc needs three sides or more");
    ModelSpec spec;
    spec.vertices.push_back({0, 0, 0, 0});
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides;
        spec.vertices.push_back(
            {int16_t(std::lround(radius * std::cos(a))), int16_t(std::lround(radius * std::sin(a))), 0, 0});
    }
    for (int i = 0; i < sides; ++i) {
        // The rim starts at vertex 1, after the centre, and the last triangle wraps round: with 8
        // sides, i = 7 joins vertex 8 to vertex 1.
        const uint16_t a = uint16_t(1 + i), b = uint16_t(1 + (i + 1) % sides);
        spec.polygons.push_back({0, a, b, 0, 0x08, colour, 0});
    }
    ModelSegmentSpec seg;
    seg.firstPolygon = 0;
    seg.lastPolygon = uint16_t(sides - 1);
    seg.firstVertex = 0;
    // There is one vertex more than there are sides, so the last index is sides itself.
    seg.lastVertex = int16_t(sides);
    spec.segments.push_back(seg);
    spec.radius = radius;
    return spec;
}

uint32_t placeEffectType(ImageWriter& w, std::string_view name, const std::vector<uint32_t>& models) {
    if (name.size() != 8) throw std::invalid_argument("type names are 8 characters");
    const uint32_t def = w.place(52);
    w.putI16(def + 4, -1);
    w.putI16(def + 6, -1);
    w.pointer(def + 36, w.placeString(name));
    setObjectDefModels(w, def, models, {});
    return def;
}
