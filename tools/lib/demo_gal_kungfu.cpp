/*
 * Builds the kung-fu gallery's level from a table of its types, and reads the pendulum's script
 * data for the gallery's meetings.
 */
#include "tools/lib/demo_gal_kungfu.h"

#include <cstdlib>
#include <vector>

#include "game/objects/object.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/kungfu/pendulum.h"

DemoLevelFiles demoGalKungfuFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"boat____"},
        {"brkbone_"},
        {"btimer__", {}, demoGalleryBonusTimer},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
        {"canball_"},
        {"cannon__"},
        {"crawler_"},
        {"dragbod_"},
        {"dragflm_"},
        {"dragon__"},
        {"funplat_"},
        {"kbgen___"},
        {"kboat___"},
        {"launch__"},
        {"leafgen_"},
        {.type = "ninja___", .bare = true},
        {"oneway__"},
        {"onoff___"},
        {.type = "pend____", .bare = true},
        {"slider__"},
        {"spray___"},
        {"swing___"},
    };
    return demoGalleryFiles(kDemoGalKungfuLevel, "kungfu__", pieces);
}

int32_t demoGalKungfuPendAtBottom(Object* obj) {
    const PendData& p = scriptData<PendData>(obj);
    // A pendulum whose top speed is still 0 would otherwise match at rest, as 0 equals 0. The sign
    // drops out, so either direction counts: with topSpeed 40, speeds 40 and -40 give 1, and 39
    // gives 0.
    return p.topSpeed != 0 && std::abs(p.speed) == p.topSpeed ? 1 : 0;
}
