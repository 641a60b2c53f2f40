/*
 * Finds where a line segment or a sphere's centre meets terrain, model faces, spheres and boxes,
 * in integer coordinates with 4.12 directions. collisionProbe runs the terrain query first, which
 * pulls the probe's from up to the crossing, then tests the rest against objects in the chosen
 * buckets, where a later hit overwrites an earlier one. For each object segment the probe is
 * turned into a SegmentFrame, the primitives are stretched to their drawn size, and a hit is
 * turned back to the world. Terrain and mesh faces share one triangle test.
 */
#include "game/objects/collision.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"

using namespace coll;

// terrainSegmentQuery starts the stream of a crossed TPOLY_CROSSING polygon through this pointer,
// in the middle of its walk.
CollisionSignalFn collisionSignalRun = signalRunStream;

namespace {

// The shift takes the 4.12 normal back to whole units and rounds downward, so a point a fraction
// behind a plane gives -1 while one a fraction in front gives 0. The sign tests on plane distances
// depend on this.
int64_t dot3(const SVector& n, int64_t x, int64_t y, int64_t z) {
    return (int64_t(n.x) * x + int64_t(n.y) * y + int64_t(n.z) * z) >> 12;
}

// Which side of an inner node's plane p lies on: (n . p >> 12) - d.
int64_t nodeSide(const uint8_t* node, const SVector& p) {
    const SVector n = readSVector(node + world::kNodeNormal);
    return dot3(n, p.x, p.y, p.z) - rdI32(node + world::kNodePlaneD);
}

// A cheap rejection only: false does not prove contact, since a slanting segment can pass a corner
// of the box. Touching a face does not count as beyond it.
bool bothBeyondOneSide(const AxisBox& b, const SVector& p, const SVector& q) {
    return (p.x < b.min.x && q.x < b.min.x) || (p.x > b.max.x && q.x > b.max.x) ||
           (p.y < b.min.y && q.y < b.min.y) || (p.y > b.max.y && q.y > b.max.y) ||
           (p.z < b.min.z && q.z < b.min.z) || (p.z > b.max.z && q.z > b.max.z);
}

// Edge dots below 9: inside with a tolerance of 8 units.
bool insideTriangle(const CollisionTriangle& t, const SVector& p) {
    // Each edge vector points outward, so a positive dot is outside. edge[0] and edge[2] are both
    // measured from p[0], edge[1] from p[1]; a different corner would shift the edge's line.
    const int32_t q[3] = {p.x, p.y, p.z};
    return planeDot(t.edge[0], q, t.p[0]) < 9 && planeDot(t.edge[1], q, t.p[1]) < 9 &&
           planeDot(t.edge[2], q, t.p[0]) < 9;
}

// A segment against one triangle's plane: 1 with the crossing point when it crosses in the mode's
// direction inside the triangle.
bool segmentCrossesTriangle(const CollisionTriangle& t, const SVector& from, const SVector& to, int32_t mode,
                            SVector* crossing) {
    const int32_t f[3] = {from.x, from.y, from.z};
    const int32_t e[3] = {to.x, to.y, to.z};
    const int64_t a = planeDot(t.normal, f, t.p[0]);
    const int64_t b = planeDot(t.normal, e, t.p[0]);
    // Mode 1 accepts a passage from behind to the front, other modes from the front to behind.
    // Ending on the plane counts, starting on it does not: in mode 1, a = -5 with b = 0 crosses, a
    // = 0 with b = 3 does not.
    const bool crosses = mode == 1 ? (a < 0 && b >= 0) : (a >= 1 && b <= 0);
    if (!crosses) return false;
    const int32_t distance = int32_t(dot3(t.normal, t.p[0].x, t.p[0].y, t.p[0].z));
    // This can still refuse after the sign test passed, because it rounds each dot product
    // separately while planeDot subtracts the corner before rounding.
    if (!segmentPlaneIntersect(crossing, from, to, t.normal, distance)) return false;
    return insideTriangle(t, *crossing);
}

} // namespace

// The leaf stores a centre and one radius, so its box is a cube: centre 100 with radius 300 spans
// -200 to 400, held to the 16-bit range.
AxisBox worldLeafBox(const uint8_t* leaf) {
    const SVector c = readSVector(leaf + world::kNodeCentre);
    const int32_t r = rd16(leaf + world::kNodeRadius);
    return AxisBox{{clamp16(c.x - r), clamp16(c.y - r), clamp16(c.z - r)},
                   {clamp16(c.x + r), clamp16(c.y + r), clamp16(c.z + r)}};
}

CollisionList collisionList(Addr32 list) {
    const uint8_t* l = ptr32<uint8_t>(list, 8);
    return CollisionList{rd32(l), rd32(l + 4)};
}

// Signed distance of p from the plane through origin, positive on the side n points to. The
// subtraction is done in 64 bits, so 32-bit points cannot overflow it.
int64_t planeDot(const SVector& n, const int32_t p[3], const SVector& origin) {
    return dot3(n, int64_t(p[0]) - origin.x, int64_t(p[1]) - origin.y, int64_t(p[2]) - origin.z);
}

// The sign of the index chooses the direction: -7 reads entry 7 and reverses it, so opposite
// normals share one entry. The clamp is needed because the negative of -32768 does not fit. A null
// table gives a zero vector, whose plane distances are all 0, and segmentCrossesTriangle then
// finds no crossing.
void getSignedVector(int32_t index, Addr32 table, SVector* out) {
    if (table == 0) {
        *out = SVector{0, 0, 0};
        return;
    }
    const int32_t i = index < 0 ? -index : index;
    const SVector v = readSVector(ptr32<uint8_t>(table + uint32_t(i) * kNormalBytes, 6));
    *out = index < 0 ? SVector{clamp16(-v.x), clamp16(-v.y), clamp16(-v.z)} : v;
}

Addr32 worldNormalTable(Addr32 worldTree) {
    return rd32(ptr32<uint8_t>(worldTree, world::kWorldTreeBytes) + kWorldNormals);
}

void terrainPolygonTriangle(Addr32 worldTree, Addr32 polygon, CollisionTriangle* out) {
    const uint8_t* wt = ptr32<uint8_t>(worldTree, world::kWorldTreeBytes);
    const Addr32 vertices = rd32(wt + world::kVertices);
    const Addr32 normals = rd32(wt + kWorldNormals);
    const uint8_t* poly = ptr32<uint8_t>(polygon, world::kPolygonBytes);
    for (int k = 0; k < 3; ++k)
        out->p[k] = readSVector(ptr32<uint8_t>(vertices + rd16(poly + 2 * k) * world::kVertexBytes, 6));
    out->flags = rd16(poly + world::kPolyFlags);
    // Normal and edge indexes must be read signed, for getSignedVector takes the direction from
    // the sign; the vertex indexes above are unsigned.
    getSignedVector(rdI16(poly + kPolyNormal), normals, &out->normal);
    for (int k = 0; k < 3; ++k)
        getSignedVector(rdI16(poly + kPolyEdges + 2 * k), normals, &out->edge[k]);
}

// Fills the same triangle form as terrainPolygonTriangle, from the mesh's own face, vertex and
// normal arrays. The face number is not checked here and must be below the mesh's count.
void meshFaceTriangle(Addr32 mesh, uint32_t face, CollisionTriangle* out) {
    const uint8_t* m = ptr32<uint8_t>(mesh, 16);
    const uint8_t* f = ptr32<uint8_t>(rd32(m + 4) + face * kFaceBytes, kFaceBytes);
    const Addr32 vertices = rd32(m + 8);
    const Addr32 normals = rd32(m + 12);
    for (int k = 0; k < 3; ++k)
        out->p[k] = readSVector(ptr32<uint8_t>(vertices + rd16(f + 2 * k) * kMeshVertexBytes, 6));
    out->flags = rd16(f + kFaceFlags);
    getSignedVector(rdI16(f + kFaceNormal), normals, &out->normal);
    for (int k = 0; k < 3; ++k)
        getSignedVector(rdI16(f + kFaceEdges + 2 * k), normals, &out->edge[k]);
}

int32_t segmentPlaneIntersect(SVector* out, const SVector& from, const SVector& to, const SVector& normal,
                              int32_t distance) {
    const int64_t a = dot3(normal, from.x, from.y, from.z);
    const int64_t b = dot3(normal, to.x, to.y, to.z);
    // Equal distances mean the segment runs parallel to the plane; leaving here also keeps den
    // from being zero.
    if (a == b) return 0;
    const int64_t num = int64_t(distance) - a, den = b - a;
    // t serves only to test that the crossing lies between the ends, both included. For y from
    // -100 to 50 and a plane at 0, num is 100 and den 150, so t is 2730: the exact ratio gives y =
    // 0, where the fraction would give -1.
    const int64_t t = num * 4096 / den;
    if (t < 0 || t > 4096) return 0;
    // The point from the exact ratio rather than the 12-bit fraction: a probe from far below a floor
    // then lands on it, not a unit under it.
    out->x = clamp16(from.x + (int64_t(to.x) - from.x) * num / den);
    out->y = clamp16(from.y + (int64_t(to.y) - from.y) * num / den);
    out->z = clamp16(from.z + (int64_t(to.z) - from.z) * num / den);
    return 1;
}

// Projects p onto the line and holds the fraction t to 0..4096, so points beyond an end give that
// end. For a at 0, b at x = 100 and p at (25, 40, 0), t is 2500 * 4096 / 10000 = 1024 and the
// result is x = 25. Equal ends leave t at 0 and give a.
void closestPointOnSegment(SVector* out, const SVector& a, const SVector& b, const SVector& p) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y, dz = int64_t(b.z) - a.z;
    const int64_t len2 = dx * dx + dy * dy + dz * dz;
    int64_t t = 0;
    if (len2 != 0) {
        const int64_t along =
            dx * (int64_t(p.x) - a.x) + dy * (int64_t(p.y) - a.y) + dz * (int64_t(p.z) - a.z);
        t = std::clamp<int64_t>(along * 4096 / len2, 0, 4096);
    }
    *out =
        SVector{clamp16(a.x + (dx * t >> 12)), clamp16(a.y + (dy * t >> 12)), clamp16(a.z + (dz * t >> 12))};
}

// These three tests leave out the axis of the face being tested, as rounding may have put the
// crossing a unit off that face. Bounds are inclusive.
int32_t segmentPlaneTestYZ(const SVector& p, const AxisBox& b) {
    return p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}
int32_t segmentPlaneTestXZ(const SVector& p, const AxisBox& b) {
    return p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z;
}
int32_t segmentPlaneTestXY(const SVector& p, const AxisBox& b) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

// Returns 0, 1 or 2 for no crossing, the near one, or near and far, counted from `from`; note that
// `to` comes first in the parameters. Outputs not covered by the result stay unwritten. With x
// from -100 to 300 and a box of 0 to 100, the min face is met at t = 1024 (x = 0) and the max face
// at t = 2048 (x = 100).
int32_t segmentVsBox(SVector* nearPoint, SVector* nearNormal, SVector* farPoint, SVector* farNormal,
                     const SVector& to, const SVector& from, const AxisBox& box) {
    using PlaneTest = int32_t (*)(const SVector&, const AxisBox&);
    struct Slab {
        int axis;
        bool max;
        PlaneTest test;
    };
    static constexpr Slab kSlabs[6] = {
        {0, false, segmentPlaneTestYZ}, {0, true, segmentPlaneTestYZ},  {1, false, segmentPlaneTestXZ},
        {1, true, segmentPlaneTestXZ},  {2, false, segmentPlaneTestXY}, {2, true, segmentPlaneTestXY},
    };
    const int16_t f[3] = {from.x, from.y, from.z};
    const int16_t e[3] = {to.x, to.y, to.z};
    const int16_t lo[3] = {box.min.x, box.min.y, box.min.z};
    const int16_t hi[3] = {box.max.x, box.max.y, box.max.z};
    int found = 0;
    int64_t nearT = 0, farT = 0;
    for (const Slab& s : kSlabs) {
        const int64_t step = int64_t(e[s.axis]) - f[s.axis];
        // A segment that does not move along this axis cannot pass through its faces, and step is
        // the divisor below.
        if (step == 0) continue;
        const int64_t plane = s.max ? hi[s.axis] : lo[s.axis];
        const int64_t t = ((plane - f[s.axis]) * 4096) / step;
        if (t < 0 || t > 4096) continue;
        SVector p{clamp16(f[0] + ((int64_t(e[0]) - f[0]) * t >> 12)),
                  clamp16(f[1] + ((int64_t(e[1]) - f[1]) * t >> 12)),
                  clamp16(f[2] + ((int64_t(e[2]) - f[2]) * t >> 12))};
        // The point lies on the face's endless plane; it counts only within the face itself.
        if (!s.test(p, box)) continue;
        SVector n{0, 0, 0};
        int16_t* nc = s.axis == 0 ? &n.x : s.axis == 1 ? &n.y : &n.z;
        *nc = s.max ? 4096 : -4096;
        if (found == 0) {
            *nearPoint = p, *nearNormal = n, nearT = t, found = 1;
        } else if (t < nearT) {
            // The old near crossing becomes the far one only while it is the sole crossing; with
            // two found, the stored far one already lies beyond it.
            if (found == 1) *farPoint = *nearPoint, *farNormal = *nearNormal, farT = nearT;
            *nearPoint = p, *nearNormal = n, nearT = t, found = 2;
        } else if (found == 1 || t > farT) {
            *farPoint = p, *farNormal = n, farT = t, found = 2;
        }
    }
    return found;
}

// Returns 1 when p is inside the box or on its surface, and otherwise leaves the nearest point of
// the box in out. Each min must not exceed its max, as std::clamp requires.
int32_t clampPointToBox(SVector* out, const AxisBox& b, const SVector& p) {
    *out = SVector{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y),
                   std::clamp(p.z, b.min.z, b.max.z)};
    return out->x == p.x && out->y == p.y && out->z == p.z;
}

// Approximates 32 times the length from the sorted components without a root, so callers shift
// right by 5: (300, 400, 0) gives 15600, then 487 against a true 500.
int64_t approxLength32(int64_t dx, int64_t dy, int64_t dz) {
    int64_t v[3] = {std::llabs(dx), std::llabs(dy), std::llabs(dz)};
    std::sort(v, v + 3);
    return v[2] * 30 + v[1] * 12 + v[0] * 9;
}

int32_t spherePushFromPoint(PushSphere* s, const SVector& point, SVector* outNormal) {
    const int64_t dx = int64_t(s->x) - point.x, dy = int64_t(s->y) - point.y, dz = int64_t(s->z) - point.z;
    const int64_t r = s->radius;
    // Overlap is decided on exact squares; the approximate length is used only for the push.
    if (dx * dx + dy * dy + dz * dz >= r * r) return 0;
    const int64_t len32 = approxLength32(dx, dy, dz);
    // A one-unit offset along a single axis also ends up as 0 here (30 >> 5), and is then treated
    // as coincident.
    const int64_t len = len32 >> 5;
    if (len == 0) return 0; // coincident centres: no direction to push along
    *outNormal = SVector{clamp16(dx * 4096 / len), clamp16(dy * 4096 / len), clamp16(dz * 4096 / len)};
    // Moves the centre out along its offset to about the radius. As len is approximate the
    // distance is too: an offset of 50 with radius 100 has len 46 and lands at 108.
    s->x = int32_t(point.x + dx * r * 32 / (len * 32));
    s->y = int32_t(point.y + dy * r * 32 / (len * 32));
    s->z = int32_t(point.z + dz * r * 32 / (len * 32));
    return 1;
}

int32_t spherePushFromBox(const AxisBox& box, PushSphere* s, const SVector& prev, SVector* outNormal) {
    const SVector c{clamp16(s->x), clamp16(s->y), clamp16(s->z)};
    SVector clamped;
    // Only the sphere's centre is tested; a sphere that merely overlaps the box with its rim is
    // not pushed.
    if (!clampPointToBox(&clamped, box, c)) return 0;
    SVector nearP, nearN, farP, farN;
    if (segmentVsBox(&nearP, &nearN, &farP, &farN, c, prev, box) != 0) {
        *outNormal = nearN;
        // The centre goes to the point where its path entered the box, then outward by the radius.
        // The normal is 4096 or -4096 on one axis, so the shift gives the whole radius.
        s->x = nearP.x + (nearN.x * s->radius >> 12);
        s->y = nearP.y + (nearN.y * s->radius >> 12);
        s->z = nearP.z + (nearN.z * s->radius >> 12);
        return 1;
    }
    // No face was crossed, so prev was inside too. The sphere leaves against its largest movement:
    // in a box of x 0 to 100, going from 40 to 60 with radius 10 puts x at -10. Without any
    // movement it leaves by the max x face.
    const int32_t d[3] = {c.x - prev.x, c.y - prev.y, c.z - prev.z};
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs(d[k]) > std::abs(d[axis])) axis = k;
    const int16_t lo[3] = {box.min.x, box.min.y, box.min.z};
    const int16_t hi[3] = {box.max.x, box.max.y, box.max.z};
    int32_t* comp[3] = {&s->x, &s->y, &s->z};
    *outNormal = SVector{0, 0, 0};
    int16_t* nc = axis == 0 ? &outNormal->x : axis == 1 ? &outNormal->y : &outNormal->z;
    if (d[axis] > 0) {
        *comp[axis] = lo[axis] - s->radius;
        *nc = -4096;
    } else {
        *comp[axis] = hi[axis] + s->radius;
        *nc = 4096;
    }
    return 1;
}

// Returns the solid polygon whose crossing lies nearest `to`, or 0, and moves *from to that
// crossing. A polygon with a skipMask flag is passed over unless it also has an exceptMask flag.
// Near walls are noted in the owner and signals may run on the way, so the query is not free of
// side effects.
Addr32 terrainSegmentQuery(Addr32 worldTree, SVector* from, const SVector* to, int32_t mode, Object* owner,
                           uint32_t skipMask, uint32_t exceptMask) {
    if (worldTree == 0) return 0;
    const Addr32 root = rd32(ptr32<uint8_t>(worldTree, world::kWorldTreeBytes) + world::kDrawRoot);
    const Object* player = gGameState != nullptr ? gGameState->player : nullptr;
    Addr32 result = 0;
    WorldWalkStack stack(root);
    for (Addr32 at; stack.next(&at);) {
        const uint8_t* node = ptr32<uint8_t>(at, world::kNodeBytes);
        if (!(rd16(node + world::kNodeFlags) & world::NODE_DRAW_LEAF)) {
            // Measured with the current from, which earlier hits have moved, so the walk narrows
            // as it goes.
            const int64_t a = nodeSide(node, *from);
            const int64_t b = nodeSide(node, *to);
            const Addr32 front = rd32(node + world::kNodeFront), back = rd32(node + world::kNodeBack);
            const int64_t m = collisionMargin;
            Addr32 first = 0, second = 0;
            // One child suffices only when both ends are clear of the plane by the margin. With a
            // margin of 100, distances 150 and 120 take the front child alone, while 150 and 40
            // take both, front first.
            if (a >= m && b >= m)
                first = front;
            else if (a <= -m && b <= -m)
                first = back;
            else if (a >= 0)
                first = front, second = back;
            else
                first = back, second = front;
            stack.push(second);
            stack.push(first); // popped first: the child on from's side
            continue;
        }
        if (bothBeyondOneSide(worldLeafBox(node), *from, *to)) continue;
        forEachLeafPolygon(worldTree, node, [&](Addr32 polygon, const CollisionTriangle& t) {
            // Inside this callback a return passes over one polygon; the walk goes on.
            if ((t.flags & skipMask) && !(t.flags & exceptMask)) return;
            SVector crossing;
            if (!segmentCrossesTriangle(t, *from, *to, mode, &crossing)) return;
            // This flag is looked at first, so a near wall with TPOLY_CROSSING does not run its
            // signal. Without an owner the wall is passed through; an owner other than the player
            // gets it recorded but is not stopped.
            if (t.flags & TPOLY_NEAR_WALL) {
                if (owner == nullptr) return;
                if (owner == player) {
                    // The squared limit is 256 units: a wall crossed farther than that from `to`
                    // neither gets recorded nor stops the player.
                    if (distanceSq(crossing, *to) >= 65536) return;
                    owner->nearPoly = polygon;
                    owner->nearPoint = crossing;
                    if (!(t.flags & TPOLY_PLAYER_SOLID)) return;
                } else {
                    owner->nearPoly = polygon;
                    owner->nearPoint = crossing;
                    return;
                }
            } else if (t.flags & TPOLY_CROSSING) {
                const Addr32 signal = rd32(ptr32<uint8_t>(polygon, world::kPolygonBytes) + kPolySignal);
                // Such a polygon runs its signal but does not stop the segment. For a crossing at
                // z = 100 the signal runs with the owner at z = 107, not at 108.
                if (owner != nullptr && signal != 0 && !(owner->pos.z - 8 >= crossing.z))
                    collisionSignalRun(owner, signal + kSignalStream, nullptr);
                return;
            } else if ((t.flags & TPOLY_NEVER_SOLID) ||
                       ((t.flags & TPOLY_EXCEPT_ONLY) && !(t.flags & exceptMask))) {
                return;
            }
            *from = crossing;
            // Later polygons are tested only between this crossing and `to`, so a later hit
            // replaces the result with one nearer to `to`.
            result = polygon;
        });
    }
    return result;
}

// The first word of the level header is the world tree's address; 0 stands for no level, and the
// terrain query answers it with no hit.
Addr32 levelWorld(const GameState* gameState) {
    return gameState != nullptr && gameState->levelHeader != nullptr
               ? rd32(reinterpret_cast<const uint8_t*>(gameState->levelHeader))
               : 0;
}

Addr32 terrainLineQuery(Addr32 worldTree, SVector* from, const SVector* to, Object* owner) {
    return terrainSegmentQuery(worldTree, from, to, 1, owner, 0, 0);
}

// Works as the terrain query does: *from moves to each crossing, so the face nearest `to` stands.
// Points must be in the segment's frame, and a given frame stretches the faces to match. outNormal
// is written only on a hit.
Addr32 collideModelFaces(SVector* from, const SVector* to, Addr32 mesh, SVector* outNormal, int32_t mode,
                         const SegmentFrame* frame) {
    if (mesh == 0) return 0;
    const uint32_t count = rd32(ptr32<uint8_t>(mesh, 16));
    const Addr32 faces = rd32(ptr32<uint8_t>(mesh, 16) + 4);
    Addr32 result = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CollisionTriangle t;
        meshFaceTriangle(mesh, i, &t);
        if (t.flags & (TPOLY_EXCEPT_ONLY | TPOLY_NEVER_SOLID)) continue;
        if (frame != nullptr) frameScaleTriangle(*frame, &t);
        SVector crossing;
        if (!segmentCrossesTriangle(t, *from, *to, mode, &crossing)) continue;
        *from = crossing;
        *outNormal = t.normal;
        result = faces + i * kFaceBytes;
    }
    return result;
}

// Here the far end moves instead: *point is pulled back to each entry, so the box entered nearest
// prev stands. A caller must start point at the end of the path.
Addr32 collideBoxList(SVector* point, const SVector* prev, Addr32 boxes, SVector* outNormal,
                      const SegmentFrame* frame) {
    if (boxes == 0) return 0;
    const CollisionList list = collisionList(boxes);
    Addr32 result = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint8_t* b = ptr32<uint8_t>(list.array + i * kBoxBytes, kBoxBytes);
        if (!(rd16(b + kBoxFlags) & BOX_ACTIVE)) continue;
        AxisBox box{readSVector(b + kBoxMin), readSVector(b + kBoxMax)};
        if (frame != nullptr) box = frameScaleBox(*frame, box);
        SVector nearP, nearN, farP, farN, inside;
        const int32_t n = segmentVsBox(&nearP, &nearN, &farP, &farN, *point, *prev, box);
        // An entry needs prev outside: from inside the only crossing is the exit.
        if (n == 0 || clampPointToBox(&inside, box, *prev)) continue;
        *point = nearP;
        *outNormal = nearN;
        result = list.array + i * kBoxBytes;
    }
    return result;
}

// Undoes the turn, then the scale, to give the model's own units: with an axis scale of 8192, a
// turned coordinate of 100 becomes 50. A collapsed axis gives 0, as it has no inverse.
void worldToSegment(const MatrixRecord* x, const int32_t w[3], int32_t out[3]) {
    SegmentFrame f;
    segmentFrame(x, &f);
    int32_t l[3];
    frameFromWorld(f, w, l);
    for (int i = 0; i < 3; ++i)
        out[i] = !f.scaled ? l[i] : f.scale[i] == 0 ? 0 : int32_t(int64_t(l[i]) * 4096 / f.scale[i]);
}

// Takes the model's own units, because the matrix used here still contains the scale; frameToWorld
// expects coordinates already stretched.
void segmentToWorld(const MatrixRecord* x, const int32_t l[3], int32_t out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t(
            ((int64_t(x->m[i][0]) * l[0] + int64_t(x->m[i][1]) * l[1] + int64_t(x->m[i][2]) * l[2]) >> 12) +
            x->t[i]);
}

// Splits a transform into a turn q with 16 fraction bits and a 4.12 scale for each axis, so
// distances keep their world size in the frame. An unscaled matrix only has its 4.12 entries
// multiplied by 16.
void segmentFrame(const MatrixRecord* x, SegmentFrame* f) {
    f->scaled = x->scaledMark != 0;
    f->solid = true;
    f->largest = 4096;
    for (int i = 0; i < 3; ++i)
        f->t[i] = x->t[i];
    if (!f->scaled) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                f->q[r][c] = int32_t(x->m[r][c]) * 16;
        f->scale[0] = f->scale[1] = f->scale[2] = 4096;
        return;
    }
    f->largest = 0;
    for (int c = 0; c < 3; ++c) {
        // The length of a column is the scale of that axis. A column (2048, 0, 0) has length 1 <<
        // 19 in 12.20, so its scale is 2048, a half, and its q entry is 65536, a full unit.
        int64_t sum = 0;
        for (int r = 0; r < 3; ++r)
            sum += int64_t(x->m[r][c]) * x->m[r][c];
        // The column's length in 12.20, so that the unit column keeps 16 fraction bits.
        const int64_t length = int64_t(isqrt64(uint64_t(sum) << 16));
        f->scale[c] = int32_t((length + 128) >> 8);
        f->largest = std::max(f->largest, f->scale[c]);
        // A flat axis leaves no direction to recover, and stretchNormal would divide by zero; the
        // object probe skips such a segment.
        if (f->scale[c] == 0) f->solid = false;
        for (int r = 0; r < 3; ++r)
            f->q[r][c] = length == 0 ? 0 : int32_t((int64_t(x->m[r][c]) << 24) / length);
    }
}

void objectSegmentFrame(const Object* obj, uint32_t segment, SegmentFrame* f) {
    // segmentXforms must be filled for this path. On the other one the segment number has no
    // influence: all segments share the root's frame.
    if (!obj->metAtModelSize) {
        segmentFrame(&obj->segmentXforms[segment], f);
        return;
    }
    // The drawn transform of an object shown at a tiny scale keeps too few bits to recover its turn
    // from, so its frame is built from its angles and position, without the scale.
    MatrixRecord root;
    objectRootTransform(obj, &root);
    segmentFrame(&root, f);
}

// Must follow the same choice as objectSegmentFrame. A drawn radius for an object met at model
// size would reject probes that its unscaled primitives would meet.
int32_t objectMetRadius(const Object* obj) {
    if (!obj->metAtModelSize) return objectDrawnRadius(obj);
    const Model* model = objectModel(obj);
    return model != nullptr ? model->radius() : 0;
}

void frameFromWorld(const SegmentFrame& f, const int32_t w[3], int32_t out[3]) {
    const int64_t d[3] = {int64_t(w[0]) - f.t[0], int64_t(w[1]) - f.t[1], int64_t(w[2]) - f.t[2]};
    // The columns of q are units square to each other, so its transpose undoes the turn. Nothing
    // is divided by the scale: the result is turned, but still in world-sized units.
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t((f.q[0][i] * d[0] + f.q[1][i] * d[1] + f.q[2][i] * d[2]) >> 16);
}

void frameToWorld(const SegmentFrame& f, const int32_t l[3], int32_t out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t(
            ((int64_t(f.q[i][0]) * l[0] + int64_t(f.q[i][1]) * l[1] + int64_t(f.q[i][2]) * l[2]) >> 16) +
            f.t[i]);
}

// A direction has no place, so the translation that frameToWorld adds is left out.
SVector frameTurnToWorld(const SegmentFrame& f, const SVector& v) {
    int32_t r[3];
    for (int i = 0; i < 3; ++i)
        r[i] =
            int32_t((int64_t(f.q[i][0]) * v.x + int64_t(f.q[i][1]) * v.y + int64_t(f.q[i][2]) * v.z) >> 16);
    return toSVector(r);
}

namespace {
// Rounds halves away from zero on both sides, so mirrored points stay mirrored: at scale 2048, 3
// becomes 2 and -3 becomes -2. A plain shift would round both upward.
int64_t stretch(int64_t v, int32_t scale) {
    const int64_t p = v * scale;
    return p >= 0 ? (p + 2048) >> 12 : -((-p + 2048) >> 12);
}

// A direction square to a plane of the segment stays square to the stretched plane when each axis is
// divided by its scale; then it is made a unit again (4.12).
SVector stretchNormal(const SegmentFrame& f, const SVector& n) {
    // No scale may be 0 here. For the normal (2896, 2896, 0) with x stretched to double (8192),
    // the x part is halved against y, and the unit made again is (1831, 3663, 0).
    const int64_t v[3] = {(int64_t(n.x) << 24) / f.scale[0], (int64_t(n.y) << 24) / f.scale[1],
                          (int64_t(n.z) << 24) / f.scale[2]};
    // Shifted down until the largest component is below 2^30, so that the squares' sum fits.
    const int64_t most = std::max({std::llabs(v[0]), std::llabs(v[1]), std::llabs(v[2])});
    int shift = 0;
    while ((most >> shift) >= (int64_t(1) << 30))
        ++shift;
    const int64_t w[3] = {v[0] >> shift, v[1] >> shift, v[2] >> shift};
    const int64_t length = int64_t(isqrt64(uint64_t(w[0] * w[0] + w[1] * w[1] + w[2] * w[2])));
    if (length == 0) return n;
    return SVector{clamp16(w[0] * 4096 / length), clamp16(w[1] * 4096 / length),
                   clamp16(w[2] * 4096 / length)};
}
} // namespace

SVector frameScalePoint(const SegmentFrame& f, const SVector& p) {
    if (!f.scaled) return p;
    return SVector{clamp16(stretch(p.x, f.scale[0])), clamp16(stretch(p.y, f.scale[1])),
                   clamp16(stretch(p.z, f.scale[2]))};
}

// A stretched sphere is still tested as a sphere, so the largest axis scale is used to cover it:
// radius 50 with scales of 1, 2 and 1 becomes 100.
int32_t frameScaleRadius(const SegmentFrame& f, int32_t radius) {
    return f.scaled ? int32_t(stretch(radius, f.largest)) : radius;
}

// Scales are column lengths and thus not negative, so min stays at or below max, and the box stays
// square to the frame's axes.
AxisBox frameScaleBox(const SegmentFrame& f, const AxisBox& box) {
    return AxisBox{frameScalePoint(f, box.min), frameScalePoint(f, box.max)};
}

void frameScaleTriangle(const SegmentFrame& f, CollisionTriangle* t) {
    // A flat axis would make stretchNormal divide by zero, so the triangle is left as it was.
    if (!f.scaled || !f.solid) return;
    for (SVector& p : t->p)
        p = frameScalePoint(f, p);
    t->normal = stretchNormal(f, t->normal);
    // The edges are directions square to the triangle's sides, so they need the same treatment as
    // the normal, not that of the corners.
    for (SVector& e : t->edge)
        e = stretchNormal(f, e);
}

// Returns 0 when there is no model, no table or no such segment, which callers treat as an empty
// list. `which` selects a word of the segment's row and is not checked.
Addr32 segmentCollision(const Model* model, uint32_t segment, uint32_t which) {
    if (model == nullptr) return 0;
    const Addr32 table = rd32(model->raw + kModelCollision);
    if (table == 0 || segment >= model->segmentCount()) return 0;
    return rd32(ptr32<uint8_t>(table + segment * kSegCollBytes + 4 * which, 4));
}

uint16_t testFlags69(Addr32 polygon) {
    return rd16(ptr32<uint8_t>(polygon, world::kPolygonBytes) + world::kPolyFlags) & 0x69;
}

namespace {

void collideProbeTerrain(CollisionProbe* probe, Object* obj, const Model* model);

// The probe against one object: a pre-test on the model's radius, then its primitives.
void probeVsObject(CollisionProbe* probe, Object* obj) {
    // Also holds for collisionProbeObject, which comes through here without a bucket.
    if (obj->flags & OBJ_PROBING) return;
    if ((probe->flags & PROBE_SKIP_IGNORED) && obj->def != nullptr &&
        (obj->def->flags2() & DEF2_PROBE_IGNORED))
        return;
    const Model* model = objectModel(obj);
    if (model == nullptr || obj->segmentXforms == nullptr) return;
    SVector closest;
    closestPointOnSegment(&closest, *probe->from, *probe->to, obj->pos);
    // Half the offset is compared with half the radius, both squared. At radius 100 an offset of
    // 101 gives 50 * 50 against 2500 and is rejected, while 99 gives 2401 and goes on to the
    // primitives.
    const int64_t hx = (int64_t(closest.x) - obj->pos.x) >> 1, hy = (int64_t(closest.y) - obj->pos.y) >> 1,
                  hz = (int64_t(closest.z) - obj->pos.z) >> 1;
    const int64_t radius = objectMetRadius(obj);
    if (hx * hx + hy * hy + hz * hz >= radius * radius / 4) return;
    collideProbeTerrain(probe, obj, model);
}

// The probe against an object's primitives, segment by segment: spheres, faces, boxes; the last hit
// found stands.
void collideProbeTerrain(CollisionProbe* probe, Object* obj, const Model* model) {
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        // The probe is met in the frame the segment is drawn in, against its primitives as drawn.
        SegmentFrame x;
        objectSegmentFrame(obj, s, &x);
        if (!x.solid) continue;
        const int32_t wf[3] = {probe->from->x, probe->from->y, probe->from->z};
        const int32_t wt[3] = {probe->to->x, probe->to->y, probe->to->z};
        int32_t lf[3], lt[3];
        frameFromWorld(x, wf, lf);
        frameFromWorld(x, wt, lt);
        SVector from = toSVector(lf), to = toSVector(lt);
        // Hits are found in the segment's frame but stored in the world's: the normal is only
        // turned, the point turned and moved. Each call overwrites the previous hit, whichever was
        // nearer.
        auto record = [&](int32_t state, Addr32 prim, const SVector& localNormal, const SVector& localPoint) {
            probe->state = state;
            probe->hitPrim = prim;
            probe->hitObject = obj;
            probe->normal = frameTurnToWorld(x, localNormal);
            const int32_t lp[3] = {localPoint.x, localPoint.y, localPoint.z};
            int32_t wp[3];
            frameToWorld(x, lp, wp);
            probe->contact = toSVector(wp);
        };
        const Addr32 spheres = segmentCollision(model, s, kCollSpheres);
        if (spheres != 0 && !(probe->flags & PROBE_NO_SPHERES)) {
            const CollisionList list = collisionList(spheres);
            for (uint32_t i = 0; i < list.count; ++i) {
                const Addr32 sp = list.array + i * kSphereBytes;
                const uint8_t* r = ptr32<uint8_t>(sp, kSphereBytes);
                // Other spheres of the list take no part in probes.
                if (!(rd32(r + kSphereFlags) & SPHERE_PROBED)) continue;
                const SVector c = frameScalePoint(x, readSVector(r + kSphereCentre));
                SVector near;
                closestPointOnSegment(&near, from, to, c);
                const int64_t rr = frameScaleRadius(x, rd16(r + kSphereRadius));
                if (distanceSq(near, c) >= rr * rr) continue;
                const int64_t dx = int64_t(near.x) - c.x, dy = int64_t(near.y) - c.y,
                              dz = int64_t(near.z) - c.z;
                const int64_t len = approxLength32(dx, dy, dz) >> 5;
                // The normal points from the centre to the nearest point of the probe. When the
                // probe passes through the centre there is no such direction, and the frame's z
                // axis stands in, which also avoids dividing by zero.
                const SVector n = len == 0 ? SVector{0, 0, 4096}
                                           : SVector{clamp16(dx * 4096 / len), clamp16(dy * 4096 / len),
                                                     clamp16(dz * 4096 / len)};
                record(CONTACT_SPHERE, sp, n, near);
            }
        }
        // A copy is moved by the face test, so the boxes below are still tested against the whole
        // probe.
        SVector point = from, n;
        const int32_t faceMode = (probe->flags & PROBE_FRONT_CROSSINGS) ? 0 : 1;
        if (const Addr32 face =
                collideModelFaces(&point, &to, segmentCollision(model, s, kCollFaces), &n, faceMode, &x))
            record(CONTACT_FACE, face, n, point);
        // collideBoxList shortens the path from its far end, so point starts again at `to`,
        // whatever the faces did to it.
        point = to;
        if (const Addr32 box = collideBoxList(&point, &from, segmentCollision(model, s, kCollBoxes), &n, &x))
            record(CONTACT_BOX, box, n, point);
    }
}

void probeBucket(CollisionProbe* probe, ObjectList* list, int bucket) {
    // Snapshot first: nothing a probe does may refile objects, but the list must not be walked while
    // anything changes it.
    Object* objs[kObjectPoolSize];
    int n = 0;
    // The cast from node to object holds only while the list link sits at the start of Object.
    for (const ListNode* node = listFirst(&list->buckets[bucket]); node != nullptr && n < kObjectPoolSize;
         node = listNode(node->next))
        objs[n++] = reinterpret_cast<Object*>(const_cast<ListNode*>(node));
    for (int i = 0; i < n; ++i)
        probeVsObject(probe, objs[i]);
}

} // namespace

// Writes to the probe only on a hit, so the caller must clear the state beforehand to recognise a
// miss.
void collisionProbeObject(CollisionProbe* probe, Object* obj) {
    if (obj != nullptr) probeVsObject(probe, obj);
}

void collisionProbe(CollisionProbe* probe, GameState* gameState) {
    // Terrain comes first because a hit moves *probe->from, and the objects are then met only by
    // the part from there to `to`. Without this flag the earlier state and hit fields stay as they
    // were.
    if (probe->flags & PROBE_TERRAIN) {
        const Addr32 worldTree = gameState->levelHeader != nullptr
                                     ? rd32(reinterpret_cast<const uint8_t*>(gameState->levelHeader))
                                     : 0;
        const Addr32 hit = (probe->flags & PROBE_FRONT_CROSSINGS)
                               ? terrainSegmentQuery(worldTree, probe->from, probe->to, 0, probe->owner, 0, 0)
                               : terrainLineQuery(worldTree, probe->from, probe->to, probe->owner);
        if (hit != 0) {
            probe->state = CONTACT_TERRAIN;
            probe->hitPrim = hit;
            probe->hitObject = nullptr;
            getSignedVector(rdI16(ptr32<uint8_t>(hit, world::kPolygonBytes) + kPolyNormal),
                            worldNormalTable(worldTree), &probe->normal);
            // The query has moved from onto the crossing, so it is the contact point.
            probe->contact = *probe->from;
        } else {
            probe->state = CONTACT_NONE;
            probe->hitPrim = 0;
            probe->hitObject = nullptr;
            probe->normal = SVector{0, 0, 0};
        }
    }
    ObjectList* list = gameState->objectList;
    if (list == nullptr) return;
    auto probeTable = [&](const uint8_t* table) {
        for (int i = 0; i < 8; ++i)
            probeBucket(probe, list, table[i]);
    };
    // PROBE_ALL_BUCKETS takes buckets 16 to 31 and overrides the other choices.
    // PROBE_SOLID_BUCKETS reads a different table with PROBE_BY_TABLE than without it, and
    // PROBE_QUERY_BUCKETS has an effect only together with PROBE_BY_TABLE.
    if (probe->flags & PROBE_ALL_BUCKETS) {
        for (int b = 16; b < 32; ++b)
            probeBucket(probe, list, b);
    } else if (probe->flags & PROBE_BY_TABLE) {
        if (probe->flags & PROBE_QUERY_BUCKETS) probeTable(BucketListQuery);
        if (probe->flags & PROBE_SOLID_BUCKETS) probeTable(BucketListMutual);
    } else if (probe->flags & PROBE_SOLID_BUCKETS) {
        probeTable(BucketListSolid);
    }
}
