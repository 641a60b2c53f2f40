// Object generator: an invisible object that every so many frames creates a child of a named type at
// its own position (or breaks that type's model into fragments), and may run a signal each time. Its
// children share its placement and so move along its spline.
#include "game/core/gamestate.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

// GenGenParams block (24 bytes).
namespace genp {
// The delay field has two uses: a full 32-bit frame count before the first spawn or, with
// FLAG_SEEK_FIRST, its low 16 bits as the key time the first child starts from.
constexpr uint32_t kPeriod = 0, kDelay = 4, kName = 8, kFlags = 16, kRunSignal = 18, kSignal = 20;
constexpr uint32_t kBytes = 24;
// FLAG_KEEP_EMITTER matters just together with FLAG_SHATTER, and FLAG_SEEK_FIRST has no effect on
// spawning when FLAG_SHATTER is set.
constexpr int16_t FLAG_SHATTER = 0x1, FLAG_KEEP_EMITTER = 0x2, FLAG_SEEK_FIRST = 0x4;
} // namespace genp

constexpr uint32_t kDefGeneratorDefaults = 0x400; // the generator's type: children get the default operations
constexpr int32_t kStateDelay = 1, kStateRunning = 0;

struct GenGenData {
    ScriptWords engine; // state: 1 counting the first delay, 0 spawning
    // Counts up once a frame. Loading it with the period makes the next running frame spawn at
    // once.
    int32_t counter;
    Addr32 emitter; // the fragment emitter kept for the object's life, or 0
    int32_t firstChildSought;
};

const uint8_t* params(const Object* obj) {
    return ptr32<uint8_t>(obj->params, genp::kBytes);
}

const Model* firstModel(const ObjectDef* def) {
    if (def->modelTable() == 0) return nullptr;
    const Addr32 model = rd32(ptr32<uint8_t>(def->modelTable(), 4));
    return model != 0 ? ptr32<Model>(model) : nullptr;
}

// The signal runs first, in both modes and even if no child can be created afterwards. Shattering
// creates no object, so the child setup below is skipped.
void spawn(Object* obj, GenGenData& s, ObjectDef* def) {
    const uint8_t* p = params(obj);
    const int16_t flags = rdI16(p + genp::kFlags);
    if (rd8(p + genp::kRunSignal) != 0) scriptSignalForced(obj, rd32(p + genp::kSignal));
    if (flags & genp::FLAG_SHATTER) {
        KeySet* keys = obj->placement != nullptr && obj->placement->keySet() != 0
                           ? ptr32<KeySet>(obj->placement->keySet())
                           : nullptr;
        gScriptServices.fxShatterModelOwned(
            keys, firstModel(def), s.emitter != 0 ? ptr32<FxEmitter>(s.emitter) : nullptr, gFxSystem);
        return;
    }
    Object* child = objectSpawnChild(obj, def);
    if (child == nullptr) return;
    // This writes to the type's record, not to the child, so the mark holds for other objects of
    // that type too.
    wr32(def->raw, def->flags() | DEF_KILL_AT_KEYS_END);
    child->params = 0;
    // Without this flag on the generator's type the child keeps its own operations and is not
    // sought along the keys either.
    if (obj->def == nullptr || !(obj->def->flags() & kDefGeneratorDefaults)) return;
    child->process = objectDefaultProcess;
    child->collide = objectDefaultCollide;
    if ((flags & genp::FLAG_SEEK_FIRST) && s.firstChildSought == 0) {
        // Set at the first child that gets this far, so later children start without the seek.
        s.firstChildSought = 1;
        objectSeekKeys(child, int32_t(rd16(p + genp::kDelay)), nullptr, nullptr, nullptr);
    }
}

} // namespace

void gengenInit(Object* obj, GameState*) {
    GenGenData& s = scriptData<GenGenData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_HIDDEN;
    s.engine.state = kStateRunning;
    s.emitter = 0;
    if (obj->params == 0) return;
    const uint8_t* p = params(obj);
    const int16_t flags = rdI16(p + genp::kFlags);
    // With delay 100 and period 30, the call that counts to 100 just loads 30 and changes state.
    // The next call counts 31 and spawns, and from then on every 30th call does.
    if (rdI32(p + genp::kDelay) != 0 && !(flags & genp::FLAG_SEEK_FIRST))
        s.engine.state = kStateDelay;
    else
        s.counter = rdI32(p + genp::kPeriod);
    if ((flags & genp::FLAG_SHATTER) && (flags & genp::FLAG_KEEP_EMITTER) && gFxSystem != nullptr) {
        FxEmitter* e = gScriptServices.fxAllocEmitter(gFxSystem);
        // If no emitter could be had this stays 0, and the shatter call is then given null.
        s.emitter = e != nullptr ? addr32(e) : 0;
    }
}

void gengenProcess(Object* obj, GameState*) {
    GenGenData& s = scriptData<GenGenData>(obj);
    ObjectDef* def = obj->params != 0 ? objectDefFind(ptr32<char>(obj->params + genp::kName, 8)) : nullptr;
    // Taken before the checks below, so a triggered generator ends through objectKill even when
    // its type name is not found.
    if (deathSignalTake(obj)) {
        objectKill(obj);
        return;
    }
    if (obj->params == 0 || def == nullptr) {
        objectKillUnlessDead(obj);
        return;
    }
    const uint8_t* p = params(obj);
    // Added as unsigned, so a counter at its maximum wraps instead of overflowing a signed value.
    s.counter = int32_t(uint32_t(s.counter) + 1);
    if (s.engine.state == kStateDelay) {
        if (s.counter == rdI32(p + genp::kDelay)) {
            s.counter = rdI32(p + genp::kPeriod);
            s.engine.state = kStateRunning;
        }
        return;
    }
    if (s.counter < rdI32(p + genp::kPeriod)) return;
    s.counter = 0;
    spawn(obj, s, def);
}

const ObjectScript kGeneratorRows[] = {
    {"gengen__", nullptr, gengenInit, gengenProcess, nullptr},
    {},
};
