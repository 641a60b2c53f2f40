// The static region of the 32-bit space begins with records at fixed addresses: records whose address
// the game's data words keep (an object's reference to the player's record). Every program that links
// the game (the game itself, its tools and its tests) places them alike, whatever static records it
// took before, so that state hashes and replays agree between them. allocStatic hands out what follows.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

namespace space32 {

inline constexpr uint32_t kFixedBase = kStaticBase;
inline constexpr uint32_t kFixedBytes = 0x1000;

} // namespace space32
