// The orbiting platform and its poles: the platform circles a pole carrying the hero; a tail whip throws
// it off along the tangent, and the next pole it touches captures it into a new orbit.
#include <algorithm>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/unreg/unreg.h"

namespace {

// Poles are group entries from the second on: pole index k is entry k + 2 (entries numbered from 1).
constexpr int32_t kFirstPoleEntry = 2;

OrbplatData& plat(Object* obj) {
    return scriptData<OrbplatData>(obj);
}
OrbpoleData& pole(Object* obj) {
    return scriptData<OrbpoleData>(obj);
}

// Null for a free platform (index -1), for an entry with no object and for an object that is not a
// pole, so callers may read the result's script data as OrbpoleData.
Object* poleObject(const Object* platform, int32_t index) {
    if (index < 0 || platform->placement == nullptr) return nullptr;
    Object* o = groupEntryObject(platform->placement, index + kFirstPoleEntry);
    return o != nullptr && o->process == orbpoleProcess ? o : nullptr;
}

// The orbit needs a centre even when the pole has no live object, so the placement's coordinates
// stand in, and the platform's own position is the last resort.
SVector polePosition(const Object* platform, int32_t index) {
    if (const Object* o = poleObject(platform, index)) return o->pos;
    const Placement* p = platform->placement != nullptr ? groupEntry(platform->placement, index + kFirstPoleEntry) : nullptr;
    return p != nullptr ? SVector{p->x(), p->y(), p->z()} : platform->pos;
}

void setScale(Object* obj, int32_t s) {
    obj->scale.x = obj->scale.y = obj->scale.z = fx::trunc16(s);
}

// Frees the pole but leaves the platform's pole index as it is. orbpoleCollide refuses a pole with
// that index, so the pole just left cannot catch the platform again as it flies off.
void releasePole(Object* platform) {
    Object* p = poleObject(platform, plat(platform).pole);
    if (p == nullptr) return;
    p->state() = POLE_RELEASED;
    pole(p).release = 0;
    pole(p).animating = 1;
    setAnimation(p, 1, 0);
}

// The pole's number: its entry in its own group less 2 (-1 when it is not in a group).
int32_t poleNumber(const Object* obj) {
    const Placement* p = obj->placement;
    for (int32_t e = 1; p != nullptr && e <= groupCount(p); ++e)
        if (groupEntry(p, e) == p) return e - kFirstPoleEntry;
    return -1;
}

bool inGroupOf(const Object* member, const Object* obj) {
    const Placement* p = obj->placement;
    for (int32_t e = 1; p != nullptr && member->placement != nullptr && e <= groupCount(p); ++e)
        if (groupEntry(p, e) == member->placement) return true;
    return false;
}

// The platform of the pole's group (its first entry), when it is one.
Object* groupPlatform(const Object* obj) {
    Object* o = obj->placement != nullptr ? groupEntryObject(obj->placement, 1) : nullptr;
    return o != nullptr && o->process == orbplatProcess ? o : nullptr;
}

} // namespace

void orbplatInit(Object* obj, GameState*) {
    OrbplatData& d = plat(obj);
    // Angles count 4096 to a turn, so this is a quarter turn back: the platform starts one radius
    // from pole 0 on the negative y side. With the pole at y 2000 and radius 800, home lies at y
    // 1200.
    d.angle = -1024;
    d.baseRadius = obj->typeData != 0 ? rdI16(ptr32<uint8_t>(obj->typeData, 2)) : kOrbitRadius;
    d.radius = d.baseRadius;
    const SVector p = polePosition(obj, 0);
    d.home[0] = fx::trunc16(p.x + unreg::cosMul(d.angle, d.radius));
    d.home[1] = fx::trunc16(p.y + unreg::sinMul(d.angle, d.radius));
    d.home[2] = obj->pos.z;
    obj->pos.x = d.home[0];
    obj->pos.y = d.home[1];
    d.pole = 0;
    d.step = kOrbitStep;
    d.speed = kOrbitSpeed;
    d.rider = 0;
    obj->state() = ORBIT_CIRCLING;
}

// Moves the platform by its state. The rider mark comes from orbplatCollide and lasts for one
// call.
void orbplatProcess(Object* obj, GameState* gs) {
    OrbplatData& d = plat(obj);
    // The signal is taken first, so it is used up even when pole 0 makes it count for nothing. A
    // platform sent home with pole 0 still recorded would be refused there by orbpoleCollide.
    if (deathSignalTake(obj) && d.pole != 0) {
        obj->state() = ORBIT_SHRINKING;
        // Wall hits are ignored while this runs. Its 20 frames outlast the shrinking, which from
        // 4096 takes 18: 17 steps of 204 reach 628, and the next stops at 512.
        d.handOver = kOrbitHandOver;
    }
    const SVector before = obj->pos;
    switch (obj->state()) {
    case ORBIT_SHRINKING: {
        const int32_t s = std::max<int32_t>(obj->scale.x - kOrbitScaleStep, kOrbitSmallest);
        setScale(obj, s);
        if (s == kOrbitSmallest) {
            releasePole(obj);
            obj->flags |= OBJ_HIDDEN;
            const SVector home{d.home[0], d.home[1], d.home[2]};
            // The collision faces move by the difference between home and the current position, so
            // this must come before the position is overwritten.
            moveCollisionFaces(obj, SVector{fx::trunc16(home.x - obj->pos.x), fx::trunc16(home.y - obj->pos.y),
                                            fx::trunc16(home.z - obj->pos.z)}, gs);
            obj->pos = home;
            // The platform leaves home hidden and in straight flight; it shows and grows again
            // once a pole catches it and it circles.
            obj->state() = ORBIT_STRAIGHT;
            d.rider = 0;
        }
        break;
    }
    case ORBIT_CIRCLING: {
        setScale(obj, std::min<int32_t>(obj->scale.x + kOrbitScaleStep, 4096));
        obj->flags &= ~OBJ_HIDDEN;
        d.angle += d.step;
        // A platform caught far out is drawn in by 32 a frame: from 960 to a base of 800 takes
        // five frames. One caught closer than the base radius keeps its smaller orbit.
        if (d.radius > d.baseRadius) d.radius = int16_t(std::max<int32_t>(d.radius - kOrbitStep, d.baseRadius));
        const SVector p = polePosition(obj, d.pole);
        obj->pos.x = fx::trunc16(p.x + unreg::cosMul(d.angle, d.radius));
        obj->pos.y = fx::trunc16(p.y + unreg::sinMul(d.angle, d.radius));
        if (d.rider != 0) carryRiderBy(gs, before, obj->pos, false);
        if (d.rider != 0 && gs != nullptr && (gs->pads[0].pressed & PAD_TAIL_WHIP)) {
            obj->state() = ORBIT_STRAIGHT;
            // From here the angle means the direction of flight, no longer the place on the
            // circle. A quarter turn in the sense of rotation gives the tangent: at angle 0 with a
            // positive step the platform moves toward positive y, which is angle 1024.
            d.angle += d.step > 0 ? 1024 : -1024;
            releasePole(obj);
            objectPlaySound(obj, kOrbitThrowSound, 0);
        }
        break;
    }
    case ORBIT_STRAIGHT:
        obj->pos.x = fx::trunc16(obj->pos.x + unreg::cosMul(d.angle, d.speed));
        obj->pos.y = fx::trunc16(obj->pos.y + unreg::sinMul(d.angle, d.speed));
        if (d.rider != 0) carryRiderBy(gs, before, obj->pos, false);
        break;
    default:
        break;
    }
    d.rider = 0;
    if (d.wallCoolDown > 0) d.wallCoolDown = int16_t(d.wallCoolDown - 1);
    if (d.handOver > 0) d.handOver = int16_t(d.handOver - 1);
}

void orbplatCollide(Object* obj, GameState*) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr) return;
    OrbplatData& d = plat(obj);
    if (r->otherKind == kContactStoodOn) {
        d.rider = 1;
    } else if (r->otherKind == CONTACT_TERRAIN && obj->state() == ORBIT_STRAIGHT && d.wallCoolDown <= 0 &&
               d.handOver <= 0) {
        // Half a turn sends the platform back the way it came. The cool-down keeps a contact that
        // lasts into the next frames from turning it round again, and pole -1 lets even the pole
        // it came from catch it.
        d.angle = (d.angle + 2048) & 4095;
        d.wallCoolDown = kOrbitWallCoolDown;
        d.pole = -1;
        objectPlaySound(obj, kOrbitWallSound, 0);
    }
}

void orbpoleInit(Object* obj, GameState*) {
    if (obj->placement != nullptr) wr16(obj->placement->raw + 12, 0);
    if (obj->params != 0) {
        obj->state() = unreg::word(obj->params, 1);
        // The number is stored in the block so that orbpoleCollide need not search the group at
        // each contact.
        unreg::setWord(obj->params, 0, poleNumber(obj));
    }
    setAnimation(obj, obj->state() == POLE_HOLDING ? 1 : 0, 0);
}

// Plays a started animation once, then settles on the one for the state: 1 while holding, 0
// otherwise.
void orbpoleProcess(Object* obj, GameState*) {
    OrbpoleData& p = pole(obj);
    if (p.animating != 0 && obj->def != nullptr && obj->def->animCount() > 0) {
        objectAnimate(obj, -1);
        if (obj->flags2 & OBJ2_ANIM_ENDED) {
            p.animating = 0;
            setAnimation(obj, obj->state() == POLE_HOLDING ? 1 : 0, 0);
        }
    }
    if (obj->state() == POLE_RELEASED && ++p.release >= kPoleReleaseFrames) obj->state() = POLE_IDLE;
    const Object* platform = groupPlatform(obj);
    if (platform == nullptr) return;
    const OrbplatData& d = scriptData<OrbplatData>(const_cast<Object*>(platform));
    // A holding pole turns with its platform, half a turn from the platform's angle. The other
    // poles spin by the platform's step, so they show which way it is turning.
    if (obj->state() == POLE_HOLDING)
        obj->rot.z = fx::trunc16((d.angle + 2048) & 4095);
    else
        obj->rot.z = fx::trunc16((obj->rot.z + d.step) & 4095);
}

// Catches the platform into an orbit around this pole, unless the pole is the one it already has
// recorded or belongs to another group.
void orbpoleCollide(Object* obj, GameState*) {
    const CollisionRecord* r = obj->collision;
    Object* platform = r != nullptr ? r->other : nullptr;
    if (platform == nullptr || platform->process != orbplatProcess) return;
    const int32_t number = obj->params != 0 ? unreg::word(obj->params, 0) : poleNumber(obj);
    OrbplatData& d = plat(platform);
    if ((d.pole == number && d.pole != -1) || !inGroupOf(platform, obj)) return;
    obj->state() = POLE_HOLDING;
    pole(obj).animating = 1;
    setAnimation(obj, 0, 0);
    const int32_t dx = platform->pos.x - obj->pos.x, dy = platform->pos.y - obj->pos.y;
    // The direction of flight against the radius: turning with it continues the motion.
    const int32_t mx = rcos(d.angle), my = rsin(d.angle);
    // Must be worked out before the angle is overwritten below. A platform at dx 800, dy 0 flying
    // at angle 1024 gives a positive product, so the step is +32 and it goes on toward positive y.
    const int64_t cross = int64_t(dx) * my - int64_t(dy) * mx;
    platform->state() = ORBIT_CIRCLING;
    d.pole = int16_t(number);
    d.angle = ratan2(dy, dx);
    // Starting from the real distance avoids a jump at the catch; orbplatProcess then draws a wide
    // orbit in. The squares need 64 bits, as a difference of two 16-bit positions can reach 65535.
    d.radius = int16_t(isqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)));
    d.step = cross >= 0 ? kOrbitStep : int16_t(-kOrbitStep);
}

const ObjectScript kOrbitRows[] = {
    {"orbplat_", "circuit_", orbplatInit, orbplatProcess, orbplatCollide},
    {"orbpole_", "circuit_", orbpoleInit, orbpoleProcess, orbpoleCollide},
    {},
};
