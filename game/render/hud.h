// The HUD items the level load resets and disables. The counters and sprites themselves are drawn by
// the HUD module once it exists; until then the items keep only their enabled state.
#pragma once

#include <cstdint>

inline constexpr int kHudItems = 7;

// Re-enables every HUD item (each level load).
void hudInit();
void hudDisableItem(int32_t item);
bool hudItemEnabled(int32_t item);
