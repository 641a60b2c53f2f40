// The least level load: the texture pack and the level image through the loaders; nothing of the
// loaded level is used yet.
#include "game/core/levelload.h"

#include "game/core/levelfile.h"

void loadLevel(const char* levelImagePath, const char* texturePackPath, GameState*) {
    loadTexturePack(texturePackPath);
    loadRelocatable(levelImagePath);
}
