/*
 * Walks an object over terrain with vertical line queries. walkOnGround first probes two steps
 * ahead, then goes back, takes the real step and probes again for the height to stand on;
 * stopAtEdge decides whether missing ground halts the object or lets it drop.
 */
#include "game/scripts/routines/groundwalk.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/objects/collision.h"
#include "game/objects/objmove.h"
#include "game/objects/object.h"

bool probeGroundBelow(Object* obj, int16_t reach, SVector* out) {
    if (out != nullptr) *out = obj->pos;
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return false;
    const int32_t r = std::max<int32_t>(reach, kGroundProbeMinReach);
    SVector from{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - r)};
    const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + r)};
    const Addr32 face = terrainLineQuery(world, &from, &to, obj);
    // The query leaves the hit point in `from`. With a reach of 50 the line still spans 128 each
    // way, but a hit 60 units off is refused here.
    if (face == 0 || std::abs(from.z - obj->pos.z) > reach || testFlags69(face) != 0) return false;
    if (out != nullptr) *out = from;
    return true;
}

int16_t walkOnGround(Object* obj, int16_t step, int16_t fallStep, int16_t reach, bool stopAtEdge) {
    const SVector start = obj->pos;
    SVector ground = obj->pos;
    bool ok = true;
    if (step != 0) {
        objectMoveForward(obj, 2 * int32_t(step));
        if (probeGroundBelow(obj, reach, &ground)) {
            obj->pos = start;
            objectMoveForward(obj, step);
        } else {
            ok = false;
        }
    }
    if (ok && !probeGroundBelow(obj, reach, &ground)) ok = false;
    if (!ok && stopAtEdge) {
        obj->pos.x = start.x;
        obj->pos.y = start.y;
        return WALK_AT_EDGE;
    }
    // With fallStep -20 and ground at 100, an object at 115 would reach 95 and snaps to 100; one
    // at 130 falls to 110.
    if (ok && obj->pos.z + fallStep <= ground.z) {
        obj->pos = ground;
        return WALK_ON_GROUND;
    }
    obj->pos.x = ground.x;
    obj->pos.y = ground.y;
    obj->pos.z = int16_t(obj->pos.z + fallStep);
    return WALK_FALLING;
}
