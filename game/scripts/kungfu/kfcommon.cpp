/*
 * Small helpers for other scripts that read shared object, model and collision data; apart from
 * the death list, which marks its object as having run it, they change no object.
 */
#include "game/scripts/kungfu/kfcommon.h"

#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"

void runDeathListAtRemoval(Object* obj) {
    if (obj->def == nullptr || !(obj->def->flags() & DEF_DEATH_SIGNAL)) return;
    if ((obj->flags2 & OBJ2_DEATH_SIGNAL_RUN) || obj->params == 0) return;
    const Addr32 signal = *ptr32<uint32_t>(obj->params);
    if (signal == 0) return;
    scriptSignalForced(obj, signal);
    obj->flags2 |= OBJ2_DEATH_SIGNAL_RUN;
}

// On failure `out` is left untouched, so a caller may preset a fallback.
bool segmentPoint(const Object* obj, uint32_t segment, SVector* out) {
    const Model* model = objectModel(obj);
    if (obj->segmentXforms == nullptr || model == nullptr || segment >= model->segmentCount()) return false;
    const MatrixRecord& r = obj->segmentXforms[segment];
    *out = SVector{int16_t(r.t[0]), int16_t(r.t[1]), int16_t(r.t[2])};
    return true;
}

// The sums are 64-bit because one difference of 16-bit positions can reach 65535, whose square
// overflows 32 bits.
int64_t heroDistance2(const Object* obj, const GameState* gs, bool withZ) {
    const Object* hero = gs->player;
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
    return dx * dx + dy * dy + (withZ ? dz * dz : 0);
}

// A full turn is 4096, so 3000 becomes -1096 and -3000 becomes 1096; exactly half a turn, 2048,
// becomes -2048.
int32_t wrapAngle(int32_t a) {
    a &= 4095;
    return a >= 2048 ? a - 4096 : a;
}

// The index counts 16-bit words: index 2 reads byte 4, just past a leading u32.
int16_t blockI16(uint32_t block, uint32_t index, int16_t missing) {
    return block != 0 ? rdI16(ptr32<uint8_t>(block + 2 * index, 2)) : missing;
}

bool scriptIs(const Object* obj, const char* script) {
    if (obj == nullptr || obj->def == nullptr || (obj->flags & OBJ_KILLED)) return false;
    const Addr32 name = obj->def->scriptName();
    return name != 0 && objectNameEquals(ptr32<char>(name, 8), script);
}

namespace {
// Other contact kinds give -1 even when a primitive is present, whereas otherPart reads its byte
// for any kind.
int32_t strengthOf(int16_t kind, Addr32 prim) {
    if ((kind != 1 && kind != 5) || prim == 0) return -1;
    return ptr32<uint8_t>(prim, 8)[5];
}
} // namespace

int32_t ownStrength(const CollisionRecord* c) {
    return strengthOf(c->thisKind, c->thisPrim);
}

int32_t otherStrength(const CollisionRecord* c) {
    return strengthOf(c->otherKind, c->otherPrim);
}

int32_t otherPart(const CollisionRecord* c) {
    return c->otherPrim != 0 ? ptr32<uint8_t>(c->otherPrim, 8)[4] : -1;
}
