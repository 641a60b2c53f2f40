/*
 * Sorts the point and cone lights into visible and parked lists and gives each active object at
 * most one extra light. lightListsInit must run first, as it sets up the list heads and puts all
 * nodes on the free lists. updateVisibilityLists then moves lights between visible and parked by
 * testing their spheres against the view, and assignLights reads the visible lists it leaves.
 * LIGHT_LISTED marks a light as visible, while LIGHT_PARK asks for it to be kept on the parked
 * list when it is out of view.
 */
#include <cstdint>
#include <cstring>

#include "game/objects/object.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/renderlists.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"

namespace {

constexpr int32_t kFullLevel = 4096;

uint8_t* lightBytes(ListNode* node, uint32_t n) {
    return ptr32<uint8_t>(addr32(node), n);
}

// Serves cones as well as points: lightListCull handles both kinds through these helpers, so flags
// and sphere must sit at the same offsets in both records.
uint8_t lightFlags(ListNode* node) {
    return rd8(lightBytes(node, lightrec::kPointBytes) + kLightFlagsOffset);
}

void setLightFlags(ListNode* node, uint8_t flags) {
    wr8(lightBytes(node, lightrec::kPointBytes) + kLightFlagsOffset, flags);
}

Sphere lightSphere(ListNode* node) {
    const uint8_t* s = lightBytes(node, lightrec::kPointBytes) + lightrec::kSphere;
    return {rdI16(s), rdI16(s + 2), rdI16(s + 4), rd16(s + 6)};
}

ListNode* lastOf(ListNode* head) {
    ListNode* n = listFirst(head);
    while (n != nullptr && n->next != 0)
        n = listNode(n->next);
    return n;
}

// d = object position - point, scaled by its approximate length to about 4096.
void directionFrom(const Object* obj, const uint8_t* point, int32_t d[3]) {
    d[0] = obj->pos.x - rdI16(point);
    d[1] = obj->pos.y - rdI16(point + 2);
    d[2] = obj->pos.z - rdI16(point + 4);
    approxNormalise(d);
}

// Overwrites any light given before. The direction is negated, so it runs from the object towards
// the light, and the object keeps the node's address, not a copy of the record.
void giveLight(Object* obj, ListNode* light, const int32_t d[3], int32_t level) {
    obj->extraLight = addr32(light);
    obj->extraLightDir = {int16_t(-d[0]), int16_t(-d[1]), int16_t(-d[2])};
    obj->extraLightLevel = int16_t(level);
}

} // namespace

void lightListsInit(RenderLists* lists) {
    lists->pointParked = lists->pointFree = lists->pointVisible = ListNode{0, 0};
    lists->coneParked = lists->coneFree = lists->coneVisible = ListNode{0, 0};
    for (auto& node : lists->pointNodes) {
        // The loop variable is a reference, so sizeof covers the whole record; this also clears
        // the light's flags.
        std::memset(node, 0, sizeof node);
        listLink(&lists->pointFree, reinterpret_cast<ListNode*>(node));
    }
    for (auto& node : lists->coneNodes) {
        std::memset(node, 0, sizeof node);
        listLink(&lists->coneFree, reinterpret_cast<ListNode*>(node));
    }
    lists->frameWord = 0;
}

void lightListCull(CameraState* camera, LevelHeader*, ListNode* visible, ListNode* parked) {
    // Lights that leave the view and ask to be parked stay on the visible list, unmarked, until the
    // parked list has been scanned; they then join its front in the order they were met.
    for (ListNode* n = listFirst(visible); n != nullptr;) {
        // Fetched first because unlinking n may change its links.
        ListNode* next = listNode(n->next);
        if (!sphereInFrustum(lightSphere(n), camera)) {
            const uint8_t flags = lightFlags(n);
            setLightFlags(n, uint8_t(flags & ~LIGHT_LISTED));
            // Without LIGHT_PARK the light leaves the visible list here and joins no other.
            if (!(flags & LIGHT_PARK)) listUnlink(n);
        }
        n = next;
    }
    for (ListNode* n = listFirst(parked); n != nullptr;) {
        ListNode* next = listNode(n->next);
        const uint8_t flags = lightFlags(n);
        if ((flags & LIGHT_PARK) && sphereInFrustum(lightSphere(n), camera)) {
            listUnlink(n);
            listLink(visible, n);
            setLightFlags(n, uint8_t(flags | LIGHT_LISTED));
        }
        n = next;
    }
    // Walks backwards because each light goes to the front of the parked list: with A before B, B
    // is linked first and A ahead of it, which keeps their order.
    for (ListNode* n = lastOf(visible); n != nullptr && n != visible;) {
        ListNode* prev = listNode(n->prev);
        if (!(lightFlags(n) & LIGHT_LISTED)) {
            listUnlink(n);
            listLink(parked, n);
        }
        n = prev;
    }
}

void updateVisibilityLists(CameraState* camera, LevelHeader* level, RenderLists* lists) {
    lightListCull(camera, level, &lists->coneVisible, &lists->coneParked);
    lightListCull(camera, level, &lists->pointVisible, &lists->pointParked);
}

bool lightSphereTouches(const Object* obj, const Sphere& s) {
    const Model* model = objectModel(obj);
    // Cut to 16 bits, each difference has a square of at most 2^30, which fits a signed int.
    const int32_t dx = int16_t(s.x - obj->pos.x), dy = int16_t(s.y - obj->pos.y),
                  dz = int16_t(s.z - obj->pos.z);
    // An object without a model is tested as a single point.
    const int32_t r = (model != nullptr ? model->radius() : 0) + int32_t(s.radius);
    // Signed 32-bit compare: a sum past 2^31 wraps negative and counts as touching.
    const int32_t d2 = int32_t(uint32_t(dx * dx) + uint32_t(dy * dy) + uint32_t(dz * dz));
    return d2 < int32_t(uint32_t(r) * uint32_t(r));
}

// Cones are tried first and points after them, and each hit replaces the one before. A touching
// point light therefore beats any cone, and among several the last on its list wins.
void assignLights(RenderLists* lists, ObjectList* objects) {
    for (Object* obj = objects->activeHead; obj != nullptr; obj = obj->next) {
        obj->extraLight = 0;
        for (ListNode* n = listFirst(&lists->coneVisible); n != nullptr; n = listNode(n->next)) {
            if (!lightSphereTouches(obj, lightSphere(n))) continue;
            const uint8_t* rec = lightBytes(n, lightrec::kConeBytes);
            int32_t d[3];
            directionFrom(obj, rec + lightrec::kConePosition, d);
            const uint8_t* axis = rec + lightrec::kConeAxis;
            // How well the object's direction matches the cone's axis, scaled back by 4096 after
            // the multiplication.
            const int32_t c = (rdI16(axis) * d[0] + rdI16(axis + 2) * d[1] + rdI16(axis + 4) * d[2]) >> 12;
            const int32_t threshold = rdI16(rec + lightrec::kConeThreshold);
            if (c < threshold) continue;
            // With threshold 3000 and gain 2, c = 3500 gives 1000; with gain 4, c = 4096 gives
            // 4384, which is held at 4096.
            const int32_t level = (c - threshold) * rdI16(rec + lightrec::kConeGain);
            giveLight(obj, n, d, level >= kFullLevel + 1 ? kFullLevel : level);
        }
        for (ListNode* n = listFirst(&lists->pointVisible); n != nullptr; n = listNode(n->next)) {
            if (!lightSphereTouches(obj, lightSphere(n))) continue;
            int32_t d[3];
            directionFrom(obj, lightBytes(n, lightrec::kPointBytes) + lightrec::kSphere, d);
            giveLight(obj, n, d, kFullLevel);
        }
    }
}

// The functions from here on have no effect: arguments are ignored and the int32_t ones return 0.
void nullObjectHook1(RenderLists*) {}
void nullObjectHook2(RenderLists*, uint32_t) {}
void nullStub() {}
int32_t returnZero8() {
    return 0;
}
int32_t returnZero2() {
    return 0;
}
