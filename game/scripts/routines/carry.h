// Carrying a rider: a platform that moved this frame moves the hero standing on it by the same
// displacement.
#pragma once

#include "game/render/geometry.h"

struct GameState;

// Moves the hero by after - before: in x and y only, or (withZ) in all three.
void carryRiderBy(GameState* gs, const SVector& before, const SVector& after, bool withZ);
