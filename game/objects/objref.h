// A reference from one object to another that reads as null once the other is freed, even when its
// record has been handed to a new object since: it keeps the record's address and the serial the
// object had. Two 32-bit words, so that it fits a script area.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

struct ObjectRef {
    Addr32 object;
    uint32_t serial;
};
static_assert(sizeof(ObjectRef) == 8);

inline void objectRefSet(ObjectRef* ref, const Object* obj) {
    ref->object = obj != nullptr ? addr32(obj) : 0;
    ref->serial = obj != nullptr ? obj->serial : 0;
}

// The object, or null when none was set or it has been freed. Records outside the pool (the player's)
// keep serial 0 for good and are never freed, so their references always hold.
inline Object* objectRefGet(const ObjectRef& ref) {
    if (ref.object == 0) return nullptr;
    Object* obj = ptr32<Object>(ref.object);
    return obj->serial == ref.serial ? obj : nullptr;
}
