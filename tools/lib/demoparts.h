// The demo level is put together from parts: each subsystem that shows on the demo adds its own types
// (with placements) to the level's spec, then writes their models, parameter blocks and type data once
// the level's records are laid out. A part lives in its own file and is listed once in demodata.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/demodata.h"
#include "tools/lib/imagewriter.h"

// The records of the demo level as laid out, found by type name.
struct DemoLevelRecords {
    uint32_t root = 0;                                       // the LevelHeader
    std::map<std::string, uint32_t> defs;                    // ObjectDef of each type
    std::map<std::string, std::vector<uint32_t>> placements; // its placements, in spec order

    uint32_t def(const std::string& name) const;
    // The type's placements; aborts the build when the type has none (a fault of the part's own code).
    const std::vector<uint32_t>& placementsOf(const std::string& name) const;
};

struct DemoLevelPart {
    const char* name;
    void (*addTypes)(LevelSpec& spec);
    void (*write)(ImageWriter& w, const DemoLevelRecords& level);
};

// The .dfx file of a level spec with parts: each part adds its types, the records are laid out, then each
// part writes its own (levelImageFile is this without parts).
std::vector<uint8_t> levelImageFileWithParts(LevelSpec spec, const std::vector<DemoLevelPart>& parts);

// The corridor's world (floor, walls, fog, light set) laid under a level written with ScriptLevelWriter,
// the start at the corridor's start facing down it, and the level's first `placementCount` placements
// in the one instance leaf (spawned as the camera comes within reach); then the files. `closedHall`:
// the world of writeDemoWorld's closed hall (the hub's), closed at both ends. `hud`: the HUD's pictures
// (demo_hud.h), which every level but the front end carries.
class ScriptLevelWriter;
DemoLevelFiles finishInCorridor(ScriptLevelWriter& lv, uint32_t placementCount, bool closedHall = false,
                                bool hud = true);
// An arena in place of the corridor: a square floor reaching `half` from `centre` each way, the start
// and its heading given; otherwise as finishInCorridor.
struct DemoArena {
    int16_t centre[2];
    int16_t half;
    int16_t start[3];
    int16_t startHeading; // 12-bit
};
DemoLevelFiles finishInArena(ScriptLevelWriter& lv, uint32_t placementCount, const DemoArena& arena);

// The big font every demo level carries: a "fonts___" type without placements whose models are the demo
// font's letters in 3D (golden, lit), which the pause menu, the statistics screen's choices and the
// other big-letter texts print with. The corridor lists it as a part (demoBigFontPart, among
// demoLevelParts); the levels written with ScriptLevelWriter get it in finishInCorridor and
// finishInArena (addDemoBigFont).
inline constexpr const char* kDemoBigFontType = "fonts___";
inline constexpr uint32_t kDemoBigFontColour = 0x2040C0F0; // the polygons' colour word: r, g, b, command
// Model units of a glyph pixel, across (and deep) and up. At the letters' own depth (320) and scale a
// unit is 1.28 pixels, so a letter stands 21 units (27 pixels) tall and 20 (26 pixels) wide in its
// 42-pixel cell. The lowest line the game prints at that depth, the bonus timer's (line 230, after a
// "$"), has its letters' middle at y 368, 16 pixels above the screen's foot: they reach 15 below it
// and stay whole. The pause menu's rows, 48 pixels apart, keep a gap of about 20.
inline constexpr int16_t kDemoBigFontUnitAcross = 4, kDemoBigFontUnitUp = 3;
DemoLevelPart demoBigFontPart();
uint32_t addDemoBigFont(ScriptLevelWriter& lv); // its ObjectDef

// The parts of the demo level (the corridor), in the order they are laid out.
const std::vector<DemoLevelPart>& demoLevelParts();
// The parts of the demo hub level, in the order they are laid out.
const std::vector<DemoLevelPart>& demoHubParts();
