/*
 * Three platform types keep their links and progress in the parameter block and their motion in
 * the private area. Init spawns the partners, unless the block's flags say this object was itself
 * spawned by one, which stops two objects from spawning each other without end. After that the
 * collide handlers only change states, often the partner's rather than their own, and the process
 * handlers do the moving. A leap stone that lands takes over the right to start its partner, so
 * the two hop in turn.
 */
#include "game/scripts/unreg/partners.h"

#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/unreg/unreg.h"

using unreg::cosMul;
using unreg::sinMul;
using unreg::uword;
using unreg::word;

namespace {

uint32_t flagsOf(const Object* obj) {
    return obj->params != 0 ? uword(obj->params, 0) : 0;
}
// Without a block the write is dropped, and flagsOf goes on giving 0.
void setFlags(Object* obj, uint32_t f) {
    if (obj->params != 0) unreg::setWord(obj->params, 0, int32_t(f));
}

// Spawns the partner named by the block's placement word at `placementAt`, links the two both ways
// (each block's object word at `objectAt`, each one's private reference) and gives it back.
template <class T> Object* spawnLinkedPartner(Object* obj, uint32_t placementAt, uint32_t objectAt) {
    // Offsets are passed in bytes, as the block layouts are written, and divided by 4 to give word
    // indexes. Both objects are written as T with the same block layout, so the named placement
    // must be of the caller's own type.
    Object* partner = unreg::spawnPartner(uword(obj->params, placementAt / 4));
    // A block that names its own object gets no link, so a platform cannot become its own partner.
    if (partner == nullptr || partner == obj) return nullptr;
    objectRefSet(&scriptData<T>(obj).partner, partner);
    objectRefSet(&scriptData<T>(partner).partner, obj);
    unreg::setWord(obj->params, objectAt / 4, int32_t(addr32(partner)));
    if (partner->params != 0) unreg::setWord(partner->params, objectAt / 4, int32_t(addr32(obj)));
    return partner;
}

// ---- leap stones --------------------------------------------------------------------------------

constexpr uint32_t kLeapCount = 3, kLeapIndex = 4, kLeapPartner = 20, kLeapPartnerObject = 24;
constexpr uint32_t kLeapWaypoints = 28;

// The process pointer serves as the type check before the partner's area is read as a
// LeapStoneData; a killed partner counts as none.
Object* leapPartner(Object* obj) {
    Object* p = objectRefGet(scriptData<LeapStoneData>(obj).partner);
    return p != nullptr && p->process == leapStoneProcess && !(p->flags & OBJ_KILLED) ? p : nullptr;
}

// Stores the present position as the start of the next hop. Callers must have checked that there
// is a block.
void leapSetStart(Object* obj) {
    int16_t* start = ptr32<int16_t>(obj->params + 4, 6);
    wr16(&start[0], uint16_t(obj->pos.x));
    wr16(&start[1], uint16_t(obj->pos.y));
    wr16(&start[2], uint16_t(obj->pos.z));
}

// ---- ring wheel ----------------------------------------------------------------------------------

bool isRingWheel(const Object* o) {
    return o != nullptr && o->process == ringWheelProcess;
}

// Works from the stored centre each frame, so no rounding builds up. With yaw 0 and radius 100,
// angle 2048 gives the placed position, 1024 gives 100 along x and 100 up, and 0 gives 200 along
// x: the circle's middle lies one radius away from the stored point.
void ringPlace(Object* obj, const RingWheelData& d) {
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    const int32_t r = word(obj->params, 1);
    const uint8_t* centre = ptr32<uint8_t>(obj->params + 10, 6);
    const int32_t around = cosMul(d.angle, r);
    obj->pos.x = fx::trunc16(rdI16(centre) + cosMul(yaw, d.offset[0] + around));
    obj->pos.y = fx::trunc16(rdI16(centre + 2) + sinMul(yaw, d.offset[1] + around));
    obj->pos.z = fx::trunc16(d.baseZ + sinMul(d.angle, r));
}

// ---- balance pads --------------------------------------------------------------------------------

Object* padPartner(Object* obj) {
    Object* p = objectRefGet(scriptData<BalancePadData>(obj).partner);
    return p != nullptr && p->process == balancePadProcess && !(p->flags & OBJ_KILLED) ? p : nullptr;
}

} // namespace

void leapStoneInit(Object* obj, GameState*) {
    LeapStoneData& d = scriptData<LeapStoneData>(obj);
    unreg::notePosition(d.base, obj->pos);
    d.state = 0;
    d.arc = -1024;
    d.heading = 0;
    d.aim = 1;
    d.counter = 0;
    if (obj->params == 0) return;
    leapSetStart(obj);
    // Both stones start with this flag, so the first touch on either one sets the other going.
    setFlags(obj, flagsOf(obj) | kLeapMayStart);
    if (!(flagsOf(obj) & kPartnerIsSpawned)) {
        setFlags(obj, flagsOf(obj) | kPartnerSpawnedOne);
        spawnLinkedPartner<LeapStoneData>(obj, kLeapPartner, kLeapPartnerObject);
    }
    const int32_t count = word(obj->params, kLeapCount);
    for (int32_t i = 0; i < count; ++i) {
        const Addr32 at = obj->params + kLeapWaypoints + 8 * uint32_t(i);
        const Addr32 waypoint = rd32(ptr32<uint8_t>(at, 4));
        if (waypoint == 0) continue;
        Placement* p = ptr32<Placement>(waypoint);
        // The flag must be on the placement before the spawn that reads it.
        p->setFlags(p->flags() | PLACE_NO_INIT);
        Object* w = objectSpawnPlacement(p);
        // A failed spawn writes 0, so the word does not keep an older address.
        wr32(ptr32<uint8_t>(at + 4, 4), w != nullptr ? addr32(w) : 0);
    }
}

void leapStoneProcess(Object* obj, GameState*) {
    LeapStoneData& d = scriptData<LeapStoneData>(obj);
    if (d.state != 1 || obj->params == 0 || obj->typeData == 0) return;
    const int32_t count = word(obj->params, kLeapCount), index = word(obj->params, kLeapIndex);
    const int32_t frames = word(obj->typeData, 0), amplitude = word(obj->typeData, 1);
    // frames is a divisor further down and must be at least 1. An index equal to count means the
    // last waypoint has been reached, and the stone makes no more hops.
    if (count < 1 || index < 0 || index >= count || frames < 1) return;
    const Object* w = unreg::liveOf(uword(obj->params, (kLeapWaypoints + 8 * uint32_t(index)) / 4));
    // Returning before the counter moves makes the hop wait while its waypoint has no live object.
    if (w == nullptr) return;
    // The heading is taken once, at the start of a hop, because the stone later swings off the
    // straight line.
    if (d.aim != 0) {
        d.heading = ratan2(int32_t(w->pos.y) - obj->pos.y, int32_t(w->pos.x) - obj->pos.x);
        d.aim = 0;
    }
    d.counter += 1;
    const uint8_t* start = ptr32<uint8_t>(obj->params + 4, 6);
    const int32_t goal[3] = {w->pos.x, w->pos.y, w->pos.z};
    for (int k = 0; k < 3; ++k) {
        const int32_t s = rdI16(start + 2 * k);
        // Each point is worked out from the start rather than the last frame, so the base is
        // exactly the goal when the counter equals frames. From 0 to 100 in 30 frames: 3 at the
        // first, 50 at the 15th, 100 at the 30th. The product is 64-bit so that a long hop cannot
        // overflow.
        d.base[k] = fx::trunc16(s + int32_t(int64_t(goal[k] - s) * d.counter / frames));
    }
    int16_t arc = fx::trunc16(d.arc);
    // The arc makes half a turn over the hop, so its cosine swells from 0 to full size midway and
    // returns to 0. With 30 frames the step is 68.
    turnToward(&arc, 1024, 2048 / frames);
    d.arc = arc;
    const int32_t bump = cosMul(d.arc, amplitude);
    // At heading 0, along x, the swing is in y alone; at heading 1024 it is in x alone.
    obj->pos.x = fx::trunc16(d.base[0] + sinMul(d.heading, bump));
    obj->pos.y = fx::trunc16(d.base[1] + cosMul(d.heading, bump));
    obj->pos.z = d.base[2];
    if (d.base[0] != w->pos.x || d.base[1] != w->pos.y) return;
    d.state = 0;
    unreg::setWord(obj->params, kLeapIndex, index + 1);
    d.aim = 1;
    setFlags(obj, flagsOf(obj) | kLeapMayStart);
    // Hands over the turn: now only a touch on the landed stone can start a hop, and the one that
    // hops is its partner.
    if (Object* partner = leapPartner(obj)) setFlags(partner, flagsOf(partner) & ~kLeapMayStart);
    // The arc's step is rounded down (30 steps of 68 make 2040, not 2048), so some swing can be
    // left; the stone is put on the base point before that is saved as the next start.
    obj->pos = SVector{d.base[0], d.base[1], d.base[2]};
    leapSetStart(obj);
    d.arc = -1024;
    d.heading = 0;
    d.counter = 0;
}

// Touching one stone sends off the other. The flag stays up during the partner's hop, but setting
// state 1 again changes nothing there, as the hop's counter is untouched.
void leapStoneCollide(Object* obj, GameState*) {
    if (!(flagsOf(obj) & kLeapMayStart)) return;
    if (Object* partner = leapPartner(obj)) scriptData<LeapStoneData>(partner).state = 1;
}

void ringWheelInit(Object* obj, GameState*) {
    if (obj->params == 0) return;
    RingWheelData& d = scriptData<RingWheelData>(obj);
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    const int32_t r = word(obj->params, 1);
    d.offset[0] = fx::trunc16(cosMul(yaw, r));
    d.offset[1] = fx::trunc16(-sinMul(yaw, r));
    d.baseZ = obj->pos.z;
    uint8_t* centre = ptr32<uint8_t>(obj->params + 10, 6);
    wr16(centre, uint16_t(obj->pos.x));
    wr16(centre + 2, uint16_t(obj->pos.y));
    wr16(centre + 4, uint16_t(obj->pos.z));
    d.angle = 2048;
    d.speed = 32;
    // A spawned wheel leaves here, before state and timer, which its parent sets instead.
    if (flagsOf(obj) & kPartnerIsSpawned) return;
    setFlags(obj, flagsOf(obj) | kPartnerSpawnedOne);
    d.state = 0;
    d.timer = 50;
    const int32_t children = rdI16(ptr32<uint8_t>(obj->params + 8, 2));
    for (int32_t i = 0; i < children; ++i) {
        const Addr32 at = obj->params + 16 + 8 * uint32_t(i);
        Object* child = unreg::spawnPartner(rd32(ptr32<uint8_t>(at, 4)));
        wr32(ptr32<uint8_t>(at + 4, 4), child != nullptr ? addr32(child) : 0);
        // Other types may be children too: they are spawned and their address is kept, but only
        // wheels get wheel state. Child wheels begin stopped, with the opposite speed.
        if (!isRingWheel(child) || child == obj) continue;
        RingWheelData& c = scriptData<RingWheelData>(child);
        c.state = 1;
        c.timer = 50;
        c.speed = -32;
    }
}

void ringWheelProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    RingWheelData& d = scriptData<RingWheelData>(obj);
    // Counts down in every state, so a stopped wheel also becomes ready for a new contact.
    d.timer -= 1;
    if (d.state != 0 && d.state != 2) return;
    d.angle = fx::addWrap(d.angle, d.speed);
    ringPlace(obj, d);
    // A stopping wheel runs on until it is level with its base height. The match is exact: from
    // 2048 in steps of 32 either way it takes 64 frames.
    if (d.state == 2 && (fx::angleWrap(d.angle) == 0 || fx::angleWrap(d.angle) == 2048)) d.state = 1;
}

void ringWheelCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    RingWheelData& d = scriptData<RingWheelData>(obj);
    // The timer keeps one lasting contact from stopping and restarting the wheel in successive
    // frames; contacts count again once it reaches 0.
    if (c == nullptr || c->otherKind != kContactHit || d.timer > 0) return;
    if (d.state == 0) {
        d.state = 2;
        d.timer = kRingCoolDown;
    } else if (d.state == 1) {
        // The other party's first private word: the hero's x velocity, or another wheel's first word;
        // no other object's area is read.
        int32_t first = 0;
        if (c->other != nullptr && gs != nullptr && c->other == gs->player) first = playerVelocity(c->other)[0];
        else if (isRingWheel(c->other)) first = scriptData<RingWheelData>(c->other).state;
        d.state = 0;
        // The wheel turns against what hit it: a hero x velocity of 12 gives speed -12. A party
        // that is neither hero nor wheel gives 0, so the wheel is in the turning state but stands
        // still.
        d.speed = fx::subWrap(0, first);
        d.timer = kRingCoolDown;
    }
}

void balancePadInit(Object* obj, GameState*) {
    BalancePadData& d = scriptData<BalancePadData>(obj);
    d.state = 0;
    d.speed = 0;
    d.step = 1;
    if (obj->params == 0 || (flagsOf(obj) & kPartnerIsSpawned)) return;
    setFlags(obj, flagsOf(obj) | kPartnerSpawnedOne);
    spawnLinkedPartner<BalancePadData>(obj, 8, 12);
}

void balancePadProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    BalancePadData& d = scriptData<BalancePadData>(obj);
    const int32_t top = word(obj->params, 1);
    switch (d.state) {
    case 0:
        // Runs only while the step works against the speed, so the pad slows to a stop: speed -3
        // with step 1 goes -2, -1, 0 and then rests.
        if ((d.speed >= 1 && d.step < 0) || (d.speed < 0 && d.step > 0)) {
            d.speed += d.step;
            obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        }
        break;
    case 1:
        // Gains one unit a frame down to the limit; with a top of 4 the speeds are -1, -2, -3, -4,
        // -4.
        if (d.speed > -top) d.speed += d.step;
        obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        // Pressed lasts one frame: unless the collide handler sets it again, the next frame starts
        // braking with the reversed step.
        d.state = 0;
        d.step = 1;
        break;
    case 2:
        // The mirror of the pressed case: the partner speeds up to +top, then brakes with step -1
        // once the presses end.
        if (d.speed < top) d.speed += d.step;
        obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        d.state = 0;
        d.step = -1;
        break;
    default: break;
    }
}

void balancePadCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->measure <= kBalancePadDepth) return;
    BalancePadData& d = scriptData<BalancePadData>(obj);
    // The hero is moved two units further than the pad's present speed: at -4 he goes down 6. This
    // uses the speed from before this contact takes effect.
    if (gs != nullptr && gs->player != nullptr)
        gs->player->pos.z = fx::trunc16(gs->player->pos.z + (d.speed > 0 ? d.speed + 2 : d.speed - 2));
    d.state = 1;
    d.step = -1;
    // A press drives both pads from this one place; with the partner gone, this pad still sinks.
    if (Object* partner = padPartner(obj)) {
        BalancePadData& p = scriptData<BalancePadData>(partner);
        p.state = 2;
        p.step = 1;
    }
}

// The process entries also identify the types, since leapPartner, isRingWheel and padPartner
// compare against them: a row given another process would no longer be recognised as a partner.
const ObjectScript kPartnerPlatformRows[] = {
    {"leapstn_", nullptr, leapStoneInit, leapStoneProcess, leapStoneCollide},
    {"ringwhl_", nullptr, ringWheelInit, ringWheelProcess, ringWheelCollide},
    {"balpad__", nullptr, balancePadInit, balancePadProcess, balancePadCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
