/*
 * Defines the shared texture-memory addresses, which start out as zero.
 */
#include "game/core/texmem.h"

uint32_t textureMemoryStart;
uint32_t textureMemoryNext;
uint32_t textureMemoryLevelBase;
uint32_t textureMemoryEnd;
