// The level's light groups ({i32 id, i32 count, pointer to count light pointers} rows of the level
// header) as the scripts that tint their lights read them.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct GameState;

struct Lights {
    Addr32 list = 0;
    int32_t count = 0;
    // The 8-bit r, g, b of light i; null for an empty entry.
    uint8_t* colour(int32_t i) const;
    uint8_t* first() const { return count > 0 ? colour(0) : nullptr; }
};

// The lights of the group at `index` (none for a negative index or one past the level's groups).
Lights groupLights(const GameState* gs, int32_t index);
// The index of the group whose id is `id`; -1 when the level has none.
int32_t findGroup(const GameState* gs, int32_t id);

template <class F> void eachLight(const Lights& l, F f) {
    for (int32_t i = 0; i < l.count; ++i)
        if (uint8_t* c = l.colour(i)) f(c);
}
