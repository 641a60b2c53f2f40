/*
 * Moves objects along arrays of 12-byte path points in level data. An init spawns the points'
 * objects, writes their addresses back into the array and fills the path words in the script area;
 * the process then advances those words with pathFollowStep and reacts to the end-reached flag.
 * Contacts reach a platform's process through a rider flag, and a trigger box restarts a waiting
 * platform by writing into its script data.
 */
#include "game/scripts/unreg/paths.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/unreg/unreg.h"

using unreg::uword;
using unreg::word;

namespace {

// Spawns every point's placement (its init held back), stores its object in the point and keeps it alive.
void spawnPathPoints(Addr32 points, int32_t count) {
    for (int32_t i = 0; points != 0 && i < count; ++i) {
        uint8_t* point = ptr32<uint8_t>(points + kPathPointBytes * uint32_t(i), kPathPointBytes);
        const Addr32 placement = rd32(point);
        Object* o = nullptr;
        if (placement != 0) {
            Placement* p = ptr32<Placement>(placement);
            p->setFlags(p->flags() | PLACE_NO_INIT);
            o = objectSpawnPlacement(p);
        }
        // Zero is stored when nothing was spawned, replacing any address the slot held, so
        // pathPointPosition falls back to the placement.
        wr32(point + 4, o != nullptr ? addr32(o) : 0);
        if (o != nullptr) o->flags |= OBJ_KEEP_ALIVE;
    }
}

Addr32 platformPoints(const Object* obj) {
    return obj->params != 0 ? uword(obj->params, 2) : 0;
}

// Tells the type by its process function, which has to be settled before the script area is read
// as StopPlatformData.
bool isStopPlatform(const Object* o) {
    return o != nullptr && o->process == stopPlatformProcess;
}

Addr32 runnerPoints(const PathRunnerData& d) {
    return d.pathBlock != 0 ? uword(d.pathBlock, 4) : 0;
}

} // namespace

SVector pathPointPosition(Addr32 points, int32_t i) {
    const uint8_t* point = ptr32<uint8_t>(points + kPathPointBytes * uint32_t(i), kPathPointBytes);
    const Addr32 live = rd32(point + 4);
    // The live object is asked first, so a point whose object moves takes the path with it. A
    // point with neither object nor placement counts as the origin.
    if (live != 0) return ptr32<Object>(live)->pos;
    const Addr32 placement = rd32(point);
    if (placement == 0) return SVector{0, 0, 0};
    const Placement* p = ptr32<Placement>(placement);
    return SVector{p->x(), p->y(), p->z()};
}
int32_t pathPointFrames(Addr32 points, int32_t i) {
    return rdI32(ptr32<uint8_t>(points + kPathPointBytes * uint32_t(i) + 8, 4));
}

// Start position and heading come from where the object stood, so both are taken before it is put
// on point 0. The index ends at 1, with the first leg bound for the second point.
void pathStartAtFirstPoint(Object* obj, int32_t* w, Addr32 points, int32_t count, int32_t frames, uint32_t pathFlags) {
    w[PATH_START_X] = obj->pos.x;
    w[PATH_START_Y] = obj->pos.y;
    w[PATH_START_Z] = obj->pos.z;
    w[PATH_COUNTER] = 0;
    w[PATH_INDEX] = 0;
    w[PATH_FRAMES] = frames;
    w[PATH_FLAGS] = int32_t(pathFlags);
    const SVector p0 = pathPointPosition(points, 0);
    w[PATH_HEADING] = ratan2(int32_t(obj->pos.y) - p0.y, int32_t(obj->pos.x) - p0.x);
    w[PATH_COUNT] = count;
    obj->pos = p0;
    w[PATH_INDEX] = 1;
}

void stopPlatformInit(Object* obj, GameState*) {
    StopPlatformData& d = scriptData<StopPlatformData>(obj);
    d.gravity = kStopGravity;
    d.rider = 1;
    obj->flags |= OBJ_KEEP_ALIVE;
    if (obj->params == 0) return;
    const uint32_t flags = uword(obj->params, 1);
    d.state = (flags & STOP_START_WAITING) ? 1 : 0;
    const int32_t count = word(obj->params, 0);
    const Addr32 points = platformPoints(obj);
    if (count < 1 || points == 0) return;
    spawnPathPoints(points, count);
    pathStartAtFirstPoint(obj, d.path, points, count, pathPointFrames(points, 0), (flags & STOP_WRAP) ? uint32_t(PATH_LOOP) : 0u);
}

// Runs the current state, then checks the end flag left by the step. The rider flag is used up
// here and cleared, so a contact has to raise it again for the next frame.
void stopPlatformProcess(Object* obj, GameState* gs) {
    StopPlatformData& d = scriptData<StopPlatformData>(obj);
    if (obj->params == 0) return;
    const uint32_t flags = uword(obj->params, 1);
    if (d.state == 0) {
        const SVector before = obj->pos;
        unreg::notePosition(d.previous, before);
        pathFollowStep(obj, platformPoints(obj));
        if (d.rider == 1) {
            carryRiderBy(gs, before, obj->pos, true);
            d.riderMark = kRiderMark;
        } else {
            d.riderMark = 0;
        }
    } else if (d.state == 2) {
        // The limit is tested before gravity is added, so the speed can pass it: from the hop of
        // 100, steps of -15 lead to 85, 70 and on to -155, then -170, where it stays.
        if (d.vspeed > kStopTopFall) d.vspeed += d.gravity;
        obj->pos.z = fx::trunc16(obj->pos.z + d.vspeed);
        if (obj->pos.z < d.fallStartZ - kStopFallDepth) {
            obj->flags &= ~OBJ_KEEP_ALIVE;
            objectKillUnlessDead(obj);
        }
    } else if (d.state == 1) {
        d.riderMark = d.rider == 1 ? kRiderMark : 0;
    }
    const bool atEnd = (uint32_t(d.path[PATH_FLAGS]) & PATH_END_REACHED) != 0;
    // Falling is tested before stopping, so a block with both flags (0xA) falls. A touch or the
    // starter cannot end the fall, as both act on state 1 alone.
    if (atEnd && (flags & STOP_FALL_AT_END) && d.state == 0) {
        d.state = 2;
        d.vspeed = kStopHop;
        d.fallStartZ = obj->pos.z;
        d.rider = 0;
        return;
    }
    if (atEnd && (flags & STOP_AT_END) && d.state == 0) d.state = 1;
    d.rider = 0;
}

void stopPlatformCollide(Object* obj, GameState*) {
    StopPlatformData& d = scriptData<StopPlatformData>(obj);
    // Starts a waiting platform on a fresh contact only: a hero who rode it to its stop left
    // riderMark at 2 and must first stay off for one processed frame.
    if (d.state == 1 && d.riderMark != kRiderMark) d.state = 0;
    d.rider = 1;
}

void platformStarterProcess(Object* obj, GameState* gs) {
    PlatformStarterData& d = scriptData<PlatformStarterData>(obj);
    if (obj->params == 0 || gs == nullptr || gs->player == nullptr) return;
    const SVector& h = gs->player->pos;
    // Halves truncate and the tests below are strict: a size of 101 reaches 49 units each way, and
    // a size of 0 or 1 holds nobody.
    const int32_t sy = word(obj->params, 0) / 2, sx = word(obj->params, 1) / 2, sz = word(obj->params, 2) / 2;
    const int32_t mode = word(obj->params, 3);
    Object* platform = obj->placement != nullptr ? groupEntryObject(obj->placement, 2) : nullptr;
    if (!isStopPlatform(platform)) platform = nullptr;
    const bool inside = h.x > obj->pos.x - sx && h.x < obj->pos.x + sx && h.y > obj->pos.y - sy &&
                        h.y < obj->pos.y + sy && h.z > obj->pos.z - sz && h.z < obj->pos.z + sz;
    if (inside && platform != nullptr) {
        const uint32_t p = uint32_t(scriptData<StopPlatformData>(platform).path[PATH_FLAGS]);
        const bool ended = (p & PATH_END_REACHED) != 0, backward = (p & PATH_BACKWARD) != 0;
        // Mode 0 refuses a platform that ended its path going forward, mode 1 one that ended going
        // backward. Before an end, or with another mode, being inside is enough.
        const bool refused = (mode == 0 && ended && !backward) || (mode == 1 && ended && backward);
        if (!refused) d.state = 1;
    }
    if (d.state == 1 && platform != nullptr) {
        StopPlatformData& s = scriptData<StopPlatformData>(platform);
        if (s.state == 1 && s.riderMark != kRiderMark) s.state = 0;
    }
    d.state = 0;
}

void pathRunnerInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    PathRunnerData& d = scriptData<PathRunnerData>(obj);
    if (d.pathBlock == 0) d.pathBlock = obj->params;
    if (d.pathBlock == 0) return;
    const int32_t count = word(d.pathBlock, 0);
    const Addr32 points = runnerPoints(d);
    if (count < 1 || points == 0) return;
    spawnPathPoints(points, count);
    // A single-point path has no point 1 to read, so its leg gets 0 frames. The end flag starts
    // raised, so the runner outlives its first step only if pathFollowStep leaves that flag clear.
    pathStartAtFirstPoint(obj, d.path, points, count, count > 1 ? pathPointFrames(points, 1) : 0, PATH_LOOP | PATH_END_REACHED);
}

void pathRunnerProcess(Object* obj, GameState*) {
    PathRunnerData& d = scriptData<PathRunnerData>(obj);
    const Addr32 points = runnerPoints(d);
    if (points == 0 || d.path[PATH_COUNT] < 1) return;
    unreg::notePosition(d.previous, obj->pos);
    pathFollowStep(obj, points);
    if (uint32_t(d.path[PATH_FLAGS]) & PATH_END_REACHED) objectKillUnlessDead(obj);
}

void runnerSpawnerInit(Object* obj, GameState*) {
    scriptData<RunnerSpawnerData>(obj).state = 0;
}

void runnerSpawnerProcess(Object* obj, GameState*) {
    if (obj->params == 0 || !(uword(obj->params, 1) & kSpawnerOn)) return;
    RunnerSpawnerData& d = scriptData<RunnerSpawnerData>(obj);
    d.counter = fx::addWrap(d.counter, 1);
    // With a period of 3 the counter reads 1, 2, 3 and the third call spawns. The test is
    // equality, so a period of 0 is not met while the counter climbs from 1.
    if (d.counter != word(obj->params, 2)) return;
    objectSpawnFromTable(obj, kRunnerSpawnRow);
    d.counter = 0;
}

const ObjectScript kPathRows[] = {
    {"stopplat", nullptr, stopPlatformInit, stopPlatformProcess, stopPlatformCollide},
    {"pltstart", nullptr, nullptr, platformStarterProcess, nullptr},
    {"pathrun_", nullptr, pathRunnerInit, pathRunnerProcess, nullptr},
    {"runspawn", nullptr, runnerSpawnerInit, runnerSpawnerProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
