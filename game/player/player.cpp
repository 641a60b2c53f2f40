#include "game/player/player.h"

namespace {

struct PlayerRuntime {
    int32_t mode;
    int32_t invulnerabilityFrames;
    int32_t levelExitWord;
};
PlayerRuntime gPlayer;

} // namespace

int32_t playerMovementMode() {
    return gPlayer.mode;
}
void playerSetMovementMode(int32_t mode) {
    gPlayer.mode = mode;
}
void callPlayerSetModeWarp(GameState*) {
    gPlayer.mode = kPlayerModeWarp;
}
bool callPlayerCanAct(GameState*) {
    return gPlayer.mode == 0 || gPlayer.mode == 1;
}
void playerClearWarpWords() {
    gPlayer.invulnerabilityFrames = 0;
    gPlayer.levelExitWord = 0;
}
