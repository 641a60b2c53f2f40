/*
 * Lists the gallery's pieces in walk order for demoGalleryFiles to place, overriding the zeroed
 * default blocks only for the agent, the eel and the steam vent.
 */
#include "tools/lib/demo_gal_scifi.h"

#include <vector>

DemoLevelFiles demoGalScifiFiles() {
    // Index sets position: eel_____, at 13, stands at x 380, y -15500 + 13 * 220 = -12640.
    // Inserting a piece moves every later one 220 on and to the other side.
    static const std::vector<DemoGalleryPiece> pieces = {
        {"onoff___"},
        {"gas_____"},
        {"crawler_"},
        {.type = "qora____", .typeData = demoGalleryAgentTypeData()},
        {"genbrk__"},
        {"abubble_"},
        {"acrate__"},
        {"crate___"},
        {"rocket__"},
        {"dust____"},
        {"bldbota_"},
        {"bldbotc_"},
        {"xa______"},
        {.type = "eel_____", .typeData = demoGalleryEelTypeData()},
        {.type = "stmvent_", .bare = true},
        {"alien___"},
        {"rt______"},
        {"rtblast_"},
        // The second registry's types.
        {"bigwheel"},
        {"ringwhl_"},
        {"balpad__"},
        {"swpflyr_"},
        {"boxhopr_"},
        {"crmbcar_"},
        {"crmbseg_"},
        {"ballcar_"},
        {"flapgate"},
        {"flapwhl_"},
        {"swpanel_"},
        {"brkprop_"},
        {"yawspin_"},
    };
    return demoGalleryFiles(kDemoGalScifiLevel, "scifi___", pieces);
}
