/*
 * Looks up light groups in the level header's table and turns a group index into a list of light
 * pointers, whose colour bytes callers can write in place. The result of findGroup can go straight
 * to groupLights, because its -1 gives an empty Lights.
 */
#include "game/scripts/common/lightgroups.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"

namespace {
constexpr uint32_t kGroupRowBytes = 12, kLightColour = 8;
} // namespace

uint8_t* Lights::colour(int32_t i) const {
    const Addr32 light = rd32(ptr32<uint8_t>(list + 4 * uint32_t(i), 4));
    return light != 0 ? ptr32<uint8_t>(light + kLightColour, 3) : nullptr;
}

Lights groupLights(const GameState* gs, int32_t index) {
    Lights l;
    if (index < 0 || gs->levelHeader == nullptr) return l;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    const Addr32 rows = rd32(h + lvh::kLightGroups);
    if (rows == 0 || index >= rdI32(h + lvh::kLightGroupCount)) return l;
    const uint8_t* row = ptr32<uint8_t>(rows + kGroupRowBytes * uint32_t(index), kGroupRowBytes);
    l.count = std::max(rdI32(row + 4), 0);
    l.list = rd32(row + 8);
    // A null list forces the count to 0, so that first and eachLight never read entries from
    // address 0.
    if (l.list == 0) l.count = 0;
    return l;
}

int32_t findGroup(const GameState* gs, int32_t id) {
    if (gs->levelHeader == nullptr) return -1;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    const Addr32 rows = rd32(h + lvh::kLightGroups);
    const int32_t n = rdI32(h + lvh::kLightGroupCount);
    for (int32_t i = 0; i < n && rows != 0; ++i)
        if (rdI32(ptr32<uint8_t>(rows + kGroupRowBytes * uint32_t(i), 4)) == id) return i;
    return -1;
}
