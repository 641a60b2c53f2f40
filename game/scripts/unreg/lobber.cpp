/*
 * Two shooters spawn missiles from the spawn table and hand each one its course by writing
 * straight into the missile's private area; the missile's own process then runs from those values
 * alone. A shooter's block supplies the height limit: the ball gets an absolute floor, the shot a
 * depth below its placement. Missiles remove themselves once they pass their range or their drop
 * depth. Angles count 4096 to a turn, and positions are cut to 16 bits after every move.
 */
#include "game/scripts/unreg/lobber.h"

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

// An object without a parameter block gives 0, so its missiles get floor height 0 or drop depth 0.
int32_t blockWord(const Object* obj) {
    return obj->params != 0 ? unreg::word(obj->params, 0) : 0;
}

// Compares modulo a full turn, since the turret's target leaves 0..4095 as it grows: 4224 and 128
// count as equal.
bool sameAngle(int32_t a, int32_t b) {
    return (a & 4095) == (b & 4095);
}

void fire(Object* obj, TurretData& d) {
    Object* shot = objectSpawnFromTable(obj, kTurretShotRow);
    if (shot == nullptr) return;
    TurretShotData& s = scriptData<TurretShotData>(shot);
    // The shot flies a quarter turn behind the turret's own angle: the first fire heading of 1024
    // sends it along angle 0. It starts up to 512 units out (4096 >> 3), then covers 64 a frame
    // (4096 >> 6).
    s.direction = obj->rot.z - 1024;
    s.drop = blockWord(obj);
    shot->pos.x = fx::trunc16(shot->pos.x + (rcos(s.direction) >> 3));
    shot->pos.y = fx::trunc16(shot->pos.y + (rsin(s.direction) >> 3));
    s.speed = -8;
    (void)d;
}

} // namespace

void lobberInit(Object* obj, GameState*) {
    scriptData<LobberData>(obj).engine.state = 1;
}

void lobberProcess(Object* obj, GameState* gs) {
    LobberData& d = scriptData<LobberData>(obj);
    if (d.engine.state != 1) return;
    d.counter += 1;
    if (d.counter != kLobberPeriod) return;
    // Reset before the spawn, so a failed spawn waits a full period; the test above is for
    // equality and needs the count to start again.
    d.counter = 0;
    const Object* hero = gs->player;
    const int32_t a = ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x);
    Object* ball = objectSpawnFromTable(obj, kLobbedBallRow);
    if (ball == nullptr) return;
    LobBallData& b = scriptData<LobBallData>(ball);
    // The random part runs from +384 down to -383, which centres the 768-wide spread on a + 3072.
    b.direction = a + kLobberSpread / 2 - crt::rand() % kLobberSpread + 3072;
    b.speed = kLobBallSpeed;
    b.range = kLobBallRange;
    b.floor = blockWord(obj);
}

void lobBallInit(Object* obj, GameState*) {
    LobBallData& b = scriptData<LobBallData>(obj);
    // Sets only what the lobber leaves alone; speed, direction, range and floor come from the
    // lobber after the spawn.
    b.gravity = kLobGravity;
    b.across = kLobAcross;
}

void lobBallProcess(Object* obj, GameState*) {
    LobBallData& b = scriptData<LobBallData>(obj);
    // From speed 256 the ball climbs 240, 224 and so on down to 0, 1920 units in 16 frames. The
    // first negative speed switches it to falling, and only a falling ball is held at its floor.
    if (b.engine.state == 0 && b.speed < 0) b.engine.state = 1;
    if (b.engine.state == 1) {
        if (obj->pos.z > b.floor) {
            b.speed += b.gravity;
            obj->pos.z = fx::trunc16(obj->pos.z + b.speed);
        } else {
            // The height was tested before the last move, so a ball that dropped past the floor is
            // set back on it here; it goes on sliding across until it is out of range.
            obj->pos.z = fx::trunc16(b.floor);
        }
    } else {
        b.speed += b.gravity;
        obj->pos.z = fx::trunc16(obj->pos.z + b.speed);
    }
    obj->pos.x = fx::trunc16(obj->pos.x + unreg::cosMul(b.direction, b.across));
    obj->pos.y = fx::trunc16(obj->pos.y + unreg::sinMul(b.direction, b.across));
    if (obj->placement == nullptr) return;
    // Distance is taken flat from the placement; 64-bit, because the square of a 16-bit difference
    // can overflow 32 bits.
    const int64_t dx = obj->pos.x - obj->placement->x(), dy = obj->pos.y - obj->placement->y();
    if (dx * dx + dy * dy > int64_t(b.range) * b.range) objectKillUnlessDead(obj);
}

void lobBallCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->otherKind != unreg::kPushed) return;
    // A push ends the climb or fall at once, and gravity builds up again from 0.
    scriptData<LobBallData>(obj).speed = 0;
    obj->pos.z = fx::trunc16(obj->pos.z + c->push.z);
    moveCollisionFaces(obj, c->push, gs);
}

void turretInit(Object* obj, GameState*) {
    obj->anim = 0;
    obj->frame = 0;
    scriptData<TurretData>(obj).target = 1024;
}

void turretProcess(Object* obj, GameState* gs) {
    TurretData& d = scriptData<TurretData>(obj);
    if (d.counter == kTurretPeriod && d.engine.state == 0) {
        d.engine.state = 2;
        obj->anim = 1;
        // The fire heading is kept apart from rot.z because sweeping turns rot.z between shots;
        // each shot adds 1024 to the last heading. The firing branch below already runs in this
        // same frame.
        d.heading += 1024;
        obj->rot.z = fx::trunc16(d.heading);
        d.counter = 0;
        obj->frame = 0;
    }
    if (d.engine.state == 0) {
        objectAnimate(obj, -1);
        turnToward(&obj->rot.z, d.target, 64);
        if (sameAngle(obj->rot.z, d.target)) {
            // Alternates -800 and +2000: 1024, 224, 2224, 1424.
            d.target += d.phase == 0 ? -800 : 2000;
            d.phase = d.phase == 0 ? 1 : 0;
        }
        // Counts only while sweeping, so the time spent in the firing animation is not part of the
        // 15 frames.
        d.counter += 1;
    } else if (d.engine.state == 2) {
        objectAnimate(obj, -1);
        if (obj->frame == kTurretFireFrame) fire(obj, d);
        if (obj->frame == animLastFrame(obj)) {
            d.engine.state = 0;
            obj->anim = 0;
            obj->frame = 0;
        }
    } else if (d.engine.state == 1) {
        const Object* hero = gs->player;
        const int32_t a = ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x) - 1024;
        objectAnimate(obj, -1);
        if (sameAngle(obj->rot.z, a) && obj->frame == 0) {
            obj->anim = 1;
            d.engine.state = 2;
        } else {
            turnToward(&obj->rot.z, a, 64);
        }
    }
}

void turretShotProcess(Object* obj, GameState*) {
    TurretShotData& s = scriptData<TurretShotData>(obj);
    obj->pos.x = fx::trunc16(obj->pos.x + (rcos(s.direction) >> 6));
    obj->pos.y = fx::trunc16(obj->pos.y + (rsin(s.direction) >> 6));
    obj->pos.z = fx::trunc16(obj->pos.z + s.speed);
    // Falling 8 a frame from placement height with a drop of 100, the shot is 96 down after 12
    // frames and goes on, then 104 down after 13 and ends.
    if (obj->placement == nullptr || obj->pos.z >= obj->placement->z() - s.drop) return;
    if (Object* impact = objectSpawnFromTable(obj, kShotImpactRow))
        impact->pos.z = fx::trunc16(impact->pos.z + kTurretShotImpactRise);
    objectKillUnlessDead(obj);
}

const ObjectScript kLobberRows[] = {
    {"lobber__", nullptr, lobberInit, lobberProcess, nullptr},
    {"lobball_", nullptr, lobBallInit, lobBallProcess, lobBallCollide},
    {"turret__", nullptr, turretInit, turretProcess, nullptr},
    {"turshot_", nullptr, nullptr, turretShotProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
