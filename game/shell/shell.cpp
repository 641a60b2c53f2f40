#include "game/shell/shell.h"

void setHubExitCode(int32_t) {}
int32_t getHubExitCode() {
    return 0;
}
void spawnCollectibleDrop(Object*, int16_t, int16_t, int16_t) {}
