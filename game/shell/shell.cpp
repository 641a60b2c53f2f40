/*
 * Defines the collectible drop call as a no-op: it ignores its arguments and spawns nothing.
 */
#include "game/shell/shell.h"

void spawnCollectibleDrop(Object*, int16_t, int16_t, int16_t) {}
