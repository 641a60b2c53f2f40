/*
 * Runs four kinds of sci-fi prop through per-object init, process and collide handlers, which the
 * table at the end ties to type names. The rocket has the most state: its collide handler marks
 * contact, its process handler counts clinging frames into a ride and then pins the hero to a
 * point in the rocket's frame, and the cleanup pass of its init gives the hero his controls back.
 * Both beacon types share one init and one process routine, which own a spawned ring and move it
 * from the beacon's frame counter. Dust and blast are short-lived and kill themselves on distance
 * fallen and on age.
 */
#include "game/scripts/scifi/props.h"

#include "game/core/gamestate.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/matrixrecord.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/prehst/prehst.h"
#include "platform/sys/crt.h"

namespace {

// The rocket's frame: its first segment's world transform, or its own rotation and position before it
// has been drawn.
void rocketFrame(Object* obj, int16_t m[3][3], int32_t t[3]) {
    if (obj->segmentXforms != nullptr) {
        const MatrixRecord& s = obj->segmentXforms[0];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = s.m[r][c];
        for (int k = 0; k < 3; ++k)
            t[k] = s.t[k];
        return;
    }
    const int16_t angles[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    rotMatrix(angles, m);
    t[0] = obj->pos.x, t[1] = obj->pos.y, t[2] = obj->pos.z;
}

// A world point in the rocket's frame (the transpose undoes the rotation).
void rocketTransformA(Object* obj, const SVector& p, int16_t out[3]) {
    int16_t m[3][3];
    int32_t t[3];
    rocketFrame(obj, m, t);
    // The differences are taken in 32 bits, since two 16-bit coordinates can lie further apart
    // than 16 bits hold. The shift by 12 below removes the matrix scale, in which 4096 stands for
    // 1.
    const int32_t d[3] = {p.x - t[0], p.y - t[1], p.z - t[2]};
    for (int r = 0; r < 3; ++r)
        out[r] = int16_t((m[0][r] * d[0] + m[1][r] * d[1] + m[2][r] * d[2]) >> 12);
}

// Inverse of rocketTransformA: rotates the local point by the frame and adds its origin. A point
// stored once therefore follows the rocket as it moves and turns.
SVector rocketTransformB(Object* obj, const int16_t local[3]) {
    int16_t m[3][3];
    int32_t t[3];
    rocketFrame(obj, m, t);
    const int32_t v[3] = {local[0], local[1], local[2]};
    int32_t o[3];
    matrixApply12(m, v, o);
    return SVector{int16_t(t[0] + o[0]), int16_t(t[1] + o[1]), int16_t(t[2] + o[2])};
}

// Reads the signal word through the object's params, or gives 0 when it has none; rocketProcess
// passes on either result.
Addr32 rocketSignal(const Object* obj) {
    return obj->params != 0 ? rd32(ptr32<const uint8_t>(obj->params, 4)) : 0;
}

// Serves both as set-up and, when OBJ_IN_CLEANUP is set, as tear-down, so the cleanup branch must
// return before a new ring is spawned.
void bldbotInitCommon(Object* obj) {
    BldbotData& b = scriptData<BldbotData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        // The ring may already be gone, so it is looked up through the reference. Its keep-alive
        // bit, set at spawn, is taken off before the kill.
        if (Object* ring = objectRefGet(b.ring)) {
            ring->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
            objectKill(ring);
        }
        objectRefSet(&b.ring, nullptr);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 0;
    Object* ring = objectSpawnChild(obj, objectDefFind("sring___"));
    objectRefSet(&b.ring, ring);
    b.baseZ = obj->pos.z;
    if (ring == nullptr) return;
    ring->flags |= OBJ_KEEP_ALIVE;
    ring->pos = obj->pos;
    ring->rot = obj->rot;
}

// texFrame doubles as the ring's clock. It is 16 bits wide and wraps to negative values, which
// bldbotRingStep folds back into its cycle.
void bldbotProcessCommon(Object* obj) {
    const int32_t t = obj->texFrame;
    obj->texFrame = int16_t(obj->texFrame + 1);
    bldbotRingStep(obj, t);
}

} // namespace

// ---- Rocket ------------------------------------------------------------------------------------

void rocketInit(Object* obj, GameState* gs) {
    RocketData& r = scriptData<RocketData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        Object* hero = gs->player;
        // The contact flag lasts one frame, so a rider or a clinging hero is known by the state and
        // the count: either gets his pad back, whatever frame the rocket goes in.
        if ((r.touched || r.state == ROCKET_RIDING || r.clingFrames > 0) && hero != nullptr) {
            r.touched = 0;
            r.clingFrames = 0;
            playerFlagsWord(hero) &= ~kPlayerStickAnySurface;
            playerFlagsWord(hero) |= kPlayerPadInput;
            hero->flags &= ~kObjPadByScript;
        }
        scriptSoundRelease(&r.voice);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT;
    r.state = ROCKET_WAITING;
    r.voice = 0;
    obj->flags &= ~kObjRocketRidden;
}

void rocketProcess(Object* obj, GameState* gs) {
    RocketData& r = scriptData<RocketData>(obj);
    Object* hero = gs->player;
    if (hero == nullptr) return;
    // Carrying comes before the cling and ride steps, so a riding hero's final position is the one
    // set from localPoint below.
    objectCarryPlayer(obj, gs);
    // A hero who is no longer clinging (to anything) has let go: the count starts again.
    if (r.state == ROCKET_WAITING && playerMovementMode(hero) != PLAYER_MODE_WALL) {
        // He clung to this rocket and let go before the ride: his pad is his own again.
        if (r.clingFrames > 0) hero->flags &= ~kObjPadByScript;
        r.touched = 0;
        r.clingFrames = 0;
    } else if (r.state == ROCKET_WAITING && r.touched) {
        hero->flags |= kObjPadByScript;
        // The old count is tested, so clinging frame 1 sees 0 and frame 12 sees 11, the first
        // value above 10. A frame in wall mode without contact neither adds to the count nor
        // resets it.
        const int32_t before = r.clingFrames;
        r.clingFrames += 1;
        if (before > kRocketClingFrames) {
            r.state = ROCKET_RIDING;
            scriptSignalForced(obj, rocketSignal(obj));
            r.attachPending = 1;
        }
    }
    // Not an else branch: the frame that starts the ride also attaches the hero.
    if (r.state == ROCKET_RIDING) {
        if (r.attachPending) {
            // Taken once per ride, from where the hero clings at that moment. Repeating it each
            // frame would let him drift instead of holding him to one spot.
            rocketTransformA(obj, hero->pos, r.localPoint);
            obj->flags |= kObjRocketRidden;
            r.attachPending = 0;
            obj->flags2 |= kObj2RocketRidden;
            playerFlagsWord(hero) |= kPlayerStickAnySurface;
            if (r.voice == 0)
                r.voice = gScriptServices.soundPlayAt(obj, kRocketSound, kRocketSoundPitch, kRocketSoundVolume,
                                                      kRocketSoundRange);
        }
        hero->pos = rocketTransformB(obj, r.localPoint);
    }
    // Contact counts for one frame only; rocketCollide has to set it again before the next
    // process.
    r.touched = 0;
}

// Only a hero in wall mode counts as touching, so standing on or bumping into the rocket doesn't
// start the count.
void rocketCollide(Object* obj, GameState* gs) {
    objectDefaultCollide(obj, gs);
    const CollisionRecord* c = obj->collision;
    if (c != nullptr && c->other != nullptr && c->other == gs->player &&
        playerMovementMode(gs->player) == PLAYER_MODE_WALL)
        scriptData<RocketData>(obj).touched = 1;
}

// ---- Dust ----------------------------------------------------------------------------------------

void dustInit(Object* obj, GameState*) {
    DustData& d = scriptData<DustData>(obj);
    d.fallSpeed = crt::rand() % 10 + 6;
    d.startZ = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
}

void dustProcess(Object* obj, GameState*) {
    DustData& d = scriptData<DustData>(obj);
    obj->pos.z = int16_t(obj->pos.z - d.fallSpeed);
    // The test is strict: at speed 10 the mote is exactly 400 down after 40 frames and dies on the
    // 41st.
    if (obj->pos.z < d.startZ - kDustDrop) objectKillUnlessDead(obj);
}

// ---- Beacons and their rings -----------------------------------------------------------------------

void bldbotRingStep(Object* carrier, int32_t t) {
    const BldbotData& b = scriptData<BldbotData>(carrier);
    Object* ring = objectRefGet(b.ring);
    if (ring == nullptr) return;
    const int32_t stepFrames = typeWord(ring, RING_STEP_FRAMES);
    const int32_t length = typeWord(ring, RING_STEPS) * stepFrames / 2;
    // Guards the division and the remainders below. Length is also 0 when steps x stepFrames is 1,
    // because the halving rounds down.
    if (stepFrames == 0 || length == 0) return;
    const int32_t phase = t + typeWord(ring, RING_PHASE_FRAMES) + typeWord(ring, RING_PHASE_STEPS) * stepFrames / 2;
    // Adding length before the second remainder keeps u in 0..length - 1 for a negative phase:
    // with length 40, phase -3 gives 37.
    const int32_t u = ((phase % length) + length) % length;
    // Multiplying before dividing keeps slow climbs smooth: with rise 3, stepFrames 8 and u 3 this
    // gives 18 / 8 = 2, where dividing first would give 0.
    ring->pos.z = int16_t(b.baseZ + typeWord(ring, RING_OFFSET) + u * 2 * typeWord(ring, RING_STEP_RISE) / stepFrames);
}

void bldbotaInit(Object* obj, GameState*) {
    bldbotInitCommon(obj);
}
void bldbotaProcess(Object* obj, GameState*) {
    bldbotProcessCommon(obj);
}
void bldbotcInit(Object* obj, GameState*) {
    bldbotInitCommon(obj);
}
void bldbotcProcess(Object* obj, GameState*) {
    bldbotProcessCommon(obj);
}

// ---- The robot's blast ---------------------------------------------------------------------------

void xaInit(Object* obj, GameState*) {
    scriptData<XaData>(obj).age = 0;
}

// Grows by a fixed amount rather than a ratio: 13 frames add 13 x 1365 = 17745 to each axis, so a
// starting scale above 15022 would overflow 16 bits.
void xaProcess(Object* obj, GameState*) {
    XaData& x = scriptData<XaData>(obj);
    x.age += 1;
    obj->scale = SVector{int16_t(obj->scale.x + kXaBlastGrowth), int16_t(obj->scale.y + kXaBlastGrowth),
                         int16_t(obj->scale.z + kXaBlastGrowth)};
    if (x.age >= kXaBlastFrames) objectKill(obj);
}

// The header declares this array without a size, so the empty last row has to stay last to mark
// its end.
const ObjectScript kScifiPropRows[] = {
    {"rocket__", "scifi___", rocketInit, rocketProcess, rocketCollide},
    {"dust____", "scifi___", dustInit, dustProcess, objectNullHandler},
    {"bldbota_", "scifi___", bldbotaInit, bldbotaProcess, nullptr},
    {"bldbotc_", "scifi___", bldbotcInit, bldbotcProcess, nullptr},
    {"xa______", "scifi___", xaInit, xaProcess, nullptr},
    {},
};
