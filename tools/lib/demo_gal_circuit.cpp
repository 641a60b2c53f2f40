#include "tools/lib/demo_gal_circuit.h"

#include <array>
#include <vector>

DemoLevelFiles demoGalCircuitFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"qmark___"},
        // The bonus timer runs two minutes, longer than the walk, and shows no message. It, the remote
        // tally and the hint page are pages, shown one at a time: the timer's clock from the start to the
        // tally, the tally up to the hint page, which stands last in the row.
        {.type = "btimer__", .params = demoGalleryBonusTimer, .page = true},
        {"follow__"},
        {"bouncer_"},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
        {"crawler_"},
        {.type = "qora____", .typeData = demoGalleryAgentTypeData()},
        {"explode_"},
        {"plat____"},
        {"orbplat_"},
        {"orbpole_"},
        {"robo____"},
        {"bomb____"},
        {"pulse___"},
        {"resist__"},
        {"babyres_"},
        {"pball___"},
        {"ppath___"},
        {"fxgen___"},
        // The second registry's types.
        {"plsspin_"},
        {.type = "rtally__", .page = true},
        {"stopplat"},
        {"pltstart"},
        {"pathrun_"},
        {"runspawn"},
        {"trampln_"},
        {"camlift_"},
        {"tiltflap"},
        {.type = "sinkplat",
         .onWalk = true,
         .place = [](ScriptLevelWriter& lv,
                     const std::array<int16_t, 3>& at) { return demoGalleryPad(lv, "sinkplat", at); }},
        {"riseplat"},
        {.type = "hintpage", .page = true},
    };
    return demoGalleryFiles(kDemoGalCircuitLevel, "circuit_", pieces);
}
