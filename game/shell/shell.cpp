#include "game/shell/shell.h"

#include "platform/glide/glide.h"

void displayFlip() {
    grBufferSwap(1);
}

void gameModeUpdate(GameState*) {}
void gameModeOverlays(GameState*, OrderingTable*) {}
void pauseEnter(GameState*) {}
void debugMenuSaveCursor() {}
void shellLeaveFrozen() {}
void shellPauseFrame() {}
void setHubExitCode(int32_t) {}
void creditsFrame(GameState*) {}
void noteFrameBufferUse(uint32_t) {}
void spawnCollectibleDrop(Object*, int16_t, int16_t, int16_t) {}
