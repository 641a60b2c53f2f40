#include "game/core/gamestate.h"

#include <cstring>

namespace {
GameState gGameStateRecord;
}

GameState* gGameState = &gGameStateRecord;
LoopState gLoopState;

void gameStateReset() {
    std::memset(static_cast<void*>(&gGameStateRecord), 0, sizeof gGameStateRecord);
    gLoopState = {};
    gGameState = &gGameStateRecord;
}
