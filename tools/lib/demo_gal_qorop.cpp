#include "tools/lib/demo_gal_qorop.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"btimer__", {}, demoGalleryBonusTimer},
        {"gas_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(10); }, std::vector<uint32_t>(64, 0)},
        {"iris____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(8); }, std::vector<uint32_t>(64, 0)},
        {"markey__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"qorbot__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }},
        {"qorbull_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"qorfan__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }},
        {"qorplat_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"qorrat__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"rbmastr_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(8); }},
        {"rebggen_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"rebug___", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"rrdoor__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"rrgen___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(10); }},
        {"rrspark_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"rrzap___", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"snkplat_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }},
        {"spnplat_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }, std::vector<uint32_t>(64, 0)},
        {"spotlit_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"srchlit_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"tbbttn__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"tbplat__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"tvgen___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(18); }},
        {"tvgurny_", {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalQoropFiles() {
    return demoGalleryFiles("qorop___", galleryTypes());
}

std::string demoGalQoropWalkScript() {
    return demoGalleryWalkScript("The demo's city gallery: down the corridor past each of its types, tail whips on the way.");
}
