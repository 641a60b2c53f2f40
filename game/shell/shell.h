// Game-shell services as the start-up and the text printer call them, until the shell is built.
#pragma once

#include <cstdint>

// Flips the parities, draws the current ordering table and the queued text, and swaps buffers.
void displayFlip();

struct GameState;
struct OrderingTable;
struct Object;

// Per-frame shell work: the pause screen, the debug menu, the HUD and the menus (none yet).
void gameModeUpdate(GameState* gs);
void gameModeOverlays(GameState* gs, OrderingTable* table);
void pauseEnter(GameState* gs);
void debugMenuSaveCursor();
// The shell's empty hooks of the pause key.
void shellLeaveFrozen();
void shellPauseFrame();
void setHubExitCode(int32_t code);
void creditsFrame(GameState* gs);
void noteFrameBufferUse(uint32_t entry);
// A collectible dropped by a killed object at (x, y, z).
void spawnCollectibleDrop(Object* from, int16_t x, int16_t y, int16_t z);
