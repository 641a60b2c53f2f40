// Small routines shared by the script types that only the second registry binds: words of a level
// block read and written by index, the live object of a placement named by a block word, and the
// quarter-wave products the movers take.
#pragma once

#include <cstdint>

#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/objects/object.h"
#include "game/scripts/common/helpers.h"

namespace unreg {

// Word i (32-bit, little-endian) of a level block; the caller knows the block holds it.
inline int32_t word(Addr32 block, uint32_t i) {
    return rdI32(ptr32<uint8_t>(block + 4 * i, 4));
}
inline void setWord(Addr32 block, uint32_t i, int32_t v) {
    wr32(ptr32<uint8_t>(block + 4 * i, 4), uint32_t(v));
}
inline uint32_t uword(Addr32 block, uint32_t i) {
    return uint32_t(word(block, i));
}

// The live, unkilled object of the placement at `placement` (null for none, a null pointer, or an
// object freed since: the placement's word is cleared when its object goes).
inline Object* liveOf(Addr32 placement) {
    return placementLiveObject(placement != 0 ? ptr32<Placement>(placement) : nullptr);
}

// Copies a position into a record's three i16 (a home point, a previous position).
inline void notePosition(int16_t out[3], const SVector& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// v x sin(a) >> 12 and v x cos(a) >> 12 for any signed angle.
inline int32_t sinMul(int32_t a, int32_t v) {
    return fx::mul12(rsin(a), v);
}
inline int32_t cosMul(int32_t a, int32_t v) {
    return fx::mul12(rcos(a), v);
}

// An effect by its id at the default volume and centre pan, through the scripts' services (id 0 plays
// nothing, but is still asked for).
uint32_t sfx(int32_t id);

// Spawns a placement as another object's partner: its own init is held back, the partner's block is
// marked as spawned by a partner (flag 0x2 of its first word) and then its init runs. Null when the
// placement cannot be spawned. A placement whose object is already in play gives that object as it is.
Object* spawnPartner(Addr32 placement);

} // namespace unreg
