#include "tools/lib/demo_scifi.h"

#include <vector>

#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

DemoLevelFiles demoScifiFiles() {
    ScriptLevelWriter lv("scifi___");
    uint32_t placements = 0;
    // The air pod: pull 12 (4 near the centre), inside radius 250, shelter radius 300, docked after 30
    // frames exactly centred.
    ScriptTypeSpec pod = demoTouchableType("apod____", "apod____", 50, 0x2040C0F0, {8});
    pod.typeData = typeWords16({12, 4, 250, 300, 30});
    lv.place(lv.type(pod), kDemoPodAt[0], kDemoPodAt[1], kDemoPodAt[2]);
    ++placements;
    // The zapper posts, one group: they rise 50 a frame to 200 and flash after a long first delay.
    ScriptTypeSpec post = demoTouchableType("zapper__", "zapper__", 40, 0x20F0F040);
    post.typeData = typeWords16({40, 30, 90, 50, 64, 200, 250, 60, 100, 10});
    const uint32_t postDef = lv.type(post);
    const uint32_t a = lv.place(postDef, kDemoZapperAt[0][0], kDemoZapperAt[0][1], kDemoZapperAt[0][2]);
    const uint32_t b = lv.place(postDef, kDemoZapperAt[1][0], kDemoZapperAt[1][1], kDemoZapperAt[1][2]);
    placements += 2;
    const uint32_t posts = lv.group({a, b});
    lv.w.pointer(a + 4, posts);
    lv.w.pointer(b + 4, posts);
    lv.type(demoTouchableType("zapflsh_", "zapflsh_", 30, 0x20F0F0F0));
    lv.type(demoTouchableType("zapelec_", "zapelec_", 20, 0x2080F0F0));
    // The air-stealer on the floor: arm 100, sight 1500, leap range 500, leash 4000, climb pitch 256,
    // speed 24 (at least 12), return speed 20; bubbles of 20 percent; three whips within two seconds
    // shake it off; three hit points; it latches 500 above the hero's feet (the head height it circles
    // at), within 350. Its leap of 25 frames rises and falls back to the height it left from.
    ScriptTypeSpec stealer = demoTouchableType("mylot___", "mylot___", 40, 0x20A040C0, {10, 10, 4, 25, 8, 6, 10, 10, 4});
    stealer.typeData = typeWords16({100, 1500, 500, 4000, 256, 24, 12, 20, 0, 0, 20, 3, 2, 3, 500, 350});
    lv.place(lv.type(stealer), kDemoAirStealerAt[0], kDemoAirStealerAt[1], kDemoAirStealerAt[2]);
    ++placements;
    lv.type(demoTouchableType("bub_____", "bub_____", 30, 0x2080C0FF, {4}));
    // The helmet's air meter: three stages of thirty seconds.
    AirMeterSpec meter;
    for (AirStageSpec& s : meter.stages)
        s.seconds = 30;
    const uint32_t helmet = lv.type(demoTouchableType("helmet__", "", 20, 0x20C0C0C0));
    lv.w.pointer(helmet + 28, placeAirMeter(lv.w, meter));
    placements += demoEndTv(lv, {kDemoScifiEndTvAt[0], kDemoScifiEndTvAt[1], kDemoScifiEndTvAt[2]}, 0, demoMissions(kDemoScifiLevel));
    return finishInCorridor(lv, placements);
}

std::string demoScifiWalkScript() {
    std::string s = "# The demo's space station: through the air pod and between the zapper posts to the perched\n"
                    "# air-stealer; the hero waits for it to cling, then whips it off.\n";
    s += std::to_string(kDemoScifiWalkFrame) + " keydown W\n";
    s += std::to_string(kDemoScifiWalkFrame + kDemoScifiWalkFrames) + " keyup W\n";
    for (uint32_t i = 0; i < kDemoScifiWhips; ++i) {
        const uint32_t f = kDemoScifiWhipFrame + i * kDemoScifiWhipEvery;
        s += std::to_string(f) + " keydown K\n" + std::to_string(f + 3) + " keyup K\n";
    }
    s += demoEndTvWalk(kDemoScifiToTvFrame, kDemoScifiToTvUntil, kDemoScifiEnterFrame);
    return s;
}
