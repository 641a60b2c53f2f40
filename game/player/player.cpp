#include "game/player/player.h"

#include "platform/sys/addr32.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"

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

namespace {

// Model `index` of the level's type at SpawnTable `row`, or null when the level lacks it.
const Model* spawnTableModel(int row, uint32_t index) {
    const ObjectDef* def = SpawnTable[row].def;
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    return ptr32<const Model>(rd32(ptr32<uint8_t>(def->modelTable() + 4 * index, 4)));
}

constexpr int kWhackRow = 12;

} // namespace

const Model* playerGetWhackEffect(Object*, int16_t scale[3], int32_t* flag) {
    // Holding the fire power ("fpower__") gives model 5 of "flame___" at double size, flag 1; the hero
    // holds nothing until its own module exists, so the plain whack burst stands.
    *flag = 0;
    if (scale != nullptr) scale[0] = scale[1] = scale[2] = 4096;
    return spawnTableModel(kWhackRow, 0);
}

void callPlayerLevelSetup(GameState*) {
    gRenderServices.callPlayerGetWhackEffect = playerGetWhackEffect;
}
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
