/*
 * Works out where a walker or a limb goes next and moves it there. headingPoint supplies the spot
 * for moveBackward and knockBackStep, which pass a negative distance to go backward; knockBackStep
 * tests that spot against the leash and the terrain before it moves anything, while moveBackward
 * tests nothing. The other helpers push an object out of a contact, switch its animation or read
 * level data that may be absent. No state is kept here: results go into the object or back to the
 * caller.
 */
#include "game/scripts/horror/walkers.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/services.h"

namespace {
constexpr int32_t kQuarterTurn = 1024;
constexpr int16_t kKnockQueryBelow = 128, kKnockQueryAbove = 60;
} // namespace

// Heading 0 points to -y and heading 1024 to +x: with 1024 the angle a is 0, so d = 28 adds 28 to
// x and nothing to y.
SVector headingPoint(const SVector& from, int32_t heading, int32_t d) {
    const int32_t a = heading - kQuarterTurn;
    return SVector{int16_t(from.x + ((d * rcos(a)) >> 12)), int16_t(from.y + ((d * rsin(a)) >> 12)), from.z};
}

void moveBackward(Object* obj, int32_t d) {
    const SVector p = headingPoint(obj->pos, objectHeading(obj), -d);
    obj->pos.x = p.x;
    obj->pos.y = p.y;
}

int64_t leashDistance(const Object* obj, const SVector& p) {
    const int32_t x = obj->placement != nullptr ? obj->placement->x() : obj->pos.x;
    const int32_t y = obj->placement != nullptr ? obj->placement->y() : obj->pos.y;
    const int64_t dx = p.x - x, dy = p.y - y;
    return dx * dx + dy * dy;
}

// The leash is itself a squared distance: a leash of 1000000 lets the point go to just under 1000
// units from the placement.
bool insideLeash(const Object* obj, const SVector& p, uint32_t leash) {
    return leash == 0 || leashDistance(obj, p) < int64_t(leash);
}

void knockBackStep(Object* obj, int32_t speed, uint32_t leash) {
    const SVector spot = headingPoint(obj->pos, objectHeading(obj), -speed);
    if (!insideLeash(obj, spot, leash)) return;
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return;
    SVector from{spot.x, spot.y, int16_t(obj->pos.z - kKnockQueryBelow)};
    const SVector to{spot.x, spot.y, int16_t(obj->pos.z + kKnockQueryAbove)};
    // The query writes the met point into from, which is why from is not const and its z becomes
    // the new height. Without a meeting the walker stays put, so it is not knocked over an edge.
    if (terrainLineQuery(world, &from, &to, obj) == 0) return;
    obj->pos = SVector{spot.x, spot.y, from.z};
}

uint32_t paramWord(const Object* obj, uint32_t missing) {
    return obj->params != 0 ? rd32(ptr32<uint8_t>(obj->params, 4)) : missing;
}

void applyPush(Object* obj, bool withZ) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    const SVector push{c->push.x, c->push.y, int16_t(withZ ? c->push.z : 0)};
    obj->pos = SVector{int16_t(obj->pos.x + push.x), int16_t(obj->pos.y + push.y), int16_t(obj->pos.z + push.z)};
    moveCollisionFaces(obj, push, gGameState);
}

void setAnimKeepFrame(Object* obj, int32_t anim) {
    if (obj->def != nullptr && anim >= 0 && anim < obj->def->animCount()) obj->anim = uint8_t(anim);
}

Placement* groupPlacement(const Object* obj, int32_t i) {
    const Placement* p = obj != nullptr ? obj->placement : nullptr;
    if (p == nullptr || p->group() == 0 || i < 0) return nullptr;
    const uint32_t n = rd32(ptr32<uint8_t>(p->group(), 4));
    if (uint32_t(i) >= n) return nullptr;
    const Addr32 member = rd32(ptr32<uint8_t>(p->group() + 4 + 4 * uint32_t(i), 4));
    return member != 0 ? ptr32<Placement>(member) : nullptr;
}

uint32_t placementParamWord(const Placement* p, uint32_t missing) {
    return p != nullptr && p->params() != 0 ? rd32(ptr32<uint8_t>(p->params(), 4)) : missing;
}
