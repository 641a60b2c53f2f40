// Small levels built with the writers: the level image of a few object types and their placements,
// its texture pack and the hero's model file, and the demo data directory the game runs on when no
// data directory is configured.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct LevelPlacementSpec {
    int16_t x = 0, y = 0, z = 0;
    uint32_t flags = 0;
    // Vector keys {duration, x, y, z} moving the object back and forth; none when empty.
    std::vector<std::array<int16_t, 4>> keys;
};

struct LevelTypeSpec {
    std::string name; // 8 characters, "_" padded
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    int16_t cullDistance = 6000;
    int16_t altCullDistance = 8000;
    int16_t spawnRadius = 4000;
    std::vector<LevelPlacementSpec> placements;
};

struct LevelSpec {
    std::string theme = "demo____";
    int16_t start[3] = {0, 0, 0};
    uint16_t fogNear = 2000;
    uint16_t fogFar = 8000;
    uint8_t clearColour[3] = {16, 24, 48};
    uint8_t worldFarColour[3] = {64, 64, 96};
    uint8_t objectFarColour[3] = {64, 64, 96};
    uint32_t levelFlags = 0;
    std::vector<LevelTypeSpec> types;
};

// The demo level "map7": an "intro___" type and three others with placements, one of them moving on
// keys.
LevelSpec demoLevelSpec();
// The .dfx file of a level.
std::vector<uint8_t> levelImageFile(const LevelSpec& spec);
// A texture pack of two small textures.
std::vector<uint8_t> demoTexturePackFile();
// The hero's model file: a root ObjectDef whose type data is a zeroed PlayerState of 432 bytes with
// its starting hit points.
std::vector<uint8_t> heroModelFile();

// Writes level/map7.dfx, level/map7.vfx and vuz.dfx under `dir`; false with a message on failure.
bool writeDemoData(const std::string& dir, std::string* error);
