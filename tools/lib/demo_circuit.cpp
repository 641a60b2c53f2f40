#include "tools/lib/demo_circuit.h"

#include <array>
#include <vector>

#include "game/objects/object.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/scriptlevel.h"

namespace {

// A type of one box model; `solid` ones are stood on (the hero's ground probe meets their faces).
ScriptTypeSpec circuitType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                           bool solid, std::vector<uint32_t> typeData = {}) {
    ScriptTypeSpec t = demoTouchableType(name, script, box, colour);
    if (solid) t.flags |= DEF_BUCKET_8;
    t.typeData = std::move(typeData);
    return t;
}

} // namespace

DemoLevelFiles demoCircuitFiles() {
    ScriptLevelWriter lv("circuit_");
    uint32_t placements = 0;
    const uint32_t charger = lv.place(lv.type(circuitType("charger_", "charger_", kDemoStepHalf, 0x20F0E040, true)),
                                      kDemoChargerAt[0], kDemoChargerAt[1], kDemoChargerAt[2]);
    lv.params(charger, ParamBlock().i16(kDemoCharge).i16(0));
    const uint32_t jack = lv.place(lv.type(circuitType("ebrijac_", "ebrijac_", kDemoStepHalf, 0x2040A0F0, true)),
                                   kDemoJackAt[0], kDemoJackAt[1], kDemoJackAt[2]);
    const uint32_t segmentDef = lv.type(circuitType("ebridge_", "ebridge_", 120, 0x2060F0F0, false,
                                                    {uint32_t(uint16_t(kDemoBridgeDuration))}));
    std::vector<uint32_t> group{jack};
    for (const auto& at : kDemoBridgeAt)
        group.push_back(lv.place(segmentDef, at[0], at[1], at[2]));
    lv.group(group);
    // The pad lies on the floor (hidden until it throws); its sphere meets the body box of the charged
    // hero walking over it.
    ScriptTypeSpec padType = circuitType("launch__", "launch__", 60, 0x20F06040, false);
    padType.sphere = kDemoLaunchSphere;
    const uint32_t pad = lv.place(lv.type(padType), kDemoLaunchAt[0], kDemoLaunchAt[1], kDemoLaunchAt[2]);
    lv.params(pad, ParamBlock().i32(kDemoLaunchHeight));
    // The path-follow trigger (hidden) on the walk beyond the pad, its key set the path the hero rides.
    const uint32_t follow = lv.place(lv.type(circuitType("follow__", "follow__", 40, 0x20F0F0F0, false)),
                                     kDemoFollowAt[0], kDemoFollowAt[1], kDemoFollowAt[2]);
    std::vector<std::array<int16_t, 4>> path;
    for (const auto& key : kDemoFollowPath)
        path.push_back({key[0], key[1], key[2], key[3]});
    lv.keys(follow, path);
    // A bounce pad (shown, squashing as it throws) beyond the path's end: the walk jumps on it, and it
    // holds the demo hero, whose state record has the hold switch set, flying on at the pad's speed.
    const std::vector<uint32_t> bounceData = typeWords16(
        {kDemoLaunchHeight, 128, int16_t(LAUNCH_ON_BOUNCE | LAUNCH_SQUASH), 0, 0, 0, 0, 0, kDemoBounceHold});
    ScriptTypeSpec bounceType = circuitType("launch__", "launch__", 60, 0x20F0A040, false, bounceData);
    bounceType.sphere = kDemoLaunchSphere;
    lv.place(lv.type(bounceType), kDemoBounceAt[0], kDemoBounceAt[1], kDemoBounceAt[2]);
    placements += 7;
    // What the charger and the pad spawn.
    lv.type(circuitType("chrganm_", "chrganm_", 12, 0x20F0F080, false));
    lv.type(circuitType("pufstar_", "", 10, 0x20F0F0F0, false));
    placements += demoEndTv(lv, {kDemoCircuitEndTvAt[0], kDemoCircuitEndTvAt[1], kDemoCircuitEndTvAt[2]}, 0, demoMissions(kDemoCircuitLevel));
    return finishInCorridor(lv, placements);
}

std::string demoCircuitWalkScript() {
    std::string s =
        "# The demo's circuit level: over the charger and the bridge jack, past the bridge as it extends,\n"
        "# onto the launch pad, which throws the charged hero up, into the path-follow trigger, which\n"
        "# carries the hero along its path, and a jump on the bounce pad, which holds him over the walk.\n";
    s += std::to_string(kDemoCircuitWalkFrame) + " keydown W\n";
    s += std::to_string(kDemoCircuitWalkFrame + kDemoCircuitWalkFrames) + " keyup W\n";
    s += demoEndTvWalk(kDemoCircuitToTvFrame, kDemoCircuitToTvUntil, kDemoCircuitEnterFrame,
                       {{"J", kDemoBounceJumpFrame, kDemoBounceJumpFrame + kDemoBounceJumpFrames}});
    return s;
}
