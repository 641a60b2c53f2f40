// The wobbling platform and the see-saw.
#include "game/scripts/cartoon/teeter.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/collision.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/scriptdata.h"

namespace {

// Runs two platforms as damped springs that the hero's weight pushes out of balance. A collide
// call turns the hero's standing point into a torque, and the next process call feeds it into rate
// and tilt, writes the rotation and clears torque and rider. A push therefore lasts one frame
// unless the contact comes again. The limits come from the object's parameter block, or from
// defaults without one.
struct Limits {
    int32_t tilt, rate;
};

Limits funplatLimits(const Object* obj) {
    if (obj->params == 0) return {512, 20};
    const uint8_t* p = ptr32<const uint8_t>(obj->params, funplatp::kBytes);
    return {rdI16(p + funplatp::kTiltLimit), rdI16(p + funplatp::kRateLimit)};
}

struct TeeterBlock {
    int16_t damping = 1, tilt = 320, rate = 10, slide = 300;
};
TeeterBlock teeterBlock(const Object* obj) {
    TeeterBlock b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, teeterp::kBytes);
    b.damping = rdI16(p + teeterp::kDamping);
    b.tilt = rdI16(p + teeterp::kTiltLimit);
    b.rate = rdI16(p + teeterp::kRateLimit);
    b.slide = rdI16(p + teeterp::kSlide);
    return b;
}

int32_t clampBy(int32_t v, int32_t limit) {
    // A negative limit from the block works like a positive one; std::clamp needs a lower bound
    // that is not above the upper.
    limit = std::abs(limit);
    return std::clamp(v, -limit, limit);
}

// The standing hero's point in the object's own frame.
bool localContact(const Object* obj, const GameState* gs, SVector* out) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || gs->player == nullptr || c->other != gs->player || c->otherKind != 4) return false;
    objectLookAt(obj, gs->player->pos, out);
    return true;
}

} // namespace

void funplatInit(Object* obj, GameState* gs) {
    FunplatData& s = scriptData<FunplatData>(obj);
    s = FunplatData{};
    s.restZ = obj->pos.z;
    // The terrain over the platform's first 128 units of height is asked once, as the platform: a
    // pass-through face there runs its signal, a near wall is noted on the platform. The answer itself
    // is not kept.
    if (const Addr32 world = levelWorld(gs)) {
        SVector from = obj->pos;
        const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kFunplatQueryHeight)};
        terrainLineQuery(world, &from, &to, obj);
    }
}

void funplatProcess(Object* obj, GameState* gs) {
    FunplatData& s = scriptData<FunplatData>(obj);
    const Limits l = funplatLimits(obj);
    // The rider is carried before the platform moves.
    if (objectRefGet(s.rider) != nullptr) objectDefaultProcess(obj, gs);
    int16_t* rot[2] = {&obj->rot.x, &obj->rot.y};
    for (int a = 0; a < 2; ++a) {
        // Torque and spring balance where the tilt equals the hero's offset: at local x 100 the
        // torque is 6400, and at rotation 100 the spring gives -6400. Limits are shifted by 12
        // because rate and tilt are 4.12.
        s.rate[a] = clampBy(s.rate[a] + 2 * (-32 * *rot[a] - (s.rate[a] >> 6)) + s.torque[a], l.rate << 12);
        s.tilt[a] = clampBy(s.tilt[a] + s.rate[a], l.tilt << 12);
        *rot[a] = int16_t(s.tilt[a] >> 12);
    }
    // The standing force of -4096 balances sag >> 4 at -65536, so a hero standing still holds the
    // platform about 16 units below restZ.
    s.sagVelocity += s.sagForce - (s.sag >> 4) - (s.sagVelocity >> 6);
    s.sag += s.sagVelocity;
    obj->pos.z = int16_t(s.restZ + (s.sag >> 12));
    // Kept so that the next contact can tell a landing from standing on, since rider is cleared
    // right after.
    s.previousRider = s.rider;
    objectRefSet(&s.rider, nullptr);
    s.torque[0] = s.torque[1] = 0;
    s.sagForce = 0;
}

void funplatCollide(Object* obj, GameState* gs) {
    FunplatData& s = scriptData<FunplatData>(obj);
    SVector local{};
    if (localContact(obj, gs, &local)) {
        // The values are assigned, not added, so repeated contacts before one process call do not
        // build up.
        s.torque[0] = -local.y * 64;
        s.torque[1] = local.x * 64;
        s.sagForce = objectRefGet(s.previousRider) == gs->player ? kFunplatStanding : kFunplatLanding;
        objectRefSet(&s.rider, gs->player);
    }
    objectDefaultCollide(obj, gs);
}

void teeterInit(Object* obj, GameState*) {
    TeeterData& s = scriptData<TeeterData>(obj);
    s = TeeterData{};
}

void teeterProcess(Object* obj, GameState* gs) {
    TeeterData& s = scriptData<TeeterData>(obj);
    const TeeterBlock b = teeterBlock(obj);
    int32_t d = -32 * obj->rot.y - (s.rate >> 5);
    // Non-zero damping also stiffens the spring: against the collide's torque of 4 * x the tilt
    // settles near x / 4, or near x / 2 without it, so x 400 gives 100 or 200.
    d = b.damping != 0 ? d / 2 : d / 4;
    if (objectRefGet(s.rider) != nullptr) objectDefaultProcess(obj, gs);
    const int32_t before = s.rate;
    s.rate = clampBy(s.rate + d + s.torque, b.rate << 12);
    s.tilt = clampBy(s.tilt + s.rate, b.tilt << 12);
    obj->rot.y = int16_t(s.tilt >> 12);
    // A change of rate restarts a countdown of 5, so the flag is set on the fifth frame in a row
    // with an unchanged rate. During the next 10 frames changes are not noted.
    if (s.creakHold == 0) {
        if (s.creak > 0 && --s.creak == 0) {
            obj->flags2 |= kTeeterCreakFlag;
            s.creakHold = 10;
        }
        if (s.rate != before) s.creak = 5;
    } else {
        s.creakHold -= 1;
    }
    if (PlayerState* ps = playerState(gs)) {
        const int16_t push = ps->i16(pst::kSlopePush);
        // The push adds to what the player state already holds: with the default threshold of 300,
        // a rotation of 301 adds 32 and -301 takes 32 off.
        if (obj->rot.y > b.slide)
            ps->setI16(pst::kSlopePush, push + kTeeterSlidePush);
        else if (obj->rot.y < -b.slide)
            ps->setI16(pst::kSlopePush, push - kTeeterSlidePush);
    }
    objectRefSet(&s.rider, nullptr);
    s.torque = 0;
}

void teeterCollide(Object* obj, GameState* gs) {
    TeeterData& s = scriptData<TeeterData>(obj);
    SVector local{};
    if (localContact(obj, gs, &local)) {
        s.torque = local.x * 4;
        objectRefSet(&s.rider, gs->player);
    }
    objectDefaultCollide(obj, gs);
}

const ObjectScript kTeeterRows[] = {
    {"funplat_", "looney__", funplatInit, funplatProcess, funplatCollide},
    {"funplat_", "horror__", funplatInit, funplatProcess, funplatCollide},
    {"funplat_", "kungfu__", funplatInit, funplatProcess, funplatCollide},
    {"funplat_", "aztec___", funplatInit, funplatProcess, funplatCollide},
    {"teeter__", "looney__", teeterInit, teeterProcess, teeterCollide},
    {},
};
