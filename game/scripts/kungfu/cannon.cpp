/*
 * Runs a cannon that the hero turns and fires, and the balls it shoots. cannonCollide only records
 * requests: a fire state, or a target yaw with a turn speed and the pushed flag. cannonProcess
 * carries them out on its next call and then clears that flag. A shot spawns a ball, and the ball
 * counts itself in and out of its cannon's liveBalls, which holds back the next shot.
 */
#include "game/scripts/kungfu/cannon.h"

#include <algorithm>
#include <cstdlib>

#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kOwnPartLimit = 6;
constexpr uint32_t kBallBreaks = 0x2000; // flag of the primitive that may burst a ball

CannonData& data(Object* obj) {
    return scriptData<CannonData>(obj);
}

CannonBallData& ball(Object* obj) {
    return scriptData<CannonBallData>(obj);
}

// Gives a random pitch offset from -15 to 16.
int32_t jitter() {
    return (crt::rand() & 31) - 15;
}

Object* cannonOf(Object* ballObj) {
    Object* c = objectRefGet(ball(ballObj).cannon);
    return scriptIs(c, "cannon__") ? c : nullptr;
}

void fire(Object* obj, CannonData& c) {
    Object* b = objectSpawnChild(obj, objectDefFind("canball_"));
    if (b != nullptr) {
        aimSegments(obj, c.muzzleForward, 0, c.muzzleUp, &b->pos);
        // The barrel's turn is relative to the placement, so the placement's yaw is added to get
        // the heading in the world.
        const int32_t a = obj->rot.z + (obj->placement != nullptr ? obj->placement->yaw() : 0);
        CannonBallData& d = ball(b);
        d.velocity[0] = (c.horizontalSpeed * rcos(a)) >> 12;
        d.velocity[1] = (c.horizontalSpeed * rsin(a)) >> 12;
        d.velocity[2] = c.verticalSpeed;
        d.gravity = c.gravity;
    }
    gScriptServices.soundPlayAt(obj, kCannonFireSound, jitter(), 70, 3000);
    // The state goes back to ready even when no ball could be spawned, so one hit gives one
    // attempt.
    c.state = CANNON_READY;
    c.cooldown = 10;
}

// Moves the barrel one frame toward targetYaw. A push speeds up the following frames by 8 each
// (17, 25, 33), and the sign of turnSpeed tells on which side the target is passed, so an
// overshoot is caught and set back to the exact step.
void turn(Object* obj, CannonData& c) {
    const int32_t yaw = obj->rot.z + c.turnSpeed;
    if (c.flags & kCannonPushed) c.turnSpeed = int16_t(c.turnSpeed + (c.turnSpeed > 0 ? 8 : -8));
    const bool arrived = c.turnSpeed > 0 ? yaw >= c.targetYaw : yaw <= c.targetYaw;
    if (arrived) {
        obj->rot.z = c.targetYaw;
        c.pushFrames = 0;
        c.turnSpeed = 0;
        c.aim[1] = 0;
        return;
    }
    obj->rot.z = int16_t(yaw);
    if (sfxIdPlaying(kCannonTurnSound) == 0)
        gScriptServices.soundPlayAt(obj, kCannonTurnSound, jitter(), 50, 3000);
}

} // namespace

void cannonAimAngles(const Object* obj, const SVector& point, int16_t out[2]) {
    SVector local{};
    objectLookAt(obj, point, &local);
    const int32_t h = distanceFromSquare(uint64_t(int64_t(local.x) * local.x + int64_t(local.y) * local.y));
    out[0] = int16_t(std::abs(wrapAngle(ratan2(local.y, local.x))));
    out[1] = int16_t(wrapAngle(ratan2(local.z, h)));
}

void cannonInit(Object* obj, GameState*) {
    CannonData& c = data(obj);
    c = CannonData{};
    c.muzzleForward = kCannonMuzzleForward;
    c.muzzleUp = kCannonMuzzleUp;
    c.horizontalSpeed = 200;
    c.verticalSpeed = 45;
    c.gravity = -10;
    const Addr32 block = obj->params != 0 ? obj->params : obj->typeData;
    if (block != 0) {
        const int32_t speed = blockI16(block, 2, 0);
        // Degrees become units of 4096 to the turn: 45 gives 512, and a speed of 200 then splits
        // into about 141 forward and 141 up.
        const int32_t elevation = blockI16(block, 3, 0) * 4096 / 360;
        c.horizontalSpeed = int16_t((speed * rcos(elevation)) >> 12);
        c.verticalSpeed = int16_t((speed * rsin(elevation)) >> 12);
        c.gravity = int16_t(-std::abs(blockI16(block, 4, 0)));
        // The mask keeps the block's other bits out, because bit 0 of this word is the record's
        // own pushed flag.
        c.flags = uint16_t(blockI16(block, 5, 0)) & kCannonTurnsFreely;
    }
    c.state = CANNON_READY;
}

void cannonProcess(Object* obj, GameState*) {
    CannonData& c = data(obj);
    // Counts the frames in a row that had a push; a frame without one resets it. The flag is
    // cleared at the end of this method, so cannonCollide has to raise it anew for each frame.
    c.pushFrames = (c.flags & kCannonPushed) ? int16_t(c.pushFrames + 1) : int16_t(0);
    if (c.state == CANNON_FIRE)
        fire(obj, c);
    else if (c.turnSpeed != 0)
        turn(obj, c);
    if (c.cooldown > 0) c.cooldown = int16_t(c.cooldown - 1);
    c.flags &= uint16_t(~kCannonPushed);
}

void cannonCollide(Object* obj, GameState* gs) {
    const CollisionRecord* col = obj->collision;
    if (col == nullptr) return;
    CannonData& c = data(obj);
    // An attack by the hero asks for a shot. Any other hit contact with him can be a push: kind 2
    // on any part, kinds 5 and 1 only on parts below kOwnPartLimit.
    if (contactIsPlayerAttack(col, gs)) {
        if (c.cooldown == 0 && c.turnSpeed == 0 && c.liveBalls == 0) c.state = CANNON_FIRE;
    } else if (col->other == gs->player && col->otherKind == kContactHit &&
               (col->thisKind == 2 || ((col->thisKind == 5 || col->thisKind == 1) && contactOwnPart(col) < kOwnPartLimit))) {
        int16_t aim[2];
        cannonAimAngles(obj, gs->player->pos, aim);
        if (aim[0] > kCannonPushAngle && col->side != 0) {
            const bool freely = (c.flags & kCannonTurnsFreely) != 0;
            const int32_t dir = col->side < 0 ? 1 : -1;
            const bool allowed = freely || (dir > 0 ? obj->rot.z < kCannonTurnLimit : obj->rot.z > -kCannonTurnLimit);
            // Testing for exactly 3 starts one step per push, since the count runs on past 3
            // during the turn. turn() resets it on arrival, so a push that is held must build up
            // again before the next step.
            if (allowed && c.pushFrames == 3) {
                // The division drops the remainder toward zero, which keeps targets on multiples
                // of 512: a positive push from 0 or from 300 gives 512 in both cases.
                c.targetYaw = int16_t((obj->rot.z + dir * kCannonTurnStep) / kCannonTurnStep * kCannonTurnStep);
                c.turnSpeed = int16_t(dir * kCannonTurnSpeed);
            }
            c.flags |= kCannonPushed;
        }
    }
    if (c.flags & kCannonPushed) cannonAimAngles(obj, gs->player->pos, c.aim);
}

void canballInit(Object* obj, GameState*) {
    CannonBallData& b = ball(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        if ((obj->def->flags2() & DEF2_ANIM_SOUNDS) && (obj->flags2 & OBJ2_LOOP_SOUND)) {
            gScriptServices.soundStop(obj->loopSound);
            obj->flags2 &= ~OBJ2_LOOP_SOUND;
        }
        if (Object* c = cannonOf(obj)) data(c).liveBalls = int16_t(std::max(data(c).liveBalls - 1, 0));
        objectRefSet(&b.cannon, nullptr);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT;
    Object* parent = objectParent(obj);
    objectRefSet(&b.cannon, scriptIs(parent, "cannon__") ? parent : nullptr);
    // Counted here and taken off in the cleanup branch above, so cannonCollide refuses a new shot
    // while this ball exists.
    if (Object* c = cannonOf(obj)) data(c).liveBalls = int16_t(data(c).liveBalls + 1);
}

void canballProcess(Object* obj, GameState*) {
    CannonBallData& b = ball(obj);
    obj->pos.x = int16_t(obj->pos.x + b.velocity[0]);
    obj->pos.y = int16_t(obj->pos.y + b.velocity[1]);
    obj->pos.z = int16_t(obj->pos.z + b.velocity[2]);
    b.velocity[2] += b.gravity;
}

void canballCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    const uint32_t otherFlags = c->otherKind != 3 && c->otherPrim != 0 ? rd32(ptr32<uint8_t>(c->otherPrim, 4)) : 0;
    // Contact kind 3 is enough by itself; anything else needs the kBallBreaks flag and a strength
    // no greater than the ball's.
    const bool bursts =
        c->otherKind == 3 || (otherStrength(c) <= ownStrength(c) && (otherFlags & kBallBreaks) != 0);
    if (!bursts) return;
    if (c->other != nullptr && c->other == gs->player) playerHurtByObject(obj, gs);
    // Touching its own cannon does not end the ball, which starts at that cannon's muzzle.
    if (c->other == nullptr || c->other != objectRefGet(ball(obj).cannon)) objectKillUnlessDead(obj);
}

const ObjectScript kCannonRows[] = {
    {"cannon__", "kungfu__", cannonInit, cannonProcess, cannonCollide},
    {"canball_", "kungfu__", canballInit, canballProcess, canballCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
