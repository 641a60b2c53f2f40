#include "game/core/gamestate.h"

#include <cstring>

#include "game/player/player.h"

namespace {
GameState gGameStateRecord;
}

GameState* gGameState = &gGameStateRecord;
LoopState gLoopState;

void gameStateReset() {
    std::memset(static_cast<void*>(&gGameStateRecord), 0, sizeof gGameStateRecord);
    gLoopState = {};
    gGameState = &gGameStateRecord;
    // The hero's Object names its ObjectDef and PlayerState in the arena: a fresh run forgets them.
    playerRunReset();
}
