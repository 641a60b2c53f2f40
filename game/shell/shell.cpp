#include "game/shell/shell.h"

#include "game/3dfx/packetdraw.h"
#include "game/core/gamestate.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "platform/glide/glide.h"

void displayFlip() {
    GameState* gs = gGameState;
    gs->displayParity = 1 - gs->displayParity;
    gs->drawParity = 1 - gs->drawParity;
    flushBigText();
    if (gs->orderingTable != nullptr)
        drawOrderingTable(orderingEntry(gs->orderingTable, kOrderingTableEntries - 1));
    flushSmallText();
    clearTextQueue();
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
