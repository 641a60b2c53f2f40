// Texture-memory bookkeeping of texture unit 0.
#pragma once

#include <cstdint>

extern uint32_t textureMemoryStart;     // lowest address (grTexMinAddress)
extern uint32_t textureMemoryNext;      // next free address
extern uint32_t textureMemoryLevelBase; // textureMemoryNext once the font is downloaded
extern uint32_t textureMemoryEnd;       // highest address (grTexMaxAddress)
