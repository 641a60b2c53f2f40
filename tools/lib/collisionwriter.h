// Collision records laid out in a level image: the level's collision normal table with the face and
// edge normals of terrain polygons, and the per-segment primitives of a model (sphere sets, face
// meshes, boxes).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/imagewriter.h"

using Vec3i16 = std::array<int16_t, 3>;

// Unit normals (4.12) of a triangle a, b, c wound counter-clockwise seen from its front: the face
// normal and the outward normals of the edges a-b, b-c, c-a.
struct TriangleNormals {
    Vec3i16 face;
    std::array<Vec3i16, 3> edges;
};
TriangleNormals triangleNormals(const Vec3i16& a, const Vec3i16& b, const Vec3i16& c);

// A growing normal table; add() returns the index of each vector (entry 0 is a zero vector, so that
// every index of a real normal is non-zero and its negation names the opposite normal).
struct NormalTableSpec {
    std::vector<Vec3i16> entries{Vec3i16{0, 0, 0}};
    int16_t add(const Vec3i16& v);
};
uint32_t writeNormalTable(ImageWriter& w, const NormalTableSpec& table);

// Writes the collision fields (bytes 8-15) of the polygon at `polygon` for its triangle, adding its
// normals to the table.
void writePolygonNormals(ImageWriter& w, uint32_t polygon, const Vec3i16& a, const Vec3i16& b,
                         const Vec3i16& c, NormalTableSpec& table);
// Points the WorldTree at the level's collision normal table.
void setWorldNormals(ImageWriter& w, uint32_t worldTree, uint32_t table);

struct CollisionSphereSpec {
    uint32_t flags = 0x2000; // found by probes
    uint8_t number = 0;
    uint8_t cls = 0; // strength class; 6 and above the player's attacks
    Vec3i16 centre{0, 0, 0};
    uint16_t radius = 0;
};
uint32_t writeSphereSet(ImageWriter& w, const std::vector<CollisionSphereSpec>& spheres);

struct BoxSpec {
    int16_t flags = 0x2000; // active
    Vec3i16 min{0, 0, 0}, max{0, 0, 0};
    uint8_t tag = 0; // byte 2: its number, a mark the object's own type reads (an end television's button: 1)
    uint8_t cls = 0; // byte 3: its strength class (the hero's body parts below 8)
};
uint32_t writeBoxList(ImageWriter& w, const std::vector<BoxSpec>& boxes);

// A face mesh of triangles (counter-clockwise seen from the front) with its own normal table.
struct FaceSpec {
    Vec3i16 a, b, c;
    uint16_t flags = 0;
};
uint32_t writeFaceMesh(ImageWriter& w, const std::vector<FaceSpec>& faces);

// Per segment {sphere set, face mesh, box list}, 0 for none; pointed to by the Model.
struct SegmentCollisionSpec {
    uint32_t spheres = 0, faces = 0, boxes = 0;
};
void writeModelCollision(ImageWriter& w, uint32_t model, const std::vector<SegmentCollisionSpec>& segments);
