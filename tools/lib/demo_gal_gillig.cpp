#include "tools/lib/demo_gal_gillig.h"

#include <vector>

namespace {

const std::vector<DemoGalleryType>& galleryTypes() {
    static const std::vector<DemoGalleryType> types = {
        {"couldrn_", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"hedhntr_", {8, 8, 8, 8, 8, 8, 8, 8}, [] { return demoGalleryZeros(2); }},
        {"tikifb__", {8, 8, 8, 8, 8, 8, 8, 8}},
        {"tikifir_", {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    return types;
}

} // namespace

DemoLevelFiles demoGalGilligFiles() {
    return demoGalleryFiles("gillig__", galleryTypes());
}

std::string demoGalGilligWalkScript() {
    return demoGalleryWalkScript("The demo's island arena gallery: down the corridor past each of its types, tail whips on the way.");
}
