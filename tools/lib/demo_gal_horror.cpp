#include "tools/lib/demo_gal_horror.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"axe_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"bkshlf__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"btimer__", {}, demoGalleryBonusTimer},
        {"chandb__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"drawer__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"elevpan_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }},
        {"evileye_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"face____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"flasher_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"fltchst_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(20); }},
        {"funplat_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"gate____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }},
        {"hhelev__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"huck____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"huckhed_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"ldgeact_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"ledge___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"polter__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"skelh___", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"splitob_", {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalHorrorFiles() {
    return demoGalleryFiles("horror__", galleryTypes());
}

std::string demoGalHorrorWalkScript() {
    return demoGalleryWalkScript("The demo's haunted house gallery: down the corridor past each of its types, tail whips on the way.");
}
