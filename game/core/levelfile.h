// Level images (.dfx) and texture packs (.vfx): read whole into the arena, relocated in place.
// Every file is checked before anything in it is relocated or downloaded: a malformed file ends
// through fatalError with "Unable to load %s." and the reason on the diagnostic log.
#pragma once

#include <cstdint>

#include "game/core/addr32.h"

// Reads a whole file into the arena; a file that cannot be opened ends with "Unable to load %s.".
// The arena's lastSize holds the rounded-up size.
Addr32 loadFile(const char* path);
// Loads and relocates an image; returns the address of its root record.
Addr32 loadRelocatable(const char* path);
// Adds `base` to the word at image + (offset rounded down to 4) for each of the `count` offsets
// (unchecked: callers validate the table first).
void relocatePointers(uint32_t count, const uint32_t* offsets, Addr32 image, Addr32 base);
// Builds gTextureTable and downloads the pack's textures to texture unit 0.
void loadTexturePack(const char* path);
// Loads an image relocated for `dest`, copies it there and gives the file's bytes back.
Addr32 loadRelocatableTo(const char* path, Addr32 dest);
// Copies `size` bytes from src to dest and rebases the block's own pointers by dest - src.
Addr32 relocateBlock(Addr32 dest, Addr32 src, uint32_t size);

// The level's texture table: gTextureCount addresses of TextureRecords in file order.
extern Addr32 gTextureTable;
extern uint32_t gTextureCount;

// TextureRecord: a 140-byte header, then the texels of every mip level from the largest down.
// The first five words are a Glide texture info.
namespace texrec {
inline constexpr uint32_t kSmallLod = 0;      // i32 GrLOD_t of the smallest mip level
inline constexpr uint32_t kLargeLod = 4;      // i32 GrLOD_t of the largest mip level
inline constexpr uint32_t kAspect = 8;        // i32 GrAspectRatio_t
inline constexpr uint32_t kFormat = 12;       // i32 GrTextureFormat_t
inline constexpr uint32_t kData = 16;         // u32 texel address, written at load (record + 140)
inline constexpr uint32_t kNcc = 20;          // 112-byte NCC table (YIQ formats)
inline constexpr uint32_t kTexelBytes = 132;  // u32 size of the texels that follow
inline constexpr uint32_t kTexMemAddress = 136; // u32 texture-memory start, written when downloaded
inline constexpr uint32_t kHeaderBytes = 140;
inline constexpr uint32_t kNccBytes = 112;
} // namespace texrec

// Texel geometry of the board: width and height of one mip level, and the bytes of all levels
// from `largeLod` down to `smallLod`. False / 0 when a value is outside the board's range.
bool textureLevelSize(int32_t lod, int32_t aspect, uint32_t* width, uint32_t* height);
bool textureFormatValid(int32_t format);
uint32_t textureTexelBytes(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format);
