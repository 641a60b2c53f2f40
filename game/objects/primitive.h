// The number (part) and class (strength) bytes of a collision primitive: a sphere keeps them in the two
// bytes of its kind word at byte 4, a box at bytes 2 and 3, ahead of its corners. A null primitive reads
// as part 0 of class 0.
#pragma once

#include <cstdint>

#include "game/objects/collision.h"
#include "platform/sys/addr32.h"

inline uint8_t primitivePart(Addr32 prim, int16_t kind) {
    return prim != 0 ? ptr32<uint8_t>(prim, 8)[kind == CONTACT_BOX ? 2 : 4] : 0;
}

inline uint8_t primitiveClass(Addr32 prim, int16_t kind) {
    return prim != 0 ? ptr32<uint8_t>(prim, 8)[kind == CONTACT_BOX ? 3 : 5] : 0;
}
