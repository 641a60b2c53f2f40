// A master wakes a random choice of generators from its placement group each time its death signal
// arrives; each woken generator releases one rebug, which runs along the generator's key path and,
// struck by the hero, bursts and drops three collectables.
#include "game/scripts/city/rebug.h"

#include <algorithm>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/shell/collect.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kAttackClass = 6;

// RebugMasterParams (8 bytes): u32 wave count n; pointer to u32[n], the generators each wave wakes.
namespace masterp {
constexpr uint32_t kWaves = 0, kCounts = 4, kBytes = 8;
} // namespace masterp

struct MasterData {
    ScriptWords engine; // state: 0 waiting, 1 waking
    uint32_t wave;
};

struct GeneratorData {
    ScriptWords engine; // state: 1 releases a rebug now
};

struct RebugData {
    ScriptWords engine; // state
};

// The live object of candidate i (0-based in the group list); null when absent.
Object* candidate(const Object* master, int32_t i) {
    return groupEntryObject(master->placement, i + 1);
}

void wakeWave(Object* master, MasterData& m) {
    const uint8_t* p = ptr32<uint8_t>(master->params, masterp::kBytes);
    const uint32_t waves = rd32(p + masterp::kWaves);
    const Addr32 counts = rd32(p + masterp::kCounts);
    if (waves == 0 || counts == 0) return;
    const uint32_t wave = m.wave < waves ? m.wave : waves - 1;
    int32_t live = 0;
    for (int32_t i = 0; i < kRebugCandidates; ++i)
        live += candidate(master, i) != nullptr;
    const int32_t wanted = int32_t(std::min<uint32_t>(rd32(ptr32<uint8_t>(counts + 4 * wave, 4)), kRebugMaxWake));
    const int32_t k = std::min(wanted, live);
    int32_t chosen[kRebugMaxWake] = {-1, -1, -1, -1};
    for (int32_t slot = 0; slot < k; ++slot) {
        int32_t pick = 0;
        bool taken = false;
        do {
            pick = crt::rand() % kRebugCandidates;
            taken = false;
            for (int32_t c : chosen)
                taken = taken || c == pick;
        } while (taken || candidate(master, pick) == nullptr);
        chosen[slot] = pick;
    }
    for (int32_t slot = 0; slot < k; ++slot)
        scriptData<GeneratorData>(candidate(master, chosen[slot])).engine.state = 1;
    if (m.wave + 1 < waves) ++m.wave;
}

} // namespace

void rebggenInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
}

void rebggenProcess(Object* obj, GameState*) {
    GeneratorData& g = scriptData<GeneratorData>(obj);
    if (g.engine.state != 1) return;
    ObjectDef* def = objectDefFind("rebug___");
    if (Object* rebug = objectSpawnChild(obj, def)) {
        rebug->rot.z = fx::trunc16(obj->rot.z + 1024);
        wr32(def->raw, def->flags() | DEF_KILL_AT_KEYS_END);
        rebug->params = 0;
    }
    g.engine.state = 0;
}

void rbmastrProcess(Object* obj, GameState*) {
    MasterData& m = scriptData<MasterData>(obj);
    if (deathSignalTakeIfRun(obj)) m.engine.state = 1;
    if (m.engine.state != 1) return;
    if (obj->params != 0) wakeWave(obj, m);
    m.engine.state = 0;
}

void rebugInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

void rebugProcess(Object* obj, GameState*) {
    RebugData& r = scriptData<RebugData>(obj);
    if (r.engine.state == REBUG_RUNNING) {
        // Front (local -y) along the frame's key step, as drawn on the generator's placement.
        obj->rot.z = int16_t(objectYawFor(obj, ratan2(obj->refPos.y - obj->pos.y, obj->refPos.x - obj->pos.x) - 1024));
        objectAnimate(obj, -1);
        return;
    }
    if (obj->frame == animFrameCount(obj) - 1)
        objectKillEx(obj, 4, -1);
    else
        objectAnimate(obj, -1);
}

void rebugCollide(Object* obj, GameState* gs) {
    RebugData& r = scriptData<RebugData>(obj);
    if (!contactHeroHitByClass(obj->collision, gs, kAttackClass) || r.engine.state == REBUG_BURSTING) return;
    r.engine.state = REBUG_BURSTING;
    setAnimation(obj, kRebugBurstAnim, 0);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    for (int32_t i = 0; i < kRebugDrops; ++i) {
        const int32_t vx = crt::rand() % 20 - 10;
        const int32_t vy = crt::rand() % 20 - 10;
        if (Object* drop = spawnCollectibleDrop(obj, vx, vy, 40, 0, 0, -6))
            drop->pos.z = fx::trunc16(drop->pos.z + kRebugDropRaise);
    }
}

const ObjectScript kRebugRows[] = {
    {"rebggen_", "qorop___", rebggenInit, rebggenProcess, objectNullHandler},
    {"rbmastr_", "qorop___", objectNullHandler, rbmastrProcess, objectNullHandler},
    {"rebug___", "qorop___", rebugInit, rebugProcess, rebugCollide},
    {},
};
