// The ride-on rocket.
#include "game/scripts/cartoon/frocket.h"

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"

namespace {

Addr32 frocketSignal(const Object* obj, uint32_t at) {
    if (obj->params == 0) return 0;
    return rd32(ptr32<const uint8_t>(obj->params, frocketp::kBytes) + at);
}

bool armed() {
    return logicVariables[kFrocketArmVariable] != 0;
}

// Takes the hero's place in the rocket's own frame, so that he turns and climbs with it.
void frocketCarryPlayer(const Object* obj, const Object* hero, FrocketData& r) {
    SVector local{};
    objectLookAt(obj, hero->pos, &local);
    r.rider[0] = local.x, r.rider[1] = local.y, r.rider[2] = local.z;
}

// Puts the hero at his place on the rocket.
void frocketOffset(const Object* obj, Object* hero, const FrocketData& r) {
    aimSegments(obj, r.rider[0], r.rider[1], r.rider[2], &hero->pos);
}

void setRideObject(GameState* gs, Object* rocket) {
    if (gs->camera != nullptr) gs->camera->rideObject = rocket;
}

void frocketRemove(Object* obj, GameState* gs) {
    FrocketData& r = scriptData<FrocketData>(obj);
    Object* hero = gs->player;
    // The hero had started to board (or rode): he gets his pad back and loses his grip on any surface.
    const bool hadHero = r.engine.state != FROCKET_WAITING || r.touchFrames > 0 || r.touched != 0;
    if (hadHero && hero != nullptr) {
        playerFlagsWord(hero) &= ~uint32_t(PF_STICK_ANY);
        playerFlagsWord(hero) |= kFrocketRideOver;
        hero->flags &= ~kPlayerHoldFlag;
        if (objectDistance(hero, obj) > kFrocketLeftBehind) hero->pos = obj->pos;
    }
    // The camera never keeps a rocket that is gone.
    if (gs->camera != nullptr && gs->camera->rideObject == obj) setRideObject(gs, nullptr);
    scriptSoundRelease(&r.sound);
}

} // namespace

void frocketInit(Object* obj, GameState* gs) {
    if (obj->flags & OBJ_IN_CLEANUP) {
        frocketRemove(obj, gs);
        return;
    }
    FrocketData& r = scriptData<FrocketData>(obj);
    obj->flags |= OBJ_CLEANUP_INIT;
    r.engine.state = FROCKET_WAITING;
    obj->flags &= ~uint32_t(keysPlaying); // it waits for its launch
    obj->flags2 |= OBJ2_DEF_8;
}

void frocketProcess(Object* obj, GameState* gs) {
    FrocketData& r = scriptData<FrocketData>(obj);
    Object* hero = gs->player;
    if (hero == nullptr) return;
    objectCarryPlayer(obj, gs);
    switch (r.engine.state) {
    case FROCKET_WAITING:
        if (!armed()) break;
        if (r.touched != 0 && playerMovementMode(hero) == PLAYER_MODE_WALL) {
            hero->flags |= kPlayerHoldFlag;
            if (++r.touchFrames > kFrocketClingFrames) {
                frocketCarryPlayer(obj, hero, r);
                setRideObject(gs, obj);
                r.engine.state = FROCKET_BOARDING;
                scriptSignalForced(obj, frocketSignal(obj, frocketp::kBoarding));
            }
        } else if (r.touchFrames > 0 && playerMovementMode(hero) != PLAYER_MODE_WALL) {
            // He let go before boarding: the count starts again and his pad is his own.
            r.touchFrames = 0;
            r.touched = 0;
            hero->flags &= ~kPlayerHoldFlag;
        }
        break;
    case FROCKET_BOARDING:
        obj->flags |= OBJ_KEEP_ALIVE;
        frocketOffset(obj, hero, r);
        objectAnimate(obj, -1);
        // An animation shorter than the launch frame launches at its last frame.
        if (obj->frame >= kFrocketLaunchFrame || obj->frame >= animLastFrame(obj)) {
            r.engine.state = FROCKET_LAUNCHING;
            scriptSignalForced(obj, frocketSignal(obj, frocketp::kLaunch));
            r.launch = 1;
        }
        break;
    case FROCKET_LAUNCHING:
        if (r.launch != 0) {
            r.launch = 0;
            obj->flags |= keysPlaying; // it flies along its keys
            playerFlagsWord(hero) |= PF_STICK_ANY;
            if (r.sound == 0)
                r.sound = gScriptServices.soundPlayAt(obj, kFrocketSound, kFrocketSoundPitch, kFrocketSoundVolume,
                                                      kFrocketSoundRange);
        }
        frocketOffset(obj, hero, r);
        objectAnimate(obj, -1);
        if (obj->frame >= animLastFrame(obj)) r.engine.state = FROCKET_FLYING;
        break;
    case FROCKET_FLYING:
        frocketOffset(obj, hero, r);
        break;
    default:
        break;
    }
    r.touched = 0;
}

void frocketCollide(Object* obj, GameState* gs) {
    objectDefaultCollide(obj, gs);
    const CollisionRecord* c = obj->collision;
    if (c != nullptr && c->other != nullptr && c->other == gs->player &&
        playerMovementMode(gs->player) == PLAYER_MODE_WALL)
        scriptData<FrocketData>(obj).touched = 1;
}

const ObjectScript kFrocketRows[] = {
    {"frocket_", "looney__", frocketInit, frocketProcess, frocketCollide},
    {},
};
