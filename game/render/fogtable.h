// The level's fog: the table of depth-cue factors the world emitter reads per vertex, and the two
// depths from which world polygons are fogged and from which they also get the overlay pass.
#pragma once

#include <cstdint>

struct LevelHeader;

// LevelHeader fields read here.
namespace fogfield {
inline constexpr uint32_t kFarColour = 64;  // u8 r, g, b: the world's far colour
inline constexpr uint32_t kFogFar = 76;     // u16 fog far distance F
inline constexpr uint32_t kFogNear = 78;    // u16 fog near distance N
inline constexpr uint32_t kCueDepth = 80;   // i16; -1 means the i32 at this offset is the cue depth
inline constexpr uint32_t kFogTable = 84;   // u32 pointer to the table
} // namespace fogfield

inline constexpr uint32_t kFogTableEntries = 3464; // i16 factors 0..4096, indexed by depth / 4

// The table of the level last set up (null before any), and the two depths.
extern int16_t* fogTable;
extern int32_t fogStartDepth;
extern int32_t fogCueDepth;

// No table and no fog at all: the state before any level.
void fogReset();
// Rebuilds the table and the two depths from the level's fog distances and the projection distance
// of the geometry engine. Equal near and far distances leave everything as it was.
void fogFadeUpdate(const LevelHeader* level);
// The factor for a vertex depth: entry depth / 4, the nearest entry for depths outside the table.
int32_t fogFactorAt(int32_t depth);
