#include "game/player/player.h"

#include "game/core/addr32.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"

uint32_t playerCameraWord = 0;

Object* playerObject() {
    static const Addr32 record = space32::allocStatic(sizeof(Object), 8);
    return ptr32<Object>(record);
}

int32_t& playerMovementMode(Object* player) {
    return reinterpret_cast<int32_t&>(player->script[kPlayerModeWord]);
}
uint32_t& playerStateWord(Object* player) {
    return player->script[kPlayerStateWord];
}
uint32_t& playerFlagsWord(Object* player) {
    return player->script[kPlayerFlagsWord];
}

void callPlayerLevelSetup(GameState*) {}
void callPlayerUpdate(GameState*) {}
void callPlayerInteract(GameState*) {}
void playerReleaseItems(Object*, GameState*) {}

void callPlayerSetModeWarp(GameState* gs) {
    if (gs->player != nullptr) playerMovementMode(gs->player) = PLAYER_MODE_WARP;
}
bool callPlayerCanAct(GameState* gs) {
    if (gs->player == nullptr) return false;
    const int32_t mode = playerMovementMode(gs->player);
    return mode == PLAYER_MODE_NORMAL || mode == PLAYER_MODE_WALL;
}
void playerClearWarpWords(GameState*) {}
