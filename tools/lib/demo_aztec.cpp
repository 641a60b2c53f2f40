#include "tools/lib/demo_aztec.h"

#include <vector>

#include "game/objects/object.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/unreg/partners.h"
#include "game/scripts/unreg/wheels.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/scriptlevel.h"

namespace {

constexpr int32_t kWheelCars = 5;

// A leap stone's block: no flags, its partner, and its waypoints.
ParamBlock leapBlock(uint32_t partner, const std::vector<uint32_t>& waypoints) {
    ParamBlock p;
    p.u32(0).i16(0).i16(0).i16(0).i16(0).i32(int32_t(waypoints.size())).i32(0).ptr(partner).u32(0);
    for (uint32_t w : waypoints)
        p.ptr(w).u32(0);
    return p;
}

} // namespace

int32_t demoLeapStoneState(Object* obj) {
    return scriptData<LeapStoneData>(obj).state;
}

int32_t demoOrbitRider(Object* obj) {
    return scriptData<OrbitPlatformData>(obj).rider;
}

DemoLevelFiles demoAztecFiles() {
    ScriptLevelWriter lv("aztec___");
    // The level's placements come first (they lie in the corridor's instance leaf); the second stone and
    // the waypoint marks follow, made by the first stone as it is made.
    uint32_t placements = 0;
    // The orbiting platform: a slab circling its placement point, flat (the x/y plane).
    const uint32_t orbit = lv.place(demoSlabType(lv, "orbitpl_", "orbitpl_", kDemoOrbitHalf, kDemoOrbitDepth, {0x20C08040}),
                                    kDemoOrbitAt[0], kDemoOrbitAt[1], kDemoOrbitAt[2]);
    lv.params(orbit, ParamBlock().i32(kDemoOrbitRadius).i32(0).i32(kDemoOrbitSpeed).i32(0));
    ++placements;
    // The wheel: a hub and five cars, slot by slot, the hub first in their group.
    const uint32_t hub = lv.place(lv.type(demoTouchableType("whlhub__", "", 60, 0x20707070)), kDemoWheelHubAt[0],
                                  kDemoWheelHubAt[1], kDemoWheelHubAt[2]);
    ++placements;
    const uint32_t carDef = lv.type(demoTouchableType("wheelcar", "wheelcar", 90, 0x20E0B040));
    std::vector<uint32_t> wheel{hub};
    for (int32_t slot = 0; slot < kWheelCars; ++slot) {
        const uint32_t car = lv.place(carDef, kDemoWheelHubAt[0], kDemoWheelHubAt[1], kDemoWheelHubAt[2]);
        lv.params(car, ParamBlock().i32(slot).u32(0).i32(0).i32(kDemoWheelSpeed));
        wheel.push_back(car);
        ++placements;
    }
    lv.group(wheel);
    // The leap stones and the second stone's waypoint marks.
    ScriptTypeSpec stoneType = demoTouchableType("leapstn_", "leapstn_", 80, 0x20C09060);
    stoneType.typeData = {uint32_t(kDemoLeapFrames), uint32_t(kDemoLeapAmplitude)};
    const uint32_t stoneDef = lv.type(stoneType);
    const uint32_t stoneA = lv.place(stoneDef, kDemoLeapStoneAt[0][0], kDemoLeapStoneAt[0][1], kDemoLeapStoneAt[0][2]);
    ++placements;
    placements += demoEndTv(lv, {kDemoAztecEndTvAt[0], kDemoAztecEndTvAt[1], kDemoAztecEndTvAt[2]}, 0, demoMissions(kDemoAztecLevel));
    const uint32_t stoneB = lv.place(stoneDef, kDemoLeapStoneAt[1][0], kDemoLeapStoneAt[1][1], kDemoLeapStoneAt[1][2]);
    const uint32_t markDef = lv.type(demoTouchableType("leapmark", "", 20, 0x20806040));
    std::vector<uint32_t> marks;
    for (const auto& w : kDemoLeapWaypoints)
        marks.push_back(lv.place(markDef, w[0], w[1], w[2]));
    lv.params(stoneA, leapBlock(stoneB, {}));
    lv.params(stoneB, leapBlock(stoneA, marks));
    return finishInCorridor(lv, placements);
}

std::string demoAztecWalkScript() {
    std::string s = "# The demo's platform level: over the orbiting platform, past the turning wheel and into the\n"
                    "# first leap stone, which sends its partner hopping.\n";
    s += std::to_string(kDemoAztecWalkFrame) + " keydown W\n";
    s += std::to_string(kDemoAztecWalkFrame + kDemoAztecWalkFrames) + " keyup W\n";
    s += demoEndTvWalk(kDemoAztecToTvFrame, kDemoAztecToTvUntil, kDemoAztecEnterFrame);
    return s;
}
