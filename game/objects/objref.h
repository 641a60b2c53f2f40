// Setting and reading object references (ObjectRef, game/objects/object.h): a reference reads as null
// once its object is freed, even when the record has been handed to a new object since.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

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

// The object's parent, or null when it has none or the parent has been freed: no object acts on the
// object that took its parent's record.
inline Object* objectParent(const Object* obj) {
    return objectRefGet(obj->parent);
}
