/*
 * Builds the cartoon gallery's level from one table of pieces, of which the ride-on rocket alone
 * brings its own placing function.
 */
#include "tools/lib/demo_gal_looney.h"

#include <vector>

#include "tools/lib/demo_cartoon.h"

DemoLevelFiles demoGalLooneyFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"shittrn_"},
        {"bouncer_"},
        {"colorset"},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
        {"crawler_"},
        {.type = "trapsit_", .bare = true},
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
        // The ride-on rocket, unarmed (no signals): it stands and plays its animation.
        {.type = "frocket_",
         .place = [](ScriptLevelWriter& lv, const std::array<int16_t, 3>& at) {
             // The gallery passes in the spot, and demoPlaceRideRocket does the placing there. Its
             // result must be returned, since a piece's place function answers with the placement
             // it made, as the map gallery's functions do with theirs.
             return demoPlaceRideRocket(lv, at, 600, 0, 0);
         }},
    };
    return demoGalleryFiles(kDemoGalLooneyLevel, "looney__", pieces);
}
