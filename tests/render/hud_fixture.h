// HUD scenes: the HUD's sprite types placed with the HUD writer, loaded into the arena and entered in
// their SpawnTable rows, and a reading of the sprite packets linked at an ordering-table entry.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/script.h"
#include "game/render/hudsprite.h"
#include "game/render/primpacket.h"
#include "render/model_fixture.h"
#include "tools/lib/hudwriter.h"

namespace hudfix {

inline constexpr int kHudRow = 5, kCollectRow = 37, kClockRow = 51;

// A drawn sprite: centre, half extents in pixels (hh negative when mirrored) and the sheet cell its
// texture rectangle shows.
struct Drawn {
    int32_t x, y, hw, hh;
    int cell;
    bool operator==(const Drawn&) const = default;
};
inline void PrintTo(const Drawn& d, std::ostream* os) {
    *os << "{" << d.x << ", " << d.y << ", " << d.hw << ", " << d.hh << ", cell " << d.cell << "}";
}

// The packets linked at entry `e` (up to the next entry), in the order they are met.
inline std::vector<Addr32> packetsAt(const OrderingTable* table, int e) {
    std::vector<Addr32> out;
    for (Addr32 a = rd32(ptr32<uint8_t>(orderingEntry(table, e), 8) + prim::kNext); a != prim::kEndOfChain;) {
        const uint8_t* p = ptr32<uint8_t>(a, 8);
        if (rd32(p) == 0) break;
        out.push_back(a);
        a = rd32(p + prim::kNext);
    }
    return out;
}

// The sprites at entry `e` in the order they were drawn (each is a pair: its second triangle is met
// first, then its first, whose corners are top-left, top-right, bottom-right).
inline std::vector<Drawn> spritesAt(const OrderingTable* table, int e = 0) {
    const std::vector<Addr32> packets = packetsAt(table, e);
    std::vector<Drawn> out;
    for (size_t i = 0; i + 1 < packets.size(); i += 2) {
        const uint8_t* p = ptr32<uint8_t>(packets[i + 1], prim::kFlatTexTriSize);
        const int32_t l = screenX(rd32(p + 12)), t = screenY(rd32(p + 12));
        const int32_t r = screenX(rd32(p + 20)), b = screenY(rd32(p + 28));
        out.push_back({(l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, hudCellAt(p[16], p[17])});
    }
    return {out.rbegin(), out.rend()};
}

// A frame's packet space with the HUD's types in their rows (the sheet is texture `texture`).
struct HudScene : PacketScene {
    ImageWriter w;
    HudTypes types{};
    Addr32 base = 0;

    explicit HudScene(uint16_t texture = 0) : PacketScene(256 * 1024) {
        gGameState->primBuffer = buffer;
        gGameState->orderingTable = table;
        spawnTableClear();
        spriteOrderingEntry = 0;
        w.place(16);
        types = placeHudTypes(w, texture);
        base = modelfix::loadImage(w);
        SpawnTable[kHudRow].def = def(types.hud);
        for (int k = 0; k < 3; ++k)
            SpawnTable[kCollectRow + k].def = def(types.collect[k]);
        SpawnTable[kClockRow].def = def(types.btimer);
    }
    ~HudScene() { spawnTableClear(); }
    ObjectDef* def(uint32_t offset) const { return ptr32<ObjectDef>(base + offset); }
    // Empties the table and the buffer, as the start of a frame does.
    void newFrame() {
        clearOrderingTable(table, kOrderingTableEntries);
        primBufferReset(buffer);
    }
};

// Loads the HUD sheet as the level's only texture, as a level's texture pack is loaded.
inline void loadHudSheet() {
    TexturePackWriter pack;
    pack.add(hudSheetTexture());
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vuz_hud_sheet_" + std::to_string(::getpid()) + ".vfx"))
            .string();
    ASSERT_TRUE(writeFileBytes(path, pack.file()));
    loadTexturePack(path.c_str());
    std::filesystem::remove(path);
}

} // namespace hudfix
