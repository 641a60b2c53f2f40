#include "tools/lib/demodata.h"

#include <filesystem>

#include "game/core/levelfile.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/tex3dfwriter.h"
#include "tools/lib/texturewriter.h"

namespace {

constexpr uint32_t kObjectDefBytes = 52;
constexpr uint32_t kPlacementBytes = 48;
constexpr uint32_t kKeySetBytes = 64;
constexpr uint32_t kFogTableEntries = 3464;
constexpr uint32_t kPlayerStateBytes = 432;
constexpr uint32_t kPlayerStartHitPoints = 26;

std::string padded(const std::string& name) {
    std::string s = name.substr(0, 8);
    s.resize(8, '_');
    return s;
}

uint32_t keyTrack(ImageWriter& w, const std::vector<std::array<int16_t, 4>>& keys) {
    const uint32_t arr = w.place(uint32_t(32 * keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint32_t k = arr + uint32_t(32 * i);
        for (int a = 0; a < 4; ++a)
            w.putI16(k + 2 * uint32_t(a), keys[i][size_t(a)]);
    }
    const uint32_t t = w.place(8);
    w.pointer(t, arr);
    w.put16(t + 4, uint16_t(keys.size()));
    return t;
}

} // namespace

LevelSpec demoLevelSpec() {
    LevelSpec s;
    s.theme = "demo____";
    s.start[0] = 0;
    s.start[1] = -600;
    s.start[2] = 200;
    LevelTypeSpec intro{"intro___", 0, 0, 6000, 8000, 4000, {{0, 0, 0, 0, {}}}};
    LevelTypeSpec crate{
        "crate___", 0x8 | 0x10, 0, 6000, 8000, 4000, {{-300, 200, 0, 0, {}}, {300, 200, 0, 0, {}}}};
    LevelTypeSpec coin{"coin____", 0x10, 0, 6000, 8000, 4000, {{0, 400, 64, 0x4, {}}}};
    LevelTypeSpec lift{"lift____",
                       0x8,
                       0,
                       6000,
                       8000,
                       4000,
                       {{0, 800, 0, 0, {{30, 0, 800, 0}, {30, 0, 800, 300}, {0, 0, 800, 0}}}}};
    s.types = {intro, crate, coin, lift};
    return s;
}

std::vector<uint8_t> levelImageFile(const LevelSpec& spec) {
    ImageWriter w;
    const uint32_t root = w.place(lvh::kBytes);
    w.putI16(root + lvh::kStartX + 0, spec.start[0]);
    w.putI16(root + lvh::kStartX + 2, spec.start[1]);
    w.putI16(root + lvh::kStartX + 4, spec.start[2]);
    w.put16(root + lvh::kFogNear, spec.fogNear);
    w.put16(root + lvh::kFogFar, spec.fogFar);
    for (uint32_t i = 0; i < 3; ++i) {
        w.put8(root + lvh::kClearColour + i, spec.clearColour[i]);
        w.put8(root + lvh::kWorldFarColour + i, spec.worldFarColour[i]);
        w.put8(root + lvh::kObjectFarColour + i, spec.objectFarColour[i]);
    }
    w.put32(root + lvh::kLevelFlags, spec.levelFlags);
    w.pointer(root + lvh::kTheme, w.placeString(padded(spec.theme)));
    w.pointer(root + lvh::kFogTable, w.place(2 * kFogTableEntries));

    std::vector<uint32_t> defs;
    uint32_t placementCount = 0;
    for (const LevelTypeSpec& t : spec.types)
        placementCount += uint32_t(t.placements.size());
    const uint32_t placements = placementCount != 0 ? w.place(kPlacementBytes * placementCount) : 0;
    uint32_t next = placements;
    for (const LevelTypeSpec& t : spec.types) {
        const uint32_t d = w.place(kObjectDefBytes);
        w.put32(d + 0, t.flags);
        w.putI16(d + 4, -1);
        w.putI16(d + 6, -1);
        w.putI16(d + 22, t.spawnRadius);
        w.putI16(d + 24, t.cullDistance);
        w.putI16(d + 26, t.altCullDistance);
        w.pointer(d + 36, w.placeString(padded(t.name)));
        w.put32(d + 48, t.flags2);
        defs.push_back(d);
        for (const LevelPlacementSpec& p : t.placements) {
            w.pointer(next + 0, d);
            w.putI16(next + 16, p.x);
            w.putI16(next + 18, p.y);
            w.putI16(next + 20, p.z);
            w.put32(next + 28, p.flags);
            if (!p.keys.empty()) {
                const uint32_t ks = w.place(kKeySetBytes);
                w.pointer(ks, keyTrack(w, p.keys));
                w.pointer(next + 40, ks);
            }
            next += kPlacementBytes;
        }
    }
    w.put32(root + lvh::kPlacementCount, placementCount);
    if (placementCount != 0) w.pointer(root + lvh::kPlacements, placements);
    // The ObjectDef list ends with an entry holding the list's own address.
    const uint32_t list = w.place(uint32_t(4 * defs.size() + 4));
    for (size_t i = 0; i < defs.size(); ++i)
        w.pointer(list + uint32_t(4 * i), defs[i]);
    w.pointer(list + uint32_t(4 * defs.size()), list);
    w.pointer(root + lvh::kObjectDefs, list);
    return w.file();
}

std::vector<uint8_t> demoTexturePackFile() {
    TexturePackWriter pack;
    std::vector<Rgba> checker(16 * 16);
    std::vector<Rgba> stripes(16 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool dark = ((x / 4) + (y / 4)) % 2 != 0;
            checker[size_t(y * 16 + x)] = dark ? Rgba{60, 60, 90, 255} : Rgba{200, 200, 220, 255};
            stripes[size_t(y * 16 + x)] =
                (y / 2) % 2 != 0 ? Rgba{220, 120, 40, 255} : Rgba{250, 220, 90, 255};
        }
    }
    pack.add(makeTexture(10, 4, 4, 3, checker)); // RGB 565, 16 x 16
    pack.add(makeTexture(12, 4, 4, 3, stripes)); // ARGB 4444, 16 x 16
    return pack.file();
}

std::vector<uint8_t> heroModelFile() {
    ImageWriter w;
    const uint32_t def = w.place(kObjectDefBytes);
    w.putI16(def + 4, -1);
    w.putI16(def + 6, -1);
    w.pointer(def + 36, w.placeString("vuz_____"));
    const uint32_t player = w.place(kPlayerStateBytes);
    w.putI16(player + kPlayerStartHitPoints, 3);
    w.pointer(def + 28, player);
    return w.file();
}

bool writeDemoData(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(dir) / "level", ec);
    if (ec) {
        *error = "cannot create " + (fs::path(dir) / "level").string() + ": " + ec.message();
        return false;
    }
    const struct {
        fs::path path;
        std::vector<uint8_t> bytes;
    } files[] = {
        {fs::path(dir) / "level" / "map7.dfx", levelImageFile(demoLevelSpec())},
        {fs::path(dir) / "level" / "map7.vfx", demoTexturePackFile()},
        {fs::path(dir) / "vuz.dfx", heroModelFile()},
        {fs::path(dir) / "font.3df", tex3dfBytes(tex3dfFont(kDemoFontGlyphs))},
    };
    for (const auto& f : files) {
        if (!writeFileBytes(f.path.string(), f.bytes)) {
            *error = "cannot write " + f.path.string();
            return false;
        }
    }
    return true;
}
