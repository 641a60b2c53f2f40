/*
 * Small helpers for the level's scripts that read animation, model and type data, measure the
 * distance to the hero and play sounds, mostly answering missing data with a zero or null.
 */
#include "game/scripts/prehst/prehst.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/render/fxspawn.h"
#include "game/scripts/common/services.h"

bool animEnded(const Object* obj) {
    return obj->frame == animFramesOf(obj, obj->anim) - 1 || (obj->flags2 & OBJ2_ANIM_ENDED) != 0;
}

// The table holds record addresses, and the frame count is the signed 16-bit word at byte 2 of a
// record.
int32_t animFramesOf(const Object* obj, int32_t anim) {
    const ObjectDef* def = obj->def;
    if (def == nullptr || def->animTable() == 0 || anim < 0 || anim >= def->animCount()) return 0;
    const Addr32 record = ptr32<uint32_t>(def->animTable(), uint32_t(anim) + 1)[anim];
    return record != 0 ? rdI16(ptr32<uint8_t>(record + 2, 2)) : 0;
}

// Index 3 reads bytes 6 and 7; the caller must keep the index within the data.
int16_t typeWord(const Object* obj, int32_t index) {
    if (obj->typeData == 0) return 0;
    return rdI16(ptr32<uint8_t>(obj->typeData + 2 * uint32_t(index), 2));
}

uint32_t defModelCount(const ObjectDef* def) {
    return def != nullptr ? std::max<uint32_t>(rd16(def->raw + 8), 1) : 0;
}

const Model* chipModel(const ObjectDef* def) {
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    return defModel(def, defModelCount(def) >= 2 ? 1 : 0);
}

// Squared, so compare it with a squared range. Without a hero the huge result fails any "is near"
// test.
int64_t heroDistance2(const Object* obj, const GameState* gs) {
    const Object* hero = gs->player;
    if (hero == nullptr) return INT64_MAX;
    const int64_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y, dz = obj->pos.z - hero->pos.z;
    return dx * dx + dy * dy + dz * dz;
}

void prehstSound(Object* obj, int32_t id, int32_t pitch) {
    gScriptServices.soundPlayAt(obj, id, pitch, 90, 3000);
}
