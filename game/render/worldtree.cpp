/*
 * Walks the two trees of the world and works out what the camera can see. The draw tree yields a
 * near-to-far list of leaves for the polygon emitter; the instance tree leads to leaves whose
 * placements go to a spawn hook and whose lights are linked onto the visible lists. Subtrees whose
 * bounding sphere lies outside the frustum planes are skipped. A further walk reports the leaves
 * around a sphere, and background models are culled and drawn at one sixteenth scale. Two
 * validators check that addresses these walks follow lie inside an image.
 */
#include "game/render/worldtree.h"

#include <cstring>
#include <initializer_list>

#include "game/camera/camerastate.h"
#include "game/core/diag.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/list.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/renderlists.h"
#include "game/render/worldemit.h"

// Widens the search in bspForLeavesInSphere, so leaves somewhat beyond the sphere's own radius are
// reported too.
int32_t collisionMargin = 320;
// Starts at a function that does nothing instead of null, because leafMarkInstances calls it
// without a test; a replacement has to be callable as well.
PlacementSpawnFn worldSpawnPlacement = worldSpawnPlacementUnconnected;

void worldSpawnPlacementUnconnected(Addr32, const int16_t*) {}

namespace {

using namespace world;

// Placement and ObjectDef fields the instance walk reads.
constexpr uint32_t kPlacementDef = 0;       // u32 ObjectDef
constexpr uint32_t kPlacementPosition = 16; // i16 x, y, z
constexpr uint32_t kPlacementFlags = 28;    // u32
constexpr uint32_t kPlacementBytes = 48;
// Either of these flags keeps a placement from reaching the spawn hook.
constexpr uint32_t PLACEMENT_SPAWNED = 0x8;
constexpr uint32_t PLACEMENT_CULLED = 0x80;
constexpr uint32_t kDefModelTable = 12; // u32 array of Model pointers
constexpr uint32_t kModelRadius = 36;   // i16
constexpr uint32_t kLightBytes = 20;    // the point-light part every light record has

// The walks keep an explicit stack; a well-formed tree needs one entry per level plus one. A stack
// that fills drops the subtree it could not hold, and the visit limit stops a tree whose links loop.
// The five plane products Pk . p >> 12, run through the geometry engine one 3 x 3 block at a time;
// the second block is skipped when the first already rejects, as `visible` says.
void loadPlanes(const CameraState* camera, int block) {
    // Overwrites the rotation in the transform registers, so code that projects afterwards has to
    // load its view matrix again, as renderVisibleLeaves and renderEmitBGModel do.
    std::memcpy(gTransformRegs.rotation, camera->viewPlanes[block], sizeof(gTransformRegs.rotation));
}

void planeOffsets(const CameraState* camera, const int16_t p[3], int32_t d[5]) {
    TransformRegs& R = gTransformRegs;
    R.v0 = {p[0], p[1], p[2]};
    loadPlanes(camera, 0);
    transformRotate();
    d[0] = R.rotated[0];
    d[1] = R.rotated[1];
    d[2] = R.rotated[2];
    loadPlanes(camera, 1);
    transformRotate();
    d[3] = R.rotated[0];
    d[4] = R.rotated[1];
}

bool sphereVisible(const CameraState* camera, const int32_t d[5], int16_t x, int16_t y, int16_t z, int32_t r) {
    TransformRegs& R = gTransformRegs;
    R.v0 = {x, y, z};
    loadPlanes(camera, 0);
    transformRotate();
    // Subtracting the camera's own product gives the centre's signed distance from a plane through
    // the camera. The sphere is out once it lies wholly behind: with r = 100, -99 passes and -100
    // does not. Plane 0 also measures the far limit, so with farDistance 8000 the same sphere is
    // rejected from 8100 on.
    const int32_t a0 = R.rotated[0] - d[0];
    if (a0 <= -r || a0 >= camera->farDistance + r) return false;
    if (R.rotated[1] - d[1] <= -r || R.rotated[2] - d[2] <= -r) return false;
    loadPlanes(camera, 1);
    transformRotate();
    return R.rotated[0] - d[3] > -r && R.rotated[1] - d[4] > -r;
}

bool nodeVisible(const CameraState* camera, const int32_t d[5], const uint8_t* n) {
    return sphereVisible(camera, d, rdI16(n + kNodeCentre), rdI16(n + kNodeCentre + 2), rdI16(n + kNodeCentre + 4),
                         rd16(n + kNodeRadius));
}

// (node normal . p >> 12) - d: which side of the node's plane p lies on.
int32_t planeSide(const uint8_t* n, int32_t px, int32_t py, int32_t pz) {
    // Three products of 16-bit values can exceed 32 signed bits, so the sum is made in 64 and
    // wrapped to 32 before the shift. A normal of (4096, 0, 0) with px = 1000 and d = 600 gives
    // 1000 - 600 = 400, the front side.
    const int64_t sum = int64_t(rdI16(n + kNodeNormal)) * px + int64_t(rdI16(n + kNodeNormal + 2)) * py +
                        int64_t(rdI16(n + kNodeNormal + 4)) * pz;
    return fx::subWrap(fx::wrap32(sum) >> 12, rdI32(n + kNodePlaneD));
}

// Carries the camera from renderMarkVisible to leafMarkInstances, which is passed just a leaf.
// bspMarkVisibleLeaves tests nodes against its own argument, so calling it directly tests
// placements against the camera set here last.
const CameraState* sMarkCamera;
RenderLists* sMarkLists;

// ---- Background models ----

// Writes one packet of `size` bytes at the cursor when it fits, links it at the far end and counts it.
uint8_t* claimPacket(PrimBuffer* buffer, uint32_t size, Addr32* at) {
    *at = primBufferClaim(buffer, size);
    // Null means there was no room. Writing the packet, linking it and committing its size are
    // left to the caller.
    return *at != 0 ? ptr32<uint8_t>(*at, size) : nullptr;
}

void emitBgTriangle(const uint8_t* tri, const uint8_t* vertices, PrimBuffer* buffer, OrderingTable* table) {
    TransformRegs& R = gTransformRegs;
    SVector* v[3] = {&R.v0, &R.v1, &R.v2};
    for (int k = 0; k < 3; ++k) {
        const uint8_t* p = vertices + uint32_t(rd16(tri + 2 * k)) * kBgVertexBytes;
        *v[k] = {rdI16(p), rdI16(p + 2), rdI16(p + 4)};
    }
    transformRotTransPers3();
    // Facing is not tested, so background triangles are drawn from both sides.
    if (triangleOffScreen(R.screenXY0, R.screenXY1, R.screenXY2)) return;
    if (R.flags & 0x7E07E000u) return;
    // The last bucket is the farthest, which keeps the background behind the world. Sorted by its
    // own depth, sixteen times too small, it would land among near geometry.
    const Addr32 far = orderingEntry(table, kOrderingTableEntries - 1);
    const uint32_t xy[3] = {R.screenXY0, R.screenXY1, R.screenXY2};
    if (gGameState->stateFlags & STATE_WIREFRAME) {
        Addr32 at;
        if (uint8_t* p = claimPacket(buffer, prim::kPolyline4Size, &at)) {
            writePolylineOutline(p, 0x4C00FF00u, xy);
            linkPacket(far, at);
            primBufferCommit(buffer, prim::kPolyline4Size);
        }
    }
    const Addr32 tex = rd32(tri + kBgTriTexture);
    // Comes after the outline, so an untextured triangle still shows in the wireframe view.
    if (tex == 0) return;
    const uint8_t* words = ptr32<uint8_t>(tex, 12);
    Addr32 at;
    uint8_t* p = claimPacket(buffer, prim::kFlatTexTriSize, &at);
    if (p == nullptr) return;
    wr32(p + prim::kSize, prim::kFlatTexTriSize);
    wr32(p + prim::kColour, 0x25808080u);
    for (int k = 0; k < 3; ++k) {
        wr32(p + 12 + 8 * k, xy[k]);
        wr32(p + 16 + 8 * k, rd32(words + 4 * k));
    }
    linkPacket(far, at);
    primBufferCommit(buffer, prim::kFlatTexTriSize);
}

} // namespace

void WorldWalkStack::push(Addr32 node) {
    // A missing child is ordinary and passes without a message; a node outside the address space
    // or a full stack is reported, and the walk goes on without that subtree.
    if (node == 0) return;
    if (!space32::contains(node, world::kNodeBytes) || size_ == kWalkStackDepth) {
        diagPrintf("world tree: node %08x dropped from the walk\n", node);
        return;
    }
    stack_[size_++] = node;
}

int32_t sphereInFrustum(const Sphere& s, const CameraState* camera) {
    return sphereVisible(camera, camera->planeOffsets, s.x, s.y, s.z, s.radius) ? 1 : 0;
}

void bspCollectVisibleLeaves(Addr32 worldTree, const CameraState* camera, VisibleLeafList* list) {
    list->count = 0;
    int32_t d[5];
    const int16_t eye[3] = {camera->position.x, camera->position.y, camera->position.z};
    // The eye's products are worked out afresh here, whereas the marking walk and sphereInFrustum
    // read the ones stored in the camera, which must therefore match its position.
    planeOffsets(camera, eye, d);
    const int32_t cx = eye[0], cy = eye[1], cz = eye[2];
    WorldWalkStack stack(rd32(ptr32<uint8_t>(worldTree, kWorldTreeBytes) + kDrawRoot));
    Addr32 node;
    while (stack.next(&node)) {
        const uint8_t* n = ptr32<uint8_t>(node, kNodeBytes);
        // Skipping a node skips what hangs below it, so its sphere has to enclose its children.
        if (!nodeVisible(camera, d, n)) continue;
        if (rd16(n + kNodeFlags) & NODE_INTERNAL) {
            const Addr32 front = rd32(n + kNodeFront), back = rd32(n + kNodeBack);
            // The child on the camera's side goes on last, so it comes off first: near to far.
            if (planeSide(n, cx, cy, cz) < 0) {
                stack.push(front);
                stack.push(back);
            } else {
                stack.push(back);
                stack.push(front);
            }
        } else if (list->count < kVisibleLeafMax) {
            // Near-first order matters twice: a list that fills up has kept the nearest leaves,
            // and renderVisibleLeaves spends its packet room on them first. Once full, the walk
            // goes on but adds nothing.
            list->leaves[list->count++] = node;
        }
    }
}

void renderMarkVisible(Addr32 worldTree, const CameraState* camera, RenderLists* lists) {
    const Addr32 root = rd32(ptr32<uint8_t>(worldTree, kWorldTreeBytes) + kInstanceRoot);
    if (root == 0) return;
    sMarkCamera = camera;
    sMarkLists = lists;
    bspMarkVisibleLeaves(root, camera);
}

void bspMarkVisibleLeaves(Addr32 instanceRoot, const CameraState* camera) {
    WorldWalkStack stack(instanceRoot);
    Addr32 node;
    while (stack.next(&node)) {
        const uint8_t* n = ptr32<uint8_t>(node, kNodeBytes);
        if (!nodeVisible(camera, camera->planeOffsets, n)) continue;
        if (rd16(n + kNodeFlags) & NODE_INTERNAL) {
            stack.push(rd32(n + kNodeBack));
            stack.push(rd32(n + kNodeFront));
        } else {
            leafMarkInstances(node);
        }
    }
}

void leafMarkInstances(Addr32 instanceLeaf) {
    const uint8_t* leaf = ptr32<uint8_t>(instanceLeaf, kNodeBytes);
    const int32_t placements = rdI16(leaf + kLeafPlacementCount);
    if (placements > 0) {
        const uint8_t* list = ptr32<uint8_t>(rd32(leaf + kLeafPlacements), uint32_t(placements) * 4);
        for (int32_t i = 0; i < placements; ++i) {
            const Addr32 at = rd32(list + 4 * i);
            const uint8_t* p = ptr32<uint8_t>(at, kPlacementBytes);
            if (p == nullptr) continue;
            // A leaf can be marked again and again, so placements already spawned or culled are
            // passed over. This function sets neither flag itself.
            if (rd32(p + kPlacementFlags) & (PLACEMENT_SPAWNED | PLACEMENT_CULLED)) continue;
            const uint8_t* def = ptr32<uint8_t>(rd32(p + kPlacementDef), 16);
            if (def == nullptr) continue;
            // The type's first model gives the radius; a type without one is tested as a point.
            int16_t radius = 0;
            // The table or its first entry may be null; either way the radius stays 0, and a point
            // lying exactly on a plane counts as outside.
            if (const uint8_t* models = ptr32<uint8_t>(rd32(def + kDefModelTable), 4))
                if (const uint8_t* model = ptr32<uint8_t>(rd32(models), kModelRadius + 2))
                    radius = rdI16(model + kModelRadius);
            const Sphere s{rdI16(p + kPlacementPosition), rdI16(p + kPlacementPosition + 2),
                           rdI16(p + kPlacementPosition + 4), uint16_t(radius)};
            if (sphereInFrustum(s, sMarkCamera)) {
                const SVector& eye = sMarkCamera->position;
                const int16_t cameraPos[3] = {eye.x, eye.y, eye.z};
                worldSpawnPlacement(at, cameraPos);
            }
        }
    }
    const int32_t lights = rdI16(leaf + kLeafLightCount);
    if (lights > 0 && sMarkLists != nullptr) {
        const uint8_t* list = ptr32<uint8_t>(rd32(leaf + kLeafLights), uint32_t(lights) * 4);
        for (int32_t i = 0; i < lights; ++i) {
            uint8_t* light = ptr32<uint8_t>(rd32(list + 4 * i), kLightBytes);
            if (light == nullptr) continue;
            const uint8_t flags = rd8(light + kLightFlagsOffset);
            // A light may be listed by more than one leaf, and linking its node twice would break
            // the list, so the flag lets the first leaf win. Nothing in this function clears it;
            // until it is reset the light is not linked again.
            if (flags & LIGHT_LISTED) continue;
            ListNode* head;
            // Point wins when both kind bits are set. A light with neither is skipped without
            // being flagged.
            if (flags & LIGHT_POINT)
                head = &sMarkLists->pointVisible;
            else if (flags & LIGHT_CONE)
                head = &sMarkLists->coneVisible;
            else
                continue;
            // A parked light is still linked on its parked list: take it off before it moves.
            ListNode* node = reinterpret_cast<ListNode*>(light);
            // The list node sits at the very start of the light record, hence the cast. A zero
            // prev link means the light is on no list and there is nothing to undo.
            if ((flags & LIGHT_PARK) && node->prev != 0) listUnlink(node);
            listLink(head, node);
            wr8(light + kLightFlagsOffset, flags | LIGHT_LISTED);
        }
    }
}

void bspForLeavesInSphere(Addr32 root, const Sphere& sphere, LeafCallback callback) {
    // Radius 200 with the margin at 320 gives a reach of 520: s = 520 descends to the front alone,
    // s = -520 to the back alone, and values between visit both sides.
    const int32_t reach = int32_t(sphere.radius) + collisionMargin;
    WorldWalkStack stack(root);
    Addr32 node;
    while (stack.next(&node)) {
        const uint8_t* n = ptr32<uint8_t>(node, kNodeBytes);
        // A node without this flag is treated as a split, so the root has to belong to a tree
        // whose leaves carry it, as the draw tree's do.
        if (rd16(n + kNodeFlags) & NODE_DRAW_LEAF) {
            callback(node);
            continue;
        }
        const int32_t s = planeSide(n, sphere.x, sphere.y, sphere.z);
        if (s >= reach) {
            stack.push(rd32(n + kNodeFront));
        } else if (s <= -reach) {
            stack.push(rd32(n + kNodeBack));
        } else {
            stack.push(rd32(n + kNodeFront));
            stack.push(rd32(n + kNodeBack));
        }
    }
}

Addr32 renderBGModels(const LevelHeader* level, const CameraState* camera, PrimBuffer* buffer,
                      OrderingTable* table) {
    const auto* header = reinterpret_cast<const uint8_t*>(level);
    const uint32_t count = rd32(header + kLevelBgCount);
    if (count == 0) return buffer->cursor;
    // The background lives sixteen times smaller around the camera.
    const int16_t v[3] = {int16_t(camera->position.x >> 4), int16_t(camera->position.y >> 4),
                          int16_t(camera->position.z >> 4)};
    int32_t e[5];
    // The eye is scaled before its products are taken because the model centres are stored at the
    // small scale: an eye at x = 1600 counts as 100, and 16 units of camera movement shift the
    // background by one.
    planeOffsets(camera, v, e);
    const uint8_t* models = ptr32<uint8_t>(rd32(header + kLevelBgModels), count * kBgBytes);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* m = models + i * kBgBytes;
        if (rd16(m + kBgFlags) & 1) continue;
        int32_t c[5];
        const int16_t centre[3] = {rdI16(m + kBgCentre), rdI16(m + kBgCentre + 2), rdI16(m + kBgCentre + 4)};
        planeOffsets(camera, centre, c);
        const int32_t r = rdI16(m + kBgRadius);
        bool visible = true;
        // The same behind-the-plane test as in sphereVisible but without a far limit, so distance
        // does not remove a background model. The loop ends at the first plane that rejects.
        for (int k = 0; k < 5 && visible; ++k)
            visible = c[k] - e[k] > -r;
        if (visible) renderEmitBGModel(camera->viewMatrix, addr32(m), buffer, table);
    }
    return buffer->cursor;
}

void renderEmitBGModel(const MatrixRecord* view, Addr32 model, PrimBuffer* buffer, OrderingTable* table) {
    const uint8_t* m = ptr32<uint8_t>(model, kBgBytes);
    const int32_t triangles = rdI16(m + kBgTriCount);
    if (triangles <= 0) return;
    // Room is reckoned at 52 bytes a triangle, so 10 triangles need 520, and a model that might
    // not fit is left out whole. Wireframe outlines are not included, but claimPacket tests the
    // room for them too.
    if (uint64_t(buffer->cursor) + uint64_t(triangles) * prim::kGouraudTexTriDepthSize > buffer->end) return;
    TransformRegs& R = gTransformRegs;
    // Loaded again for each model, because the plane tests of the next one overwrite the rotation
    // registers.
    std::memcpy(R.rotation, view->m, sizeof(R.rotation));
    // Shifting the translation is enough to bring the view to the small scale; a rotation has no
    // length to reduce.
    for (int k = 0; k < 3; ++k)
        R.translation[k] = view->t[k] >> 4;
    const uint8_t* tris = ptr32<uint8_t>(rd32(m + kBgTriangles), uint32_t(triangles) * kBgTriBytes);
    const uint8_t* vertices = ptr32<uint8_t>(rd32(m + kBgVertices));
    for (int32_t i = 0; i < triangles; ++i)
        emitBgTriangle(tris + i * kBgTriBytes, vertices, buffer, table);
}

// Null stands for success; otherwise the text names the first problem found.
const char* worldTreeValidate(Addr32 worldTree, Addr32 image, uint32_t bytes) {
    // Kept in 64 bits so that an address near the top plus a size cannot wrap round and pass:
    // 0xFFFFFFF0 + 0x20 stays 0x100000010.
    const uint64_t end = uint64_t(image) + bytes;
    auto inside = [&](Addr32 a, uint64_t size) { return a >= image && uint64_t(a) + size <= end; };
    if (!inside(worldTree, kWorldTreeBytes)) return "world tree outside the image";
    const uint8_t* wt = ptr32<uint8_t>(worldTree, kWorldTreeBytes);
    const Addr32 vertices = rd32(wt + kVertices);
    const Addr32 normals = rd32(wt + kNormals);
    // Each node is reached once in a tree; more visits than the image has room for nodes means a loop.
    const uint32_t maxNodes = bytes / kNodeBytes;
    // Each tree gets a fresh stack and visit count, so the nodes of one do not use up the limit of
    // the other. A zero root means the tree is absent.
    for (const uint32_t rootField : {kDrawRoot, kInstanceRoot}) {
        Addr32 stack[kWalkStackDepth];
        int size = 0;
        uint32_t visits = 0;
        if (rd32(wt + rootField) != 0) stack[size++] = rd32(wt + rootField);
        while (size > 0) {
            const Addr32 node = stack[--size];
            if (!inside(node, kNodeBytes)) return "tree node outside the image";
            if (++visits > maxNodes) return "tree nodes form a loop";
            const uint8_t* n = ptr32<uint8_t>(node, kNodeBytes);
            const uint16_t flags = rd16(n + kNodeFlags);
            // Leaves are told apart as the walks do it: in the draw tree by the draw-leaf flag, in
            // the instance tree by the lack of the internal flag.
            if (rootField == kDrawRoot && (flags & NODE_DRAW_LEAF)) {
                const int32_t count = rdI16(n + kLeafPolyCount);
                if (count < 0) return "negative polygon count";
                const Addr32 polys = rd32(n + kLeafPolygons);
                if (count > 0 && !inside(polys, uint64_t(count) * kPolygonBytes)) return "leaf polygons outside the image";
                for (int32_t i = 0; i < count; ++i) {
                    const uint8_t* p = ptr32<uint8_t>(polys + uint32_t(i) * kPolygonBytes, kPolygonBytes);
                    // The vertex address is the same sum renderVisibleLeaves forms, so the address
                    // tested is the one it reads.
                    for (const uint32_t f : {kPolyA, kPolyB, kPolyC})
                        if (!inside(vertices + uint32_t(rd16(p + f)) * kVertexBytes, kVertexBytes))
                            return "polygon vertex outside the image";
                    if (!inside(rd32(p + kPolyMaterial), kMaterialBytes)) return "polygon material outside the image";
                    for (int k = 0; normals != 0 && k < 4; ++k) {
                        // The sign is not part of the address: 5 and -5 both check normal 5. A
                        // world without a normal table skips the test.
                        const int32_t index = rdI16(p + kPolyCollision + 2 * k);
                        if (!inside(normals + uint32_t(index < 0 ? -index : index) * kNormalBytes, kNormalBytes))
                            return "polygon normal outside the image";
                    }
                }
            } else if (rootField == kInstanceRoot && !(flags & NODE_INTERNAL)) {
                const int32_t placements = rdI16(n + kLeafPlacementCount);
                const int32_t lights = rdI16(n + kLeafLightCount);
                if (placements < 0 || lights < 0) return "negative instance count";
                const Addr32 plist = rd32(n + kLeafPlacements), llist = rd32(n + kLeafLights);
                if (placements > 0 && !inside(plist, uint64_t(placements) * 4)) return "placement list outside the image";
                if (lights > 0 && !inside(llist, uint64_t(lights) * 4)) return "light list outside the image";
                for (int32_t i = 0; i < placements; ++i) {
                    const Addr32 p = rd32(ptr32<uint8_t>(plist + 4 * uint32_t(i), 4));
                    // Null entries pass, here and among the lights, because leafMarkInstances
                    // skips them.
                    if (p != 0 && !inside(p, kPlacementBytes)) return "placement outside the image";
                }
                for (int32_t i = 0; i < lights; ++i) {
                    const Addr32 l = rd32(ptr32<uint8_t>(llist + 4 * uint32_t(i), 4));
                    if (l != 0 && !inside(l, kLightBytes)) return "light outside the image";
                }
            }
            if (flags & NODE_INTERNAL) {
                for (const uint32_t child : {kNodeFront, kNodeBack}) {
                    const Addr32 c = rd32(n + child);
                    if (c == 0) continue;
                    // The limit is the one WorldWalkStack uses, but where that walk drops a
                    // subtree and goes on, a full stack here fails the whole image.
                    if (size == kWalkStackDepth) return "tree too deep";
                    stack[size++] = c;
                }
            }
        }
    }
    return nullptr;
}

const char* bgModelsValidate(const LevelHeader* level, Addr32 image, uint32_t bytes) {
    const uint64_t end = uint64_t(image) + bytes;
    auto inside = [&](Addr32 a, uint64_t size) { return a >= image && uint64_t(a) + size <= end; };
    const auto* header = reinterpret_cast<const uint8_t*>(level);
    const uint32_t count = rd32(header + kLevelBgCount);
    if (count == 0) return nullptr;
    const Addr32 models = rd32(header + kLevelBgModels);
    // The whole array is tested at once in 64 bits, so the 32-bit sums in the loop stay inside it.
    if (!inside(models, uint64_t(count) * kBgBytes)) return "background models outside the image";
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* m = ptr32<uint8_t>(models + i * kBgBytes, kBgBytes);
        const int32_t triangles = rdI16(m + kBgTriCount);
        // renderEmitBGModel draws nothing for such a count and does not follow the pointers, so
        // they are not checked either.
        if (triangles <= 0) continue;
        const Addr32 tris = rd32(m + kBgTriangles), vertices = rd32(m + kBgVertices);
        if (!inside(tris, uint64_t(triangles) * kBgTriBytes)) return "background triangles outside the image";
        for (int32_t t = 0; t < triangles; ++t) {
            const uint8_t* tri = ptr32<uint8_t>(tris + uint32_t(t) * kBgTriBytes, kBgTriBytes);
            for (int k = 0; k < 3; ++k)
                if (!inside(vertices + uint32_t(rd16(tri + 2 * k)) * kBgVertexBytes, kBgVertexBytes))
                    return "background vertex outside the image";
            const Addr32 tex = rd32(tri + kBgTriTexture);
            // Zero is allowed, since emitBgTriangle then writes no textured packet; otherwise the
            // twelve bytes are one texture word for each of the three vertices.
            if (tex != 0 && !inside(tex, 12)) return "background texture words outside the image";
        }
    }
    return nullptr;
}
