#include "tools/lib/demo_gal_looney.h"

#include <vector>

DemoLevelFiles demoGalLooneyFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"shittrn_"},
        {"bouncer_"},
        {"colorset"},
        {"bug_____"},
        {"crawler_"},
        {"trapsit_"},
        {"trapmuv_"},
        {"pusher__"},
        {"genbrk__"},
        {"fallgen_"},
        {"fallobj_"},
        {"funplat_"},
        {"fxgen___"},
        {"daisy___"},
        {"funguy__"},
        {"doeboy__"},
        {"bowling_"},
        {"grrfish_"},
        {"leafgen_"},
        // The second registry's types.
        {"lobber__"},
        {"lobball_"},
        {"turret__"},
        {"turshot_"},
        {"splinfly"},
        {"trklift_"},
        {"trklight"},
        {"atkswtch"},
        {"tiltlevr"},
        {"spinfade"},
        {"brkbox__"},
        {"spinner_"},
        {"breathmd"},
    };
    return demoGalleryFiles("looney__", pieces);
}
