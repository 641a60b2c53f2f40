/*
 * Builds the ride level's files and the key script that walks through it. Places and frames both
 * come from the header's constants, so moving a ride there can put the walk's timing out.
 */
#include "tools/lib/demo_unreg.h"

#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/scriptlevel.h"

namespace {

uint32_t placeAt(ScriptLevelWriter& lv, uint32_t type, const int16_t at[3]) {
    return lv.place(type, at[0], at[1], at[2]);
}

} // namespace

DemoLevelFiles demoUnregFiles() {
    ScriptLevelWriter lv("spy_____");
    uint32_t placements = 0;
    placeAt(lv, lv.type(demoTouchableType("bumpcar_", "bumpcar_", 100, 0x20E04040)), kDemoBumperCarAt);
    ++placements;
    // The teleporter's group: its goal (member 0), the camera's angles (member 1), then itself.
    const uint32_t goal = placeAt(lv, lv.type(demoTouchableType("telegoal", "", 20, 0x2040F040)), kDemoTeleportGoalAt);
    const uint32_t look = placeAt(lv, lv.type(demoTouchableType("telelook", "", 10, 0x2040F040)), kDemoTeleportGoalAt);
    lv.w.putI16(goal + 12, 0);
    const uint32_t tele = placeAt(lv, lv.type(demoTouchableType("teleprtr", "teleprtr", 80, 0x208040F0)), kDemoTeleporterAt);
    lv.group({goal, look, tele});
    placements += 3;
    placeAt(lv, lv.type(demoTouchableType("springbd", "springbd", 100, 0x20F0C040)), kDemoSpringboardAt);
    ++placements;
    // Five placements are counted by now (car 1, teleporter group 3, springboard 1); the end
    // television adds the number it returns, and finishInCorridor takes the total.
    placements += demoEndTv(lv, {kDemoUnregEndTvAt[0], kDemoUnregEndTvAt[1], kDemoUnregEndTvAt[2]}, 0, demoMissions(kDemoUnregLevel));
    return finishInCorridor(lv, placements);
}

std::string demoUnregWalkScript() {
    std::string s = "# The demo's ride level: into the bumper car, through the teleporter and onto the springboard.\n";
    // W goes down at frame 30 with no keyup written here; demoEndTvWalk is given frames 420, 660
    // and 690 for the last leg.
    s += std::to_string(kDemoUnregWalkFrame) + " keydown W\n";
    s += demoEndTvWalk(kDemoUnregToTvFrame, kDemoUnregToTvUntil, kDemoUnregEnterFrame);
    return s;
}
