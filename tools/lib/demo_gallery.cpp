#include "tools/lib/demo_gallery.h"

#include <iterator>

#include "game/core/levelload.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"

namespace {

// The boss levels of the level table: a gold remote ends them.
constexpr int32_t kGalleryBossFirst = 26, kGalleryBossLast = 29;
// The remote script's kind (its type data's first word) of a gold remote.
constexpr uint32_t kGoldRemoteKind = 1;

ParamBlock zeroBlock() {
    ParamBlock b;
    for (uint32_t i = 0; i < kDemoGalleryBlockBytes / 4; ++i)
        b.u32(0);
    return b;
}

} // namespace

void demoGalleryAt(size_t i, bool onWalk, int16_t at[3]) {
    at[0] = onWalk ? 0 : (i % 2 == 0 ? int16_t(-kDemoGallerySide) : kDemoGallerySide);
    at[1] = int16_t(kDemoGalleryFirstY + kDemoGalleryStep * int(i));
    at[2] = 0;
}

DemoLevelFiles demoGalleryFiles(const char* level, const std::string& theme, std::span<const DemoGalleryPiece> pieces) {
    ScriptLevelWriter lv(theme, uint32_t(pieces.size()) + 8 + kDemoMissionsMax);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const DemoGalleryPiece& p = pieces[i];
        // A colour a piece, so that neighbours are told apart.
        const uint32_t colour = 0x20000000u | uint32_t(0x40 + 37 * i % 0xB0) << 16 |
                                uint32_t(0xF0 - 29 * i % 0xB0) << 8 | uint32_t(0x60 + 53 * i % 0x90);
        int16_t at[3];
        demoGalleryAt(i, p.onWalk, at);
        if (p.y != 0) at[1] = p.y;
        if (p.place != nullptr) {
            p.place(lv, {at[0], at[1], at[2]});
            continue;
        }
        const std::vector<int16_t> anims =
            !p.anims.empty() ? p.anims : std::vector<int16_t>(std::begin(kDemoGalleryAnims), std::end(kDemoGalleryAnims));
        ScriptTypeSpec t = demoTouchableType(p.type, p.type, p.box, colour, anims);
        t.typeData = !p.typeData.empty() ? p.typeData : std::vector<uint32_t>(kDemoGalleryBlockBytes / 4, 0);
        t.spawnRadius = p.spawnRadius;
        const uint32_t placement = lv.place(lv.type(t), at[0], at[1], at[2]);
        lv.params(placement, p.params != nullptr ? p.params(lv) : zeroBlock());
    }
    uint32_t placements = uint32_t(pieces.size());
    const int32_t index = levelFindByName(level);
    if (index >= kGalleryBossFirst && index <= kGalleryBossLast) {
        ScriptTypeSpec gold = demoTouchableType("remgold_", "remsilv_", 25, 0x20F0D020);
        gold.typeData = {kGoldRemoteKind};
        lv.place(lv.type(gold), kDemoGalleryGoldAt[0], kDemoGalleryGoldAt[1], kDemoGalleryGoldAt[2]);
        ++placements;
    }
    placements += demoEndTv(lv, {0, kDemoGalleryEndTvY, 0}, 0, demoMissions(level), kDemoGalleryPlateHalfWidth);
    return finishInCorridor(lv, placements);
}

std::span<const char* const> demoGalleryEndScripts() {
    static const char* const kScripts[] = {kDemoEndTvTypes[0].script, kDemoEndTvTypes[1].script,
                                           kDemoEndTvTypes[2].script, kDemoEndTvTypes[3].script, "remsilv_"};
    return kScripts;
}

std::string demoGalleryWalkScript() {
    return demoKeyScript("# A gallery of the demo: down the corridor past each of its pieces to its end.\n",
                         {{"W", kDemoGalleryWalkFrom, kDemoGalleryToTvUntil},
                          {"0x0D", kDemoGalleryEnterFrame, kDemoGalleryEnterFrame + 2}});
}

std::string demoGalleryWhipWalkScript() {
    std::vector<DemoKeyHold> holds = {{"W", kDemoGalleryWalkFrom, kDemoGalleryToTvUntil},
                                      {"0x0D", kDemoGalleryEnterFrame, kDemoGalleryEnterFrame + 2}};
    for (uint32_t f = kDemoGalleryWalkFrom + kDemoGalleryWhipEvery; f + 3 < kDemoGalleryWalkTo; f += kDemoGalleryWhipEvery)
        holds.push_back({"K", f, f + 3});
    return demoKeyScript("# A gallery of the demo: down the corridor past each of its pieces, tail whips on the way, to\n"
                         "# its end.\n",
                         holds);
}

ParamBlock demoGalleryBonusTimer(ScriptLevelWriter&) {
    return ParamBlock().i16(120).i16(0).u32(0);
}

int32_t demoGalleryMade(Object*) {
    return 1;
}
