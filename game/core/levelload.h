// Level loading: the level table, the per-level memory, and the load that turns a level's two files
// into a running level.
#pragma once

struct VisibleLeafList;

#include <cstdint>

#include "platform/sys/addr32.h"

struct GameState;

struct LevelInfo {
    const char* fileName;
    const char* title;
    const char* channelLine1;
    const char* channelLine2;
    int16_t redRemotes;
    int16_t channel;
};

inline constexpr int kLevelTableRows = 31;
inline constexpr uint8_t kNoLevel = 0xFF;
inline constexpr uint8_t kHubLevel = 30;
extern const LevelInfo levelTable[kLevelTableRows];

// Lookups; a level number outside 0..30 gives row 0's values.
const char* levelChannelName(int32_t level);
// Writes the number of rows to `rows` when it is given.
const char* levelTitle(int32_t level, uint32_t* rows = nullptr);
int16_t levelRedRemoteCount(int32_t level);
// The row whose file name equals the lower-cased name (at most 39 characters are compared), or -1.
int32_t levelFindByName(const char* name);

// The level's visible-leaf list (one of the per-level blocks).
extern VisibleLeafList* visibleLeafList;

// The fixed blocks of the level, then the two primitive buffers from the rest of the arena.
void allocPrimitiveBuffer();

// The static packets the level load writes and the frame links.
extern Addr32 tintPacket;
extern Addr32 flashPackets[2];

// Loads a level: its texture pack and image (a missing or malformed file ends with "Unable to load
// %s."), its memory, objects, player, camera, fog and start signal.
void loadLevel(const char* levelImagePath, const char* texturePackPath, GameState* gs);

// The colour (r, g, b) the screen is cleared to before each frame's drawing.
void setScreenClearColour(const uint8_t* rgb);
