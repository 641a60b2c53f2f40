#include "game/shell/shell.h"

#include "game/3dfx/packetdraw.h"
#include "game/core/gamestate.h"
#include "game/render/hud.h"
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
// The level-timer display's overlay: the HUD counters, stepped and drawn every frame.
void gameModeOverlays(GameState*, OrderingTable*) {
    hudDraw();
}
void pauseEnter(GameState*) {}
void debugMenuSaveCursor() {}
void shellLeaveFrozen() {}
void shellPauseFrame() {}
void setHubExitCode(int32_t) {}
void creditsFrame(GameState*) {}
void noteFrameBufferUse(uint32_t) {}
void spawnCollectibleDrop(Object*, int16_t, int16_t, int16_t) {}
