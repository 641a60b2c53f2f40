// The script area of an object as the scripts see it: the engine's words at their fixed positions, then
// each type's own fields, laid over Object::script through one typed accessor.
#pragma once

#include <cstdint>
#include <type_traits>

#include "game/objects/object.h"

// Words of the area that the engine itself reads or writes by position.
struct ScriptWords {
    uint32_t keySound;   // word 0: the key-sound handle while flags2 has OBJ2_KEY_SOUND
    uint32_t spring[8];  // words 1..8: the rest of the spring block
    int32_t state;       // word 9
    int32_t subState;    // word 10
    KeyCursor keys[3];   // words 11..13: per-object key cursors
};
static_assert(sizeof(ScriptWords) == 14 * 4);

// A type's record: `T` starts with ScriptWords (member `engine`) when it uses those words, and must fit
// in the area; plain words only, so that the zeroed area is a valid record.
template <class T> T& scriptData(Object* obj) {
    static_assert(sizeof(T) <= sizeof(uint32_t) * kScriptWords, "the script record does not fit the area");
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(uint32_t));
    return *reinterpret_cast<T*>(obj->script);
}
