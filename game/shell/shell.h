// The game shell as the engine calls it: the game modes and their menus, the credits, the
// collectables and the hub's exit code.
#pragma once

#include <cstdint>

#include "game/shell/credits.h"
#include "game/shell/debugmenu.h"
#include "game/shell/collect.h"
#include "game/shell/gamemode.h"
#include "game/shell/hubexit.h"
#include "game/shell/pausemenu.h"

struct Object;

// The pause key's empty hooks: leaving the frozen mode, and every frame.
void shellLeaveFrozen();
void shellPauseFrame();
