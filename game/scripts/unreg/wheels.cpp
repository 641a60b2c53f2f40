#include "game/scripts/unreg/wheels.h"

#include "game/core/gamestate.h"
#include "game/objects/services.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/unreg/unreg.h"

using unreg::cosMul;
using unreg::sinMul;
using unreg::word;

namespace {

constexpr int32_t kOrbitPlaneXY = 0, kOrbitPlaneXZ = 1;

// The point of the orbit at the angle: the radius turned by the angle about the placement point, z by
// the sine too (shown only by a vertical orbit).
void orbitNextPoint(Object* obj, OrbitPlatformData& d) {
    const Placement* p = obj->placement;
    const int32_t r = word(obj->params, 0);
    d.next[0] = fx::trunc16(p->x() + cosMul(d.angle, r));
    d.next[1] = fx::trunc16(p->y() + sinMul(d.angle, r));
    d.next[2] = fx::trunc16(p->z() + sinMul(d.angle, r));
}

// Places a car on its vertical circle through the hub, in the plane along the hub placement's yaw.
void placeOnWheel(Object* car, const Object* hub, int32_t hubYaw, int32_t angle, int32_t radius) {
    const int32_t h = cosMul(angle, radius), dz = sinMul(angle, radius);
    car->pos.x = fx::trunc16(hub->pos.x + cosMul(hubYaw, h));
    car->pos.y = fx::trunc16(hub->pos.y + sinMul(hubYaw, h));
    car->pos.z = fx::trunc16(hub->pos.z + dz);
}

int32_t placementYaw(const Placement* p) {
    return p != nullptr ? p->yaw() : 0;
}

bool stoodOn(const Object* obj) {
    return obj->collision != nullptr && obj->collision->otherKind == kContactStoodOn;
}

// ---- the wheel car: the hub is the live object of group entry (word 2) + 1 -------------------------

const Placement* wheelHubPlacement(const Object* obj) {
    return obj->placement != nullptr ? groupEntry(obj->placement, word(obj->params, 2) + 1) : nullptr;
}

// ---- the big wheel: hub at member 0, cars at members 1..3 ------------------------------------------

int32_t bigWheelSlot(const Object* obj) {
    return obj->params != 0 ? word(obj->params, 0) : 0;
}

// The live big-wheel car of group member `member` (numbered from 0), or null: another type there is
// never written.
Object* bigWheelMember(const Object* obj, int32_t member) {
    Object* o = groupEntryObject(obj->placement, member + 1);
    return o != nullptr && o->process == bigWheelCarProcess ? o : nullptr;
}

void turnCar(Object* car, int32_t target) {
    if (car == nullptr) return;
    BigWheelCarData& d = scriptData<BigWheelCarData>(car);
    int16_t a = fx::trunc16(d.angle);
    turnToward(&a, target, kBigWheelTurnStep);
    d.angle = a;
}

} // namespace

void orbitPlatformInit(Object* obj, GameState*) {
    if (obj->params == 0 || obj->placement == nullptr) return;
    OrbitPlatformData& d = scriptData<OrbitPlatformData>(obj);
    d.angle = fx::subWrap(word(obj->params, 1), 1024);
    orbitNextPoint(obj, d);
}

void orbitPlatformProcess(Object* obj, GameState* gs) {
    if (obj->params == 0 || obj->placement == nullptr) return;
    OrbitPlatformData& d = scriptData<OrbitPlatformData>(obj);
    const SVector before = obj->pos;
    const int32_t plane = word(obj->params, 3);
    obj->pos.x = d.next[0];
    if (plane == kOrbitPlaneXY) obj->pos.y = d.next[1];
    if (plane == kOrbitPlaneXZ) obj->pos.z = d.next[2];
    d.angle = fx::addWrap(d.angle, word(obj->params, 2));
    orbitNextPoint(obj, d);
    if (d.rider == 1) carryRiderBy(gs, before, obj->pos, true);
    d.rider = 0;
}

void orbitPlatformCollide(Object* obj, GameState*) {
    // The wheel car keeps its rider flag at the same place.
    static_assert(offsetof(OrbitPlatformData, rider) == offsetof(WheelCarData, rider));
    if (stoodOn(obj)) scriptData<OrbitPlatformData>(obj).rider = 1;
}

void wheelCarInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    if (obj->params == 0) return;
    WheelCarData& d = scriptData<WheelCarData>(obj);
    const Placement* hub = wheelHubPlacement(obj);
    const Addr32 hubObject = hub != nullptr ? hub->liveObject() : 0;
    unreg::setWord(obj->params, 1, int32_t(hubObject));
    d.angle = fx::mulWrap(word(obj->params, 0), kWheelCarSlotAngle);
    obj->rot.z = fx::trunc16(placementYaw(hub));
}

void wheelCarProcess(Object* obj, GameState* gs) {
    if (obj->params == 0) return;
    WheelCarData& d = scriptData<WheelCarData>(obj);
    const SVector before = obj->pos;
    d.angle = fx::addWrap(d.angle, word(obj->params, 3));
    const Placement* hubPlacement = wheelHubPlacement(obj);
    const Object* hub = hubPlacement != nullptr ? unreg::liveOf(addr32(hubPlacement)) : nullptr;
    if (hub != nullptr) placeOnWheel(obj, hub, hubPlacement->yaw(), d.angle, kWheelCarRadius);
    if (d.rider == 1) carryRiderBy(gs, before, obj->pos, true);
    d.rider = 0;
}

void bigWheelCarInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    if (obj->params == 0) return;
    BigWheelCarData& d = scriptData<BigWheelCarData>(obj);
    d.angle = fx::mulWrap(bigWheelSlot(obj) - 1, kBigWheelSlotAngle);
    const Placement* hubPlacement = groupEntry(obj->placement, 1);
    obj->rot.z = fx::trunc16(placementYaw(hubPlacement));
    const Object* hub = groupEntryObject(obj->placement, 1);
    if (hub != nullptr) placeOnWheel(obj, hub, hubPlacement->yaw(), d.angle, kBigWheelRadius);
}

void bigWheelCarProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    BigWheelCarData& d = scriptData<BigWheelCarData>(obj);
    const int32_t slot = bigWheelSlot(obj);
    if (d.trigger == 1) {
        turnCar(obj, kBigWheelBottom);
        const int32_t next = slot % 3 + 1, after = next % 3 + 1;
        turnCar(bigWheelMember(obj, next), kBigWheelBottom + kBigWheelSlotAngle);
        turnCar(bigWheelMember(obj, after), kBigWheelBottom + 2 * kBigWheelSlotAngle);
    }
    const Placement* hubPlacement = groupEntry(obj->placement, 1);
    const Object* hub = groupEntryObject(obj->placement, 1);
    if (hub != nullptr) placeOnWheel(obj, hub, hubPlacement->yaw(), d.angle, kBigWheelRadius);
    // The pitch speed: the first i16 of word 3 of member 5 x slot - 1's block, when that member and its
    // block are there.
    const Placement* source = groupEntry(obj->placement, fx::mulWrap(5, slot) - 1 + 1);
    if (source != nullptr && source->params() != 0)
        obj->rot.y = fx::trunc16(obj->rot.y - rdI16(ptr32<uint8_t>(source->params() + 12, 2)));
    d.trigger = 0;
}

const ObjectScript kWheelPlatformRows[] = {
    {"orbitpl_", nullptr, orbitPlatformInit, orbitPlatformProcess, orbitPlatformCollide},
    {"wheelcar", nullptr, wheelCarInit, wheelCarProcess, orbitPlatformCollide},
    {"bigwheel", nullptr, bigWheelCarInit, bigWheelCarProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
