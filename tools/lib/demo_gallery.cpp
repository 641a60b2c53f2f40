#include "tools/lib/demo_gallery.h"

#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"

void demoGalleryAt(size_t index, int16_t at[3]) {
    at[0] = index % 2 == 0 ? int16_t(-kDemoGallerySideX) : kDemoGallerySideX;
    at[1] = int16_t(kDemoGalleryFirstY + kDemoGalleryStepY * int(index));
    at[2] = 0;
}

DemoLevelFiles demoGalleryFiles(const std::string& theme, const std::vector<DemoGalleryType>& types) {
    ScriptLevelWriter lv(theme, uint32_t(types.size()) + 8);
    uint32_t placements = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        const DemoGalleryType& g = types[i];
        // A colour a type, so that neighbours differ.
        const uint32_t colour = 0x20000000u | uint32_t(0x40 + 37 * i % 0xB0) << 16 |
                                uint32_t(0x40 + 71 * i % 0xB0) << 8 | uint32_t(0x40 + 113 * i % 0xB0);
        ScriptTypeSpec t = demoTouchableType(g.name, g.name, 40, colour, g.anims);
        t.typeData = g.typeData;
        int16_t at[3];
        demoGalleryAt(i, at);
        const uint32_t placement = lv.place(lv.type(t), at[0], at[1], int16_t(at[2] + g.z));
        if (g.params) lv.params(placement, g.params());
        ++placements;
    }
    return finishInCorridor(lv, placements);
}

std::string demoGalleryWalkScript(const std::string& what) {
    std::vector<DemoKeyHold> holds = {{"W", kDemoGalleryWalkFrom, kDemoGalleryWalkTo}};
    for (uint32_t f = kDemoGalleryWalkFrom + kDemoGalleryWhipEvery; f + 3 < kDemoGalleryWalkTo; f += kDemoGalleryWhipEvery)
        holds.push_back({"K", f, f + 3});
    return demoKeyScript("# " + what + "\n", holds);
}

ParamBlock demoGalleryZeros(uint32_t bytes) {
    ParamBlock b;
    for (uint32_t i = 0; i < bytes; i += 4)
        b.u32(0);
    return b;
}

ParamBlock demoGalleryBonusTimer() {
    return ParamBlock().i16(60).i16(30).u32(0);
}
