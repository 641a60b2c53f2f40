// The game shell as the engine calls it: the game modes and their menus, the credits, and the
// services of the hub that are not built yet.
#pragma once

#include <cstdint>

#include "game/shell/credits.h"
#include "game/shell/debugmenu.h"
#include "game/shell/gamemode.h"
#include "game/shell/hubexit.h"
#include "game/shell/pausemenu.h"

struct Object;

// The pause key's empty hooks: leaving the frozen mode, and every frame.
void shellLeaveFrozen();
void shellPauseFrame();
// A collectible dropped by a killed object at (x, y, z).
void spawnCollectibleDrop(Object* from, int16_t x, int16_t y, int16_t z);
