/*
 * Runs an enemy that shadows the hero along a rail, hops as he jumps and, in one kind, lunges at
 * him. Each frame bouncerProcess measures the hero once through viewHero, lets the kind choose
 * animation and movement, then runs followRail, hopTrigger and hop in that order, so x and y are
 * settled before a hop changes z. Some fields do double duty: step is a hop countdown or a lunge
 * step, and railX and railY are a position or the lunge vector, so the state word tells how to
 * read them.
 */
#include "game/scripts/common/bouncer.h"

#include <algorithm>
#include <cstdlib>

#include "game/camera/cameramath.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"

namespace {

constexpr int32_t kSpeed = -64; // approach32: at most 64 units per frame
constexpr int32_t kSpinStep = 512;
constexpr int32_t kTurnStep = 256;
// Gravity is taken off before the move, so a hop rises 116, 104, 92 and so on down to 8, peaking
// 620 units up after ten frames, then falls no faster than 96 a frame.
constexpr int32_t kHopSpeed = 128, kHopGravity = 12, kHopFallLimit = -96;
constexpr uint32_t kPartByte = 4; // a primitive's number byte: which part of the bouncer was touched

BouncerData& data(Object* obj) {
    return scriptData<BouncerData>(obj);
}

// Where the hero stands relative to the bouncer: squared distance, direction and the direction
// relative to the placement yaw.
struct HeroView {
    int64_t d2;
    int32_t angle;
    int32_t rel;
    bool inFront() const { return rel > 1024 && rel < 3072; }
};

// A turn is 4096 units. The added 1024 puts the front at rel 2048: with yaw 0, a hero straight
// along +y has angle 1024 and rel 2048, while one along +x has rel 1024 and just fails inFront.
HeroView viewHero(const Object* obj, const Object* hero) {
    const int32_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    HeroView v{};
    // Widened before multiplying, since a difference above 46340 would overflow 32 bits when
    // squared.
    v.d2 = int64_t(dx) * dx + int64_t(dy) * dy;
    v.angle = ratan2(dy, dx);
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    v.rel = fx::angleWrap(fx::angleWrap(v.angle + 1024) - yaw);
    return v;
}

// Plays on every eighth call. The counter runs on from wind-up through lunge and return, so a full
// attack of 16 + 10 + 10 calls starts the sound five times.
void spinSound(Object* obj, BouncerData& b) {
    if ((b.soundCounter & 7) == 0) gScriptServices.soundPlayAt(obj, kBouncerSpinSound, 0, 80, 5000);
    b.soundCounter += 1;
}

// Keeps level with the hero on the rail through the placement point, facing him.
void followRail(Object* obj, const Object* hero, const HeroView& v) {
    BouncerData& b = data(obj);
    turnToward(&obj->rot.z, v.rel, kTurnStep);
    const Placement* p = obj->placement;
    const int32_t yaw = p != nullptr ? p->yaw() : 0;
    const int32_t p0x = p != nullptr ? p->x() : obj->pos.x, p0y = p != nullptr ? p->y() : obj->pos.y;
    // Unit normal of the rail in 4.12; the rail itself runs along yaw. With yaw 0 the normal is
    // +y, so the target keeps the hero's x and takes the placement's y.
    const int32_t ux = rcos(yaw + 1024), uy = rsin(yaw + 1024);
    // The point of the rail level with the hero: hero + u (P0 - hero . u).
    const int32_t across = (((p0x - hero->pos.x) * ux) >> 12) + (((p0y - hero->pos.y) * uy) >> 12);
    int32_t tx = hero->pos.x + ((ux * across) >> 12);
    int32_t ty = hero->pos.y + ((uy * across) >> 12);
    // The half length is projected on each axis so the clamp works for a turned rail: with yaw 0
    // and 500 units, x may vary by 500 and y not at all.
    const int32_t reachX = std::abs((b.railHalfLength * rcos(yaw)) >> 12);
    const int32_t reachY = std::abs((b.railHalfLength * rsin(yaw)) >> 12);
    tx = std::clamp(tx, p0x - reachX, p0x + reachX);
    ty = std::clamp(ty, p0y - reachY, p0y + reachY);
    int32_t* vel = obj->velocity();
    int32_t* acc = obj->acceleration();
    approach32(1, &b.railX, tx, &vel[0], &acc[0], kSpeed);
    approach32(1, &b.railY, ty, &vel[1], &acc[1], kSpeed);
    obj->pos.x = int16_t(b.railX);
    obj->pos.y = int16_t(b.railY);
}

// Position along the lunge: origin + step x vector (4.12).
void placeOnLunge(Object* obj, BouncerData& b) {
    // The vector holds one step's travel times 4096. For a distance of 1000 it is 409600, so step
    // 5 gives 500 and step 10 the full 1000.
    obj->pos.x = int16_t(b.originX + ((b.step * b.railX) >> 12));
    obj->pos.y = int16_t(b.originY + ((b.step * b.railY) >> 12));
    obj->pos.z = int16_t(b.originZ + ((b.step * b.lungeZ) >> 12));
    obj->rot.z = int16_t(fx::angleWrap(obj->rot.z + kSpinStep));
}

void windUp(Object* obj, BouncerData& b, const Object* hero, const HeroView& v) {
    obj->rot.z = int16_t(fx::angleWrap(obj->rot.z + kSpinStep));
    spinSound(obj, b);
    b.step += 1;
    if (b.step != kBouncerWindUpSteps) return;
    // Checked again because the hero has had the whole wind-up to move away or get behind.
    if (!v.inFront() || v.d2 >= kBouncerLungeRange2) {
        obj->state() = BOUNCER_WAITING;
        return;
    }
    int32_t tx = hero->pos.x, ty = hero->pos.y;
    // Within 1000 units the lunge ends at the hero's position; beyond that it goes 1000 units in
    // his direction.
    if (v.d2 > kBouncerAimRange2) {
        tx = obj->pos.x + ((1000 * rcos(v.angle)) >> 12);
        ty = obj->pos.y + ((1000 * rsin(v.angle)) >> 12);
    }
    obj->frame = 28;
    // Taken before the rise, so the vector drops the 400 units again: the lunge starts high and
    // reaches the old height at its last step.
    const int32_t z0 = obj->pos.z;
    obj->pos.z = int16_t(obj->pos.z + kBouncerLungeRise);
    // Overwrites the rail position. followRail must not run until the return has put a position
    // back, which lungerFrame ensures by returning false.
    b.railX = (tx - obj->pos.x) * 4096 / kBouncerLungeSteps;
    b.railY = (ty - obj->pos.y) * 4096 / kBouncerLungeSteps;
    b.lungeZ = (z0 - obj->pos.z) * 4096 / kBouncerLungeSteps;
    b.originX = obj->pos.x;
    b.originY = obj->pos.y;
    b.originZ = obj->pos.z;
    b.step = 0;
    obj->state() = BOUNCER_LUNGING;
}

// The lunger's frame; true when it asks to follow the rail.
bool lungerFrame(Object* obj, BouncerData& b, const Object* hero, const HeroView& v) {
    switch (obj->state()) {
    case BOUNCER_WAITING:
        objectAnimate(obj, -1);
        if (v.d2 < kBouncerLungeRange2 && obj->frame == kBouncerLungeFrame && v.inFront()) {
            b.step = 0;
            b.soundCounter = 0;
            obj->state() = BOUNCER_WINDING_UP;
            return false;
        }
        return true;
    case BOUNCER_WINDING_UP:
        windUp(obj, b, hero, v);
        return false;
    case BOUNCER_LUNGING:
        b.step += 1;
        placeOnLunge(obj, b);
        spinSound(obj, b);
        if (b.step == kBouncerLungeSteps) obj->state() = BOUNCER_RETURNING;
        return false;
    case BOUNCER_RETURNING:
        // Retraces the same line from step 9 to 0, where the offset is zero and the object is
        // exactly at the lunge origin.
        b.step -= 1;
        placeOnLunge(obj, b);
        spinSound(obj, b);
        if (b.step == 0) {
            // Turns these fields back from vector to position before followRail uses them again.
            // Taking off the rise below restores the height from before the lunge.
            b.railX = obj->pos.x;
            b.railY = obj->pos.y;
            obj->frame = kBouncerLungeFrame;
            obj->pos.z = int16_t(obj->pos.z - kBouncerLungeRise);
            obj->state() = BOUNCER_WAITING;
        }
        return false;
    default:
        return false;
    }
}

// Counts the hero's jump frames; every sixth starts a hop. A lunger counts only while it waits: the
// same word holds its lunge step.
void hopTrigger(Object* obj, BouncerData& b, Object* hero) {
    const uint32_t heroState = playerStateWord(hero);
    if (!(heroState & (PS_JUMP | PS_REBOUND)) || playerMovementMode(hero) != PLAYER_MODE_NORMAL) return;
    if (b.kind < BOUNCER_HOPPER || obj->subState() == 1) return;
    if (b.kind == BOUNCER_LUNGER && obj->state() != BOUNCER_WAITING) return;
    // The countdown is not reset when the hero lands, so jump frames add up: three in one jump and
    // three in the next use up a count of six.
    b.step -= 1;
    if (b.step != 0) return;
    obj->subState() = 1;
    obj->velocity()[2] = kHopSpeed;
    b.step = kBouncerHopCount;
}

// A lunger's hop waits while it lunges: the lunge places its height.
void hop(Object* obj, const BouncerData& b) {
    if (obj->subState() != 1) return;
    if (b.kind == BOUNCER_LUNGER && obj->state() != BOUNCER_WAITING) return;
    int32_t& vz = obj->velocity()[2];
    vz = std::max(vz - kHopGravity, kHopFallLimit);
    // Without a placement the floor is the current height, so the first downward step ends the
    // hop.
    const int32_t floor = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
    if (obj->pos.z + vz < floor) {
        obj->pos.z = int16_t(floor);
        obj->subState() = 0;
    } else {
        obj->pos.z = int16_t(obj->pos.z + vz);
    }
}

} // namespace

void bouncerInit(Object* obj, GameState*) {
    BouncerData& b = data(obj);
    if (obj->params != 0 && signalInImage(obj->params, kBouncerParamBytes)) {
        const BouncerParams* p = ptr32<BouncerParams>(obj->params);
        b.railHalfLength = p->railHalfLength;
        b.kind = p->kind;
    }
    // followRail writes these back to the position, so they must start where the object stands.
    b.railX = obj->pos.x;
    b.railY = obj->pos.y;
    b.step = kBouncerHopCount;
    // The placement yaw is kept in one turn (the rail and the hero's side are measured from it).
    if (obj->placement != nullptr)
        wr16(obj->placement->raw + 12, uint16_t(fx::angleWrap(obj->placement->yaw())));
    obj->state() = BOUNCER_WAITING;
}

void bouncerProcess(Object* obj, GameState* gs) {
    Object* hero = gs->player;
    if (hero == nullptr) return;
    BouncerData& b = data(obj);
    const HeroView v = viewHero(obj, hero);
    bool rail = false;
    switch (b.kind) {
    case BOUNCER_SLIDER:
        objectAnimate(obj, -1);
        rail = true;
        break;
    case BOUNCER_HOPPER:
        if (obj->subState() != 1) objectAnimate(obj, -1);
        rail = true;
        break;
    case BOUNCER_LOOPER:
        if (obj->frame == 44) {
            obj->frame = 0;
        } else {
            objectAnimate(obj, -1);
        }
        rail = true;
        break;
    case BOUNCER_LUNGER:
        rail = lungerFrame(obj, b, hero, v);
        break;
    default:
        break;
    }
    if (rail) followRail(obj, hero, v);
    // Must come before hop, so that a hop begun here already moves in this frame.
    hopTrigger(obj, b, hero);
    hop(obj, b);
}

void bouncerCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->otherKind != kContactHit || c->other == nullptr || c->other != gs->player) return;
    // A contact without a primitive counts as part 0.
    const uint8_t part = c->thisPrim != 0 ? ptr32<uint8_t>(c->thisPrim, 8)[kPartByte] : 0;
    const bool waitingLunger = data(obj).kind == BOUNCER_LUNGER && obj->state() == BOUNCER_WAITING;
    // Part 0 can both be killed and hurt the hero, part 1 can only be killed, part 2 only hurts.
    // On part 0 a contact of class 6 kills and one of class 5 hurts; a waiting lunger hurts in
    // both cases.
    if (part <= 1 && contactClass(c) > 5 && !waitingLunger) {
        objectKillEx(obj, 5, 3);
        return;
    }
    if (part == 0 || part == 2) playerHurtByObject(obj, gs);
}

const ObjectScript kBouncerRows[] = {
    {"bouncer_", "circuit_", bouncerInit, bouncerProcess, bouncerCollide},
    {"bouncer_", "horror__", bouncerInit, bouncerProcess, bouncerCollide},
    {"bouncer_", "prehst__", bouncerInit, bouncerProcess, bouncerCollide},
    {"bouncer_", "looney__", bouncerInit, bouncerProcess, bouncerCollide},
    {"bouncer_", "train___", bouncerInit, bouncerProcess, bouncerCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
