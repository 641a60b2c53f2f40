// The geometric questions of the collision passes, the player and the scripts: where a segment first
// meets the level terrain, where it enters an axis box, where a sphere must be pushed to clear a
// point or a box, and the probe record that asks them at once against the terrain and the objects of
// chosen buckets. All arithmetic is integer: positions i16, directions 4.12, segment fractions 0..4096.
//
// Collision records of the level image (little-endian; docs/formats.md):
// - WorldPolygon bytes 8-15: i16 signed face normal index, i16 three signed edge normal indexes
//   (edges v0-v1, v1-v2, v2-v0), into the level's collision normal table; byte 16 points at the
//   polygon's record whose signal stream starts 16 bytes into it.
// - WorldTree offset 40: the collision normal table, 8 bytes an entry (i16 x, y, z, pad).
// - Model offset 12: per segment 12 bytes {sphere set, face mesh, box list}, each a pointer or 0.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/render/geometry.h"
#include "game/render/worldtree.h"

struct GameState;
struct MatrixRecord;
struct Model;
struct Object;

namespace coll {
inline constexpr uint32_t kWorldNormals = world::kNormals;
inline constexpr uint32_t kNormalBytes = world::kNormalBytes;
inline constexpr uint32_t kPolyNormal = world::kPolyCollision; // then the three edge normals
inline constexpr uint32_t kPolyEdges = world::kPolyCollision + 2;
inline constexpr uint32_t kPolySignal = 16;
inline constexpr uint32_t kSignalStream = 16; // the stream's offset in the polygon's signal record

inline constexpr uint32_t kModelCollision = 12; // Model: u32 per-segment collision table
inline constexpr uint32_t kSegCollBytes = 12;   // {sphere set, face mesh, box list}

// Sphere set {u32 count; u32 array}; CollisionSphere 20 bytes.
inline constexpr uint32_t kSphereBytes = 20;
inline constexpr uint32_t kSphereFlags = 0;     // u32
inline constexpr uint32_t kSphereKind = 4;      // i16: low byte number, high byte class
inline constexpr uint32_t kSphereCentre = 8;    // i16 x, y, z
inline constexpr uint32_t kSphereRadius = 14;   // u16
inline constexpr uint32_t kSphereRadiusSq = 16; // u32
inline constexpr uint32_t SPHERE_PROBED = 0x2000;

// Face mesh {u32 count; u32 faces; u32 vertices (8 bytes: i16 x, y, z, pad); u32 normals (8 bytes)}.
inline constexpr uint32_t kFaceBytes = 16;
inline constexpr uint32_t kFaceV0 = 0, kFaceV1 = 2, kFaceV2 = 4;
inline constexpr uint32_t kFaceFlags = 6;
inline constexpr uint32_t kFaceNormal = 8;
inline constexpr uint32_t kFaceEdges = 10;
inline constexpr uint32_t kMeshVertexBytes = 8;

// Box list {u32 count; u32 array}; Box 28 bytes.
inline constexpr uint32_t kBoxBytes = 28;
inline constexpr uint32_t kBoxFlags = 0; // i16
inline constexpr uint32_t kBoxMin = 4;   // i16 x, y, z
inline constexpr uint32_t kBoxMax = 10;  // i16 x, y, z
inline constexpr uint16_t BOX_ACTIVE = 0x2000;
} // namespace coll

// Terrain polygon flags.
enum TerrainPolyFlags : uint16_t {
    TPOLY_PLAYER_SOLID = 0x8, // solid for the player even when near-wall
    TPOLY_EXCEPT_ONLY = 0x40, // solid only when the except mask names one of its bits
    TPOLY_NEAR_WALL = 0x200,  // remembered in the owner instead of stopping the segment
    TPOLY_CROSSING = 0x400,   // crossing it from above runs its signal
    TPOLY_SHADE = 0x800,      // ground of the OBJ_ON_SHADE_POLY flag
    TPOLY_NEVER_SOLID = 0x4000,
};

// The contact kinds of a probe and of a CollisionRecord.
enum ContactKind : int16_t {
    CONTACT_NONE = 0,
    CONTACT_SPHERE = 1,
    CONTACT_FACE = 2,
    CONTACT_TERRAIN = 3,
    CONTACT_BOX = 5,
};

// An axis box as the first bytes of a box record hold it.
struct AxisBox {
    SVector min, max;
};

struct CollisionProbe {
    int32_t state; // ContactKind of the last hit, 0 nothing
    Addr32 hitPrim;
    Object* hitObject; // null for the terrain
    SVector normal;
    SVector* from;
    SVector* to;
    uint32_t flags;
    Object* owner;
    SVector contact;
};

enum ProbeFlags : uint32_t {
    PROBE_TERRAIN = 0x1,
    PROBE_QUERY_BUCKETS = 0x2, // with PROBE_BY_TABLE
    PROBE_SOLID_BUCKETS = 0x4, // alone: BucketListSolid; with PROBE_BY_TABLE: BucketListMutual
    PROBE_ALL_BUCKETS = 0x8,   // buckets 16..31
    PROBE_BY_TABLE = 0x10,
    PROBE_NO_SPHERES = 0x20,
    PROBE_SKIP_IGNORED = 0x40, // skips objects whose ObjectDef flags2 has DEF2_PROBE_IGNORED
    // Terrain polygons and model faces are hit where the probe crosses them from their front to their
    // back (a top probed from above, a wall from the side it faces); without it, from back to front.
    PROBE_FRONT_CROSSINGS = 0x80,
};

// Small vector helpers of the collision code.
inline int16_t clamp16(int64_t v) {
    return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}
inline SVector toSVector(const int32_t v[3]) {
    return SVector{clamp16(v[0]), clamp16(v[1]), clamp16(v[2])};
}
inline SVector readSVector(const uint8_t* p) {
    return SVector{rdI16(p), rdI16(p + 2), rdI16(p + 4)};
}
inline int64_t distanceSq(const SVector& a, const SVector& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y, dz = int64_t(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The pass-through signal of a polygon, run with its owner and the query that found it (null when
// none). Defaults to signalRunStream; tests may replace it to watch the calls.
using CollisionSignalFn = void (*)(Object* owner, Addr32 stream, const void* query);
extern CollisionSignalFn collisionSignalRun;

// A polygon or face normal by signed index: a negative index gives the negated entry.
void getSignedVector(int32_t index, Addr32 table, SVector* out);
Addr32 worldNormalTable(Addr32 worldTree);

// 1 with out the crossing of from -> to with the plane n . p = distance (n 4.12) when the fraction
// lies in 0..4096; 0 otherwise, and for a segment parallel to the plane.
int32_t segmentPlaneIntersect(SVector* out, const SVector& from, const SVector& to, const SVector& normal,
                              int32_t distance);
// out = the point of a -> b nearest to p (a for a zero-length segment).
void closestPointOnSegment(SVector* out, const SVector& a, const SVector& b, const SVector& p);
// The point within the box's extent on the two other axes (bounds inclusive).
int32_t segmentPlaneTestYZ(const SVector& point, const AxisBox& box);
int32_t segmentPlaneTestXZ(const SVector& point, const AxisBox& box);
int32_t segmentPlaneTestXY(const SVector& point, const AxisBox& box);
// 0, 1 or 2 crossings of from -> to with the box's faces, nearest first.
int32_t segmentVsBox(SVector* nearPoint, SVector* nearNormal, SVector* farPoint, SVector* farNormal,
                     const SVector& to, const SVector& from, const AxisBox& box);
// out = the point clamped into the box; 1 when it was inside.
int32_t clampPointToBox(SVector* out, const AxisBox& box, const SVector& point);

// A sphere {x, y, z, radius}: pushed to clear a point or a box; 1 when it moved.
struct PushSphere {
    int32_t x, y, z;
    int32_t radius;
};
int32_t spherePushFromPoint(PushSphere* sphere, const SVector& point, SVector* outNormal);
int32_t spherePushFromBox(const AxisBox& box, PushSphere* sphere, const SVector& prev, SVector* outNormal);

// Approximate length of a vector: (largest * 30 + middle * 12 + smallest * 9) of the sorted absolute
// components, not yet divided by 32.
int64_t approxLength32(int64_t dx, int64_t dy, int64_t dz);

// The nearest solid terrain polygon crossed by from -> to (null when none); a hit moves from to the
// crossing. Mode 1 crosses from behind to in front, mode 0 from in front to behind.
Addr32 terrainSegmentQuery(Addr32 worldTree, SVector* from, const SVector* to, int32_t mode, Object* owner,
                           uint32_t skipMask, uint32_t exceptMask);
// The current level's world tree (the LevelHeader's first word), 0 without a level.
Addr32 levelWorld(const GameState* gameState);
// Line of sight: mode 1, no masks; null when clear.
Addr32 terrainLineQuery(Addr32 worldTree, SVector* from, const SVector* to, Object* owner);

// The face of a mesh crossed by from -> to from behind to in front, as terrainLineQuery crosses
// polygons (the ground probe rises through the faces it stands on), or null; writes the crossing into
// from and the face normal into outNormal.
// `mode` is the crossing direction of terrainSegmentQuery: 1 from a face's back to its front, 0 the other
// way. With a frame, the faces are met as drawn in it (frameScaleTriangle).
struct SegmentFrame;
Addr32 collideModelFaces(SVector* from, const SVector* to, Addr32 mesh, SVector* outNormal, int32_t mode = 1,
                         const SegmentFrame* frame = nullptr);
// The last active box of the list whose entry prev -> point crosses; writes the entry point and normal.
Addr32 collideBoxList(SVector* point, const SVector* prev, Addr32 boxes, SVector* outNormal,
                      const SegmentFrame* frame = nullptr);

// Runs a probe record against the terrain and the objects its flags name.
void collisionProbe(CollisionProbe* probe, GameState* gameState);
// Runs a probe record against one object's primitives alone (as collisionProbe does for each object of
// its buckets): on a hit the record's state, primitive, object and contact point are set.
void collisionProbeObject(CollisionProbe* probe, Object* obj);

// The special-surface bits of a terrain polygon that ground walkers treat as a barrier.
uint16_t testFlags69(Addr32 polygon);

// Segment space: world point into the space of a segment transform (its rotation taken as rigid) and
// back.
void worldToSegment(const MatrixRecord* xform, const int32_t world[3], int32_t out[3]);
void segmentToWorld(const MatrixRecord* xform, const int32_t local[3], int32_t out[3]);

// The frame a segment is drawn in: its transform split into a rigid turn (unit columns, 1.16), the
// length of each column (the scale that axis of the segment is drawn at, 4.12) and its translation.
// Contacts with a segment are met in this frame, its primitives stretched by the scales, so that a
// scaled object or segment is met where it is drawn while lengths in the frame stay world lengths: a
// displacement found there turns back to the world unchanged in length. A transform with scaled mark 0
// is its own frame (unit scales, its rows as they stand). A segment drawn flat on an axis (a column of
// length 0) has nothing to meet: `solid` is false.
struct SegmentFrame {
    int32_t q[3][3];  // 1.16, row-major, acting on column vectors
    int32_t scale[3]; // 4.12
    int32_t largest;  // the largest of the three scales, 4.12
    int32_t t[3];
    bool scaled;
    bool solid;
};
void segmentFrame(const MatrixRecord* xform, SegmentFrame* out);
// The frame an object's segment is met in: the one it is drawn in (segmentFrame of its transform), or,
// for an object met at its model's size, the object's own turn and place without its scale.
void objectSegmentFrame(const Object* obj, uint32_t segment, SegmentFrame* out);
// The radius within which an object can be met: its model's radius times its largest scale (the drawn
// bound), or its model's radius alone for an object met at its model's size.
int32_t objectMetRadius(const Object* obj);
// World point into the frame and back; a direction of the frame into the world.
void frameFromWorld(const SegmentFrame& f, const int32_t world[3], int32_t out[3]);
void frameToWorld(const SegmentFrame& f, const int32_t local[3], int32_t out[3]);
SVector frameTurnToWorld(const SegmentFrame& f, const SVector& v);
// A segment's primitives as drawn, in its frame: points stretched by the scales, a sphere's radius by
// the largest one (the sphere then covers what is drawn), a box by its corners, a triangle by its
// corners with its face and edge normals turned to stay square to the stretched planes.
SVector frameScalePoint(const SegmentFrame& f, const SVector& p);
int32_t frameScaleRadius(const SegmentFrame& f, int32_t radius);
// A sphere set or box list: {u32 count; u32 array}.
struct CollisionList {
    uint32_t count;
    Addr32 array;
};
CollisionList collisionList(Addr32 list);
// The box of a world-tree leaf: the cube around its bounding sphere.
AxisBox worldLeafBox(const uint8_t* leaf);
// The model's per-segment collision entry (0 when the model has no table).
Addr32 segmentCollision(const Model* model, uint32_t segment, uint32_t which);
inline constexpr uint32_t kCollSpheres = 0, kCollFaces = 1, kCollBoxes = 2;

// A triangle of the terrain or of a face mesh with its normals.
struct CollisionTriangle {
    SVector p[3];
    SVector normal;
    SVector edge[3]; // outward, at v0-v1, v1-v2, v2-v0
    uint16_t flags;
};
void terrainPolygonTriangle(Addr32 worldTree, Addr32 polygon, CollisionTriangle* out);
void meshFaceTriangle(Addr32 mesh, uint32_t face, CollisionTriangle* out);
// Calls fn(polygon address, its triangle) for every polygon of a drawing-tree leaf.
template <class Fn> void forEachLeafPolygon(Addr32 worldTree, const uint8_t* leaf, Fn fn) {
    const Addr32 polys = rd32(leaf + world::kLeafPolygons);
    const int16_t count = rdI16(leaf + world::kLeafPolyCount);
    for (int16_t i = 0; i < count; ++i) {
        const Addr32 polygon = polys + uint32_t(i) * world::kPolygonBytes;
        CollisionTriangle t;
        terrainPolygonTriangle(worldTree, polygon, &t);
        fn(polygon, t);
    }
}
// n . (p - origin) >> 12 in 64 bits.
int64_t planeDot(const SVector& n, const int32_t p[3], const SVector& origin);
AxisBox frameScaleBox(const SegmentFrame& f, const AxisBox& box);
void frameScaleTriangle(const SegmentFrame& f, CollisionTriangle* t);
