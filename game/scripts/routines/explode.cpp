/*
 * Runs a one-shot explosion that lasts as long as its model's texture flip-book. explodeInit sets
 * the frame budget, applies the bomb's offsets and starts the sound; explodeProcess then steps the
 * texture and kills the object once the counter passes the budget, while explodeCollide deals the
 * damage. The two burst functions create no object, only shards of the same type's model.
 */
#include "game/scripts/routines/explode.h"

#include <algorithm>
#include <cstdint>

#include "game/audio/objsound.h"
#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

// The model's first flip-book entry {target, frames, period}, or null without one.
const uint8_t* firstFlipbook(const Model* m) {
    // A zero first word means the table has no entries; otherwise the first entry starts right
    // after it, at byte 4.
    if (m == nullptr || m->uvAnimTable() == 0 || rd32(ptr32<uint8_t>(m->uvAnimTable(), 4)) == 0)
        return nullptr;
    return ptr32<uint8_t>(m->uvAnimTable() + 4, 12);
}

} // namespace

int32_t modelTextureFrames(const Model* m) {
    const uint8_t* e = firstFlipbook(m);
    return e != nullptr ? int32_t(rd32(e + 4)) : 0;
}

int32_t modelTextureRate(const Model* m) {
    const uint8_t* e = firstFlipbook(m);
    // A stored rate below 1 is raised to 1 because explodeInit multiplies by it.
    return e != nullptr ? std::max(int32_t(rd32(e + 8)), 1) : 1;
}

void explodeBurst(const SVector& at) {
    const ObjectDef* def = objectDefFind(kExplodeName);
    const Model* m = def != nullptr ? defModel(def, 0) : nullptr;
    if (m == nullptr || gFxSystem == nullptr) return;
    fxShatterModel(&at, m, gFxSystem, kExplodeBurstLife);
}

void explodeBurstNear(const SVector& at, int32_t range) {
    // A range of 100 gives a span of 200 and offsets of -100..99. The range must not be 0, since
    // the span is a divisor.
    const int32_t span = 2 * range;
    int32_t d[3];
    for (int32_t& v : d)
        v = crt::rand() % span - range;
    explodeBurst(SVector{int16_t(at.x + d[0]), int16_t(at.y + d[1]), int16_t(at.z + d[2])});
}

void explodeInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    ExplodeData& e = scriptData<ExplodeData>(obj);
    e.frameCounter = 0;
    // The texture frame rises by one a frame: the flip-book's frames after the first, each shown for its
    // whole period.
    const Model* m = obj->def != nullptr ? defModel(obj->def, 0) : nullptr;
    // Five frames at rate 2 give (5 - 1) * 2 = 8, so the ninth process call kills the object.
    // Without a flip-book the result is -1 and the first call does. The 64-bit product is clamped
    // before it is narrowed.
    const int64_t budget = (int64_t(modelTextureFrames(m)) - 1) * modelTextureRate(m);
    e.frameBudget = int32_t(std::clamp<int64_t>(budget, -1, INT32_MAX));
    if (const Object* bomb = objectParent(obj); bomb != nullptr && objectIsNamed(bomb, kBombName)) {
        // Both halves are signed: 0xFFF60014 moves x by 20 and z by -10. This comes before the
        // sound starts, so the bang plays at the moved position.
        const uint32_t w = bomb->script[kBombOffsetsWord];
        obj->pos.x = int16_t(obj->pos.x + int16_t(uint16_t(w)));
        obj->pos.z = int16_t(obj->pos.z + int16_t(uint16_t(w >> 16)));
    }
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | kNotKeyDriven | OBJ_KEEP_ALIVE;
    obj->texFrame = 0;
    e.pitch = (crt::rand() & 63) - 32;
    e.sound = gScriptServices.soundPlayAt(obj, kExplodeSound, e.pitch, kExplodeVolume, kExplodeRange);
}

void explodeProcess(Object* obj, GameState*) {
    ExplodeData& e = scriptData<ExplodeData>(obj);
    // A handle of 0 means no sound. It is cleared once the sound ends, so a finished handle is not
    // updated again.
    if (e.sound != 0) {
        if (gScriptServices.soundBusy(e.sound))
            soundUpdateAt(obj, e.sound, e.pitch, kExplodeVolume, kExplodeRange);
        else
            e.sound = 0;
    }
    e.frameCounter += 1;
    obj->texFrame = int16_t(e.frameCounter);
    if (e.frameCounter > e.frameBudget) {
        obj->flags &= ~OBJ_KEEP_ALIVE;
        objectKill(obj);
    }
}

void explodeCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c != nullptr && contactHeroHit(c, gs)) playerHurtByObject(obj, gs);
}

const ObjectScript kExplodeRows[] = {
    {"explode_", "vuzzil__", explodeInit, explodeProcess, explodeCollide},
    {"explode_", "circuit_", explodeInit, explodeProcess, explodeCollide},
    {},
};
