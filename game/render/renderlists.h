// RenderLists: the per-level record of the light lists. The instance walk links the level lights it
// finds in visible leaves at the head of the two visible lists; the light-list update drops them again.
#pragma once

#include <cstdint>

#include "game/core/list.h"

// Flag byte of a level light record (offset 11).
enum LightFlags : uint8_t {
    LIGHT_LISTED = 0x10,
    LIGHT_PARK = 0x20,
    LIGHT_POINT = 0x40,
    LIGHT_CONE = 0x80,
};
inline constexpr uint32_t kLightFlagsOffset = 11;

// Lives in the 32-bit space (list links are 32-bit addresses).
struct RenderLists {
    uint8_t pointNodes[32][24];
    ListNode pointParked, pointFree, pointVisible;
    uint8_t coneNodes[8][40];
    ListNode coneParked, coneFree, coneVisible;
    uint32_t frameWord; // cleared by the render every frame
};
