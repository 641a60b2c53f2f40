#include "tools/lib/demo_gal_prehst.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"bouncer_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"brkbone_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"bug_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }},
        {"cavetl__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"cavevuz_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(8); }},
        {"crawler_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"eel_____", {8, 8, 8, 8, 8, 8, 8, 8}, {}, std::vector<uint32_t>(64, 0)},
        {"gas_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(10); }, std::vector<uint32_t>(64, 0)},
        {"lavadrp_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(16); }, std::vector<uint32_t>(64, 0)},
        {"ptera___", {8, 8, 8, 8, 8, 8, 8, 8}, {}, std::vector<uint32_t>(64, 0)},
        {"spitplt_", {20, 30}},
        {"sptball_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"stmvent_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }},
        {"tricer__", {8, 8, 8, 8, 8, 8, 8, 8}, {}, std::vector<uint32_t>(64, 0)},
        {"ttplat__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalPrehstFiles() {
    return demoGalleryFiles("prehst__", galleryTypes());
}

std::string demoGalPrehstWalkScript() {
    return demoGalleryWalkScript("The demo's prehistoric gallery: down the corridor past each of its types, tail whips on the way.");
}
