/*
 * Runs two enemies that hunt the hero, each a small state machine advanced by its process
 * function. Each init records the spawn point as home, which later serves the flyer's patrol and
 * leash and the hopper's square. The hero's distance is measured before the object moves, and that
 * value is used for the rest of the call. The flyer's states choose a target point and speed, and
 * common code after the switch turns and moves it; the hopper moves inside its states and tests
 * its square with boxHopperLeavesBox. Both collide handlers share one shatter test.
 */
#include "game/scripts/unreg/hunters.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/collision.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

using unreg::cosMul;
using unreg::sinMul;
using unreg::word;

namespace {

// The horizontal squared distance from the object to the hero (hero minus object).
int64_t heroDistance2(const Object* obj, const Object* hero) {
    // Two 16-bit coordinates can differ by 65535, whose square does not fit a signed 32-bit value,
    // hence the 64-bit sum.
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    return dx * dx + dy * dy;
}

// A negative s moves the object backwards without changing its yaw; the flyer's wind-up relies on
// this.
void moveForward(Object* obj, int32_t s) {
    obj->pos.x = fx::trunc16(obj->pos.x + cosMul(obj->rot.z, s));
    obj->pos.y = fx::trunc16(obj->pos.y + sinMul(obj->rot.z, s));
}

// Struck by a stronger primitive than its own: the model shatters and the object goes.
bool shatterIfOutclassed(Object* obj) {
    const CollisionRecord* c = obj->collision;
    // An equal class is not enough: only a higher one shatters the object.
    if (c == nullptr || c->otherKind == CONTACT_TERRAIN || contactClass(c) <= contactOwnClass(c)) return false;
    fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
    objectKillUnlessDead(obj);
    return true;
}

// Gives 8 to 39 frames.
int32_t randomWait() {
    return crt::rand() % 32 + 8;
}

bool ready(const Object* obj, const GameState* gs) {
    return obj->params != 0 && obj->typeData != 0 && gs != nullptr && gs->player != nullptr;
}

} // namespace

void swoopFlyerInit(Object* obj, GameState*) {
    SwoopFlyerData& d = scriptData<SwoopFlyerData>(obj);
    unreg::notePosition(d.home, obj->pos);
    d.state = 0;
    if (obj->typeData == 0) return;
    d.speed = word(obj->typeData, SWOOP_SPEED);
    d.timer = word(obj->typeData, SWOOP_WAIT);
    d.turn = word(obj->typeData, SWOOP_TURN);
}

void swoopFlyerProcess(Object* obj, GameState* gs) {
    if (!ready(obj, gs)) return;
    SwoopFlyerData& d = scriptData<SwoopFlyerData>(obj);
    const Addr32 t = obj->typeData, p = obj->params;
    const Object* hero = gs->player;
    const int64_t d2 = heroDistance2(obj, hero);
    const int32_t dz = obj->pos.z - hero->pos.z;
    const int32_t orbit = fx::addWrap(word(p, 2), word(t, SWOOP_ORBIT_STEP));
    unreg::setWord(p, 2, orbit);
    const int32_t r = word(t, SWOOP_RADIUS);
    // Last frame's target remains in use if the state is one the switch does not handle.
    int32_t tx = word(p, 0), ty = word(p, 1);
    switch (d.state) {
    case 0: {
        tx = d.home[0] + cosMul(orbit, r);
        ty = d.home[1] + sinMul(orbit, r);
        d.timer -= 1;
        const int64_t notice = word(t, SWOOP_NOTICE);
        // The notice word is a plain distance and is squared here, while the hopper's is stored
        // already squared. The wait must also have run out.
        if (d2 < notice * notice && d.timer < 1) d.state = 1;
        break;
    }
    case 1: {
        tx = hero->pos.x + cosMul(orbit, r);
        ty = hero->pos.y + sinMul(orbit, r);
        d.timer -= 1;
        const int64_t hx = d.home[0] - hero->pos.x, hy = d.home[1] - hero->pos.y;
        // The leash compares the raw word with a squared distance.
        if (hx * hx + hy * hy > word(t, SWOOP_LEASH)) {
            d.state = 0;
            d.timer = word(t, SWOOP_WAIT);
        }
        // The dive band is more than 300 and less than 1000 units from the hero. The timer is not
        // refilled on leaving patrol, so a dive can start on the very next frame; after a dive the
        // full wait applies.
        if (d.timer < 1 && d2 >= kSwoopDiveNear && d2 < kSwoopDiveFar) {
            d.state = 2;
            d.speed = kSwoopBackSpeed;
            d.timer = 0;
            d.turn = fx::mulWrap(2, word(t, SWOOP_TURN));
        }
        break;
    }
    case 2:
        tx = hero->pos.x;
        ty = hero->pos.y;
        obj->pos.z = fx::trunc16(obj->pos.z + 20);
        d.timer += 1;
        // Seven frames at 20 units lift it by 140 in all.
        if (d.timer >= kSwoopWindUp) {
            d.state = 3;
            // Speed is a fifteenth of the distance: 1500 units give 100, while 600 give 40, raised
            // to 60. The cap keeps a huge squared distance from wrapping in the 32-bit cast.
            d.speed = std::max<int32_t>(int32_t(isqrt(uint32_t(std::min<int64_t>(d2, UINT32_MAX))) / 15), 60);
            d.timer = 0;
            // Starting 300 above the hero gives a sink of 20 a frame, or 280 over a full dive of
            // 14 frames.
            d.sink = fx::trunc16(dz / 15);
        }
        break;
    case 3:
        tx = hero->pos.x;
        ty = hero->pos.y;
        obj->pos.z = fx::trunc16(obj->pos.z - d.sink);
        d.timer += 1;
        // The dive ends after 14 frames or once the hero was within 100 units, whichever comes
        // first.
        if (d.timer >= kSwoopDive || d2 < kSwoopReach) {
            d.state = 1;
            d.timer = word(t, SWOOP_WAIT);
            d.speed = word(t, SWOOP_SPEED);
            // Moves the orbit angle on by a little over half a turn (2304 of 4096), so circling
            // resumes on the other side of the hero from where the angle had got to.
            unreg::setWord(p, 2, fx::addWrap(orbit, 2304));
            d.turn = word(t, SWOOP_TURN);
        }
        break;
    default: break;
    }
    unreg::setWord(p, 0, tx);
    unreg::setWord(p, 1, ty);
    turnToward(&obj->rot.z, ratan2(ty - obj->pos.y, tx - obj->pos.x), d.turn);
    moveForward(obj, d.speed);
    // The wind-up and the dive set the height themselves, so it is corrected only outside them.
    // Between SWOOP_LOW and SWOOP_HIGH above the hero it is left alone.
    if (d.state == 0 || d.state == 1) {
        if (dz < word(t, SWOOP_LOW)) obj->pos.z = fx::trunc16(obj->pos.z + 40);
        else if (dz > word(t, SWOOP_HIGH)) obj->pos.z = fx::trunc16(obj->pos.z - 20);
    }
}

void swoopFlyerCollide(Object* obj, GameState*) {
    if (shatterIfOutclassed(obj)) unreg::sfx(0);
}

// Without a block every point counts as outside. The edge itself is inside: with home x at 0 and a
// half-size of 500, x = 500 stays in and 501 leaves.
bool boxHopperLeavesBox(const Object* obj, int32_t distance, int32_t angle) {
    if (obj->params == 0) return true;
    const BoxHopperData& d = *reinterpret_cast<const BoxHopperData*>(obj->script);
    const int32_t half = word(obj->params, 0);
    const int32_t x = obj->pos.x + cosMul(angle, distance), y = obj->pos.y + sinMul(angle, distance);
    return x > d.home[0] + half || x < d.home[0] - half || y > d.home[1] + half || y < d.home[1] - half;
}

void boxHopperInit(Object* obj, GameState*) {
    BoxHopperData& d = scriptData<BoxHopperData>(obj);
    unreg::notePosition(d.home, obj->pos);
    d.state = 1;
    d.timer = 0;
    d.target = 0;
    d.hopStep = 32;
    // Each spawn starts a further quarter turn round; the level's placement is left as it is.
    obj->rot.z = fx::trunc16(obj->rot.z - 1024);
    obj->anim = 0;
    obj->frame = 0;
}

void boxHopperProcess(Object* obj, GameState* gs) {
    if (!ready(obj, gs)) return;
    BoxHopperData& d = scriptData<BoxHopperData>(obj);
    const Object* hero = gs->player;
    const int32_t step = word(obj->typeData, 0), notice = word(obj->typeData, 1);
    const int64_t d2 = heroDistance2(obj, hero);
    const int32_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    objectAnimate(obj, -1);
    // A hop or chase in progress is left out, as a new alert would restart the hop.
    if (d2 < notice && d.state != 2 && d.state != 3) {
        const int32_t h = ratan2(dy, dx);
        // The test reaches the full notice radius toward the hero, however near he is: with a
        // notice of 250000, the point 500 units away must lie inside the square even if he stands
        // at 100.
        if (!boxHopperLeavesBox(obj, int32_t(isqrt(uint32_t(std::max(notice, 0)))), h)) {
            d.state = 2;
            d.target = h;
            d.phase = 0;
            unreg::sfx(0);
        }
    }
    switch (d.state) {
    case 1:
        unreg::sfx(0);
        if (boxHopperLeavesBox(obj, step, obj->rot.z)) {
            // Turning on the spot gives a new heading; if that still points out of the square, the
            // next walk frame stops it again.
            d.state = 0;
            d.timer = randomWait();
        } else {
            const int32_t r = crt::rand();
            moveForward(obj, step);
            // A timer of n gives n + 1 curving frames, since 0 still turns; at -1 the walk is
            // straight.
            if (d.timer >= 0) {
                obj->rot.z = fx::trunc16(obj->rot.z + 32);
                d.timer -= 1;
            }
            // Of the 240 remainders, 0 to 2 start a new curve, 4 stops the walk and the others
            // change nothing.
            if (r % 240 < 3) {
                d.timer = randomWait();
            } else if (r % 240 == 4) {
                d.state = 0;
                d.timer = randomWait();
            }
        }
        break;
    case 0:
        d.timer -= 1;
        // A wait of 8 turns it by 512, an eighth of a turn; a wait of 39 by 2496.
        obj->rot.z = fx::trunc16(obj->rot.z + 64);
        if (d.timer < 1) d.state = 1;
        break;
    case 2:
        turnToward(&obj->rot.z, d.target, kHopperTurn);
        // From home height, steps of 32 reach the rise of 128 in four frames and need four more to
        // land.
        if (d.phase == 0) {
            obj->pos.z = fx::trunc16(obj->pos.z + d.hopStep);
            if (obj->pos.z >= d.home[2] + kHopRise) d.phase = 1;
        } else {
            obj->pos.z = fx::trunc16(obj->pos.z - d.hopStep);
            // The hop lands on its home height; a hopper moved below it lands there too.
            if (obj->pos.z <= d.home[2]) {
                obj->pos.z = d.home[2];
                d.state = 3;
            }
        }
        break;
    case 3:
        // The hop keeps the heading chosen at the alert; the chase aims afresh each frame.
        d.target = ratan2(dy, dx);
        turnToward(&obj->rot.z, d.target, kHopperTurn);
        moveForward(obj, 2 * step);
        // The chase lasts while the hero is within notice and the point one walk step ahead is
        // inside the square. Otherwise the hopper turns on the spot, where it can be alerted
        // again.
        if (!(d2 <= notice && !boxHopperLeavesBox(obj, step, obj->rot.z))) {
            d.state = 0;
            d.timer = randomWait();
        }
        break;
    default: break;
    }
}

void boxHopperCollide(Object* obj, GameState*) {
    shatterIfOutclassed(obj);
}

const ObjectScript kSwoopHunterRows[] = {
    {"swpflyr_", nullptr, swoopFlyerInit, swoopFlyerProcess, swoopFlyerCollide},
    {"boxhopr_", nullptr, boxHopperInit, boxHopperProcess, boxHopperCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
