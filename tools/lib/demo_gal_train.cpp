#include "tools/lib/demo_gal_train.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"axe_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"bkshlf__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"bouncer_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"bug_____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(12); }},
        {"chand___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"door____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }, std::vector<uint32_t>(64, 0)},
        {"drawer__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"evileye_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"face____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"firepl__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"fltchst_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(20); }},
        {"fltlamp_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(24); }, std::vector<uint32_t>(64, 0)},
        {"gate____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }},
        {"huck____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"huckhed_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"ldgeact_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"ledge___", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"polter__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"skel____", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"skelh___", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"spray___", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"zomarm__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"zombie__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
        {"zomleg__", {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalTrainFiles() {
    return demoGalleryFiles("train___", galleryTypes());
}

std::string demoGalTrainWalkScript() {
    return demoGalleryWalkScript("The demo's haunted train gallery: down the corridor past each of its types, tail whips on the way.");
}
