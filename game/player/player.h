// The hero's services as the warp sequence calls them, until the player is built: the movement mode
// and the two runtime words the sequence clears.
#pragma once

#include <cstdint>

struct GameState;

inline constexpr int32_t kPlayerModeWarp = 4;

int32_t playerMovementMode();
void playerSetMovementMode(int32_t mode);
// Puts the hero in its warp mode.
void callPlayerSetModeWarp(GameState* gs);
// Whether the hero may act (not dying, held or warping).
bool callPlayerCanAct(GameState* gs);
// Invulnerability frames to 0 and the word the level-exit check clears to 0.
void playerClearWarpWords();
