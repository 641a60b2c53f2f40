// Level images (.dfx) and texture packs (.vfx): read whole into the arena, relocated in place.
// Every file is checked before anything in it is relocated or downloaded: a malformed file ends
// through fatalError with "Unable to load %s." and the reason on the diagnostic log.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

// Reads a whole file into the arena; a file that cannot be opened ends with "Unable to load %s.".
// The arena's lastSize holds the rounded-up size.
Addr32 loadFile(const char* path);
// Loads and relocates an image; returns the address of its root record.
Addr32 loadRelocatable(const char* path);
// Adds `base` to the word at image + (offset rounded down to 4) for each of the `count` offsets
// (unchecked: callers validate the table first).
void relocatePointers(uint32_t count, const uint32_t* offsets, Addr32 image, Addr32 base);
// Loads and relocates an object's model file (the hero's) and checks every record its root ObjectDef
// reaches; returns the root's address. A refusal says what is wrong in its message:
// "Unable to load %s: %s.".
Addr32 loadObjectFile(const char* path);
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
// Texture-memory address of a texture that got no memory at load: the translator draws nothing for it.
inline constexpr uint32_t kNoTextureMemory = 0xFFFFFFFFu;
} // namespace texrec

// Texel geometry of the board: width and height of one mip level, and the bytes of all levels
// from `largeLod` down to `smallLod`. False / 0 when a value is outside the board's range.
bool textureLevelSize(int32_t lod, int32_t aspect, uint32_t* width, uint32_t* height);
bool textureFormatValid(int32_t format);
uint32_t textureTexelBytes(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format);

// LevelHeader: byte offsets of the fields of a level image's root record (docs/formats.md lists
// them with their types; the offsets marked there as ours were chosen where no layout was given).
namespace lvh {
inline constexpr uint32_t kWorld = 0;              // pointer: WorldTree
inline constexpr uint32_t kLightBlock = 4;         // pointer: lighting block (ambient r, g, b first)
inline constexpr uint32_t kLightCount = 8;         // u32
inline constexpr uint32_t kLights = 12;            // pointer: 44-byte light records
inline constexpr uint32_t kLightGroupCount = 16;   // i32 (ours)
inline constexpr uint32_t kLightGroups = 20;       // pointer: {i32 id; i32 count; pointer} rows (ours)
inline constexpr uint32_t kPlacementCount = 24;    // u32 (ours)
inline constexpr uint32_t kPlacements = 28;        // pointer: 48-byte Placements (ours)
inline constexpr uint32_t kBackgroundCount = 32;   // u32
inline constexpr uint32_t kBackgroundModels = 36;  // pointer: 24-byte BackgroundModels
inline constexpr uint32_t kStartX = 40;            // i16 x, y, z
inline constexpr uint32_t kStartHeading = 46;      // i16 (ours)
inline constexpr uint32_t kAnimTextures = 48;      // pointer: first TextureAnimTable
inline constexpr uint32_t kObjectDefs = 52;        // pointer: ObjectDef pointer list (ours)
inline constexpr uint32_t kVertexAnimCount = 56;   // u32 (ours)
inline constexpr uint32_t kVertexAnims = 60;       // pointer: 44-byte VertexAnims (ours)
inline constexpr uint32_t kWorldFarColour = 64;    // u8 r, g, b
inline constexpr uint32_t kClearColour = 68;       // u8 r, g, b
inline constexpr uint32_t kObjectFarColour = 72;   // u8 r, g, b
inline constexpr uint32_t kFogFar = 76;            // u16
inline constexpr uint32_t kFogNear = 78;           // u16
inline constexpr uint32_t kCueDepth = 80;          // i16
inline constexpr uint32_t kFogTable = 84;          // pointer: i16[3464]
inline constexpr uint32_t kPitDepth = 88;          // i32 death height (ours)
inline constexpr uint32_t kBlendValue = 92;        // u32 (ours)
inline constexpr uint32_t kMarginLess8 = 96;       // i32
inline constexpr uint32_t kFreezeCount = 100;      // u32 (ours)
inline constexpr uint32_t kFreezeList = 104;       // pointer: 48-byte Placements (ours)
inline constexpr uint32_t kValueList = 108;        // pointer: ValueList (ours)
inline constexpr uint32_t kLevelFlags = 112;       // u32
inline constexpr uint32_t kStartSignal = 116;      // pointer: Signal
inline constexpr uint32_t kCheckpointCount = 120;  // u32 (ours)
inline constexpr uint32_t kCheckpoints = 124;      // pointer: 8-byte checkpoints (ours)
inline constexpr uint32_t kAnimTextures2 = 128;    // pointer: second TextureAnimTable
inline constexpr uint32_t kTheme = 140;            // pointer: 8-character theme name
inline constexpr uint32_t kBorrowedModels = 144;   // pointer: 8-character ObjectDef name
// The three name pointers after the theme: the first is also the borrowed-models name at 144.
inline constexpr uint32_t kTierNames = kTheme + 4; // 3 pointers: 8-character type names
inline constexpr uint32_t kFontObject = 160;       // pointer: 8-character ObjectDef name
inline constexpr uint32_t kTierQuotas = 164;       // 3 x i32 (ours)
inline constexpr uint32_t kHintSignals = 184;      // pointer per hint choice i at 184 + 4i, i = 1..3
inline constexpr uint32_t kTierSignals = 200;      // 3 pointers: Signal run when tier k is complete (ours)
inline constexpr uint32_t kBytes = 212;            // the record's size (ours)
} // namespace lvh
