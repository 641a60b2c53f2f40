// Level images (.dfx) and texture packs (.vfx): read whole into the arena, relocated in place.
#pragma once

#include <cstdint>

#include "game/core/addr32.h"

// Reads a whole file into the arena; a file that cannot be opened ends with "Unable to load %s.".
Addr32 loadFile(const char* path);
// Loads and relocates an image; returns the address of its root record.
Addr32 loadRelocatable(const char* path);
void relocatePointers(uint32_t count, const uint32_t* offsets, Addr32 image, Addr32 base);
void loadTexturePack(const char* path);
Addr32 loadRelocatableTo(const char* path, Addr32 dest);
Addr32 relocateBlock(Addr32 dest, Addr32 src, uint32_t size);
