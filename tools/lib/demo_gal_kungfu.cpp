#include "tools/lib/demo_gal_kungfu.h"

#include <vector>

DemoLevelFiles demoGalKungfuFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"boat____"},
        {"brkbone_"},
        {"btimer__", {}, demoGalleryBonusTimer},
        {"bug_____"},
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
        {"ninja___"},
        {"oneway__"},
        {"onoff___"},
        {"pend____"},
        {"slider__"},
        {"spray___"},
        {"swing___"},
    };
    return demoGalleryFiles(kDemoGalKungfuLevel, "kungfu__", pieces);
}
