#include "game/shell/shell.h"

void setHubExitCode(int32_t) {}
void spawnCollectibleDrop(Object*, int16_t, int16_t, int16_t) {}
