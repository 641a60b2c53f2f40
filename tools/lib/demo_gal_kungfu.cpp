#include "tools/lib/demo_gal_kungfu.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"boat____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"brkbone_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"btimer__", {}, demoGalleryBonusTimer},
        {"bug_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }},
        {"canball_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"cannon__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }, std::vector<uint32_t>(64, 0)},
        {"crawler_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"dragbod_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"dragflm_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"dragon__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }, std::vector<uint32_t>(64, 0)},
        {"funplat_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"kbgen___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(26); }},
        {"kboat___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(26); }},
        {"launch__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }, std::vector<uint32_t>(64, 0)},
        {"leafgen_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(8); }, std::vector<uint32_t>(64, 0)},
        {"ninja___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(8); }, std::vector<uint32_t>(64, 0)},
        {"oneway__", {8, 8, 8, 8, 8, 8, 8, 8}, {}, std::vector<uint32_t>(64, 0)},
        {"onoff___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"pend____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }, std::vector<uint32_t>(64, 0)},
        {"slider__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"spray___", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"swing___", {8, 8, 8, 8, 8, 8, 8, 8}, {}, std::vector<uint32_t>(64, 0)},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalKungfuFiles() {
    return demoGalleryFiles("kungfu__", galleryTypes());
}

std::string demoGalKungfuWalkScript() {
    return demoGalleryWalkScript("The demo's kung-fu gallery: down the corridor past each of its types, tail whips on the way.");
}
