/*
 * A hidden generator counts frames and spawns boats, and each boat gets the generator's own
 * parameter block, so both read one layout through block(). A boat counts its own frames against
 * the marks in that block, and each mark switches its repeated terrain query on or off.
 */
#include "game/scripts/kungfu/kboat.h"

#include "game/core/gamestate.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/script.h"

namespace {

constexpr int32_t kQueryBelow = 256, kQueryAbove = 512;
enum : int32_t { GEN_PERIOD = 0, GEN_FIRST_DELAY = 1 };

struct GenBlock {
    uint32_t marks, table, period, firstDelay;
    const char* name;
    uint16_t flags;
};

// Needs a nonzero params, which callers check. The name is not copied: it points into the
// parameter block.
GenBlock block(const Object* obj) {
    const uint8_t* b = ptr32<uint8_t>(obj->params, kBoatGenParamBytes);
    return {rd32(b), rd32(b + 4), rd32(b + 8), rd32(b + 12), reinterpret_cast<const char*>(b + 16), rd16(b + 24)};
}

// The boat's vertical terrain query; the collision system records what it meets.
void terrainQuery(Object* obj) {
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return;
    SVector from{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - kQueryBelow)};
    const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kQueryAbove)};
    terrainLineQuery(world, &from, &to, obj);
}

} // namespace

void kbgenInit(Object* obj, GameState*) {
    BoatGenData& g = scriptData<BoatGenData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_HIDDEN | OBJ_KEEP_ALIVE;
    g.engine.state = GEN_PERIOD;
    if (obj->params == 0) return;
    const GenBlock b = block(obj);
    // Filling the counter with the period makes the first kbgenProcess call spawn at once.
    if (b.firstDelay == 0 || (b.flags & kBoatGenAtOnce))
        g.counter = int32_t(b.period);
    else
        g.engine.state = GEN_FIRST_DELAY;
}

void kbgenProcess(Object* obj, GameState*) {
    ObjectDef* def = obj->params != 0 ? objectDefFind(block(obj).name) : nullptr;
    if (def == nullptr) {
        objectKill(obj);
        return;
    }
    BoatGenData& g = scriptData<BoatGenData>(obj);
    const GenBlock b = block(obj);
    g.counter += 1;
    if (g.engine.state == GEN_FIRST_DELAY) {
        if (uint32_t(g.counter) >= b.firstDelay) {
            // With a period of 90, the next call counts 91 and spawns; later boats follow every 90
            // calls.
            g.counter = int32_t(b.period);
            g.engine.state = GEN_PERIOD;
        }
        return;
    }
    if (uint32_t(g.counter) < b.period) return;
    // Reset before the spawn, so a failed spawn waits a whole period before the next try.
    g.counter = 0;
    // The flag goes into the type's definition, so it holds for every object of that type.
    wr32(def->raw, def->flags() | DEF_KILL_AT_KEYS_END);
    Object* boat = objectSpawnChild(obj, def);
    if (boat == nullptr) return;
    boat->params = obj->params;
    // Only the first boat is moved ahead, and here firstDelay is the distance along the keys
    // instead of a wait.
    if ((obj->def->flags() & kBoatGenSeekDef) && (b.flags & kBoatGenAtOnce) && g.seekDone == 0) {
        g.seekDone = 1;
        int32_t perObject = 0, relative = 0;
        KeySet* keys = objectKeySet(boat, &perObject, &relative);
        if (keys != nullptr)
            objectSeekKeys(boat, int32_t(b.firstDelay), keyCursorA(boat, keys, perObject, relative),
                           keyCursorB(boat, keys, perObject, relative), keyCursorC(boat, keys, perObject, relative));
    }
}

void kboatInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
    terrainQuery(obj);
}

void kboatProcess(Object* obj, GameState* gs) {
    KBoatData& k = scriptData<KBoatData>(obj);
    k.frameCounter += 1;
    if (obj->params != 0) {
        const GenBlock b = block(obj);
        // Marks must rise, since the test is for equality: one the counter has already passed
        // never matches, and the index stays on it. Marks 30 and 90 toggle at those frames; the
        // index then rests on the last one.
        if (b.table != 0 && uint32_t(k.timelineIndex) < b.marks &&
            uint32_t(k.frameCounter) == rd32(ptr32<uint8_t>(b.table + 4 * uint32_t(k.timelineIndex), 4))) {
            k.floating = k.floating == 0 ? 1 : 0;
            if (uint32_t(k.timelineIndex) + 1 < b.marks) k.timelineIndex += 1;
        }
    }
    const bool drawn = (obj->flags & OBJ_IN_VIEW) != 0;
    // A boat that is not floating still needs one query when it comes back into view.
    if ((k.floating != 0 && drawn) || (drawn && k.wasOffScreen != 0)) terrainQuery(obj);
    k.wasOffScreen = drawn ? 0 : 1;
    objectDefaultProcess(obj, gs);
}

const ObjectScript kKBoatRows[] = {
    {"kboat___", "kungfu__", kboatInit, kboatProcess, objectDefaultCollide},
    {"kbgen___", "kungfu__", kbgenInit, kbgenProcess, objectDefaultCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
