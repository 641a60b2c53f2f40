// The level table: per level number its file name, title, the two channel lines of the hint screen,
// the red remotes it holds (also the number of hints it offers) and its channel picture.
#pragma once

#include <cstdint>

inline constexpr int kLevelInfoRows = 31;
inline constexpr int kHubLevel = 30;

struct LevelInfoRow {
    const char* fileName;
    const char* title;
    const char* channelLine1;
    const char* channelLine2;
    int16_t redRemotes;
    int16_t channel;
};

extern const LevelInfoRow LevelInfo[kLevelInfoRows];

// Lookups by level number; a number outside 0..30 gives row 0's value.
const LevelInfoRow& levelInfoRow(int level);
const char* levelChannelName(int level);
// Writes the number of rows to `rows` when given.
const char* levelTitle(int level, uint32_t* rows = nullptr);
int16_t levelRedRemoteCount(int level);
// The row whose file name equals the lower-cased name, or -1.
int levelFindByName(const char* name);
