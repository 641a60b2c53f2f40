#include "tools/lib/demo_gal_lost.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"btimer__", {}, demoGalleryBonusTimer},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalLostFiles() {
    return demoGalleryFiles("lost____", galleryTypes());
}

std::string demoGalLostWalkScript() {
    return demoGalleryWalkScript("The demo's space bonus gallery: down the corridor past each of its types, tail whips on the way.");
}
