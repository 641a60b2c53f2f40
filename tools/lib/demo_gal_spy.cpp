#include "tools/lib/demo_gal_spy.h"

#include <vector>

DemoLevelFiles demoGalSpyFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"onoff___"},
        {"qsofa___"},
        // The bonus timer runs two minutes, longer than the walk, and shows no message.
        {"btimer__", {}, demoGalleryBonusTimer},
        {"gnrobot_"},
        {"launch__"},
    };
    return demoGalleryFiles(kDemoGalSpyLevel, "spy_____", pieces);
}
