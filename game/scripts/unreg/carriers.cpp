/*
 * Runs two kinds of falling carrier. The crumbling one spawns its segments at init and shares a
 * drop index with them through word 1 of its parameter block: the carrier sets the segment at the
 * index dropping, that segment advances the index when its wait ends, and the carrier falls once
 * the index equals the count. The ball carrier either copies its host's position or flies on its
 * own, and its collide decides from the terrain face whether it lands, lets its rider go, or both.
 */
#include "game/scripts/unreg/carriers.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/scripts/unreg/unreg.h"

using unreg::cosMul;
using unreg::sinMul;
using unreg::word;

namespace {

ObjectRef& carrierRef(Object* segment) {
    return scriptData<CrumbleSegmentData>(segment).carrier;
}

// Live segment i of the carrier's block, or null (none, gone, or another type).
Object* segment(const Object* carrier, int32_t i) {
    // Word 2 + 2i is byte 8 + 8i, so segment 3 is word 8 at byte 32. The process test makes sure
    // the object has the segment layout before a caller writes to its script data.
    Object* s = unreg::liveOf(unreg::uword(carrier->params, 2 + 2 * uint32_t(i)));
    return s != nullptr && s->process == crumbleSegmentProcess ? s : nullptr;
}

void stepSideways(Object* obj, int32_t yaw) {
    obj->pos.x = fx::trunc16(obj->pos.x + cosMul(yaw + 1024, kCrumbleStep));
    obj->pos.y = fx::trunc16(obj->pos.y + sinMul(yaw + 1024, kCrumbleStep));
}

bool isBallCarrier(const Object* o) {
    return o != nullptr && o->process == ballCarrierProcess;
}

} // namespace

void crumbleCarrierInit(Object* obj, GameState*) {
    CrumbleCarrierData& d = scriptData<CrumbleCarrierData>(obj);
    d.homeZ = obj->pos.z;
    d.state = 0;
    d.gravity = -5;
    if (obj->params == 0) return;
    const int32_t n = word(obj->params, 0);
    for (int32_t i = 0; i < n; ++i) {
        const Addr32 at = obj->params + 8 + 8 * uint32_t(i);
        const Addr32 placement = rd32(ptr32<uint8_t>(at, 4));
        Object* s = nullptr;
        if (placement != 0) {
            Placement* p = ptr32<Placement>(placement);
            // With init held back at the spawn, the parent and carrier links are in place before
            // objectCallInit runs it; crumbleSegmentInit leaves the carrier link alone.
            p->setFlags(p->flags() | PLACE_NO_INIT);
            s = objectSpawnPlacement(p);
        }
        wr32(ptr32<uint8_t>(at + 4, 4), s != nullptr ? addr32(s) : 0);
        if (s == nullptr || s == obj) continue;
        objectRefSet(&s->parent, obj);
        objectRefSet(&carrierRef(s), obj);
        objectCallInit(s);
    }
    unreg::setWord(obj->params, 1, 0);
}

void crumbleCarrierProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    CrumbleCarrierData& d = scriptData<CrumbleCarrierData>(obj);
    const int32_t n = word(obj->params, 0), index = word(obj->params, 1);
    // Tested every frame, so a touch during the fall, which writes state 1, is overruled before it
    // takes effect. A block with no segments falls without a touch, since index and count are both
    // 0.
    if (index == n) d.state = 2;
    if (d.state == 1) {
        const SVector before = obj->pos;
        stepSideways(obj, obj->rot.z);
        if (Object* s = segment(obj, index)) scriptData<CrumbleSegmentData>(s).state = 1;
        // Segments before the index have left and follow their own path. The rest move by the
        // carrier's real change after truncation, which keeps their spacing; the one at the index
        // is still carried while its wait runs.
        for (int32_t i = std::max(index, 0); i < n; ++i)
            if (Object* s = segment(obj, i)) {
                s->pos.x = fx::trunc16(s->pos.x + (obj->pos.x - before.x));
                s->pos.y = fx::trunc16(s->pos.y + (obj->pos.y - before.y));
            }
    } else if (d.state == 2) {
        stepSideways(obj, obj->rot.z);
        d.vspeed += d.gravity;
        obj->pos.z = fx::trunc16(obj->pos.z + d.vspeed);
        // From rest the speed grows by 5 a frame, so the drop is 455 after 13 frames and 525 after
        // 14, when the limit of 512 is passed.
        if (obj->pos.z <= d.homeZ - kCrumbleFallDepth) objectKillUnlessDead(obj);
    }
}

void crumbleCarrierCollide(Object* obj, GameState*) {
    scriptData<CrumbleCarrierData>(obj).state = 1;
}

void crumbleSegmentInit(Object* obj, GameState*) {
    CrumbleSegmentData& d = scriptData<CrumbleSegmentData>(obj);
    d.timer = kCrumbleDropWait;
    d.slow = -5;
    d.gravity = -5;
    d.hspeed = 50;
    d.homeZ = obj->pos.z;
    d.state = 0;
}

void crumbleSegmentProcess(Object* obj, GameState*) {
    CrumbleSegmentData& d = scriptData<CrumbleSegmentData>(obj);
    if (d.state != 1) return;
    d.timer -= 1;
    // The timer goes on counting below zero, so this holds once and each segment advances the
    // index by exactly one. With waits of 30 frames, three segments take about 90 to leave.
    if (d.timer == 0) {
        Object* carrier = objectRefGet(carrierRef(obj));
        if (carrier != nullptr && carrier->process == crumbleCarrierProcess && carrier->params != 0)
            unreg::setWord(carrier->params, 1, word(carrier->params, 1) + 1);
    }
    if (d.timer < 1) {
        // The sideways speed fades through 45, 40 and so on to 0, carrying the segment about 225
        // units along its placement's yaw while the fall gains speed.
        if (d.hspeed > 0) d.hspeed += d.slow;
        obj->rot.y = fx::trunc16(obj->rot.y + 64);
        d.vspeed += d.gravity;
        const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
        obj->pos.x = fx::trunc16(obj->pos.x + cosMul(yaw, d.hspeed));
        obj->pos.y = fx::trunc16(obj->pos.y + sinMul(yaw, d.hspeed));
        obj->pos.z = fx::trunc16(obj->pos.z + d.vspeed);
    }
    if (obj->pos.z < d.homeZ - kCrumbleFallDepth) objectKillUnlessDead(obj);
}

void ballCarrierInit(Object* obj, GameState*) {
    scriptData<BallCarrierData>(obj).gravity = -16;
}

void ballCarrierProcess(Object* obj, GameState*) {
    BallCarrierData& d = scriptData<BallCarrierData>(obj);
    if (const Object* host = objectRefGet(d.host)) {
        obj->pos = host->refPos;
        return;
    }
    const int32_t speed = obj->typeData != 0 ? word(obj->typeData, 0) : 0;
    // From 0 the fall reaches -160 in ten frames and stays there; a speed that is not a multiple
    // of 16 goes one step past, as -150 ends at -166.
    if (d.vspeed > kBallTopFall) d.vspeed += d.gravity;
    obj->pos.x = fx::trunc16(obj->pos.x + cosMul(d.heading + 1024, speed));
    obj->pos.y = fx::trunc16(obj->pos.y + sinMul(d.heading + 1024, speed));
    obj->pos.z = fx::trunc16(obj->pos.z + d.vspeed);
}

void ballCarrierCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || (obj->flags & OBJ_MARKED) || c->otherKind != CONTACT_TERRAIN || c->otherPrim == 0) return;
    BallCarrierData& d = scriptData<BallCarrierData>(obj);
    const uint16_t face = rd16(ptr32<uint8_t>(c->otherPrim + 6, 2));
    if (!(face & kBallFaceNoLift)) {
        d.vspeed = 0;
        obj->pos.z = fx::trunc16(obj->pos.z + c->push.z);
        moveCollisionFaces(obj, c->push, gs);
    }
    if (!(face & kBallFaceLetGo)) return;
    Object* rider = objectRefGet(d.rider);
    if (rider != nullptr && objectIsNamed(rider, "fball___")) {
        if (isBallCarrier(rider)) {
            BallCarrierData& r = scriptData<BallCarrierData>(rider);
            r.host = ObjectRef{};
            // On a face with 0x8 alone the fall was stopped above, so the rider starts from 0;
            // with 0x9 it was not, and the rider inherits the falling speed.
            r.vspeed = d.vspeed;
        }
        rider->flags &= ~kBallRiderHeld;
    }
    objectKillUnlessDead(obj);
}

const ObjectScript kCarrierRows[] = {
    {"crmbcar_", nullptr, crumbleCarrierInit, crumbleCarrierProcess, crumbleCarrierCollide},
    {"crmbseg_", nullptr, crumbleSegmentInit, crumbleSegmentProcess, nullptr},
    {"ballcar_", nullptr, ballCarrierInit, ballCarrierProcess, ballCarrierCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
