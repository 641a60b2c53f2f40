#include "tools/lib/demo_gal_qorop.h"

#include <vector>

#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"

namespace {

// The rat maze's zapper glides to the hero's place and keeps its height: standing on the floor it would
// settle under his feet, and his ground probe would meet it in place of what he walks onto (the end
// television's plate). It hovers where its generator puts its own, above his head.
uint32_t hoveringZapper(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at) {
    const ScriptTypeSpec t = demoGalleryPieceType({.type = "rrzap___", .bare = true}, 0x20E0E040);
    return lv.place(lv.type(t), at[0], at[1], int16_t(at[2] + kDemoGalQoropZapperRise));
}

} // namespace

DemoLevelFiles demoGalQoropFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"btimer__", {}, demoGalleryBonusTimer},
        {"gas_____"},
        {"iris____"},
        {"markey__"},
        {"qorbot__"},
        {"qorbull_"},
        {"qorfan__"},
        {"qorplat_"},
        {"qorrat__"},
        {"rbmastr_"},
        {"rebggen_"},
        {"rebug___"},
        {"rrdoor__"},
        {"rrgen___"},
        {"rrspark_"},
        {.type = "rrzap___", .place = hoveringZapper},
        {"snkplat_"},
        {"spnplat_"},
        {"spotlit_"},
        {"srchlit_"},
        {"tbbttn__"},
        {"tbplat__"},
        {"tvgen___"},
        {"tvgurny_"},
    };
    return demoGalleryFiles(kDemoGalQoropLevel, "qorop___", pieces);
}

int32_t demoGalQoropBotHunting(Object* obj) {
    return obj->state() == QORBOT_HUNT ? demoGalleryMoved(obj) : 0;
}

int32_t demoGalQoropZapperHovering(Object* obj) {
    return obj->pos.z >= kDemoGalQoropZapperRise ? demoGalleryMoved(obj) : 0;
}
