// The save screen's television (`loadtv__`): the save screen logic keeps its sixteen buttons in its own
// record, while the buttons the player sees and moves between are `tvbutn__` objects of the same
// placement group. This glue runs the screen each frame with the selection the objects hold, and puts
// what the screen changed (links, names shown as animations, states) back on the objects.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/shell/savescreen.h"

struct GameState;

// The screen's parameter block (level image, 12 bytes).
inline constexpr uint32_t kLoadTvParamBytes = 12;
struct LoadTvParams {
    uint32_t mode;          // 0 load, otherwise save
    Addr32 exitSignal;      // Signal
    Addr32 afterLoadSignal; // Signal, or 0
};

// The screen record of the standing `loadtv__` (null before one ran).
SaveScreen* loadtvScreen();
// The `tvbutn__` object of button n (n-th "tvbutn__" member of the screen's group), or null.
Object* loadtvButton(Object* screen, int32_t n);
// Forgets the screen record (a level load, a test).
void loadtvReset();

void loadtvInit(Object* obj, GameState* gs);
void saveTvProcess(Object* obj, GameState* gs);

extern const ObjectScript kLoadTvRows[];
