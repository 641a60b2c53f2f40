#include "tools/lib/demo_gal_nypd.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"btimer__", {}, demoGalleryBonusTimer},
        {"slider__", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(4); }},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalNypdFiles() {
    return demoGalleryFiles("nypd____", galleryTypes());
}

std::string demoGalNypdWalkScript() {
    return demoGalleryWalkScript("The demo's police bonus gallery: down the corridor past each of its types, tail whips on the way.");
}
