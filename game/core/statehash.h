// A hash of the game state for replays: the live objects, the player, the camera, the logic
// variables and the arena level. Only values that a reproducible run repeats are hashed (addresses
// as 32-bit space offsets, never native pointers).
#pragma once

#include <cstdint>

struct GameState;

uint64_t gameStateHash(const GameState* gs);
