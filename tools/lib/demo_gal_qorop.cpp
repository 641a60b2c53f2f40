#include "tools/lib/demo_gal_qorop.h"

#include <vector>

#include "game/objects/object.h"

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
        {"rrzap___"},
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
