/*
 * Runs a robot as a state machine kept in its script data, together with the shot it fires. Each
 * frame rtProcess measures the hero once into a Frame, lets one state function move the object
 * freely and burns the fuse. It then rewinds the position and has the ground mover repeat the step
 * with collision, except that falling, leaping and landing keep the free step. Contacts come in
 * through rtCollide, which starts the knock-back and lights the fuse that later frames count down.
 * The blink is painted into a model that robots share, so the draw hook chosen at the end of a
 * frame repaints it for this robot.
 */
#include "game/scripts/scifi/robot.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/orient.h"
#include "game/scripts/scifi/air.h"
#include "platform/sys/crt.h"

namespace {

// Squared in 64 bits so that they compare directly with Frame::flat2, without a square root.
constexpr int64_t kBandNear2 = int64_t(kRtKeepNear) * kRtKeepNear, kBandFar2 = int64_t(kRtKeepFar) * kRtKeepFar;
constexpr int32_t kStepHeight = 256;      // a rise or drop of more than this stops the walk
constexpr int32_t kMinGroundNormal = 1000; // ground steeper than this (normal z, 4.12) stops it
constexpr int32_t kFallStep = 40, kFallLimit = -1200, kGravity = 16;
constexpr int32_t kLeapStride = 40, kLeapArm = 304, kLeapLoopStep = 128, kLeapSpin = 64;
constexpr int32_t kLeapProbe = 300;
constexpr uint32_t kProbeKind = 23; // terrain and the solid objects, by table
constexpr int32_t kStrikeParticles = 40, kSpreadLife = 20, kSpread = 80, kSpreadLift = 40;
constexpr uint8_t kFaceTextured = POLY_TEXTURED;

// Models of this level whose radius the robot has already shrunk: the model is shared by every robot
// of the type, so the shrink is made once per level, however many robots are made.
struct RtLevelRecord {
    // The first count entries are in use, and they are compared as addresses, not read through.
    std::array<const Model*, 8> shrunk{};
    uint32_t count = 0;
};
RtLevelRecord gRt;

RtData& data(Object* obj) {
    return scriptData<RtData>(obj);
}
int32_t w(const Object* obj, RtWord word) {
    return typeWord(obj, word);
}
int64_t sq(int64_t v) {
    return v * v;
}
// Both the target and the result are kept in 0..4095, so states may pass differences such as
// heading - yaw that are negative, and may compare angles with ==.
void turn(int16_t* angle, int32_t target, int32_t step) {
    turnToward(angle, target & 4095, step);
    *angle = int16_t(*angle & 4095);
}
bool frameLast(const Object* obj) {
    return obj->frame >= animFrameCount(obj) - 1;
}
void loop(Object* obj) {
    animAdvance(obj, 1);
}
void setAnim(Object* obj, int32_t anim) {
    setAnimation(obj, anim, 0);
}

// The indexes here and in head() follow the order of the ids that rtInit hands to
// attachPointTable; change one and the other must follow.
PointEntry& lean(Object* obj) {
    return data(obj).points[0];
}
PointEntry& head(Object* obj) {
    return data(obj).points[1];
}
// The head's angle is relative to the body: to look at a world heading, callers subtract the
// body's yaw first.
void headToward(Object* obj, int32_t target, int32_t step) {
    turn(&head(obj).z, target, step);
}
bool headAt(Object* obj, int32_t target) {
    return head(obj).z == (target & 4095);
}
void headRelax(Object* obj) {
    PointEntry& h = head(obj);
    h.x = h.y = 0;
    if (h.z != 0) turn(&h.z, 0, 32);
}
void leanRelax(Object* obj) {
    PointEntry& l = lean(obj);
    turn(&l.x, 0, 16);
    turn(&l.y, 0, 16);
    l.z = 0;
}
void levelOut(Object* obj) {
    turn(&obj->rot.x, 0, 64);
}
// The body toward a heading, then the head toward that heading relative to the body.
void faceToward(Object* obj, int32_t heading, int32_t bodyStep, int32_t headStep) {
    turn(&obj->rot.z, heading, bodyStep);
    headToward(obj, heading - obj->rot.z, headStep);
}

Model* rtModel(const Object* obj) {
    return obj->def != nullptr ? const_cast<Model*>(defModel(obj->def, 0)) : nullptr;
}

// Writes into the model itself, not into the object, so the colour stays until the next write and
// shows on whatever else uses the model. A model without polygons is left alone.
void writeFaces(Object* obj, bool red) {
    Model* m = rtModel(obj);
    if (m == nullptr || m->polygons() == 0) return;
    const uint32_t n = m->polygonCount();
    for (uint32_t i = 0; i < n; ++i) {
        ModelPolygon* p = const_cast<ModelPolygon*>(modelPolygon(m, i));
        if (p->flags() & kFaceTextured) continue; // its word is a material, not a colour
        wr32(p->raw + 8, red ? kRtColourRed : kRtColourDark);
    }
}

// The model's radius becomes 3/4 of its value and its second size word 9/16, once per level.
void shrinkModelOnce(const Object* obj) {
    Model* m = rtModel(obj);
    if (m == nullptr) return;
    for (uint32_t i = 0; i < gRt.count; ++i)
        if (gRt.shrunk[i] == m) return;
    if (gRt.count == gRt.shrunk.size()) return;
    gRt.shrunk[gRt.count++] = m;
    wr16(m->raw + 36, uint16_t(rdI16(m->raw + 36) * 3 / 4));
    wr16(m->raw + 38, uint16_t(rdI16(m->raw + 38) * 9 / 16));
}

// The placement's block {Signal pointer, u32 done}, or null.
uint8_t* paramsBlock(const Object* obj) {
    if (obj->params == 0 || (obj->flags & OBJ_CHILD)) return nullptr;
    return ptr32<uint8_t>(obj->params, kRtParamsBytes);
}

bool heroSheltered(const GameState* gs) {
    return (gs->gameFlags & kGameHeroSheltered) != 0;
}

// Rz(heading) (0, k, 0).
void stepAlong(Object* obj, int32_t heading, int32_t k) {
    obj->pos.x = int16_t(obj->pos.x - ((k * rsin(heading)) >> 12));
    obj->pos.y = int16_t(obj->pos.y + ((k * rcos(heading)) >> 12));
}

// The frame's walk: the object system's mover carries the robot from where the frame started to where
// the state step put it, along the ground (pushed out of solid objects, standing on the ground below,
// refused onto no ground, a steep face or a rise or drop of more than a step; a refused move stays where
// it started). The step's own length is the mover's speed, so it reaches the stepped point in one frame.
// The mover is given no turn, and the heading it sets on arriving is put back: the robot faces where its
// state turned it, whichever way the step went (backing away, knocked back).
void walkTo(Object* obj, const SVector& stepped) {
    const int64_t dx = stepped.x - obj->pos.x, dy = stepped.y - obj->pos.y;
    // The root is rounded down, so one unit is added to let the mover reach the target: a step of
    // (10, 10) has root 14 and is given 15.
    const int16_t length = clamp16(int64_t(isqrt64(uint64_t(sq(dx) + sq(dy)))) + 1);
    TurnSpeed speed{length, length, length};
    const int16_t yaw = obj->rot.z;
    objectPlayKeyframes(obj, &speed, 0, kMinGroundNormal, kStepHeight, &stepped, PLAY_OPT_STAY_ON_GROUND);
    obj->rot.z = yaw;
}

// Two far corners of the map are guarded, each by a circle of radius 390 and a limit on y. Points
// outside both corners are free.
bool inGuardedArea(const SVector& p) {
    auto within = [&](int32_t x, int32_t y) { return sq(p.x - x) + sq(p.y - y) < sq(390); };
    if (p.x > 15000 && p.y > 15000) return within(24950, 24615) || p.y > 25900;
    if (p.x < -15000 && p.y < -15000) return within(-25755, -26285) || p.y > -25000;
    return false;
}

// The leap's landing guard: the new position pushed a little further along each axis it moved on must
// be clear, else the step is undone.
void landingGuard(Object* obj, GameState* gs, const SVector& from) {
    SVector probe = obj->pos;
    auto push = [](int16_t now, int16_t was) {
        return int16_t(now + (now > was ? kLeapProbe : now < was ? -kLeapProbe : 0));
    };
    probe.x = push(obj->pos.x, from.x);
    probe.y = push(obj->pos.y, from.y);
    probe.z = push(obj->pos.z, from.z);
    bool blocked = false;
    if (paramsBlock(obj) != nullptr) {
        blocked = inGuardedArea(probe);
    } else if (levelWorld(gs) != 0) {
        SVector a = from, b = probe;
        CollisionProbe p{};
        p.from = &a;
        p.to = &b;
        p.flags = kProbeKind;
        p.owner = obj;
        obj->flags |= OBJ_PROBING;
        collisionProbe(&p, gs);
        obj->flags &= ~uint32_t(OBJ_PROBING);
        blocked = p.state != 0;
    }
    if (blocked) obj->pos = from;
}

// The hero and home measurements of one frame, taken before the state step moves the robot. The
// differences run from the hero to the robot.
struct Frame {
    int32_t dx, dy, dz;
    int32_t hp; // the yaw that faces the hero
    int64_t d2, flat2;
    int32_t hh; // the yaw that faces where it was made
    int64_t h2;
    bool alert, blocked;
};

// With the hero 100 units away along +y, dy is -100, ratan2 gives -1024, and hp becomes -2048 &
// 4095 = 2048. Here hh is left unmasked, as toIdle masks whatever heading it is given. Sight uses
// the distance in three dimensions, while flat2 leaves height out for the firing band.
Frame frameOf(Object* obj, const GameState* gs) {
    const Object* hero = gs->player;
    Frame f{};
    f.dx = obj->pos.x - hero->pos.x, f.dy = obj->pos.y - hero->pos.y, f.dz = obj->pos.z - hero->pos.z;
    f.hp = (ratan2(f.dy, f.dx) - 1024) & 4095;
    f.flat2 = sq(f.dx) + sq(f.dy);
    f.d2 = f.flat2 + sq(f.dz);
    const int32_t hx = obj->pos.x - obj->homePos.x, hy = obj->pos.y - obj->homePos.y,
                  hz = obj->pos.z - obj->homePos.z;
    f.hh = ratan2(hy, hx) - 1024;
    f.h2 = sq(hx) + sq(hy) + sq(hz);
    f.blocked = heroSheltered(gs);
    f.alert = f.d2 < sq(w(obj, RT_SIGHT_RANGE)) && !f.blocked;
    return f;
}

// Masking the heading lets callers pass a raw random number as a random direction.
void toIdle(Object* obj, int32_t heading) {
    obj->state() = RT_IDLE;
    setAnim(obj, RT_ANIM_WALK);
    data(obj).goalHeading = int16_t(heading & 4095);
}
// The animation is left running; a caller that needs the walk from its start sets it afterwards,
// as wander does.
void toAlert(Object* obj, const Frame& f) {
    obj->state() = RT_ALERT;
    data(obj).goalHeading = int16_t(f.hp);
}

// The head looks first and the body follows. With the body at 0 and a goal of 240, the head climbs
// 8 a frame to 240; then the body turns to 24, the head drops back to 216, and as it still points
// at the goal the state passes to RT_TURNING.
void idle(Object* obj, const Frame& f) {
    RtData& r = data(obj);
    headToward(obj, r.goalHeading - obj->rot.z, 8);
    if (headAt(obj, r.goalHeading - obj->rot.z)) faceToward(obj, r.goalHeading, 24, 24);
    loop(obj);
    if (f.alert) return toAlert(obj, f);
    if (headAt(obj, r.goalHeading - obj->rot.z)) obj->state() = RT_TURNING;
}

void turning(Object* obj, const Frame& f) {
    RtData& r = data(obj);
    faceToward(obj, r.goalHeading, 24, 24);
    loop(obj);
    if (f.alert) return toAlert(obj, f);
    // The change waits for both the end of the walk cycle and the exact heading, so the clip is
    // not cut in the middle.
    if (!frameLast(obj) || obj->rot.z != r.goalHeading) return;
    const int32_t chance = w(obj, RT_PAUSE_CHANCE);
    // A chance of 4 pauses about one time in four; zero or less never pauses and also avoids a
    // division by zero. The pause plays the firing clip, and since rtFire looks at the animation
    // and not at the state, a pausing robot shoots too.
    if (chance > 0 && crt::rand() % chance == 0) {
        setAnim(obj, RT_ANIM_FIRE);
        obj->state() = RT_PAUSE;
        return;
    }
    setAnim(obj, RT_ANIM_WALK);
    obj->state() = RT_WANDER;
    const int32_t span = 2 * w(obj, RT_WANDER_RADIUS);
    // A radius of 1000 gives a walk of 0 to 1999 units.
    r.travel = int16_t(span > 0 ? crt::rand() % span : 0);
}

// Walks until travel runs out, but decides what comes next on the last frame of the cycle, so
// travel can go below zero before it is noticed. Straying too far from home comes before seeing
// the hero, which comes before being stuck or done.
void wander(Object* obj, const Frame& f) {
    RtData& r = data(obj);
    const int32_t speed = w(obj, RT_WANDER_SPEED);
    objectMoveForward(obj, speed);
    r.travel = int16_t(r.travel - speed);
    loop(obj);
    headRelax(obj);
    levelOut(obj);
    if (!frameLast(obj)) return;
    const bool stuck = obj->refPos.x == r.lastStart[0] && obj->refPos.y == r.lastStart[1] &&
                       obj->refPos.z == r.lastStart[2];
    if (f.h2 > sq(w(obj, RT_WANDER_RADIUS))) {
        // Heads home with a random error: rand % 1025 - 512 lies in -512..512, an eighth of a turn
        // to either side.
        toIdle(obj, f.hh - 512 + crt::rand() % 1025);
    } else if (f.alert) {
        toAlert(obj, f);
        setAnim(obj, RT_ANIM_WALK);
    } else if (stuck || r.travel < 0) {
        toIdle(obj, crt::rand());
        r.travel = 0;
    }
}

void pause(Object* obj) {
    loop(obj);
    levelOut(obj);
    if (frameLast(obj)) toIdle(obj, crt::rand());
}

// The head swings alone until it is within 128 of the hero's direction; then the body starts to
// follow and face() takes over.
void alert(Object* obj, const Frame& f) {
    headToward(obj, f.hp - obj->rot.z, 128);
    const bool near = std::abs(angleDiff(f.hp - obj->rot.z, head(obj).z)) <= 128;
    if (near) faceToward(obj, f.hp, 64, 128);
    loop(obj);
    if (near) obj->state() = RT_FACE;
}

void face(Object* obj, const Frame& f) {
    faceToward(obj, f.hp, 128, 128);
    loop(obj);
    if (head(obj).z == 0) obj->state() = RT_KEEP_AWAY;
}

// Changes state at the end of a walk cycle, either giving up or opening fire; on other frames it
// corrects its distance. Giving up comes first, so a robot beyond its wander radius does not fire
// even when the hero stands in the band.
void keepAway(Object* obj, const GameState* gs, const Frame& f) {
    const bool last = frameLast(obj);
    const bool far = f.d2 > sq(w(obj, RT_SIGHT_RANGE));
    if ((far || f.blocked || f.h2 > sq(w(obj, RT_WANDER_RADIUS))) && last) return toIdle(obj, crt::rand());
    const bool inBand = f.flat2 >= kBandNear2 && f.flat2 <= kBandFar2;
    if (inBand && last) {
        obj->state() = RT_FIRE;
        setAnim(obj, RT_ANIM_FIRE);
        return;
    }
    const int16_t yaw = obj->rot.z;
    turn(&obj->rot.z, f.hp, 96);
    int32_t speed = 0;
    // The band is as wide as one step, 60 units, so a straight step cannot jump over it: 1499
    // backs off to 1559, and 1561 closes in to 1501.
    if (f.flat2 < kBandNear2) speed = -60;
    if (f.flat2 > kBandFar2) speed = 60;
    if (speed != 0) objectMoveForward(obj, speed);
    loop(obj);
    const int32_t turned = angleDiff(yaw, obj->rot.z);
    // The body leans when it moves and turns in the same frame; turned is the yaw change really
    // made, so the sideways lean fades as the robot lines up.
    if (speed != 0 && turned != 0) {
        turn(&lean(obj).x, -6 * speed, 16);
        turn(&lean(obj).y, 8 * turned, 16);
    } else {
        leanRelax(obj);
        headRelax(obj);
    }
    levelOut(obj);
    (void)gs;
}

// This keeps the aim and plays the clip; the shots come from rtFire later in the same frame.
void fire(Object* obj, const Frame& f) {
    turn(&obj->rot.z, f.hp, 64);
    levelOut(obj);
    loop(obj);
    if (frameLast(obj)) {
        obj->state() = RT_KEEP_AWAY;
        setAnim(obj, RT_ANIM_WALK);
    }
}

// The slide dies out with the clip: with 21 frames, k goes from -40 on frame 0 through -20 on
// frame 10 to 0 on the last. goalHeading was set by rtCollide so that a negative k leads away from
// the hero.
void knocked(Object* obj) {
    const int32_t k = -2 * (animFrameCount(obj) - 1 - obj->frame);
    stepAlong(obj, data(obj).goalHeading, k);
    loop(obj);
    headRelax(obj);
    if (frameLast(obj)) {
        obj->state() = RT_CHASE;
        setAnim(obj, RT_ANIM_CHASE);
    }
}

void startFall(Object* obj, int32_t resume) {
    obj->pos.z = int16_t(obj->pos.z - kFallStep);
    setAnim(obj, RT_ANIM_FALL);
    obj->state() = RT_FALL;
    data(obj).resume = resume;
}

// On frames 4 to 14 of the clip the robot runs straight on. On the others it steers and advances
// the clip one frame more, so that part plays at double speed. It moves at the same speed
// throughout.
void chase(Object* obj, const Frame& f) {
    if (obj->pos.z - obj->groundZ > kFallStep) return startFall(obj, RT_CHASE);
    if (obj->frame < 4 || obj->frame > 14) {
        turn(&obj->rot.z, f.hp, w(obj, RT_CHASE_TURN));
        animAdvance(obj, 1);
    }
    objectMoveForward(obj, w(obj, RT_CHASE_SPEED));
    loop(obj);
    headRelax(obj);
    levelOut(obj);
    if (frameLast(obj) && (f.d2 < sq(w(obj, RT_CLOSE_RANGE)) || f.blocked)) {
        obj->state() = RT_CLOSE;
        setAnim(obj, RT_ANIM_WAIT);
    }
}

// Stands and waits near the hero, or while the hero is sheltered. The fuse keeps burning
// meanwhile, as rtProcess counts it down in whatever state the robot is.
void closeBy(Object* obj, const Frame& f) {
    loop(obj);
    headRelax(obj);
    levelOut(obj);
    if (frameLast(obj) && f.d2 >= sq(w(obj, RT_CLOSE_RANGE)) && !f.blocked) {
        obj->state() = RT_CHASE;
        setAnim(obj, RT_ANIM_CHASE);
    }
}

void leaveFall(Object* obj, int32_t state, int32_t anim) {
    RtData& r = data(obj);
    obj->state() = state;
    setAnim(obj, anim);
    // The speed must be cleared here, because fall() goes on from the stored value and the next
    // fall would otherwise start at the old speed.
    r.velocity[2] = 0;
    r.gravity[2] = 0;
}

// The drop is the mean of the old and the new speed: old and old - 16 give old - 8. From rest the
// drops are 8, 24, 40, 56, so from 100 above the ground the robot stands at 92, 68 and 28, and the
// fourth drop would pass the ground and lands it instead.
void fall(Object* obj, GameState* gs) {
    RtData& r = data(obj);
    const int32_t old = r.velocity[2];
    r.velocity[2] = std::max(r.velocity[2] - kGravity, kFallLimit);
    const int32_t drop = old - 8;
    const int32_t ground = obj->groundZ, z = obj->pos.z;
    // A gap equal to the probe's full reach means that no ground was found, so groundZ is not a
    // floor to land on.
    if (z - ground == kRtGroundReach || ground < z + drop) {
        obj->pos.z = int16_t(z + drop);
    } else if (ground < z) {
        // Landed: its last drop may have ended it higher above the ground than a walk may step down, so
        // it is stood on the ground rather than left hanging there.
        obj->pos.z = int16_t(ground);
        // A lit robot goes after the hero when it lands; an unlit one returns to keeping its
        // distance.
        if (r.lit) leaveFall(obj, RT_CHASE, RT_ANIM_CHASE);
        else leaveFall(obj, RT_KEEP_AWAY, RT_ANIM_WALK);
    } else {
        obj->pos.z = int16_t(ground);
        if (r.resume == RT_CHASE) {
            r.resume = -1;
            leaveFall(obj, RT_CHASE, RT_ANIM_CHASE);
        }
    }
    const int64_t keep = obj->def != nullptr ? obj->def->altCullDistance() : 0;
    // 4 * keep squared is the square of twice the cull distance, the same limit up to which
    // rtProcess keeps the robot alive.
    if (heroDistance2(obj, gs) > 4 * sq(keep)) objectKill(obj);
    levelOut(obj);
}

// Keeps turning to the hero until frame 3 of the clip, then freezes that yaw as the direction of
// the leap. Resetting hopCount is what allows leap() to run again.
void windUp(Object* obj, const Frame& f) {
    turn(&obj->rot.z, f.hp, 128);
    loop(obj);
    if (obj->frame == 3) {
        RtData& r = data(obj);
        obj->state() = RT_LEAP;
        r.goalHeading = obj->rot.z;
        r.hopCount = 0;
    }
}

// Each of the 32 hops goes 40 units forward, 1280 in all. The height steps run 160, 150 down to
// -150, so by themselves they climb 1360 and end 160 above the start; land() brings the robot down
// from there. Over the leap the loop steps of 128 add up to a full turn of 4096 and the spins of
// 64 to a half turn, so it comes down facing back.
void leap(Object* obj, GameState* gs) {
    RtData& r = data(obj);
    if (r.hopCount < kRtLeapFrames) {
        const SVector from = obj->pos;
        stepAlong(obj, r.goalHeading, -kLeapStride);
        obj->pos.z = int16_t(obj->pos.z + (16 - r.hopCount) * 10);
        r.hopCount = uint8_t(r.hopCount + 1);
        // The pivot lies 304 units up the robot's own axis, so it has to be found again from the
        // current rotation on each hop.
        int16_t m[3][3];
        objectRotation(obj, m);
        const int32_t up[3] = {0, 0, kLeapArm};
        int32_t d[3];
        matrixApply12(m, up, d);
        const SVector pivot{int16_t(obj->pos.x + d[0]), int16_t(obj->pos.y + d[1]), int16_t(obj->pos.z + d[2])};
        // x goes in the low half and y in the high half; the casts to uint16_t keep the sign bits
        // of a negative x from spilling into y.
        objectLoopForward(obj, uint32_t(uint16_t(pivot.x)) | uint32_t(uint16_t(pivot.y)) << 16, pivot.z,
                          int16_t(-kLeapArm), int16_t(kLeapLoopStep));
        rtSpinYaw(obj, kLeapSpin);
        landingGuard(obj, gs, from);
    }
    // The clip runs up to frame 11 and holds there through the flight, then runs on from hop 26,
    // when fewer than 7 hops are left.
    if (obj->frame < 11 || kRtLeapFrames - r.hopCount < 7) animAdvance(obj, 0);
    leanRelax(obj);
    if (r.hopCount >= kRtLeapFrames) {
        obj->state() = RT_LAND;
        // Rounding in the repeated turns may leave a tilt, so the robot is set upright before it
        // lands.
        obj->rot.x = obj->rot.y = 0;
    }
}

// Sinks 40 units a frame and is raised to the ground if it went below. If the clip ends while the
// robot is still in the air, the fall state takes over.
void land(Object* obj, const Frame& f) {
    const int32_t ground = obj->groundZ;
    if (obj->pos.z - ground > kFallStep || obj->pos.z - ground == kRtGroundReach)
        obj->pos.z = int16_t(obj->pos.z - kFallStep);
    if (obj->pos.z < ground) obj->pos.z = int16_t(ground);
    levelOut(obj);
    turn(&obj->rot.z, f.hp, 128);
    loop(obj);
    if (!frameLast(obj)) return;
    if (obj->pos.z == ground) {
        obj->state() = RT_KEEP_AWAY;
        setAnim(obj, RT_ANIM_WALK);
    } else {
        obj->state() = RT_FALL;
    }
}

// The sparks of a strike: particles of the level's spark type, thrown up and about.
void strikeSparks(Object* obj) {
    const Model* model = defModel(objectDefFind("remsfx__"), 0);
    if (model == nullptr) return;
    for (int i = 0; i < kStrikeParticles; ++i)
        randomSpread(obj, model, kSpreadLife, kSpread, kSpreadLift);
}

bool isNamed(const Object* o, const char* name) {
    return o != nullptr && objectIsNamed(o, name);
}

// The shared model is painted dark so that it does not stay red after this robot. The signal runs
// if the done word is still zero, that is, if the robot did not explode; the word is then cleared
// for the placement's next robot.
void rtRemoved(Object* obj) {
    rtFlashClearFaces(obj);
    obj->draw = nullptr;
    if (uint8_t* block = paramsBlock(obj)) {
        const Addr32 signal = rd32(block);
        if (rd32(block + 4) == 0 && signal != 0) scriptSignalForced(obj, signal);
        wr32(block + 4, 0);
    }
}

} // namespace

// Has to run for each level: a new model loaded at a recorded address would otherwise count as
// shrunk already.
void rtLevelReset() {
    gRt = RtLevelRecord{};
}

void rtFlashToggleFaces(Object* obj) {
    RtData& r = data(obj);
    writeFaces(obj, (r.flashToggle & 1) == 0);
    r.flashToggle = r.flashToggle == 0 ? 1 : 0;
}
void rtFlashStep(Object* obj) {
    RtData& r = data(obj);
    writeFaces(obj, (r.flashToggle & 1) == 0);
    r.flashToggle = uint8_t(r.flashToggle + 1);
}
void rtFlashClearFaces(Object* obj) {
    writeFaces(obj, false);
}
void rtFlashToggle(const MatrixRecord*, Object* obj, ProjectedVertex*, PrimBuffer*, OrderingTable*) {
    rtFlashToggleFaces(obj);
}
void rtFlashClear(const MatrixRecord*, Object* obj, ProjectedVertex*, PrimBuffer*, OrderingTable*) {
    rtFlashClearFaces(obj);
}

// The turn is made on the matrix, because in the middle of a somersault the robot is tilted and
// its three angles depend on each other. The order used to read them back must match the one
// rotMatrix builds with.
void rtSpinYaw(Object* obj, int32_t angle) {
    int16_t m[3][3];
    const int16_t angles[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    rotMatrix(angles, m);
    rotMatrixZ(angle, m);
    EulerAngles a;
    matrixToEuler(m, a, kEulerRotMatrixOrder);
    obj->rot = SVector{a[0], a[1], a[2]};
}

// Serves removal as well as creation: with OBJ_IN_CLEANUP set it tears the robot down and must not
// reset any data first.
void rtInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return rtRemoved(obj);
    RtData& r = data(obj);
    obj->flags |= OBJ_CLEANUP_INIT;
    r.fuse = int16_t(w(obj, RT_FUSE_SECONDS) * kRtFramesPerSecond);
    r.hopCount = r.lit = r.flashToggle = r.pushed = 0;
    r.resume = -1;
    if (Placement* pl = obj->placement; pl != nullptr && !(obj->flags & OBJ_CHILD)) {
        // The angles have to be read before the placement's words are cleared. A child robot
        // leaves the placement alone and keeps the rotation it has.
        obj->rot = SVector{pl->rotX(), pl->rotY(), pl->yaw()};
        for (uint32_t off : {8u, 10u, 12u})
            wr16(pl->raw + off, 0);
    }
    setAnim(obj, RT_ANIM_WALK);
    obj->state() = RT_IDLE;
    static const uint16_t kIds[2] = {kRtLeanId, kRtHeadId};
    attachPointTable(obj, r.points, kIds, 2);
    setPointById(obj, 0, 0, 0, kRtLeanId);
    setPointById(obj, 0, 0, 0, kRtHeadId);
    shrinkModelOnce(obj);
    obj->flags |= OBJ_PROBE_ALWAYS; // its walk probes the ground every frame
    // Until the first probe the robot counts as standing on the ground, so no gap below it is
    // seen.
    obj->groundZ = obj->pos.z;
    r.lastStart[0] = obj->pos.x, r.lastStart[1] = obj->pos.y, r.lastStart[2] = obj->pos.z;
    r.goalHeading = int16_t(crt::rand() & 4095);
}

// The fuse's step; true when this frame's draw flips the blink.
static bool rtCountdownStep(Object* obj, GameState* gs) {
    RtData& r = data(obj);
    if (!r.lit) return false;
    if (r.fuse > 0) {
        bool toggled = false;
        if ((r.flashToggle & 1) && r.nextFlash == r.fuse) {
            toggled = true;
            r.nextFlash = int16_t(r.fuse - r.flashOn);
        } else if (!(r.flashToggle & 1) && r.nextFlash == r.fuse) {
            toggled = true;
            r.nextFlash = int16_t(r.fuse - r.flashOff);
            r.flashOn = int16_t(r.flashOn - 1);
        }
        r.fuse = int16_t(r.fuse - 1);
        return toggled;
    }
    if (heroDistance2(obj, gs) < sq(w(obj, RT_BLAST_RADIUS)) && !heroSheltered(gs)) playerHurtByObject(obj, gs);
    objectSpawnChild(obj, objectDefFind("xa______"));
    objectKillEx(obj, 5, 1);
    // Marks the block as exploded, which rtRemoved tests before it runs the signal.
    if (uint8_t* block = paramsBlock(obj)) wr32(block + 4, 1);
    return false;
}

void rtCountdown(Object* obj, GameState* gs) {
    if (rtCountdownStep(obj, gs)) obj->draw = rtFlashToggle;
}

void rtFire(Object* obj, GameState*) {
    // Three frames of the clip shoot, so one full pass gives three shots.
    if (obj->anim != RT_ANIM_FIRE || (obj->frame != 45 && obj->frame != 56 && obj->frame != 74)) return;
    Object* shot = objectSpawnChild(obj, objectDefFind("rtblast_"));
    if (shot == nullptr) return;
    // The shot takes the yaw alone, so it flies level even if the robot is tilted.
    shot->rot = SVector{0, 0, obj->rot.z};
    objectMoveForward(shot, kRtShotForward);
    shot->pos.z = int16_t(obj->pos.z + kRtShotHeight);
    RtblastData& s = scriptData<RtblastData>(shot);
    s.speed = w(obj, RT_SHOT_SPEED);
    s.range = w(obj, RT_SHOT_RANGE);
}

// The order matters: the state step, then the fuse, then the walk, then the shot, which so leaves
// from the settled position. The state is kept from before the step and read again after it,
// because several rules below depend on which of the two they look at.
void rtProcess(Object* obj, GameState* gs) {
    RtData& r = data(obj);
    // A robot already removed is let go: nothing keeps it alive.
    if (gs->player == nullptr || (obj->flags & OBJ_KILLED)) return;
    const Frame f = frameOf(obj, gs);
    const SVector start = obj->pos;
    if (obj->anim == RT_ANIM_WALK) {
        animAdvance(obj, 1);
        animBackOneFrame(obj);
    }
    const int64_t keep = obj->def != nullptr ? obj->def->altCullDistance() : 0;
    if (f.d2 <= 4 * sq(keep))
        obj->flags |= OBJ_KEEP_ALIVE;
    else
        obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);

    const int32_t state = obj->state();
    switch (state) {
    case RT_IDLE:
    case RT_TURNING:
    case RT_WANDER:
    case RT_ALERT:
    case RT_FACE:
    case RT_FIRE: leanRelax(obj); break;
    default: break;
    }
    switch (state) {
    case RT_IDLE: idle(obj, f); break;
    case RT_TURNING: turning(obj, f); break;
    case RT_WANDER: wander(obj, f); break;
    case RT_PAUSE: pause(obj); break;
    case RT_ALERT: alert(obj, f); break;
    case RT_FACE: face(obj, f); break;
    case RT_KEEP_AWAY: keepAway(obj, gs, f); break;
    case RT_FIRE: fire(obj, f); break;
    case RT_KNOCKED: knocked(obj); break;
    case RT_CHASE: chase(obj, f); break;
    case RT_CLOSE: closeBy(obj, f); break;
    case RT_FALL: fall(obj, gs); break;
    case RT_MELTDOWN:
        animAdvance(obj, 0);
        levelOut(obj);
        break;
    case RT_WIND_UP: windUp(obj, f); break;
    case RT_LEAP: leap(obj, gs); break;
    case RT_LAND: land(obj, f); break;
    default: break;
    }
    // Stored after the state step, since wander compares against the start of the previous frame.
    r.lastStart[0] = start.x, r.lastStart[1] = start.y, r.lastStart[2] = start.z;
    if (obj->flags & OBJ_KILLED) return;

    obj->draw = nullptr;
    const bool toggled = rtCountdownStep(obj, gs);
    if (obj->flags & OBJ_KILLED) return;
    // The fuse passes this value once on its way down, so the meltdown begins once and lasts a
    // little over a second.
    if (r.fuse == kRtMeltdownFuse) {
        obj->state() = RT_MELTDOWN;
        setAnim(obj, RT_ANIM_FALL);
    }
    const SVector stepped = obj->pos;
    // The state step was only a wish: the robot goes back to where it began, and the mover decides
    // how much of the step is allowed.
    obj->pos = start;
    walkTo(obj, stepped);
    const int32_t now = obj->state();
    // With the hero nearer than the band and the step cut short on both x and y, the robot cannot
    // back away, so it prepares to leap.
    if (now == RT_KEEP_AWAY && f.flat2 < kBandNear2 && obj->pos.x != stepped.x && obj->pos.y != stepped.y) {
        obj->state() = RT_WIND_UP;
        setAnim(obj, RT_ANIM_WAIT);
    }
    const int32_t fullFuse = w(obj, RT_FUSE_SECONDS) * kRtFramesPerSecond;
    // Knocked out over a drop with no ground in reach, the robot takes the full step and falls.
    // This applies once more than 31 frames of the fuse have burned, for example below 119 of 150.
    if (now == RT_KNOCKED && r.lit && r.fuse < fullFuse - 31 && obj->pos.z - obj->groundZ == kRtGroundReach) {
        obj->pos = stepped;
        obj->state() = RT_FALL;
    }
    // A fall, a leap and a landing move through the air; so does the frame a fall lands on, which
    // stands the robot on the ground itself.
    if (now == RT_FALL || now == RT_LEAP || now == RT_LAND || state == RT_FALL) obj->pos = stepped;
    rtFire(obj, gs);
    r.pushed = 0;
    obj->draw = toggled ? rtFlashToggle : rtFlashClear;
}

// Part 0 is the body, where strikes count; another part touching the hero during the firing clip
// hurts the hero instead. Walls, terrain, boxes and loose spheres push the robot out, whether or
// not the contact was also a strike.
void rtCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    RtData& r = data(obj);
    Object* other = c->other;
    const bool body = contactOwnPart(c) == 0;
    const bool struck =
        body && (contactIsPlayerAttack(c, gs) || isNamed(other, "rtblast_") || isNamed(other, "aliens__") ||
                 (isNamed(other, "alien___") && contactOtherPart(c) >= 7));
    const bool heroContact = other != nullptr && other == gs->player;
    if (!struck && !body && heroContact && obj->anim == RT_ANIM_FIRE) {
        playerHurtByObject(obj, gs);
    } else if (c->otherKind == CONTACT_FACE || c->otherKind == CONTACT_TERRAIN || c->otherKind == CONTACT_BOX ||
               (c->otherKind == CONTACT_SPHERE && (other == nullptr || isNamed(other, "rtblast_")))) {
        r.pushed = 1;
        obj->pos = SVector{int16_t(obj->pos.x + c->push.x), int16_t(obj->pos.y + c->push.y),
                           int16_t(obj->pos.z + c->push.z)};
        moveCollisionFaces(obj, c->push, gs);
    }
    // A robot already reeling or melting down ignores further strikes, so neither the slide nor
    // the meltdown starts over.
    if (!struck || obj->state() == RT_KNOCKED || obj->state() == RT_MELTDOWN) return;
    setAnim(obj, obj->anim == RT_ANIM_FIRE ? RT_ANIM_KNOCKED_FIRING : RT_ANIM_KNOCKED);
    obj->state() = RT_KNOCKED;
    strikeSparks(obj);
    // The first strike alone lights the fuse; later ones knock the robot back without giving it
    // more time.
    if (!r.lit) {
        r.lit = 1;
        const uint32_t root = sqrtFixedBits(uint32_t((r.fuse * 8 + 16) * 16), 4);
        // For a fuse of 150 the root of 150 * 8 + 16 = 1216 is about 34.9, which rounds to 35, and
        // (35 - 4) / 2 gives 15 frames for the first long wait.
        r.flashOn = int16_t(((int32_t((root + 8) >> 4)) - 4) / 2);
        r.flashOff = 3;
        r.nextFlash = int16_t(r.fuse - 3);
        rtFlashStep(obj);
    }
    if (const Object* hero = gs->player) {
        const int32_t a = ratan2Int(hero->pos.y - obj->pos.y, hero->pos.x - obj->pos.x);
        // The robot is turned to face the hero while goalHeading gets the opposite heading. For a
        // hero at +y, a is 1024, the yaw 2048 and goalHeading 0, and the negative step in
        // knocked() moves it along -y, away from the hero.
        obj->rot.z = int16_t((a + 1024) & 4095);
        r.goalHeading = int16_t((a - 1024) & 4095);
    }
}

// ---- The shot ------------------------------------------------------------------------------------

void rtblastInit(Object* obj, GameState*) {
    RtblastData& s = scriptData<RtblastData>(obj);
    s.start[0] = obj->pos.x, s.start[1] = obj->pos.y, s.start[2] = obj->pos.z;
}

// The range is measured over the ground from the recorded start and checked before moving, so a
// shot can end up to one step beyond it.
void rtblastProcess(Object* obj, GameState*) {
    const RtblastData& s = scriptData<RtblastData>(obj);
    if (sq(obj->pos.x - s.start[0]) + sq(obj->pos.y - s.start[1]) > sq(s.range)) {
        objectKillEx(obj, 4, -1);
        return;
    }
    objectMoveForward(obj, s.speed);
}

// Shots pass through each other and through the parts of a robot other than its body. A sheltered
// hero still uses up the shot but is not hurt.
void rtblastCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || (obj->flags & OBJ_KILLED)) return;
    const Object* other = c->other;
    if (isNamed(other, "rtblast_")) return;
    if (isNamed(other, "rt______") && contactOtherPart(c) != 0) return;
    if (c->otherKind == CONTACT_SPHERE && other != nullptr && other == gs->player) {
        if (!heroSheltered(gs)) playerHurtForced(obj, gs);
        objectKillEx(obj, 4, -1);
        return;
    }
    // A wall, a face or a box stops the shot whether or not an object owns it.
    if (c->otherKind == CONTACT_FACE || c->otherKind == CONTACT_TERRAIN || c->otherKind == CONTACT_BOX ||
        (c->otherKind == CONTACT_SPHERE && other != nullptr))
        objectKillEx(obj, 4, -1);
}

// The empty row ends the table.
const ObjectScript kRobotRows[] = {
    {"rt______", "scifi___", rtInit, rtProcess, rtCollide},
    {"rtblast_", "scifi___", rtblastInit, rtblastProcess, rtblastCollide},
    {},
};
