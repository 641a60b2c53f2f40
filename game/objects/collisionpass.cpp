/*
 * Finds contacts between moving spheres and the spheres, faces and boxes of objects or the level
 * terrain, and pushes the sphere clear. The passes pick object pairs from bucket snapshots, reject
 * distant pairs by radius, then test the spheres of one object against the primitives of the other
 * in the frame of each segment. A contact goes through one shared record to the collide
 * operations, which may move, refile or clear objects, so positions, frames and operations are
 * read again after such calls. A query record asks the same questions for a single sphere and
 * carries its pushed centre from one test to the next.
 */
#include "game/objects/collisionpass.h"

#include "game/player/player.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/objects/collision.h"
#include "game/objects/services.h"
#include "game/core/maths.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"

using namespace coll;

// One record serves all contacts. Objects keep a pointer to it in their collision field, but the
// contents hold just until the next fillRecord, so a collide operation must read what it needs
// before it causes another contact.
CollisionRecord gCollisionRecord;

namespace {

// The objects of one bucket as they stand now: a collide operation that refiles an object changes
// the lists, never the snapshot a pass walks.
struct BucketSnapshot {
    // Entries from count upwards are uninitialised, so a walk has to stop at count.
    Object* objs[kObjectPoolSize];
    int count = 0;
    BucketSnapshot() = default;
    BucketSnapshot(ObjectList* list, int bucket) { take(list, bucket); }
    void take(ObjectList* list, int bucket) {
        count = 0;
        // The bound on count keeps the walk inside objs. The cast relies on the list node standing
        // at the very start of an Object.
        for (const ListNode* n = listFirst(&list->buckets[bucket]); n != nullptr && count < kObjectPoolSize;
             n = listNode(n->next))
            objs[count++] = reinterpret_cast<Object*>(const_cast<ListNode*>(n));
    }
};

// A sphere against a triangle (terrain polygon or mesh face): 0 no contact, 1 the sphere sweeps into
// the triangle's plane inside its reach but stays clear of it, 2 a full contact with `resolved` the
// centre set just outside and `onFace` telling a face contact from an edge one.
int sphereVsTriangle(const CollisionTriangle& t, const SVector& prev, const SVector& cur, int32_t radius,
                     SVector* resolved, bool* onFace) {
    const int32_t c[3] = {cur.x, cur.y, cur.z};
    const int32_t p[3] = {prev.x, prev.y, prev.z};
    // Signed heights of the current and previous centres above the triangle's plane, positive on
    // the side the normal points to.
    const int64_t a = planeDot(t.normal, c, t.p[0]);
    const int64_t b = planeDot(t.normal, p, t.p[0]);
    // Rejects a sphere moving towards the front, one still a full radius or more in front, and one
    // that began too far behind. Equal heights pass, so a sphere sliding along or resting on the
    // face is still tested. With radius 50, a = 30 and b = 80 go on, while a = 50 is no contact.
    if (a > b || a >= radius || b < -(int64_t(collisionMargin) + radius)) return 0;
    const int32_t distance = int32_t(
        (int64_t(t.normal.x) * t.p[0].x + int64_t(t.normal.y) * t.p[0].y + int64_t(t.normal.z) * t.p[0].z) >>
        12);
    SVector point;
    // With the centre behind the plane, the contact point is where the path crossed it, and a path
    // that does not cross gives no contact. With the centre on the plane or in front, it is the
    // foot of the perpendicular.
    if (a < 0) {
        if (!segmentPlaneIntersect(&point, prev, cur, t.normal, distance)) return 0;
    } else {
        projectOntoPlane(&point, t.normal, distance, cur);
    }
    const int32_t q[3] = {point.x, point.y, point.z};
    // The edge normals point outward, so a point lies inside when it is on or behind all three
    // edges; below 1 lets a point exactly on an edge count as inside.
    const bool inside = planeDot(t.edge[0], q, t.p[0]) < 1 && planeDot(t.edge[1], q, t.p[1]) < 1 &&
                        planeDot(t.edge[2], q, t.p[2]) < 1;
    // Outside the triangle the contact moves to the nearest point of the three edges. That point
    // is measured from the current centre, not from the point on the plane.
    if (!inside) {
        SVector best{};
        int64_t bestD = INT64_MAX;
        for (int k = 0; k < 3; ++k) {
            SVector e;
            closestPointOnSegment(&e, t.p[k], t.p[(k + 1) % 3], cur);
            const int64_t d = distanceSq(e, cur);
            if (d < bestD) bestD = d, best = e;
        }
        point = best;
    }
    // A distance of exactly the radius is not yet a full contact. The result 1 still matters to
    // queryVsTerrain, where crossing polygons run their signal on it.
    if (distanceSq(point, cur) >= int64_t(radius) * radius) return 1;
    *onFace = inside;
    // A face contact pushes along the normal, whose length is 4096 in 4.12. With normal (0, 0,
    // 4096), radius 50 and a contact point at z 100, the centre is set to z 150.
    SVector dir = t.normal;
    int64_t len = 4096;
    if (!inside) {
        const int64_t dx = int64_t(cur.x) - point.x, dy = int64_t(cur.y) - point.y,
                      dz = int64_t(cur.z) - point.z;
        const int64_t l = approxLength32(dx, dy, dz) >> 5;
        // An edge contact pushes from the edge point towards the centre. When the approximate
        // length comes to 0 the face normal stays in use, which also avoids a division by zero.
        if (l != 0) dir = SVector{clamp16(dx), clamp16(dy), clamp16(dz)}, len = l;
    }
    *resolved = SVector{clamp16(point.x + int64_t(dir.x) * radius / len),
                        clamp16(point.y + int64_t(dir.y) * radius / len),
                        clamp16(point.z + int64_t(dir.z) * radius / len)};
    return 2;
}

// The contact of a moving sphere (the querying side, `a`) with a primitive of `b`, reported to b and
// then to a. `disp` moves a's sphere out, in the frame b's segment is drawn in.
struct Contact {
    int16_t bKind;
    Addr32 bPrim;
    int16_t aKind;
    Addr32 aPrim;
    SVector localNormal; // in the frame of b's segment
    uint32_t meshSide;   // CONTACT_SIDE_MESH_* for face contacts, else 0
};

// Clears the record first, so fields that a contact does not supply hold defaults instead of the
// values of the previous one. Without a self the heading words stay at those defaults, as there is
// no heading to turn by.
void fillRecord(Object* self, Object* other, int16_t thisKind, Addr32 thisPrim, int16_t otherKind,
                Addr32 otherPrim, const SVector& push, const SVector& normal, uint32_t sideBits) {
    gCollisionRecord = CollisionRecord{};
    gCollisionRecord.sideBits = sideBits;
    gCollisionRecord.thisKind = thisKind;
    gCollisionRecord.otherKind = otherKind;
    gCollisionRecord.thisPrim = thisPrim;
    gCollisionRecord.otherPrim = otherPrim;
    gCollisionRecord.self = self;
    gCollisionRecord.other = other;
    gCollisionRecord.push = push;
    gCollisionRecord.normal = normal;
    // The scripts' words, in the receiving party's heading frame: world (x, y) turned back by the
    // heading, so that local x runs to the object's right and its forward is local -y.
    if (self == nullptr) return;
    const int32_t h = objectHeading(self);
    const int64_t c = rcos(h), s = rsin(h);
    // Turns by the inverse of the heading, with sine and cosine in 4.12. Where c is 0 and s is
    // 4096, a world push of (0, 100) gives localX 100 and localY 0.
    const auto localX = [&](int64_t x, int64_t y) { return clamp16((x * c + y * s) >> 12); };
    const auto localY = [&](int64_t x, int64_t y) { return clamp16((y * c - x * s) >> 12); };
    gCollisionRecord.side = localX(push.x, push.y);
    // Length of the push by the integer approximation, so it can read short: (30, 40, 0) gives (40
    // * 30 + 30 * 12) >> 5 = 48 where the true length is 50.
    gCollisionRecord.measure = clamp16(approxLength32(push.x, push.y, push.z) >> 5);
    // The terrain comes in as a null other and leaves the offset at zero.
    if (other != nullptr) {
        const int64_t dx = int64_t(other->pos.x) - self->pos.x, dy = int64_t(other->pos.y) - self->pos.y;
        gCollisionRecord.offset[0] = localX(dx, dy);
        gCollisionRecord.offset[1] = localY(dx, dy);
    }
}

// `aCollide` names where a's collide operation is kept (the object's slot, or the query's): it is read
// after b's collide ran, which may have cleared it (a kill does). Returns a's push, the world
// displacement that a's sphere then moves by.
SVector deliver(Object* a, const ObjectOp* aCollide, Object* b, const SegmentFrame& bx, const Contact& c,
                const int32_t disp[3]) {
    // The displacement is turned but not scaled, since lengths in the segment frame are already
    // world lengths.
    const SVector push = frameTurnToWorld(bx, SVector{clamp16(disp[0]), clamp16(disp[1]), clamp16(disp[2])});
    // Negated in 64 bits and clamped, because the opposite of -32768 does not fit an i16.
    const SVector minus{clamp16(-int64_t(push.x)), clamp16(-int64_t(push.y)), clamp16(-int64_t(push.z))};
    const SVector flipped{clamp16(-int64_t(c.localNormal.x)), clamp16(-int64_t(c.localNormal.y)),
                          clamp16(-int64_t(c.localNormal.z))};
    // b hears of the contact before a does, with push and normal reversed to suit its side. It is
    // told nothing when either primitive address is 0 or when the asking sphere has no owner.
    if (b->collide != nullptr && c.bPrim != 0 && c.aPrim != 0 && a != nullptr) {
        fillRecord(b, a, c.bKind, c.bPrim, c.aKind, c.aPrim, minus, flipped, c.meshSide);
        b->collision = &gCollisionRecord;
        b->collide(b, gGameState);
    }
    if (*aCollide != nullptr && a != nullptr) {
        // a gets the mesh side bits two places higher than b did, so a receiver can tell whether
        // the face or edge belongs to its own primitive or to the other party's.
        fillRecord(a, b, c.aKind, c.aPrim, c.bKind, c.bPrim, push, c.localNormal, c.meshSide << 2);
        a->collision = &gCollisionRecord;
        (*aCollide)(a, gGameState);
    }
    // Returned even when neither party had an operation to call, so the caller moves the sphere in
    // that case too.
    return push;
}

// One sphere of a (its world centres now and before, its radius as drawn) against every primitive of
// b, met in the frame each segment of b is drawn in; returns whether any contact happened.
// `cur` follows the displacements: it moves by exactly the push a is told.
int32_t sphereVsObject(Object* a, const ObjectOp* aCollide, Addr32 aPrim, int32_t cur[3], const int32_t prev[3],
                       int32_t radius, Object* b, bool withSpheres) {
    const Model* model = objectModel(b);
    if (model == nullptr || b->segmentXforms == nullptr) return 0;
    int32_t hit = 0;
    int32_t* world = cur;
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        SegmentFrame bx;
        objectSegmentFrame(b, s, &bx);
        if (!bx.solid) continue;
        int32_t lc[3], lp[3];
        // Both centres are brought into the frame once per segment; after a contact moved()
        // refreshes just lc, the current one.
        frameFromWorld(bx, world, lc);
        frameFromWorld(bx, prev, lp);
        const SVector localPrev = toSVector(lp);
        // The sphere moves by the push it is told. A collide operation of b that moved b's own
        // collision faces (a pushed object giving way) carries the sphere's place in b's segment with
        // them, and b's later primitives are met where they now stand.
        auto moved = [&](const SVector& push) {
            // The shift is the change in the segment's translation. If b gives way by 10 in x
            // while a is pushed by 6, the sphere moves by 16. A collide operation may also have
            // dropped b's transforms; then the shift stays zero and the old frame remains in use.
            int64_t shift[3] = {0, 0, 0};
            if (b->segmentXforms != nullptr) {
                SegmentFrame now;
                objectSegmentFrame(b, s, &now);
                for (int k = 0; k < 3; ++k)
                    shift[k] = int64_t(now.t[k]) - bx.t[k];
                bx = now;
            }
            world[0] = int32_t(world[0] + push.x + shift[0]);
            world[1] = int32_t(world[1] + push.y + shift[1]);
            world[2] = int32_t(world[2] + push.z + shift[2]);
            // Later primitives test against lc, so the pushes of one segment add up instead of
            // each starting from the original centre.
            frameFromWorld(bx, world, lc);
            hit = 1;
        };
        if (withSpheres) {
            if (const Addr32 set = segmentCollision(model, s, kCollSpheres)) {
                const CollisionList list = collisionList(set);
                for (uint32_t i = 0; i < list.count; ++i) {
                    const Addr32 sp = list.array + i * kSphereBytes;
                    const uint8_t* r = ptr32<uint8_t>(sp, kSphereBytes);
                    const SVector c = frameScalePoint(bx, readSVector(r + kSphereCentre));
                    const int64_t rb = frameScaleRadius(bx, rd16(r + kSphereRadius));
                    const int64_t d[3] = {int64_t(lc[0]) - c.x, int64_t(lc[1]) - c.y, int64_t(lc[2]) - c.z};
                    // Spheres that just touch, with the centre distance equal to the sum of the
                    // radii, are not in contact.
                    const int64_t sum = radius + rb;
                    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= sum * sum) continue;
                    const int64_t len32 = approxLength32(d[0], d[1], d[2]);
                    // Scales the centre offset by the missing distance; the factor 32 cancels the
                    // one inside len32. For d = (80, 0, 0) and a sum of 100, len32 is 2400 and the
                    // length reads 75, so disp is 80 * 25 * 32 / 2400 = 26.
                    int32_t disp[3] = {0, 0, 0};
                    if (len32 != 0) // coincident centres give no direction, so no displacement
                        for (int k = 0; k < 3; ++k)
                            disp[k] = int32_t(d[k] * (sum - (len32 >> 5)) * 32 / len32);
                    const int32_t n32[3] = {int32_t(d[0]), int32_t(d[1]), int32_t(d[2])};
                    // The whole length can be 0 while len32 is not: centres one unit apart on one
                    // axis give len32 30. Such a contact still has a displacement, but its normal
                    // is zero.
                    const int64_t nl = len32 >> 5;
                    const SVector n = nl == 0
                                          ? SVector{0, 0, 0}
                                          : SVector{clamp16(n32[0] * 4096 / nl), clamp16(n32[1] * 4096 / nl),
                                                    clamp16(n32[2] * 4096 / nl)};
                    moved(
                        deliver(a, aCollide, b, bx, {CONTACT_SPHERE, sp, CONTACT_SPHERE, aPrim, n, 0}, disp));
                }
            }
        }
        // The mesh starts with its face count, followed by the address of the face array, which is
        // needed here to name the face that was hit.
        if (const Addr32 mesh = segmentCollision(model, s, kCollFaces)) {
            const uint32_t count = rd32(ptr32<uint8_t>(mesh, 16));
            const Addr32 faces = rd32(ptr32<uint8_t>(mesh, 16) + 4);
            for (uint32_t i = 0; i < count; ++i) {
                CollisionTriangle t;
                meshFaceTriangle(mesh, i, &t);
                // These bits have the values of TPOLY_EXCEPT_ONLY and TPOLY_NEVER_SOLID; a mesh
                // face with either one is passed over.
                if (t.flags & (0x40 | 0x4000)) continue;
                // Stretched by the frame as it is now, which an earlier contact of this segment
                // may have replaced.
                frameScaleTriangle(bx, &t);
                SVector resolved;
                bool onFace = false;
                // Mesh faces run no signals, so the weaker result 1 is dropped along with 0.
                if (sphereVsTriangle(t, localPrev, toSVector(lc), radius, &resolved, &onFace) != 2) continue;
                const int32_t disp[3] = {resolved.x - lc[0], resolved.y - lc[1], resolved.z - lc[2]};
                moved(deliver(a, aCollide, b, bx,
                              {CONTACT_FACE, faces + i * kFaceBytes, CONTACT_SPHERE, aPrim, t.normal,
                               onFace ? uint32_t(CONTACT_SIDE_MESH_FACE) : uint32_t(CONTACT_SIDE_MESH_EDGE)},
                              disp));
            }
        }
        if (const Addr32 boxes = segmentCollision(model, s, kCollBoxes)) {
            const CollisionList list = collisionList(boxes);
            for (uint32_t i = 0; i < list.count; ++i) {
                const Addr32 bp = list.array + i * kBoxBytes;
                const uint8_t* r = ptr32<uint8_t>(bp, kBoxBytes);
                const AxisBox box =
                    frameScaleBox(bx, AxisBox{readSVector(r + kBoxMin), readSVector(r + kBoxMax)});
                // The push works on a copy. lc must change through moved() alone, so that it keeps
                // matching the world centre.
                PushSphere ps{lc[0], lc[1], lc[2], radius};
                SVector n;
                if (!spherePushFromBox(box, &ps, localPrev, &n)) continue;
                const int32_t disp[3] = {ps.x - lc[0], ps.y - lc[1], ps.z - lc[2]};
                moved(deliver(a, aCollide, b, bx, {CONTACT_BOX, bp, CONTACT_SPHERE, aPrim, n, 0}, disp));
            }
        }
    }
    return hit;
}

// An object asks with its spheres just when it has both sets, because a sweep needs the centre
// before as well as now.
bool hasTransforms(const Object* o) {
    return o->segmentXforms != nullptr && o->prevSegmentXforms != nullptr;
}

// Calls fn(sphere record, segment, world centre now, world centre before, radius) for every sphere of
// obj, each where its segment draws it: the centre through the segment's transform, the radius times
// the segment's largest scale. A segment drawn flat on an axis has no spheres to ask with.
template <class Fn> void forEachSphere(Object* obj, Fn fn) {
    const Model* model = objectModel(obj);
    if (model == nullptr || !hasTransforms(obj)) return;
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        const Addr32 set = segmentCollision(model, s, kCollSpheres);
        if (set == 0) continue;
        SegmentFrame frame;
        objectSegmentFrame(obj, s, &frame);
        if (!frame.solid) continue;
        const CollisionList list = collisionList(set);
        for (uint32_t i = 0; i < list.count; ++i) {
            const Addr32 sp = list.array + i * kSphereBytes;
            const uint8_t* r = ptr32<uint8_t>(sp, kSphereBytes);
            const SVector c = readSVector(r + kSphereCentre);
            const int32_t local[3] = {c.x, c.y, c.z};
            int32_t cur[3], prev[3];
            if (obj->metAtModelSize) {
                // Placed in its unscaled frame; that frame has no previous one, so it asks from where it is.
                frameToWorld(frame, local, cur);
                std::copy(cur, cur + 3, prev);
            } else {
                segmentToWorld(&obj->segmentXforms[s], local, cur);
                segmentToWorld(&obj->prevSegmentXforms[s], local, prev);
            }
            // The last argument says whether the radius was scaled; collideObjectWithTerrain uses
            // it to decide if the squared radius stored in the sphere record still applies.
            fn(sp, int32_t(s), cur, prev, frameScaleRadius(frame, rd16(r + kSphereRadius)), frame.scaled);
        }
    }
}

} // namespace

// Treats the sphere as the cube around it, so it can accept a sphere that misses a corner of the
// box. Touching is no overlap: with centre 0 and radius 10, a box starting at 10 is missed and one
// starting at 9 is met.
int32_t sphereOverlapsBox(const SVector& c, int32_t r, const SVector& lo, const SVector& hi) {
    return c.x - r < hi.x && c.x + r > lo.x && c.y - r < hi.y && c.y + r > lo.y && c.z - r < hi.z &&
           c.z + r > lo.z;
}

// Takes the signed height above the plane and steps back by it along the normal. With n = (0, 0,
// 4096), distance 100 and p.z = 130, the height is 30 and the result has z 100.
void projectOntoPlane(SVector* out, const SVector& n, int32_t distance, const SVector& p) {
    const int64_t off = ((int64_t(n.x) * p.x + int64_t(n.y) * p.y + int64_t(n.z) * p.z) >> 12) - distance;
    *out = SVector{clamp16(p.x - (int64_t(n.x) * off >> 12)), clamp16(p.y - (int64_t(n.y) * off >> 12)),
                   clamp16(p.z - (int64_t(n.z) * off >> 12))};
}

// Tests a's spheres one by one, each from its own drawn centre. The pushed centre is a working
// copy that is dropped afterwards, so a moves just as far as its collide operation makes it. A
// nonzero `both` includes b's spheres as targets.
void objectVsObjectMesh(Object* a, Object* b, int32_t both) {
    forEachSphere(a,
                  [&](Addr32 sp, int32_t, const int32_t cur[3], const int32_t prev[3], int32_t radius, bool) {
                      int32_t working[3] = {cur[0], cur[1], cur[2]};
                      sphereVsObject(a, &a->collide, sp, working, prev, radius, b, both != 0);
                  });
}

// Unlike the object pass, this writes the pushed centre back, so the next object or the terrain
// meets the query where this one left it. The previous centre stays as it was.
int32_t queryVsObjectMesh(CollisionQuery* q, Object* obj) {
    int32_t cur[3] = {q->current.x, q->current.y, q->current.z};
    const int32_t prev[3] = {q->previous.x, q->previous.y, q->previous.z};
    const int32_t hit =
        sphereVsObject(q->owner, &q->collide, q->sphere, cur, prev, q->current.radius, obj, true);
    q->current.x = cur[0];
    q->current.y = cur[1];
    q->current.z = cur[2];
    return hit;
}

// Serves for any pair of objects, not just pairs with the player.
void collideObjectWithPlayer(Object* a, Object* b) {
    if (a == b || a == nullptr || b == nullptr) return;
    if (objectModel(a) == nullptr || objectModel(b) == nullptr) return;
    // Offsets and radii are both halved, which leaves the comparison nearly unchanged. Objects 200
    // apart with radii 90 and 100 give 100 against 95 and are dropped before any primitive is
    // looked at.
    const int64_t dx = (int32_t(a->pos.x) - b->pos.x) >> 1, dy = (int32_t(a->pos.y) - b->pos.y) >> 1,
                  dz = (int32_t(a->pos.z) - b->pos.z) >> 1;
    const int64_t r = (objectMetRadius(a) >> 1) + (objectMetRadius(b) >> 1);
    if (dx * dx + dy * dy + dz * dz >= r * r) return;
    if (!hasTransforms(a) || !hasTransforms(b)) return;
    // Both directions are needed, as a sphere of one may meet a face or box of the other. Sphere
    // pairs are tested in the first call alone; including them in the second would report the same
    // contact twice.
    objectVsObjectMesh(a, b, 1);
    objectVsObjectMesh(b, a, 0);
}

// Runs three stages in order: the player against buckets 16 to 31, the mutual buckets among
// themselves, then the solid buckets against the query buckets.
void collideObjectsWithPlayer(ObjectList* list) {
    GameState* gs = gGameState;
    if (list == nullptr) return;
    if (gs->tallyMode != 1 && gs->player != nullptr)
        for (int bucket = 16; bucket < 32; ++bucket) {
            const BucketSnapshot snap(list, bucket);
            for (int i = 0; i < snap.count; ++i)
                collideObjectWithPlayer(snap.objs[i], gs->player);
        }
    // All eight snapshots are taken before the first pair, so refiling during the stage neither
    // adds nor removes pairs. With A and B in the first bucket and C in the second, the pairs are
    // A-B, A-C and B-C.
    BucketSnapshot mutual[8];
    for (int i = 0; i < 8; ++i)
        mutual[i].take(list, BucketListMutual[i]);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < mutual[i].count; ++j) {
            Object* a = mutual[i].objs[j];
            for (int k = j + 1; k < mutual[i].count; ++k)
                collideObjectWithPlayer(a, mutual[i].objs[k]);
            for (int later = i + 1; later < 8; ++later)
                for (int k = 0; k < mutual[later].count; ++k)
                    collideObjectWithPlayer(a, mutual[later].objs[k]);
        }
    // Taken after the mutual stage, so these lists show where its collide operations left the
    // objects. An object found on both sides is not paired with itself, as collideObjectWithPlayer
    // rejects that.
    BucketSnapshot solid[8], query[8];
    for (int i = 0; i < 8; ++i) {
        solid[i].take(list, BucketListSolid[i]);
        query[i].take(list, BucketListQuery[i]);
    }
    for (const BucketSnapshot& s : solid)
        for (int j = 0; j < s.count; ++j)
            for (const BucketSnapshot& q : query)
                for (int m = 0; m < q.count; ++m)
                    collideObjectWithPlayer(s.objs[j], q.objs[m]);
}

// Walks the drawing tree down to the leaves near the sweep and tests their polygons. Each solid
// contact moves q->current, and the return value is 1 when at least one did.
int32_t queryVsTerrain(CollisionQuery* q, Addr32 worldTree) {
    if (worldTree == 0) return 0;
    const Addr32 root = rd32(ptr32<uint8_t>(worldTree, world::kWorldTreeBytes) + world::kDrawRoot);
    const Object* player = gGameState != nullptr ? gGameState->player : nullptr;
    const int32_t radius = q->current.radius;
    int32_t result = 0;
    // One query runs at most two different signals, and does not run the same one twice in a row.
    // For polygons met with signals A, A, B, A, C the calls are A, B, A.
    Addr32 signalsRun[2] = {0, 0};
    int signalCount = 0;
    Addr32 lastSignal = 0;
    WorldWalkStack stack(root);
    for (Addr32 at; stack.next(&at);) {
        const uint8_t* node = ptr32<uint8_t>(at, world::kNodeBytes);
        // Read again at each node, because a contact in an earlier leaf may have moved the sphere.
        SVector cur{clamp16(q->current.x), clamp16(q->current.y), clamp16(q->current.z)};
        const SVector prev{clamp16(q->previous.x), clamp16(q->previous.y), clamp16(q->previous.z)};
        if (!(rd16(node + world::kNodeFlags) & world::NODE_DRAW_LEAF)) {
            const SVector n = readSVector(node + world::kNodeNormal);
            const int32_t d = rdI32(node + world::kNodePlaneD);
            auto side = [&](const SVector& p) {
                return ((int64_t(n.x) * p.x + int64_t(n.y) * p.y + int64_t(n.z) * p.z) >> 12) - d;
            };
            const int64_t a = side(cur), b = side(prev);
            const int64_t m = int64_t(radius) + collisionMargin;
            const Addr32 front = rd32(node + world::kNodeFront), back = rd32(node + world::kNodeBack);
            // A child is left out just when both ends of the move are clear of the splitting plane
            // by the radius plus collisionMargin. Otherwise both children are visited, since the
            // sweep may touch polygons on either side.
            const bool onlyFront = a >= m && b >= m, onlyBack = a <= -m && b <= -m;
            if (!onlyFront) stack.push(back);
            if (!onlyBack) stack.push(front);
            continue;
        }
        const int64_t length32 =
            approxLength32(int64_t(cur.x) - prev.x, int64_t(cur.y) - prev.y, int64_t(cur.z) - prev.z);
        const SVector mid{clamp16((int32_t(cur.x) + prev.x) >> 1), clamp16((int32_t(cur.y) + prev.y) >> 1),
                          clamp16((int32_t(cur.z) + prev.z) >> 1)};
        const SVector centre = readSVector(node + world::kNodeCentre);
        const int32_t leafRadius = rd16(node + world::kNodeRadius);
        const int64_t reach = leafRadius + length32;
        if (distanceSq(mid, centre) >= reach * reach) continue;
        const AxisBox box = worldLeafBox(node);
        // The sweep is stood in for by a cube around its midpoint, grown by the sphere's radius
        // and the whole path length, here divided by 32 to make it a true distance.
        if (!sphereOverlapsBox(mid, radius + int32_t(length32 >> 5), box.min, box.max)) continue;
        forEachLeafPolygon(worldTree, node, [&](Addr32 polygon, const CollisionTriangle& t) {
            // A polygon named by skipMask is still tested when exceptMask names one of its flags.
            // The two flag tests that follow apply whatever the masks say.
            if ((t.flags & q->skipMask) && !(t.flags & q->exceptMask)) return;
            if (t.flags & TPOLY_EXCEPT_ONLY) return;
            if ((t.flags & TPOLY_NEAR_WALL) && !(t.flags & TPOLY_PLAYER_SOLID)) return;
            // An earlier polygon of this leaf may have pushed the sphere, so the centre is taken
            // afresh.
            cur = SVector{clamp16(q->current.x), clamp16(q->current.y), clamp16(q->current.z)};
            SVector resolved;
            bool onFace = false;
            const int contact = sphereVsTriangle(t, prev, cur, radius, &resolved, &onFace);
            if (contact == 0) return;
            // A crossing polygon reacts to either contact result, a never-solid one just to a full
            // contact. Both leave before the push, so neither displaces the sphere.
            const bool passThrough =
                (t.flags & TPOLY_CROSSING) || ((t.flags & TPOLY_NEVER_SOLID) && contact == 2);
            if (passThrough) {
                const Addr32 signal = rd32(ptr32<uint8_t>(polygon, world::kPolygonBytes) + kPolySignal);
                // The player's spheres of kinds 8 and 9 run no signals, though the polygon still
                // lets them through.
                const bool playerGuard = q->owner == player && (q->kind == 8 || q->kind == 9);
                const bool seen = signal == signalsRun[0] || signal == signalsRun[1];
                if (signal != 0 && !playerGuard && signal != lastSignal && (seen || signalCount < 2)) {
                    if (!seen) signalsRun[signalCount++] = signal;
                    lastSignal = signal;
                    collisionSignalRun(q->owner, signal + kSignalStream, q);
                }
                return;
            }
            if (contact != 2) return;
            const SVector push{clamp16(int32_t(resolved.x) - cur.x), clamp16(int32_t(resolved.y) - cur.y),
                               clamp16(int32_t(resolved.z) - cur.z)};
            // There is no other object here, so the polygon address is what identifies the terrain
            // to the receiver.
            fillRecord(q->owner, nullptr, CONTACT_SPHERE, q->sphere, CONTACT_TERRAIN, polygon, push, t.normal,
                       onFace ? CONTACT_SIDE_QUERY_FACE : CONTACT_SIDE_QUERY_EDGE);
            if (q->owner != nullptr) q->owner->collision = &gCollisionRecord;
            if (q->collide != nullptr && q->owner != nullptr) q->collide(q->owner, gGameState);
            result = 1;
            // The sphere takes the resolved place even when no operation was called, and the
            // following polygons are tested from there.
            q->current.x = resolved.x;
            q->current.y = resolved.y;
            q->current.z = resolved.z;
        });
    }
    return result;
}

// Each sphere gets a query of its own, starting from its drawn centre. The moved centre is not
// copied back to the object, which learns of the push through its collide operation.
void collideObjectWithTerrain(Object* obj, Addr32 worldTree) {
    if (objectModel(obj) == nullptr || !hasTransforms(obj)) return;
    forEachSphere(obj, [&](Addr32 sp, int32_t segment, const int32_t cur[3], const int32_t prev[3],
                           int32_t radius, bool scaled) {
        const uint8_t* r = ptr32<uint8_t>(sp, kSphereBytes);
        // The stored square matches the unscaled radius alone. A radius of 40 drawn at twice its
        // size has to give 6400, not 1600.
        const uint32_t radiusSq = scaled ? uint32_t(radius) * uint32_t(radius) : rd32(r + kSphereRadiusSq);
        CollisionQuery q{};
        q.current = QuerySphere{cur[0], cur[1], cur[2], radius, radiusSq};
        q.previous = QuerySphere{prev[0], prev[1], prev[2], radius, radiusSq};
        q.collide = obj->collide;
        q.kind = rdI16(r + kSphereKind);
        q.segment = segment;
        q.owner = obj;
        q.sphere = sp;
        queryVsTerrain(&q, worldTree);
    });
}

void collideObjectsWithTerrain(ObjectList* list, GameState* gs) {
    const Addr32 world = levelWorld(gs);
    if (world == 0) return;
    Object* player = gs->player;
    // A held player (movement mode 5) is not tested against the terrain.
    if (player != nullptr && playerMovementMode(player) != PLAYER_MODE_HELD && gs->tallyMode != 1)
        collideObjectWithTerrain(player, world);
    if (list == nullptr) return;
    // Visits the odd buckets alone. The player is skipped if filed in one, so it is not tested
    // twice, and a held player is not tested by this route either.
    for (int bucket = 1; bucket < 32; bucket += 2) {
        const BucketSnapshot snap(list, bucket);
        for (int i = 0; i < snap.count; ++i)
            if (snap.objs[i] != player) collideObjectWithTerrain(snap.objs[i], world);
    }
}

namespace {
// Tests the query against one bucket, leaving out its own owner. The distance check uses the
// centre as already pushed by earlier objects, so the order of the list can affect the result.
int32_t queryVsBucket(CollisionQuery* q, ObjectList* list, int bucket) {
    int32_t hit = 0;
    const BucketSnapshot snap(list, bucket);
    for (int i = 0; i < snap.count; ++i) {
        Object* obj = snap.objs[i];
        if (objectModel(obj) == nullptr || obj == q->owner) continue;
        const int64_t dx = (q->current.x - obj->pos.x) >> 1, dy = (q->current.y - obj->pos.y) >> 1,
                      dz = (q->current.z - obj->pos.z) >> 1;
        const int64_t r = (q->current.radius >> 1) + (objectMetRadius(obj) >> 1);
        if (dx * dx + dy * dy + dz * dz >= r * r) continue;
        hit |= queryVsObjectMesh(q, obj);
    }
    return hit;
}
} // namespace

// Asks the buckets of BucketListQuery, then the terrain if wanted. A hit does not end the search,
// and the terrain comes last so that it corrects the centre after the objects have pushed it.
int32_t queryVsObjectsListed(CollisionQuery* q, GameState* gs, int32_t withTerrain) {
    int32_t hit = 0;
    if (gs->objectList != nullptr)
        for (const uint8_t bucket : BucketListQuery)
            hit |= queryVsBucket(q, gs->objectList, bucket);
    if (withTerrain) hit |= queryVsTerrain(q, levelWorld(gs));
    return hit;
}

// The wider form of queryVsObjectsListed: it covers buckets 16 to 31 and includes the terrain
// without being asked, in the same order.
int32_t queryVsObjects(CollisionQuery* q, GameState* gs) {
    int32_t hit = 0;
    if (gs->objectList != nullptr)
        for (int bucket = 16; bucket < 32; ++bucket)
            hit |= queryVsBucket(q, gs->objectList, bucket);
    hit |= queryVsTerrain(q, levelWorld(gs));
    return hit;
}
