/*
 * Lays out collision records in an ImageWriter's image and returns their offsets for the caller to
 * link. For terrain, writePolygonNormals stores indices in the polygons while one shared table
 * grows; writeNormalTable then places that table and setWorldNormals links it. For a model, the
 * sphere, box and face writers come first, and writeModelCollision gathers their offsets in a row
 * per segment. A face mesh carries its own normal table, so its indices have nothing to do with
 * the terrain's.
 */
#include "tools/lib/collisionwriter.h"

#include <cmath>

#include "game/render/worldtree.h"

namespace {

constexpr uint32_t kWorldNormals = world::kNormals;
constexpr uint32_t kModelCollision = 12;

Vec3i16 unit(double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    // A triangle without area or an edge without length gives the zero vector instead of a
    // division by zero.
    if (len == 0) return {0, 0, 0};
    return {int16_t(std::lround(x / len * 4096)), int16_t(std::lround(y / len * 4096)),
            int16_t(std::lround(z / len * 4096))};
}

void putVec(ImageWriter& w, uint32_t at, const Vec3i16& v) {
    for (int k = 0; k < 3; ++k)
        w.putI16(at + 2 * k, v[k]);
}

// Normals of a triangle in one table: face at byte `at`, edges after it.
void putTriangleNormals(ImageWriter& w, uint32_t at, const Vec3i16& a, const Vec3i16& b, const Vec3i16& c,
                        NormalTableSpec& table) {
    // Four entries are added per triangle, the face first, and their indices fill eight bytes: the
    // face at `at`, the edges at 2, 4 and 6 after it.
    const TriangleNormals n = triangleNormals(a, b, c);
    w.putI16(at, table.add(n.face));
    for (int k = 0; k < 3; ++k)
        w.putI16(at + 2 + 2 * k, table.add(n.edges[k]));
}

} // namespace

TriangleNormals triangleNormals(const Vec3i16& a, const Vec3i16& b, const Vec3i16& c) {
    const double u[3] = {double(b[0] - a[0]), double(b[1] - a[1]), double(b[2] - a[2])};
    const double v[3] = {double(c[0] - a[0]), double(c[1] - a[1]), double(c[2] - a[2])};
    // Cross product of a-b and a-c. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1), so the face is
    // (0,0,4096) and edge a-b gets (0,-4096,0), away from c.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    TriangleNormals out;
    out.face = unit(n[0], n[1], n[2]);
    const Vec3i16* p[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const Vec3i16& s = *p[k];
        const Vec3i16& e = *p[(k + 1) % 3];
        const double d[3] = {double(e[0] - s[0]), double(e[1] - s[1]), double(e[2] - s[2])};
        // edge x face normal points away from the triangle for a counter-clockwise winding
        out.edges[k] = unit(d[1] * n[2] - d[2] * n[1], d[2] * n[0] - d[0] * n[2], d[0] * n[1] - d[1] * n[0]);
    }
    return out;
}

// Equal vectors are not merged. The index is 16-bit signed, so a table must stay within 32768
// entries.
int16_t NormalTableSpec::add(const Vec3i16& v) {
    entries.push_back(v);
    return int16_t(entries.size() - 1);
}

uint32_t writeNormalTable(ImageWriter& w, const NormalTableSpec& table) {
    // Entries are 8 bytes apart though a vector takes 6; the last two bytes are not written here.
    const uint32_t at = w.place(uint32_t(8 * table.entries.size()));
    for (size_t i = 0; i < table.entries.size(); ++i)
        putVec(w, at + uint32_t(8 * i), table.entries[i]);
    return at;
}

void writePolygonNormals(ImageWriter& w, uint32_t polygon, const Vec3i16& a, const Vec3i16& b,
                         const Vec3i16& c, NormalTableSpec& table) {
    putTriangleNormals(w, polygon + 8, a, b, c, table);
}

void setWorldNormals(ImageWriter& w, uint32_t worldTree, uint32_t table) {
    w.pointer(worldTree + kWorldNormals, table);
}

uint32_t writeSphereSet(ImageWriter& w, const std::vector<CollisionSphereSpec>& spheres) {
    const uint32_t set = w.place(8);
    w.put32(set, uint32_t(spheres.size()));
    // With no spheres the record keeps its count of 0 and its pointer field is not set.
    if (spheres.empty()) return set;
    const uint32_t array = w.place(uint32_t(20 * spheres.size()));
    for (size_t i = 0; i < spheres.size(); ++i) {
        const CollisionSphereSpec& s = spheres[i];
        const uint32_t at = array + uint32_t(20 * i);
        w.put32(at, s.flags);
        w.put8(at + 4, s.number);
        w.put8(at + 5, s.cls);
        putVec(w, at + 8, s.centre);
        w.put16(at + 14, s.radius);
        // The squared radius is computed unsigned: even 65535 squared, 4294836225, fits in 32
        // bits.
        w.put32(at + 16, uint32_t(s.radius) * s.radius);
    }
    w.pointer(set + 4, array);
    return set;
}

uint32_t writeBoxList(ImageWriter& w, const std::vector<BoxSpec>& boxes) {
    const uint32_t list = w.place(8);
    w.put32(list, uint32_t(boxes.size()));
    if (boxes.empty()) return list;
    const uint32_t array = w.place(uint32_t(28 * boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const uint32_t at = array + uint32_t(28 * i);
        w.putI16(at, boxes[i].flags);
        w.put8(at + 2, boxes[i].tag);
        w.put8(at + 3, boxes[i].cls);
        putVec(w, at + 4, boxes[i].min);
        putVec(w, at + 10, boxes[i].max);
    }
    w.pointer(list + 4, array);
    return list;
}

uint32_t writeFaceMesh(ImageWriter& w, const std::vector<FaceSpec>& faces) {
    const uint32_t mesh = w.place(16);
    w.put32(mesh, uint32_t(faces.size()));
    if (faces.empty()) return mesh;
    const uint32_t array = w.place(uint32_t(16 * faces.size()));
    const uint32_t vertices = w.place(uint32_t(8 * 3 * faces.size()));
    NormalTableSpec table;
    for (size_t i = 0; i < faces.size(); ++i) {
        const FaceSpec& f = faces[i];
        const uint32_t at = array + uint32_t(16 * i);
        const Vec3i16* corners[3] = {&f.a, &f.b, &f.c};
        for (int k = 0; k < 3; ++k) {
            // Corners are not shared between faces: face 2 uses vertices 6, 7 and 8. The 16-bit
            // index allows at most 21845 faces.
            const uint16_t index = uint16_t(3 * i + k);
            putVec(w, vertices + 8u * index, *corners[k]);
            w.put16(at + 2 * k, index);
        }
        w.put16(at + 6, f.flags);
        putTriangleNormals(w, at + 8, f.a, f.b, f.c, table);
    }
    w.pointer(mesh + 4, array);
    w.pointer(mesh + 8, vertices);
    // The table can be placed only after the loop, once its final size is known.
    w.pointer(mesh + 12, writeNormalTable(w, table));
    return mesh;
}

void writeModelCollision(ImageWriter& w, uint32_t model, const std::vector<SegmentCollisionSpec>& segments) {
    // Rows follow segment order, so a segment without collision still needs an empty entry to keep
    // the later ones in place.
    const uint32_t table = w.place(uint32_t(12 * segments.size()));
    for (size_t i = 0; i < segments.size(); ++i) {
        const uint32_t at = table + uint32_t(12 * i);
        if (segments[i].spheres) w.pointer(at, segments[i].spheres);
        if (segments[i].faces) w.pointer(at + 4, segments[i].faces);
        if (segments[i].boxes) w.pointer(at + 8, segments[i].boxes);
    }
    w.pointer(model + kModelCollision, table);
}
