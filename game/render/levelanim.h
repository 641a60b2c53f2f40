// Time-driven changes to level and model data, all driven by tables in the level image: UV frames
// copied over a model's texture-coordinate block, texture flip-books downloaded to the board, level
// vertices moved along offset loops (or their colours cycled) while in view, and the animation clock.
#pragma once

#include <cstdint>

#include "game/core/levelfile.h"
#include "platform/sys/addr32.h"

struct CameraState;
struct LevelHeader;
struct OrderingTable;
struct PrimBuffer;

// UVAnimTable: u32 count, then entries {u32 target block (16 bytes), u32 frame count, u32 period};
// frame k of an entry is the 16-byte block at target + 16 + 16k.
// TextureAnimTable: u32 count, then u32 pointers to TextureAnimEntry.
namespace texanim {
inline constexpr uint32_t kLevelTableA = lvh::kAnimTextures;  // LevelHeader: first TextureAnimTable
inline constexpr uint32_t kLevelTableB = lvh::kAnimTextures2; // LevelHeader: second TextureAnimTable
inline constexpr uint32_t kTarget = 0;     // u32 texture index of the texture replaced
inline constexpr uint32_t kRows = 4;       // u32 rows of a partial download
inline constexpr uint32_t kRowBase = 8;    // u32 texel offset base of non-NCC partial downloads
inline constexpr uint32_t kLastFrame = 16; // u16 source index, u16 start offset
inline constexpr uint32_t kFrameCount = 24;
inline constexpr uint32_t kPeriod = 28;
inline constexpr uint32_t kFrames = 32;    // 8 bytes a frame: u32 source texture, u32 start offset
inline constexpr uint32_t kFrameBytes = 8;
} // namespace texanim

// VertexAnim (44 bytes), VertexAnimTarget (12), VertexAnimBlend (16).
namespace vertexanim {
inline constexpr uint32_t kLevelCount = lvh::kVertexAnimCount; // LevelHeader: u32 record count
inline constexpr uint32_t kLevelArray = lvh::kVertexAnims;     // LevelHeader: pointer to the records
inline constexpr uint32_t kFlags = 0;         // u32
inline constexpr uint32_t kCounter = 4;       // i32 own frame counter
inline constexpr uint32_t kSphere = 8;        // i16 x, y, z; u16 radius
inline constexpr uint32_t kFrameCount = 20;   // i32
inline constexpr uint32_t kKeys = 24;         // u32 i16 triples
inline constexpr uint32_t kTargetCount = 28;  // i32
inline constexpr uint32_t kTargets = 32;      // u32
inline constexpr uint32_t kBlendCount = 36;   // i32
inline constexpr uint32_t kBlends = 40;       // u32
inline constexpr uint32_t kBytes = 44;
inline constexpr uint32_t kTargetBytes = 12;  // u32 vertex; i16 base x, y, z (or r, g, b); i16 phase
inline constexpr uint32_t kBlendBytes = 16;   // u32 target, u32 source A, u32 source B, i32 weight 4.12
inline constexpr uint32_t VISIBLE = 0x1;
inline constexpr uint32_t DISABLED = 0x2;
inline constexpr uint32_t COLOUR = 0x4;
} // namespace vertexanim

// In 1/256 frame, and whole frames; both start at 0 and are never reset. They are 64 bits wide so that
// they never wrap in play (at 256 a frame, not in millions of years): a loop of any frame count steps
// one key a frame however long the game runs.
extern int64_t animClock;
extern int64_t animClockTicks;

void animUVTableStep(Addr32 table, uint32_t time);
void animTextureTableStep(Addr32 table, uint32_t time, PrimBuffer* buffer, OrderingTable* orderingTable);
void advanceAnimClock(int32_t delta);
void updateVertexAnims(const LevelHeader* level, const CameraState* camera);

// Checks the level's vertex animation records and both flip-book tables against the image that
// holds them: every array, key, vertex and entry inside [image, image + bytes). Null when sound, else
// what is wrong. (Texture indexes are checked when a frame is shown.)
const char* levelAnimValidate(const LevelHeader* level, Addr32 image, uint32_t bytes);

// The fields of the system time the level timer reads.
struct SystemTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
// Milliseconds of the day.
uint32_t systemTimeToMs(const SystemTime* time);
