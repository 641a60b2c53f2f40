/*
 * Moves bumper cars that stay parked, wander on their own or are driven by the hero. The collision
 * handler only notes a rider, reverses the speed and takes hit points; the process handler then
 * moves the car, seats the hero on it and clears the notes for the next frame. After a bump the
 * reversed speed is stepped by `accel` each frame until it reaches kBumperRecovered.
 */
#include "game/scripts/unreg/bumper.h"

#include <algorithm>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/scripts/routines/stray.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

constexpr int16_t kCarPrimitive = 2;

// Several contacts in one frame reverse the car only once, since a second flip would cancel the
// first. bumperCarProcess clears `bumped`; `bump` lasts until the speed has recovered.
void reverse(BumperCarData& d) {
    d.bump = 1;
    if (d.bumped != 0) return;
    d.speed = -d.speed;
    d.bumped = 1;
}

void drive(Object* obj, const BumperCarData& d) {
    obj->pos.x = fx::trunc16(obj->pos.x + unreg::cosMul(obj->rot.z, d.speed));
    obj->pos.y = fx::trunc16(obj->pos.y + unreg::sinMul(obj->rot.z, d.speed));
}

void turn(Object* obj, int32_t direction, int32_t step) {
    obj->rot.z = fx::trunc16(obj->rot.z + (direction == 1 ? step : -step));
}


void wander(Object* obj, BumperCarData& d) {
    drive(obj, d);
    if (d.bump != 0) {
        d.speed += d.accel;
        // The side to turn to is drawn at the moment the car comes to a stop, then kept for the
        // rest of the recovery.
        if (d.speed == 0) d.turnDirection = crt::rand() & 1;
        if (d.speed > 0) turn(obj, d.turnDirection, 64);
        // Tested for equality, so the steps of `accel` must land exactly on kBumperRecovered.
        if (d.speed == kBumperRecovered) d.bump = 0;
        return;
    }
    if (d.turnCounter >= 0) {
        turn(obj, d.turnDirection, 32);
        d.turnCounter -= 1;
    } else if (crt::rand() % 240 < 3) {
        // A turn starts in about 1 of 80 frames. The counter gets 8 to 39 and runs down through 0,
        // so the car turns for 9 to 40 frames, 288 to 1280 units of a 4096 circle.
        d.turnCounter = (crt::rand() & 31) + 8;
        d.turnDirection = crt::rand() & 1;
    }
}

void driven(Object* obj, BumperCarData& d, const GameState* gs) {
    // The pad's direction as a heading offset from the camera (0 with no direction held).
    const int32_t offset = std::max<int32_t>(padDirectionHeading(gs), 0);
    const int32_t heading = gs->camera != nullptr ? gs->camera->headingCopy : 0;
    // The mask wraps the sum into one circle: heading 0 and offset 512 give -512, which becomes
    // 3584.
    const int32_t target = (heading + offset - 1024) & 4095;
    if (d.bump != 0) {
        d.speed += d.accel;
        // During recovery the car steers only once it moves forward again, and at half the usual
        // rate.
        if (d.speed > 0 && offset != 0) turnToward(&obj->rot.z, target, 64);
        if (d.speed == kBumperRecovered) d.bump = 0;
    } else if (offset != 0) {
        turnToward(&obj->rot.z, target, 128);
    }
    drive(obj, d);
}

} // namespace

void bumperCarInit(Object* obj, GameState*) {
    BumperCarData& d = scriptData<BumperCarData>(obj);
    d.speed = kBumperSpeed;
    d.accel = kBumperAccel;
    d.hitPoints = kBumperHitPoints;
    obj->rot.z = obj->placement != nullptr ? obj->placement->yaw() : 0;
    d.state = BUMPER_PARKED;
}

void bumperCarCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    BumperCarData& d = scriptData<BumperCarData>(obj);
    if (c->otherKind == unreg::kStoodOn) {
        d.rider = 1;
        return;
    }
    if (c->otherKind == unreg::kTerrain) {
        // Moves the car by twice the push: a push of 5 shifts it by 10.
        obj->pos.x = fx::trunc16(obj->pos.x + 2 * c->push.x);
        obj->pos.y = fx::trunc16(obj->pos.y + 2 * c->push.y);
        reverse(d);
        return;
    }
    if (c->thisKind != kCarPrimitive || c->otherKind != unreg::kTouch || c->other == nullptr || c->other == gs->player)
        return;
    reverse(d);
    // A hit point is lost only to a car in the driven state, within the ram window and with no
    // cool-down running.
    if (d.frames < kBumperRamWindow && c->other->state() == BUMPER_DRIVEN && d.coolDown == 0) {
        d.hitPoints -= 1;
        d.coolDown = kBumperCoolDown;
        if (d.hitPoints <= 0) {
            fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
            objectKillUnlessDead(obj);
        }
    }
}

void bumperCarProcess(Object* obj, GameState* gs) {
    BumperCarData& d = scriptData<BumperCarData>(obj);
    obj->refPos.x = obj->pos.x;
    obj->refPos.y = obj->pos.y;
    if (d.state == BUMPER_WANDER) wander(obj, d);
    else if (d.state == BUMPER_DRIVEN) driven(obj, d, gs);
    // Runs after the move, so the hero sits at the car's new position. The state stays driven
    // after the hero leaves.
    if (d.rider != 0 && gs->player != nullptr) {
        Object* hero = gs->player;
        hero->pos = SVector{obj->pos.x, obj->pos.y, fx::trunc16(obj->pos.z + kBumperSeat)};
        const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
        hero->rot.z = fx::trunc16(yaw + obj->rot.z + 1024);
        d.state = BUMPER_DRIVEN;
    }
    // The rider has to be reported anew by a collision each frame.
    d.rider = 0;
    d.bumped = 0;
    d.frames += 1;
    if (d.coolDown > 0) d.coolDown -= 1;
}

const ObjectScript kBumperRows[] = {
    {"bumpcar_", nullptr, bumperCarInit, bumperCarProcess, bumperCarCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
